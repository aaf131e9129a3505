/*
 * Connects the seven-day login, the daily login and the passive events to the menu shell, then
 * plays through them as a player would. BuildLoginRewards creates the features under one event
 * object and hangs them on the shell's arrival, popup and tutorial hooks. LoginRewardsVisitor is a
 * state machine advanced by one call per frame: Frame walks the popups and pages in order, and the
 * seven-day frame methods send the same states round again when the popup comes late. These
 * methods share state_, clock_, late_ and resume_, so a change to one transition has to be checked
 * against all of them. PictureFrame has its own state and clock and starts once the visit is over.
 */
#include "apps/client/flow_login.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "apps/client/flow_pictures.h"
#include "apps/client/flow_zero_to_hero.h"
#include "client/client_screens.h"
#include "core/managers.h"
#include "core/user.h"
#include "menu/economy/chest_reward_popup.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/popup_manager.h"
#include "menu/economy/reward_claim_popup.h"
#include "menu/economy/reward_popups.h"
#include "menu/shell/settings_menu.h"
#include "menu/shell/settings_panel.h"
#include "menu/shell/ui_manager.h"
#include "menu/liveops/daily_login.h"
#include "menu/liveops/passive_events.h"
#include "menu/liveops/seven_day_login.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"

namespace apps::client {

using platform::engine::GameObject;
using platform::engine::Ref;

namespace {

// How long a queued popup over the menu is left to the journey's other frames.
constexpr double kQueuedPopupLimit = 60;

// Searches depth first and returns the first match: a child is compared before its own subtree,
// and that subtree before the next sibling. The root's own name is not compared, and with no match
// the result is null.
GameObject* FindChild(GameObject& root, const std::string& name) {
  auto& t = root.transform();
  for (int i = 0; i < t.childCount(); ++i) {
    auto& child = t.GetChild(i)->gameObject();
    if (child.name == name) return &child;
    if (auto* found = FindChild(child, name)) return found;
  }
  return nullptr;
}

// The claiming states wait on this, so that a reward shown after a claim is gone before the visit
// reaches for the next button. Without a MenuRewardPopups object it counts as closed.
bool RewardScreensOpen() {
  auto* popups = platform::engine::Object::FindFirstObjectOfType<menu::economy::MenuRewardPopups>();
  return popups && (popups->rewardPopup->open() || popups->chestPopup->open());
}

}  // namespace

// Order matters here: the feature objects are parented and built first, and the EventManager
// component is added after them. Hooks that may already have an owner are wrapped, while the popup
// features and the tutorial hook are simply assigned.
void BuildLoginRewards(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                       menu::shell::UIManager& shell,
                       std::function<void(int32_t, bool)> openCardInfo) {
  // The features sit under the EventManager, which finds them as it wakes.
  auto* events = runtime.CreateGameObject("EventManager");
  auto* sevenDayHolder = runtime.CreateGameObject("SevenDayLoginManager");
  sevenDayHolder->transform().SetParent(&events->transform());
  auto* dailyHolder = runtime.CreateGameObject("DailyLoginManager");
  dailyHolder->transform().SetParent(&events->transform());

  // The next lines move openCardInfo into the seven-day hooks, so the copy for BuildZeroToHero has
  // to be taken before that.
  const auto openCardInfoCopy = openCardInfo;
  menu::liveops::SevenDayLoginManager::Hooks hooks;
  hooks.openCardInfo = std::move(openCardInfo);
  // The lambdas below hold this Ref by value and test it before each call, so they don't depend on
  // this function's locals and do nothing when the Ref is empty.
  Ref<menu::liveops::SevenDayLoginManager> sevenDay(
      &menu::liveops::BuildSevenDayLogin(runtime, flow, *sevenDayHolder, shell.OverlayRoot(), std::move(hooks)));
  auto& features = shell.popups().features;
  features.openSevenDay = [sevenDay] {
    if (sevenDay) sevenDay->OpenSevenDayPopup(true);
  };
  features.closeSevenDay = [sevenDay] {
    if (sevenDay) sevenDay->CloseSevenDayPopup();
  };
  // The hook already set on the shell is moved into the new one and runs first. Assigning without
  // this would drop the earlier step of the arrival. The first-login and passive-event hooks are
  // chained the same way.
  auto initialize = std::move(shell.arrival.initializeSevenDayLogin);
  shell.arrival.initializeSevenDayLogin = [sevenDay, initialize = std::move(initialize)] {
    if (initialize) initialize();
    if (sevenDay) sevenDay->InitializeSevenDayLogin();
  };
  auto firstLogin = std::move(shell.arrival.loadFirstLogin);
  shell.arrival.loadFirstLogin = [sevenDay, firstLogin = std::move(firstLogin)] {
    if (firstLogin) firstLogin();
    if (sevenDay) sevenDay->LoadFirstLogin();
  };
  shell.tutorialHooks.openSevenDayLoginIcon = [sevenDay] {
    if (sevenDay) sevenDay->OpenSevenDayIcon();
  };

  // The daily login on the settings hub's daily-login page.
  auto* hub = FindChild(shell.OverlayRoot().gameObject(), "SettingsHub");
  // Without the hub, its SettingsPanel or a daily-login root, the daily login is left out and the
  // rest is still built.
  auto* settings = hub ? hub->GetComponent<menu::shell::SettingsPanel>() : nullptr;
  if (settings && settings->dailyLoginRoot) {
    auto* tab = FindChild(*hub, "DailyLoginButton");
    auto& daily = menu::liveops::BuildDailyLogin(flow, *dailyHolder, *settings->dailyLoginRoot, shell.OverlayRoot(), tab);
    // The settings button's pin counts the uncollected daily rewards too.
    if (settings->menu) {
      Ref<menu::shell::SettingsMenu> settingsMenu(settings->menu);
      // The link runs both ways: the settings menu asks here whether a reward is waiting, and the
      // daily login calls back through calculateSettingsNotification to have the pin worked out
      // again.
      settings->menu->hasUncollectedDailyReward = [] { return menu::liveops::DailyLoginManager::HasUncollectedReward(); };
      daily.calculateSettingsNotification = [settingsMenu] {
        if (settingsMenu) settingsMenu->RecomputeNotificationPin();
      };
    }
    // Runs after the callback is set, so a pin update asked for while initializing can reach the
    // settings menu.
    daily.Initialize();
  }
  BuildZeroToHero(runtime, flow, shell, *events, openCardInfoCopy);
  // Added last because waking is when it looks for the features beneath it; a feature parented
  // later would be missed.
  events->AddComponent<core::EventManager>();

  // Passive events at each arrival, their popups through the queue.
  auto* passiveHolder = runtime.CreateGameObject("PassiveEventManager");
  Ref<menu::liveops::PassiveEventManager> passive(&menu::liveops::BuildPassiveEvents(
      *passiveHolder, shell.OverlayRoot(), shell.mainMenuPanel().battleButton));
  features.openPassiveEvent = [passive](const std::string& id) {
    if (passive && passive->passiveEventPopUp) passive->passiveEventPopUp->OpenPassiveEventPopUp(id);
  };
  features.closePassiveEvent = [passive] {
    if (passive && passive->passiveEventPopUp) passive->passiveEventPopUp->ClosePassiveEventPopUp();
  };
  auto passiveInit = std::move(shell.arrival.initializePassiveEvents);
  shell.arrival.initializePassiveEvents = [passive, passiveInit = std::move(passiveInit)] {
    if (passiveInit) passiveInit();
    if (passive) passive->Initialize();
  };
}

std::string LoginRewardsLine() {
  const auto* user = core::User::Instance();
  if (!user) return "login rewards: no player";
  const auto& seven = user->SevenDayLoginRewards;
  const auto sevenClaimed = std::count_if(seven.begin(), seven.end(), [](const auto& d) { return d.isClaimed; });
  const auto& daily = user->DailyLoginRewards;
  std::string dailyClaimed;
  // item_id counts from 0 and the line shows days from 1: claimed items 0 and 2 are listed as "1
  // 3".
  for (const auto& d : daily)
    if (d.isClaimed) dailyClaimed += fmt::format("{}{}", dailyClaimed.empty() ? "" : " ", d.item_id + 1);
  return fmt::format("login rewards: seven-day {} of {} days claimed, daily days claimed: {}", sevenClaimed,
                     seven.size(), dailyClaimed.empty() ? "none" : dailyClaimed);
}

// Handles one state per call and returns true while the visit wants the frame. The usual path is
// NotSeen, SevenDayClaiming, SevenDayClosing, PassiveClosing, DailyOpening, DailyClaiming,
// DailyClosing, Seen. A transition into a state that reads clock_ restarts it first, otherwise the
// new state would measure its limit from the old one's start. Without a player nothing moves and
// the frame is given back.
bool LoginRewardsVisitor::Frame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  using ::client::IsShown;
  using ::client::Tap;
  auto* user = core::User::Instance();
  if (!user) return false;
  constexpr const char* kPopup = "SevenDayPopup/Window";
  constexpr const char* kPage = "SettingsHub/DailyLoginPage";
  switch (state_) {
    case State::Seen: return false;
    case State::NotSeen: {
      const auto& days = user->SevenDayLoginRewards;
      if (!IsShown(kPopup)) {
        // A day to claim and no popup: taken late, from its mini icon (SevenDayFrame).
        sevenDayOwed_ = std::any_of(days.begin(), days.end(), [](const auto& d) { return !d.isClaimed; });
        step(sevenDayOwed_ ? "seven-day: no popup at arrival, a day owed" : "seven-day: no popup at arrival, nothing to claim");
        state_ = State::DailyOpening;
        clock_.Start();
        return true;
      }
      // Takes the earliest unclaimed day, so a player who owes several has just one claimed in a
      // pass.
      const auto open = std::find_if(days.begin(), days.end(), [](const auto& d) { return !d.isClaimed; });
      if (shot) shot("seven_day.png");
      if (open == days.end()) {
        step(fmt::format("seven-day: popup at arrival, {} days, none to claim", days.size()));
        state_ = State::SevenDayClosing;
        clock_.Start();
        return true;
      }
      // Days are numbered from 1 in the button paths: with days 1 and 2 claimed, the first open
      // index is 2 and the tap goes to Day3.
      day_ = static_cast<int>(open - days.begin()) + 1;
      // Kept from before the tap, since the claim changes the player data and the later step
      // prints old and new side by side.
      gold_ = user->Gold;
      gem_ = user->Gem;
      step(fmt::format("seven-day: popup at arrival, {} days reached, day {} claimable", days.size(), day_));
      if (!Tap(fmt::format("{}/Day{}/ClaimButton", kPopup, day_))) {
        ::client::FailStep("seven-day", fmt::format("day {}'s claim button takes no tap: {}", day_, ::client::TapRefusal()));
        // The popup still has to be closed, or it would stay over the menu for the steps that
        // follow.
        state_ = State::SevenDayClosing;
        clock_.Start();
        return true;
      }
      state_ = State::SevenDayClaiming;
      clock_.Start();
      return true;
    }
    // Reached from SevenDayFrame after the mini icon was tapped. Once the popup shows, the state
    // goes back to NotSeen so that the claim runs through the same code as at arrival.
    case State::SevenDayIcon:
      if (!IsShown(kPopup)) {
        if (clock_.Within(60)) return true;
        ::client::FailStep("seven-day", "its mini icon opens no popup");
        state_ = State::Seen;
        return false;
      }
      state_ = State::NotSeen;
      return true;
    case State::SevenDayClaiming: {
      const auto& days = user->SevenDayLoginRewards;
      // The list is read again each frame and its size checked before indexing: day 3 needs at
      // least 3 entries and reads index 2.
      const bool claimed = static_cast<size_t>(day_) <= days.size() && days[static_cast<size_t>(day_ - 1)].isClaimed;
      // Waits for both the claim and the closing of the reward screens. After 30 seconds only a
      // missing claim counts as a failure; a reward screen still open does not hold the visit any
      // longer.
      if ((!claimed || RewardScreensOpen()) && clock_.Within(30)) return true;
      if (!claimed) ::client::FailStep("seven-day", fmt::format("day {} not claimed", day_));
      else step(fmt::format("seven-day: day {} claimed, gold {} -> {}, gems {} -> {}", day_, gold_, user->Gold, gem_, user->Gem));
      state_ = State::SevenDayClosing;
      clock_.Start();
      return true;
    }
    case State::SevenDayClosing: {
      // A refused tap is tried again on the following frames, and becomes a failure only once the
      // 60 seconds are over.
      if (!Tap(std::string(kPopup) + "/CloseButton")) {
        if (clock_.Within(60)) return true;
        ::client::FailStep("seven-day", "its close button takes no tap: " + ::client::TapRefusal());
      }
      step(fmt::format("seven-day: popup closed: {}, mini icon {}", IsShown(kPopup) ? "still shown" : "hidden",
                       IsShown("SevenDayMiniIcon") ? "shown" : "none"));
      // A late pass returns to the state it broke into, held in resume_; the pass at arrival goes
      // on to the passive events.
      state_ = late_ ? resume_ : State::PassiveClosing;
      clock_.Start();
      return true;
    }
    case State::PassiveClosing: {
      // The queue's next popup, a running passive event's, after a frame.
      if (clock_.Within(0.033)) return true;
      constexpr const char* kPassive = "PassiveEventPopUp/Panel";
      if (IsShown(kPassive)) {
        step(fmt::format("passive event: popup \"{}\", {}", ::client::TextAt(std::string(kPassive) + "/Header"),
                         ::client::TextAt(std::string(kPassive) + "/SubHeader")));
        Tap(std::string(kPassive) + "/GotItButton");
        // The state stays as it is, so several queued passive popups are answered one after
        // another. The first frame without one moves on to the daily login.
        return true;
      }
      state_ = State::DailyOpening;
      clock_.Start();
      return true;
    }
    case State::DailyOpening: {
      // A popup the queue shows next (the themed event's started popup, a
      // promotion) is answered first by the journey's other frames.
      if (menu::shell::PopUpManager::PopupOpen() && clock_.Within(kQueuedPopupLimit)) return true;
      // Comes after the popup wait, so the settings button is tapped once no popup is open or the
      // limit has run out. Later frames go past this branch to read the page.
      if (clock_.First()) {
        if (!Tap("BattlePage/SettingsButton") || !Tap("SettingsHub/Card/DailyLoginButton")) {
          ::client::FailStep("daily login", "no way to its page from the settings hub: " + ::client::TapRefusal());
          // The first tap may have opened the hub before the second was refused, so it is closed
          // before the visit gives up on the daily login.
          Tap("SettingsHub/Card/CloseButton");
          state_ = State::Seen;
        }
        return true;
      }
      if (clock_.Within(0.067)) return true;
      const auto& daily = user->DailyLoginRewards;
      // Being unclaimed is not enough here, unlike in the seven-day list: the day must also be
      // marked claimable.
      const auto open = std::find_if(daily.begin(), daily.end(), [](const auto& d) { return d.isClaimable && !d.isClaimed; });
      if (shot) {
        shot("daily_login.png");
        // Taken again once the queued popup over the page is gone.
        if (QueuedPopupCovers()) picture_ = Picture::Owed;
      }
      if (open == daily.end()) {
        step(fmt::format("daily login: {} days, none claimable", daily.size()));
        state_ = State::DailyClosing;
        return true;
      }
      day_ = static_cast<int>(open - daily.begin()) + 1;
      gold_ = user->Gold;
      gem_ = user->Gem;
      step(fmt::format("daily login: {} days, day {} claimable, settings pin {}", daily.size(), day_,
                       IsShown("BattlePage/SettingsButton/Pin") ? "on" : "off"));
      // Twice, as an impatient player: the card sends one claim.
      Tap(fmt::format("{}/DailyContents/Day{}/ClaimButton", kPage, day_));
      Tap(fmt::format("{}/DailyContents/Day{}/ClaimButton", kPage, day_));
      state_ = State::DailyClaiming;
      clock_.Start();
      return true;
    }
    case State::DailyClaiming: {
      const auto& daily = user->DailyLoginRewards;
      const bool claimed = static_cast<size_t>(day_) <= daily.size() && daily[static_cast<size_t>(day_ - 1)].isClaimed;
      // The same wait as for the seven-day claim, but here the step is printed for a missing claim
      // too, as "not claimed".
      if ((!claimed || RewardScreensOpen()) && clock_.Within(30)) return true;
      if (!claimed) ::client::FailStep("daily login", fmt::format("day {} not claimed", day_));
      step(fmt::format("daily login: day {} {}, gold {} -> {}, gems {} -> {}, badge {}, settings pin {}", day_,
                       claimed ? "claimed" : "not claimed", gold_, user->Gold, gem_, user->Gem,
                       menu::liveops::DailyLoginManager::HasUncollectedReward() ? "on" : "off",
                       IsShown("BattlePage/SettingsButton/Pin") ? "on" : "off"));
      state_ = State::DailyClosing;
      return true;
    }
    // The hub's close button is tried only if the back button took its tap and the card is
    // showing. No clock is read in this state, so the transitions into it start none.
    case State::DailyClosing:
      // Its back button; the hub under it, when it shows again, closed too.
      if (!Tap(std::string(kPage) + "/BackButton") ||
          (IsShown("SettingsHub/Card") && !Tap("SettingsHub/Card/CloseButton")))
        ::client::FailStep("daily login", "its page or the settings hub cannot be closed: " + ::client::TapRefusal());
      state_ = State::Seen;
      return true;
  }
  return false;
}

// Takes up an owed seven-day reward after Frame has reached Seen. The first part chooses how to
// reach the popup and, once past the wait, runs a single time because late_ stays set. Later calls
// pass through to Frame until the state is Seen again, which clears the debt.
bool LoginRewardsVisitor::SevenDayFrame(const std::function<void(const std::string&)>& step,
                                        const std::function<void(const std::string&)>& shot) {
  if (!late_) {
    if (!sevenDayOwed_ || state_ != State::Seen) return false;
    // A queued popup coming in (the seven-day one among them) is waited for.
    if (menu::shell::PopUpManager::PopupOpen() && !::client::IsShown("SevenDayPopup/Window")) {
      // Has its own clock, started at the first frame a popup is in the way, so the limit does not
      // count the time since the visit ended.
      if (!lateClock_.started()) lateClock_.Start();
      if (lateClock_.Within(kQueuedPopupLimit)) return true;
    }
    late_ = true;
    // The menu offers the seven-day login (its popup, then its mini icon)
    // only once the player's menu tutorial is done; before that the day
    // waits, as it does for a person.
    if (auto* manager = menu::liveops::SevenDayLoginManager::Instance();
        manager && !manager->isTutorialFinished && !::client::IsShown("SevenDayMiniIcon")) {
      step("seven-day: a day owed, offered once the menu tutorial is done");
      sevenDayOwed_ = false;
      return false;
    }
    // The arrival after the match may show its popup now (queued): it is
    // claimed there, as at the first arrival.
    if (::client::IsShown("SevenDayPopup/Window")) {
      // The popup is already there, so the icon is skipped and the claim begins in this same
      // frame.
      state_ = State::NotSeen;
      return Frame(step, shot);
    }
    if (!::client::Tap("SevenDayMiniIcon")) {
      ::client::FailStep("seven-day", "a day owed, no popup at arrival and its mini icon takes no tap: " +
                                          ::client::TapRefusal());
      sevenDayOwed_ = false;
      return false;
    }
    step("seven-day: opened from its mini icon");
    state_ = State::SevenDayIcon;
    clock_.Start();
    return true;
  }
  if (state_ == State::Seen) {
    sevenDayOwed_ = false;
    return false;
  }
  return Frame(step, shot);
}

// Lets a seven-day popup that appears at Seen or DailyOpening interrupt the visit. If it breaks in
// at DailyOpening, resume_ keeps that state, Frame claims and closes the popup, and
// SevenDayClosing puts DailyOpening back. Since late_ is never cleared here, the interruption is
// taken at most once, and not after SevenDayFrame has begun its own late pass.
bool LoginRewardsVisitor::QueuedSevenDayFrame(const std::function<void(const std::string&)>& step,
                                              const std::function<void(const std::string&)>& shot) {
  if (!late_ && (state_ == State::Seen || state_ == State::DailyOpening) && ::client::IsShown("SevenDayPopup/Window")) {
    step("seven-day: its popup shown later in the visit");
    resume_ = state_;
    late_ = true;
    state_ = State::NotSeen;
  }
  // Back at the interrupted state the detour is over, and the frame is returned to the caller.
  if (!late_ || state_ == resume_) return false;
  return Frame(step, shot);
}

// Retakes the daily-login picture when a popup covered the first one. It waits until the visit is
// Seen and nothing covers the page, because it opens the same settings pages the visit uses.
bool LoginRewardsVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      if (state_ != State::Seen || !shot || QueuedPopupCovers()) return false;
      // If either tap is refused the picture is marked Taken, which gives it up instead of trying
      // again each frame. The hub is then closed in case the first tap opened it.
      picture_ = Tap("BattlePage/SettingsButton") && Tap("SettingsHub/Card/DailyLoginButton")
                     ? Picture::Opening
                     : Picture::Taken;
      if (picture_ == Picture::Taken) Tap("SettingsHub/Card/CloseButton");
      pictureClock_.Start();
      return true;
    case Picture::Opening:
      // The page's frames as the visit's own picture waited for them.
      if (pictureClock_.Within(0.067)) return true;
      shot("daily_login.png");
      // The page goes first and the hub beneath it second, leaving the menu as it was before the
      // picture.
      Tap("SettingsHub/DailyLoginPage/BackButton");
      Tap("SettingsHub/Card/CloseButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace apps::client
