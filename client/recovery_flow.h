// RecoveryFlow: what the transport and the error popup call on the phone
// client's flow controller when something goes wrong or the backend turns
// the client away: maintenance (announced and begun), a forced update, a
// forced sign-out, the error popup's relog, and the transport's own
// sign-in requests (the login options, the sign-in from the start, the
// version gate), which go on to the controller's start-up.
// Main thread only; it lives inside the ConnectionManager that builds it.
#pragma once

#include <cstdint>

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

  void BeforeMaintenanceMode(int64_t maintenanceStartTime) override;
  void ForceUpdate() override;
  void MaintenanceMode() override;
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll) override;
  void ForceSignOut() override;
  core::KZEnvironment AppIDEnvironment() const override;
  void ShowLoginOptionsPanel() override;
  void DisableLoginOptionsPanel() override;
  void UserSignAndLoadMainMenuFromStart() override;
  // The chosen cloud account's reminders replace this device's: every
  // scheduled local notification is cancelled.
  void ClearLocalDataAfterChoosingCloudAccount() override;
  platform::task::Task<bool> AuthVersionCheck() override;

  void FirstPartBeforeRelog() override;
  void RelogWithErrorType(bool isError) override;
  void RelogUser(bool loadFromStart, bool clearAll, bool fromResume) override;

 private:
  ConnectionManager& flow_;
  FlowContext& context_;
};

}  // namespace client
