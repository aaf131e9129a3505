#include "client/connection_manager.h"

#include <chrono>
#include <utility>

#include "battle/screen/tutorial_menu.h"
#include "client/loading_manager.h"
#include "core/assets/audio_manager.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/device_services.h"
#include "core/services/main_menu.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

int64_t EpochMs(const platform::engine::Runtime& runtime) { return runtime.EpochMilliseconds(); }

// Registers `flow` as the seam I through `seams`, a handle that does not own
// the controller: the registration lapses when the handle is dropped.
template <typename I>
void ProvideFlow(const platform::engine::Runtime& runtime, const std::shared_ptr<void>& seams, I& flow) {
  core::Service<I>::Provide(runtime, std::shared_ptr<I>(seams, &flow));
}

}  // namespace

#ifndef MTD_AD_SDK_KEY
#error "the build sets the ad SDK's key (MTD_AD_SDK_KEY)"
#endif

std::string DefaultAdSdkKey() { return MTD_AD_SDK_KEY; }

platform::Result<core::KZEnvironment> EnvironmentFromApplicationId(const std::string& applicationId,
                                                                   const std::string& productionId) {
  static constexpr std::pair<std::string_view, core::KZEnvironment> kSuffixes[] = {
      {"", core::KZEnvironment::PRODUCTION},
      {"staging", core::KZEnvironment::STAGING},
      {"development", core::KZEnvironment::DEVELOPMENT},
      {"test", core::KZEnvironment::TEST},
      {"servertest", core::KZEnvironment::SERVER_TEST},
  };
  if (!productionId.empty()) {
    for (const auto& [suffix, environment] : kSuffixes) {
      if (applicationId == productionId + std::string(suffix)) return environment;
    }
  }
  return platform::Error{"client", "application id out of range: \"" + applicationId + "\""};
}

int32_t ConnectionManager::TargetFrameRate(int64_t memoryMb, int32_t refreshRate) {
  const int32_t target = memoryMb > 4000 ? 60 : 40;
  return refreshRate < target ? 30 : target;
}

bool ConnectionManager::CheckIfMaintenanceOrForceUpdate(const nlohmann::json& token) {
  return token.is_string() && (token == "maintenance" || token == "forceUpdate");
}

platform::Result<std::unique_ptr<ConnectionManager>> ConnectionManager::Create(platform::engine::Runtime& runtime,
                                                                               backend::http::HTTPManager& http,
                                                                               ConnectionManagerOptions options) {
  auto environment = EnvironmentFromApplicationId(options.applicationId, options.productionApplicationId);
  if (!environment.ok()) return environment.error();
  return std::unique_ptr<ConnectionManager>(
      new ConnectionManager(runtime, http, std::move(options), environment.value()));
}

ConnectionManager::ConnectionManager(platform::engine::Runtime& runtime, backend::http::HTTPManager& http,
                                     ConnectionManagerOptions options, core::KZEnvironment environment)
    : ctx_(runtime, http, std::move(options), environment, &signInFlow_),
      targetFrameRate_(TargetFrameRate(ctx_.options.deviceMemoryMb, ctx_.options.screenRefreshRate)) {
  // The flows' seams are held through a handle that does not own the
  // controller; they lapse when it is destroyed.
  seams_ = std::shared_ptr<void>(this, [](void*) {});
  ProvideFlow<core::BackendFlowHooks>(ctx_.runtime, seams_, recoveryFlow_);
  ProvideFlow<core::LobbyConfigServices>(ctx_.runtime, seams_, signInFlow_);
  Funnel(1);
  // The login scene's panels at creation.
  loginOptionsPanel = false;
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = forceUpdatePanel = maintenanceModePanel = reconnectButton = false;
  GetPrefs();
  SetDeviceRegionAndLanguage();
  // The configuration's disk cache: the root object's boot read when one is
  // pending, else read now, while the gate runs.
  if (ctx_.options.pendingLobbyRead) {
    ctx_.lobby.lobbyData.LobbyDataLoadTask = std::move(*ctx_.options.pendingLobbyRead);
    ctx_.options.pendingLobbyRead.reset();
  } else {
    ctx_.lobby.lobbyData.LobbyDataLoadTask = ctx_.lobby.lobbyData.LoadLobbyDataAsync();
  }
  // Named timers and delayed calls live on their own object, which ends with the controller.
  auto* timerObject = ctx_.runtime.CreateGameObject("ConnectionManager");
  platform::engine::Object::DontDestroyOnLoad(timerObject);
  ctx_.timers = timerObject->AddComponent<FlowTimers>();
  ProvideFlow<core::PlayerActionFlow>(ctx_.runtime, seams_, menuFlow_);
  ProvideFlow<core::MenuActionFlow>(ctx_.runtime, seams_, menuFlow_);
  ProvideFlow<core::PlayerDataHooks>(ctx_.runtime, seams_, signInFlow_);
  ProvideFlow<core::DeckSelectionFlow>(ctx_.runtime, seams_, matchFlow_);
  ProvideFlow<core::MenuTutorialFlow>(ctx_.runtime, seams_, menuFlow_);
  ProvideFlow<core::ClientFlowServices>(ctx_.runtime, seams_, menuFlow_);
  if (auto* root = core::ClientManager::Instance()) root->onDomainChanged = [this] { SetDomain(); };
  pauseSubscription_ = ctx_.runtime.appEvents().Subscribe([this](const platform::engine::AppEvent& e) {
    if (e.kind == platform::engine::AppEventKind::Pause) OnApplicationPause(e.state);
  });
}

ConnectionManager::~ConnectionManager() {
  *ctx_.alive = false;
  // The asset handler outlives the controller: it must not call back into it.
  if (platform::engine::Runtime::Current() == &ctx_.runtime) {
    auto& assets = core::AddressableHandler::S();
    if (assets.contentData == &contentPorts_) assets.contentData = nullptr;
    if (assets.loadingScreen == &contentPorts_) assets.loadingScreen = nullptr;
  }
  ctx_.runtime.appEvents().Unsubscribe(pauseSubscription_);
  if (auto* root = core::ClientManager::Instance()) root->onDomainChanged = nullptr;
  ctx_.timers->CancelInvoke();
  platform::engine::Object::Destroy(&ctx_.timers->gameObject());
  core::Service<core::PlayerActionFlow>::Withdraw(ctx_.runtime, &menuFlow_);
  core::Service<core::MenuActionFlow>::Withdraw(ctx_.runtime, &menuFlow_);
  core::Service<core::PlayerDataHooks>::Withdraw(ctx_.runtime, &signInFlow_);
  core::Service<core::DeckSelectionFlow>::Withdraw(ctx_.runtime, &matchFlow_);
  core::Service<core::MenuTutorialFlow>::Withdraw(ctx_.runtime, &menuFlow_);
  core::Service<core::ClientFlowServices>::Withdraw(ctx_.runtime, &menuFlow_);
  core::Service<core::BackendFlowHooks>::Withdraw(ctx_.runtime, &recoveryFlow_);
  core::Service<core::LobbyConfigServices>::Withdraw(ctx_.runtime, &signInFlow_);
  seams_.reset();
}

void ConnectionManager::GetPrefs() {
  if (auto* prefs = core::PrefsManager::Instance()) prefs->GetPrefs();
  const auto& s = ctx_.runtime.settings();
  IsTutorialFinished = s.GetInt(core::Constants::TUTORIAL_FINISHED, 0) == 1;
  EulaAgreed = s.GetInt(core::Constants::EULA_AGREEMENT, 0) == 1;
  IsUserNameSet = s.GetInt(core::Constants::IS_USER_NAME_SET, 0) == 1;
  FirstTutorialMatchFinished = s.GetInt(core::Constants::FIRST_TUTORIAL_MATCH_FINISHED, 0) == 1;
  lobbyDataVersion = s.GetString(core::Constants::LOBBY_DATA_VERSION, "");
}

bool ConnectionManager::busy() const {
  for (const auto* task : {&secondPartTask_, &authTask_, &signInTask_, &afterMatchTask_, &relogTask_,
                           &maintenanceTask_}) {
    if (*task && !(*task)->IsCompleted()) return true;
  }
  for (const auto& task : tracked_)
    if (!task.IsCompleted()) return true;
  if (menuLoadTask_ && !menuLoadTask_->IsCompleted()) return true;
  if (ctx_.actions.busy()) return true;
  return initialAuthCheckTask_ && !initialAuthCheckTask_->IsCompleted();
}

// ---- Start-up ----

void ConnectionManager::Start() {
  InitialFunctionsFirstPart(EulaAgreed);
  if (!EulaAgreed) {
    Loading().EnableLogo(true);
    Loading().EnableLoadingCanvas(true);
    EulaPanel = true;
    Funnel(6);
  }
}

LoadingManager& ConnectionManager::Loading() { return LoadingManager::Of(ctx_.runtime); }

void ConnectionManager::InitialFunctionsFirstPart(bool eulaAgreed) {
  Funnel(2);
  initialAuthCheckTask_ = ctx_.auth.AuthCheck();  // runs while the licence panel shows
  // The device's A/B categories are fetched meanwhile; a configuration
  // applied after they landed takes its A/B section.
  Track(SetABCategory());
  Funnel(eulaAgreed ? 5 : 4);
  if (eulaAgreed) secondPartTask_ = InitialFunctionsSecondPart();
}

void ConnectionManager::AcceptEULAOnClick() {
  if (!EulaPanel) return;
  Funnel(7);
  EulaPanel = false;
  // The terms panel owns the acceptance (funnel step 8, the click, the flag
  // and the stored key); this button only hands it over.
  struct Terms : core::TermsFlow {
    ConnectionManager& flow;
    explicit Terms(ConnectionManager& f) : flow(f) {}
    void SetEulaAgreed(bool agreed) override { flow.EulaAgreed = agreed; }
    void FunnelStep(int32_t step) override { flow.Funnel(step); }
    void PlayMenuSound(const std::string& sound, float volume) override {
      if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(sound, core::SFX::Menu, volume);
    }
    void OpenExternalUrl(const std::string& url) override {
      flow.OpenURL(url);
    }
  } terms(*this);
  platform::engine::GameObject* panel = ctx_.runtime.CreateGameObject("TermsAndConditions");
  panel->AddComponent<battle::screen::TermsAndConditions>(&terms)->AgreeToEULA();
  platform::engine::Object::Destroy(panel);
  secondPartTask_ = InitialFunctionsSecondPart();
}

Task<void> ConnectionManager::InitialFunctionsSecondPart() {
  if (secondPartStarted_ || !initialAuthCheckTask_) co_return;
  secondPartStarted_ = true;
  std::weak_ptr<bool> alive = ctx_.alive;
  loadingProgressBar = true;
  Funnel(9);
  // This platform has no tracking-permission explanation screen to take down
  // once the SDK runs.
  if (auto* sdk = core::Service<core::AdSdk>::Get(ctx_.runtime); sdk && !sdk->IsInitialized()) InitializeMaxSdk();
  auto gate = *initialAuthCheckTask_;
  const bool passed = co_await gate;
  if (alive.expired() || !passed) co_return;  // the gate showed its popup or screen
  auto* user = core::User::Instance();
  if (user && user->RegisteredUser()) {
    Funnel(11);
    UserSignAndLoadMainMenuFromStart();
  } else {
    ShowLoginOptionsPanel();
  }
}

Task<bool> ConnectionManager::AuthVersionCheck() {
  std::weak_ptr<bool> alive = ctx_.alive;
  auto check = ctx_.lobby.VersionCheck();
  const std::optional<nlohmann::json> answer = co_await check;
  if (alive.expired()) co_return false;
  if (!answer) {
    platform::log::Warn("Auth Version Check Failed!");
    reconnectButton = false;
    authReconnectButton = true;
    Loading().EnableMatchmakingParent(false);
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "AuthVersionCheck", "error!");
    errorHandler_.OpenErrorPopUp(core::ErrorTypes::AuthVersionCheck, [this] { OnAuthReconectPressed(); });
    co_return false;
  }
  if (CheckIfMaintenanceOrForceUpdate(*answer)) {
    platform::log::Info("Maintenance or Force Update!");
    reconnectButton = false;
    co_return false;
  }
  platform::log::Info("Auth Version Check Success!");
  co_return true;
}

void ConnectionManager::OnAuthReconectPressed() {
  Funnel(12);
  authReconnectButton = false;
  authTask_ = ctx_.auth.AuthCheckAndLoginOnReconnect();
}

void ConnectionManager::InitializeMaxSdk() {
  auto* sdk = core::Service<core::AdSdk>::Get(ctx_.runtime);
  if (!sdk) return;
  sdk->SetSdkKey(ctx_.options.adSdkKey);
  sdk->InitializeSdk([] {});
  if (auto* tracking = core::Service<core::TrackingPermission>::Get(ctx_.runtime)) tracking->RequestAuthorization();
  maxSDKInitialized = true;
}

void ConnectionManager::ShowLoginOptionsPanel() {
  GetPrefs();
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = false;
  appleLoginPanel = false;
  loginOptionsPanel = true;
  Funnel(10);
}

void ConnectionManager::AnonymousLogin() { LoginWith(core::LoginProvider::Anonymous); }

void ConnectionManager::LoginWith(core::LoginProvider provider) {
  if (!loginOptionsPanel) return;
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx("click", core::SFX::Menu, 0.2f);
  loginOptionsPanel = false;
  loadingProgressBar = true;
  authTask_ = ctx_.auth.LoginWith(provider, true);
}

void ConnectionManager::ExpressLoginWith(core::LoginProvider provider) {
  if (signingIn_ || (authTask_ && !authTask_->IsCompleted())) {
    platform::log::Warn("sign-in: a login is running; the express login is ignored");
    return;
  }
  authTask_ = ctx_.auth.ExpressLoginWith(provider, true);
}

// ---- Sign-in ----

void ConnectionManager::UserSignAndLoadMainMenuFromStart() {
  if (signingIn_) {
    platform::log::Warn("sign-in: already running; the second request is ignored");
    return;
  }
  signInTask_ = SignIn();
}

Task<void> ConnectionManager::SignIn() {
  signingIn_ = true;
  std::weak_ptr<bool> alive = ctx_.alive;
  errorHandler_.Clear();
  errorHandler_.isErrorProcessOngoing = false;
  Funnel(13);
  loginOptionsPanel = authReconnectButton = reconnectButton = false;
  loadingProgressBar = true;
  const int64_t start = EpochMs(ctx_.runtime);
  if (!appOpenSend) openingTime = start;
  UpdateLoadingProgressFromStart(40, "Checking for updates...");
  platform::log::Info("Getting Lobby & User Data from Server!");
  auto login = ctx_.user.UserLogin(true);
  auto lobby = GetAllLobbyData();
  auto loading = LoadLoadingSceneAsync();
  const nlohmann::json loggedIn = co_await login;
  const bool lobbyApplied = co_await lobby;
  const bool loaded = co_await loading;
  if (alive.expired()) co_return;
  signingIn_ = false;
  const bool maintenance = CheckIfMaintenanceOrForceUpdate(loggedIn);
  if (loggedIn != true || !lobbyApplied || !loaded) {
    Funnel(24);
    if (maintenance) Funnel(25);
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                  "User&Lobby get error after: " + std::to_string(EpochMs(ctx_.runtime) - start));
    if (!maintenance) {
      errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError,
                                                       core::PredefinedActionTypes::Relog, true, false);
    }
    co_return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "User&LobbyData data ready in " + std::to_string(EpochMs(ctx_.runtime) - start));
  Funnel(26);
  // The ad SDK started with the second start-up functions; its funnel step
  // is the sign-in's, after the login and the lobby data.
  if (maxSDKInitialized) Funnel(27);
  GooglePlayInstallReferrerData();
  signedIn_ = true;
  menuLoadTask_ = LoadMainMenuData(true);
  const bool menuLoaded = co_await *menuLoadTask_;
  if (alive.expired()) co_return;
  if (menuLoaded) {
    Funnel(48);
    ReportEmojiMapStep();
    if (auto* analytics = core::Service<core::AnalyticsClient>::Get(ctx_.runtime)) analytics->TrySendOrvaneUserData();
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                  "Everything finished after " + std::to_string(EpochMs(ctx_.runtime) - start));
    co_return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Warning, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "Error after " + std::to_string(EpochMs(ctx_.runtime) - start));
  Funnel(47);
  KillFirstLoadTimeout();
  errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog,
                                                   true, false);
}

Task<bool> ConnectionManager::GetAllLobbyData() {
  std::weak_ptr<bool> alive = ctx_.alive;
  ReportIdHandover();
  Funnel(21);
  const int64_t start = EpochMs(ctx_.runtime);
  auto download = ctx_.lobby.GetAllLobbyData(lobbyDataVersion);
  bool applied = false;
  try {
    applied = co_await download;
  } catch (const std::exception& e) {
    platform::log::Error("lobby data: {}", e.what());
  }
  if (alive.expired()) co_return false;
  if (!applied) {
    Funnel(22);
    platform::log::Error("No Lobby Data from server!");
    co_return false;
  }
  if (const auto& t = ctx_.lobby.tables.matchmakingTexts)
    LoadingManager::Of(ctx_.runtime).SetMatchmakingTexts(*t);
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LobbyData",
                                "lobby data ready in " + std::to_string(EpochMs(ctx_.runtime) - start));
  Funnel(23);
  platform::log::Info("Lobby Data ready!");
  co_return true;
}

void ConnectionManager::UpdateLoadingProgressFromStart(int toPercentage, std::string statusString) {
  loadingPercentage = toPercentage;
  loadingStatus = std::move(statusString);
}

// ---- Hooks ----

void ConnectionManager::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType,
                                                           core::PredefinedActionTypes action, bool loadFromStart,
                                                           bool clearAll) {
  errorHandler_.OpenErrorPopUpWithPredefinedAction(errorType, action, loadFromStart, clearAll);
}

void ConnectionManager::SetTestServerEnvironment() {
  platform::log::Warn("the backend asks for the test environment; this client stays on its own");
  CheckAppAndServerEnvironment();
}

void ConnectionManager::Track(Task<void> task) {
  std::erase_if(tracked_, [](const Task<void>& t) { return t.IsCompleted(); });
  if (!task.IsCompleted()) tracked_.push_back(std::move(task));
}

}  // namespace client

namespace client {

void ConnectionManager::SetUserNameAndUpdateUI(const std::string& userName) {
  if (auto* user = core::User::Instance()) user->UserName = userName;
  if (auto* menu = core::Service<core::MainMenuServices>::Get(ctx_.runtime)) menu->SetUserName(userName);
}

void ConnectionManager::SetUserNameSet() {
  IsUserNameSet = true;
  ctx_.runtime.settings().SetInt(core::Constants::IS_USER_NAME_SET, 1);
}

}  // namespace client
