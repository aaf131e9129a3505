// The themed event's roulette: one spin or ten for roulette tokens (the
// event's soft currency), the road of spin milestones claimed in order, the
// token shop's offers for gems and the advert's tokens once per period. The
// backend draws the results and grants the rewards; the tokens those grants
// hold come back through the controller's soft-currency credit.
//
// Set up by ThematicLiveOpsManager; drives an IThematicLiveOpsRoulettePanel.
// A request keeps its buttons unusable until its answer has been handled; a
// refused or failed request changes no tokens, totals, flags or gems.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/event.h"
#include "core/services/ads.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace core {
class User;
}

namespace meta::liveops {

// One reward object of the themed event ({"type", "amount", "id", ...}) by
// the event's rules; an unknown type keeps its type only (and is logged).
GameModeEventReward ReadThemedReward(const nlohmann::json& reward, const std::string& at);

class ThematicLiveOpsRouletteManager final : public platform::engine::Behaviour, public core::ThematicRouletteAdRewards {
 public:
  struct GemOffers {
    int32_t amount = 0, price = 0;  // tokens, gems
  };
  static constexpr int32_t multipleSpinCount = 10;

  // The screen (null: none) and the flow.
  void Bind(IThematicLiveOpsRoulettePanel* panel, progression::FlowSource flow);

  // ---- set-up, in the controller's order (each throws on a malformed block) ----
  void InitializeRouletteLobbyData(const nlohmann::json& spinRewards, const nlohmann::json& milestoneRewards,
                                   const nlohmann::json& spinCurrencyOffers);
  void InitializeRouletteUserData(int32_t currency, int32_t totalSpins, const nlohmann::json& mileStoneRewardClaimStates,
                                  bool isAdWatched);
  // Binds the spins, the milestone claim and the token shop's buttons.
  void SetButtonOnClick();
  // Binds the advert's payout (this roulette only, the earlier ones' bindings
  // gone) and fills the roulette and the token shop.
  void InitializeUI();
  // core::ThematicRouletteAdRewards: raised by the advert service when the
  // roulette-token advert paid out.
  core::Event<>& RouletteAdWatchedEvent() override { return adWatchedEvent_; }
  void SetTexts(const std::string& purchasePopup, const std::string& advert, const std::string& milestoneTooltip);
  void SetTimerText(const std::string& text);

  void OpenPanel();
  // Sets the tokens, shows them and raises TokenChanged.
  void SetTokenCount(int32_t currentToken);
  // Adds a credit of tokens and shows it (no TokenChanged).
  void AddTokenCount(int32_t gainedAmount);
  int32_t GetRouletteCurrency() const { return tokenCount; }

  platform::task::Task<void> SpinRequest(int32_t spinCount);
  platform::task::Task<void> ClaimMilestoneReward(int32_t rewardIndex);
  platform::task::Task<void> BuyRouletteTokenWithGem(int32_t itemIndex);
  // Run when the roulette's rewarded advert paid out.
  platform::task::Task<void> GetRouletteTokenWithAd();
  // The token shop's advert button: the advert (core::RewardedAds) while its
  // tokens are untaken, else the time to the refresh.
  void AdButton();

  bool IsMilestoneComplete() const;
  int32_t GetCurrentMilestoneIndex() const;
  int32_t GetMilestoneDiff() const;
  int32_t GetTotalSpinDiff() const;
  int32_t GetMilestoneCost() const;
  void SetTotalSpinCount(int32_t total);
  // Per offer: the player's gems cover its price.
  void CalculateAffordableGemOffers();
  bool busy() const { return busy_ > 0; }

  std::vector<RouletteReward> rouletteRewards;
  std::vector<GameModeEventReward> milestoneRewards;
  std::vector<int32_t> mileStoneRewardSpinCounts;
  std::vector<GemOffers> gemOffersList;
  std::vector<bool> mileStoneStates, affordableArray;
  int32_t tokenCount = 0, totalSpinCount = 0;
  bool adWatched = false;
  int64_t adRefreshTime = 0;
  std::string eventName;

  // Raised with the new count when SetTokenCount sets it.
  std::function<void(int32_t)> TokenChanged;
  // What the roulette reaches around it; each may be empty.
  struct Hooks {
    std::function<void(const std::string&)> showFloatingText;
    // The not-enough popup for gems.
    std::function<void()> openNotEnoughGems;
    // Spends gems locally (the economy) after an accepted purchase.
    std::function<void(int32_t price)> spendGems;
    // The player's gems.
    std::function<int32_t()> gems;
    // Quest progress by spins.
    std::function<void(int32_t spins)> progressSpinQuests;
    // The player whose advert refresh time (and gems, without `gems`) it reads.
    std::function<core::User*()> player;
  } hooks;

 protected:
  void OnDestroy() override;

 private:
  core::User* Player() const { return hooks.player ? hooks.player() : nullptr; }
  void ShowMilestones();
  void SetButtonsInteractable(bool on) { panel_->SetButtonsInteractable(on); }

  IThematicLiveOpsRoulettePanel* panel_ = nullptr;
  IThematicLiveOpsRoulettePanel noPanel_;
  progression::FlowSource flow_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0, tokenShopBusy_ = 0;
  core::Event<> adWatchedEvent_;
};

}  // namespace meta::liveops
