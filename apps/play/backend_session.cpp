#include "apps/play/backend_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "backend/http/auth_api_manager.h"
#include "backend/http/gateway_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/local/local_backend.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "backend/user/user_api_manager.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"

namespace play {

namespace {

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
  std::filesystem::create_directories(options.dataFolder);

  std::unique_ptr<backend::local::LocalBackend> embedded;
  std::string address = options.backendUrl;
  if (address.empty()) {
    backend::local::LocalBackendOptions b;
    b.databasePath = options.dataFolder + "/backend.sqlite";
    b.phoneKeys = settings.environments[3].phoneKeys;
    b.serverKeys = settings.environments[3].serverKeys;
    b.playerFixture = options.playerFixture;
    embedded = std::make_unique<backend::local::LocalBackend>(b);
    if (!options.lobbyDocument.empty()) embedded->SetLobbyDocumentFile(options.lobbyDocument);
    address = embedded->base();
  }
  if (address.starts_with("http://")) {
    settings.IsLocalHost = true;  // plain HTTP: a local backend
    settings.LOCAL_TEST_ENDPOINT = address;
  } else {
    settings.environments[3].endpoints = {address};
  }
  if (auto valid = settings.Validate(); !valid.ok()) return valid.error();

  platform::engine::RuntimeOptions runtimeOptions;
  runtimeOptions.clock = platform::engine::ClockKind::Real;
  runtimeOptions.dataPath = options.dataFolder;
  runtimeOptions.targetFrameRate = 60;
  BackendSessionResult result;
  result.backend = address;
  {
    platform::engine::Runtime runtime(runtimeOptions);
    platform::engine::Runtime::Scope scope(runtime);
    // The client's start-up: the login and renewal bodies carry the chosen language.
    core::LocalizationManager::InitLocalizationManager();
    auto* user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    auto& http = backend::http::HTTPManager::Create(runtime, settings);
    backend::http::AuthAPIManager auth(http);
    backend::http::GatewayAPIManager gateway(http);

    bool ready = false;
    if (!user->RefreshToken().empty()) {
      auto renewal = auth.RefreshToken();
      if (!RunUntil(runtime, renewal, options.timeoutSeconds)) return platform::Error{"backend", "the renewal timed out"};
      ready = renewal.Result();
    }
    if (!ready) {
      auto signUp = auth.SignUpAnonymously();
      if (!RunUntil(runtime, signUp, options.timeoutSeconds)) return platform::Error{"backend", "the sign-up timed out"};
      if (!signUp.Result()) return platform::Error{"backend", "the backend at " + address + " refused the sign-up"};
      result.signedUp = true;
    }
    result.userId = user->UserID();
    auto log = gateway.SendEventLog({core::EventLogLevel::Info, core::EventLogType::None, "PlaySession",
                                     result.signedUp ? "signed up" : "renewed", "", "", "", ""});
    result.logged = RunUntil(runtime, log, options.timeoutSeconds) && log.Result();

    backend::user::UserAPIManager userApi(http);
    auto login = userApi.UserLogin(true);
    if (RunUntil(runtime, login, options.timeoutSeconds) && login.Result() == true) {
      const size_t selected = static_cast<size_t>(std::clamp(user->SelectedDeckIndex, 0, 4));
      const auto& deck = user->ConnectionDecks[selected];
      result.player = PlayerSummary{user->UserName, user->Gold, user->Gem, user->Trophy, deck.hero, deck.units};
    }

    // The configuration, beside the login: the stored version asks the
    // backend whether the cached copy is current.
    backend::lobby::LobbyAPIManager lobby(http, runtime.settings(), options.dataFolder);
    lobby.lobbyData.LobbyDataLoadTask = lobby.lobbyData.LoadLobbyDataAsync();
    const std::string version = runtime.settings().GetString(core::Constants::LOBBY_DATA_VERSION, "");
    auto download = lobby.GetAllLobbyData(version);
    if (RunUntil(runtime, download, options.timeoutSeconds) && !download.IsFaulted() && download.Result() &&
        lobby.document()) {
      BackendSessionResult::Lobby applied;
      applied.fromCache = lobby.appliedFromCache;
      applied.version = runtime.settings().GetString(core::Constants::LOBBY_DATA_VERSION, "");
      applied.document = *lobby.document();
      applied.tables = std::make_shared<backend::lobby::LobbyTables>(std::move(lobby.tables));
      result.lobby = std::move(applied);
    }
  }
  platform::http::WaitForWorkers(5.0);
  return result;
}

}  // namespace play
