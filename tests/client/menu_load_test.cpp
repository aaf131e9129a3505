// The main-menu load's three shapes on stepped time against the local
// backend: the menu, a new player's tutorial match first (the menu comes
// with the reload after it), and the rejoin of the match the login carried.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "services/local_reporting.h"
#include "core/client_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

using services::LocalReporting;

// A controller whose scenes 0 to 5 record each build.
struct LoadWorld {
  LoadWorld() {
    w.configure = [this](ConnectionManagerOptions& o) {
      // Reads rejoin at the moment of the call and ignores the login data passed in, so a test can
      // change the answer between two loads without setting the option again.
      o.checkOngoingMatchOnStart = [this](const nlohmann::json&) { return rejoin; };
    };
    root = &core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
    // Position counts here, not the name: each builder records its loop index, and the tests
    // compare those numbers with the scene constants.
    const char* names[] = {"Boot", "Login", "MainMenu", "PvpMatch", "CoopMatch", "TutorialMatch"};
    for (int i = 0; i < 6; ++i)
      w.world.runtime.scenes().AddScene(names[i], [this, i](platform::engine::Runtime&) { built.push_back(i); });
    reporting = LocalReporting::Install(w.world.runtime);
  }
  int Scene() { return w.world.runtime.scenes().activeSceneIndex(); }
  // Keeps the order and the repeats of the reports; std::stoi throws when a funnel report's name
  // does not start with a number.
  std::vector<int> Funnel() {
    std::vector<int> steps;
    for (const auto& r : reporting->Of("funnel")) steps.push_back(std::stoi(r.name));
    return steps;
  }

  FlowWorld w;
  core::ClientManager* root = nullptr;
  std::shared_ptr<LocalReporting> reporting;
  // Grows over loads and controllers until a test clears it.
  std::vector<int> built;
  bool rejoin = false;
};

bool Has(const std::vector<int>& steps, int step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

TEST(MenuLoadShapeTest, ANewPlayerPlaysTheTutorialMatchFirstAndTheReloadAfterItOpensTheMenu) {
  LoadWorld l;
  ASSERT_TRUE(l.root->tutorialEnabled);  // on unless the program turns it off
  l.w.SignUp();
  // The load counts although it ended in the tutorial match, so menuLoads alone does not show that
  // the menu scene opened; the scene checks do that.
  ASSERT_EQ(l.w.flow->menuFlow().menuLoads, 1);
  auto& flow = *l.w.flow;
  // The tutorial match through the boot scene, without the menu.
  EXPECT_EQ(l.built, (std::vector<int>{kBootScene, kTutorialScene}));
  EXPECT_EQ(l.Scene(), kTutorialScene);
  EXPECT_TRUE(l.root->isBotGamePlay);
  EXPECT_FALSE(l.root->isCoOpGamePlay);
  EXPECT_TRUE(l.root->isTutorialGameplay);
  EXPECT_EQ(flow.matchFlow().currentMatchArena, 0);
  EXPECT_FALSE(flow.matchFlow().firstMatchTutorialManaChangeRelease);
  EXPECT_FALSE(LoadingManager::Of(l.w.world.runtime).loadingCanvas);
  EXPECT_FALSE(flow.menuFlow().firstLoadTimeoutActive());
  const auto steps = l.Funnel();
  EXPECT_TRUE(Has(steps, 46) && Has(steps, 47)) << ::testing::PrintToString(steps);
  EXPECT_FALSE(Has(steps, 38)) << "the menu scene must not load";
  const auto started = l.reporting->Of("attribution");
  EXPECT_TRUE(std::any_of(started.begin(), started.end(), [](const auto& r) { return r.name == "tutorial_started"; }));

  // The match's end, as the battle tutorial reports it, then the result panel closes.
  flow.signInFlow().SetFirstTutorialMatchFinished();
  flow.menuFlow().SetTutorialMatchEnd();
  flow.menuFlow().BattleCompleted();
  // A restart request ends the wait as well, so a failed load stops at the assertion below instead
  // of using up the wait.
  l.w.Wait([&] { return flow.menuFlow().menuLoads == 2 || flow.restartRequested(); });
  ASSERT_EQ(flow.menuFlow().menuLoads, 2);
  EXPECT_EQ(l.Scene(), kMainMenuScene);
  EXPECT_EQ(l.built.back(), kMainMenuScene);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 1);
  // The finish is stored in the settings and not only in the flow, which is how it can reach the
  // controller made below.
  EXPECT_EQ(l.w.world.runtime.settings().GetInt("firstTutorialMatchFinished"), 1);
  l.w.Wait([&] { return !flow.busy(); });
  EXPECT_EQ(l.w.world.user->TutorialProgressState, 403);

  // The next start goes straight to the menu.
  l.built.clear();
  // The reference flow was bound before this call, so the lines after it go through l.w.flow.
  l.w.NewController();
  l.w.flow->Start();
  l.w.Wait([&] { return l.w.flow->menuFlow().menuLoads > 0 || l.w.flow->restartRequested(); });
  ASSERT_EQ(l.w.flow->menuFlow().menuLoads, 1);
  EXPECT_EQ(l.Scene(), kMainMenuScene);
  EXPECT_EQ(l.w.flow->matchFlow().matchSceneLoads, 0);
  EXPECT_EQ(std::count(l.built.begin(), l.built.end(), kTutorialScene), 0);
}

TEST(MenuLoadShapeTest, TheLoadEndsInTheMenuTheTutorialTheRejoinOrTheTutorialThenTheRejoin) {
  LoadWorld l;
  // With the tutorial off, the sign-up ends in the menu, which gives the table one signed-in
  // controller to start from.
  l.root->tutorialEnabled = false;
  l.w.SignUp();
  ASSERT_EQ(l.w.flow->menuFlow().menuLoads, 1);
  ASSERT_EQ(l.Scene(), kMainMenuScene);
  auto& flow = *l.w.flow;
  struct Case {
    const char* name;
    bool tutorialEnabled, tutorialMatchFinished, rejoin;
    std::vector<int> scenes;
  };
  const Case cases[] = {
      {"menu", true, true, false, {kMainMenuScene}},
      {"tutorial switched off", false, false, false, {kMainMenuScene}},
      {"tutorial first", true, false, false, {kBootScene, kTutorialScene}},
      {"rejoin", true, true, true, {kBootScene, kPvpScene}},
      // Both: the tutorial match loads first, then the rejoin's match.
      {"tutorial then rejoin", true, false, true, {kBootScene, kTutorialScene, kBootScene, kPvpScene}},
  };
  // The cases share one controller, so the state that picks the scenes is set again before each
  // load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    l.w.world.runtime.scenes().LoadScene(kMainMenuScene);
    // Must follow LoadScene: the build of the menu just loaded would otherwise stand first in the
    // list compared below.
    l.built.clear();
    l.root->tutorialEnabled = c.tutorialEnabled;
    flow.menuFlow().firstTutorialMatchFinished = c.tutorialMatchFinished;
    flow.menuFlow().tutorialFinished = false;
    l.rejoin = c.rejoin;
    // Set in each case, also where rejoin is false; the first three cases thus show that kept
    // match data alone does not bring a rejoin.
    flow.matchFlow().reconnectionMatchData = nlohmann::json{{"IsMatchFound", true}};
    flow.matchFlow().loadMatchSceneTimer = -1e9;
    LoadingManager::Of(l.w.world.runtime).infoText.clear();
    auto load = flow.menuFlow().LoadMainMenuData(true);
    l.w.Wait([&] { return load.IsCompleted(); });
    ASSERT_TRUE(load.Result());
    EXPECT_EQ(l.built, c.scenes);
    // Down again even in the rejoin cases once the load has completed.
    EXPECT_FALSE(flow.menuFlow().isLoginGameExist);
    EXPECT_EQ(LoadingManager::Of(l.w.world.runtime).infoText, c.rejoin ? "Reconnecting" : "");
  }
  // After a match no rejoin applies, even with the login's match still kept.
  l.w.world.runtime.scenes().LoadScene(kMainMenuScene);
  l.built.clear();
  flow.menuFlow().firstTutorialMatchFinished = true;
  l.rejoin = true;
  flow.matchFlow().reconnectionMatchData = nlohmann::json{{"IsMatchFound", true}};
  // False is what sets this apart from the "rejoin" case, which went through the boot scene to the
  // PvP match. tutorialEnabled is still true from the last case, so the finished tutorial match
  // has to be set above to keep the tutorial out.
  auto load = flow.menuFlow().LoadMainMenuData(false);
  l.w.Wait([&] { return load.IsCompleted(); });
  ASSERT_TRUE(load.Result());
  EXPECT_EQ(l.built, (std::vector<int>{kMainMenuScene}));
}

}  // namespace
}  // namespace client
