// A local stand-in for the ad-mediation SDK, so that the desktop client and
// the tests run the rewarded-ad flow as a phone does: it initialises, loads
// one rewarded advert per ad unit, and shows it (displayed, revenue paid,
// then the advert runs and ends with the reward and hidden, or with hidden
// alone when the player closes it early). Switches make it fail as a real
// network does: no fill, a failed display, the player closing the advert.
//
// Every callback comes on a later frame, never from inside the call that
// asked. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/services/ads.h"
#include "platform/task/task.h"

namespace platform::engine {
class Runtime;
}

namespace services {

class LocalAdSdk final : public core::AdSdk {
 public:
  struct Options {
    double initializeSeconds = 0.1;  // until the SDK reports itself initialised
    double loadSeconds = 0.2;        // until a load answers
    double watchSeconds = 0.5;       // an advert's length when no presenter shows it
    bool noFill = false;             // every load fails ("NoFill")
    bool failToDisplay = false;      // showing a loaded advert fails ("DisplayFailed")
    bool closeEarly = false;         // the player closes every advert before its end
  };
  // Provides the stand-in as `runtime`'s ad SDK and returns it.
  static std::shared_ptr<LocalAdSdk> Install(platform::engine::Runtime& runtime, Options options);
  LocalAdSdk(platform::engine::Runtime& runtime, Options options);
  ~LocalAdSdk() override;

  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void InitializeSdk(std::function<void()> onInitialized) override;
  bool IsInitialized() const override { return initialized_; }
  void SetUserId(const std::string& id) override { userId = id; }
  void SetRewardedAdCallbacks(core::RewardedAdCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override { return ready_.contains(adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override;

  // The window's advert: shows it for `placement` and calls `done` once the
  // player closed it (`watched`: it ran to its end). None: the advert runs
  // `watchSeconds` unseen.
  std::function<void(const std::string& placement, std::function<void(bool watched)> done)> present;

  Options options;
  bool keySet() const { return !sdkKey_.empty(); }
  bool callbacksRegistered() const { return static_cast<bool>(callbacks_.loaded); }
  int initializations = 0, loads = 0;
  std::string userId;  // the id the analytics start gave
  std::vector<std::string> shownPlacements;  // every show asked for, in order

 private:
  platform::task::Task<void> After(double seconds, std::function<void()> then);
  void Later(double seconds, std::function<void()> then);
  void EndAdvert(const std::string& adUnitId, const core::AdInfo& info, bool watched);

  platform::engine::Runtime& runtime_;
  std::string sdkKey_;
  bool initialized_ = false, initializing_ = false;
  core::RewardedAdCallbacks callbacks_;
  std::set<std::string> ready_, loading_;
  int shows_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
