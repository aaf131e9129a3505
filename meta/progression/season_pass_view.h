// The season pass screen as its manager (meta/liveops SeasonPassManager)
// drives it: the pass screen's shape (IPassPanel) and the season pass's own
// operations. The screen (menu/progression SeasonPassPanel) implements it;
// it never calls the backend.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/progression/pass_interfaces.h"
#include "platform/task/task.h"
#include "platform/tween/ease.h"

namespace platform::engine {
class Object;
}

namespace meta::progression {

class SeasonPassView : public IPassPanel {
 public:
  // The screen's engine object: a manager's deferred calls check it is alive.
  virtual platform::engine::Object& viewObject() = 0;
  // The screen was opened from the events page's offer.
  virtual bool openedThroughEvents() const = 0;

  // What the screen's controls do (each replaces the earlier action): a
  // row's claim, the boost popup's confirmation, the menu entry.
  virtual void SetRewardOnClaim(std::function<void(int32_t, bool)> action) = 0;
  virtual void SetConfirmBoost(std::function<void()> confirm) = 0;
  virtual void SetOpenButtonOnClick(std::function<void()> action) = 0;

  virtual void SetBoostBars(const std::vector<PassReward>& freeRewards, int32_t tokens) = 0;
  virtual void EnableSeasonPassOpenButton(int32_t unclaimed, bool enabled) = 0;
  virtual void SetClaimAllButtonActive(bool shown) = 0;
  virtual void SetCloseButtonEnable(bool enabled) = 0;
  virtual void SetSkipTierPopupButtonsClickable(bool clickable) = 0;
  virtual void SetGemBoostCost(int32_t gems) = 0;
  virtual void SetGrindNotification(bool isPremium, bool isOnGrind) = 0;
  virtual void SetGrindMaxGold(int32_t gold) = 0;
  virtual void SetGrindCurrentGold(int32_t gold) = 0;
  virtual void SetGrindDescription(int32_t, int32_t, int32_t) = 0;
  virtual void ShowCardPickInfoPopup(int32_t rewardIndex, bool isPremium) = 0;
  virtual void SetChestRewardCantClaimPopup(const PassReward& reward, bool isPremiumReward, bool isUserPremium,
                                            int32_t arenaNo) = 0;
  virtual void DisableClaimIndicator() = 0;
  virtual void DisableStageShine() = 0;
  virtual void OpenKravoPassPanel(bool isOutsideOfSeasonPass, bool isOnSecondLevel) = 0;
  virtual void CloseSeasonPassBuyPanel() = 0;
  virtual void SetHighlightList(std::vector<int32_t> indexes) = 0;
  virtual void SetHighlightRewards(std::map<int32_t, PassReward> rewards) = 0;
  virtual void SetOuterBannerImage(const std::string& sprite) = 0;
  virtual void SetSeasonPassButtonSliderBackgroundImage(const std::string& sprite) = 0;
  virtual void CloseGemBoostPanel() = 0;
  // The last season's gold waiting in its end mail: the notice with the
  // amount and a claim button that runs `claim` once.
  virtual void SetSeasonEndPopup(int32_t goldToClaim, std::function<platform::task::Task<void>()> claim) = 0;
  virtual void SnapToIndex(int32_t index, float duration, float delay, platform::tween::Ease ease, float extraOffset,
                           std::function<void()> onComplete) = 0;
  virtual void AnimateNextLevelBar(int32_t rewardIndex, std::function<void()> openAction,
                                   std::function<void()> closeAction) = 0;
  virtual void AnimateNextLevelBarSingle(int32_t rewardIndex, std::function<void()> openAction,
                                         std::function<void()> closeAction) = 0;
  virtual void SetSeasonPassPanelButtonActive(bool isPremium, bool isAnimated) = 0;
  virtual void PlayPremiumBoughtSkeletonAnimation() = 0;
  virtual void StartPremiumBackGlow() = 0;
};

}  // namespace meta::progression
