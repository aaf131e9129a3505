// The flow controller's recoveries: relog and restart, forced update,
// maintenance with its poll and countdown, the reconnect controls, the
// pause and resume hook, and the battle-button switches that a maintenance
// warning overrides.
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

// The repeating poll and the one-shot countdown check in BeforeMaintenanceMode share this name, so
// one CancelInvoke reaches whichever is pending.
constexpr const char* kMaintenanceCheck = "MaintenanceVersionCheck";
constexpr const char* kPauseTimeKey = "appPauseTime";


}  // namespace

int ConnectionManager::ActiveScene() const {
  // A controller without registered scenes (a tool, a test) stands on the login scene.
  const int index = ctx_.runtime.scenes().activeSceneIndex();
  return index < 0 ? kLoginScene : index;
}

core::MainMenuServices* ConnectionManager::Menu() const {
  return core::Service<core::MainMenuServices>::Get(ctx_.runtime);
}

void ConnectionManager::InitializeAppOnLoginScene() {
  loginOptionsPanel = false;
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = forceUpdatePanel = maintenanceModePanel = false;
  SetBeforeMaintenance(false, false);
  reconnectButton = false;
  GetPrefs();
}

Task<void> ConnectionManager::FpsEventAndLoadLoginSceneAsync() {
  auto& scenes = ctx_.runtime.scenes();
  if (scenes.sceneCountInBuildSettings() <= kLoginScene) co_return;
  // The controller can be destroyed while a load is awaited. The weak pointer lives in the
  // coroutine's own frame, so it can be tested afterwards without touching a member of the
  // controller.
  std::weak_ptr<bool> alive = ctx_.alive;
  auto boot = scenes.LoadSceneAsync(kBootScene);
  co_await AwaitSceneLoad(boot);
  if (alive.expired()) co_return;
  auto login = scenes.LoadSceneAsync(kLoginScene);
  co_await AwaitSceneLoad(login);
}

// ---- Relog and restart ----

// The process-long matchmaking client drops its search, socket and pending
// messages, so that nothing of it outlives the relog: a search left open
// would be answered under the next controller, before its menu has loaded.
void ConnectionManager::ClearMatchmakingSearch() {
  if (auto* matchmaking = network::matchmaking::GameliftClient::Instance(ctx_.runtime)) matchmaking->ForceClear();
}

void ConnectionManager::FirstPartBeforeRelog() {
  CancelTimeBasedSystemsCheck();
  ClearMatchmakingSearch();
  // Both the popup and the silent restart show over the loading canvas.
  Loading().EnableLoadingCanvas(true);
}

// The flag picks only the event name. Time scale and tweens are reset before RelogUser, and so
// even when RelogUser returns early because a relog is under way.
void ConnectionManager::RelogWithErrorType(bool isError) {
  const char* location = isError ? "ErrorRelog" : "InternetConnectionLost";
  ctx_.runtime.time().SetTimeScale(1);
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, location);
  ctx_.runtime.tweens().KillAll();
  RelogUser(true, false, false);
}

// Two routes share the preparation: loadFromStart hands over to the owner's onRestart, otherwise
// relogTask_ goes to the login scene and signs in with this same controller. A second request is
// dropped while a relog or an error process is under way; forceSignOut closes the popup instead
// and goes on regardless. clearAll matters only to the first route.
void ConnectionManager::RelogUser(bool loadFromStart, bool clearAll, bool forceSignOut) {
  if (forceSignOut) {
    errorHandler_.CloseErrorPopUp();
  } else if (relogging || errorHandler_.isErrorProcessOngoing) {
    return;
  }
  errorHandler_.isErrorProcessOngoing = true;
  relogging = true;
  ClearMatchmakingSearch();
  CancelTimeBasedSystemsCheck();
  auto& loading = Loading();
  loading.EnableMatchmakingParent(false);
  loading.ResetLoadingBackground();
  loading.OpenReconnectionAndInfoPanel(InfoState::Empty);
  loading.EnableLogo(true);
  loading.EnableLoadingCanvas(true);
  if (loadFromStart) {
    // The owner goes through the boot scene and starts a fresh controller.
    ActivateVersionChecks(false);
    KillFirstLoadTimeout();
    restartRequested_ = true;
    restartClearsAll_ = clearAll;
    if (ctx_.options.onRestart) ctx_.options.onRestart();
    return;
  }
  // The controller is passed as a parameter, not captured: a coroutine's parameters are copied
  // into its frame, while captures stay in the lambda object, which is gone at the end of this
  // statement.
  relogTask_ = [](ConnectionManager* self) -> Task<void> {
    std::weak_ptr<bool> alive = self->ctx_.alive;
    self->ActivateVersionChecks(false);
    self->KillFirstLoadTimeout();
    if (self->ActiveScene() != kLoginScene) co_await self->FpsEventAndLoadLoginSceneAsync();
    if (alive.expired()) co_return;
    self->relogging = false;
    if (auto* user = core::User::Instance(); user && user->RegisteredUser()) {
      self->InitializeAppOnLoginScene();
      self->UserSignAndLoadMainMenuFromStart();
    }
  }(this);
}

void ConnectionManager::ForceSignOut() {
  // The wipe has to come first, since RelogUser may call the owner's restart before it returns.
  // The last argument lets the sign-out through even when a relog is already running.
  ClearAllData(true);
  RelogUser(true, true, true);
}

void ConnectionManager::ClearAllData(bool clearLobbyData) {
  auto& settings = ctx_.runtime.settings();
  const auto* device = core::Service<core::DeviceLocale>::Get(ctx_.runtime);
  // Region and language are read before DeleteAll and written back after it, so they outlive the
  // wipe. A key that was absent comes back holding the device's value, or US and en without a
  // DeviceLocale service.
  const std::string region = settings.GetString(core::Constants::DEVICE_REGION, device ? device->RegionCode() : "US");
  const std::string language =
      settings.GetString(core::Constants::SYSTEM_LANGUAGE, device ? device->LanguageCode() : "en");
  // This also drops the pause time and the sent marks of the first-open and trophy milestones, so
  // those milestones count as unsent afterwards.
  settings.DeleteAll();
  if (auto* notifications = core::Service<core::NotificationClearing>::Get(ctx_.runtime)) notifications->RemoveAllNotifications();
  if (clearLobbyData) {
    lobbyDataVersion.clear();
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

void ConnectionManager::ForceUpdate() {
  // Polling stops first; a maintenance poll fired later could otherwise take the update panel down
  // again through MaintenanceFinished.
  ActivateVersionChecks(false);
  KillFirstLoadTimeout();
  Track([](ConnectionManager* self) -> Task<void> {
    std::weak_ptr<bool> alive = self->ctx_.alive;
    if (self->ActiveScene() != kLoginScene) co_await self->FpsEventAndLoadLoginSceneAsync();
    if (alive.expired()) co_return;
    self->UpdateLoadingProgressFromStart(40, "");
    self->loadingProgressBar = self->loginOptionsPanel = self->reconnectButton = self->maintenanceModePanel = false;
    self->SetBeforeMaintenance(false, false);
    self->forceUpdatePanel = true;
  }(this));
}

void ConnectionManager::OnForceUpdateButtonPressed() {
  const std::string url = "market://details?id=" + ctx_.options.productionApplicationId;
  platform::log::Info("opening the store page {}", url);
  OpenURL(url);
}

void ConnectionManager::MaintenanceMode() {
  ActivateVersionChecks(false);
  KillFirstLoadTimeout();
  if (ActiveScene() != kLoginScene) Track(FpsEventAndLoadLoginSceneAsync());
  Track(ShowMaintenancePanelAfterDelay());
}

Task<void> ConnectionManager::ShowMaintenancePanelAfterDelay() {
  std::weak_ptr<bool> alive = ctx_.alive;
  // Unscaled time lets the delay run out even when the game's time scale is 0.
  co_await platform::task::Delay(0.5, platform::task::DelayKind::Unscaled);
  if (alive.expired()) co_return;
  loadingProgressBar = reconnectButton = forceUpdatePanel = false;
  SetBeforeMaintenance(false, false);
  authReconnectButton = false;
  maintenanceModePanel = true;
  Loading().EnableMatchmakingParent(false);
  // MaintenanceMode stopped the poll; it has to run again under the panel, because the poll is
  // what notices the end of maintenance and signs the player in.
  ActivateVersionChecks(true);
}

// Cancelling first means that repeated activation leaves one timer, not several. The first poll
// comes 60 seconds after the call, not at once.
void ConnectionManager::ActivateVersionChecks(bool active) {
  ctx_.timers->CancelInvoke(kMaintenanceCheck);
  if (active) ctx_.timers->InvokeRepeating(kMaintenanceCheck, 60, 60, [this] { Track(MaintenanceVersionCheck()); });
}

Task<void> ConnectionManager::MaintenanceVersionCheck() {
  std::weak_ptr<bool> alive = ctx_.alive;
  ++maintenancePolls;
  auto check = ctx_.lobby.VersionCheck();
  const std::optional<nlohmann::json> answer = co_await check;
  if (alive.expired()) co_return;
  if (!answer) {
    platform::log::Error("Version Check Fail");
    co_return;
  }
  const bool refused = CheckIfMaintenanceOrForceUpdate(*answer);
  // The same answer means different things by scene. On the login scene an accepted check ends the
  // maintenance panel and a refused one leaves it up; on the boot scene the sign-in starts either
  // way.
  switch (ActiveScene()) {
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

// Reached at the end of maintenance and, from a running countdown, also at its start. The poll is
// stopped before the new sign-in so that no further timer tick repeats it.
void ConnectionManager::MaintenanceFinished() {
  ActivateVersionChecks(false);
  InitializeAppOnLoginScene();
  UserSignAndLoadMainMenuFromStart();
}

// maintenanceStartTime is in epoch milliseconds, and a value below 1 withdraws the warning. With
// 90000 ms left the text says 1 minute and the 60-second poll starts; with 45500 ms left a single
// check is set for 45 seconds.
void ConnectionManager::BeforeMaintenanceMode(int64_t maintenanceStartTime) {
  if (maintenanceStartTime < 1) {
    SetBeforeMaintenance(false, false);
    return;
  }
  ActivateVersionChecks(false);
  KillFirstLoadTimeout();
  const int64_t left = maintenanceStartTime - EpochMilliseconds();
  // A start already past gives a negative remainder and lands here as well.
  if (left < 1000) {
    MaintenanceMode();
    return;
  }
  if (left < 60000) {
    maintenanceText = "Maintenance in less than a minute!";
    ctx_.timers->Invoke(kMaintenanceCheck, static_cast<float>(left / 1000), [this] { Track(MaintenanceVersionCheck()); });
  } else if (left < 120000) {
    maintenanceText = "Maintenance in 1 minute!";
    ActivateVersionChecks(true);
  } else {
    maintenanceText = fmt::format("{0} {1} {2}", "Maintenance in ", left / 60000, "minutes!");
    ActivateVersionChecks(true);
  }
  const bool inMenu = ActiveScene() == kMainMenuScene;
  if (inMenu) {
    auto* menu = Menu();
    if (!menu) return;  // the menu shows the text when its canvas becomes active
    menu->SetAnnouncementText(maintenanceText);
  } else {
    beforeMaintenanceModeText = maintenanceText;
  }
  SetBeforeMaintenance(true, inMenu);
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = reconnectButton = forceUpdatePanel = maintenanceModePanel = false;
}

void ConnectionManager::SetBeforeMaintenance(bool enable, bool inMenu) {
  beforeMaintenanceModePanel = enable && !inMenu;
  // Set even when there is no menu, so that battle buttons switched on later still come out
  // disabled.
  BeforeMaintenance = enable;
  auto* menu = Menu();
  if (!menu) return;
  if (enable) {
    // The buttons are turned off directly and the ActiveConfig fields stay untouched; the calls
    // after this branch read them to restore the buttons when the warning ends.
    menu->EnablePvpButton(false);
    menu->EnableCoopButton(false);
    menu->EnableFriendlyButton(false);
    menu->EnableRandomKravoButton(false);
    menu->EnableEventsKravoButton(false);
    return;
  }
  menu->EnablePvpButton(pvpActiveConfig);
  menu->EnableCoopButton(coopActiveConfig);
  ApplyFriendlySwitches();
  menu->EnableRandomKravoButton(randomKravoActiveConfig);
  menu->EnableEventsKravoButton(eventsKravoActiveConfig);
}

void ConnectionManager::ChangeMaintenanceTextInMenu() {
  beforeMaintenanceModePanel = false;
  if (auto* menu = Menu()) menu->SetAnnouncementText(maintenanceText);
}

void ConnectionManager::ReconnectPanel(bool isMaintenance) {
  platform::log::Error("Server connection problem!");
  UpdateLoadingProgressFromStart(40, "");
  loadingProgressBar = false;
  if (!isMaintenance) reconnectButton = true;
}

void ConnectionManager::OnReconnectButtonPressed() { UserSignAndLoadMainMenuFromStart(); }

// ---- Battle-button switches ----

void ConnectionManager::EnablePvpButton(bool on) {
  // The setting is stored unmasked. Switched on during a warning, pvpActiveConfig is true while
  // the menu gets false, and SetBeforeMaintenance passes on the true once the warning ends; the
  // co-op and Kravo switches follow the same pattern.
  pvpActiveConfig = on;
  if (auto* menu = Menu()) menu->EnablePvpButton(on && !BeforeMaintenance);
}

void ConnectionManager::EnableCoopButton(bool on) {
  coopActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableCoopButton(on && !BeforeMaintenance);
}

// Sets the outer friendly button as a side effect and returns the menu only if that button is
// shown. With pvp off and co-op on it is shown; with both off it is hidden, and the null result
// lets callers skip the inner buttons.
core::MainMenuServices* ConnectionManager::FriendlyMenu() const {
  auto* menu = Menu();
  if (!menu) return nullptr;
  const bool shown = friendlyPvpActiveConfig || friendlyCoopActiveConfig;
  menu->EnableFriendlyButton(shown);
  return shown ? menu : nullptr;
}

void ConnectionManager::EnableFriendlyPvpButton(bool on) {
  // Stored before the call, because FriendlyMenu reads both friendly fields to decide on the outer
  // button.
  friendlyPvpActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyPvpButton(on && !BeforeMaintenance);
}

void ConnectionManager::EnableFriendlyCoopButton(bool on) {
  friendlyCoopActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyCoopButton(on && !BeforeMaintenance);
}

void ConnectionManager::ApplyFriendlySwitches() {
  if (auto* menu = FriendlyMenu()) {
    menu->EnableFriendlyPvpButton(friendlyPvpActiveConfig);
    menu->EnableFriendlyCoopButton(friendlyCoopActiveConfig);
  }
}

void ConnectionManager::EnableRandomKravoButton(bool on) {
  randomKravoActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableRandomKravoButton(on && !BeforeMaintenance);
}

void ConnectionManager::EnableEventsKravoButton(bool on) {
  eventsKravoActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableEventsKravoButton(on && !BeforeMaintenance);
}

// ---- Pause and resume ----

void ConnectionManager::OnApplicationPause(bool isGamePause) {
  const int64_t nowSeconds = EpochMilliseconds() / 1000;
  if (isGamePause) {
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppBackground");
    AFAppBackgroundEvent();
    FpsEvent(true);
    // Seconds and not milliseconds: a present-day epoch count in milliseconds does not fit a
    // 32-bit setting.
    ctx_.runtime.settings().SetInt(kPauseTimeKey, static_cast<int32_t>(nowSeconds));
    return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppForeground");
  AFAppForegroundEvent();
  isForegroundAfterSleep = false;
  if (ctx_.options.frameRateSampler) ctx_.options.frameRateSampler(true);
  // Without a stored pause time the default is now, which makes the absence 0 seconds.
  const int64_t away = nowSeconds - ctx_.runtime.settings().GetInt(kPauseTimeKey, static_cast<int32_t>(nowSeconds));
  // A pause at second 1000 and a resume at 1119 give 119 and nothing happens; at 1120 the relog
  // popup opens.
  if (away > 119) {
    const std::string passed = "Time passed: " + std::to_string(away);
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "AppBackgroundRelogCheck", passed);
    isForegroundAfterSleep = true;
    core::KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "AppBackgroundRelogSuccess", passed);
    errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog,
                                                     true, false);
  }
}

}  // namespace client
