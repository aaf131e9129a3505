// The shapes every reward pass shares: the state of one reward, the tier row
// and the screen a pass drives, and the pass as the main menu reaches it.
// The season pass screen implements the row and the screen here; the live-ops
// passes implement the manager and drive the screens through these only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/lobby/lobby_tables.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/math.h"
#include "platform/task/task.h"

namespace platform::ui {
class RectTransform;
}

namespace menu::progression {
class SeasonPassClaimIndicator;
}  // namespace menu::progression

namespace meta::progression {

using menu::progression::SeasonPassClaimIndicator;

using backend::lobby::PassReward;
// The live flow controller a pass reaches the backend through; null between
// a restart's two controllers.
using economy::FlowSource;

// One reward's state on the road (the value stored in PassReward.reward_state).
enum class RewardState : int32_t {
  Claimed = 0,
  Waiting = 1,        // the one reward that can be claimed now
  CantClaim = 2,      // level not reached
  FreeCantClaim = 3,  // premium reward of a player without the premium pass
  InQueue = 4,        // reached, waiting behind the claimable one
};

// A stored state; values outside 0..4 come back as they are and change nothing
// where they are shown.
inline RewardState StateOf(const PassReward& r) { return static_cast<RewardState>(r.reward_state); }


// One tier row of a pass road. A side is premium (true) or free (false).
class IPassItem {
 public:
  virtual ~IPassItem() = default;
  // Replaces every listener of both reward buttons; an empty action is not called.
  virtual void SetButtonsOnClick(std::function<void()> freeButtonAction, std::function<void()> premiumButtonAction) = 0;
  virtual void SetRewardButtonGFX(const std::string& icon, bool isPremium, bool isValuable) = 0;
  // Waiting also places `claimIndicator` (may be null) on the reward.
  virtual void SetRewardState(RewardState state, bool isPremium, SeasonPassClaimIndicator* claimIndicator,
                              bool isAnimated) = 0;
  virtual void SetLockGFX(bool active, bool isPremium, bool isAnimated) = 0;
  // Adds (dx, dy) to the reward icon's anchored position.
  virtual void MoveIcon(bool isPremium, float dx, float dy) = 0;
  virtual void SetIconDimensions(bool isPremium, platform::Vector2 dimensions) = 0;
  virtual void SetRewardAmountText(int32_t amount, bool isPremium) = 0;
  // Level 0 shows the token pin instead of a number.
  virtual void SetRewardLevel(int32_t level) = 0;
  virtual void SetButtonsClickable(bool clickable) = 0;
  virtual void AdjustSeparators() = 0;
  virtual void CloseSeparators() = 0;
  // The row's own canvas (off while scrolled out of view).
  virtual void SetCanvasActive(bool active) = 0;
  virtual bool IsCanvasActive() const = 0;
  // The point of the road this row's token count stands for.
  virtual platform::ui::RectTransform& GetThreshold() = 0;
};

// The claim of one reward: (row index, picked card id or rarity name, the
// reward's token count, is premium).
using PassClaimAction = std::function<platform::task::Task<void>(int32_t, std::string, int32_t, bool)>;
using PassClaimAllAction = std::function<platform::task::Task<void>()>;

// The screen a pass manager drives. Passive: it never calls the backend.
class IPassPanel {
 public:
  virtual ~IPassPanel() = default;
  virtual void SetCanvasesActive(bool enabled) = 0;
  // Builds the road once: one row per reward pair, their claim actions, the
  // grind cards and the claim-all listener.
  virtual void InitializeButtons(const std::vector<PassReward>& freeRewards, const std::vector<PassReward>& premiumRewards,
                                 PassClaimAction onClaimedClick, PassClaimAllAction claimAll) = 0;
  virtual void SetSeasonName(const std::string& name) = 0;
  // The season's id: the pass offer's product in the buy panel's analytics.
  virtual void SetSeasonId(const std::string& id) { (void)id; }
  virtual void SetButtonStates(const std::vector<PassReward>& freeRewards,
                               const std::vector<PassReward>& premiumRewards) = 0;
  virtual void SetButtonState(int32_t index, RewardState state, bool isPremium, bool isAnimated) = 0;
  virtual void SetUIItemsClickable(bool clickable) = 0;
  virtual void SetInnerBannerImage(const std::string& sprite) = 0;
  virtual void SetSeasonPassTopPanelBackgroundImage(const std::string& sprite) = 0;
  virtual void SetSeasonPassTopPanelSliderBackgroundImage(const std::string& sprite) = 0;
  // Season end, UTC epoch milliseconds.
  virtual void SetDateText(int64_t expirationDate) = 0;
  // The token bar of the level from `min` to `max` tokens.
  virtual void SetSlider(int32_t min, int32_t max, int32_t tokens) = 0;
  virtual void SetMainSlider(int32_t rewardIndex) = 0;
  virtual void SetSliderMax(int32_t maxLevel) = 0;
  virtual void SetLevelText(int32_t level) = 0;
  virtual void SetUnclaimedRewards(int32_t amount, bool seasonPassActive) = 0;
  virtual void ClosePanel() = 0;
  virtual void OpenPanel(bool isShop) = 0;
  virtual void SetIsShowcaseAnimationRunning(bool running) = 0;
};

// A pass as the main menu reaches it.
class IPassManager {
 public:
  virtual ~IPassManager() = default;
  virtual void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeSeasonPassStates,
                                        const std::vector<bool>& premiumSeasonPassStates) = 0;
  // Computes the reward states and builds the screen.
  virtual void InitializeSeasonPassUI() = 0;
  // Makes the pass's open button usable.
  virtual void EnableSeasonPass() = 0;
  virtual void SetUserIsPremium(bool premium) = 0;
  virtual void SetToken(int32_t amount) = 0;
  virtual void OpenPanel(bool isShop) = 0;
  virtual int32_t GetUnclaimedRewardCount() = 0;
};

}  // namespace meta::progression
