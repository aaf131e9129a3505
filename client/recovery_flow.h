// RecoveryFlow: the phone client's recoveries, when something goes wrong or
// the backend turns the client away: the relog and the restart it asks of
// the owner, a forced sign-out, the forced update, maintenance (announced,
// with its countdown and version poll, and begun), the reconnect controls
// and the pause and resume hook. It is what the transport
// (core::BackendFlowHooks) and the error popup (RelogTarget) call; the
// transport's own sign-in requests (the login options, the sign-in from the
// start, the version gate) go on to the SignInFlow.
// Main thread only; it lives inside the ConnectionManager that builds it,
// whose shared parts (scenes, loading screen, menu, timers) it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/error_handler.h"
#include "core/services/backend_hooks.h"
#include "platform/task/task.h"

namespace client {

class ConnectionManager;
struct FlowContext;

class RecoveryFlow final : public core::BackendFlowHooks, public RelogTarget {
 public:
  RecoveryFlow(ConnectionManager& flow, FlowContext& context) : flow_(flow), context_(context) {}
  RecoveryFlow(const RecoveryFlow&) = delete;
  RecoveryFlow& operator=(const RecoveryFlow&) = delete;

  // ---- What the transport calls ----
  // A start time below 1 clears the warning; under a second away it is the
  // maintenance itself.
  void BeforeMaintenanceMode(int64_t maintenanceStartTime) override;
  void ForceUpdate() override;
  void MaintenanceMode() override;
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll) override;
  // Clears the stored data and restarts without the player object.
  void ForceSignOut() override;
  core::KZEnvironment AppIDEnvironment() const override;
  void ShowLoginOptionsPanel() override;
  void DisableLoginOptionsPanel() override;
  void UserSignAndLoadMainMenuFromStart() override;
  // The chosen cloud account's reminders replace this device's: every
  // scheduled local notification is cancelled.
  void ClearLocalDataAfterChoosingCloudAccount() override;
  platform::task::Task<bool> AuthVersionCheck() override;

  // ---- What the error popup calls ----
  void FirstPartBeforeRelog() override;
  void RelogWithErrorType(bool isError) override;
  // `loadFromStart`: the owner restarts the controller; else the login scene
  // signs a registered player in again.
  void RelogUser(bool loadFromStart, bool clearAll, bool fromResume) override;

  // ---- The login scene's recovery controls and the menu's warning ----
  void OnForceUpdateButtonPressed();
  void OnReconnectButtonPressed();
  void ReconnectPanel(bool isMaintenance);
  // The battle buttons are off while a maintenance is announced, and back
  // to the configuration's switches after it.
  void SetBeforeMaintenance(bool enable, bool inMenu);
  void ChangeMaintenanceTextInMenu();
  void ActivateVersionChecks(bool active);
  // The app goes to the background (true) or comes back (false); back after
  // two minutes it relogs.
  void OnApplicationPause(bool isGamePause);
  // The relog to the login scene still runs.
  bool busy() const;

  bool BeforeMaintenance = false, beforeMaintenanceModePanel = false, isForegroundAfterSleep = false;
  bool forceUpdatePanel = false, maintenanceModePanel = false;
  bool relogging = false;
  std::string maintenanceText, beforeMaintenanceModeText;
  int maintenancePolls = 0;  // maintenance version checks started

 private:
  void InitializeAppOnLoginScene();
  // The process-long matchmaking client drops its search, socket and
  // pending messages.
  void ClearMatchmakingSearch();
  void ClearAllData(bool clearLobbyData);
  platform::task::Task<void> ShowMaintenancePanelAfterDelay();
  platform::task::Task<void> MaintenanceVersionCheck();
  void MaintenanceFinished();

  ConnectionManager& flow_;
  FlowContext& context_;
  std::optional<platform::task::Task<void>> relogTask_;
};

}  // namespace client
