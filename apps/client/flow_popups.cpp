#include "apps/client/flow_autoplay.h"

#include <fmt/format.h>

#include "platform/ui/selectable.h"

#include "menu/economy/chest_reward_popup.h"

#include "menu/economy/reward_claim_popup.h"

#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"

#include "backend/http/http_manager.h"
#include "client/client_screens.h"
#include "client/deck_selection_screen.h"
#include "menu/economy/reward_popups.h"
#include "platform/base/log.h"

namespace apps::client::journey {


// The arrival after an event's match reopens that event's panel (and takes
// the strip to the events page) a few frames after the menu shows: nothing
// else is tapped until it has, or until the menu has stayed as it is for a
// second (an event that ended meanwhile leaves it so). Once per menu load.
bool Autoplay::EventPanelDue() {
  auto* shell = menu::shell::UIManager::Instance();
  if (!inMenu_ || eventPanelLoad_ == menuLoadsSeen_ || !shell || shell->LastGameModeMatchIDToLink().empty())
    return false;
  if (::client::IsShown("ChallengePanel/GameModeEventInfoPanel/Panel") || ::client::IsShown("RandomKravoPanel/Panel")) {
    eventPanelLoad_ = menuLoadsSeen_;
    return false;
  }
  if (eventPanelDueLoad_ != menuLoadsSeen_) {
    eventPanelDueLoad_ = menuLoadsSeen_;
    eventPanelDueClock_.Start();
  }
  if (eventPanelDueClock_.Within(1.0)) return true;
  eventPanelLoad_ = menuLoadsSeen_;
  return false;
}

// A queued popup that shows once its visit is over (the themed event's
// started popup queued behind others) is closed, as a person closes it.
// True while it takes the frame.
bool Autoplay::QueuedPopupsFrame() {
  // A promotion's popup at arrival: read and closed by its own button.
  if (::client::IsShown("PromotionCanvas/Panel")) {
    // Read before the close hides it.
    const std::string text = apps::client::PromotionPopupText();
    if (::client::Tap("PromotionCanvas/Panel/CloseButton")) {
      Step("promotion popup: " + text + "; closed");
      return true;
    }
  }
  // A running passive event's popup: read and closed by its button.
  if (constexpr const char* kPassive = "PassiveEventPopUp/Panel"; ::client::IsShown(kPassive)) {
    const std::string text = fmt::format("passive event: popup \"{}\", {}",
                                         ::client::TextAt(std::string(kPassive) + "/Header"),
                                         ::client::TextAt(std::string(kPassive) + "/SubHeader"));
    if (::client::Tap(std::string(kPassive) + "/GotItButton")) {
      Step(text);
      return true;
    }
  }
  // An event's panel the menu reopens after that event's match, once its
  // visit is over: closed by its own button, then waited out as it slides away.
  if (!closingPanel_.empty()) {
    if (::client::IsShown(closingPanel_) && eventPanelClock_.Within(kLimit)) return true;
    if (::client::IsShown(closingPanel_)) Fail("event panel", closingPanel_ + " stays open after its close");
    closingPanel_.clear();
    return true;
  }
  if (EventPanelDue()) return true;
  for (const auto& [panel, ours, what] :
       {std::tuple{"ChallengePanel/GameModeEventInfoPanel/Panel", eventsVisit_.done(), "challenge panel"},
        // (A run its losses ended is seen on its panel first: RandomDeckReopenedFrame.)
        std::tuple{"RandomKravoPanel/Panel", randomDeck_ == RandomDeck::Seen && runEnd_ != RunEnd::Ended,
                   "random deck panel"}}) {
    if (!ours || !inMenu_ || !::client::IsShown(panel) || !::client::Tap(std::string(panel) + "/CloseButton")) continue;
    Step(std::string(what) + " after its match: closed");
    closingPanel_ = panel;
    eventPanelClock_.Start();
    return true;
  }
  // The rate-us prompt: "LATER", as most players answer it.
  if (::client::IsShown("RateUsLocalPopUp") && ::client::Tap("RateUsLocalPopUp/CloseButton")) {
    Step("rate-us popup: later");
    return true;
  }
  // A queued popup no visit answers (the login rewards' visit answers the
  // seven-day popup, the themed and treasure hunt visits their started
  // popups) is waited on with a limit; past that, it is named.
  using Kind = menu::shell::PopUpType;
  if (auto* queue = menu::shell::PopUpManager::Instance();
      queue && queue->popupOpen && ::client::IsShown("MainMenuCanvas/Overlays/NegativeSpace") &&
      queue->shownType != Kind::SevenDay &&
      queue->shownType != Kind::ThematicLiveOpsStarted && queue->shownType != Kind::Promotion &&
      queue->shownType != Kind::RobustEvents) {
    if (!queuedPopupClock_.started()) queuedPopupClock_.Start();
    if (queuedPopupClock_.Within(kLimit)) return true;
    Fail("popups", fmt::format("a queued popup of kind {} stays on the menu with no way the journey knows to close it",
                               static_cast<int>(queue->shownType)));
    queuedPopupClock_.Reset();
    return false;
  }
  queuedPopupClock_.Reset();
  constexpr const char* kStarted = "ThematicLiveOpsStartedPopUp/EventPopUp";
  // Under a screen a visit has open (the quest screen) it waits for that
  // visit to close it; a visit it covers fails on its own taps.
  if (themedVisit_.done() && ::client::IsShown(kStarted) && ::client::Tap(std::string(kStarted) + "/CloseButton")) {
    Step("themed event: started popup shown late, closed");
    return true;
  }
  // Likewise the treasure hunt's, once its visit is over (an event it found closed, say).
  constexpr const char* kHuntStarted = "RobustEventStartedPopup/Frame";
  if (huntVisit_.done() && ::client::IsShown(kHuntStarted) && ::client::Tap(std::string(kHuntStarted) + "/CloseButton")) {
    Step("treasure hunt: started popup shown late, closed");
    return true;
  }
  return false;
}


// Whenever a grant's popups are up (the mail's gift, the chest kept from
// the match): tapped through as a player taps once each item has settled,
// the loose rewards' summary and the chest's grid seen. True while it
// takes the frame.
bool Autoplay::RewardPopupsVisit() {
  auto* popups = platform::engine::Object::FindFirstObjectOfType<menu::economy::MenuRewardPopups>();
  if (!popups || (!popups->rewardPopup->open() && !popups->chestPopup->open())) {
    rewardTaps_ = 0;
    rewardSeen_ = false;
    return false;
  }
  if (rewardClock_.Within(0.2)) return true;
  if (auto& loose = *popups->rewardPopup; loose.open()) {
    if (loose.summaryShown() && !rewardSeen_) {
      if (result_.shot) result_.shot("reward_summary.png");
      std::string rows;
      for (const auto& row : loose.rows()) rows += (rows.empty() ? "" : " + ") + std::to_string(row.size());
      Step(fmt::format("reward popup: {} items revealed, summary rows {}", rewardTaps_, rows.empty() ? "none" : rows));
      rewardSeen_ = true;
    }
    if (!loose.overlayTappable()) return true;
    if (!::client::Tap(::client::ObjectPath(loose.overlayButton().gameObject()))) {
      if (rewardClock_.Within(kLimit)) return true;
      Fail("reward popup", "its overlay takes no tap");
      return true;
    }
  } else if (auto& chest = *popups->chestPopup; chest.overlayTappable() || chest.chestTappable()) {
    if (chest.gridShown() && !rewardSeen_) {
      if (result_.shot) result_.shot("chest_grid.png");
      std::string names;
      for (const auto& row : chest.rows()) {
        names += names.empty() ? "" : " /";
        for (const auto& entry : row) names += " " + entry;
      }
      Step(fmt::format("chest popup: {} rewards revealed, grid{}", rewardTaps_, names));
      rewardSeen_ = true;
    }
    if (!::client::Tap(::client::ObjectPath(chest.overlayButton().gameObject()))) {
      if (rewardClock_.Within(kLimit)) return true;
      Fail("chest popup", "its overlay takes no tap");
      return true;
    }
  } else {
    return true;
  }
  ++rewardTaps_;
  rewardClock_.Start();
  return true;
}

}  // namespace apps::client::journey
