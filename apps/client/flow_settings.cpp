/*
 * Wires the settings hub and the player profile to the device and shop services, then plays the
 * scripted visits that check them. The visits are state machines called again frame after frame: a
 * call taps or reads something, moves its step on and returns, and waits are bounded by a clock so
 * a screen that never answers ends in a failure and not a hang. The music checks form one chain
 * through `music_`: the settings visit moves it from On to Off, the match check to SeenInMatch and
 * the check after the match to Seen. `claimFrom_` holds the balances from before a claim and is
 * shared by the level, mail and knowledge claims, so a claim has to be reported before the next
 * one starts.
 */
#include "apps/client/flow_settings.h"

#include <utility>

#include <fmt/format.h>

#include "client/connection_manager.h"
#include "core/services/device_services.h"
#include "core/service.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/settings_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/user_content.h"
#include "services/help_desk.h"
#include "apps/client/flow_autoplay.h"
#include "client/client_screens.h"
#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/user.h"
#include "menu/shell/language_choice.h"
#include "menu/economy/not_enough_popup.h"

namespace apps::client {

// The returned function holds only the flag and looks the popup up on each call, so it can be made
// before the popup exists. When there is no popup at that moment, `closing` is dropped without
// being run.
std::function<void(std::function<void()> closing)> GemsPopupOpener(bool overSeasonPass) {
  return [overSeasonPass](std::function<void()> closing) {
    auto* popup = menu::economy::NotEnoughPopup::Instance();
    if (!popup) return;
    if (!overSeasonPass) {
      popup->OpenNotEnoughPopup(false, true, std::move(closing));
      return;
    }
    // Raised before the popup is opened, so the opening itself already sees that it has to sort
    // above the pass's canvas.
    popup->isSeasonPassCanvasOpen = true;
    popup->OpenNotEnoughPopup(false, true, std::move(closing), {});
  };
}

// Two of the callbacks set here keep `runtime` by reference, so it must outlive the shell and the
// settings panel that hold them.
void BuildSettingsAndProfile(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                             menu::shell::UIManager& shell, menu::shell::SettingsMenu& settingsMenu) {
  // Links leave through the device's browser.
  shell.urlOpener = [&runtime](const std::string& url) {
    // The service is fetched at each use, not once at build time. With none registered the link
    // does nothing.
    if (auto* opener = core::Service<core::UrlOpener>::Get(runtime)) opener->OpenURL(url);
  };
  menu::shell::SettingsPanelOptions options;
  options.openUrl = [](const std::string& url) {
    // Goes through Instance() and not the `shell` reference, so the callback carries no tie to
    // this call's argument and a missing manager turns the tap into nothing.
    if (auto* s = menu::shell::UIManager::Instance()) s->OpenURL(url);
  };
  options.showConversation = [] {
    if (auto* desk = ::services::HelpShiftManager::Instance()) desk->ShowConversation();
  };
  options.showFAQ = [] {
    if (auto* desk = ::services::HelpShiftManager::Instance()) desk->ShowFAQ();
  };
  // The system clipboard when there is one (the window's); headless the copy is printed.
  options.copyToClipboard = [&runtime](const std::string& text) {
    if (auto* clipboard = core::Service<core::Clipboard>::Get(runtime)) clipboard->SetText(text);
    else fmt::print("client: copied {}\n", text);
  };
  // `flow` is copied here because the profile below takes it by move. With the two builds swapped,
  // this panel would receive a function that has already been moved from.
  menu::shell::SettingsPanel::Build(runtime, flow, settingsMenu, shell.OverlayRoot(), std::move(options));
  // A paid name change the gems cannot pay: the gems popup, whose accept
  // closes the changer and the profile on its way to the shop.
  menu::shell::UserContentOptions profile;
  // The profile is opened from the battle page, so the popup needs no sorting above the season
  // pass.
  profile.openNotEnoughGems = GemsPopupOpener(false);
  menu::shell::UserContent::Build(runtime, std::move(flow), shell.PageRoot(menu::shell::MainMenuCanvasPanel::Battle),
                                  shell.OverlayRoot(), std::move(profile));
}

}  // namespace apps::client

// The journey's visit.
namespace apps::client::journey {


// Once per run: the language choice opened, its usable languages, closed
// without a change (a change signs in again).
void Autoplay::LanguageChoiceVisit() {
  if (languageSeen_) return;
  // Marked before anything is tapped, so a visit that fails part way is not started again on the
  // next frame.
  languageSeen_ = true;
  // The language button sits in the settings hub.
  if (!::client::Tap("BattlePage/SettingsButton")) return Fail("language choice", "the settings button takes no tap");
  const bool pressed = ::client::Tap("SettingsHub/Card/LanguageButton");
  auto* popup = platform::engine::Object::FindFirstObjectOfType<menu::shell::ChooseLanguagePopUp>();
  // The popup is searched for in the same frame as the tap, without a wait. On failure the hub is
  // closed before reporting, so it does not stay over the battle page for the visits that follow.
  if (!pressed || !popup) {
    ::client::Tap("SettingsHub/Card/CloseButton");
    return Fail("language choice", pressed ? "no popup" : "no usable button");
  }
  int usable = 0;
  // A language counts when its button exists and can be pressed: six buttons with one missing and
  // one greyed out give 4.
  for (auto* b : {popup->EnglishButton, popup->FrenchButton, popup->GermanButton, popup->ItalianButton,
                  popup->PortugueseButton, popup->SpanishButton})
    usable += b && b->interactable() ? 1 : 0;
  Step(fmt::format("language choice: {} languages", usable));
  if (result_.shot) result_.shot("language_choice.png");
  // The popup is closed before the hub it was opened from. If it stays open the visit ends here
  // and the hub's own button is not tried.
  if (!::client::Tap("ChooseLanguagePopUp/CloseButton")) return Fail("language choice", "its close button takes no tap");
  if (!::client::Tap("SettingsHub/Card/CloseButton")) return Fail("settings hub", "its close button takes no tap");
}


// Once per run: the settings hub and the profile seen, the name changed
// once (a later sitting finds it held), a level-road reward claimed when
// one is claimable, then closed; one step a frame.
bool Autoplay::SettingsVisit() {
  using ::client::IsShown;
  using ::client::Tap;
  using ::client::TextAt;
  // Serves both as the name typed and as the name looked for, which is how a later run on the same
  // account knows that the change has been made.
  static constexpr const char* kName = "Wanderer";
  // The profile is the menu actions' profile panel (hidden while closed).
  auto* profile = dynamic_cast<menu::shell::UserContent*>(core::Service<::core::UserContentServices>::Get());
  auto* user = core::User::Instance();
  // The usual way is NotSeen, Hub, Profile, Naming, Levels, Claiming, Done. A name already held or
  // a missing changer jumps from Profile to Levels, and a road with nothing to claim goes from
  // Levels straight to Done. True means the frame was used, so the caller should start nothing
  // else in it.
  switch (settingsStep_) {
    case SettingsStep::Done:
      return false;
    case SettingsStep::NotSeen: {
      if (!Tap("BattlePage/SettingsButton") || !IsShown("SettingsHub/Card")) {
        Fail("settings hub", "not shown after the settings button");
        settingsStep_ = SettingsStep::Done;
        return true;
      }
      // A panel that cannot be found reads as "off" for all three switches in this line.
      auto* hub = platform::engine::Object::FindFirstObjectOfType<menu::shell::SettingsPanel>();
      Step(fmt::format("settings hub: music {}, sound {}, damage numbers {}; {}; {}",
                       hub && hub->musicActive ? "on" : "off", hub && hub->sfxActive ? "on" : "off",
                       hub && hub->damageValueActive ? "on" : "off", TextAt("SettingsHub/Card/Version"),
                       TextAt("SettingsHub/Card/UserIdButton/Label")));
      settingsStep_ = SettingsStep::Hub;
      return true;
    }
    case SettingsStep::Hub:
      if (result_.shot) result_.shot("settings_hub.png");
      // MUSIC off, as a player who wants quiet does: it stays off through the match.
      if (auto* hub = platform::engine::Object::FindFirstObjectOfType<menu::shell::SettingsPanel>();
          hub && music_ == Music::On) {
        // The tap is tried only while the switch is on. The next test then reads the switch again
        // together with the stored setting, so a switch that changed on screen without being saved
        // still fails.
        if (hub->musicActive && !Tap("SettingsHub/Card/MusicButton")) {
          Fail("settings hub", "its MUSIC switch takes no tap");
        } else if (hub->musicActive || core::PrefsManager::Bool(core::PrefsManager::MUSIC_ACTIVE_SETTING)) {
          Fail("settings hub", "MUSIC tapped, but the switch is still on");
        } else {
          // Only this value lets the check in the match run. After a failure `music_` stays On and
          // both later music checks are skipped.
          music_ = Music::Off;
          Step("settings hub: MUSIC switched off");
        }
      }
      if (!Tap("SettingsHub/Card/CloseButton")) Fail("settings hub", "its close button takes no tap");
      if (!profile || !Tap("BattlePage/ProfileButton")) {
        Fail("profile", "the battle page's profile button takes no tap");
        settingsStep_ = SettingsStep::Done;
        return true;
      }
      Step(fmt::format("profile: {}, {}, {}, {} level rewards to claim", TextAt("UserContent/Profile/Name"),
                       TextAt("UserContent/Profile/LevelText"), TextAt("UserContent/Profile/Trophy"),
                       menu::shell::UserContent::unclaimedUserLevelObjects));
      settingsStep_ = SettingsStep::Profile;
      return true;
    case SettingsStep::Profile:
      if (result_.shot) result_.shot("profile.png");
      if (user && user->UserName == kName) {
        Step(fmt::format("name change: \"{}\" held from the earlier sitting", kName));
        settingsStep_ = SettingsStep::Levels;
        return true;
      }
      // The changer is tested before the tap, so without one the name button is not pressed and no
      // window is left open.
      if (!profile || !profile->usernameChanger || !Tap("UserContent/Profile/NameChangeButton")) {
        Fail("name change", "no changer behind the name button");
        settingsStep_ = SettingsStep::Levels;
        return true;
      }
      Step("name change: " + TextAt("UsernameChanger/ConfirmButton/Label"));
      // The text is put into the field directly, without key presses, and must be there before the
      // confirm tap below.
      profile->usernameChanger->usernameInput()->SetText(kName);
      // The tap's result is not looked at here: if it is refused the changer stays open, and the
      // Naming step reports that once its time is up.
      Tap("UsernameChanger/ConfirmButton");
      settingsClock_.Start();
      settingsStep_ = SettingsStep::Naming;
      return true;
    case SettingsStep::Naming:
      // Closed on success; a refusal keeps it open with the reason (a frame budget).
      if (IsShown("UsernameChanger") && settingsClock_.Within(30)) return true;
      // Still open at this point means the wait has run out, so the reason is read from the window
      // before it is closed.
      if (IsShown("UsernameChanger")) {
        Fail("name change", "refused: " + TextAt("UsernameChanger/Info"));
        Tap("UsernameChanger/CloseButton");
      } else {
        Step("name change: now " + TextAt("UserContent/Profile/Name"));
      }
      settingsStep_ = SettingsStep::Levels;
      return true;
    case SettingsStep::Levels: {
      Tap("UserContent/LevelTab");
      claimedLevel_ = 0;
      // The road's first reward belongs to level 2, and the walk ends at the first level without
      // an entry. The lowest claimable level wins: with 2 and 3 already taken and 4 and 5 open,
      // `claimedLevel_` becomes 4. It stays 0 when none is open.
      for (int32_t level = 2; profile && profile->LevelEntry(level); ++level) {
        if (!profile->LevelEntry(level)->claimable()) continue;
        claimedLevel_ = level;
        break;
      }
      // Taken before the claim's tap, since the reward is reported as the difference from these
      // balances.
      claimFrom_ = Balances::Now();
      // The test for 0 has to come first: it keeps the lookup on the right from following a null
      // entry for level 0.
      if (claimedLevel_ == 0 ||
          !Tap(::client::ObjectPath(profile->LevelEntry(claimedLevel_)->rewardFrameButton->gameObject()))) {
        Step(fmt::format("level road: nothing to claim at level {}", user ? user->Level : 0));
        if (result_.shot) result_.shot("level_road.png");
        // Back to the profile tab, then its CLOSE.
        if (!Tap("UserContent/ProfileTab") || !Tap("UserContent/CloseButton"))
          Fail("profile", "its profile tab or close button takes no tap");
        settingsStep_ = SettingsStep::Done;
        return true;
      }
      settingsClock_.Start();
      settingsStep_ = SettingsStep::Claiming;
      return true;
    }
    case SettingsStep::Claiming: {
      // Waits while the profile still counts a claim as running, but no longer than the clock
      // allows. The grant itself is judged below from the user's data.
      if (profile && profile->claimsInFlight > 0 && settingsClock_.Within(30)) return true;
      // The road's flags start at level 2, so level 2 is index 0 and level 5 is index 3, which
      // needs at least four flags. Checking for 2 or more first keeps the subtraction from going
      // negative and wrapping in the unsigned cast.
      const bool held = user && claimedLevel_ >= 2 && user->ExperienceRoad.size() > static_cast<size_t>(claimedLevel_ - 2) &&
                        user->ExperienceRoad[static_cast<size_t>(claimedLevel_ - 2)];
      if (!held) Fail("level road", fmt::format("level {} reward not granted", claimedLevel_));
      else Step(fmt::format("level road: level {} reward claimed, {}", claimedLevel_, Change(claimFrom_, Balances::Now())));
      if (!Tap("UserContent/ProfileTab") || !Tap("UserContent/CloseButton"))
        Fail("profile", "its profile tab or close button takes no tap");
      settingsStep_ = SettingsStep::Done;
      return true;
    }
  }
  return false;
}


// Once per run, after the emoji tab: the settings menu's mail tab, its
// first mail read and, when it carries rewards, claimed, then the news and
// knowledge tabs; one step a frame.
void Autoplay::MailVisitFrame() {
  using ::client::IsShown;
  using ::client::Tap;
  const std::string reader = "SettingsPanel/MailReader";
  switch (mailVisit_) {
    // The mail button is tapped only if the settings button took its tap. Either refusal ends the
    // whole visit, news and knowledge included.
    case MailVisit::NotSeen:
      // The hub's mail button opens the settings menu's mail tab.
      mailVisit_ = Tap("BattlePage/SettingsButton") && Tap("SettingsHub/Card/MailButton")
                       ? MailVisit::Open
                       : MailVisit::Done;
      if (mailVisit_ == MailVisit::Done) Fail("mail", "no way to the mail tab from the settings hub");
      // Started once for both the list and the reader: the limit checked in Reading counts from
      // here, not from the tap on the row.
      mailClock_.Start();
      return;
    case MailVisit::Open:
      if (Tap("SettingsPanel/MailPage/List/Row0")) {
        mailVisit_ = MailVisit::Reading;
      } else {
        Step("settings: no mail");
        mailVisit_ = MailVisit::Closing;
      }
      return;
    case MailVisit::Reading: {
      if (!IsShown(reader)) {
        if (mailClock_.Within(kLimit)) return;
        mailVisit_ = MailVisit::Closing;
        return Fail("mail", "its reader did not open");
      }
      const std::string title = ::client::TextAt(reader + "/Title");
      claimFrom_ = Balances::Now();
      // Whether the mail carries something to claim is learned from the tap itself: a claim button
      // that takes no tap sends the visit straight to Closing. Title and balances are read before
      // it because the claim may change what is shown.
      const bool claiming = Tap(reader + "/ClaimButton");
      Step("mail read: " + title + (claiming ? ", claiming its rewards" : ""));
      mailVisit_ = claiming ? MailVisit::Claiming : MailVisit::Closing;
      mailClock_.Start();
      return;
    }
    case MailVisit::Claiming:
      // The overlay covers the reader while the claim is on its way. When it goes, or the limit
      // passes, the button's label and the change in balances are logged as they stand, without a
      // verdict.
      if (IsShown(reader + "/ClaimOverlay") && mailClock_.Within(kLimit)) return;
      Step(fmt::format("mail claim: {}, {}", ::client::TextAt(reader + "/ClaimButton/Label"),
                       Change(claimFrom_, Balances::Now())));
      mailVisit_ = MailVisit::Closing;
      return;
    case MailVisit::Closing:
      // An empty mailbox and a reader that never opened also lead here, so both lines first ask
      // whether the reader is shown. The picture comes before the back tap that removes it.
      if (result_.shot && IsShown(reader)) result_.shot("mail_reader.png");
      if (IsShown(reader) && !Tap(reader + "/BackButton")) Fail("mail", "its reader's back button takes no tap");
      mailVisit_ = MailVisit::News;
      return;
    // Then the news tab's newest article and the knowledge tab's first
    // entry, its reward claimed.
    case MailVisit::News:
      if (!Tap("SettingsPanel/NewsTab")) Fail("news", "its tab takes no tap");
      else if (Tap("SettingsPanel/NewsPage/List/Row0"))
        Step("news read: " + ::client::TextAt("SettingsPanel/NewsPage/List/Row0/Title"));
      else
        Fail("news", "no article to read");
      if (result_.shot && IsShown("SettingsPanel/NewsReader")) result_.shot("news_reader.png");
      mailVisit_ = MailVisit::Knowledge;
      return;
    case MailVisit::Knowledge:
      // The article's reader is closed before the knowledge tab is tapped. A refusal is reported,
      // and the tab is tried all the same.
      if (IsShown("SettingsPanel/NewsReader") && !Tap("SettingsPanel/NewsReader/BackButton"))
        Fail("news", "its reader's back button takes no tap");
      if (!Tap("SettingsPanel/KnowledgeTab")) Fail("knowledge", "its tab takes no tap");
      if (!Tap("SettingsPanel/KnowledgePage/List/Item0")) {
        Fail("knowledge", "no entry to read");
        mailVisit_ = MailVisit::Leaving;
        return;
      }
      claimFrom_ = Balances::Now();
      // As with the mail, the tap decides: an entry whose claim button takes none is logged as
      // read and the claim step is skipped.
      if (Tap("SettingsPanel/KnowledgeReader/ClaimButton")) {
        Step("knowledge read: " + ::client::TextAt("SettingsPanel/KnowledgeReader/Header") + ", claiming its reward");
        knowledgeClock_.Start();
        mailVisit_ = MailVisit::KnowledgeClaim;
      } else {
        Step("knowledge read: " + ::client::TextAt("SettingsPanel/KnowledgeReader/Header"));
        mailVisit_ = MailVisit::Leaving;
      }
      return;
    case MailVisit::KnowledgeClaim:
      // A granted claim shows the tick; a refused one never does (a frame budget).
      if (!IsShown("SettingsPanel/KnowledgeReader/CollectedTick") && knowledgeClock_.Within(30)) return;
      if (IsShown("SettingsPanel/KnowledgeReader/CollectedTick")) Step("knowledge claim: collected, " + Change(claimFrom_, Balances::Now()));
      else Fail("knowledge claim", "not collected");
      if (result_.shot) result_.shot("knowledge_reader.png");
      mailVisit_ = MailVisit::Leaving;
      return;
    case MailVisit::Leaving:
      // The reader closed first, then the menu once the reader's dimmer has gone.
      if (IsShown("SettingsPanel/KnowledgeReader")) {
        // While the reader is shown this branch taps its close button and returns, restarting the
        // clock each time, so the wait for the dimmer counts from the last tap. A refusal ends the
        // visit with the menu left open.
        if (!Tap("SettingsPanel/KnowledgeReader/CloseButton")) {
          Fail("knowledge", "its reader's back button takes no tap: " + ::client::TapRefusal());
          mailVisit_ = MailVisit::Done;
        }
        knowledgeClock_.Start();
        return;
      }
      if (IsShown("SettingsPanel/Dimmer") && knowledgeClock_.Within(30)) return;
      if (!Tap("SettingsPanel/CloseButton")) Fail("settings menu", "its close button takes no tap");
      mailVisit_ = MailVisit::Done;
      return;
    case MailVisit::Done:
      return;
  }
}

// In a match after MUSIC went off: the switch still reads off and, where
// there is sound, the battle loop plays silent.
void Autoplay::MusicInMatchFrame() {
  if (music_ != Music::Off) return;
  auto* audio = core::AudioManager::Instance();
  auto* loop = audio ? audio->backgroundBattleMusicAudioSource() : nullptr;
  // A loop that exists but is not playing yet leaves `music_` at Off, and the check is repeated
  // next frame. With no loop at all it goes on and can judge only the stored setting.
  if (loop && !loop->isPlaying()) return;  // the loop starts with the match
  // Moved on before the verdict, so the check reports once and the visit after the match still
  // takes place when this one fails.
  music_ = Music::SeenInMatch;
  if (core::PrefsManager::Bool(core::PrefsManager::MUSIC_ACTIVE_SETTING))
    return Fail("music in the match", "the MUSIC switch reads on again");
  if (loop && loop->volume() > 0)
    return Fail("music in the match", fmt::format("the battle loop plays at volume {:g}", loop->volume()));
  Step(loop ? "music in the match: off, the battle loop silent" : "music in the match: off, the MUSIC switch reads off (a silent machine)");
}

// The menu after that match: the settings hub, opened again, shows its
// MUSIC switch off; then closed.
bool Autoplay::MusicAfterMatchVisit() {
  if (music_ != Music::SeenInMatch) return false;
  // Started on the first try only. Restarting it with each retry would keep the limit below from
  // ever being reached.
  if (!musicClock_.started()) musicClock_.Start();
  if (!::client::Tap("BattlePage/SettingsButton") || !::client::IsShown("SettingsHub/Card")) {
    if (musicClock_.Within(kLimit)) return true;  // a popup of the arrival covers it meanwhile
    music_ = Music::Seen;
    Fail("music after the match", "the settings button takes no tap: " + ::client::TapRefusal());
    return true;
  }
  music_ = Music::Seen;
  auto* hub = platform::engine::Object::FindFirstObjectOfType<menu::shell::SettingsPanel>();
  const bool stored = core::PrefsManager::Bool(core::PrefsManager::MUSIC_ACTIVE_SETTING);
  // The panel's switch and the stored setting must both be off, and a missing panel fails as well.
  // The message names the two apart, so a log shows which one came back on.
  if (!hub || hub->musicActive || stored)
    Fail("music after the match", fmt::format("the MUSIC switch shows on again (hub {}, setting {})",
                                              hub ? (hub->musicActive ? "on" : "off") : "missing",
                                              stored ? "on" : "off"));
  else
    Step("music after the match: the settings hub's MUSIC switch still off");
  if (!::client::Tap("SettingsHub/Card/CloseButton")) Fail("settings hub", "its close button takes no tap");
  return true;
}

}  // namespace apps::client::journey
