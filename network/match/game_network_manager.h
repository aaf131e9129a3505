// The network manager of a match: one per Runtime that plays a match (the
// match server's, each phone's), over that Runtime's Network.
//
// On the match server it keeps the registry of the match's players (records
// in player-index order, the registered user ids and the connected ones),
// binds a connection to its player when the handshake accepts it, unbinds it
// when the connection is lost, hands the players' data to the match manager
// once and starts the battle once. It is the match manager's directory of
// players. On a phone it holds the local player's index and raises the
// reconnect and disconnect events (the connect timeline is in
// client_session.h).
//
// Main thread only; the registry operations log the role warning and do
// nothing where no server is active.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/flow/match_types.h"
#include "core/enums.h"
#include "network/match/match_data.h"
#include "platform/net/event.h"
#include "platform/net/network.h"
#include "platform/tween/tween.h"

namespace network::match {

class PlayerManager;

// Deployment of the running program: the development join is served only in
// development and staging.
enum class ServerEnvironment { Production, Staging, Development };

class GameNetworkManager final : public battle::flow::PlayerDirectory {
 public:
  // Binds itself to the Runtime (Instance()); the network must outlive it.
  GameNetworkManager(platform::engine::Runtime& runtime, platform::net::Network& network);
  ~GameNetworkManager() override;
  GameNetworkManager(const GameNetworkManager&) = delete;
  GameNetworkManager& operator=(const GameNetworkManager&) = delete;

  // The manager of the current Runtime; null when it has none.
  static GameNetworkManager* Instance();

  platform::net::Network& network() const { return network_; }

  // ---- server set-up ----
  // The matched players: registered at once (in matched order, not
  // connected) so that the first join finds each at its index. Without
  // match data only the local (tutorial or development) join passes.
  void SetMatchData(MatchData data);
  const MatchData* matchData() const { return matchData_ ? &*matchData_ : nullptr; }
  // A hosted server listens before its session's players are known: from
  // HoldJoins until ServeHeldJoins (once the match is built) a first join
  // waits, and is then checked as if it had just come. A join whose player
  // object goes meanwhile is dropped.
  void HoldJoins() { holdingJoins_ = true; }
  bool holdingJoins() const { return holdingJoins_; }
  void HoldJoin(PlayerManager& manager, std::string playerId, std::string deviceID, std::string playerSessionID);
  void DropHeldJoin(const PlayerManager& manager);
  void ServeHeldJoins();
  void SetEnvironment(ServerEnvironment environment) { environment_ = environment; }
  ServerEnvironment environment() const { return environment_; }
  bool isBotMatch = false;
  bool isCoopMatch = false;
  // Runs once, right after the players' data went to the match manager (the
  // host sets up the bot there).
  std::function<void()> onServerDataInitialized;
  // The keep-alive's view of connections: accepted, and closed (a player's
  // or a stranger's that never joined).
  std::function<void(int connectionId)> onConnectionAccepted;
  std::function<void(int connectionId)> onConnectionClosed;
  // Asks the hosting service to end the game session.
  std::function<void()> terminateGameSession;
  // The battle has started (the host's match start).
  std::function<void()> onBattleStarted;
  // The hosting service's acceptance of a player session; a session it once
  // accepted stays accepted. Unset: every session is accepted.
  std::function<bool(const std::string& playerSessionId)> acceptPlayerSession;
  bool RequestPlayerSessionAccept(const std::string& playerSessionId);

  // ---- registry (server) ----
  int InitializePlayerToGame(battle::flow::ServerPlayer serverPlayer, bool isAutoStart);
  // Binds a registered player to the connection and its player object; the
  // player index, or -1 when the id is not registered.
  int ReconnectPlayerToGame(const std::string& playerID, const std::string& deviceID,
                            platform::net::NetworkConnection& connection, PlayerManager* playerManager);
  int GetPlayerIndex(std::string_view playerID) const;
  void InitializeServerPlayerData(bool editorBotDeckTestEnabled, const std::string& botDeck);
  void AutoStartBattle();
  void StartBattle(bool autoStart);
  void AutoStartDeckSelection();
  void HandleDisconnectServer(platform::net::NetworkConnection& conn);
  bool IsActive(std::string_view playerID) const;

  // ---- look-ups (server) ----
  int ServerGetPlayerIndexByConnectionId(int connId) const override;
  platform::net::NetworkConnection* ConnectionOfPlayer(int playerIndex) const override;
  battle::flow::ServerPlayer* ServerGetPlayerByConnectionId(int connId);
  battle::flow::ServerPlayer* ServerGetPlayerByPlayerIndex(int playerIndex);
  platform::net::NetworkConnection* GetConnectionByPlayerIndexCached(int playerIndex) const;
  PlayerManager* PlayerManagerOf(int playerIndex) const;

  // Registry state, read by the match and by tests.
  std::vector<battle::flow::ServerPlayer> players;
  std::vector<std::string> playerIDs;
  std::vector<std::string> activePlayerIDs;
  bool isMatchStarted = false;
  bool isServerFinished = false;
  bool isServerDataInitialized = false;

  // ---- client ----
  platform::net::NetEvent<int> OnReconnect;
  platform::net::NetEvent<int> OnDisconnect;
  int localPlayerIndex = 0;
  PlayerManager* localPlayerManager = nullptr;
  bool isClientFinished = false;
  bool isClientJoined = false;
  bool alreadyDisconnected = false;
  void RaiseReconnectEvent(int playerIndex) { OnReconnect.Raise(playerIndex); }
  // Who this client is: sent in the join and the rejoin.
  std::string userId, deviceId, playerSessionId;
  // The client session's stop (StopClientWithConnectionCheck) and give-up
  // (ShowPopupAndRelog), and the match's return to the menu (true: sign
  // out, another device took the seat).
  std::function<void(bool isMatchEnd)> stopClient;
  std::function<void(bool isError, bool shutDownTransport)> showPopupAndRelog;
  std::function<void(bool loadFromStart)> cancelGame;
  // Client: rebuilds the battle from a reconnection text; false when the
  // text does not decode.
  std::function<bool(const std::string& data, float waveTimer)> applyReconnection;
  // Server: the reconnection text for a rejoining player.
  std::function<std::string(int playerIndex, const std::string& playerId)> reconnectionData;

  // ---- client session: connect, guard, rejoin, give up ----
  // Where the match is (matchmaking's answer) and how to reach it.
  std::string host;
  uint16_t port = 7777;
  std::string matchId;
  bool tutorialEnabled = false;
  bool firstTutorialMatchFinished = true;
  core::ClientMatchConnectionMode connectionMode = core::ClientMatchConnectionMode::AB_TEST_MODE;
  // The manager's transport (owned elsewhere): a multiplexer or one socket
  // transport; any other kind fails the set-up (logged) and the connect is
  // still tried.
  platform::net::Transport* transport = nullptr;
  // The transport `transport` passes everything to, when it wraps one (a
  // counting wrapper): its ports and protocol are set there.
  platform::net::Transport* wrappedTransport = nullptr;
  // The connection-error popup: true for the error relog action, false for
  // the internet-connection-lost relog.
  std::function<void(bool errorRelog)> openErrorPopup;
  // The match manager's clear-up after a drop, its end-of-match clear-up,
  // and its resynchronisation after the app returns (when it wants one).
  std::function<void()> matchReconnectionClear;
  std::function<void()> matchGameEndClear;
  std::function<bool()> shouldSyncFromServer;
  // The server told this phone its player index (a join or a rejoin).
  std::function<void(int localPlayerIndex)> onLocalPlayerIndex;
  std::function<void(int localPlayerIndex)> resyncOnUnpause;
  // Connection analytics events by name.
  std::function<void(std::string_view event)> analytics;

  bool ClientAuthenticated() const;
  bool CheckIfMatchIsFinished() const;
  bool CheckIfAnyHealthIsZero() const;
  void ClientInitializeTransport();
  bool InitializeTransport();
  void SetBasePort() { _basePort = port; }
  void ClientConnectToGameSession();
  void SetTimeoutVariablesAndStart();
  void StartClientWithConnectionCheck();
  void StopClientAndShutDownTransport(bool stopClient);
  void StopClientWithConnectionCheck(bool isMatchEnd);
  void ReconnectionClear();
  void DisableNetworkedObjectsOnMatchEnd() {}
  void ShowPopupAndRelog(bool isError, bool shutDownTransport);
  void CheckAuthReconnectAndTryReconnectFlow();
  void CheckIfNotConnectedAndStartReconnectionFlow();
  void TryReconnectFlowAfter();
  void StartReconnectFlow();
  void AttemptReconnectAsync();
  void ReconnectionTimeoutAndRelog();
  void CheckAuthAndShowPopupOrTryReconnect();
  void KillServerAfterTutorialForClient();
  // The server has answered the join: it placed this phone (with the match's
  // state on a rejoin) or sent it away. Only then has the first load
  // succeeded, so a server that accepts the connection and stays silent
  // still meets the 30 s guard.
  void ClientMatchStateArrived() { KillFirstLoadTimer(); }
  // The match manager's end of the match on this phone: no rejoin from here
  // on, and the match-end stop.
  void ClientMatchFinished();
  // The engine's application pause and resume.
  void OnApplicationPause(bool paused);

  platform::tween::Tween firstLoadTimeoutCheck;
  platform::tween::Tween startClientTween;
  platform::tween::Sequence reconnectionTween;
  float disconnectionTimer = -0.1f;
  bool clientAlreadySet = false;
  bool clientFirstConnectionSuccess = false;
  bool isClientShutDown = false;
  bool isClientAlreadyInitialized = false;
  uint16_t _basePort = 7777;
  // Client starts so far (each connect attempt).
  int clientStarts = 0;

 private:
  bool ServerActive(std::string_view operation) const;
  void OnServerConnect(platform::net::NetworkConnection& conn);
  void OnServerDisconnect(platform::net::NetworkConnection& conn);
  void HandOverPlayerData(bool autoStart, std::string_view location);
  bool Tutorial() const { return !firstTutorialMatchFinished && tutorialEnabled; }
  void StartClient();
  void Analytics(std::string_view event) const {
    if (analytics) analytics(event);
  }
  void OnClientConnect();
  void OnClientDisconnect();
  void KillFirstLoadTimer();
  void KillReconnectionTimeline();

  platform::engine::Runtime& runtime_;
  platform::net::Network& network_;
  std::optional<MatchData> matchData_;
  ServerEnvironment environment_ = ServerEnvironment::Production;
  std::vector<std::string> acceptedSessions_;
  struct HeldJoin {
    PlayerManager* manager;
    std::string playerId, deviceID, playerSessionID;
  };
  bool holdingJoins_ = false;
  std::vector<HeldJoin> heldJoins_;
  // Per player index: the bound connection (-1 away) and its player object.
  std::vector<int> boundConnection_;
  std::vector<PlayerManager*> boundManager_;
  std::shared_ptr<GameNetworkManager> alive_;
  int connectHook_ = 0;
  int disconnectHook_ = 0;
  int clientConnectHook_ = 0;
  int clientDisconnectHook_ = 0;
  int appEventsHook_ = 0;
  // A restart of the client stops the old attempt without a drop notice.
  bool restarting_ = false;
};

}  // namespace network::match
