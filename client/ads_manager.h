// AdsManager: the client's one rewarded-advert service. Screens ask it to
// show an advert under a named placement; when the ad network reports the
// reward, it runs that placement's reward (a backend claim, a shop or quest
// action, or an event raised for the feature). It forwards every SDK
// callback to the flow controller's ad analytics, counts watched adverts,
// reloads after each show and retries failed loads with growing waits. In a
// non-production build a missing advert is granted at once; a shown one pays
// out through its reward callback only, so that nothing is granted twice.
//
// One per Runtime, across scenes and controller restarts; it reaches the
// live controller through `flow` (none between a restart's two controllers:
// the callbacks are then only counted). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/event.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/task/task.h"

namespace platform::engine {
class Runtime;
}

namespace client {

class ConnectionManager;

class AdsManager final : public core::RewardedAds, public core::AdsServices {
 public:
  // The rewarded ad units of the two platforms; this client loads, shows
  // and pays out the second.
  static constexpr std::string_view IOSRewardedID = "5c1e9a07d3b24f68";
  static constexpr std::string_view AndroidRewardedID = "a4f0c2e8b61d9537";
  // The placements, in the order their rewards are matched. "chest_open"
  // (a chest slot's skip) pays out through its Rewarded outcome alone: the
  // chest slots ask the backend once the advert has ended.
  static constexpr std::string_view kShopRefreshPlacement = "shop_refresh";
  static constexpr std::string_view kQuestChangePlacement = "quest_change";
  static constexpr std::string_view kWatchAdQuestPlacement = "watch_ad_quest";
  static constexpr std::string_view kRobustWatchAdQuestPlacement = "watch_ad_robust_quest";
  static constexpr std::string_view kShopChestPlacement = "watch_ad_shop_chest";
  static constexpr std::string_view kDoubleGoldPlacement = "double_gold_match_end";
  static constexpr std::string_view kBattleChestPlacement = "battle_chest_match_end";
  static constexpr std::string_view kSpinTokenPlacement = "spin_token_ad_watch";
  static constexpr std::string_view kShopRoulettePlacement = "shop_roulette_ad_watch";
  static constexpr std::string_view kCoopPlacement = "coop_watch_ad";
  static constexpr std::string_view kChestOpenPlacement = "chest_open";
  // The settings-store key the quest screen reads once the quest's advert was watched.
  static constexpr std::string_view kWatchAdCompletedKey = "IsWatchAdCompleted";
  // The tutorial progress from which adverts are requested.
  static constexpr int32_t kMinTutorialProgress = 199;

  using FlowSource = std::function<ConnectionManager*()>;
  // Provides itself as `runtime`'s core::RewardedAds and core::AdsServices while it lives; the
  // SDK is `runtime`'s core::AdSdk. The owner destroys it before `runtime`.
  AdsManager(platform::engine::Runtime& runtime, FlowSource flow);
  ~AdsManager() override;  // unregisters the callbacks and withdraws the service
  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

  void RequestAds() override;
  void InitializeRewardedAds();
  void LoadRewardedAd();
  bool IsRewardedAdReady() const override;
  bool CheckIfTestEnvironment() const;
  void SetChestID(const std::string& chestId) override { chest_id = chestId; }
  void ShowWatchAdBattleDoubleGoldAdMax(std::function<void(core::AdOutcome)> finished) override;
  void ShowWatchAdBattleChestAdMax(std::function<void(core::AdOutcome)> finished) override;
  void ShowShopRewardedAdMax(Finished finished) override;
  void ShowQuestRewardedAdMax(Finished finished) override;
  void ShowWatchAdQuestAdMax(Finished finished) override;
  void ShowRobustWatchAdQuestAdMax(Finished finished) override;
  void ShowWatchAdShopChestAdMax(Finished finished) override;
  void ShowLiveopsRouletteTokenAdMax(Finished finished) override;
  void ShowChestOpenAdMax(Finished finished) override;
  void ShowShopRouletteAdMax(Finished finished) override;
  void ShowWatchAdCoopAdMax(Finished finished) override;
  // The notice that flashes when no advert is loaded (the menu's).
  void SetAdNotLoadedPopup(platform::engine::Ref<platform::engine::Behaviour> popup) override {
    AdsNotLoadedPopup = std::move(popup);
  }
  // Runs the reward of every placement that equals `placement` (exact).
  void CheckPlacementAndHandleReward(const std::string& placement);
  void HandleAdWatchCount();
  // Seconds before the next load after `retryAttempt` failed loads in a row:
  // 2, 4, 8, 16, 32, then 64 for every further one.
  static double RetryDelaySeconds(int retryAttempt);

  platform::engine::Ref<platform::engine::Behaviour> AdsNotLoadedPopup;
  int retryAttempt = 0;
  bool subscribed = false;
  std::string chest_id;

 private:
  void ShowRewardedAdHelper(std::string_view placement, std::function<void()> successAction,
                            std::function<void(core::AdOutcome)> finished);
  void Show(std::string_view placement, std::function<void(core::AdOutcome)> finished);
  void Finish(core::AdOutcome outcome);
  void HandleDailyDealsRefresh();
  void HandleQuestRefresh();
  void HandleWatchAd();
  void HandleRobustWatchAd();
  void HandleWatchAdShopChest();
  void HandleDoubleGoldPvpCompleteBattle();
  void HandleBattleEndChest();
  void HandleLiveOpsRouletteAd();
  void HandleShopRouletteAd();
  void HandleCoopWatchAd();
  bool AdLoaded() const;
  void OnLoaded(const std::string& adUnitId, const core::AdInfo& info);
  void OnLoadFailed(const std::string& adUnitId, const core::AdErrorInfo& error);
  void OnHidden(const std::string& adUnitId, const core::AdInfo& info);
  void OnFailedToDisplay(const std::string& adUnitId, const core::AdInfo& info, const core::AdErrorInfo& error);
  void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const core::AdInfo& info);
  platform::task::Task<void> RetryLoad(double seconds);
  core::AdSdk* Sdk() const;
  ConnectionManager* Flow() const { return flow_ ? flow_() : nullptr; }

  platform::engine::Runtime& runtime_;
  FlowSource flow_;
  // The screen waiting for the advert on show, and whether it paid out.
  std::function<void(core::AdOutcome)> pending_;
  bool pendingRewarded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<core::RewardedAds> self_;
  std::shared_ptr<core::AdsServices> selfAds_;
};

}  // namespace client
