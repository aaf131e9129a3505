// A client world against the local backend on a loopback port: a stepped
// Runtime with its own data folder and settable epoch clock (shared with the
// backend), the player model, HTTPManager with the test settings, and the
// authentication and gateway clients.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "backend/http/auth_api_manager.h"
#include "backend/http/gateway_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/local/local_backend.h"
#include "core/services/backend_hooks.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "tests/support/http/test_server.h"

namespace test_support {

// The project's backend settings for the TEST environment.
backend::http::BackendSettings TestBackendSettings();

// Records the flow controller's hooks in order.
struct RecordingBackendFlow : core::BackendFlowHooks {
  std::vector<std::string> calls;
  core::KZEnvironment appEnvironment = core::KZEnvironment::PRODUCTION;
  bool versionCheck = true;
  void BeforeMaintenanceMode(int64_t t) override { calls.push_back("BeforeMaintenanceMode " + std::to_string(t)); }
  void ForceUpdate() override { calls.push_back("ForceUpdate"); }
  void MaintenanceMode() override { calls.push_back("MaintenanceMode"); }
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes e, core::PredefinedActionTypes a, bool loadFromStart,
                                          bool clearAll) override;
  void ForceSignOut() override { calls.push_back("ForceSignOut"); }
  core::KZEnvironment AppIDEnvironment() const override { return appEnvironment; }
  void ShowLoginOptionsPanel() override { calls.push_back("ShowLoginOptionsPanel"); }
  void DisableLoginOptionsPanel() override { calls.push_back("DisableLoginOptionsPanel"); }
  void UserSignAndLoadMainMenuFromStart() override { calls.push_back("UserSignAndLoadMainMenuFromStart"); }
  void ClearLocalDataAfterChoosingCloudAccount() override { calls.push_back("ClearLocalData"); }
  platform::task::Task<bool> AuthVersionCheck() override;
};

struct BackendWorldOptions {
  bool https = false;
  bool trustCertificate = true;  // HTTPS only: whether the client trusts the test certificate
  std::string databasePath;  // empty: a new file in the world's folder
  std::string dataFolder;    // empty: a new folder
};

class BackendWorld {
 public:
  explicit BackendWorld(BackendWorldOptions options = {});
  static platform::engine::RuntimeOptions MakeRuntimeOptions(const std::string& folder, std::atomic<int64_t>& nowMs);
  ~BackendWorld();

  // Steps until `task` completes (bounded); its result. The clock stands
  // while a transfer is in flight, so only a stall the test makes (a held
  // reply, stepped with Stall) ever reaches the watchdog's limits.
  template <class T>
  T Await(platform::task::Task<T> task, float dt = 0.05f) {
    Wait([&] { return task.IsCompleted(); }, dt);
    return task.Result();
  }
  void Await(platform::task::Task<void> task, float dt = 0.05f);
  void Wait(const std::function<bool()>& done, float dt = 0.05f);
  // Steps the clock by `dt` every frame, transfers in flight or not.
  void Stall(const std::function<bool()>& done, float dt = 0.25f);

  std::string folder;
  std::atomic<int64_t> nowMs{1'800'000'000'000};  // the shared epoch clock
  std::unique_ptr<backend::local::LocalBackend> backend;
  TestCertificate certificate;
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  core::User* user = nullptr;
  backend::http::HTTPManager* http = nullptr;
  std::unique_ptr<backend::http::AuthAPIManager> auth;
  std::unique_ptr<backend::http::GatewayAPIManager> gateway;
  std::shared_ptr<RecordingBackendFlow> flow;
};

}  // namespace test_support
