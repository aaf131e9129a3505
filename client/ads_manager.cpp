/*
 * Turns a screen's request into one SDK show and brings the result back along two separate paths.
 * RequestAds registers the SDK callbacks once and starts the first load; the show methods ask
 * AdLoaded and then call Show, which parks the screen's callback in pending_. The reward callback
 * pays by the placement name the SDK reports and sets pendingRewarded_; the hidden or
 * display-failure callback calls Finish, which tells the screen the outcome. Services and the flow
 * controller are looked up when used, as either may be absent. alive_ guards callbacks and waits
 * that outlast the manager.
 */
#include "client/ads_manager.h"

#include <algorithm>
#include <utility>

#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/progression.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace client {

using core::AdOutcome;
using platform::task::Task;

AdsManager::AdsManager(platform::engine::Runtime& runtime, FlowSource flow) : runtime_(runtime), flow_(std::move(flow)) {
  // The service slot holds a handle that does not own the manager; it lapses with it.
  self_ = std::shared_ptr<core::RewardedAds>(this, [](core::RewardedAds*) {});
  // A second handle is needed because each slot takes its own interface type. Both point at this
  // object with an empty deleter, so dropping either one frees nothing.
  selfAds_ = std::shared_ptr<core::AdsServices>(this, [](core::AdsServices*) {});
  core::Service<core::RewardedAds>::Provide(runtime_, self_);
  core::Service<core::AdsServices>::Provide(runtime_, selfAds_);
}

// Detaches from the SDK before the services are withdrawn and the handles dropped. An empty
// callback set is sent only if this manager had registered its own. alive_ is released with the
// members afterwards, which is what stops a RetryLoad that is still waiting.
AdsManager::~AdsManager() {
  *alive_ = false;
  if (subscribed) {
    if (auto* sdk = Sdk()) sdk->SetRewardedAdCallbacks({});
  }
  core::Service<core::RewardedAds>::Withdraw(runtime_, this);
  core::Service<core::AdsServices>::Withdraw(runtime_, this);
  self_.reset();
  selfAds_.reset();
}

core::AdSdk* AdsManager::Sdk() const { return core::Service<core::AdSdk>::Get(runtime_); }

// Doubles the wait by shifting: attempt 1 gives 1 << 1 = 2 and attempt 5 gives 32. The clamp holds
// the shift within 0 ... 6, so attempt 40 still gives 64 and the shift cannot pass the width of an
// int.
double AdsManager::RetryDelaySeconds(int retryAttempt) {
  return static_cast<double>(1 << std::clamp(retryAttempt, 0, 6));
}

// Without a controller the answer is no, so the gap between two controllers is treated like
// production and grants nothing without an advert.
bool AdsManager::CheckIfTestEnvironment() const {
  auto* flow = Flow();
  return flow && flow->AppIDEnvironment() != core::KZEnvironment::PRODUCTION;
}

bool AdsManager::AdLoaded() const {
  auto* sdk = Sdk();
  return sdk && sdk->IsRewardedAdReady(std::string(AndroidRewardedID));
}

// True in a test build even with nothing loaded, because the show methods then grant the reward
// without an advert. Code that is about to call the SDK has to ask AdLoaded instead.
bool AdsManager::IsRewardedAdReady() const { return AdLoaded() || CheckIfTestEnvironment(); }

// Does nothing until a user exists with enough tutorial progress: 198 is turned away, 199 goes on.
// Once set up, later calls return at once; without an SDK subscribed stays false, so a later call
// tries again.
void AdsManager::RequestAds() {
  auto* user = core::User::Instance();
  if (subscribed || !user || user->TutorialProgressState < kMinTutorialProgress) return;
  InitializeRewardedAds();
}

void AdsManager::InitializeRewardedAds() {
  auto* sdk = Sdk();
  if (!sdk) {
    platform::log::Warn("Ads: no ad SDK on this device; no advert is loaded");
    return;
  }
  // The callbacks outlive nothing: a late one after the manager ended is dropped.
  std::weak_ptr<bool> alive = alive_;
  // Wraps a handler so that it runs only while alive_ exists. The weak pointer is copied into the
  // wrapper, so the check itself touches no member of a manager that may be gone.
  auto guard = [alive](auto member) {
    return [alive, member](const auto&... args) {
      if (auto token = alive.lock()) member(args...);
    };
  };
  // Builds a handler that passes an event straight to the given ConnectionManager method. Flow()
  // is asked when the event arrives, not here, so after a restart the event reaches the new
  // controller and no old pointer is kept.
  auto forward = [this](void (ConnectionManager::*event)(const std::string&, const core::AdInfo&)) {
    return [this, event](const std::string& id, const core::AdInfo& info) {
      if (auto* flow = Flow()) (flow->*event)(id, info);
    };
  };
  core::RewardedAdCallbacks callbacks;
  callbacks.loaded = guard([this](const std::string& id, const core::AdInfo& info) { OnLoaded(id, info); });
  callbacks.loadFailed = guard([this](const std::string& id, const core::AdErrorInfo& e) { OnLoadFailed(id, e); });
  callbacks.displayed = guard(forward(&ConnectionManager::AdDisplayedEvent));
  callbacks.clicked = guard(forward(&ConnectionManager::AdClickedEvent));
  callbacks.revenuePaid = guard(forward(&ConnectionManager::AdRevenuePaidEvent));
  callbacks.hidden = guard([this](const std::string& id, const core::AdInfo& info) { OnHidden(id, info); });
  callbacks.failedToDisplay =
      guard([this](const std::string& id, const core::AdInfo& info, const core::AdErrorInfo& e) {
        OnFailedToDisplay(id, info, e);
      });
  callbacks.receivedReward = guard(
      [this](const std::string& id, const core::AdInfo& info) { OnRewardedAdReceivedRewardEvent(id, info); });
  // Registered before the first load, so that the result of that load finds its handlers in place.
  sdk->SetRewardedAdCallbacks(std::move(callbacks));
  subscribed = true;
  LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
  if (auto* sdk = Sdk()) sdk->LoadRewardedAd(std::string(AndroidRewardedID));
}

// ---- Showing ----

void AdsManager::Show(std::string_view placement, std::function<void(AdOutcome)> finished) {
  if (pending_) {
    // One advert at a time: the second screen's ask ends as failed.
    if (finished) finished(AdOutcome::Failed);
    return;
  }
  // Stored before the SDK is called, so a callback that comes during the call finds the waiting
  // screen. The flag is cleared with it, or the reward of the advert before would turn this one's
  // close into Rewarded.
  pending_ = std::move(finished);
  pendingRewarded_ = false;
  // Sdk() is used without a check: both callers come here only after AdLoaded, which is false when
  // there is no SDK.
  Sdk()->ShowRewardedAd(std::string(AndroidRewardedID), std::string(placement));
}

// Empties pending_ before the call, so the screen's callback may ask for another advert at once
// without being refused as a second one. A further Finish for the same advert finds nothing to
// call.
void AdsManager::Finish(AdOutcome outcome) {
  auto finished = std::exchange(pending_, nullptr);
  if (finished) finished(outcome);
}

// Tries a loaded advert first, then a test grant, then failure. successAction runs in the test
// grant only; a real advert is paid by name in CheckPlacementAndHandleReward, so a placement's
// action has to agree in both places. The test grant bypasses the reward callback, so the career
// quest and WatchedAdCount do not move.
void AdsManager::ShowRewardedAdHelper(std::string_view placement, std::function<void()> successAction,
                                      std::function<void(AdOutcome)> finished) {
  if (AdLoaded()) {
    // A shown advert pays out on its reward callback alone, in every build.
    Show(placement, std::move(finished));
    return;
  }
  if (auto* popup = AdsNotLoadedPopup.get()) {
    // Off and on again, so that its appearance plays again.
    popup->gameObject().SetActive(false);
    popup->gameObject().SetActive(true);
  }
  if (CheckIfTestEnvironment()) {
    // A test build grants at once when no advert is loaded.
    successAction();
    HandleAdWatchCount();
    if (finished) finished(AdOutcome::Rewarded);
    return;
  }
  platform::log::Info("Ads: no advert is loaded for \"{}\"", placement);
  if (finished) finished(AdOutcome::Failed);
}

void AdsManager::ShowWatchAdBattleDoubleGoldAdMax(std::function<void(AdOutcome)> finished) {
  // The double-gold advert flashes no notice.
  if (AdLoaded()) {
    Show(kDoubleGoldPlacement, std::move(finished));
    return;
  }
  if (CheckIfTestEnvironment()) {
    HandleDoubleGoldPvpCompleteBattle();
    if (finished) finished(AdOutcome::Rewarded);
    return;
  }
  platform::log::Info("Ads: no double-gold advert is loaded");
  if (finished) finished(AdOutcome::Failed);
}

void AdsManager::ShowWatchAdBattleChestAdMax(std::function<void(AdOutcome)> finished) {
  ShowRewardedAdHelper(kBattleChestPlacement, [this] { HandleBattleEndChest(); }, std::move(finished));
}
void AdsManager::ShowShopRewardedAdMax(Finished finished) {
  ShowRewardedAdHelper(kShopRefreshPlacement, [this] { HandleDailyDealsRefresh(); }, std::move(finished));
}
void AdsManager::ShowQuestRewardedAdMax(Finished finished) {
  ShowRewardedAdHelper(kQuestChangePlacement, [this] { HandleQuestRefresh(); }, std::move(finished));
}
void AdsManager::ShowWatchAdQuestAdMax(Finished finished) {
  ShowRewardedAdHelper(kWatchAdQuestPlacement, [this] { HandleWatchAd(); }, std::move(finished));
}
void AdsManager::ShowRobustWatchAdQuestAdMax(Finished finished) {
  ShowRewardedAdHelper(kRobustWatchAdQuestPlacement, [this] { HandleRobustWatchAd(); }, std::move(finished));
}
void AdsManager::ShowWatchAdShopChestAdMax(Finished finished) {
  ShowRewardedAdHelper(kShopChestPlacement, [this] { HandleWatchAdShopChest(); }, std::move(finished));
}
void AdsManager::ShowLiveopsRouletteTokenAdMax(Finished finished) {
  ShowRewardedAdHelper(kSpinTokenPlacement, [this] { HandleLiveOpsRouletteAd(); }, std::move(finished));
}
void AdsManager::ShowShopRouletteAdMax(Finished finished) {
  ShowRewardedAdHelper(kShopRoulettePlacement, [this] { HandleShopRouletteAd(); }, std::move(finished));
}
void AdsManager::ShowWatchAdCoopAdMax(Finished finished) {
  ShowRewardedAdHelper(kCoopPlacement, [this] { HandleCoopWatchAd(); }, std::move(finished));
}
void AdsManager::ShowChestOpenAdMax(Finished finished) {
  ShowRewardedAdHelper(kChestOpenPlacement, [] {}, std::move(finished));
}

// ---- Rewards ----

void AdsManager::CheckPlacementAndHandleReward(const std::string& placement) {
  // Every name is compared, in order, exactly: a near miss pays nothing.
  if (placement == kShopRefreshPlacement) HandleDailyDealsRefresh();
  // The tests are not chained with else, yet the names all differ, so one string runs at most one
  // reward. A name outside the list, "chest_open" among them, falls through and pays nothing here.
  if (placement == kQuestChangePlacement) HandleQuestRefresh();
  if (placement == kWatchAdQuestPlacement) HandleWatchAd();
  if (placement == kRobustWatchAdQuestPlacement) HandleRobustWatchAd();
  if (placement == kShopChestPlacement) HandleWatchAdShopChest();
  if (placement == kDoubleGoldPlacement) HandleDoubleGoldPvpCompleteBattle();
  if (placement == kBattleChestPlacement) HandleBattleEndChest();
  if (placement == kSpinTokenPlacement) HandleLiveOpsRouletteAd();
  if (placement == kShopRoulettePlacement) HandleShopRouletteAd();
  if (placement == kCoopPlacement) HandleCoopWatchAd();
}

void AdsManager::HandleDailyDealsRefresh() {
  if (auto* shop = core::Service<core::ShopAdRewards>::Get(runtime_)) shop->RefreshShopItems(true);
  else platform::log::Warn("Ads: the daily-deals refresh came without a shop");
}

void AdsManager::HandleQuestRefresh() {
  if (auto* flow = Flow()) flow->actions().UserDailyQuestsRefill();
  else platform::log::Warn("Ads: the quest refresh came without a flow controller");
}

void AdsManager::HandleWatchAd() {
  if (auto* quests = core::Service<core::QuestAdRewards>::Get(runtime_)) quests->WatchAdQuestWatched();
  // Written before the change event below is raised, so a listener that reads the key during the
  // event already finds 1. It is written even when no quest service or controller is present.
  runtime_.settings().SetInt(std::string(kWatchAdCompletedKey), 1);
  if (auto* quests = core::Service<core::QuestServices>::Get(runtime_)) {
    quests->PassQuestData(false);
    quests->InvokeQuestChangeEvent(core::QuestTypes::WatchAd);
  }
  if (auto* flow = Flow()) {
    platform::engine::Runtime::Scope scope(runtime_);
    platform::task::Forget(flow->actions().UpdateAdQuest());
  } else {
    platform::log::Warn("Ads: the watch-ad quest's report came without a flow controller");
  }
}

void AdsManager::HandleRobustWatchAd() {
  if (auto* flow = Flow()) {
    platform::engine::Runtime::Scope scope(runtime_);
    platform::task::Forget(flow->actions().UpdateRobustAdQuest());
  } else {
    platform::log::Warn("Ads: the treasure-hunt advert's report came without a flow controller");
  }
}

void AdsManager::HandleWatchAdShopChest() {
  if (auto* shop = core::Service<core::ShopAdRewards>::Get(runtime_)) shop->ClaimFreeChest();
  else platform::log::Warn("Ads: the free shop chest came without a shop");
}

void AdsManager::HandleDoubleGoldPvpCompleteBattle() {
  if (auto* flow = Flow()) flow->actions().PvPDoubleGoldClaimAndBattleCompleted();
  else platform::log::Warn("Ads: the double-gold reward came without a flow controller");
}

// Takes chest_id as it stands when the reward is paid, not when the advert was asked for, so
// SetChestID has to come before the show and the id must stay unchanged until then.
void AdsManager::HandleBattleEndChest() {
  if (auto* flow = Flow()) flow->actions().BattleChestMatchEndReward(chest_id);
  else platform::log::Warn("Ads: the battle-chest reward came without a flow controller");
}

void AdsManager::HandleLiveOpsRouletteAd() {
  auto* roulette = core::Service<core::ThematicRouletteAdRewards>::Get(runtime_);
  if (roulette && roulette->RouletteAdWatchedEvent().subscriberCount() > 0) roulette->RouletteAdWatchedEvent().Raise();
}

void AdsManager::HandleShopRouletteAd() {
  auto* shop = core::Service<core::ShopAdRewards>::Get(runtime_);
  if (shop && shop->ShopRouletteAdWatchEvent().subscriberCount() > 0) shop->ShopRouletteAdWatchEvent().Raise();
}

void AdsManager::HandleCoopWatchAd() {
  if (auto* flow = Flow()) {
    platform::engine::Runtime::Scope scope(runtime_);
    platform::task::Forget(flow->actions().CoopMatchJoin());
  } else {
    platform::log::Warn("Ads: the co-op advert's match came without a flow controller");
  }
  // The button is updated before the count is set, so the count written below is the one that
  // stands.
  if (auto* button = core::Service<core::CoopAdRewards>::Get(runtime_)) button->SetCoopButtonAfterWatchingAd();
  // The advert earns one match, as the button's counter shows it: the count
  // is set, not raised on top of the button's own setting.
  if (auto* user = core::User::Instance()) user->CoopRemainingMatches = 1;
}

// Shared by the reward callback and the test grant. The daily count goes up before AdWatched is
// raised, so a subscriber reads the new number; the event is raised even when there is no user.
void AdsManager::HandleAdWatchCount() {
  if (auto* user = core::User::Instance()) ++user->DailyQuestWatchedADCount;
  AdWatched.Raise();
}

// ---- SDK callbacks ----

void AdsManager::OnLoaded(const std::string& adUnitId, const core::AdInfo& info) {
  if (auto* flow = Flow()) flow->AdLoadedEvent(adUnitId, info);
  // A successful load ends the run of failures, so the next failure waits 2 seconds again instead
  // of going on from the last wait.
  retryAttempt = 0;
}

void AdsManager::OnLoadFailed(const std::string& adUnitId, const core::AdErrorInfo& error) {
  if (auto* flow = Flow()) flow->AdLoadFailedEvent(adUnitId, error);
  // Counted before the delay is worked out: the first failure makes it 1 and waits 2 seconds, the
  // third makes it 3 and waits 8.
  ++retryAttempt;
  platform::engine::Runtime::Scope scope(runtime_);
  platform::task::Forget(RetryLoad(RetryDelaySeconds(retryAttempt)));
}

Task<void> AdsManager::RetryLoad(double seconds) {
  // The weak pointer lives in the coroutine, not in the manager, so it can be tested after the
  // wait even if the manager was destroyed meanwhile. Only then is a member touched.
  std::weak_ptr<bool> alive = alive_;
  auto wait = platform::task::Delay(seconds);
  co_await wait;
  if (!alive.expired()) LoadRewardedAd();
}

// The close decides the outcome: Rewarded if the reward callback came first, else Closed. The next
// load is asked for before Finish, because Finish runs the screen's code, which may want another
// advert.
void AdsManager::OnHidden(const std::string& adUnitId, const core::AdInfo& info) {
  if (auto* flow = Flow()) flow->AdHiddenEvent(adUnitId, info);
  LoadRewardedAd();
  Finish(pendingRewarded_ ? AdOutcome::Rewarded : AdOutcome::Closed);
}

void AdsManager::OnFailedToDisplay(const std::string& adUnitId, const core::AdInfo& info,
                                   const core::AdErrorInfo& error) {
  if (auto* flow = Flow()) flow->AdFailedToDisplayEvent(adUnitId, info, error);
  LoadRewardedAd();
  Finish(AdOutcome::Failed);
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const core::AdInfo& info) {
  if (auto* quests = core::Service<core::QuestAdRewards>::Get(runtime_)) quests->ProgressCareerQuest(core::QuestTypes::WatchAd, 1);
  if (auto* flow = Flow()) flow->AdReceivedRewardEvent(adUnitId, info);
  if (auto* user = core::User::Instance()) ++user->WatchedAdCount;
  HandleAdWatchCount();
  // Remembered for OnHidden, which reports to the screen later; this callback does not call
  // Finish.
  pendingRewarded_ = true;
  // A reward from another ad unit has been counted above but runs no placement reward.
  if (adUnitId == AndroidRewardedID) CheckPlacementAndHandleReward(info.placement);
}

}  // namespace client
