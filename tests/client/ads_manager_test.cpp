// The rewarded-ad service over a recording ad SDK: which reward each
// placement runs, the grants of a test build, the notice when no advert is
// loaded, and the back-off of failed loads. The backend parts of the
// rewards go to the local backend.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/ads_manager.h"
#include "core/service.h"
#include "core/services/progression.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "tests/client/flow_world.h"
#include "tests/support/platform_sdks/recording_ad_sdk.h"

namespace client {
namespace {

using test_support::RecordingAdSdk;
// Rewards raised with this unit id run their placement's effect. The same rewards raised with the
// iOS id are only counted.
const std::string kUnit(AdsManager::AndroidRewardedID);

// The features the placement rewards reach, recording what they were asked.
struct RecordingFeatures final : core::ShopAdRewards,
                                 core::QuestAdRewards,
                                 core::ThematicRouletteAdRewards,
                                 core::CoopAdRewards,
                                 core::QuestServices {
  // Event raises and direct calls go into one log, so a test can compare both kinds of effect, and
  // their order, as a single list.
  RecordingFeatures() {
    shopRoulette.Subscribe([this] { log.push_back("ShopRouletteAdWatchEvent"); });
    thematicRoulette.Subscribe([this] { log.push_back("RouletteAdWatchedEvent"); });
  }
  // The flag is part of the logged text, so a refresh that is not marked as coming from an advert
  // fails the comparison.
  void RefreshShopItems(bool fromAd) override { log.push_back(fromAd ? "RefreshShopItems true" : "RefreshShopItems false"); }
  void ClaimFreeChest() override { log.push_back("ClaimFreeChest"); }
  core::Event<>& ShopRouletteAdWatchEvent() override { return shopRoulette; }
  void WatchAdQuestWatched() override { log.push_back("WatchAdQuestWatched"); }
  // Kept out of the log because a reward counts here whatever its placement, which would add the
  // same entry to each expected list. Quest types other than WatchAd add 0.
  void ProgressCareerQuest(core::QuestTypes type, int32_t amount) override {
    careerProgress += type == core::QuestTypes::WatchAd ? amount : 0;
  }
  core::Event<>& RouletteAdWatchedEvent() override { return thematicRoulette; }
  void SetCoopButtonAfterWatchingAd() override {
    log.push_back("SetCoopButtonAfterWatchingAd");
    // This assigns rather than adds. If the reward path added a match of its own after this call,
    // the count would end at 2 and the placement test would fail.
    core::User::Instance()->CoopRemainingMatches = 1;  // as the battle page's button does
  }
  void Initialize() override {}
  void AddEarnedExpCount(int32_t) override {}
  void PassQuestData(bool isMatchEnd) override { log.push_back(isMatchEnd ? "PassQuestData true" : "PassQuestData false"); }
  void InvokeQuestChangeEvent(core::QuestTypes type) override {
    log.push_back(type == core::QuestTypes::WatchAd ? "InvokeQuestChangeEvent WatchAd" : "InvokeQuestChangeEvent other");
  }

  std::vector<std::string> log;
  int careerProgress = 0;
  core::Event<> shopRoulette, thematicRoulette;
};

// A signed-in player past the tutorial; `production` runs the production build.
struct World {
  // The build choice and the feature services are in place before the manager is built and the
  // player signs up. The tutorial state is written last, straight onto the signed-in user.
  explicit World(bool production = false) {
    if (production) w.configure = [](ConnectionManagerOptions& o) { o.applicationId = o.productionApplicationId; };
    auto& runtime = w.world.runtime;
    core::Service<core::AdSdk>::Provide(runtime, sdk);
    core::Service<core::ShopAdRewards>::Provide(runtime, features);
    core::Service<core::QuestAdRewards>::Provide(runtime, features);
    core::Service<core::ThematicRouletteAdRewards>::Provide(runtime, features);
    core::Service<core::CoopAdRewards>::Provide(runtime, features);
    core::Service<core::QuestServices>::Provide(runtime, features);
    // The flow is looked up through w whenever the manager asks for it, so building the manager
    // before sign-up does not tie it to one flow object.
    ads = std::make_unique<AdsManager>(runtime, [this] { return w.flow.get(); });
    ads->AdWatched.Subscribe([this] { ++adWatched; });
    w.SignUp();
    sdk->Deliver();
    user().TutorialProgressState = AdsManager::kMinTutorialProgress;
  }
  // Members are destroyed in reverse order, so ads would go before w in any case. The body puts
  // w.Retire() ahead of that, while the manager that reads w.flow still exists.
  ~World() {
    w.Retire();
    ads.reset();
  }
  core::User& user() { return *w.world.user; }
  // Every effect of a reward besides the watch counts: the features' records
  // and the backend requests of the reward paths.
  std::vector<std::string> Effects() {
    // Backend requests finish some time after the reward callback returns. Counting before the
    // flow is idle could miss them.
    w.Wait([&] { return !w.flow->busy(); });
    // The list is ordered by source, not by time: first the features' log, then the paths in the
    // order written below. Expected lists must follow that order, as coop_watch_ad does with its
    // button call before its request.
    std::vector<std::string> effects = features->log;
    // A path is added once per request, so a request sent twice appears twice and fails the
    // comparison.
    for (const char* path : {"/api/user/quests/daily/refresh", "/api/user/update/ads",
                             "/api/user/events/treasure-hunt/watch-ad", "/api/user/reward/matchendgold",
                             "/api/user/reward/matchendchest", "/api/user/match/coop/ads"})
      for (size_t n = w.world.backend->CountRequests(path); n > 0; --n) effects.push_back(path);
    return effects;
  }
  // Raises the SDK's reward callback directly, without showing an advert, so a test can pair any
  // unit id with any placement.
  void Reward(const std::string& unit, const std::string& placement) {
    core::AdInfo info;
    info.placement = placement;
    sdk->callbacks.receivedReward(unit, info);
  }

  FlowWorld w;
  // Declared after w because it refers to w's runtime. Reverse destruction then ends the scope
  // before that runtime goes away.
  platform::engine::Runtime::Scope scope{w.world.runtime};
  std::shared_ptr<RecordingAdSdk> sdk = std::make_shared<RecordingAdSdk>();
  std::shared_ptr<RecordingFeatures> features = std::make_shared<RecordingFeatures>();
  std::unique_ptr<AdsManager> ads;
  int adWatched = 0;
};

TEST(AdsPlacementTest, EachPlacementRunsExactlyItsOwnReward) {
  struct Case {
    std::string placement;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"shop_refresh", {"RefreshShopItems true"}},
      {"quest_change", {"/api/user/quests/daily/refresh"}},
      {"watch_ad_quest",
       {"WatchAdQuestWatched", "PassQuestData false", "InvokeQuestChangeEvent WatchAd", "/api/user/update/ads"}},
      {"watch_ad_robust_quest", {"/api/user/events/treasure-hunt/watch-ad"}},
      {"watch_ad_shop_chest", {"ClaimFreeChest"}},
      {"double_gold_match_end", {"/api/user/reward/matchendgold"}},
      {"battle_chest_match_end", {"/api/user/reward/matchendchest"}},
      {"spin_token_ad_watch", {"RouletteAdWatchedEvent"}},
      {"shop_roulette_ad_watch", {"ShopRouletteAdWatchEvent"}},
      {"coop_watch_ad", {"SetCoopButtonAfterWatchingAd", "/api/user/match/coop/ads"}},
      // Exact and case-sensitive: near misses, the unused name and none pay nothing.
      {"Shop_refresh", {}},
      {"shop_refresh ", {}},
      {"COOP_WATCH_AD", {}},
      {"chest_open", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    // A fresh world per row keeps the counts at one and stops one placement's log or requests from
    // leaking into the next row.
    World a;
    a.ads->RequestAds();
    a.user().CoopRemainingMatches = 0;
    a.Reward(kUnit, c.placement);
    // Every reward counts the watch, whatever its placement (read before a
    // match-end reward's reload brings the player's record again).
    EXPECT_EQ(a.user().WatchedAdCount, 1);
    EXPECT_EQ(a.user().DailyQuestWatchedADCount, 1);
    EXPECT_EQ(a.adWatched, 1);
    EXPECT_EQ(a.features->careerProgress, 1);
    // The default of -1 tells a setting that was never written from one written as 0, so the other
    // placements must leave it untouched.
    EXPECT_EQ(a.w.world.runtime.settings().GetInt("IsWatchAdCompleted", -1), c.placement == "watch_ad_quest" ? 1 : -1);
    // A co-op advert earns the one match the button shows, not two.
    EXPECT_EQ(a.user().CoopRemainingMatches, c.placement == "coop_watch_ad" ? 1 : 0);
    // Compares the whole list, so an extra effect fails just as a missing one does.
    EXPECT_EQ(a.Effects(), c.effects);
  }
}

TEST(AdsPlacementTest, ARewardOfAnotherAdUnitIsCountedButPaysNothing) {
  World a;
  a.ads->RequestAds();
  // shop_refresh pays when it comes with kUnit, so the unit id alone explains the empty effects
  // here.
  a.Reward(std::string(AdsManager::IOSRewardedID), "shop_refresh");
  EXPECT_TRUE(a.Effects().empty());
  EXPECT_EQ(a.user().WatchedAdCount, 1);
  EXPECT_EQ(a.adWatched, 1);
}

// The notice that flashes when no advert is loaded.
struct Notice final : platform::engine::Behaviour {
  int shown = 0;
  void OnEnable() override { ++shown; }
};

// With no advert loaded both builds flash the notice once, but the test build still ends with 1
// claim and Rewarded, while production ends with 0 claims and Failed.
TEST(AdsGrantTest, EachShowGrantsOnceWithOrWithoutALoadedAdvertAndProductionOnlyForAWatchedOne) {
  struct Case {
    const char* what;
    bool production, loaded;
    size_t claims;
    core::AdOutcome outcome;
    int noticeFlashes;
  } cases[] = {
      {"test build, advert loaded: paid by its reward only", false, true, 1, core::AdOutcome::Rewarded, 0},
      {"test build, none loaded: granted at once", false, false, 1, core::AdOutcome::Rewarded, 1},
      {"production, advert loaded", true, true, 1, core::AdOutcome::Rewarded, 0},
      {"production, none loaded: nothing", true, false, 0, core::AdOutcome::Failed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World a(c.production);
    ASSERT_EQ(a.ads->CheckIfTestEnvironment(), !c.production);
    auto* notice = a.w.world.runtime.CreateGameObject("AdNotLoaded")->AddComponent<Notice>();
    // Adding the component to an active object can already run OnEnable, so flashes are counted
    // from this baseline.
    const int shownBefore = notice->shown;
    a.ads->SetAdNotLoadedPopup(notice);
    a.ads->RequestAds();
    // The double picks its answer when Deliver runs, not when the load is requested, so setting it
    // after RequestAds still decides that load.
    a.sdk->loads = c.loaded ? RecordingAdSdk::Answer::Succeed : RecordingAdSdk::Answer::Silent;
    a.sdk->ready.clear();
    if (c.loaded) a.sdk->Deliver();
    std::vector<core::AdOutcome> outcomes;
    a.ads->SetChestID("chest_silver");
    a.ads->ShowWatchAdBattleChestAdMax([&](core::AdOutcome o) { outcomes.push_back(o); });
    a.sdk->Deliver();
    a.w.Wait([&] { return !a.w.flow->busy(); });
    EXPECT_EQ(a.w.world.backend->CountRequests("/api/user/reward/matchendchest"), c.claims);
    // Comparing the collected list catches a callback that runs twice as well as one that never
    // runs.
    EXPECT_EQ(outcomes, std::vector<core::AdOutcome>{c.outcome});
    EXPECT_EQ(a.adWatched, c.claims > 0 ? 1 : 0);
    EXPECT_EQ(notice->shown - shownBefore, c.noticeFlashes);
  }
}

TEST(AdsLoadTest, FailedLoadsWaitTwoToSixtyFourSecondsAndASuccessfulLoadResetsTheWait) {
  World a;
  a.sdk->loads = RecordingAdSdk::Answer::Fail;
  a.ads->RequestAds();
  // Seconds from each failure to the next load.
  auto nextWait = [&] {
    // The count is taken before the pending load fails, so any later load ends the wait.
    const int loads = a.sdk->loadCount;
    a.sdk->Deliver();
    double waited = 0;
    // The limit lies above the longest expected wait of 64 s, so a retry that never comes yields
    // 100 and a failed comparison instead of an endless loop.
    while (a.sdk->loadCount == loads && waited < 100) {
      // Quarter seconds are exact in binary, so the sums can be compared with ==. A wait of 2 s is
      // 8 steps.
      a.w.world.runtime.Step(0.25f);
      waited += 0.25;
    }
    return waited;
  };
  std::vector<double> waits;
  // The wait doubles from 2 s and reaches 64 s at the sixth failure; the seventh and eighth stay
  // there.
  for (int i = 0; i < 8; ++i) waits.push_back(nextWait());
  EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
  // The last wait ended with a new load still unanswered. This delivery makes that load succeed,
  // which brings the attempt count back to 0.
  a.sdk->loads = RecordingAdSdk::Answer::Succeed;
  a.sdk->Deliver();
  EXPECT_EQ(a.ads->retryAttempt, 0);
  // The advert shows and hides; its reload fails: the wait starts over at 2 s.
  a.sdk->loads = RecordingAdSdk::Answer::Fail;
  a.ads->ShowWatchAdBattleDoubleGoldAdMax(nullptr);
  // Plays out the show and the hide, which requests the next advert. The delivery inside nextWait
  // then fails that load and starts the wait being measured.
  a.sdk->Deliver();
  EXPECT_EQ(nextWait(), 2);
}

}  // namespace
}  // namespace client
