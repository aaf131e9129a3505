// Rewarded adverts: the ad-mediation SDK as the client sees it, and what the
// screens ask of the client's rewarded-ad service.
//
// The SDK is a platform facility (a local stand-in in client/); the service
// (client::AdsManager) registers its callbacks, loads and shows the adverts
// and runs the reward of each placement. Main thread only: the SDK calls back
// on the main thread, never from inside the call that asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/enums.h"
#include "core/event.h"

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
  // The player's id for the ad network's reports.
  virtual void SetUserId(const std::string& id) = 0;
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

// The client's rewarded-ad service, as the menu, the shop, the quests, the
// live-ops roulette and the match-end screen use it. Each show operation asks
// for the advert of its placement; `finished` (may be empty) runs once, when
// the advert ended or at once when none could show.
class RewardedAds {
 public:
  using Finished = std::function<void(AdOutcome)>;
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
  // The other placements; a service that cannot show one ends it as failed.
  virtual void ShowShopRewardedAdMax(Finished finished) { Unavailable(finished); }          // "shop_refresh"
  virtual void ShowQuestRewardedAdMax(Finished finished) { Unavailable(finished); }         // "quest_change"
  virtual void ShowWatchAdQuestAdMax(Finished finished) { Unavailable(finished); }          // "watch_ad_quest"
  virtual void ShowRobustWatchAdQuestAdMax(Finished finished) { Unavailable(finished); }    // "watch_ad_robust_quest"
  virtual void ShowWatchAdShopChestAdMax(Finished finished) { Unavailable(finished); }      // "watch_ad_shop_chest"
  virtual void ShowLiveopsRouletteTokenAdMax(Finished finished) { Unavailable(finished); }  // "spin_token_ad_watch"
  virtual void ShowShopRouletteAdMax(Finished finished) { Unavailable(finished); }          // "shop_roulette_ad_watch"
  virtual void ShowWatchAdCoopAdMax(Finished finished) { Unavailable(finished); }           // "coop_watch_ad"
  // A chest slot's skip: its caller acts on the Rewarded outcome.
  virtual void ShowChestOpenAdMax(Finished finished) { Unavailable(finished); }             // "chest_open"

  // Raised for every earned reward and every test-build grant (the quest
  // screen counts the watches).
  Event<> AdWatched;

 private:
  static void Unavailable(const Finished& finished) {
    if (finished) finished(AdOutcome::Failed);
  }
};

// What the placement rewards reach in the features that asked for the
// advert. Each is provided by its feature while it runs; a reward whose
// feature is absent does only its backend part.
class ShopAdRewards {
 public:
  virtual ~ShopAdRewards() = default;
  virtual void RefreshShopItems(bool fromAd) = 0;
  virtual void ClaimFreeChest() = 0;
  virtual Event<>& ShopRouletteAdWatchEvent() = 0;
};
class QuestAdRewards {
 public:
  virtual ~QuestAdRewards() = default;
  // The daily watch-an-ad quest: its count up by one and marked completed.
  virtual void WatchAdQuestWatched() = 0;
  // The career quest tracker's progress for `questType` (CareerQuestTracker.ProgressQuest).
  virtual void ProgressCareerQuest(QuestTypes questType, int32_t amount) = 0;
};
class ThematicRouletteAdRewards {
 public:
  virtual ~ThematicRouletteAdRewards() = default;
  virtual Event<>& RouletteAdWatchedEvent() = 0;
};
class CoopAdRewards {
 public:
  virtual ~CoopAdRewards() = default;
  // The battle page's co-op button after a co-op advert: one match to play.
  virtual void SetCoopButtonAfterWatchingAd() = 0;
};

}  // namespace core
