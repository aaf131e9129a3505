// The phone client's flow against a local backend on loopback, headless, on
// the stepped clock (frames cost only their work): launch (boot, version
// gate, sign-in with the stored session, configuration from the cache, the
// menu) to the main menu, and the after-match reload (login, configuration,
// loading scene, menu) to the menu. Reports milliseconds per run; the
// stepped clock stands while a call is in flight, so the time is the
// backend's answers and the client's own work, not a phone's frame pacing.
// Beside them the main menu's own arrival: the menu scene built (strip,
// battle page, popup queue, side icons) through its Initialize and
// ActivateMainMenuCanvas to the popup queue's start.
#include <benchmark/benchmark.h>

#include "client/client_app.h"
#include "client/client_screens.h"
#include "client/loading_manager.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/engine/scene.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace {

struct Client {
  explicit Client(const std::string& folder, const std::string& database)
      : world({.databasePath = database, .dataFolder = folder}) {
    world.auth.reset();
    world.backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    client::ClientAppOptions o;
    o.flow.applicationId = "com.example.gametest";
    o.flow.productionApplicationId = "com.example.game";
    o.flow.dataFolder = world.folder;
    auto flow = [this] { return app ? app->flow() : nullptr; };
    o.buildScene = [this, flow](int scene) {
      if (scene == client::kLoginScene)
        world.runtime.CreateGameObject("LoginScreen")->AddComponent<client::LoginScreen>()->Build(flow);
      if (scene == client::kMainMenuScene)
        world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>()->Build();
    };
    app = std::make_unique<client::ClientApp>(world.runtime, *world.http, std::move(o));
    world.runtime.CreateGameObject("FlowOverlay")->AddComponent<client::FlowOverlay>()->Build(flow);
  }
  ~Client() {
    if (app && app->flow()) world.Wait([&] { return !app->flow()->busy(); });
    app.reset();
  }
  // Runs until the menu shows.
  void UntilMenu(int loads) {
    world.Wait([&] {
      if (client::PressButton("LoginCanvas/LoginOptionsPanel/AnonymousButton")) return false;
      return app->flow() && app->flow()->menuFlow().menuLoads >= loads && !client::LoadingManager::Of(world.runtime).loadingCanvas;
    }, 1.0f / 60);
  }
  test_support::BackendWorld world;
  std::unique_ptr<client::ClientApp> app;
};

void BM_LaunchToMainMenu(benchmark::State& state) {
  const std::string folder = test_support::TempFolder("bench_flow");
  { Client first(folder + "/client", folder + "/backend.sqlite"); first.app->Boot(); first.UntilMenu(1); }  // signs up
  for (auto _ : state) {
    Client c(folder + "/client", folder + "/backend.sqlite");
    c.app->Boot();
    c.UntilMenu(1);
  }
}
BENCHMARK(BM_LaunchToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AfterMatchReloadToMainMenu(benchmark::State& state) {
  const std::string folder = test_support::TempFolder("bench_flow_reload");
  Client c(folder + "/client", folder + "/backend.sqlite");
  c.app->Boot();
  c.UntilMenu(1);
  for (auto _ : state) {
    const int loads = c.app->flow()->menuFlow().menuLoads;
    c.app->flow()->menuFlow().BattleCompleted();
    c.UntilMenu(loads + 1);
  }
}
BENCHMARK(BM_AfterMatchReloadToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MainMenuArrival(benchmark::State& state) {
  platform::engine::RuntimeOptions options;
  options.clock = platform::engine::ClockKind::Stepped;
  options.dataPath = test_support::TempFolder("bench_menu_arrival");
  platform::engine::Runtime runtime(options);
  platform::engine::Runtime::Scope scope(runtime);
  platform::render::HeadlessRenderer renderer(runtime, 1080, 1920);
  platform::ui::EventSystem::Install(runtime);
  for (auto _ : state) {
    auto* shell = runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
    shell->Build();
    shell->Initialize();
    shell->ActivateMainMenuCanvas("");
    state.PauseTiming();
    platform::engine::Object::Destroy(&shell->CanvasRoot().gameObject());
    platform::engine::Object::Destroy(&shell->gameObject());
    runtime.Step(1.0f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainMenuArrival)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
