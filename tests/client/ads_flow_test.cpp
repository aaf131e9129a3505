// The rewarded adverts on the client: the ad SDK's start-up before sign-in,
// the service's registration after the tutorial, its reloads and back-off,
// and the match-end adverts through the result panel's buttons against the
// local backend.
#include <gtest/gtest.h>

#include "battle/screen/battle_result_panel.h"
#include "client/ads_manager.h"
#include "client/client_screens.h"
#include "services/local_ads.h"
#include "services/local_device.h"
#include "services/local_reporting.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/ui/rect_transform.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

using services::LocalAdSdk;
using services::LocalDevice;
using services::LocalReporting;

// A signed-in player past the tutorial, with the stand-in SDK and the service.
struct AdsWorld {
  explicit AdsWorld(LocalAdSdk::Options sdkOptions = {}) {
    reporting = LocalReporting::Install(w.world.runtime);
    sdk = LocalAdSdk::Install(w.world.runtime, sdkOptions);
    // The flow is looked up at each call instead of being stored, so the service follows a flow
    // that is replaced later.
    ads = std::make_unique<AdsManager>(w.world.runtime, [this] { return w.flow.get(); });
    w.SignUp();
    // Exactly the minimum, so RequestAds is allowed in the tests that use this world.
    w.world.user->TutorialProgressState = AdsManager::kMinTutorialProgress;
  }
  // The flow is retired while the service still exists; the service then goes before the SDK and
  // the runtime it was built on.
  ~AdsWorld() {
    w.Retire();
    ads.reset();
  }
  size_t Reported(const std::string& name) {
    size_t n = 0;
    for (const auto& r : reporting->Of("analytics")) n += r.name == name;
    return n;
  }
  // Declared first because the scope and the service both refer to its runtime: it is built before
  // them and destroyed after them.
  FlowWorld w;
  // The panel finds the service through the current Runtime, as in the app.
  platform::engine::Runtime::Scope scope{w.world.runtime};
  std::shared_ptr<LocalReporting> reporting;
  std::shared_ptr<LocalAdSdk> sdk;
  std::unique_ptr<AdsManager> ads;
};

TEST(AdSdkStartTest, TheSdkStartsBeforeSignInWithTheBuildsKeyNeverLogged) {
  // The listener is added before the world exists, so lines logged during start-up are captured
  // too.
  std::vector<std::string> lines;
  const int listener =
      platform::log::AddListener([&](platform::log::Level, std::string_view t) { lines.emplace_back(t); });
  FlowWorld w;
  auto reporting = LocalReporting::Install(w.world.runtime);
  auto device = LocalDevice::Install(w.world.runtime, {});
  auto sdk = LocalAdSdk::Install(w.world.runtime, {});
  w.SignUp();
  // The listener writes to a local vector by reference, so it has to be removed before the test
  // ends.
  platform::log::RemoveListener(listener);
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  EXPECT_TRUE(w.flow->signInFlow().maxSDKInitialized);
  EXPECT_TRUE(sdk->IsInitialized());
  EXPECT_TRUE(sdk->keySet());
  EXPECT_EQ(sdk->initializations, 1);
  EXPECT_EQ(device->trackingRequests, 1);
  const std::string key = DefaultAdSdkKey();
  EXPECT_EQ(key.size(), 86u);
  for (const auto& line : lines) EXPECT_EQ(line.find(key), std::string::npos) << line;
  // A restart's fresh controller finds the SDK running and leaves it.
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.NewController();
  w.flow->Start();
  // The restarted flow may stop at signing in, at the login options or at the menu; any of these
  // is late enough to see whether the SDK was started again.
  w.Wait([&] { return w.flow->signInFlow().signingIn() || w.flow->signInFlow().loginOptionsPanel || w.flow->menuFlow().menuLoads > 0; });
  EXPECT_EQ(sdk->initializations, 1);
}

TEST(AdsManagerTest, RequestAdsRegistersOnceAndOnlyAfterTheTutorial) {
  FlowWorld w;
  auto sdk = LocalAdSdk::Install(w.world.runtime, {});
  AdsManager ads(w.world.runtime, [&] { return w.flow.get(); });
  w.SignUp();
  // One step below the minimum, the request leaves no trace: no subscription, no callbacks and no
  // load. It also doesn't spoil the later request, which succeeds once the progress is reached.
  w.world.user->TutorialProgressState = AdsManager::kMinTutorialProgress - 1;
  ads.RequestAds();
  EXPECT_FALSE(ads.subscribed);
  EXPECT_FALSE(sdk->callbacksRegistered());
  EXPECT_EQ(sdk->loads, 0);
  w.world.user->TutorialProgressState = AdsManager::kMinTutorialProgress;
  ads.RequestAds();
  // The repeated call must not register twice or start another load, hence the single load
  // expected below.
  ads.RequestAds();
  EXPECT_TRUE(ads.subscribed);
  EXPECT_EQ(sdk->loads, 1);
  // Lets the pending load finish before the world is retired.
  w.Wait([&] { return sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
  w.Retire();
}

TEST(AdsManagerTest, FailedLoadsRetryWithGrowingWaitsCappedAtSixtyFourSeconds) {
  // The wait is 2 to the power of the attempt, with the exponent held at 6: attempt 3 waits 8 s,
  // attempt 5 waits 32 s, and attempts 6, 7 and 40 all wait 64 s.
  const std::pair<int, double> waits[] = {{1, 2}, {2, 4}, {3, 8}, {5, 32}, {6, 64}, {7, 64}, {40, 64}};
  for (const auto& [attempt, seconds] : waits) EXPECT_EQ(AdsManager::RetryDelaySeconds(attempt), seconds) << attempt;

  LocalAdSdk::Options noFill;
  noFill.noFill = true;
  AdsWorld a(noFill);
  a.ads->RequestAds();
  // The load fails somewhere within this half second, so its 2 s wait ends between 2.0 and 2.5 s
  // after the request. The two runs below look at 2.0 s, when no retry may have happened, and at
  // 2.7 s, when it must have.
  a.w.Run(0.5);
  EXPECT_EQ(a.ads->retryAttempt, 1);
  EXPECT_EQ(a.Reported("ad_load_failed"), 1u);
  a.w.Run(1.5);  // 2 s after the failure: not yet
  EXPECT_EQ(a.sdk->loads, 1);
  a.w.Run(0.7);
  EXPECT_EQ(a.sdk->loads, 2);
  // The network fills again: the next load succeeds and the count resets.
  a.sdk->options.noFill = false;
  // Five seconds also cover the 4 s wait that would follow if the second load had still been
  // answered without an advert.
  a.w.Run(5);
  EXPECT_EQ(a.ads->retryAttempt, 0);
  EXPECT_EQ(a.Reported("ad_loaded"), 1u);
}

// The result panel of a won PvP match in the flow's Runtime.
struct MatchEnd {
  // The callback is set before the panel opens, and every hand-over is recorded, so a test can
  // tell one completion from two. The lambda holds this, so the object must stay where it was
  // built.
  explicit MatchEnd(AdsWorld& a) {
    auto* canvas = platform::ui::CreateUiObject("MatchCanvas");
    platform::ui::Rt(*canvas).SetSizeDelta({1080, 1920});
    panel.Build(&platform::ui::Rt(*canvas));
    panel.battleCompleted = [this](bool again) { completions.push_back(again); };
    panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
    a.w.Run(0.5);  // the page's opening, then the button row
  }
  battle::screen::BattleResultPanel panel;
  std::vector<bool> completions;
};

TEST(MatchEndAdsTest, AWatchedDoubleGoldAdClaimsOnceAndReloadsOnce) {
  AdsWorld a;
  a.ads->RequestAds();
  a.w.Wait([&] { return a.sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
  MatchEnd end(a);
  // Signing up may already have made login requests, so the reload is measured against this count.
  const size_t logins = a.w.world.backend->CountRequests("/api/login");
  ASSERT_TRUE(PressButton("MatchCanvas/ResultPanel/Buttons/WatchAdButton"));
  EXPECT_FALSE(PressButton("MatchCanvas/ResultPanel/Buttons/PlayAgainButton")) << "locked during the ad";
  a.w.Wait([&] { return !end.completions.empty(); });
  // The recorded false means the player did not ask to play again.
  EXPECT_EQ(end.completions, std::vector<bool>{false});
  EXPECT_TRUE(end.panel.doubleGoldClaimed);
  EXPECT_EQ(a.w.world.user->WatchedAdCount, 1);
  a.w.flow->menuFlow().BattleCompleted();  // the match's own hand-over, as the app sends it, adds no reload
  // An unexpected restart also ends the wait, and the counts below then report it.
  a.w.Wait([&] { return a.w.flow->menuFlow().menuLoads == 2 || a.w.restarts > 0; });
  // Counting starts once the flow is idle, so a surplus claim or reload still on its way would be
  // included.
  a.w.Wait([&] { return !a.w.flow->busy(); });
  EXPECT_EQ(a.w.world.backend->CountRequests("/api/user/reward/matchendgold"), 1u);
  EXPECT_EQ(a.w.world.backend->CountRequests("/api/login"), logins + 1);
  // The first menu load came from signing up, the second from the one reload after the claim.
  EXPECT_EQ(a.w.flow->menuFlow().menuLoads, 2);
  EXPECT_EQ(a.sdk->shownPlacements, std::vector<std::string>{"double_gold_match_end"});
  for (const char* name : {"ad_displayed", "ad_received_reward", "ad_hidded"}) EXPECT_EQ(a.Reported(name), 1u) << name;
  // The next advert is loading already.
  a.w.Wait([&] { return a.sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
}

TEST(MatchEndAdsTest, AClosedOrFailedDoubleGoldAdUnlocksTheButtonsAndCompletesTheBattleOnce) {
  // Two ways to end without a reward: the advert is shown but closed early, or it never appears.
  // They differ in the event reported, while the panel has to behave the same after both.
  struct Case {
    const char* what;
    bool closeEarly, failToDisplay;
    const char* reported;
  } cases[] = {{"closed early", true, false, "ad_hidded"}, {"display failed", false, true, "ad_failed_to_display"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalAdSdk::Options o;
    o.closeEarly = c.closeEarly;
    o.failToDisplay = c.failToDisplay;
    // A new world for each case keeps event, request and watch counts from carrying over, and the
    // SDK gets its options at installation.
    AdsWorld a(o);
    a.ads->RequestAds();
    a.w.Wait([&] { return a.sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
    MatchEnd end(a);
    ASSERT_TRUE(PressButton("MatchCanvas/ResultPanel/Buttons/WatchAdButton"));
    a.w.Wait([&] { return !end.completions.empty(); });
    // The battle is handed over even though no gold was earned, so a failed advert can't hold the
    // player on the result panel.
    EXPECT_EQ(end.completions, std::vector<bool>{false});
    EXPECT_FALSE(end.panel.doubleGoldClaimed);
    EXPECT_EQ(a.Reported(c.reported), 1u);
    EXPECT_EQ(a.Reported("ad_received_reward"), 0u);
    // The buttons answer again, but the battle was handed over already.
    EXPECT_TRUE(PressButton("MatchCanvas/ResultPanel/Buttons/PlayAgainButton"));
    // Gives a second hand-over time to arrive; without this run the size check could pass too
    // early.
    a.w.Run(1);
    EXPECT_EQ(end.completions.size(), 1u);
    // Without a reward no claim is sent, and the user's count of watched adverts stays at zero.
    EXPECT_EQ(a.w.world.backend->CountRequests("/api/user/reward/matchendgold"), 0u);
    EXPECT_EQ(a.w.world.user->WatchedAdCount, 0);
  }
}

TEST(MatchEndAdsTest, TheBattleChestAdClaimsTheMatchsChest) {
  AdsWorld a;
  a.ads->RequestAds();
  a.w.Wait([&] { return a.sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
  MatchEnd end(a);
  end.panel.SetChestPanel("chest_silver");
  // The panel passes the chest's id on to the service, which it finds through the current Runtime.
  EXPECT_EQ(a.ads->chest_id, "chest_silver");
  ASSERT_TRUE(PressButton("MatchCanvas/ResultPanel/Buttons/PlayAgainButton"));  // opens the chest's popup
  ASSERT_TRUE(PressButton("MatchCanvas/ResultPanel/ChestInfoPopup/WatchAdButton"));
  // With a chest set, the play-again button only opened the popup, so this completion comes from
  // the advert.
  a.w.Wait([&] { return !end.completions.empty(); });
  a.w.Wait([&] { return !a.w.flow->busy(); });
  EXPECT_EQ(a.sdk->shownPlacements, std::vector<std::string>{"battle_chest_match_end"});
  // A shown advert pays out on its reward alone, in a test build too.
  EXPECT_EQ(a.w.world.backend->CountRequests("/api/user/reward/matchendchest"), 1u);
  EXPECT_EQ(a.w.flow->menuFlow().menuLoads, 2);
}

TEST(MatchEndAdsTest, TheAdvertPanelPaysOutOnlyWhenClosedAfterItsCountdown) {
  // The countdown is 3 s: closing after 1.0 s must not pay out, closing after 3.5 s must.
  for (const double watchedSeconds : {1.0, 3.5}) {
    SCOPED_TRACE(watchedSeconds);
    AdsWorld a;
    auto* advert = a.w.world.runtime.CreateGameObject("AdvertScreen")->AddComponent<AdvertScreen>();
    advert->Build(3);
    // Replaces the SDK's own presentation with the real panel, which reports through done whether
    // the reward was earned. The captured pointer is not owning, so the screen object must exist
    // for as long as adverts can be shown.
    a.sdk->present = [advert](const std::string&, std::function<void(bool)> done) { advert->Show(std::move(done)); };
    a.ads->RequestAds();
    a.w.Wait([&] { return a.sdk->IsRewardedAdReady(std::string(AdsManager::AndroidRewardedID)); });
    MatchEnd end(a);
    ASSERT_TRUE(PressButton("MatchCanvas/ResultPanel/Buttons/WatchAdButton"));
    a.w.Wait([&] { return IsShown("AdvertCanvas/Advert"); });
    a.w.Run(watchedSeconds);
    // Holds for 3.5 s as well: the end of the countdown does not close the advert by itself.
    EXPECT_TRUE(end.completions.empty()) << "the advert runs until the player closes it";
    ASSERT_TRUE(PressButton("AdvertCanvas/Advert/CloseButton"));
    a.w.Wait([&] { return !end.completions.empty(); });
    EXPECT_FALSE(IsShown("AdvertCanvas/Advert"));
    // Both runs complete the battle; just the one watched past 3 s claims the double gold.
    EXPECT_EQ(end.panel.doubleGoldClaimed, watchedSeconds > 3);
  }
}

}  // namespace
}  // namespace client
