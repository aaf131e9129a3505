// SignInFlow: the phone client's sign-in, from the first frame to a player
// signed in with the lobby configuration applied. It owns the start-up's
// two parts (the version gate beside the licence panel, then the sign-in of
// a registered player or the login options), the login buttons, the sign-in
// itself (the login and the configuration download side by side, then the
// first menu load) and the login scene's sign-in panels.
//
// It is also what the sign-in's downloads report: the lobby configuration's
// environment and version, the switches the configuration applies (A/B
// section, battle buttons, match settings), and what the player data parse
// finds (tutorial progress, user name, region, a running match). Main thread
// only; it lives inside the ConnectionManager that builds it, whose shared
// parts (funnel, loading scene, error popup, menu load) it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend/lobby/lobby_api_manager.h"
#include "core/enums.h"
#include "core/services/lobby_config.h"
#include "core/services/player_data.h"
#include "platform/task/task.h"

namespace client {

class ConnectionManager;
struct FlowContext;

class SignInFlow final : public backend::lobby::LobbyFlowHooks,
                         public core::LobbyConfigServices,
                         public core::PlayerDataHooks {
 public:
  SignInFlow(ConnectionManager& flow, FlowContext& context) : flow_(flow), context_(context) {}
  SignInFlow(const SignInFlow&) = delete;
  SignInFlow& operator=(const SignInFlow&) = delete;

  // ---- Start-up ----
  // The first frame: the version gate starts at once and, while it runs,
  // the licence panel shows when it was never accepted.
  void Start();
  void AcceptEULAOnClick();
  void OnAuthReconectPressed();
  // The ad SDK's start-up (funnel step 27): its key, its initialisation and
  // the tracking-permission request.
  void InitializeMaxSdk();
  // The options panel's buttons, and the silent re-login with a known
  // provider (which leaves the panels as they are).
  void AnonymousLogin() { LoginWith(core::LoginProvider::Anonymous); }
  void FacebookLogin() { LoginWith(core::LoginProvider::Facebook); }
  void AppleLogin() { LoginWith(core::LoginProvider::Apple); }
  void GoogleLogin() { LoginWith(core::LoginProvider::Google); }
  void FacebookExpressLogin() { ExpressLoginWith(core::LoginProvider::Facebook); }
  void AppleExpressLogin() { ExpressLoginWith(core::LoginProvider::Apple); }
  void GoogleExpressLogin() { ExpressLoginWith(core::LoginProvider::Google); }
  void ShowLoginOptionsPanel();
  // A second request while one runs is logged and ignored.
  void UserSignAndLoadMainMenuFromStart();
  // The version gate; false after it showed its popup or screen.
  platform::task::Task<bool> AuthVersionCheck();
  // The lobby configuration's download with the cached version (the
  // sign-in's and the after-match reload's).
  platform::task::Task<bool> GetAllLobbyData();
  // The device's A/B categories from the analytics configuration service
  // (started beside the version gate); sets abCategorySet on success.
  platform::task::Task<void> SetABCategory();

  bool signingIn() const { return signingIn_; }
  // Sign-in finished with the player's data and the configuration applied.
  bool signedIn() const { return signedIn_; }
  // A sign-in task still runs.
  bool busy() const;

  bool EulaAgreed = false;
  std::string lobbyDataVersion;
  // The login scene's sign-in panels.
  bool EulaPanel = false, loginOptionsPanel = false, appleLoginPanel = false, authReconnectButton = false;
  bool maxSDKInitialized = false;
  bool abCategorySet = false;
  bool clientTrophyManipulatorOn = false;

  // ---- The lobby configuration's download ----
  void SetTestServerEnvironment() override;
  void CheckAppAndServerEnvironment() override;
  void SetLobbyDataVersion(const std::string& version) override { lobbyDataVersion = version; }

  // ---- What the configuration applies ----
  bool ABCategorySet() const override { return abCategorySet; }
  void SetABTestSection(int value) override { abTestSection_ = value; }
  void SetClientMatchConnectionMode(int value) override { clientMatchConnectionMode_ = value; }
  void SetClientTrophyManipulatorOn(bool on) override { clientTrophyManipulatorOn = on; }
  void EnablePvpButton(bool on) override;
  void EnableCoopButton(bool on) override;
  void EnableFriendlyPvpButton(bool on) override;
  void EnableFriendlyCoopButton(bool on) override;
  void EnableRandomKravoButton(bool on) override;
  void EnableEventsKravoButton(bool on) override;
  void SetBattleEndSurveyActive(bool on) override { battleEndSurveyActive_ = on; }
  // A non-positive delay keeps the one set before.
  void SetMatchmakingMatchLoadDelay(float seconds) override;

  // ---- What the player data parse reports ----
  void SetShowLatencyOnMatch(bool show) override;
  void CheckTestUser() override;
  void SetDefaultRegion(const std::string& awsZone) override;
  void SetFirstTutorialMatchFinished() override;
  void SetTutorialFinished() override;
  void SetUserNameSet() override;
  void TutorialProgressLog(int32_t phase) override;
  void SetReconnectionMatchData(const nlohmann::json& match) override;

  int abTestSection() const { return abTestSection_; }
  int clientMatchConnectionMode() const { return clientMatchConnectionMode_; }
  bool battleEndSurveyActive() const { return battleEndSurveyActive_; }

 private:
  void LoginWith(core::LoginProvider provider);
  void ExpressLoginWith(core::LoginProvider provider);
  void InitialFunctionsFirstPart(bool eulaAgreed);
  platform::task::Task<void> InitialFunctionsSecondPart();
  platform::task::Task<void> SignIn();

  ConnectionManager& flow_;
  FlowContext& context_;
  int abTestSection_ = 0, clientMatchConnectionMode_ = 0;
  bool battleEndSurveyActive_ = false;
  std::optional<platform::task::Task<bool>> initialAuthCheckTask_;
  std::optional<platform::task::Task<void>> secondPartTask_, authTask_, signInTask_;
  bool secondPartStarted_ = false;
  bool signingIn_ = false, signedIn_ = false;
};

}  // namespace client
