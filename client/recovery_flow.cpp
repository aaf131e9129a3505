/*
 * Takes the client out of its normal course and back in: relog, restart, sign-out, forced update,
 * maintenance and the return from the background. Paths that change the screen first stop the
 * version poll and the first-load timeout, then set the panel flags. A relog ends either in a
 * restart by the owner or in a new sign-in on the login scene. The coroutines here copy the
 * context's alive flag as a weak pointer and test it after their wait, before they touch the
 * object again.
 */
#include "client/recovery_flow.h"

#include <fmt/format.h>

#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/device_services.h"
#include "core/services/host_and_social.h"
#include "core/services/main_menu.h"
#include "core/services/notifications.h"
#include "core/user.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

// One name for both the repeating poll and the single check of the last minute, so one
// CancelInvoke stops whichever is set.
constexpr const char* kMaintenanceCheck = "MaintenanceVersionCheck";
constexpr const char* kPauseTimeKey = "appPauseTime";

}  // namespace

// Covers just the relog that stays on this controller; a restart through the owner never fills
// relogTask_.
bool RecoveryFlow::busy() const { return relogTask_ && !relogTask_->IsCompleted(); }

// ---- What the transport and the error popup call ----

void RecoveryFlow::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType,
                                                      core::PredefinedActionTypes action, bool loadFromStart,
                                                      bool clearAll) {
  flow_.errorHandler().OpenErrorPopUpWithPredefinedAction(errorType, action, loadFromStart, clearAll);
}
core::KZEnvironment RecoveryFlow::AppIDEnvironment() const { return context_.environment; }
void RecoveryFlow::ShowLoginOptionsPanel() { flow_.signInFlow().ShowLoginOptionsPanel(); }
void RecoveryFlow::DisableLoginOptionsPanel() { flow_.signInFlow().loginOptionsPanel = false; }
void RecoveryFlow::UserSignAndLoadMainMenuFromStart() { flow_.signInFlow().UserSignAndLoadMainMenuFromStart(); }
void RecoveryFlow::ClearLocalDataAfterChoosingCloudAccount() {
  if (auto* notifications = core::Service<core::NotificationClearing>::Get(context_.runtime))
    notifications->RemoveAllNotifications();
}
platform::task::Task<bool> RecoveryFlow::AuthVersionCheck() { return flow_.signInFlow().AuthVersionCheck(); }

// ---- The login scene ----

void RecoveryFlow::InitializeAppOnLoginScene() {
  flow_.signInFlow().loginOptionsPanel = false;
  flow_.UpdateLoadingProgressFromStart(40, "");
  flow_.loadingProgressBar = forceUpdatePanel = maintenanceModePanel = false;
  // Besides the warning panel, this gives the menu's battle buttons back to their configured
  // state.
  SetBeforeMaintenance(false, false);
  flow_.reconnectButton = false;
  flow_.GetPrefs();
}

// ---- Relog and restart ----

// The process-long matchmaking client drops its search, socket and pending
// messages, so that nothing of it outlives the relog: a search left open
// would be answered under the next controller, before its menu has loaded.
void RecoveryFlow::ClearMatchmakingSearch() {
  if (auto* matchmaking = network::matchmaking::GameliftClient::Instance(context_.runtime)) matchmaking->ForceClear();
}

void RecoveryFlow::FirstPartBeforeRelog() {
  flow_.menuFlow().CancelTimeBasedSystemsCheck();
  ClearMatchmakingSearch();
  // Both the popup and the silent restart show over the loading canvas.
  flow_.Loading().EnableLoadingCanvas(true);
}

// The flag changes the logged name and nothing else; both cases ask for a restart that keeps the
// stored data. Time scale and tweens are reset before RelogUser applies its guard, so they are
// reset even when that call returns early.
void RecoveryFlow::RelogWithErrorType(bool isError) {
  const char* location = isError ? "ErrorRelog" : "InternetConnectionLost";
  context_.runtime.time().SetTimeScale(1);
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, location);
  context_.runtime.tweens().KillAll();
  RelogUser(true, false, false);
}

// Lets one relog through at a time: an ordinary call returns while a relog or an error process is
// ongoing. A forced sign-out passes that guard and closes the error popup, since it must win over
// whatever is on screen. The guard's two flags are set before any other work, so a repeated call
// meets them.
void RecoveryFlow::RelogUser(bool loadFromStart, bool clearAll, bool forceSignOut) {
  if (forceSignOut) {
    flow_.errorHandler().CloseErrorPopUp();
  } else if (relogging || flow_.errorHandler().isErrorProcessOngoing) {
    return;
  }
  flow_.errorHandler().isErrorProcessOngoing = true;
  relogging = true;
  ClearMatchmakingSearch();
  flow_.menuFlow().CancelTimeBasedSystemsCheck();
  auto& loading = flow_.Loading();
  loading.EnableMatchmakingParent(false);
  loading.ResetLoadingBackground();
  loading.OpenReconnectionAndInfoPanel(InfoState::Empty);
  loading.EnableLogo(true);
  loading.EnableLoadingCanvas(true);
  if (loadFromStart) {
    // The owner goes through the boot scene and starts a fresh controller.
    ActivateVersionChecks(false);
    flow_.menuFlow().KillFirstLoadTimeout();
    // The request and its clearAll flag are recorded before onRestart runs, so a handler that
    // looks at the flow finds them set. This branch leaves `relogging` true; it is the other
    // branch that lowers it again.
    flow_.restartRequested_ = true;
    flow_.restartClearsAll_ = clearAll;
    if (context_.options.onRestart) context_.options.onRestart();
    return;
  }
  // The lambda captures nothing and takes `self` as a parameter, because a coroutine keeps its
  // parameters in its own frame, while captures would die with the temporary lambda at the first
  // suspension.
  relogTask_ = [](RecoveryFlow* self) -> Task<void> {
    std::weak_ptr<bool> alive = self->context_.alive;
    self->ActivateVersionChecks(false);
    self->flow_.menuFlow().KillFirstLoadTimeout();
    if (self->flow_.ActiveScene() != kLoginScene) co_await self->flow_.FpsEventAndLoadLoginSceneAsync();
    if (alive.expired()) co_return;
    self->relogging = false;
    // Without a registered player no sign-in is started here.
    if (auto* user = core::User::Instance(); user && user->RegisteredUser()) {
      self->InitializeAppOnLoginScene();
      self->flow_.signInFlow().UserSignAndLoadMainMenuFromStart();
    }
  }(this);
}

void RecoveryFlow::ForceSignOut() {
  // Data is cleared first, because RelogUser may hand control to the owner through onRestart
  // before it returns.
  ClearAllData(true);
  RelogUser(true, true, true);
}

void RecoveryFlow::ClearAllData(bool clearLobbyData) {
  auto& settings = context_.runtime.settings();
  const auto* device = core::Service<core::DeviceLocale>::Get(context_.runtime);
  // Region and language outlive the wipe: they are read before DeleteAll and written back after
  // it. Each falls back from the stored value to the device's, then to a constant, so with nothing
  // stored and no locale service "US" and "en" are saved.
  const std::string region = settings.GetString(core::Constants::DEVICE_REGION, device ? device->RegionCode() : "US");
  const std::string language =
      settings.GetString(core::Constants::SYSTEM_LANGUAGE, device ? device->LanguageCode() : "en");
  settings.DeleteAll();
  if (auto* notifications = core::Service<core::NotificationClearing>::Get(context_.runtime)) notifications->RemoveAllNotifications();
  if (clearLobbyData) {
    // GetAllLobbyData sends this copy in memory with its request, so clearing the stored one alone
    // would not be enough.
    flow_.signInFlow().lobbyDataVersion.clear();
    settings.SetString(core::Constants::LOBBY_DATA_VERSION, "");
  }
  settings.SetString(core::Constants::DEVICE_REGION, region);
  settings.SetString(core::Constants::SYSTEM_LANGUAGE, language);
  if (auto* user = core::User::Instance()) {
    // The identity caches go with the player object, which a sign-out's
    // restart replaces; the stored copies are gone already.
    user->SetRegisteredUser(false);
    user->SetAnonymous(true);
    user->Providers.clear();
  }
}

// ---- Forced update and maintenance ----

void RecoveryFlow::ForceUpdate() {
  ActivateVersionChecks(false);
  flow_.menuFlow().KillFirstLoadTimeout();
  // The panel flags change inside the task, once the login scene is in place, and not at the time
  // of the call. Track takes the task, so ForceUpdate itself returns without waiting.
  flow_.Track([](RecoveryFlow* self) -> Task<void> {
    std::weak_ptr<bool> alive = self->context_.alive;
    if (self->flow_.ActiveScene() != kLoginScene) co_await self->flow_.FpsEventAndLoadLoginSceneAsync();
    if (alive.expired()) co_return;
    self->flow_.UpdateLoadingProgressFromStart(40, "");
    self->flow_.loadingProgressBar = self->flow_.signInFlow().loginOptionsPanel = self->flow_.reconnectButton = self->maintenanceModePanel = false;
    self->SetBeforeMaintenance(false, false);
    self->forceUpdatePanel = true;
  }(this));
}

void RecoveryFlow::OnForceUpdateButtonPressed() {
  const std::string url = "market://details?id=" + context_.options.productionApplicationId;
  platform::log::Info("opening the store page {}", url);
  flow_.OpenURL(url);
}

void RecoveryFlow::MaintenanceMode() {
  ActivateVersionChecks(false);
  flow_.menuFlow().KillFirstLoadTimeout();
  // The scene load and the panel's delay are tracked as two separate tasks; the panel waits for
  // its half second, not for the load to finish.
  if (flow_.ActiveScene() != kLoginScene) flow_.Track(flow_.FpsEventAndLoadLoginSceneAsync());
  flow_.Track(ShowMaintenancePanelAfterDelay());
}

Task<void> RecoveryFlow::ShowMaintenancePanelAfterDelay() {
  std::weak_ptr<bool> alive = context_.alive;
  // Unscaled time, so a paused or slowed game does not hold the panel back.
  co_await platform::task::Delay(0.5, platform::task::DelayKind::Unscaled);
  if (alive.expired()) co_return;
  flow_.loadingProgressBar = flow_.reconnectButton = forceUpdatePanel = false;
  SetBeforeMaintenance(false, false);
  flow_.signInFlow().authReconnectButton = false;
  maintenanceModePanel = true;
  flow_.Loading().EnableMatchmakingParent(false);
  // MaintenanceMode stopped the poll; it starts again with the panel up, and its checks are what
  // take the panel down later.
  ActivateVersionChecks(true);
}

// Cancels before it arms, so two polls never run side by side. Each call with true also starts the
// wait anew: armed at second 0 and again at second 50, the first check comes at second 110.
void RecoveryFlow::ActivateVersionChecks(bool active) {
  context_.timers->CancelInvoke(kMaintenanceCheck);
  if (active) context_.timers->InvokeRepeating(kMaintenanceCheck, 60, 60, [this] { flow_.Track(MaintenanceVersionCheck()); });
}

Task<void> RecoveryFlow::MaintenanceVersionCheck() {
  std::weak_ptr<bool> alive = context_.alive;
  ++maintenancePolls;
  auto check = context_.lobby.VersionCheck();
  const std::optional<nlohmann::json> answer = co_await check;
  if (alive.expired()) co_return;
  // No answer says nothing about the maintenance, so the screen stays as it is and the repeating
  // poll asks again a minute later.
  if (!answer) {
    platform::log::Error("Version Check Fail");
    co_return;
  }
  const bool refused = ConnectionManager::CheckIfMaintenanceOrForceUpdate(*answer);
  // The same answer means opposite things by scene. On the login scene the player is waiting for
  // the backend to accept the client, so a refusal changes nothing. In the menu or a match the
  // countdown is running, and the refusal is the event waited for. The boot scene signs in on
  // either answer.
  switch (flow_.ActiveScene()) {
    case kLoginScene:
      if (!refused) MaintenanceFinished();
      break;
    case kBootScene: MaintenanceFinished(); break;
    default:
      // In the menu or a match during a countdown: the sign-in that follows
      // is answered with the maintenance or forced-update status.
      if (refused) MaintenanceFinished();
      break;
  }
}

// Also runs when a maintenance has just begun, as the check in the menu or a match shows. It stops
// the poll, resets the panels and leaves the verdict to the new sign-in.
void RecoveryFlow::MaintenanceFinished() {
  ActivateVersionChecks(false);
  InitializeAppOnLoginScene();
  flow_.signInFlow().UserSignAndLoadMainMenuFromStart();
}

// Takes a start time in epoch milliseconds and sorts the time left into bands: under 1 second, or
// already past, begins the maintenance; under 1 minute sets a single check; anything longer starts
// the minute poll.
void RecoveryFlow::BeforeMaintenanceMode(int64_t maintenanceStartTime) {
  if (maintenanceStartTime < 1) {
    SetBeforeMaintenance(false, false);
    return;
  }
  ActivateVersionChecks(false);
  flow_.menuFlow().KillFirstLoadTimeout();
  const int64_t left = maintenanceStartTime - context_.EpochMilliseconds();
  if (left < 1000) {
    MaintenanceMode();
    return;
  }
  if (left < 60000) {
    maintenanceText = "Maintenance in less than a minute!";
    // Integer division drops the fraction: 45900 ms left sets the check 45 seconds ahead. The band
    // starts at 1000 ms, so the delay is at least 1 second.
    context_.timers->Invoke(kMaintenanceCheck, static_cast<float>(left / 1000), [this] { flow_.Track(MaintenanceVersionCheck()); });
  } else if (left < 120000) {
    maintenanceText = "Maintenance in 1 minute!";
    ActivateVersionChecks(true);
  } else {
    // Minutes round down, so 150000 ms and 179999 ms both announce 2. The smallest value here is
    // 120000 ms, hence the fixed plural.
    maintenanceText = fmt::format("{0} {1} {2}", "Maintenance in ", left / 60000, "minutes!");
    ActivateVersionChecks(true);
  }
  const bool inMenu = flow_.ActiveScene() == kMainMenuScene;
  if (inMenu) {
    auto* menu = flow_.Menu();
    if (!menu) return;  // the menu shows the text when its canvas becomes active
    menu->SetAnnouncementText(maintenanceText);
  } else {
    beforeMaintenanceModeText = maintenanceText;
  }
  SetBeforeMaintenance(true, inMenu);
  flow_.UpdateLoadingProgressFromStart(40, "");
  flow_.loadingProgressBar = flow_.reconnectButton = forceUpdatePanel = maintenanceModePanel = false;
}

// BeforeMaintenance records the warning in any scene, while the panel flag is raised just outside
// the menu, which has its own announcement text. With no menu loaded the flags are all that
// changes.
void RecoveryFlow::SetBeforeMaintenance(bool enable, bool inMenu) {
  beforeMaintenanceModePanel = enable && !inMenu;
  BeforeMaintenance = enable;
  auto* menu = flow_.Menu();
  if (!menu) return;
  if (enable) {
    menu->EnablePvpButton(false);
    menu->EnableCoopButton(false);
    menu->EnableFriendlyButton(false);
    menu->EnableRandomKravoButton(false);
    menu->EnableEventsKravoButton(false);
    return;
  }
  // Restores from the configuration flags, not from how the buttons stood before the warning, so
  // clearing a warning that was never set does no harm.
  menu->EnablePvpButton(flow_.menuFlow().pvpActiveConfig);
  menu->EnableCoopButton(flow_.menuFlow().coopActiveConfig);
  flow_.menuFlow().ApplyFriendlySwitches();
  menu->EnableRandomKravoButton(flow_.menuFlow().randomKravoActiveConfig);
  menu->EnableEventsKravoButton(flow_.menuFlow().eventsKravoActiveConfig);
}

void RecoveryFlow::ChangeMaintenanceTextInMenu() {
  // The warning moves from the panel to the menu's text; BeforeMaintenance is left alone, so it
  // still counts as announced.
  beforeMaintenanceModePanel = false;
  if (auto* menu = flow_.Menu()) menu->SetAnnouncementText(maintenanceText);
}

void RecoveryFlow::ReconnectPanel(bool isMaintenance) {
  platform::log::Error("Server connection problem!");
  flow_.UpdateLoadingProgressFromStart(40, "");
  flow_.loadingProgressBar = false;
  // With isMaintenance true the button keeps its state; it is not hidden here.
  if (!isMaintenance) flow_.reconnectButton = true;
}

void RecoveryFlow::OnReconnectButtonPressed() { flow_.signInFlow().UserSignAndLoadMainMenuFromStart(); }

// ---- Pause and resume ----

void RecoveryFlow::OnApplicationPause(bool isGamePause) {
  // Whole seconds, because the settings store the pause time as a 32-bit integer, which epoch
  // milliseconds would overflow.
  const int64_t nowSeconds = context_.EpochMilliseconds() / 1000;
  if (isGamePause) {
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppBackground");
    flow_.AFAppBackgroundEvent();
    flow_.FpsEvent(true);
    context_.runtime.settings().SetInt(kPauseTimeKey, static_cast<int32_t>(nowSeconds));
    return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppForeground");
  flow_.AFAppForegroundEvent();
  isForegroundAfterSleep = false;
  if (context_.options.frameRateSampler) context_.options.frameRateSampler(true);
  // The default is the current time, so a missing key, for instance after ClearAllData, gives 0
  // seconds away and no relog.
  const int64_t away = nowSeconds - context_.runtime.settings().GetInt(kPauseTimeKey, static_cast<int32_t>(nowSeconds));
  // 119 seconds away passes quietly, 120 relogs. The relog goes through the error popup, restarts
  // from the start and keeps the stored data.
  if (away > 119) {
    const std::string passed = "Time passed: " + std::to_string(away);
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppBackgroundRelogCheck", passed);
    isForegroundAfterSleep = true;
    core::KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "AppBackgroundRelogSuccess", passed);
    flow_.errorHandler().OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog,
                                                     true, false);
  }
}

}  // namespace client
