#include "apps/client/flow_autoplay.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/flow/match_scene.h"
#include "battle/screen/local_match.h"
#include "client/client_app.h"
#include "client/loading_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/liveops/random_kravo_run.h"
#include "core/user.h"
#include "platform/engine/runtime.h"

namespace apps::client::journey {


std::optional<int> Autoplay::Frame(int scene) {
  auto* flow = app_.flow();
  if (!flow) return std::nullopt;
  if (resultSeen_ && ::client::IsShown("PopupOverlay/ErrorPopup")) {
    // The hold is a check: a finished match's panel must not give way to an error.
    Step("error popup over the held result panel: " + flow->errorHandler().contentText());
    if (result_.shot) result_.shot("result.png");
    return 1;
  }
  if (::client::IsShown("PopupOverlay/ErrorPopup")) {
    Step("error popup: " + flow->errorHandler().contentText());
    ::client::Tap("PopupOverlay/ErrorPopup/Body/Button");
    return std::nullopt;
  }
  // Looked for every frame: only what shows is tapped (a refusal names the last tap meant).
  if (::client::IsShown("LoginCanvas/EulaPanel/AcceptButton") && ::client::Tap("LoginCanvas/EulaPanel/AcceptButton"))
    Step("licence accepted");
  if (::client::IsShown("LoginCanvas/LoginOptionsPanel/AnonymousButton") &&
      ::client::Tap("LoginCanvas/LoginOptionsPanel/AnonymousButton"))
    Step("login options: play as guest");
  if (::client::IsShown(kDownloadPopup)) {
    const std::string text = ::client::TextAt(std::string(kDownloadPopup) + "/Content");
    if (::client::Tap(std::string(kDownloadPopup) + "/PopupButton")) Step("download popup: " + text);
  }
  if (flow->recoveryFlow().forceUpdatePanel && !forceUpdateSeen_) {
    forceUpdateSeen_ = true;
    Step("forced-update panel");
    return 4;
  }
  if (flow->recoveryFlow().maintenanceModePanel != maintenanceSeen_) {
    maintenanceSeen_ = flow->recoveryFlow().maintenanceModePanel;
    Step(maintenanceSeen_ ? "maintenance panel" : "maintenance over");
  }
  if (app_.restarts() != restartsSeen_) {
    restartsSeen_ = app_.restarts();
    Step(fmt::format("restart {}", restartsSeen_));
  }
  if (scene == ::client::kMainMenuScene && flow->menuFlow().menuLoads > menuLoadsSeen_ &&
      ::client::IsShown("MainMenuCanvas") && !::client::LoadingManager::Of(*platform::engine::Runtime::Current()).loadingCanvas) {
    menuLoadsSeen_ = flow->menuFlow().menuLoads;
    auto* user = core::User::Instance();
    const int trophies = user ? user->Trophy : 0;
    if (played_ == 0) {
      Step(fmt::format("main menu after {} ms, {} trophies, user {} ({})", MsSince(launch_), trophies,
                       user ? user->UserName : "", user ? user->UserID() : ""));
    } else {
      Step(fmt::format("main menu again, reload {} ms, {} trophies", MsSince(reloadStart_), trophies));
    }
    Step(MenuData());
    Step(QuestProgressLine());
    Step(LoginRewardsLine());
    themedVisit_.Arrival(Step);
    if (eventMatch_ == EventMatch::Played) EventMatchLine();
    chestVisit_.Arrival(Step);
    MenuLayoutVisit();
    // The chest a match put into a slot is opened before the journey ends.
    if (Finished()) return 0;
    inMenu_ = true;
  }
  if (invitationSent_ && scene == ::client::kMainMenuScene) InvitationAnswerFrame();
  if (scene != ::client::kMainMenuScene) invitationSent_ = false;
  if (inMenu_ && scene == ::client::kMainMenuScene) MenuFrame();
  if (inMenu_ && Finished()) return 0;
  const bool matchScene = scene == ::client::kPvpScene || scene == ::client::kCoopScene;
  if (scene == ::client::kCoopScene) {
    DeckSelectionFrame();
    CoopClockFrame();
    // Each wave's banner as the server's wave end shows it.
    const std::string banner = ::client::TextAt("CoOpWavePanel/Image/Text");
    if (!banner.empty() && banner != banner_) Step("co-op banner: " + banner);
    banner_ = banner;
  } else {
    if (deckChosen_ && !coopClockSeen_)
      Fail("co-op match", "its clock stayed at " + coopClockFirst_ + " to the end");
    deckShown_ = deckChosen_ = deckShot_ = coopClockSeen_ = false;
    coopClockFirst_.clear();
    banner_.clear();
  }
  const double now = platform::engine::Runtime::Current()->time().unscaledTime();
  if (auto* match = matchScene ? serverMatch_() : nullptr) player_.Frame(*match, now);
  if (matchScene) MusicInMatchFrame();
  if (matchScene) SurrenderFrame(serverMatch_());
  if (eventMatch_ == EventMatch::None && !eventsVisit_.matchEventId().empty()) {
    EventMatchStarted(eventsVisit_.matchEventId());
    inMenu_ = false;
    reloadStart_ = Clock::now();
  }
  if (!matchScene) {
    resultSeen_ = false;
    goneAt_ = -1;
  }
  AdvertFrame();
  if (!matchScene) adPressed_ = chestAdPressed_ = false;
  if (matchScene && ::client::IsShown("ResultPanel/ChestInfoPopup")) {
    // The match's chest in the menu's chest popup, offered as the result
    // closes: its advert once (the menu then opens the chest), else on
    // without it.
    const std::string chestName = ::client::TextAt("ResultPanel/ChestInfoPopup/Panel/ChestName");
    if (result_.watchAds && !chestAdPressed_ && ::client::Tap("ResultPanel/ChestInfoPopup/Panel/WatchAdButton")) {
      chestAdPressed_ = true;
      reloadStart_ = Clock::now();
      Step("match-end chest: watch-ad button");
    } else if (!chestAdPressed_ && ::client::Tap("ResultPanel/ChestInfoPopup/Panel/ContinueButton")) {
      chestAdPressed_ = true;
      Step("match-end chest: " + chestName + ", continue");
    }
    return std::nullopt;
  }
  if (matchScene && ::client::IsShown("Buttons/QuitButton") && ResultHeld(now)) {
    // The match-end advert once per match where it is offered; its reward
    // claims the double gold and takes the phone back to the menu.
    if (result_.watchAds && !adPressed_ && ::client::IsShown("Buttons/WatchAdButton") && ::client::Tap("Buttons/WatchAdButton")) {
      adPressed_ = true;
      ++played_;
      reloadStart_ = Clock::now();
      Step("match-end ad: watch-ad button");
      return std::nullopt;
    }
    if (Holding()) {
      const bool result = ::client::IsShown("ResultPanel");
      Step(fmt::format("result panel held {:g} s after the server left: {}", result_.holdSeconds,
                       result ? "the result panel is shown" : "the result panel is gone"));
      if (result_.shot) result_.shot("result.png");
      if (!result) return 1;
    }
    if (::client::Tap("Buttons/QuitButton")) {
      if (!adPressed_) ++played_;  // an advert's match was counted at its button
      if (eventMatch_ == EventMatch::Started) eventMatch_ = EventMatch::Played;
      reloadStart_ = Clock::now();
      Step("result closed");
    }
  }
  return std::nullopt;
}

// Fails the journey at `step`, with what was seen and the last refused tap.
void Autoplay::Fail(const std::string& step, const std::string& seen) {
  const std::string& refused = ::client::TapRefusal();
  ::client::FailStep(step, refused.empty() ? seen : seen + " (" + refused + ")");
}


// Whether the result panel has been held long enough: until the match
// server has gone, then the hold's seconds.
bool Autoplay::ResultHeld(double now) {
  if (!Holding()) return true;
  if (!resultSeen_) {
    resultSeen_ = true;
    Step("result shown");
  }
  if (goneAt_ < 0 && (!result_.serverGone || result_.serverGone())) {
    goneAt_ = now;
    Step("match server gone");
  }
  return goneAt_ >= 0 && now - goneAt_ >= result_.holdSeconds;
}


// The advert in the window: closed once its reward is earned. Each advert
// the SDK shows is listed.
void Autoplay::AdvertFrame() {
  if (result_.advertsShown) {
    const size_t shown = result_.advertsShown();
    if (shown != advertsSeen_) {
      advertsSeen_ = shown;
      Step(fmt::format("advert shown ({} in all)", shown));
    }
  }
  constexpr const char* kAdvert = "AdvertCanvas/Advert";
  if (!::client::IsShown(kAdvert)) return;
  if (::client::TextAt(std::string(kAdvert) + "/Countdown").rfind("Reward earned", 0) != 0) return;
  if (::client::Tap(std::string(kAdvert) + "/CloseButton")) Step("advert closed after its countdown");
}


// The card pictures, Legendary marks and avatars the deck selection shows.
std::string Autoplay::DeckPictures(const std::string& panel) {
  auto count = [&](const std::string& row, const char* child) {
    int n = 0;
    for (int i = 0; i < 6; ++i)
      n += ::client::IsShown(panel + "/" + row + "/Card" + std::to_string(i) + child) ? 1 : 0;
    return n;
  };
  auto shown = [&](const char* icon) { return ::client::IsShown(panel + "/" + icon) ? "shown" : "none"; };
  return fmt::format("pictures: partner {} ({} Legendary), own {} ({} Legendary), avatars: partner {}, own {}",
                     count("PartnerDeckPictures", "/Picture"), count("PartnerDeckPictures", "/LegendaryMark"),
                     count("OwnDeckPictures", "/Picture"), count("OwnDeckPictures", "/LegendaryMark"),
                     shown("PartnerAvatarIcon"), shown("OwnAvatarIcon"));
}


// The co-op deck selection: the partner's name once shown, then the second
// deck and Ready.
void Autoplay::DeckSelectionFrame() {
  constexpr const char* kPanel = "DeckSelectionCanvas/DeckSelectionPanel";
  if (!::client::IsShown(kPanel)) return;
  if (!deckShown_) {
    deckShown_ = true;
    std::string partner = ::client::TextAt(std::string(kPanel) + "/PartnerName");
    for (const char* tag : {"<noparse>", "</noparse>"})
      if (auto at = partner.find(tag); at != std::string::npos) partner.erase(at, std::string_view(tag).size());
    std::string deck = ::client::TextAt(std::string(kPanel) + "/PartnerDeck");
    std::replace(deck.begin(), deck.end(), '\n', ' ');
    Step("deck selection with " + partner + ", " + deck + ", " + DeckPictures(kPanel));
    return;
  }
  // The choice once the countdown runs.
  if (::client::TextAt(std::string(kPanel) + "/Timer").empty()) return;
  if (!deckShot_ && result_.shot) result_.shot("deck_selection.png");
  deckShot_ = true;
  if (!deckChosen_) {
    if (::client::Tap(std::string(kPanel) + "/DeckButton1")) {
      deckChosen_ = true;
      Step("deck 2 chosen");
    }
    return;
  }
  if (::client::Tap(std::string(kPanel) + "/ReadyButton"))
    Step("ready, timer " + ::client::TextAt(std::string(kPanel) + "/Timer"));
}


// The co-op match as its players see it: the clock runs and each side shows
// its one life (the first leak ends the match).
void Autoplay::CoopClockFrame() {
  if (!deckChosen_ || coopClockSeen_ || ::client::IsShown("DeckSelectionCanvas/DeckSelectionPanel")) return;
  if (::client::IsShown("ResultPanel")) return;
  const auto* match = serverMatch_();
  const auto* manager = match ? match->clientManager() : nullptr;
  if (!manager || !manager->IsPlaying.Get()) return;  // read from the first wave's start
  const std::string clock = ::client::TextAt("WaveInfoPanel/WaveTimer");
  if (coopClockFirst_.empty()) {
    coopClockFirst_ = clock;
    return;
  }
  if (clock == coopClockFirst_) return;
  coopClockSeen_ = true;
  const std::string own = ::client::TextAt("UserLives"), other = ::client::TextAt("OpponentLives");
  if (result_.shot) result_.shot("coop_match.png");
  if (own != "Lives 1" || other != "Lives 1")
    return Fail("co-op match", "its lives read \"" + own + "\" and \"" + other + "\", not one each");
  Step("co-op match: clock " + coopClockFirst_ + " -> " + clock + ", " + own + " and " + other);
}


// An event's match is on its way: surrendered once it plays.
void Autoplay::EventMatchStarted(const std::string& eventId) {
  eventMatchId_ = eventId;
  eventMatch_ = EventMatch::Started;
  surrendered_ = matchDeckShown_ = false;
  eventRecordBefore_ = EventRecord();
}


// The event run's wins and losses as the player data has them now ({0, 0} before the first).
std::pair<int32_t, int32_t> Autoplay::EventRecord() const {
  const auto* user = core::User::Instance();
  if (!user) return {0, 0};
  if (eventMatchId_ == "random_kravo") {
    const auto found = user->RandomKravoGameModeEvents.find(eventMatchId_);
    if (found != user->RandomKravoGameModeEvents.end()) return {found->second.winCount, found->second.lossCount};
    return {0, 0};
  }
  const auto found = user->ChallengeGameModeEvents.find(eventMatchId_);
  if (found != user->ChallengeGameModeEvents.end()) return {found->second.winCount, found->second.lossCount};
  return {0, 0};
}


// "random-deck match" or "challenge match".
std::string Autoplay::EventMatchName() const {
  return eventMatchId_ == "random_kravo" ? "random-deck match" : "challenge match";
}


// The event's match: surrendered as soon as it plays (its question, then
// Yes), unless it is played out.
void Autoplay::SurrenderFrame(const battle::screen::ShownMatch* match) {
  if (eventMatch_ != EventMatch::Started || surrendered_) return;
  // The deck the match server plays, as its battle data shows it.
  const auto* manager = match ? match->clientManager() : nullptr;
  if (!manager || manager->userBattleDeck.empty()) return;
  if (!matchDeckShown_) {
    matchDeckShown_ = true;
    std::string deck = manager->userBattleHero.id;
    for (const auto& unit : manager->userBattleDeck) deck += " " + unit.id;
    Step(fmt::format("{}: playing deck {} at level {}", EventMatchName(), deck, manager->userBattleDeck.front().rankLevel));
  }
  if (result_.noSurrender) return;
  if (::client::IsShown("SurrenderPopUpPanel")) {
    if (::client::Tap("SurrenderPopUpPanel/Body/Yes")) {
      surrendered_ = true;
      Step(EventMatchName() + ": surrendered");
    }
    return;
  }
  ::client::Tap("SurrenderButton");
}


// The run as the reloaded player data has it, after the event's match.
void Autoplay::EventMatchLine() {
  eventMatch_ = EventMatch::Reported;
  auto* user = core::User::Instance();
  if (!user) return;
  if (eventMatchId_ == "random_kravo") {
    if (!user->RandomKravoGameModeEvents.count(eventMatchId_)) return Step(EventMatchName() + ": no run in the player data");
    const auto& run = user->RandomKravoGameModeEvents.at(eventMatchId_);
    Step(fmt::format("{}: recorded, wins {} -> {}, losses {} -> {}; state {}", EventMatchName(),
                     eventRecordBefore_.first, run.winCount, eventRecordBefore_.second, run.lossCount,
                     run.currentState));
    ++randomDeckPlayed_;
    if (meta::liveops::IsRunOver(run)) {
      runEnd_ = RunEnd::Ended;
    } else if (randomDeckPlayed_ < result_.randomDeckMatches) {
      // The run's next match, from its panel again.
      randomDeck_ = RandomDeck::NotSeen;
    }
    return;
  }
  if (!user->ChallengeGameModeEvents.count(eventMatchId_)) return Step(EventMatchName() + ": no run in the player data");
  const auto& run = user->ChallengeGameModeEvents.at(eventMatchId_);
  Step(fmt::format("{}: recorded, wins {} -> {}, losses {} -> {}, score {}; state {}", EventMatchName(),
                   eventRecordBefore_.first, run.winCount, eventRecordBefore_.second, run.lossCount,
                   run.currentGameScore, run.currentState));
}


// A declined invitation, or one the service refused (its message floats
// over the menu), is closed and sent again.
void Autoplay::InvitationAnswerFrame() {
  if (::client::Tap("FriendlyMatchCanceledPanel/PopUp/OkButton")) {
    Step("invitation declined");
  } else if (::client::IsShown("SocialCanvas/FloatingText") &&
             ::client::Tap("MatchmakingArea/CancelButton")) {
    Step("invitation not sent: " + ::client::TextAt("SocialCanvas/FloatingText"));
  } else {
    return;
  }
  invitationSent_ = false;
  inMenu_ = true;
}


bool Autoplay::Finished() const {
  return played_ >= matches_ && !chestVisit_.pending() && !ChallengePanelPending() && pagesVisit_.done() &&
         !loginVisit_.sevenDayOwed() && cardPanel_ == CardPanel::Seen && questClaim_.done() &&
         emojiTab_ == EmojiTab::Seen && shopVisit_.done() && mailVisit_ == MailVisit::Done;
}

// The page strip's slide, waited out as a person waits for the page to come to rest.
bool Autoplay::StripFrame() {
  if (!StripSettled() && !::client::FingerBusy()) {
    if (stripClock_.Within(kLimit)) return true;
    auto* shell = menu::shell::UIManager::Instance();
    const std::string page = shell ? std::string(menu::shell::PanelName(shell->currentPanel())) : "-";
    Fail("page strip", fmt::format("does not come to rest on the {} page (its centre at x {:.0f})", page,
                                   ::client::ScreenCentre("MainMenuCanvas/Strip/" + page + "Page").x));
    return true;
  }
  stripClock_.Start();
  return false;
}

// The themed event's visit begins with its started popup's "Go!" once
// that popup shows; without it, it comes after the shop (from the events
// page's entry).
bool Autoplay::ThemedStartedFrame() {
  if (!(themedStarted_ || ::client::IsShown("ThematicLiveOpsStartedPopUp/EventPopUp")) || themedVisit_.done())
    return false;
  themedStarted_ = true;
  return themedVisit_.Frame(Step, result_.shot);
}

// The treasure hunt's started popup in the arrival's queue: its visit
// begins there, with "Got it", as a person answers it (once no screen
// a visit has open covers it).
bool Autoplay::HuntStartedFrame() {
  if (!(huntStarted_ || (::client::IsShown("RobustEventStartedPopup/Frame") &&
                         ::client::IsTappable("RobustEventStartedPopup/Frame/GoButton"))) ||
      huntVisit_.done())
    return false;
  huntStarted_ = true;
  return huntVisit_.Frame(Step, result_.shot);
}

// Once every visit before has let the frame go: the journey's next match,
// as its start says.
void Autoplay::MatchStartFrame() {
  using ::client::IsShown;
  using ::client::Tap;
  switch (played_ == result_.coopMatch ? Start::Coop : start_) {
    case Start::BattleButton:
      if (auto* shell = menu::shell::UIManager::Instance();
          shell && !shell->switchPanel().button(menu::shell::SwitchPanel::Battle).isCurrentPanel) {
        // After an event's match the menu comes back on the events page.
        Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      } else if (Tap("BattlePage/PvpButton")) {
        inMenu_ = false;
        Step("battle button");
      }
      return;
    case Start::Coop:
      if (Tap("BattlePage/CoopButton")) {
        inMenu_ = false;
        Step("co-op button");
      }
      return;
    case Start::AcceptInvitation:
      if (IsShown("SocialCanvas/MatchRequestPopup")) {
        const std::string text = ::client::TextAt("MatchRequestPopup/Text");
        if (Tap("MatchRequestPopup/AcceptButton")) {
          inMenu_ = false;
          Step("invitation accepted: " + text);
        }
      }
      return;
    case Start::Invite:
      // The service's last refusal fades first.
      if (IsShown("SocialCanvas/FloatingText")) return;
      if (Tap("FriendlyMatchPanel/FriendlyPVPButton")) {
        inMenu_ = false;
        invitationSent_ = true;
        Step("invitation sent to " + invited_);
        return;
      }
      if (!IsShown("SocialCanvas/FriendList")) {
        // The friend list opens from the strip's social page.
        if (Tap("SocialPage/SocialButton")) Step("friend list");
        else Tap("MainMenuCanvas/SwitchPanel/SocialButton");
        return;
      }
      // The first row whose friend can take an invitation now.
      for (int row = 0; row < 30; ++row) {
        const std::string path = "Rows/Row" + std::to_string(row);
        if (!IsShown(path)) continue;
        if (Tap(path + "/MatchButton")) {
          invited_ = ::client::TextAt(path + "/UserName");
          return;
        }
      }
      return;
  }
}

}  // namespace apps::client::journey
