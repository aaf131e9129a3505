#include "client/recovery_flow.h"

#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/notifications.h"

namespace client {

void RecoveryFlow::BeforeMaintenanceMode(int64_t maintenanceStartTime) {
  flow_.BeforeMaintenanceMode(maintenanceStartTime);
}
void RecoveryFlow::ForceUpdate() { flow_.ForceUpdate(); }
void RecoveryFlow::MaintenanceMode() { flow_.MaintenanceMode(); }
void RecoveryFlow::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType,
                                                      core::PredefinedActionTypes action, bool loadFromStart,
                                                      bool clearAll) {
  flow_.errorHandler().OpenErrorPopUpWithPredefinedAction(errorType, action, loadFromStart, clearAll);
}
core::KZEnvironment RecoveryFlow::AppIDEnvironment() const { return context_.environment; }
void RecoveryFlow::ForceSignOut() { flow_.ForceSignOut(); }
void RecoveryFlow::ShowLoginOptionsPanel() { flow_.ShowLoginOptionsPanel(); }
void RecoveryFlow::DisableLoginOptionsPanel() { flow_.loginOptionsPanel = false; }
void RecoveryFlow::UserSignAndLoadMainMenuFromStart() { flow_.UserSignAndLoadMainMenuFromStart(); }
void RecoveryFlow::ClearLocalDataAfterChoosingCloudAccount() {
  if (auto* notifications = core::Service<core::NotificationClearing>::Get(context_.runtime))
    notifications->RemoveAllNotifications();
}
platform::task::Task<bool> RecoveryFlow::AuthVersionCheck() { return flow_.AuthVersionCheck(); }

void RecoveryFlow::FirstPartBeforeRelog() { flow_.FirstPartBeforeRelog(); }
void RecoveryFlow::RelogWithErrorType(bool isError) { flow_.RelogWithErrorType(isError); }
void RecoveryFlow::RelogUser(bool loadFromStart, bool clearAll, bool fromResume) {
  flow_.RelogUser(loadFromStart, clearAll, fromResume);
}

}  // namespace client
