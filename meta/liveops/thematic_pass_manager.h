// The themed event's own pass: a PassManager whose tracks come from the
// event's lobby object ("event_pass_road") and whose tokens and claim flags
// come from the player's event object ("event_pass"). Below the first tier's
// total the index is -1; grind levels are claimed one at a time through
// their own backend action; rewards are granted from the reply's "rewards".
// The first open of a pass on this phone (its start date as the id) writes
// "LIVE_OPS_PASS_ID", clears "PREV_LIVE_OPS_PASS_ID" and stores the pass's
// end date under "LIVE_OPS_EXP_DATE".
//
// Set up by ThematicLiveOpsManager in the order of its set-up calls; drives
// a progression::IPassPanel. A claim keeps the road's items unusable until
// its answer has been handled; a refused or failed claim changes nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/liveops/pass_manager.h"
#include "meta/progression/pass_interfaces.h"
#include "platform/task/task.h"

namespace meta::liveops {

// A pass screen that shows nothing (the pass before its screen exists).
class NoPassPanel final : public progression::IPassPanel {
 public:
  void SetCanvasesActive(bool) override {}
  void InitializeButtons(const std::vector<PassReward>&, const std::vector<PassReward>&, progression::PassClaimAction,
                         progression::PassClaimAllAction) override {}
  void SetSeasonName(const std::string&) override {}
  void SetButtonStates(const std::vector<PassReward>&, const std::vector<PassReward>&) override {}
  void SetButtonState(int32_t, RewardState, bool, bool) override {}
  void SetUIItemsClickable(bool) override {}
  void SetInnerBannerImage(const std::string&) override {}
  void SetSeasonPassTopPanelBackgroundImage(const std::string&) override {}
  void SetSeasonPassTopPanelSliderBackgroundImage(const std::string&) override {}
  void SetDateText(int64_t) override {}
  void SetSlider(int32_t, int32_t, int32_t) override {}
  void SetMainSlider(int32_t) override {}
  void SetSliderMax(int32_t) override {}
  void SetLevelText(int32_t) override {}
  void SetUnclaimedRewards(int32_t, bool) override {}
  void ClosePanel() override {}
  void OpenPanel(bool) override {}
  void SetIsShowcaseAnimationRunning(bool) override {}
};

// One reward object of the themed pass (and of its grind) read by the themed
// rules; an unknown type is kept with its type only and logged once per read.
PassReward ReadThemedPassReward(const nlohmann::json& reward, int32_t tokenCount, const std::string& at);

class ThematicLiveOpsPassManager final : public PassManager {
 public:
  // The road's screen (null: none; the pass keeps its state) and the flow.
  void Bind(progression::IPassPanel* panel, progression::FlowSource flow);

  // ---- set-up, in the controller's order ----
  void SetUserIsPremium(bool premium) override;
  // Reads "event_pass_road": "level_cap" (100 when absent), "grind" and both
  // tracks paired by position. Throws on a missing or malformed block.
  void SetEventRewards(const nlohmann::json& eventRewardData);
  void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& free, const std::vector<bool>& premium) override;
  void InitializeSeasonPassUI() override;
  void SetStartDateAndId(int64_t startDate);
  void SetExpirationDate(int64_t endDate) { expirationDate = endDate; }
  void SetTimerText(const std::string& text);

  void EnableSeasonPass() override {}
  void SetToken(int32_t amount) override;
  // Adds a gain of pass tokens; amounts below 1 change nothing.
  void AddToken(int32_t gainedAmount);
  void OpenPanel(bool isShop) override;
  void ClosePanel();
  bool IsUserPremium() const { return isPremium; }

  // Claims one reward: (tier, picked card id (unused), the reward's token count, premium track).
  platform::task::Task<void> ClaimSend(int32_t rewardIndex, std::string pickedCardId, int32_t amount, bool isPremium);
  // Claims one grind level.
  platform::task::Task<void> ClaimGrindReward();

  // The level text and the slider for index `i` (what SetSlider shows).
  void SetSlider(int32_t i);
  bool busy() const { return busy_ > 0; }
  // The floating notice (empty: a log line) for "Not Enough Tokens".
  std::function<void(const std::string&)> showFloatingText;
  // Raised to lock (false) and unlock the event's tab bar during the first open's showcase.
  std::function<void(bool)> setNavButtonsEnabled;

  int64_t startDate = 0, expirationDate = 0;
  std::string eventId, seasonName, timerText;
  int32_t claimedGrindCount = 0;

 protected:
  void OnDestroy() override;
  int32_t BaseIndex() const override;
  void ShowRewardState(int32_t index, bool premium, RewardState state, bool isAnimated) override;
  void ReportUnclaimed() override {}

 private:
  void UpdateUI();
  void SetRewardStateOnTokenChangeUpwards(int32_t r);
  void SetItemsClickable(bool clickable);

  progression::IPassPanel* panel_ = nullptr;
  NoPassPanel noPanel_;
  progression::FlowSource flow_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;
};

}  // namespace meta::liveops
