// Rewarded adverts: the ad-mediation SDK as the client sees it, and what the
// screens ask of the client's rewarded-ad service.
//
// The SDK is a platform facility (a local stand-in in client/); the service
// (client::AdsManager) registers its callbacks, loads and shows the adverts
// and runs the reward of each placement. Main thread only: the SDK calls back
// on the main thread, never from inside the call that asked.
#pragma once

#include <functional>
#include <string>

namespace core {

// What the SDK's callbacks carry about one advert.
struct AdInfo {
  std::string networkName, networkPlacement, revenuePrecision, placement, adFormat, creativeIdentifier;
  double revenue = 0;
};
struct AdErrorInfo {
  std::string message, adLoadFailureInfo, code;  // `code`: the error code's name
};

// The rewarded-ad callbacks of the SDK, by ad unit id.
struct RewardedAdCallbacks {
  std::function<void(const std::string& adUnitId, const AdInfo&)> loaded, displayed, clicked, revenuePaid, hidden,
      receivedReward;
  std::function<void(const std::string& adUnitId, const AdErrorInfo&)> loadFailed;
  std::function<void(const std::string& adUnitId, const AdInfo&, const AdErrorInfo&)> failedToDisplay;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;
  // Start-up: the key of this build (secret: never logged), then the
  // initialisation; `onInitialized` runs once it is done.
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk(std::function<void()> onInitialized) = 0;
  virtual bool IsInitialized() const = 0;
  // Replaces the registered callbacks; an empty set unregisters them.
  virtual void SetRewardedAdCallbacks(RewardedAdCallbacks callbacks) = 0;
  // Loads one advert for the unit; `loaded` or `loadFailed` follows.
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  // Shows the loaded advert under `placement`: `displayed` ... `hidden`, with
  // `receivedReward` before `hidden` when the player watched it to the end;
  // `failedToDisplay` when none is ready or it cannot show.
  virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;
};

// How a shown rewarded advert ended for the screen that asked.
enum class AdOutcome { Rewarded, Closed, Failed };

// The client's rewarded-ad service, as the menu and the match-end screen use it.
class RewardedAds {
 public:
  virtual ~RewardedAds() = default;
  // Registers the SDK's callbacks and loads the first advert (once, and only
  // after the tutorial).
  virtual void RequestAds() = 0;
  // An advert is loaded, or this is not a production build.
  virtual bool IsRewardedAdReady() const = 0;
  // The chest the battle-chest advert is for.
  virtual void SetChestID(const std::string& chestId) = 0;
  // The double-gold and battle-chest adverts of the match end; their rewards
  // claim at the backend and start the after-match reload. `finished` runs
  // once, when the advert ended.
  virtual void ShowWatchAdBattleDoubleGoldAdMax(std::function<void(AdOutcome)> finished) = 0;
  virtual void ShowWatchAdBattleChestAdMax(std::function<void(AdOutcome)> finished) = 0;
};

}  // namespace core
