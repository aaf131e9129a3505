/*
 * Drives the client's flow controller against a local backend on stepped time, from the licence
 * and version gate through sign-in to failure, restart and retirement. A test sets the backend's
 * answers and the stored settings, calls Start, and waits for a panel flag, a popup or a restart
 * count instead of a fixed time. FlowWorld owns the runtime, the backend and the controller;
 * NewController replaces the controller once the world is prepared, and Retire ends it while the
 * runtime lives on. Further tests check the controller's service registrations, the application id
 * and frame rate rules, and the switch between backend addresses.
 */
#include "client/connection_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/client_flow.h"
#include "core/services/deck_selection.h"
#include "core/services/lobby_config.h"
#include "core/services/menu_actions.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "core/services/player_data.h"
#include "core/client_manager.h"
#include "platform/audio/silent_output.h"
#include "platform/base/settings_store.h"
#include "tests/client/flow_world.h"
#include "tests/support/source_files.h"

namespace client {
namespace {

TEST(ConnectionManagerTest, AFreshStartSignsUpAndASecondStartSignsInWithTheStoredSession) {
  const auto folder = test_support::TempFolder("flow");
  std::string userId;
  {
    // Both worlds use the same database file and client folder. The inner block ends the first
    // world before the second one opens them, as a closed and reopened game would.
    FlowWorld w({.databasePath = folder + "/backend.sqlite", .dataFolder = folder + "/client"});
    w.flow->Start();
    // The licence panel shows while the version gate already runs.
    EXPECT_TRUE(w.flow->signInFlow().EulaPanel);
    // The gate's request reaches the backend before the licence is accepted, which shows that the
    // gate does not wait for the player.
    w.Wait([&] { return w.world.backend->CountRequests("/api/lobby/version/check") == 1; });
    w.flow->signInFlow().AcceptEULAOnClick();
    w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
    EXPECT_FALSE(w.flow->signInFlow().appleLoginPanel);
    EXPECT_FALSE(w.flow->signInFlow().signingIn());
    w.flow->signInFlow().AnonymousLogin();
    // A requested restart also ends the wait, so a failed sign-in is reported by the next line and
    // not by a wait that runs out.
    w.Wait([&] { return w.flow->signInFlow().signedIn() || w.flow->restartRequested(); });
    ASSERT_TRUE(w.flow->signInFlow().signedIn());
    EXPECT_EQ(w.world.user->UserName, "Player");
    ASSERT_NE(w.flow->lobbyApi().document(), nullptr);
    EXPECT_FALSE(w.flow->lobbyApi().appliedFromCache);
    // The configuration's switches reach the controller.
    EXPECT_TRUE(w.flow->menuFlow().pvpActiveConfig);
    EXPECT_TRUE(w.flow->menuFlow().friendlyPvpActiveConfig);
    EXPECT_EQ(w.world.backend->CountRequests("/api/auth/account/sign-up/anonymous"), 1u);
    EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
    userId = w.world.user->UserID();
  }
  // A new process: a new backend on the same file, the player's stored data.
  FlowWorld w({.databasePath = folder + "/backend.sqlite", .dataFolder = folder + "/client"});
  w.flow->Start();
  EXPECT_FALSE(w.flow->signInFlow().EulaPanel);
  // Login options on screen would mean that the stored session was not used. They end the wait
  // too, and the assertion below then fails at once.
  w.Wait([&] { return w.flow->signInFlow().signedIn() || w.flow->restartRequested() || w.flow->signInFlow().loginOptionsPanel; });
  ASSERT_TRUE(w.flow->signInFlow().signedIn());
  EXPECT_EQ(w.world.user->UserID(), userId);
  // This backend has counted its own requests from zero, so 0 sign-ups together with the same user
  // id proves that the stored account was used again.
  EXPECT_EQ(w.world.backend->CountRequests("/api/auth/account/sign-up/anonymous"), 0u);
  EXPECT_TRUE(w.flow->lobbyApi().appliedFromCache);
}

// The accept button hands over to the terms panel, whose acceptance records
// funnel step 8 after the button's 7 and plays the click.
TEST(ConnectionManagerTest, AcceptingTheLicenceGoesThroughTheTermsPanel) {
  // Keeps the steps in the order they arrive; the test holds its own shared pointer to read them
  // afterwards.
  struct Funnel : core::OnboardingFunnel {
    std::vector<int32_t> steps;
    void UAEvent(int32_t step) override { steps.push_back(step); }
  };
  FlowWorld w;
  auto funnel = std::make_shared<Funnel>();
  core::Service<core::OnboardingFunnel>::Provide(w.world.runtime, funnel);
  // The silent output takes its clock from the runtime, so sound time moves with the stepped
  // frames and not with real time.
  auto output = std::make_shared<platform::audio::SilentAudioOutput>(
      [&] { return w.world.runtime.time().unscaledTime(); });
  core::Service<platform::audio::AudioOutput>::Provide(w.world.runtime, output);
  w.world.runtime.CreateGameObject("prefs")->AddComponent<core::PrefsManager>();
  core::AudioManager::Settings sounds;
  sounds.clickAudio = std::make_shared<platform::audio::AudioClip>(platform::audio::AudioClip{"click", 0.2f});
  w.world.runtime.CreateGameObject("audio")->AddComponent<core::AudioManager>(sounds);
  w.flow->Start();
  ASSERT_TRUE(w.flow->signInFlow().EulaPanel);
  // Taken after Start, so a sound played while starting is not mistaken for the button's click.
  const int played = output->playCount();
  w.flow->signInFlow().AcceptEULAOnClick();
  EXPECT_EQ(output->playCount(), played + 1);
  EXPECT_TRUE(w.flow->signInFlow().EulaAgreed);
  EXPECT_EQ(w.world.runtime.settings().GetInt("agreedToTermsAndConditions"), 1);
  // Position of the first record of a step, or the size of the list if it is missing: steps 6, 7,
  // 8 give 0, 1, 2. As step 8 is asserted to be present, the two order checks below also fail when
  // 6 or 7 is missing.
  const auto at = [&](int32_t step) {
    return std::find(funnel->steps.begin(), funnel->steps.end(), step) - funnel->steps.begin();
  };
  ASSERT_LT(at(8), static_cast<long>(funnel->steps.size())) << "no funnel step 8";
  EXPECT_LT(at(6), at(7));
  EXPECT_LT(at(7), at(8));
  w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
}

TEST(ConnectionManagerTest, ARefusedVersionParksOnItsScreenWithoutPopupOrSignIn) {
  // Pairs a refusing answer with the panel flag it must raise, held as a pointer to member so that
  // one loop body checks both: 426 the forced update, 428 the maintenance screen.
  struct Case {
    backend::local::TestMode mode;
    bool RecoveryFlow::*panel;
  };
  for (const Case c : {Case{backend::local::TestMode::Status426, &RecoveryFlow::forceUpdatePanel},
                       Case{backend::local::TestMode::Status428, &RecoveryFlow::maintenanceModePanel}}) {
    FlowWorld w;
    w.world.backend->SetMode("/api/lobby/version/check", c.mode);
    // With the licence already stored as accepted, no tap is needed, and the version gate alone
    // decides how far the start gets.
    w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    w.NewController();
    w.flow->Start();
    w.Wait([&] { return w.flow->recoveryFlow().*c.panel; });
    // Twenty steps of 0.05 make one more second of game time, in which a late popup, login panel
    // or restart would show itself.
    for (int i = 0; i < 20; ++i) w.world.runtime.Step(0.05f);
    EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
    EXPECT_FALSE(w.flow->signInFlow().loginOptionsPanel);
    EXPECT_FALSE(w.flow->signInFlow().signingIn());
    EXPECT_EQ(w.restarts, 0);
  }
}

TEST(ConnectionManagerTest, AGateWithoutAnswerShowsTheRetryPopupAndTheRetryGoesOn) {
  FlowWorld w;
  w.world.backend->SetMode("/api/lobby/version/check", backend::local::TestMode::Status500);
  w.flow->Start();
  w.flow->signInFlow().AcceptEULAOnClick();  // accepted while the gate runs: the second part waits for it
  w.Wait([&] { return w.flow->errorHandler().CheckIfErrorPopupIsActive(); });
  EXPECT_EQ(w.flow->errorHandler().contentText(),
            "Your user authentication can not be reviewed. Please click to relog.");
  EXPECT_EQ(w.flow->errorHandler().buttonText(), "RESTART");
  EXPECT_TRUE(w.flow->signInFlow().authReconnectButton);
  EXPECT_FALSE(w.flow->signInFlow().loginOptionsPanel);
  // The backend must answer normally before the tap, or the retry would meet the same 500.
  w.world.backend->SetMode("/api/lobby/version/check", backend::local::TestMode::Normal);
  w.flow->errorHandler().Tap();
  w.flow->errorHandler().Tap();  // a second tap does nothing
  w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
  EXPECT_FALSE(w.flow->signInFlow().authReconnectButton);
  // The failed check and one retry make 2; a second tap that started another check would make 3.
  EXPECT_EQ(w.world.backend->CountRequests("/api/lobby/version/check"), 2u);
}

TEST(ConnectionManagerTest, AFailedLoginRestartsSilentlyButMaintenanceOnlyShowsItsScreen) {
  // One row per failing request, with the number of restarts it must cause: 1 for a server error,
  // 0 for maintenance.
  struct Case {
    const char* prefix;
    backend::local::TestMode mode;
    int restarts;
  };
  for (const Case c : {Case{"/api/login", backend::local::TestMode::Status500, 1},
                       Case{"/api/lobby/all", backend::local::TestMode::Status500, 1},
                       Case{"/api/login", backend::local::TestMode::Status428, 0}}) {
    SCOPED_TRACE(c.prefix);
    FlowWorld w;
    w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    w.NewController();
    w.flow->Start();
    w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
    // Set only once the login options are open, so the start itself runs undisturbed and the
    // failure meets the login.
    w.world.backend->SetMode(c.prefix, c.mode);
    w.flow->signInFlow().AnonymousLogin();
    // In the maintenance row no restart comes, so the panel is what ends the wait.
    w.Wait([&] { return w.restarts > 0 || w.flow->recoveryFlow().maintenanceModePanel; });
    // Gives a second restart or a late popup one second of game time to appear before the counts
    // are compared.
    for (int i = 0; i < 20; ++i) w.world.runtime.Step(0.05f);
    EXPECT_EQ(w.restarts, c.restarts);
    EXPECT_FALSE(w.flow->signInFlow().signedIn());
    EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
    // The relogging flag must be up just in the rows that restart.
    EXPECT_EQ(w.flow->errorHandler().relogging, c.restarts == 1);
  }
}

// One seam of the controller: what the runtime has registered for it, and
// the flow object that should be it.
struct SeamRow {
  const char* name;
  // A function and not a stored pointer, because the registration is read twice: while the
  // controller lives and again after it has ended.
  std::function<const void*()> registered;
  const void* expected;
};
template <class S>
SeamRow Row(const char* name, platform::engine::Runtime& rt, S& expected) {
  // Both sides become void pointers from the same type S. One flow object can serve several seams,
  // as menuFlow does with four, and each base may sit at its own address; a pointer taken from the
  // whole flow could then differ although the registration is right.
  return {name, [&rt] { return static_cast<const void*>(core::Service<S>::Get(rt)); }, &expected};
}

// Each seam is served by the object of its flow while the controller lives,
// and none is left registered once it ends (a registered seam of a
// destroyed controller would be called into freed memory).
TEST(ConnectionManagerTest, EachSeamIsItsFlowsWhileTheControllerLivesAndIsWithdrawnWithIt) {
  FlowWorld w;
  auto& rt = w.world.runtime;
  ConnectionManager& f = *w.flow;
  const SeamRow seams[] = {
      Row<core::BackendFlowHooks>("BackendFlowHooks", rt, f.recoveryFlow()),
      Row<core::LobbyConfigServices>("LobbyConfigServices", rt, f.signInFlow()),
      Row<core::PlayerDataHooks>("PlayerDataHooks", rt, f.signInFlow()),
      Row<core::PlayerActionFlow>("PlayerActionFlow", rt, f.menuFlow()),
      Row<core::MenuActionFlow>("MenuActionFlow", rt, f.menuFlow()),
      Row<core::MenuTutorialFlow>("MenuTutorialFlow", rt, f.menuFlow()),
      Row<core::ClientFlowServices>("ClientFlowServices", rt, f.menuFlow()),
      Row<core::DeckSelectionFlow>("DeckSelectionFlow", rt, f.matchFlow()),
  };
  for (const auto& seam : seams) EXPECT_EQ(seam.registered(), seam.expected) << seam.name;
  // The lobby client reports to the sign-in flow: a configuration version lands on the controller.
  static_cast<backend::lobby::LobbyFlowHooks&>(f.signInFlow()).SetLobbyDataVersion("v-test");
  EXPECT_EQ(f.signInFlow().lobbyDataVersion, "v-test");
  // Ends the controller, so f must not be used from here on. The loop below asks only the runtime,
  // which is still alive, and leaves the expected addresses alone.
  w.Retire();
  for (const auto& seam : seams) EXPECT_EQ(seam.registered(), nullptr) << seam.name;
}

TEST(ConnectionManagerTest, ApplicationIdsAndFrameRates) {
  // In this table an accepted id is the production id itself or that id with a known suffix joined
  // on without a dot; "com.example.game.test" is therefore refused.
  const std::string production = "com.example.game";
  const std::pair<std::string, std::optional<core::KZEnvironment>> ids[] = {
      {"com.example.game", core::KZEnvironment::PRODUCTION},
      {"com.example.gamestaging", core::KZEnvironment::STAGING},
      {"com.example.gamedevelopment", core::KZEnvironment::DEVELOPMENT},
      {"com.example.gametest", core::KZEnvironment::TEST},
      {"com.example.gameservertest", core::KZEnvironment::SERVER_TEST},
      {"com.example.game.test", std::nullopt},
      {"com.other.game", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [id, environment] : ids) {
    const auto got = EnvironmentFromApplicationId(id, production);
    EXPECT_EQ(got.ok(), environment.has_value()) << id;
    // The value is read only when a result exists and one was expected; a mismatch is already
    // reported by the line above.
    if (got.ok() && environment) { EXPECT_EQ(got.value(), *environment) << id; }
  }
  // An empty id equals an empty production id, yet it must not pass as production.
  EXPECT_FALSE(EnvironmentFromApplicationId("", "").ok());
  // The limit itself still counts as low: at 4000 a rate of 60 comes down to 40, at 4001 it stays
  // 60. The reduction never raises a rate, so 40 at 2000 remains 40.
  EXPECT_EQ(ConnectionManager::TargetFrameRate(4000, 60), 40);
  EXPECT_EQ(ConnectionManager::TargetFrameRate(4001, 60), 60);
  EXPECT_EQ(ConnectionManager::TargetFrameRate(8000, 30), 30);
  EXPECT_EQ(ConnectionManager::TargetFrameRate(2000, 40), 40);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

TEST(DomainTest, TheRootsDomainSwitchMovesEveryApiClientToTheNextAddress) {
  FlowWorld w;
  auto& root = core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
  w.NewController();  // the controller follows the root's domain from its start
  // A reference to the live settings, so the two addresses entered below are the ones the switch
  // chooses from.
  auto& settings = w.world.http->settings;
  settings.IsLocalHost = false;
  settings.environments[static_cast<size_t>(settings.environment)].endpoints = {"https://one.example",
                                                                                "https://two.example"};
  // The call names the address being left, not the one to go to: reporting the first moves the
  // clients to the second.
  root.SetAlternativeDomain(root.DomainIndex(), "https://one.example");
  EXPECT_EQ(w.flow->authApi().endPoint, "https://two.example");
  EXPECT_EQ(w.flow->lobbyApi().endPoint, "https://two.example");
  // A switch reported for a domain already left changes nothing.
  root.SetAlternativeDomain(0, "https://one.example");
  EXPECT_EQ(w.flow->authApi().endPoint, "https://two.example");
  // The root outlives the controller. The call after this has no expectation of its own; it passes
  // by not reaching the controller that has ended.
  w.Retire();
  root.SetAlternativeDomain(root.DomainIndex(), "https://two.example");  // no controller to call
}

}  // namespace
}  // namespace client
