// The phone's side of the matchmaking client: what GameliftClient asks of
// the player, of the root object's match flags, of the flow controller and
// of the screens, answered from core::User, core::ClientManager, the live
// flow controller and the screens' one set of requests
// (MatchmakingScreenRequests). It also hands the backend's
// running-match answer to the matchmaking client. One per Runtime; it
// outlives the flow controllers (a restart replaces the controller, not the
// matchmaking client).
#pragma once

#include <functional>
#include <string>

#include "client/matchmaking_screens.h"
#include "core/services/player_actions.h"
#include "network/matchmaking/gamelift_client.h"

namespace client {

class ConnectionManager;

// What matchmaking fixed for the coming match that the root object does not
// hold: the arena of a league player's match and the opponent's id.
struct MatchFacts {
  static MatchFacts& Of(platform::engine::Runtime& runtime);
  int32_t MatchArena = 0;
  std::string OpponentId;
};

class FlowMatchmakingPort final : public network::matchmaking::GameliftClientPort, public core::OngoingMatchClient {
 public:
  // `flow` gives the live controller; none while a restart replaces it.
  FlowMatchmakingPort(platform::engine::Runtime& runtime, std::function<ConnectionManager*()> flow);

  // The matchmaking client this port serves; the running-match answer goes to it.
  void SetClient(network::matchmaking::GameliftClient* client) { client_ = client; }

  // ---- the player and the app ----
  std::string UserId() const override;
  std::string LastOpponentId() const override;
  std::string DefaultAwsZone() const override;
  std::string Version() const override;
  core::KZEnvironment Environment() const override;
  int32_t GetUserRandomArenaForMatchmaking() override;
  int32_t GetUserCurrentArenaForMatchMaking() override;
  // The player's wins in the event ("random_kravo": the random-deck record,
  // any other id: the challenge record; 0 without one) and the event's rule
  // from the lobby configuration (0, no modifier, for an unknown event).
  int32_t EventWinCount(const std::string& eventId) override;
  int32_t EventModifierType(const std::string& eventId) override;
  // ---- the root object's match flags ----
  bool IsFriendlyGamePlay() const override;
  void SetIsFriendlyGamePlay(bool on) override;
  bool IsCoOpGamePlay() const override;
  void SetIsCoOpGamePlay(bool on) override;
  void SetIsBotGamePlay(bool on) override;
  std::string GameModeId() const override;
  void SetGameModeId(const std::string& id) override;
  std::string MatchID() const override;
  void SetMatchID(const std::string& id) override;
  void SetOpponentId(const std::string& id) override;
  void SetMatchArena(int32_t arena) override;
  void SetEventModifierType(int32_t type) override;
  // ---- the flow controller ----
  bool FlowControllerExists() const override;
  float MatchmakingMatchLoadDelay() const override;
  void ConnectToGameSession(int32_t arenaIndex) override;
  void CheckSceneLoadAndConnectToGameSession(bool reconnect) override;
  platform::task::Task<bool> CheckOngoingMatchAndReconnect() override;
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll) override;
  void DropReconnectionMatchData() override;
  int ActiveSceneIndex() const override;
  // ---- the screens: the menu's matchmaking panel and the searching view ----
  bool MainMenuExists() const override { return screens_.MainMenuExists(); }
  void CloseMatchMakingSearchPanel() override { screens_.CloseMatchMakingSearchPanel(); }
  void DisableMatchmakingCancelButton() override { screens_.DisableMatchmakingCancelButton(); }
  void SetMatchmakingSearchButtonActive(bool active) override { screens_.SetMatchmakingSearchButtonActive(active); }
  void FriendlyBattleCode(int32_t code) override { screens_.FriendlyBattleCode(code); }
  void SetFriendlyJoinMessage() override { screens_.SetFriendlyJoinMessage(); }
  void EnableMatchMakingPanel(bool on) override { screens_.EnableMatchMakingPanel(on); }
  bool CheckIfMatchmakingPanelIsActive() const override { return screens_.CheckIfMatchmakingPanelIsActive(); }
  void ShowMatchFound() override { screens_.ShowMatchFound(); }
  void ClearCancelButtonClicked() override { screens_.ClearCancelButtonClicked(); }

  // ---- core::OngoingMatchClient ----
  bool CheckOngoingMatchOnMatchmaking(const nlohmann::json& match) override;
  // The login's running match (the menu load's check).
  bool CheckOngoingMatchOnStart(const nlohmann::json& match);

 private:
  platform::engine::Runtime& runtime_;
  std::function<ConnectionManager*()> flow_;
  network::matchmaking::GameliftClient* client_ = nullptr;
  MatchmakingScreenRequests screens_;
};

}  // namespace client
