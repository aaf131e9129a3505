#include "client/client_app.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

#include "client/client_screens.h"
#include "client/matchmaking_port.h"
#include "network/matchmaking/gamelift_client.h"
#include "network/matchmaking/local/matchmaking_stand_in.h"
#include "network/matchmaking/region_latency.h"
#include "menu/shell/ui_manager.h"
#include "client/loading_manager.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/client_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/http/web_request.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace client {
namespace {

using backend::local::TestMode;

// The client's scenes and screens against the local backend, on stepped time.
struct AppWorld {
  explicit AppWorld(std::string applicationId = "com.example.gametest") {
    world.auth.reset();
    world.backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    ClientAppOptions o;
    o.flow.applicationId = applicationId;
    o.flow.productionApplicationId = "com.example.game";
    o.flow.dataFolder = world.folder;
    auto flow = [this] { return app ? app->flow() : nullptr; };
    o.buildScene = [this, flow](int scene) {
      scenesBuilt.push_back(scene);
      // These journeys go to the menu without the tutorial match.
      if (scene == kBootScene) core::ClientManager::Instance()->tutorialEnabled = false;
      if (scene == kLoginScene)
        world.runtime.CreateGameObject("LoginScreen")->AddComponent<LoginScreen>()->Build(flow);
      if (scene == kMainMenuScene) {
        menu::shell::UIManager::BattleActions actions;
        actions.pvp = [this] { ++battles; };
        world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>()->Build(std::move(actions));
      }
    };
    app = std::make_unique<ClientApp>(world.runtime, *world.http, std::move(o));
    world.runtime.CreateGameObject("FlowOverlay")->AddComponent<FlowOverlay>()->Build(flow);
  }
  ~AppWorld() {
    if (app && app->flow()) world.Wait([&] { return !app->flow()->busy(); });
    app.reset();
  }
  void Wait(const std::function<bool()>& done) { world.Wait(done); }
  bool InMenu() {
    return world.runtime.scenes().activeSceneIndex() == kMainMenuScene && IsShown("MainMenuCanvas") &&
           !LoadingManager::Of(world.runtime).loadingCanvas;
  }

  test_support::BackendWorld world;
  std::unique_ptr<ClientApp> app;
  std::vector<int> scenesBuilt;
  int battles = 0;
};

TEST(ClientAppTest, APlayerTapsFromTheLicenceToTheMenu) {
  AppWorld w;
  w.app->Boot();
  auto* root = core::ClientManager::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(root->IsServerClient());
  EXPECT_TRUE(root->initialized());
  w.Wait([&] { return IsShown("LoginCanvas/EulaPanel"); });
  EXPECT_TRUE(LoadingManager::Of(w.world.runtime).loadingCanvas);
  // The loading canvas's tips area: its heading over a tip.
  EXPECT_TRUE(IsShown("LoadingCanvas/Tips"));
  EXPECT_EQ(TextAt("LoadingCanvas/Tips/Heading"), "TIP");
  EXPECT_FALSE(TextAt("LoadingCanvas/Tips/Tip").empty());
  EXPECT_FALSE(PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"));  // not shown yet
  ASSERT_TRUE(PressButton("LoginCanvas/EulaPanel/AcceptButton"));
  w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel"); });
  ASSERT_TRUE(PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"));
  w.Wait([&] { return w.InMenu(); });
  EXPECT_EQ(TextAt("BattlePage/UserName"), "Player");
  EXPECT_FALSE(IsShown("PopupOverlay/ErrorPopup"));
  // The searching view speaks the lobby configuration's matchmaking texts.
  auto& loading = LoadingManager::Of(w.world.runtime);
  loading.EnableMatchMakingPanel(true);
  w.world.runtime.Step(0);
  EXPECT_EQ(TextAt("MatchmakingArea/MatchmakingText"), "Looking for a battle");
  // The searching view brings its own tip; the loading one steps aside.
  EXPECT_FALSE(IsShown("LoadingCanvas/Tips"));
  EXPECT_TRUE(IsShown("MatchmakingArea/TipsArea"));
  // The status line adds its own dots: the configured texts end in none.
  const auto& t = loading.texts;
  for (const std::string& text : {t.reconnectingLocalizedString, t.lookingForBattleLocalizedString, t.lookingCoopLocalizedString,
                                  t.waitingForOpponentLocalizedString, t.matchFoundLocalizedString, t.matchFinishedString})
    EXPECT_TRUE(!text.empty() && std::isalnum(static_cast<unsigned char>(text.back()))) << '"' << text << '"';
  loading.OpenReconnectionAndInfoPanel(InfoState::MatchCancel);
  w.world.runtime.Step(0);
  EXPECT_EQ(TextAt("MatchmakingArea/MatchmakingText"), "The match is over");
  loading.EnableMatchMakingPanel(false);
  EXPECT_TRUE(PressButton("BattlePage/PvpButton"));
  EXPECT_EQ(w.battles, 1);
  // A maintenance countdown holds every battle button and shows on the announcement line.
  w.app->flow()->recoveryFlow().BeforeMaintenanceMode(w.world.nowMs + 600'000);
  EXPECT_EQ(TextAt("BattlePage/Announcement"), "Maintenance in  10 minutes!");
  EXPECT_FALSE(PressButton("BattlePage/PvpButton"));
  EXPECT_FALSE(PressButton("BattlePage/CoopButton"));
  w.app->flow()->recoveryFlow().BeforeMaintenanceMode(0);
  EXPECT_TRUE(PressButton("BattlePage/PvpButton"));
  EXPECT_EQ(w.battles, 2);
  EXPECT_EQ(w.app->controllers(), 1);
  // The new player's data holds the themed event: its scene comes over the menu.
  EXPECT_EQ(w.scenesBuilt, (std::vector<int>{kBootScene, kLoginScene, kBootScene, kMainMenuScene, kThematicLiveOpsScene}));
  // A second boot keeps the one root object.
  EXPECT_EQ(&core::ClientManager::Boot(w.world.runtime, core::AppRole::Client), root);
}

// The player's switches live for the whole run: the menu's MUSIC off before
// any match is stored, the match's music plays silent, and the menu after
// the match still reads it off.
TEST(ClientAppTest, TheMusicSwitchTurnedOffInTheMenuStaysOffThroughAMatch) {
  AppWorld w;
  auto* sound = w.world.runtime.CreateGameObject("AudioManager");
  platform::engine::Object::DontDestroyOnLoad(sound);
  auto* audio = sound->AddComponent<core::AudioManager>();
  w.app->Boot();
  w.Wait([&] { return IsShown("LoginCanvas/EulaPanel"); });
  ASSERT_TRUE(PressButton("LoginCanvas/EulaPanel/AcceptButton"));
  w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel"); });
  ASSERT_TRUE(PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"));
  w.Wait([&] { return w.InMenu(); });
  auto* prefs = core::PrefsManager::Instance();
  ASSERT_NE(prefs, nullptr) << "the menu has no settings before the first match";
  EXPECT_TRUE(prefs->GetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING));  // a fresh install's default
  EXPECT_GT(audio->backgroundMenuMusicAudioSource()->volume(), 0.0f);
  prefs->SetBool(core::PrefsManager::MUSIC_ACTIVE_SETTING, false);
  audio->ToggleMusic();
  w.world.runtime.scenes().LoadScene(kPvpScene);
  w.world.runtime.Step(0.1f);
  audio->PlaySfx("music_battle", core::SFX::BattleLoop);
  EXPECT_EQ(audio->backgroundBattleMusicAudioSource()->volume(), 0.0f);
  w.world.runtime.scenes().LoadScene(kMainMenuScene);
  w.world.runtime.Step(0.1f);
  ASSERT_EQ(core::PrefsManager::Instance(), prefs);
  EXPECT_FALSE(core::PrefsManager::Bool(core::PrefsManager::MUSIC_ACTIVE_SETTING));
  EXPECT_EQ(w.world.runtime.settings().GetInt(core::PrefsManager::MUSIC_ACTIVE_SETTING, 1), 0);
  audio->PlaySfx("music_lobby", core::SFX::MenuLoop);
  EXPECT_EQ(audio->backgroundMenuMusicAudioSource()->volume(), 0.0f);
}

// A screen's text reads as it shows: markup gone, what a no-parse section
// holds kept as typed.
TEST(ScreenTextTest, TextsReadAsTheyShow) {
  test_support::BackendWorld world;
  struct Case {
    std::string set, read;
  };
  const Case cases[] = {{"<b>Merge TD</b>", "Merge TD"},
                        {platform::ui::NoParse("an extra 12 MB <b>now</b>"), "an extra 12 MB <b>now</b>"},
                        {"plain", "plain"}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "ScreenText" + std::to_string(n++);
    platform::ui::CreateUiObject(name)->AddComponent<platform::ui::Text>()->SetText(c.set);
    EXPECT_EQ(TextAt(name), c.read);
  }
}

// The download popup opened over the login scene is on top of it, and its
// text reads as it shows.
TEST(ClientAppTest, TheDownloadPopupIsAboveTheLoginScreen) {
  AppWorld w;
  w.app->Boot();
  w.Wait([&] { return IsShown("LoginCanvas/EulaPanel"); });
  auto* popup = core::AddressableDownloadPopup::Instance();
  ASSERT_NE(popup, nullptr);
  auto open = popup->OpenPopup([] {}, "12 MB");
  ASSERT_TRUE(open.IsCompleted());
  w.world.runtime.Step(0);
  platform::ui::Canvas::ForceUpdateCanvases();
  const std::string path = "LoadingOverlay/AddressableDownloadPopup/Popup";
  platform::ui::RectTransform* button = nullptr;
  for (auto* rt : platform::engine::Object::FindObjectsOfType<platform::ui::RectTransform>())
    if (ObjectPath(rt->gameObject()) == path + "/PopupButton") button = rt;
  ASSERT_NE(button, nullptr);
  const auto hits = platform::ui::EventSystem::Install(w.world.runtime).RaycastAll(button->ScreenRect().center());
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(ObjectPath(*hits.front().gameObject).starts_with(path)) << ObjectPath(*hits.front().gameObject);
  const std::string text = TextAt(path + "/Content");
  EXPECT_NE(text.find("12 MB"), std::string::npos) << text;
  EXPECT_EQ(text.find("noparse"), std::string::npos) << text;
  popup->ClosePopup();
}

TEST(ClientAppTest, ARestartRunsThroughTheBootSceneWithAFreshControllerAndRecovers) {
  AppWorld w;
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.world.backend->SetMode("/api/lobby/all", TestMode::Status500);
  w.app->Boot();
  w.Wait([&] { return PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"); });
  w.Wait([&] { return w.app->restarts() == 1; });
  EXPECT_EQ(w.app->controllers(), 2);
  EXPECT_FALSE(IsShown("PopupOverlay/ErrorPopup"));  // a data error restarts without the popup
  // The backend answers again: the registered player signs in without a tap.
  w.world.backend->SetMode("/api/lobby/all", TestMode::Normal);
  w.Wait([&] { return w.InMenu() || w.app->restarts() > 1; });
  EXPECT_TRUE(w.InMenu());
  EXPECT_GE(w.app->restarts(), 1);
  const std::vector<int> firstScenes(w.scenesBuilt.begin(), w.scenesBuilt.begin() + 4);
  EXPECT_EQ(firstScenes, (std::vector<int>{kBootScene, kLoginScene, kBootScene, kLoginScene}));
  EXPECT_EQ(w.world.backend->CountRequests("/api/auth/account/sign-up/anonymous"), 1u);
}

TEST(ClientAppTest, TheErrorPopupShowsItsMessageAndOneTapRetriesOnce) {
  AppWorld w;
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.world.backend->SetMode("/api/lobby/version/check", TestMode::Status500);
  w.app->Boot();
  w.Wait([&] { return IsShown("PopupOverlay/ErrorPopup"); });
  EXPECT_EQ(TextAt("PopupOverlay/ErrorPopup/Body/Message"),
            "Your user authentication can not be reviewed. Please click to relog.");
  EXPECT_EQ(TextAt("PopupOverlay/ErrorPopup/Body/Button/Label"), "RESTART");
  EXPECT_TRUE(IsShown("LoginCanvas/AuthReconnectButton"));
  // The loading canvas stays under the popup.
  LoadingManager::Of(w.world.runtime).CheckAndSetEnableLoadingCanvas(false);
  EXPECT_TRUE(LoadingManager::Of(w.world.runtime).loadingCanvas);
  w.world.backend->SetMode("/api/lobby/version/check", TestMode::Normal);
  ASSERT_TRUE(PressButton("PopupOverlay/ErrorPopup/Body/Button"));
  EXPECT_FALSE(PressButton("PopupOverlay/ErrorPopup/Body/Button"));
  w.Wait([&] { return IsShown("LoginCanvas/LoginOptionsPanel"); });
  EXPECT_FALSE(IsShown("PopupOverlay/ErrorPopup"));
  EXPECT_EQ(w.world.backend->CountRequests("/api/lobby/version/check"), 2u);
  EXPECT_EQ(w.app->restarts(), 0);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

TEST(ClientAppTest, AnApplicationIdOutsideTheFiveStopsStartUp) {
  AppWorld w("com.example.gamebeta");
  w.app->Boot();
  w.Wait([&] { return w.app->startupFailed(); });
  EXPECT_EQ(w.app->flow(), nullptr);
  EXPECT_TRUE(w.world.runtime.quitRequested());
  EXPECT_EQ(w.world.backend->CountRequests("/api/lobby/version/check"), 0u);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

using network::matchmaking::local::MatchmakingStandIn;
using network::matchmaking::local::MatchmakingStandInOptions;

// An event search whose match scene cannot load (its event is not in the
// controller's table) opens the relog popup while the search waits for an
// opponent; RESTART starts a fresh controller. Each time, the search of the
// old controller goes with the popup: no socket is left to the service, the
// bot match it would later propose (and the failed placement after it)
// reaches nobody, and the phone stays in the menu, not in the popup again.
TEST(ClientAppTest, RestartsAfterAFailedEventSearchEndInTheMenuWithNothingOfTheOldSearch) {
  AppWorld w;
  MatchmakingStandInOptions mm;
  mm.botWaitSeconds = 20;
  mm.allocate = [](const nlohmann::json&) -> std::optional<nlohmann::json> { return std::nullopt; };
  MatchmakingStandIn standIn(mm);
  ASSERT_TRUE(standIn.Start().ok());
  auto& rt = w.world.runtime;
  FlowMatchmakingPort port(rt, [&] { return w.app ? w.app->flow() : nullptr; });
  network::matchmaking::GameliftClientOptions options;
  options.endpoints.test = standIn.Endpoint();
  options.latencyService = std::make_shared<network::matchmaking::LatencyBasedRegionHandler>(
      nullptr, [address = "127.0.0.1:" + std::to_string(standIn.port())](const std::string&) { return address; });
  auto client = std::make_unique<network::matchmaking::GameliftClient>(rt, port, std::move(options));
  port.SetClient(client.get());
  // Steps the phone and the service together, whatever the predicate says.
  auto run = [&](double seconds, const std::function<bool()>& until = [] { return false; }) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (double t = 0; t < seconds && !until() && std::chrono::steady_clock::now() < deadline;) {
      standIn.Tick(rt.time().unscaledTime());
      const float dt = platform::http::ActiveTransfers() > 0 ? 0.0f : 0.1f;
      rt.Step(dt);
      t += dt;
      std::this_thread::yield();
    }
  };

  rt.settings().SetInt("agreedToTermsAndConditions", 1);
  w.app->Boot();
  w.Wait([&] { return PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"); });
  w.Wait([&] { return w.InMenu(); });
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    w.app->flow()->lobbyApi().tables.GameModeRandomKravoEvents.clear();
    core::ClientManager::Instance()->gameModeId = "random_kravo";
    standIn.Tick(rt.time().unscaledTime());
    client->MatchMakingConnect();
    // The socket's round trips take real time: the clock waits for the search to reach the service.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (standIn.Waiting() == 0 && std::chrono::steady_clock::now() < deadline) {
      standIn.Tick(rt.time().unscaledTime());
      rt.Step(0.001f);
      std::this_thread::yield();
    }
    ASSERT_EQ(standIn.Waiting(), 1u);
    run(10, [&] { return IsShown("PopupOverlay/ErrorPopup"); });
    ASSERT_TRUE(IsShown("PopupOverlay/ErrorPopup"));
    ASSERT_TRUE(PressButton("PopupOverlay/ErrorPopup/Body/Button"));
    run(20, [&] { return w.app->restarts() == round && w.InMenu(); });
    ASSERT_TRUE(w.InMenu());
    // Past the bot wait: a search still open would be proposed its match now.
    run(30);
    EXPECT_TRUE(w.InMenu());
    EXPECT_FALSE(IsShown("PopupOverlay/ErrorPopup"));
    EXPECT_EQ(standIn.OpenConnections(), 0u);
    EXPECT_TRUE(standIn.Allocations().empty());
    EXPECT_TRUE(client->NewMatchmakingAvailable());
    EXPECT_TRUE(core::ClientManager::Instance()->gameModeId.empty());
  }
  EXPECT_EQ(w.app->restarts(), 3);
  client.reset();
  standIn.Stop();
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// The unable-to-connect popup's RESTART, round after round and for each of
// the relogs it can carry: every time a fresh controller takes the player
// back to the menu and the popup stays closed, with a backend call that was
// still waiting for its answer when RESTART was tapped.
TEST(ClientAppTest, RestartsFromTheUnableToConnectPopupComeBackToTheMenuRoundAfterRound) {
  using Action = core::PredefinedActionTypes;
  AppWorld w;
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.app->Boot();
  w.Wait([&] { return PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton"); });
  w.Wait([&] { return w.InMenu(); });
  int restarts = 0;
  for (const Action action : {Action::Relog, Action::ErrorRelog, Action::InternetConnectionLostRelog}) {
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(action) << ", round " << round);
      const size_t updates = w.world.backend->CountRequests("/api/user/update");
      w.world.backend->SetMode("/api/user/update", TestMode::Hold);
      w.app->flow()->actions().SaveAvatarIndex();
      w.Wait([&] { return w.world.backend->CountRequests("/api/user/update") > updates; });
      w.app->flow()->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, action, true, false);
      w.world.runtime.Step(0.05f);
      ASSERT_TRUE(IsShown("PopupOverlay/ErrorPopup"));
      EXPECT_EQ(TextAt("PopupOverlay/ErrorPopup/Body/Message"),
                "Unable to connect to the server. Please check your internet connection and click to relog.");
      ASSERT_TRUE(PressButton("PopupOverlay/ErrorPopup/Body/Button"));
      for (int i = 0; i < 10; ++i) w.world.runtime.Step(0.05f);
      w.world.backend->SetMode("/api/user/update", TestMode::Normal);
      w.world.backend->ReleaseHeld();
      w.Wait([&] { return w.app->restarts() == restarts + 1 && w.InMenu(); });
      ++restarts;
      for (int i = 0; i < 20; ++i) w.world.runtime.Step(0.05f);
      EXPECT_TRUE(w.InMenu());
      EXPECT_FALSE(IsShown("PopupOverlay/ErrorPopup"));
    }
  }
  EXPECT_EQ(w.app->restarts(), 6);
}

}  // namespace
}  // namespace client
