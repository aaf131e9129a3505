// The arrival in the main menu: Initialize after the scene's load, then
// ActivateMainMenuCanvas once the player data is applied; the rate-us
// prompt, the resource counters and the return to the events page after an
// event match.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "backend/lobby/arena_manager.h"
#include "client/loading_manager.h"
#include "gui/screen_parts.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/user.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/economy_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;
using P = MainMenuCanvasPanel;

namespace {

// The arrival hooks are optional: calling an empty std::function would throw, so an unset one is
// skipped.
void Call(const std::function<void()>& f) {
  if (f) f();
}

// An unset question counts as no, so steps guarded by it do not run.
bool Ask(const std::function<bool()>& f) { return f && f(); }

// One of the economy's fly-in effects, or the completion at once without one.
void FlyIn(meta::economy::CurrencyFlyIn* meta::economy::EconomyManager::*effect, int32_t gold, int32_t trophy,
           int32_t key, std::function<void()> onEnd) {
  // The member pointer picks which of the economy's effects to play. Without an economy or that
  // effect, onEnd runs before FlyIn returns, so callers must be ready for it at once as well as
  // later.
  auto* economy = meta::economy::EconomyManager::Instance();
  auto* view = economy ? economy->*effect : nullptr;
  if (view) {
    view->AnimateGoldAndTrophy(gold, trophy, 0, key, std::move(onEnd), false);
  } else if (onEnd) {
    onEnd();
  }
}

}  // namespace

// The buttons get no handlers here; RateUsShow passes both to the popup queue. The box has to
// exist before ShowFakeRateUs or CloseFakeRateUs, which use it unchecked.
void UIManager::BuildRateUs() {
  rateUs_ = Box("RateUsLocalPopUp", OverlayRoot(), {900, 560}, 0, kPanel);
  Label("Text", ui::Rt(*rateUs_), "Enjoying the game? Rate us!", 52, {820, 200}, 120);
  rateUsAccept_ = MakeButton("RateButton", ui::Rt(*rateUs_), "RATE", -60, nullptr);
  rateUsClose_ = MakeButton("CloseButton", ui::Rt(*rateUs_), "LATER", -220, nullptr);
  rateUs_->SetActive(false);
}

void UIManager::Initialize() {
  initialized_ = true;
  Call(arrival.initializeDeckBuilding);
  client::LoadingManager::Of(runtime()).EnableLoadingCanvas(true);
  runtime().settings().SetInt("ArenaChangeShopNotif", backend::lobby::ArenaManager::Current().currentHighestArena);
  // The lobby music waits for the first tutorial match; until then the hook is not called.
  if (Ask(arrival.firstTutorialMatchFinished)) Call(arrival.playLobbyMusic);
  Call(arrival.setMenuAvatar);
  // The menu's managers and the player's menu set-up, once per menu scene,
  // over the scene's one hub.
  if (!dependenciesSet_) {
    // A hub already in the scene is reused, and one is created only when there is none.
    auto* hub = core::ManagerReferenceHub::Instance();
    if (!hub) hub = runtime().CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
    // The flag is set only when a user exists, so an Initialize that comes too early leaves the
    // set-up to the next call.
    if (auto* user = core::User::Instance()) {
      user->SetMainMenuDependencies(*hub);
      dependenciesSet_ = true;
    }
  }
  // The menu starts: the rewarded adverts load from here on.
  if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->RequestAds();
}

// Rewrites the three counters from the user; without a user the old texts stay.
void UIManager::UpdateResourcePanel() {
  auto* user = core::User::Instance();
  if (!user) return;
  user->CalculateRequiredExperience();
  // With a pending gold gain of 50 the gold text is left for the fly-in, while gems are written
  // regardless. A gain of 0 or below counts as none, so a loss shows at once.
  const MatchGains* g = arrival.gains ? arrival.gains() : nullptr;
  // A pending gain's counter belongs to its fly-in until it ends.
  if (!g || g->goldGain < 1) gold_->SetText(std::to_string(user->Gold));
  gems_->SetText(std::to_string(user->Gem));
  if (!g || g->trophyGain < 1) panel_->SetTrophyText(std::to_string(user->Trophy) + " trophies");
}

// Plays the gains of the last match, runs the menu's set-up hooks and then decides what opens
// first: the trophy road, the next queued popup, the tutorial or the rate-us prompt.
void UIManager::ActivateMainMenuCanvas(const std::string& lastGameModeMatchIDToLink) {
  auto* user = core::User::Instance();
  MatchGains none;
  // g refers to the shared gains, or to a local stand-by when there are none. Zeroing its fields
  // below therefore uses the gains up, so a later arrival does not play them again. The callbacks
  // must not capture g, since the local is gone when they run late.
  MatchGains& g = arrival.gains && arrival.gains() ? *arrival.gains() : none;
  // Runs before the gains are clamped or cleared, because it reads them to see which counters to
  // leave to a fly-in.
  UpdateResourcePanel();
  // Losses are not animated: a trophy gain of -20 was already written as the new total just above
  // and becomes 0 here.
  if (g.goldGain < 0) g.goldGain = 0;
  if (g.trophyGain < 0) g.trophyGain = 0;
  FlyIn(&meta::economy::EconomyManager::goldTrophyGainEffect, g.goldGain, 0, 0, [this] { UpdateResourcePanel(); });
  // FlyIn took the amount by value, so it can be cleared now; later refreshes then write the gold
  // text again.
  g.goldGain = 0;
  // Without a user this is 0, which passes the checks against 3 below.
  const int32_t matches = user ? user->TotalMatchCount() : 0;
  if (arrival.isUserNameSet && !arrival.isUserNameSet()) EnableMainMenuSwipe(false);
  // All three conditions must hold to turn swiping on; if one fails, the state is left as it was.
  if (!MenuTutorialRuns() && !PopUpManager::PopupOpen() && matches != 3) EnableMainMenuSwipe(true);
  ShowMenu(true);
  Call(arrival.setAvatars);
  Call(arrival.initializeTrophyRewards);
  Call(arrival.initializeSeasonPassUI);
  if (Ask(arrival.isTutorialFinished)) Call(arrival.enableSeasonPass);
  // Stored before the milestone check, which reads it to decide whether the popup queue may go on.
  lastGameModeMatchIDToLink_ = lastGameModeMatchIDToLink;
  Call(arrival.calculateEpicSunday);
  if (Ask(arrival.beforeMaintenance)) Call(arrival.changeMaintenanceText);
  Call(arrival.initializeSevenDayLogin);
  if (Ask(arrival.isTutorialFinished)) Call(arrival.loadFirstLogin);
  const bool secondTutorial = runtime().settings().GetInt("secondTutorialFinished", 0) == 1;
  // keyGain is played and cleared only inside this block; when it is skipped, the key gain stays
  // in g.
  if (secondTutorial && matches != 3) {
    Call(arrival.initializePassiveEvents);
    Call(arrival.initializePromotionsUI);
    Call(arrival.issueSpecialOffersNotifications);
    Call(arrival.initializeMiniTournament);
    Call(arrival.initializeRobustEvent);
    const MilestoneCheck check =
        arrival.startLastReachedMileStoneProcess ? arrival.startLastReachedMileStoneProcess() : MilestoneCheck{};
    if (check.newMilestone) {
      // Stays set until OpenTrophyRoadAtMilestone clears it. Meanwhile swiping and the menu's
      // buttons are off, so the player cannot move to another page before the trophy road opens.
      trophyRoadDueAtArrival = true;
      EnableMainMenuSwipe(false);
      if (arrival.setMenuButtonsClickable) arrival.setMenuButtonsClickable(false);
      if (arrival.setMiniIconsClickable) arrival.setMiniIconsClickable(false);
      // Copied because check is a local and the callback may run after this method has returned.
      const bool newArena = check.newArena;
      // The trophy road opens as the end of the trophy fly-in, or right here when there is no such
      // effect.
      FlyIn(&meta::economy::EconomyManager::TrophyTrophyGainEffect, 0, g.trophyGain, g.keyGain,
            [this, newArena] { OpenTrophyRoadAtMilestone(newArena); });
      // A null completion is fine, since FlyIn tests it before calling.
      FlyIn(&meta::economy::EconomyManager::KeyGainEffect, 0, 0, g.keyGain, nullptr);
    } else {
      FlyIn(&meta::economy::EconomyManager::TrophyTrophyGainEffect, 0, g.trophyGain, g.keyGain,
            [this] { UpdateResourcePanel(); });
      FlyIn(&meta::economy::EconomyManager::KeyGainEffect, 0, 0, g.keyGain, nullptr);
      // With a match id waiting to be linked, the queue is not started from here.
      if (lastGameModeMatchIDToLink_.empty()) popups_->CheckNextPopup();
    }
    g.keyGain = 0;
  }
  Call(arrival.initializeMiniIcons);
  if (secondTutorial) Call(arrival.initializeRobustTutorialStatement);
  // Cleared only after both branches above have read it; any earlier and the trophy fly-in would
  // get 0.
  g.trophyGain = 0;
  // The tutorial goes first: the rate-us prompt is considered only when the tutorial does not
  // start.
  if (isTutorialGameplay && runtime().settings().GetInt("tutorialChestCycleCompleted", 0) != 1) Call(TutorialStart);
  else RateUsShow();
  CheckTrophyEventsAppsFlyer();
}

void UIManager::OpenTrophyRoadAtMilestone(bool newArena) {
  trophyRoadDueAtArrival = false;
  if (arrival.lockReturnButtons) arrival.lockReturnButtons(true);
  if (arrival.arenaPopupDimmer) arrival.arenaPopupDimmer(false);
  isTrophyRoadOpen = true;
  trophyPanel_->gameObject().SetActive(true);
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) analytics->LogPageView("TrophyRoad", nullptr);
  Call(arrival.setScrollToFirstTrophyItem);
  Call(arrival.resetHighestFills);
  auto& tweens = runtime().tweens();
  const int32_t highest = core::User::Instance() ? core::User::Instance()->HighestTrophy : 0;
  // Decided once, at the opening, and carried into the timers by value. A highest count of 4300
  // still gets the arena popup, 4301 does not.
  const bool arenaPopup = newArena && highest <= 4300;
  // The delays run on unscaled time, from the overlay's opening.
  tweens.DelayedCall(0.15f, [this, arenaPopup] {
    Call(arrival.moveToLastReached);
    auto& t = runtime().tweens();
    t.DelayedCall(2.0f, [this] {
       if (arrival.lockReturnButtons) arrival.lockReturnButtons(false);
     }).SetUnscaled().SetTarget(this);
    if (arenaPopup) {
      t.DelayedCall(1.4f, [this] {
         // The arena is read when the timer fires, not when the road opened.
         ShowArenaProgressPopUp(backend::lobby::ArenaManager::Current().currentArena);
         runtime()
             .tweens()
             .DelayedCall(1.5f, [this] {
               if (arrival.arenaPopupDimmer) arrival.arenaPopupDimmer(true);
             })
             .SetUnscaled()
             .SetTarget(this);
       }).SetUnscaled().SetTarget(this);
    }
  }).SetUnscaled().SetTarget(this);
  tweens.DelayedCall(0.25f, [this] { Call(arrival.animateSideBars); }).SetUnscaled().SetTarget(this);
  strip_->gameObject().SetActive(false);
  SetCurrentPage(core::CurrentPage::TrophyRoad);
  EnableMainMenuSwipe(false);
  // Gives back the buttons that the arrival switched off. Swiping stays off, and the return
  // buttons wait for their timer.
  if (arrival.setMenuButtonsClickable) arrival.setMenuButtonsClickable(true);
  if (arrival.setMiniIconsClickable) arrival.setMiniIconsClickable(true);
}

void UIManager::ShowArenaProgressPopUp(int32_t arenaNumber) {
  if (arrival.showArenaProgressPopUp) arrival.showArenaProgressPopUp(arenaNumber);
}

// ---- Rate-us ----

void UIManager::RateUsShow() {
  // Queues at most one prompt per call, and none without a user or below 400 trophies.
  auto* user = core::User::Instance();
  if (!user || user->HighestTrophy < 400) return;
  auto& store = runtime().settings();
  const char* due = nullptr;
  // The numbers in the keys are not the limits: the first prompt is due from 400 trophies, the
  // second from 1000. A player at 1500 with neither shown gets the first now and the second at a
  // later call.
  if (store.GetInt("is600RateUsShown", 0) == 0) due = "is600RateUsShown";
  else if (user->HighestTrophy >= 1000 && store.GetInt("is1200RateUsShown", 0) == 0) due = "is1200RateUsShown";
  if (!due) return;
  // Marked when it falls due, before the rating check, so a player who has already rated uses up
  // the prompt without seeing it.
  store.SetInt(due, 1);
  if (store.GetInt("IsRatingSet", 0) == 1) return;
  popups_->AddPopupToQueue(PopUpType::FakeRateUs, rateUsClose_, rateUsAccept_, 101, {}, false, 0);
}

void UIManager::ShowFakeRateUs() {
  // Above whatever screen is open when the queue reaches it.
  rateUs_->transform().SetAsLastSibling();
  rateUs_->SetActive(true);
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime()))
    analytics->LogEvent("rate_us_seen", std::nullopt, nlohmann::json(), std::nullopt, std::nullopt);
}

// Also the last step of ShowRealRateUs, so both ways out give swiping back.
void UIManager::CloseFakeRateUs() {
  EnableMainMenuSwipe(true);
  rateUs_->SetActive(false);
}

// Reports the choice to whichever services are present, asks for the store's review and closes the
// prompt.
void UIManager::ShowRealRateUs() {
  const std::string text = "Rate us Native pop-up Shown";
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(runtime())) attribution->LogEvent("rate_us", {{text, text}});
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(runtime()))
    mobile->SendLog("rate_us", {{"RateusNativepop-upShown", text}});
  Call(arrival.requestStoreReview);
  // Records that the review was asked for, not that one was given; from now on RateUsShow queues
  // nothing.
  runtime().settings().SetInt("IsRatingSet", 1);
  CloseFakeRateUs();
}

// ---- After an event match ----

void UIManager::OpenEventsPanelAfterMatch() {
  // A scroll still running would pull the strip away from the position set below.
  mainScrollTween_.Kill();
  SetPageActive(P::GameModeEvents, true);
  // Jumps to the events page without a scroll; only x changes, the strip keeps its height.
  strip_->SetAnchoredPosition({SlideX(P::GameModeEvents), strip_->anchoredPosition().y});
  mainMenuCanvasPanel_ = P::GameModeEvents;
  // Has to come before the next line, so that this page view still names the page the player came
  // from.
  LogPageView("GameModeEvents", std::string(PanelName(prevMainMenuCanvasPanel_)));
  prevMainMenuCanvasPanel_ = P::GameModeEvents;
  switchPanel_->SwitchToEventsPanelAnim();
  // The other pages are switched off after the events page is on and the strip has moved, so a
  // page is active throughout.
  SetPageActive(P::DeckBuilding, false);
  SetPageActive(P::Battle, false);
  SetPageActive(P::Shop, false);
  MarkBattleIfUnclaimed();
  // "prev_page" is read after the page was set, so it names the events page.
  LogPageView("GameModeEvents", std::string(PanelName(mainMenuCanvasPanel_)));
  SetCurrentPage(core::CurrentPage::GameModeEvents);
}

}  // namespace menu::shell
