// The season pass of the main menu: the screen and its menu button, and the
// pass that fills them from the player's tokens and claim flags and the
// applied lobby tables' season (`MenuSeasonPass`, an IPassManager). The pass
// shows the road, the reward states, the token bar and the grind; claims and
// boosts belong to the live-ops season pass, which takes its place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/services/liveops.h"
#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class RectTransform;
}

namespace meta::progression {

class SeasonPassPanel;

// The live controller; null between a restart's two controllers.
using FlowSource = std::function<client::ConnectionManager*()>;

// Also the player model's season pass: its token count comes here, and the
// pass stores the player data's count in the model.
class MenuSeasonPass final : public platform::engine::Behaviour, public IPassManager, public core::SeasonPassServices {
 public:
  // Links itself to the player model and the scene's manager hub.
  void Initialize(SeasonPassPanel& panel, FlowSource flow);

  // Keeps the claim flags and the season's tracks, and stores the tokens in
  // the player model (which passes them back through SetToken).
  void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeSeasonPassStates,
                                const std::vector<bool>& premiumSeasonPassStates) override;
  void InitializeSeasonPassUI() override;
  void EnableSeasonPass() override;
  void SetUserIsPremium(bool premium) override { isPremium_ = premium; }
  void SetToken(int32_t amount) override;
  void OpenPanel(bool isShop) override;
  int32_t GetUnclaimedRewardCount() override { return unclaimedRewards_; }

  // The menu's arrival: reads the player data's premium flag, tokens and
  // claim flags, then draws the road and the menu button.
  void OnMenuArrival();
  SeasonPassPanel& panel() const { return *panel_; }

  // Reward index (level) from the tokens, the grind included, at most the cap.
  int32_t GetRewardIndex() const;
  const std::vector<PassReward>& freeRewards() const { return free_; }
  const std::vector<PassReward>& premiumRewards() const { return premium_; }

 private:
  void InitRewardStates();
  void UpdateSlider();
  int32_t FirstUnclaimedIndex() const;

  SeasonPassPanel* panel_ = nullptr;
  FlowSource flow_;
  std::vector<PassReward> free_, premium_;
  std::vector<bool> freeStates_, premiumStates_;
  int32_t tokens_ = 0, unclaimedRewards_ = 0, levelCap_ = 0, grindStep_ = 0, currentSliderIndex_ = 0;
  PassReward grindReward_;
  bool isPremium_ = false, uiSet_ = false;
};

// Builds the season pass screen under `parent` (the menu's overlay root) and
// its menu button under `hudParent`, with the pass that drives them (set up
// at each menu arrival through `OnMenuArrival`).
MenuSeasonPass& BuildSeasonPassPanel(platform::engine::Runtime& runtime, FlowSource flow,
                                      platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent);

}  // namespace meta::progression
