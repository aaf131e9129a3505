/*
 * Checks what the controller stores and sends about the player: the user name, tutorial progress,
 * ad callbacks, milestones and the start-up funnel. The name and tutorial tests compare request
 * counts and user fields on the local backend with the settings and the recorded menu. The
 * reporting tests install LocalReporting first, because it can only record what is sent after
 * that, and then read its records back by sink name with Of, in the order they were sent.
 */
#include <gtest/gtest.h>

#include "client/connection_manager.h"
#include "services/local_ads.h"
#include "services/local_reporting.h"
#include "core/service.h"
#include "core/services/menu_tutorial.h"
#include "platform/base/settings_store.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

using services::LocalAdSdk;
using services::LocalReporting;

using backend::local::TestMode;

TEST(UserNameTest, TheSameNameSucceedsWithoutARequestAndAnotherTakesTheStoredForm) {
  FlowWorld w;
  auto menu = std::make_shared<RecordingMenu>();
  core::Service<core::MainMenuServices>::Provide(w.world.runtime, menu);
  w.SignUp();
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  w.flow->signInFlow().EulaAgreed = true;

  w.flow->menuFlow().ActivateUserNameSettingProcess();
  ASSERT_TRUE(menu->namePanel);
  EXPECT_EQ(menu->nameInput, "Player");
  // The same name is settled on the spot, with no request and no wait; it still finishes the
  // tutorial and writes both settings.
  menu->onConfirm("Player");
  EXPECT_FALSE(menu->namePanel);
  EXPECT_EQ(w.world.backend->CountRequests("/api/user/set-username"), 0u);
  EXPECT_TRUE(w.flow->menuFlow().tutorialFinished);
  EXPECT_EQ(w.world.runtime.settings().GetInt("tutorialFinished"), 1);
  EXPECT_EQ(w.world.runtime.settings().GetInt("isUserNameSet"), 1);

  // No answer: the panel stays with the connection text and the button back.
  w.flow->menuFlow().ActivateUserNameSettingProcess();
  w.world.backend->SetMode("/api/user/set-username", TestMode::Status500);
  menu->onConfirm("Rowan");
  // The button is off while a request runs and back on with the answer, which is what the waits
  // below hang on.
  EXPECT_FALSE(menu->confirmEnabled);
  w.Wait([&] { return menu->confirmEnabled; });
  EXPECT_TRUE(menu->namePanel);
  EXPECT_EQ(menu->nameMessage, "Connection Error!");
  // A refusal shows the backend's text.
  w.world.backend->SetMode("/api/user/set-username", TestMode::Normal);
  menu->onConfirm("a name far too long for the backend");
  w.Wait([&] { return menu->confirmEnabled; });
  EXPECT_EQ(menu->nameMessage, "Invalid username");
  menu->onConfirm("Rowan");
  // Success closes the panel, so this wait watches the panel and not the button.
  w.Wait([&] { return !menu->namePanel; });
  EXPECT_EQ(menu->userName, "Rowan");
  EXPECT_EQ(w.world.user->UserName, "Rowan");
  EXPECT_FALSE(w.flow->signInFlow().EulaPanel);
}

TEST(TutorialTest, ProgressAtOrBelowTheRecordedOneIsNotSent) {
  FlowWorld w;
  w.SignUp();
  // Written straight into the user record that the controller compares against, so 300 is below it
  // and 403 equal; neither is sent.
  w.world.user->TutorialProgressState = 403;
  const size_t before = w.world.backend->CountRequests("/api/user/tutorial/progress");
  w.flow->menuFlow().TutorialProgressLog(300);
  w.flow->menuFlow().SetTutorialMatchEnd();  // 403, as recorded
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.world.backend->CountRequests("/api/user/tutorial/progress"), before);
  // The end of the match is kept in the settings even when its progress is not sent.
  EXPECT_EQ(w.world.runtime.settings().GetInt("firstTutorialMatchFinished"), 1);
  w.flow->menuFlow().TutorialProgressLog(503);
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.world.backend->CountRequests("/api/user/tutorial/progress"), before + 1);
  EXPECT_EQ(w.world.user->TutorialProgressState, 503);
}

TEST(TutorialTest, TheMenuTutorialReachesTheControllerThroughItsService) {
  FlowWorld w;
  w.SignUp();
  auto* tutorial = core::Service<core::MenuTutorialFlow>::Get(w.world.runtime);
  ASSERT_EQ(tutorial, &w.flow->tutorialFlow());
  w.flow->menuFlow().pvpActiveConfig = true;
  w.flow->menuFlow().coopActiveConfig = false;
  w.flow->menuFlow().friendlyPvpActiveConfig = false;
  w.flow->menuFlow().friendlyCoopActiveConfig = true;
  // Mixed values make a mix-up between names more visible; randomKravoActiveConfig is not set
  // above and is expected off.
  const std::pair<const char*, bool> switches[] = {{"pvpActiveConfig", true},
                                                   {"coopActiveConfig", false},
                                                   {"friendlyPvpActiveConfig", false},
                                                   {"friendlyCoopActiveConfig", true},
                                                   {"randomKravoActiveConfig", false}};
  for (const auto& [name, on] : switches) EXPECT_EQ(tutorial->ModeActive(name), on) << name;
  tutorial->SetTutorialFinished(true);
  EXPECT_TRUE(w.flow->menuFlow().tutorialFinished);
  EXPECT_EQ(w.world.runtime.settings().GetInt("tutorialFinished"), 1);
  tutorial->SetTutorialFinished(false);
  EXPECT_FALSE(tutorial->IsTutorialFinished());
  w.world.user->MatchWinCount = 3;
  w.world.user->MatchLoseCount = 2;
  EXPECT_EQ(tutorial->TotalMatchCount(), 5);
  // A new controller takes the service over; the old one's face is gone.
  w.NewController();
  // NewController destroys the old controller before it creates the next, so the service has to be
  // registered afresh and point at the new tutorial flow.
  EXPECT_EQ(core::Service<core::MenuTutorialFlow>::Get(w.world.runtime), &w.flow->tutorialFlow());
}

TEST(ReportingTest, EveryAdCallbackReachesTheThreeSinksWithItsKeys) {
  FlowWorld w;
  auto reporting = LocalReporting::Install(w.world.runtime);
  const AdInfo info{"net", "net-place", "exact", "double_gold", "REWARDED", "cr-1", 0.25};
  const AdErrorInfo error{"no fill", "waterfall empty", "NoFill"};
  struct Case {
    const char* name;
    std::function<void()> call;
    // Which groups of keys the callback carries: those of AdInfo, those of AdErrorInfo, or both.
    bool infoKeys, errorKeys;
  };
  ConnectionManager& f = *w.flow;
  const Case cases[] = {
      {"ad_loaded", [&] { f.AdLoadedEvent("unit", info); }, true, false},
      {"ad_load_failed", [&] { f.AdLoadFailedEvent("unit", error); }, false, true},
      {"ad_displayed", [&] { f.AdDisplayedEvent("unit", info); }, true, false},
      {"ad_clicked", [&] { f.AdClickedEvent("unit", info); }, true, false},
      {"ad_revenue_paid", [&] { f.AdRevenuePaidEvent("unit", info); }, true, false},
      {"ad_received_reward", [&] { f.AdReceivedRewardEvent("unit", info); }, true, false},
      {"ad_hidded", [&] { f.AdHiddenEvent("unit", info); }, true, false},
      {"ad_failed_to_display", [&] { f.AdFailedToDisplayEvent("unit", info, error); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the count of three means one record per sink for this
    // callback alone.
    reporting->records.clear();
    c.call();
    ASSERT_EQ(reporting->records.size(), 3u);
    const auto attribution = reporting->Of("attribution").at(0);
    const auto analytics = reporting->Of("analytics").at(0);
    const auto mobile = reporting->Of("mobile").at(0);
    for (const auto* r : {&attribution, &analytics, &mobile}) EXPECT_EQ(r->name, c.name);
    EXPECT_EQ(attribution.values.at("ad_id"), "unit");
    // Analytics gets the whole attribution map nested under one key, so the two must match entry
    // for entry.
    EXPECT_EQ(analytics.values.at("strings"), attribution.values);
    EXPECT_EQ(attribution.values.contains("network_name"), c.infoKeys);
    EXPECT_EQ(attribution.values.contains("revenue"), c.infoKeys);
    EXPECT_EQ(attribution.values.contains("code"), c.errorKeys);
    // The mobile SDK's parameters: the id, the six texts, "value", then the error's.
    std::vector<std::string> keys;
    // The mobile values are a list of pairs, so the comparison fixes the order too. For
    // ad_failed_to_display that is the id, seven info keys and three error keys, 11 in all.
    for (const auto& p : mobile.values) keys.push_back(p[0]);
    std::vector<std::string> expected{"ad_id"};
    if (c.infoKeys) {
      for (const char* k : {"network_name", "network_placement", "revenue_precision", "placement", "ad_format",
                            "creative_id", "value"})
        expected.push_back(k);
    }
    if (c.errorKeys) {
      for (const char* k : {"message", "failure_info", "code"}) expected.push_back(k);
    }
    EXPECT_EQ(keys, expected);
    if (c.errorKeys) {
      EXPECT_EQ(attribution.values.at("code"), "NoFill");
    }
    if (c.infoKeys) {
      // Attribution values are texts, so the revenue 0.25 arrives as a string; the mobile
      // parameters have the key value and none named revenue.
      EXPECT_EQ(attribution.values.at("revenue"), "0.25");
    }
  }
}

TEST(ReportingTest, MilestonesGoOutOnceAndThreeHundredBeforeOneThousand) {
  FlowWorld w;
  auto reporting = LocalReporting::Install(w.world.runtime);
  // 1200 is above both marks, so each trophy event is due from the first pass.
  w.world.user->HighestTrophy = 1200;
  // Pass one sends the two trophy tokens, then first open and app open; pass two sends app open
  // alone, which makes the five tokens below.
  for (int i = 0; i < 2; ++i) {
    w.flow->AdjustTrophyThreeHundredEvent();
    w.flow->AdjustTrophyThousandEvent();
    w.flow->AdjustAppOpenAndLaunchEvents();
  }
  std::vector<std::string> tokens;
  for (const auto& r : reporting->Of("milestone")) tokens.push_back(r.name);
  const MilestoneTokens t;
  EXPECT_EQ(tokens, (std::vector<std::string>{t.trophies300, t.trophies1000, t.firstOpen, t.appOpen, t.appOpen}));
  // A test build mutes the SDKs at its version check.
  w.flow->signInFlow().CheckAppAndServerEnvironment();
  EXPECT_FALSE(reporting->milestonesEnabled);
  EXPECT_FALSE(reporting->mobileCollection);
  EXPECT_TRUE(reporting->attributionDebug);
}

TEST(ReportingTest, TheFirstMenuLoadReportsTheAppOpenTimeAndTheFunnelRunsForward) {
  FlowWorld w;
  auto reporting = LocalReporting::Install(w.world.runtime);
  auto sdk = LocalAdSdk::Install(w.world.runtime, {});
  // The analytics client's start hands the id over before any funnel step.
  ConnectionManager::SetIDForEvents(w.world.runtime, "device-id", false);
  // The hand-over ahead of the sign-up must not send its funnel step yet, or 19 would stand before
  // 1 and break the order checked below.
  EXPECT_TRUE(reporting->Of("funnel").empty());
  w.SignUp();
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  // A local copy, held so that the iterator found in it stays valid for the checks that follow.
  const auto opened = reporting->Of("analytics");
  const auto appOpened = std::find_if(opened.begin(), opened.end(), [](const auto& r) { return r.name == "app_opened"; });
  ASSERT_NE(appOpened, opened.end());
  EXPECT_TRUE(appOpened->values.at("custom").at("load_time").is_number_float());
  EXPECT_TRUE(w.flow->appOpenSend);
  std::vector<int> steps;
  // Steps are compared as numbers, since as texts 13 would sort before 2.
  for (const auto& r : reporting->Of("funnel")) steps.push_back(std::stoi(r.name));
  // Equal neighbours pass is_sorted, so this proves the order and the loop below proves the
  // presence.
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  // The ad SDK starts before the login options, but its step 27 is the
  // sign-in's, so the one-way funnel keeps the sign-in's steps before it;
  // the id's hand-over (19) likewise comes with the lobby request, and the
  // emoji map's step (49) after the menu shows.
  for (int step : {1, 2, 5, 9, 13, 14, 19, 21, 23, 26, 27, 32, 43, 48, 49})
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step << ::testing::PrintToString(steps);
}

}  // namespace
}  // namespace client
