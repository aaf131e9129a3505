/*
 * Logs each SDK call and turns its answer into a closure on a queue, which runs only in Deliver. A
 * load that succeeds puts the unit in `ready` and a show takes it out again, so a show needs a
 * load or MakeReady before it. Callbacks are looked up when an answer runs, so those registered
 * last receive it.
 */
#include "tests/support/platform_sdks/recording_ad_sdk.h"

#include <utility>

namespace test_support {

void RecordingAdSdk::InitializeSdk(std::function<void()> onInitialized) {
  calls.push_back("InitializeSdk");
  queued_.push_back([this, done = std::move(onInitialized)] {
    initialized = true;
    if (done) done();
  });
}

void RecordingAdSdk::SetRewardedAdCallbacks(core::RewardedAdCallbacks c) {
  calls.push_back(c.receivedReward ? "SetRewardedAdCallbacks" : "ClearRewardedAdCallbacks");
  callbacks = std::move(c);
}

void RecordingAdSdk::LoadRewardedAd(const std::string& adUnitId) {
  calls.push_back("Load " + adUnitId);
  ++loadCount;
  if (loads == Answer::Silent) return;
  // Answered as `loads` is set when delivered.
  queued_.push_back([this, adUnitId] {
    if (loads == Answer::Silent) return;
    if (loads == Answer::Succeed) {
      ready.insert(adUnitId);
      if (callbacks.loaded) callbacks.loaded(adUnitId, {});
    } else if (callbacks.loadFailed) {
      callbacks.loadFailed(adUnitId, {"No fill", "", "NoFill"});
    }
  });
}

void RecordingAdSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
  calls.push_back("Show " + adUnitId + " " + placement);
  core::AdInfo info;
  info.placement = placement;
  // The advert is used up even when the show then fails or stays silent.
  const bool loaded = ready.erase(adUnitId) > 0;
  if (shows == Answer::Silent) return;
  // A show's answer is fixed now, unlike a load's. With no advert loaded it is a failure even if
  // `shows` is Succeed.
  queued_.push_back([this, adUnitId, info, answer = loaded ? shows : Answer::Fail] {
    if (answer == Answer::Fail) {
      if (callbacks.failedToDisplay) callbacks.failedToDisplay(adUnitId, info, {"Display failed", "", "DisplayFailed"});
      return;
    }
    if (callbacks.displayed) callbacks.displayed(adUnitId, info);
    if (answer == Answer::Succeed && callbacks.receivedReward) callbacks.receivedReward(adUnitId, info);
    if (callbacks.hidden) callbacks.hidden(adUnitId, info);
  });
}

void RecordingAdSdk::Deliver() {
  while (!queued_.empty()) {
    // Callbacks may queue more answers, which would invalidate a loop over `queued_` itself; the
    // swap leaves those for the next round.
    auto batch = std::exchange(queued_, {});
    for (auto& answer : batch) answer();
  }
}

}  // namespace test_support
