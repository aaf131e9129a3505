// What the backend transport (backend/http) needs of the subsystems above
// it: the flow controller's screens and recoveries (ConnectionManager,
// ErrorHandler), the root object's version and domain (ClientManager), the
// account-conflict popup, the onboarding funnel and the sign-in providers.
// Each is optional: where none is provided (the match server, tests) the
// transport does without it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "platform/task/task.h"

namespace core {

enum class ErrorTypes : int32_t { ConnectionError = 0, DataError = 1, AuthVersionCheck = 2 };
enum class PredefinedActionTypes : int32_t { ErrorRelog = 0, InternetConnectionLostRelog = 1, Relog = 2 };

class BackendFlowHooks {
 public:
  virtual ~BackendFlowHooks() = default;
  // Pre-maintenance countdown from a reply's "maintenance_date" (epoch ms).
  virtual void BeforeMaintenanceMode(int64_t maintenanceStartTime) = 0;
  virtual void ForceUpdate() = 0;      // 426
  virtual void MaintenanceMode() = 0;  // 428
  // The error popup; ignored while one is open or a relog runs.
  virtual void OpenErrorPopUpWithPredefinedAction(ErrorTypes errorType, PredefinedActionTypes action,
                                                  bool loadFromStart, bool clearAll) = 0;
  // Clears the local account data and restarts the app flow.
  virtual void ForceSignOut() = 0;
  // The environment of the application identifier.
  virtual KZEnvironment AppIDEnvironment() const = 0;
  virtual void ShowLoginOptionsPanel() = 0;
  virtual void DisableLoginOptionsPanel() = 0;
  virtual void UserSignAndLoadMainMenuFromStart() = 0;
  // Cancels the scheduled local notifications before another account's identity.
  virtual void ClearLocalDataAfterChoosingCloudAccount() = 0;
  // The version gate; true when the client may go on.
  virtual platform::task::Task<bool> AuthVersionCheck() = 0;
};

// The root object's share (ClientManager).
class BackendRootHooks {
 public:
  virtual ~BackendRootHooks() = default;
  virtual std::string GetVersion() const = 0;
  virtual int32_t DomainIndex() const = 0;
  // After a certificate failure on `currentDomainIndex`: moves to the other domain unless already moved.
  virtual void SetAlternativeDomain(int32_t currentDomainIndex, const std::string& endpoint) = 0;
  // The hosting session id on the match server.
  virtual std::string GameSessionId() const = 0;
};

// The account-conflict popup (AlreadyLinkedPopup).
class AccountLinkPopup {
 public:
  virtual ~AccountLinkPopup() = default;
  virtual void OpenAccountLinkPopup(const nlohmann::json& existingAccount, LoginProvider loginProvider) = 0;
};

// The onboarding funnel (FirebaseEvents.UAEvent).
class OnboardingFunnel {
 public:
  virtual ~OnboardingFunnel() = default;
  virtual void UAEvent(int32_t step) = 0;
};

// An external sign-in provider's token, as its sign-in hands it over.
struct ProviderSignIn {
  std::optional<std::string> token;  // none: cancelled or failed
  std::string nonce;                 // Apple only
};

// The sign-in providers (Apple, Facebook, Google): interactive and silent sign-in.
class SignInProviders {
 public:
  virtual ~SignInProviders() = default;
  virtual platform::task::Task<ProviderSignIn> Login(LoginProvider provider) = 0;
  virtual platform::task::Task<ProviderSignIn> ExpressLogin(LoginProvider provider) = 0;
};

}  // namespace core
