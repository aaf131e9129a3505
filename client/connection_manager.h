// ConnectionManager: the phone client's flow controller, from start-up to a
// signed-in player with the lobby configuration applied.
//
// Start (the first frame) starts the version gate at once and, while it runs,
// shows the licence panel when it was never accepted; the second part then
// waits for the gate and either signs a registered player in or shows the
// login options. Sign-in runs the login and the configuration download side
// by side; a failure of either restarts silently through the error handler,
// except maintenance and forced update, whose screens the transport opened.
//
// The controller is the transport's and the lobby writers' flow hooks while
// it lives. A restart (RelogUser) is handed to its owner, which destroys the
// controller and starts a fresh one. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/http/auth_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/user/user_api_manager.h"
#include "client/error_handler.h"
#include "core/enums.h"
#include "core/services/backend_hooks.h"
#include "core/services/lobby_config.h"
#include "platform/base/result.h"
#include "platform/engine/runtime.h"
#include "platform/task/task.h"

namespace client {

// The environment of an application identifier: `productionId` itself, or
// it followed directly by "staging", "development", "test" or "servertest".
platform::Result<core::KZEnvironment> EnvironmentFromApplicationId(const std::string& applicationId,
                                                                   const std::string& productionId);

struct ConnectionManagerOptions {
  std::string applicationId;
  std::string productionApplicationId;
  std::filesystem::path dataFolder;  // the lobby configuration's disk cache
  int64_t deviceMemoryMb = 8000;
  int32_t screenRefreshRate = 60;
  // The restart a relog asks for; the owner destroys this controller and starts a fresh one.
  std::function<void()> onRestart;
};

class ConnectionManager final : public core::BackendFlowHooks,
                                public core::LobbyConfigServices,
                                public backend::lobby::LobbyFlowHooks,
                                public RelogTarget {
 public:
  // Fails for an application identifier outside the five.
  static platform::Result<std::unique_ptr<ConnectionManager>> Create(platform::engine::Runtime& runtime,
                                                                     backend::http::HTTPManager& http,
                                                                     ConnectionManagerOptions options);
  ~ConnectionManager() override;
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  // ---- Start-up ----
  void Start();  // the first frame
  void AcceptEULAOnClick();
  void OnAuthReconectPressed();
  void AnonymousLogin();  // the options panel's anonymous button
  static bool CheckIfMaintenanceOrForceUpdate(const nlohmann::json& token);
  // Target frame rate: 60 above 4000 MB of memory, else 40; 30 when the screen refreshes slower.
  static int32_t TargetFrameRate(int64_t memoryMb, int32_t refreshRate);

  // ---- Sign-in ----
  platform::task::Task<bool> GetAllLobbyData();
  void UpdateLoadingProgressFromStart(int toPercentage, std::string statusString);

  // ---- Hooks ----
  void BeforeMaintenanceMode(int64_t maintenanceStartTime) override;
  void ForceUpdate() override;
  void MaintenanceMode() override;
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll) override;
  void ForceSignOut() override;
  core::KZEnvironment AppIDEnvironment() const override { return appIDEnvironment_; }
  void ShowLoginOptionsPanel() override;
  void DisableLoginOptionsPanel() override { loginOptionsPanel = false; }
  void UserSignAndLoadMainMenuFromStart() override;
  void ClearLocalDataAfterChoosingCloudAccount() override {}
  platform::task::Task<bool> AuthVersionCheck() override;

  void SetTestServerEnvironment() override;
  void CheckAppAndServerEnvironment() override {}
  void SetLobbyDataVersion(const std::string& version) override { lobbyDataVersion = version; }

  bool ABCategorySet() const override { return abCategorySet; }
  void SetABTestSection(int value) override { abTestSection = value; }
  void SetClientMatchConnectionMode(int value) override { clientMatchConnectionMode = value; }
  void SetClientTrophyManipulatorOn(bool on) override { clientTrophyManipulatorOn = on; }
  void EnablePvpButton(bool on) override { pvpActiveConfig = on; }
  void EnableCoopButton(bool on) override { coopActiveConfig = on; }
  void EnableFriendlyPvpButton(bool on) override { friendlyPvpActiveConfig = on; }
  void EnableFriendlyCoopButton(bool on) override { friendlyCoopActiveConfig = on; }
  void EnableRandomKravoButton(bool on) override { randomKravoActiveConfig = on; }
  void EnableEventsKravoButton(bool on) override { eventsKravoActiveConfig = on; }
  void SetBattleEndSurveyActive(bool on) override { battleEndSurveyActive = on; }
  void SetMatchmakingMatchLoadDelay(float seconds) override {
    if (seconds > 0) MatchmakingMatchLoadDelay = seconds;
  }

  void FirstPartBeforeRelog() override {}
  void RelogWithErrorType(bool isError) override;
  void RelogUser(bool loadFromStart, bool clearAll, bool fromResume) override;

  // ---- State ----
  ErrorHandler& errorHandler() { return errorHandler_; }
  backend::lobby::LobbyAPIManager& lobbyApi() { return lobby_; }
  backend::http::AuthAPIManager& authApi() { return auth_; }
  int32_t targetFrameRate() const { return targetFrameRate_; }
  bool signingIn() const { return signingIn_; }
  // Sign-in finished with the player's data and the configuration applied.
  bool signedIn() const { return signedIn_; }
  bool restartRequested() const { return restartRequested_; }
  // A flow of the controller still runs (a backend call in flight). The
  // owner destroys the controller only once this is false, so that nothing
  // resumes into a destroyed controller.
  bool busy() const;

  bool EulaAgreed = false, IsTutorialFinished = false, IsUserNameSet = false, FirstTutorialMatchFinished = false;
  std::string lobbyDataVersion;
  bool EulaPanel = false, loginOptionsPanel = false, appleLoginPanel = false, authReconnectButton = false,
       reconnectButton = false, loadingProgressBar = false, forceUpdatePanel = false, maintenanceModePanel = false;
  int loadingPercentage = 0;
  std::string loadingStatus;
  bool relogging = false;
  bool abCategorySet = false;
  int abTestSection = 0, clientMatchConnectionMode = 0;
  bool clientTrophyManipulatorOn = false, battleEndSurveyActive = false;
  bool pvpActiveConfig = false, coopActiveConfig = false, friendlyPvpActiveConfig = false,
       friendlyCoopActiveConfig = false, randomKravoActiveConfig = false, eventsKravoActiveConfig = false;
  float MatchmakingMatchLoadDelay = 0;

 private:
  ConnectionManager(platform::engine::Runtime& runtime, backend::http::HTTPManager& http,
                    ConnectionManagerOptions options, core::KZEnvironment environment);
  void GetPrefs();
  void InitialFunctionsFirstPart(bool eulaAgreed);
  platform::task::Task<void> InitialFunctionsSecondPart();
  platform::task::Task<void> SignIn();

  platform::engine::Runtime& runtime_;
  backend::http::HTTPManager& http_;
  ConnectionManagerOptions options_;
  core::KZEnvironment appIDEnvironment_;
  int32_t targetFrameRate_;
  backend::http::AuthAPIManager auth_;
  backend::user::UserAPIManager user_;
  backend::lobby::LobbyAPIManager lobby_;
  ErrorHandler errorHandler_{this};
  std::optional<platform::task::Task<bool>> initialAuthCheckTask_;
  std::optional<platform::task::Task<void>> secondPartTask_, authTask_, signInTask_;
  bool secondPartStarted_ = false;
  bool signingIn_ = false, signedIn_ = false, restartRequested_ = false;
  // Ends with the controller: tasks still running see it gone and stop.
  std::shared_ptr<ConnectionManager> hooks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
