// SignInFlow: what the sign-in's downloads report to the phone client's
// flow controller: the lobby configuration's environment and version, the
// switches the configuration applies (A/B section, battle buttons, match
// settings), and what the player data parse finds (tutorial progress, user
// name, region, a running match). Main thread only; it lives inside the
// ConnectionManager that builds it.
#pragma once

#include <cstdint>
#include <string>

#include "backend/lobby/lobby_api_manager.h"
#include "core/services/lobby_config.h"
#include "core/services/player_data.h"

namespace client {

class ConnectionManager;

class SignInFlow final : public backend::lobby::LobbyFlowHooks,
                         public core::LobbyConfigServices,
                         public core::PlayerDataHooks {
 public:
  explicit SignInFlow(ConnectionManager& flow) : flow_(flow) {}
  SignInFlow(const SignInFlow&) = delete;
  SignInFlow& operator=(const SignInFlow&) = delete;

  // ---- The lobby configuration's download ----
  void SetTestServerEnvironment() override;
  void CheckAppAndServerEnvironment() override;
  void SetLobbyDataVersion(const std::string& version) override;

  // ---- What the configuration applies ----
  bool ABCategorySet() const override;
  void SetABTestSection(int value) override { abTestSection_ = value; }
  void SetClientMatchConnectionMode(int value) override { clientMatchConnectionMode_ = value; }
  void SetClientTrophyManipulatorOn(bool on) override;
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
  ConnectionManager& flow_;
  int abTestSection_ = 0, clientMatchConnectionMode_ = 0;
  bool battleEndSurveyActive_ = false;
};

}  // namespace client
