// A recording ad-mediation SDK: every call is logged, and its answers are
// queued until the test delivers them, so the test decides when each
// callback arrives. Loads and shows succeed, fail, are refused (the player
// closes the advert early) or stay silent, as set.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/services/ads.h"

namespace test_support {

class RecordingAdSdk final : public core::AdSdk {
 public:
  enum class Answer { Succeed, Fail, Refuse, Silent };
  Answer loads = Answer::Succeed;  // Fail: "NoFill"; Refuse is a failure too
  Answer shows = Answer::Succeed;  // Fail: display failed; Refuse: closed before the reward

  void SetSdkKey(const std::string& key) override { calls.push_back("SetSdkKey"); }
  void SetUserId(const std::string& id) override { calls.push_back("SetUserId " + id); }
  void InitializeSdk(std::function<void()> onInitialized) override;
  bool IsInitialized() const override { return initialized; }
  void SetRewardedAdCallbacks(core::RewardedAdCallbacks c) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override { return ready.contains(adUnitId); }
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override;

  // Runs the queued answers, and those they queue, in order.
  void Deliver();
  // A loaded advert for `adUnitId`, at once and without callbacks.
  void MakeReady(const std::string& adUnitId) { ready.insert(adUnitId); }
  bool registered() const { return static_cast<bool>(callbacks.receivedReward); }

  std::vector<std::string> calls;  // "Load <unit>", "Show <unit> <placement>", ...
  int loadCount = 0;
  std::set<std::string> ready;
  bool initialized = false;
  core::RewardedAdCallbacks callbacks;

 private:
  std::vector<std::function<void()>> queued_;
};

}  // namespace test_support
