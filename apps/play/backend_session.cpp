/*
 * Runs one headless sign-in against a backend, either the one at the given URL or one embedded in
 * this process, and returns what the client then holds. The settings are pointed at the address
 * and validated first. Then a real-time runtime is stepped frame by frame while the connection
 * controller signs in, restarting as often as allowed. Player, lobby and menu data are copied into
 * the result before the controller and runtime go away.
 */
#include "apps/play/backend_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "backend/http/gateway_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/local/local_backend.h"
#include "client/connection_manager.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "backend/user/user_api_manager.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"

namespace play {

namespace {

// Steps frames until the task completes or the time is up. The deadline is checked between frames,
// so one long frame can overrun it. After false the task is still unfinished and its result must
// not be read.
template <class T>
bool RunUntil(platform::engine::Runtime& runtime, const platform::task::Task<T>& task, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!task.IsCompleted()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    runtime.RunFrame();
  }
  return true;
}

}  // namespace

platform::Result<BackendSessionResult> RunBackendSession(const BackendSessionOptions& options) {
  auto loaded = backend::http::BackendSettings::Load(options.settingsFile);
  if (!loaded.ok()) return loaded.error();
  auto settings = std::move(loaded).value();
  settings.environment = core::KZEnvironment::TEST;
  // Comes before the embedded backend is built, whose database file lies in this folder.
  std::filesystem::create_directories(options.dataFolder);

  // Declared outside the runtime's block so that an embedded backend outlives the runtime and the
  // wait for HTTP workers at the end.
  std::unique_ptr<backend::local::LocalBackend> embedded;
  std::string address = options.backendUrl;
  if (address.empty()) {
    // The keys as every program's backend has them; the fixture and lobby document as given.
    auto b = backend::local::ProgramOptions(settings, "data");
    b.databasePath = options.dataFolder + "/backend.sqlite";
    b.playerFixture = options.playerFixture;
    embedded = std::make_unique<backend::local::LocalBackend>(b);
    if (!options.lobbyDocument.empty()) embedded->SetLobbyDocumentFile(options.lobbyDocument);
    address = embedded->base();
  }
  if (address.starts_with("http://")) {
    settings.IsLocalHost = true;  // plain HTTP: a local backend
    settings.LOCAL_TEST_ENDPOINT = address;
    // The A/B configuration service is the local backend's stand-in too.
    for (auto& env : settings.environments) env.orvaneConfigEndpoint = address + "/config";
  } else {
    settings.environments[3].endpoints = {address};
  }
  // Validated only now, so that the check covers the address just written in.
  if (auto valid = settings.Validate(); !valid.ok()) return valid.error();

  platform::engine::RuntimeOptions runtimeOptions;
  runtimeOptions.clock = platform::engine::ClockKind::Real;
  runtimeOptions.dataPath = options.dataFolder;
  runtimeOptions.targetFrameRate = 60;
  BackendSessionResult result;
  result.backend = address;
  {
    // The inner block ends the runtime before the final wait for workers; whatever the caller
    // needs has to be in result by then.
    platform::engine::Runtime runtime(runtimeOptions);
    platform::engine::Runtime::Scope scope(runtime);
    // The client's start-up: the login and renewal bodies carry the chosen language.
    core::LocalizationManager::InitLocalizationManager();
    auto* user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    auto& http = backend::http::HTTPManager::Create(runtime, settings);
    backend::http::GatewayAPIManager gateway(http);

    // The flow controller's start-up: the version gate, then sign-in for a
    // registered player or the options panel, whose anonymous button this
    // headless run taps; a relog restarts with a fresh controller.
    client::ConnectionManagerOptions flowOptions;
    flowOptions.applicationId = options.applicationId;
    flowOptions.productionApplicationId = options.productionApplicationId;
    flowOptions.dataFolder = options.dataFolder;
    // One deadline covers all the sign-in attempts and the waits between them; a restart does not
    // renew it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
    std::unique_ptr<client::ConnectionManager> flow;
    // The first pass is not a restart: with maxRestarts 2, passes 0, 1 and 2 run, and start 3
    // returns the error.
    for (int start = 0; !flow || !flow->signInFlow().signedIn(); ++start) {
      if (start > options.maxRestarts) return platform::Error{"backend", "sign-in kept failing after restarts"};
      // The old controller is destroyed before its successor is created, so the two never exist
      // together.
      flow.reset();
      auto created = client::ConnectionManager::Create(runtime, http, flowOptions);
      if (!created.ok()) return created.error();
      flow = std::move(created).value();
      flow->Start();
      if (flow->signInFlow().EulaPanel) flow->signInFlow().AcceptEULAOnClick();  // the player accepts the licence
      while (!flow->signInFlow().signedIn() && !flow->restartRequested()) {
        if (std::chrono::steady_clock::now() > deadline) return platform::Error{"backend", "the sign-in timed out"};
        if (flow->signInFlow().loginOptionsPanel) {
          flow->signInFlow().AnonymousLogin();
          // Stays set through later restarts, so a run that signed up and then restarted still
          // reports a sign-up.
          result.signedUp = true;
        }
        // Nobody can answer a panel or popup in this run, so each of these states ends it with an
        // error instead of waiting for the deadline.
        if (flow->recoveryFlow().forceUpdatePanel) return platform::Error{"backend", "the backend asks for a newer client"};
        if (flow->recoveryFlow().maintenanceModePanel) return platform::Error{"backend", "the backend is in maintenance"};
        if (flow->errorHandler().CheckIfErrorPopupIsActive()) {
          return platform::Error{"backend", "the backend at " + address + " failed: " +
                                                flow->errorHandler().contentText()};
        }
        runtime.RunFrame();
      }
      if (flow->restartRequested()) ++result.restarts;
      // The restart waits for the controller's calls in flight to end.
      while (flow->busy()) {
        if (std::chrono::steady_clock::now() > deadline) return platform::Error{"backend", "the restart timed out"};
        runtime.RunFrame();
      }
    }
    result.userId = user->UserID();
    auto log = gateway.SendEventLog({core::EventLogLevel::Info, core::EventLogType::None, "PlaySession",
                                     result.signedUp ? "signed up" : "renewed", "", "", "", ""});
    // The log call gets a fresh time limit of its own. Result() is read only when the task
    // completed, and a failure here shows in result.logged without failing the session.
    result.logged = RunUntil(runtime, log, options.timeoutSeconds) && log.Result();

    // Keeps the index within the five decks read here: -1 becomes 0 and 7 becomes 4.
    const size_t selected = static_cast<size_t>(std::clamp(user->SelectedDeckIndex, 0, 4));
    const auto& deck = user->ConnectionDecks[selected];
    result.player = PlayerSummary{user->UserName, user->Gold, user->Gem, user->Trophy, deck.hero, deck.units};

    auto& lobby = flow->lobbyApi();
    // Without a lobby document result.lobby stays unset, which tells the caller that none was
    // applied.
    if (lobby.document()) {
      BackendSessionResult::Lobby applied;
      applied.fromCache = lobby.appliedFromCache;
      applied.version = runtime.settings().GetString(core::Constants::LOBBY_DATA_VERSION, "");
      applied.document = *lobby.document();
      // Moved out rather than copied, as the controller that owns the tables is about to be
      // destroyed; lobby.tables must not be used after this.
      applied.tables = std::make_shared<backend::lobby::LobbyTables>(std::move(lobby.tables));
      result.lobby = std::move(applied);
    }
    result.pvpButton = flow->menuFlow().pvpActiveConfig;
  }
  platform::http::WaitForWorkers(5.0);
  return result;
}

}  // namespace play
