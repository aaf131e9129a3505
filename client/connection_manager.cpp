/*
 * Builds the controller that takes the client from start-up to the menu and matches, and gives its
 * four flows common ground: scene loads, loading state, tokens and tracked tasks. Construction
 * registers the flows as services, reads the stored flags, starts or adopts the configuration read
 * and creates the timers; Start then hands control to the sign-in flow. The destructor undoes the
 * registrations while the flows still exist. Coroutines that use the controller after a wait watch
 * ctx_.alive and stop once it has expired.
 */
#include "client/connection_manager.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "client/loading_manager.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/client_reporting.h"
#include "core/services/main_menu.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"
#include "platform/task/awaitables.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

// Registers `flow` as the seam I through `seams`, a handle that does not own
// the controller: the registration lapses when the handle is dropped.
template <typename I>
void ProvideFlow(const platform::engine::Runtime& runtime, const std::shared_ptr<void>& seams, I& flow) {
  // The aliasing constructor shares the use count of seams while pointing at the flow, so a
  // service can hold the pointer without ever deleting the flow, a member of the controller.
  core::Service<I>::Provide(runtime, std::shared_ptr<I>(seams, &flow));
}

std::string FormatNumber(double value, int decimals) {
  // en-US: thousands separated by commas.
  std::string digits = fmt::format("{:.{}f}", value, decimals);
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point == std::string::npos ? digits.size() : point);
  const std::string fraction = point == std::string::npos ? "" : digits.substr(point);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one at
    // index 1 (6 left) and index 4 (3 left), giving 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped + fraction;
}

}  // namespace

// Picks the largest unit that keeps the number at 1 or above, but moves up one when it would read
// 1000 or more: 1536 with 1 decimal gives 1.5 KB, 1000 with 2 decimals gives 0.98 KB.
platform::Result<std::string> SizeSuffixString(int64_t value, int decimalPlaces) {
  static constexpr const char* kSuffixes[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  if (decimalPlaces < 0) return platform::Error{"client", "decimalPlaces out of range"};
  if (value < 0) return platform::Error{"client", "a size below 0 has no text"};
  if (value == 0) return FormatNumber(0, decimalPlaces) + " B";
  // The whole part of the base-1024 logarithm indexes kSuffixes; the largest int64_t gives 6 (EB).
  // Zero has no finite logarithm, hence its own return above.
  int mag = static_cast<int>(std::log(static_cast<double>(value)) / std::log(1024.0));
  double adjusted = static_cast<double>(value) / std::pow(2.0, 10.0 * mag);
  const double scale = std::pow(10.0, decimalPlaces);
  // Tests the figure as it will be rounded: 1023960 bytes at 1 decimal are 999.96 KB, which would
  // print as 1,000.0 KB, so they become 1.0 MB.
  if (std::round(adjusted * scale) / scale >= 1000 && mag + 1 < 9) {
    mag += 1;
    adjusted /= 1024;
  }
  return FormatNumber(adjusted, decimalPlaces) + " " + kSuffixes[mag];
}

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
  // With an empty production id the bare suffixes would match, and an application id of just
  // "test" would be accepted; such a call ends in the error below.
  if (!productionId.empty()) {
    for (const auto& [suffix, environment] : kSuffixes) {
      if (applicationId == productionId + std::string(suffix)) return environment;
    }
  }
  return platform::Error{"client", "application id out of range: \"" + applicationId + "\""};
}

// Exactly 4000 MB still falls in the lower tier. With 8000 MB a 60 Hz screen gets 60 and a 50 Hz
// one 30; with 3000 MB the 50 Hz screen gets 40.
int32_t ConnectionManager::TargetFrameRate(int64_t memoryMb, int32_t refreshRate) {
  const int32_t target = memoryMb > 4000 ? 60 : 40;
  return refreshRate < target ? 30 : target;
}

bool ConnectionManager::CheckIfMaintenanceOrForceUpdate(const nlohmann::json& token) {
  return token.is_string() && (token == "maintenance" || token == "forceUpdate");
}

// The identifier is checked before anything is built, so a refused one leaves no service
// registered, and before options is moved into the constructor.
platform::Result<std::unique_ptr<ConnectionManager>> ConnectionManager::Create(platform::engine::Runtime& runtime,
                                                                               backend::http::HTTPManager& http,
                                                                               ConnectionManagerOptions options) {
  auto environment = EnvironmentFromApplicationId(options.applicationId, options.productionApplicationId);
  if (!environment.ok()) return environment.error();
  return std::unique_ptr<ConnectionManager>(
      new ConnectionManager(runtime, http, std::move(options), environment.value()));
}

// ctx_ is declared ahead of the flows, so it receives the address of signInFlow_ before that
// object is constructed: it may keep the pointer but not call through it yet. The frame rate reads
// ctx_.options because the parameter has been moved from by then.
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
    // A moved-from optional still counts as filled, so it is cleared to show that the read has
    // been taken over.
    ctx_.options.pendingLobbyRead.reset();
  } else {
    ctx_.lobby.lobbyData.LobbyDataLoadTask = ctx_.lobby.lobbyData.LoadLobbyDataAsync();
  }
  // Named timers and delayed calls live on their own object, which ends with the controller.
  auto* timerObject = ctx_.runtime.CreateGameObject("ConnectionManager");
  // The flows change scenes while timers may be pending, so this object has to outlive scene
  // loads; the destructor destroys it explicitly.
  platform::engine::Object::DontDestroyOnLoad(timerObject);
  ctx_.timers = timerObject->AddComponent<FlowTimers>();
  // These seams are registered only after ctx_.timers is set, so a menu or match call arriving
  // through them finds the timers in place.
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
  // Pause events and domain changes are cut off early: both callbacks capture the controller and
  // must not run into one that is being taken apart.
  ctx_.runtime.appEvents().Unsubscribe(pauseSubscription_);
  if (auto* root = core::ClientManager::Instance()) root->onDomainChanged = nullptr;
  ctx_.timers->CancelInvoke();
  platform::engine::Object::Destroy(&ctx_.timers->gameObject());
  // Each seam is withdrawn by the address it was registered with, while the flow members are still
  // alive. A seam added in the constructor needs its line here too.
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

// PrefsManager goes first when there is one, then the flows' copies are read from the settings
// store. Only a stored 1 makes a flag true; a missing key gives false.
void ConnectionManager::GetPrefs() {
  if (auto* prefs = core::PrefsManager::Instance()) prefs->GetPrefs();
  const auto& s = ctx_.runtime.settings();
  menuFlow_.tutorialFinished = s.GetInt(core::Constants::TUTORIAL_FINISHED, 0) == 1;
  signInFlow_.EulaAgreed = s.GetInt(core::Constants::EULA_AGREEMENT, 0) == 1;
  menuFlow_.userNameSet = s.GetInt(core::Constants::IS_USER_NAME_SET, 0) == 1;
  menuFlow_.firstTutorialMatchFinished = s.GetInt(core::Constants::FIRST_TUTORIAL_MATCH_FINISHED, 0) == 1;
  signInFlow_.lobbyDataVersion = s.GetString(core::Constants::LOBBY_DATA_VERSION, "");
}

// Finished tasks can linger in tracked_ until the next Track call, so each one is asked instead of
// testing for an empty list.
bool ConnectionManager::busy() const {
  if (signInFlow_.busy() || recoveryFlow_.busy() || menuFlow_.busy()) return true;
  for (const auto& task : tracked_)
    if (!task.IsCompleted()) return true;
  if (ctx_.actions.busy()) return true;
  return false;
}

// ---- Start-up ----

void ConnectionManager::Start() { signInFlow_.Start(); }

LoadingManager& ConnectionManager::Loading() { return LoadingManager::Of(ctx_.runtime); }

// ---- Scenes ----

Task<void> AwaitSceneLoad(std::shared_ptr<platform::engine::SceneLoadOperation> load) {
  while (load && !load->isDone()) co_await platform::task::NextFrame();
}

int ConnectionManager::ActiveScene() const {
  // A controller without registered scenes (a tool, a test) stands on the login scene.
  const int index = ctx_.runtime.scenes().activeSceneIndex();
  return index < 0 ? kLoginScene : index;
}

core::MainMenuServices* ConnectionManager::Menu() const {
  return core::Service<core::MainMenuServices>::Get(ctx_.runtime);
}

// The login load starts only after the boot scene's has finished, and not at all if the controller
// ended during that wait.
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

void ConnectionManager::Track(Task<void> task) {
  // Dropping finished tasks on each call keeps the list from growing over a long session.
  std::erase_if(tracked_, [](const Task<void>& t) { return t.IsCompleted(); });
  if (!task.IsCompleted()) tracked_.push_back(std::move(task));
}

// False means only that the controller was destroyed during the load, so the caller must not touch
// it. With the boot scene already active or not in the build, nothing is loaded and the result is
// true.
Task<bool> ConnectionManager::LoadLoadingSceneAsync() {
  std::weak_ptr<bool> alive = ctx_.alive;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/BeforeLoadLoadingScene");
  auto& scenes = ctx_.runtime.scenes();
  if (scenes.sceneCountInBuildSettings() > kBootScene && scenes.activeSceneIndex() != kBootScene) {
    auto load = scenes.LoadSceneAsync(kBootScene);
    co_await AwaitSceneLoad(load);
    if (alive.expired()) co_return false;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/AfterLoadLoadingScene");
  co_return true;
}

// ---- Tokens, the backend's address and test users ----

Task<std::optional<std::string>> ConnectionManager::GetToken() {
  std::weak_ptr<bool> alive = ctx_.alive;
  const int64_t start = EpochMilliseconds();
  auto token = ctx_.auth.GetToken();
  std::optional<std::string> result = co_await token;
  // The elapsed time is read through ctx_, so a failure is logged only while the controller
  // exists; the caller gets the empty result either way.
  if (!result && !alive.expired()) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "GetToken",
                                  fmt::format("GetToken error after {}", EpochMilliseconds() - start));
  }
  co_return result;
}

// Needs no alive check, as nothing of the controller is used after the wait.
Task<std::optional<std::string>> ConnectionManager::GetSocialApiAccessToken() {
  auto token = ctx_.auth.GetSocialApiAccessToken();
  co_return co_await token;
}

void ConnectionManager::SetDomain() {
  try {
    ctx_.gateway.SetEnvironment();
    ctx_.auth.SetEnvironment();
    ctx_.lobby.SetEnvironment();
    ctx_.user.SetEnvironment();
  } catch (const std::exception& e) {
    platform::log::Error("the domain switch found no backend address: {}", e.what());
  }
}

void ConnectionManager::DisableEventsForTest() {
  // Logged on the first call only; the switches below run on every call and so reach an SDK
  // registered in between.
  if (!eventsDisabledForTest) platform::log::Info("analytics collection is off for this test build or user");
  eventsDisabledForTest = true;
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(ctx_.runtime)) mobile->SetCollectionEnabled(false);
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(ctx_.runtime)) attribution->SetDebugMode(true);
  if (auto* milestones = core::Service<core::MilestoneSdk>::Get(ctx_.runtime)) milestones->SetEnabled(false);
}

}  // namespace client
