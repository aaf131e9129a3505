#include "client/connection_manager.h"

#include <utility>

#include "client/loading_manager.h"
#include "core/constants.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/main_menu.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"

namespace client {

using platform::task::Task;

namespace {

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
  signInFlow_.loginOptionsPanel = false;
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = recoveryFlow_.forceUpdatePanel = recoveryFlow_.maintenanceModePanel = reconnectButton = false;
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
    if (e.kind == platform::engine::AppEventKind::Pause) recoveryFlow_.OnApplicationPause(e.state);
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
  signInFlow_.EulaAgreed = s.GetInt(core::Constants::EULA_AGREEMENT, 0) == 1;
  IsUserNameSet = s.GetInt(core::Constants::IS_USER_NAME_SET, 0) == 1;
  FirstTutorialMatchFinished = s.GetInt(core::Constants::FIRST_TUTORIAL_MATCH_FINISHED, 0) == 1;
  signInFlow_.lobbyDataVersion = s.GetString(core::Constants::LOBBY_DATA_VERSION, "");
}

bool ConnectionManager::busy() const {
  if (signInFlow_.busy() || recoveryFlow_.busy()) return true;
  if (afterMatchTask_ && !afterMatchTask_->IsCompleted()) return true;
  for (const auto& task : tracked_)
    if (!task.IsCompleted()) return true;
  if (menuLoadTask_ && !menuLoadTask_->IsCompleted()) return true;
  if (ctx_.actions.busy()) return true;
  return false;
}

// ---- Start-up ----

void ConnectionManager::Start() { signInFlow_.Start(); }

LoadingManager& ConnectionManager::Loading() { return LoadingManager::Of(ctx_.runtime); }

// ---- Scenes ----

int ConnectionManager::ActiveScene() const {
  // A controller without registered scenes (a tool, a test) stands on the login scene.
  const int index = ctx_.runtime.scenes().activeSceneIndex();
  return index < 0 ? kLoginScene : index;
}

core::MainMenuServices* ConnectionManager::Menu() const {
  return core::Service<core::MainMenuServices>::Get(ctx_.runtime);
}

Task<void> ConnectionManager::FpsEventAndLoadLoginSceneAsync() {
  auto& scenes = ctx_.runtime.scenes();
  if (scenes.sceneCountInBuildSettings() <= kLoginScene) co_return;
  std::weak_ptr<bool> alive = ctx_.alive;
  auto boot = scenes.LoadSceneAsync(kBootScene);
  co_await AwaitSceneLoad(boot);
  if (alive.expired()) co_return;
  auto login = scenes.LoadSceneAsync(kLoginScene);
  co_await AwaitSceneLoad(login);
}

// ---- The loading screen ----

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

Task<bool> ConnectionManager::StartMenuLoad(bool isLogin) {
  menuLoadTask_ = LoadMainMenuData(isLogin);
  return *menuLoadTask_;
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
