#include "services/local_ads.h"

#include "core/service.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace services {

using platform::task::Task;

std::shared_ptr<LocalAdSdk> LocalAdSdk::Install(platform::engine::Runtime& runtime, Options options) {
  auto sdk = std::make_shared<LocalAdSdk>(runtime, std::move(options));
  core::Service<core::AdSdk>::Provide(runtime, std::shared_ptr<core::AdSdk>(sdk));
  return sdk;
}

LocalAdSdk::LocalAdSdk(platform::engine::Runtime& runtime, Options options)
    : options(std::move(options)), runtime_(runtime) {}

LocalAdSdk::~LocalAdSdk() { *alive_ = false; }

Task<void> LocalAdSdk::After(double seconds, std::function<void()> then) {
  std::weak_ptr<bool> alive = alive_;
  auto wait = platform::task::Delay(seconds);
  co_await wait;
  if (!alive.expired()) then();
}

void LocalAdSdk::Later(double seconds, std::function<void()> then) {
  platform::engine::Runtime::Scope scope(runtime_);
  platform::task::Forget(After(seconds, std::move(then)));
}

void LocalAdSdk::InitializeSdk(std::function<void()> onInitialized) {
  ++initializations;
  if (initialized_ || initializing_) return;
  initializing_ = true;
  Later(options.initializeSeconds, [this, done = std::move(onInitialized)] {
    initializing_ = false;
    initialized_ = true;
    if (done) done();
  });
}

void LocalAdSdk::LoadRewardedAd(const std::string& adUnitId) {
  ++loads;
  if (ready_.contains(adUnitId) || loading_.contains(adUnitId)) return;
  loading_.insert(adUnitId);
  Later(options.loadSeconds, [this, adUnitId] {
    loading_.erase(adUnitId);
    if (options.noFill) {
      if (auto cb = callbacks_.loadFailed) cb(adUnitId, {"No fill", "no advert for this request", "NoFill"});
      return;
    }
    ready_.insert(adUnitId);
    core::AdInfo info{"Local", "", "exact", "", "REWARDED", "", 0};
    if (auto cb = callbacks_.loaded) cb(adUnitId, info);
  });
}

void LocalAdSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
  shownPlacements.push_back(placement);
  const core::AdInfo info{"Local", placement, "exact", placement, "REWARDED", "local-" + std::to_string(++shows_), 0.01};
  if (!ready_.contains(adUnitId) || options.failToDisplay) {
    const core::AdErrorInfo error = ready_.contains(adUnitId)
                                        ? core::AdErrorInfo{"The advert could not be shown", "", "DisplayFailed"}
                                        : core::AdErrorInfo{"No advert is loaded", "", "AdNotReady"};
    ready_.erase(adUnitId);
    Later(0, [this, adUnitId, info, error] {
      if (auto cb = callbacks_.failedToDisplay) cb(adUnitId, info, error);
    });
    return;
  }
  ready_.erase(adUnitId);  // an advert shows once
  Later(0, [this, adUnitId, info] {
    if (auto cb = callbacks_.displayed) cb(adUnitId, info);
    if (auto cb = callbacks_.revenuePaid) cb(adUnitId, info);
    if (present) {
      std::weak_ptr<bool> alive = alive_;
      present(info.placement, [this, alive, adUnitId, info](bool watched) {
        if (!alive.expired()) Later(0, [this, adUnitId, info, watched] { EndAdvert(adUnitId, info, watched); });
      });
      return;
    }
    const bool watched = !options.closeEarly;
    Later(watched ? options.watchSeconds : options.watchSeconds / 2,
          [this, adUnitId, info, watched] { EndAdvert(adUnitId, info, watched); });
  });
}

void LocalAdSdk::EndAdvert(const std::string& adUnitId, const core::AdInfo& info, bool watched) {
  if (auto cb = callbacks_.receivedReward; watched && cb) cb(adUnitId, info);
  if (auto cb = callbacks_.hidden) cb(adUnitId, info);
}

}  // namespace services
