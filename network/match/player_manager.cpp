/*
 * Runs the join and rejoin handshake from both ends, on an object that lives on the client and on
 * the server. The client asks to connect, is told to join or to reconnect, and sends its ids; the
 * server checks them, binds the connection through GameNetworkManager and answers with a player
 * index, alone for a join or with the battle state for a rejoin. The client then stores the index
 * and reports ready, and only a join's report sets up the server's player data. Flags shared
 * between player objects, such as isClientJoined and isClientFinished, sit in the manager.
 */
#include "network/match/player_manager.h"

#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "core/event_logger.h"
#include "core/serialize_extension.h"
#include "network/match/game_network_manager.h"
#include "network/match/server_player_records.h"
#include "platform/base/log.h"
#include "platform/net/network_time.h"

namespace network::match {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using platform::net::NetworkConnection;

namespace {
void LogAt(EventLogLevel level, std::string_view location, std::string_view message = {}) {
  KZEventLogger::EventLog(level, EventLogType::None, location, message);
}
const char* Flag(bool b) { return b ? "True" : "False"; }
}  // namespace

void PlayerManager::Log(std::string_view location, std::string_view message) {
  LogAt(EventLogLevel::Info, location, message);
}

GameNetworkManager* PlayerManager::Manager() const { return GameNetworkManager::Instance(); }

// Empty without a manager or match data, so a refusal outside a matched game carries an empty
// session id.
std::string PlayerManager::GameSessionId() const {
  auto* m = Manager();
  return m && m->matchData() ? m->matchData()->gameSessionId : std::string();
}

// ---------------------------------------------------------------- client

void PlayerManager::OnStartClient() {
  // Player objects of other connections may exist on this client too; only the one it owns may
  // register itself and talk to the server.
  if (!isLocalPlayer()) return;
  auto* m = Manager();
  if (!m) return;
  m->localPlayerManager = this;
  platform::log::Info("PlayerManager OnStartClient Called");
  Log("OnStartClient", std::string("Client joined: ") + Flag(m->isClientJoined));
  // JoinGame and ReconnectGame set this flag in the manager, so a later player object that still
  // finds it true goes straight to the reconnect command. While it is false the server chooses
  // between join and reconnect.
  if (m->isClientJoined) ReconnectGame();
  else CmdClientConnectGame();
}

void PlayerManager::OnStopClient() {
  // Cleared only if it still names this object: a newer player object may have registered itself
  // already, and wiping that entry would leave the client without one.
  if (auto* m = Manager(); m && m->localPlayerManager == this) m->localPlayerManager = nullptr;
}

void PlayerManager::OnDestroy() {
  if (auto* m = Manager()) {
    if (m->localPlayerManager == this) m->localPlayerManager = nullptr;
    // A held join was handed to the manager together with this object, so it has to be dropped
    // before the object goes; otherwise it could be served on a destroyed player.
    m->DropHeldJoin(*this);
  }
  NetworkBehaviour::OnDestroy();
}

void PlayerManager::JoinGame() {
  auto* m = Manager();
  if (!m) return;
  // Set when the server orders this client off. While it holds, a late start message cannot bring
  // the client back into the match.
  if (m->isClientFinished) {
    platform::log::Info("JoinGame Fail => ClientFinished!");
    LogAt(EventLogLevel::Important, "JoinGameFailAfterClientFinish");
    return;
  }
  m->alreadyDisconnected = false;
  // Set when the join is attempted, not when it is accepted: if the connection drops before the
  // answer, the next OnStartClient reconnects instead of joining anew.
  m->isClientJoined = true;
  platform::log::Info("Joining to game!");
  Log("JoinGame");
  CmdPlayerJoinGame(m->userId, m->deviceId, m->playerSessionId);
}

void PlayerManager::ReconnectGame() {
  auto* m = Manager();
  if (!m) return;
  if (m->isClientFinished) {
    platform::log::Info("Reconnect Fail => ClientFinished!");
    LogAt(EventLogLevel::Important, "ReconnectGameFailAfterClientFinish");
    return;
  }
  m->alreadyDisconnected = false;
  m->isClientJoined = true;
  platform::log::Info("Reconnecting to game!");
  Log("ReconnectGame");
  // The order here is user, session, device, while CmdPlayerJoinGame takes user, device, session.
  // All three are strings, so a swap would compile and show up only as a refused player.
  CmdPlayerReconnectGame(m->userId, m->playerSessionId, m->deviceId);
}

void PlayerManager::OnRpcSetPlayer(uint8_t index, bool editorBotDeckTestEnabled, const std::string& botDeck) {
  auto* m = Manager();
  // Only the indexes 0 and 1 exist; on any other the message is dropped and no ready report is
  // sent.
  if (!m || index > 1) return;
  m->ClientMatchStateArrived();
  m->localPlayerIndex = index;
  if (m->onLocalPlayerIndex) m->onLocalPlayerIndex(index);
  // True marks a join, which makes the server set up its player data. The two bot deck values make
  // a round trip: they came from the server and go back to it unchanged.
  CmdClientReady(true, editorBotDeckTestEnabled, botDeck);
}

void PlayerManager::OnRpcSetPlayerAndSendReconnectionData(uint8_t index, double reconnectionTime,
                                                         const std::string& data, float waveTimer) {
  auto* m = Manager();
  if (!m || index > 1) return;
  Log("RpcSetPlayerAndSendReconnectionData", "Player: " + std::to_string(index));
  m->ClientMatchStateArrived();
  m->localPlayerIndex = index;
  if (m->onLocalPlayerIndex) m->onLocalPlayerIndex(index);
  // Until this client's clock is trusted, server timestamps in the record
  // are read against the server time that came with it.
  if (auto* net = platform::net::Network::Current()) net->time().reconnectionTime = reconnectionTime;
  // Runs after the index and the server time are in place, because timestamps in the record are
  // read against that time. Without a hook the data is skipped and the client still reports ready.
  if (m->applyReconnection && !m->applyReconnection(data, waveTimer)) {
    // A state we cannot read would leave a broken battle: start over.
    LogAt(EventLogLevel::Fatal, "RpcSetPlayerAndSendReconnectionData", "reconnection data did not decode");
    if (m->showPopupAndRelog) m->showPopupAndRelog(true, true);
    // Leaving here keeps back both the reconnect event and the ready report for a battle that was
    // not restored.
    return;
  }
  m->RaiseReconnectEvent(index);
  // False marks a rejoin, on which the server returns before it would initialise the player data.
  CmdClientReady(false, false, std::string());
}

void PlayerManager::OnRpcDisconnectPlayer(const std::string& sessionID, bool loadFromStart) {
  auto* m = Manager();
  if (!m) return;
  m->ClientMatchStateArrived();
  // Set before stopClient, so anything the stop sets off already finds the client finished.
  m->isClientFinished = true;
  if (m->stopClient) m->stopClient(false);
  if (m->cancelGame) m->cancelGame(loadFromStart);
  // The session ids stay out of the log.
  LogAt(EventLogLevel::Important, "RpcDisconnectPlayer",
        std::string("Client DisconnectedByServer... Device change: ") + Flag(loadFromStart));
}

// ---------------------------------------------------------------- server

void PlayerManager::Refuse(NetworkConnection& target, bool loadFromStart) {
  // loadFromStart is true in one case, an old device displaced by a new one; the other refusals
  // pass false.
  RpcDisconnectPlayer(target, GameSessionId(), loadFromStart);
}

// Tells whether the caller may go on to bind the connection. False is not the same as refused: a
// mismatched session is sent off here, while a first join by an active user is redirected to the
// reconnect path and keeps its connection. Callers therefore stop on false and send nothing
// themselves.
bool PlayerManager::CheckIfPlayerIsEligibleToConnect(NetworkConnection& sender, const std::string& playerID,
                                                     const std::string& playerSessionID, bool isFirstJoin,
                                                     const std::string& deviceID) {
  auto* m = Manager();
  if (!m) return false;
  // With match data the pairing is tested first and the && stops there on failure, so
  // RequestPlayerSessionAccept is not called for a session that is not the user's.
  const MatchData* data = m->matchData();
  // A user id counts only with the player session matchmaking paired it
  // with, so no client can take the other seat or sign its owner out.
  // Without match data only the phone's own local join passes.
  const bool matched = data ? data->SessionBelongsTo(playerID, playerSessionID) &&
                                  m->RequestPlayerSessionAccept(playerSessionID)
                            : sender.isLocal() || developmentJoin_;
  if (!matched) {
    Refuse(sender, false);
    LogAt(EventLogLevel::Important, "CheckIfPlayerIsEligibleToConnect",
          "Player: " + playerID + " Client not eligible for connection. Disconnecting...");
    return false;
  }
  // A user who is not active can take the seat at once; the rest deals with one the manager still
  // counts as active.
  if (!m->IsActive(playerID)) return true;
  LogAt(EventLogLevel::Warning, "CheckIfPlayerIsEligibleToConnect",
        "Player: " + playerID + " User already active, will check if disconnect or reconnect (or nothing)!");
  const int index = m->GetPlayerIndex(playerID);
  auto* record = index >= 0 ? m->ServerGetPlayerByPlayerIndex(index) : nullptr;
  // An empty stored device id counts as no change of device. With "A" stored, a join from "B"
  // dismisses the old phone and passes, while one from "A" falls through to the cases of a changed
  // connection below.
  if (record && !record->DeviceId.empty() && record->DeviceId != deviceID) {
    LogAt(EventLogLevel::Fatal, "CheckIfPlayerIsEligibleToConnect",
          "Player: " + playerID + " User already active, disconnecting old device!");
    NetworkConnection* old = m->ConnectionOfPlayer(index);
    PlayerManager* oldManager = m->PlayerManagerOf(index);
    // The old phone is dismissed through its own player object. If the same connection arrives
    // with a second device id, old equals the sender and nobody is sent off, as that would dismiss
    // the client being admitted.
    if (old && oldManager && old != &sender) oldManager->Refuse(*old, true);
    return true;
  }
  if (isFirstJoin) {
    LogAt(EventLogLevel::Important, "PlayerConnectionChangeOnJoin",
          "Player: " + playerID + " User already active, changed connection type! will try reconnect");
    RpcClientStartReconnectingGame(sender);
    // Ends this join without a refusal. The client answers the message with
    // CmdPlayerReconnectGame, which comes back here with isFirstJoin false and, with the device
    // unchanged, reaches the last return.
    return false;
  }
  LogAt(EventLogLevel::Important, "PlayerConnectionChangeOnReconnect",
        "Player: " + playerID + " User already active, changed connection type! will reconnect");
  return true;
}

void PlayerManager::OnCmdClientConnectGame(NetworkConnection& sender) {
  auto* game = battle::flow::GameManager::Instance();
  // A missing game manager counts as a game not started, so the client takes the join path.
  if (game && game->isGameStarted.Get()) RpcClientStartReconnectingGame(sender);
  else RpcClientStartJoiningGame(sender);
}

void PlayerManager::OnCmdPlayerJoinGame(NetworkConnection& sender, const std::string& playerId,
                                        const std::string& deviceID, const std::string& playerSessionID) {
  auto* m = Manager();
  if (!m) return;
  // Device and session ids stay out of the logs.
  Log("CmdPlayerJoinGame", "Player: " + playerId);
  if (m->holdingJoins()) {
    platform::log::Info("Player {} joined before the match was built; the join waits for it", playerId);
    // The client gets no answer yet; the ids wait in the manager until ServeJoin is called with
    // them.
    m->HoldJoin(*this, playerId, deviceID, playerSessionID);
    return;
  }
  CheckJoin(sender, playerId, deviceID, playerSessionID);
}

void PlayerManager::ServeJoin(const std::string& playerId, const std::string& deviceID,
                              const std::string& playerSessionID) {
  // A held join does not keep its sender, so the object's present connection takes that place. If
  // there is none, nothing is checked or sent.
  if (NetworkConnection* owner = connectionToClient()) CheckJoin(*owner, playerId, deviceID, playerSessionID);
}

void PlayerManager::CheckJoin(NetworkConnection& sender, const std::string& playerId, const std::string& deviceID,
                              const std::string& playerSessionID) {
  auto* m = Manager();
  if (!m) return;
  if (!CheckIfPlayerIsEligibleToConnect(sender, playerId, playerSessionID, true, deviceID)) {
    LogAt(EventLogLevel::Important, "CmdPlayerJoinGameNotEligible", "Player: " + playerId);
    return;
  }
  // This path never creates a player: the user must already have an index, and the join only binds
  // the connection to it. An unknown user, or a bind that returns -1, falls through to the
  // refusal.
  if (m->GetPlayerIndex(playerId) >= 0) {
    const int index = m->ReconnectPlayerToGame(playerId, deviceID, sender, this);
    if (index != -1) {
      // Reached only with a bound index. A -1 would turn into 255 in the uint8_t cast below, which
      // the client ignores, leaving it waiting.
      playerIndex.Set(index);
      RpcSetPlayer(sender, static_cast<uint8_t>(index), false, std::string());
      return;
    }
  }
  platform::log::Info("Joined Client playerIndex is unknown. Disconnecting client!");
  Refuse(sender, false);
  LogAt(EventLogLevel::Fatal, "CmdPlayerJoinGame",
        "Player: " + playerId + " Joined Client playerIndex is unknown. Disconnecting client...");
}

void PlayerManager::OnCmdPlayerReconnectGame(NetworkConnection& sender, const std::string& playerId,
                                             const std::string& playerSessionID, const std::string& deviceID) {
  auto* m = Manager();
  if (!m) return;
  Log("CmdPlayerReconnectGame", "Player: " + playerId);
  // isFirstJoin is false here so that a user still active on the same device gets through; with
  // true the server would answer with another order to reconnect, and the two would go round in a
  // loop.
  if (!CheckIfPlayerIsEligibleToConnect(sender, playerId, playerSessionID, false, deviceID)) {
    LogAt(EventLogLevel::Important, "CmdPlayerReconnectGameNotEligible", "Player: " + playerId);
    return;
  }
  const int index = m->ReconnectPlayerToGame(playerId, deviceID, sender, this);
  if (index == -1) {
    platform::log::Info("Reconnecting Client playerIndex is unknown. Disconnecting client!");
    Refuse(sender, false);
    LogAt(EventLogLevel::Fatal, "CmdPlayerReconnectGame",
          "Player: " + playerId + " Reconnecting Client playerIndex is unknown. Disconnecting client...");
    return;
  }
  SendPlayerAndReconnectionDataOnReconnect(index, playerId);
}

void PlayerManager::SendPlayerAndReconnectionDataOnReconnect(int index, const std::string& playerId) {
  auto* m = Manager();
  NetworkConnection* owner = connectionToClient();
  if (!m || !owner) return;
  Log("SendPlayerAndReconnectionDataOnReconnect", "Player: " + playerId + " playerIndex: " + std::to_string(index));
  playerIndex.Set(index);
  const std::string data = m->reconnectionData ? m->reconnectionData(index, playerId) : std::string();
  auto* game = battle::flow::GameManager::Instance();
  const float waveTimer = game ? static_cast<float>(game->WaveTimer.Get()) : 0.0f;
  auto* net = platform::net::Network::Current();
  // The server time travels with the state, so the client can place the record's timestamps before
  // its own clock has settled.
  const double now = net ? net->time().time() : 0.0;
  RpcSetPlayerAndSendReconnectionData(*owner, static_cast<uint8_t>(index), now, data, waveTimer);
}

void PlayerManager::OnCmdClientReady(NetworkConnection& sender, bool isJoin, bool editorBotDeckTestEnabled,
                                     const std::string& botDeck) {
  auto* m = Manager();
  if (!m) return;
  Log("CmdClientReady", std::string("Client Ready:") + Flag(isJoin));
  // The connection is ready already (the network layer readies it on
  // connect) and sees every spawned object, inactive ones included.
  if (!isJoin) return;
  // Reached by joins only; a rejoin must not set up the player data of a running match again.
  m->InitializeServerPlayerData(editorBotDeckTestEnabled, botDeck);
  // A co-op match: the phone reports in for the deck selection.
  if (auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(battle::flow::GameManager::Instance()))
    coop->RpcClientSendReadyForDeckSelection(sender);
}

void PlayerManager::OnSendPlayerDataReady(NetworkConnection&) {
  if (auto* m = Manager()) m->StartBattle(false);
}

void PlayerManager::OnCmdPlayerJoinGameEditor(NetworkConnection& sender, const EditorJoin& j) {
  auto* m = Manager();
  if (!m) return;
  Log("CmdPlayerJoinGame", "Player: " + j.playerId);
  // A client-chosen deck and profile: never on a match server with matched
  // players, never in production.
  if (m->matchData() || m->environment() == ServerEnvironment::Production) {
    LogAt(EventLogLevel::Important, "CmdPlayerJoinGameEditor", "development join refused: Player: " + j.playerId);
    Refuse(sender, false);
    return;
  }
  // Raised just for the check, which finishes before the flag is lowered. Left up, it would let
  // later ordinary joins on this object pass without match data.
  developmentJoin_ = true;
  const bool eligible = CheckIfPlayerIsEligibleToConnect(sender, j.playerId, j.playerSessionID, true, j.deviceID);
  developmentJoin_ = false;
  if (!eligible) {
    LogAt(EventLogLevel::Important, "CmdPlayerJoinGameNotEligible", "Player: " + j.playerId);
    return;
  }
  int index = -1;
  // A user already registered, as on a repeated development join, is only bound again and the deck
  // and profile in the message are ignored. A new user first gets a record built from them.
  if (m->GetPlayerIndex(j.playerId) >= 0) {
    index = m->ReconnectPlayerToGame(j.playerId, j.deviceID, sender, this);
  } else {
    battle::flow::ServerPlayer p;
    p.AvatarIndex = j.avatarIndex;
    p.Username = j.username;
    p.UserId = j.playerId;
    p.DeviceId = j.deviceID;
    p.ArenaIndex = j.arenaIndex;
    p.LastBotDeckName = j.lastBotDeckName;
    p.LastLeaderBotOpponentId = j.lastLeaderBotOpponentId;
    p.Deck.HeroIndex = j.heroIndex;
    p.Deck.HeroLevel = j.heroLevel;
    p.Deck.UnitIndexes.assign(j.unitIndexes.begin(), j.unitIndexes.end());
    p.Deck.UnitLevels.assign(j.unitLevels.begin(), j.unitLevels.end());
    p.WinRate = j.winrate;
    p.DefaultDeckIndex = j.selectedDeckIndex;
    p.Trophy = j.trophy;
    // An empty text means no deck list was sent, and Decks keeps its default. One that does not
    // decode refuses the join before the player is registered.
    if (!j.allDecks.empty()) {
      auto decks = core::SerializeExtension::DeserializeData<ServerPlayerDecks>(j.allDecks);
      if (!decks) {
        LogAt(EventLogLevel::Important, "CmdPlayerJoinGameEditor", "allDecks did not decode: Player: " + j.playerId);
        Refuse(sender, false);
        return;
      }
      p.Decks = std::move(decks->decks);
    }
    index = m->InitializePlayerToGame(std::move(p), false);
    // Registering gives the user an index but no connection; the bind is a separate step, the same
    // as for a matched player. A -1 skips it and is refused below.
    if (index >= 0) index = m->ReconnectPlayerToGame(j.playerId, j.deviceID, sender, this);
  }
  if (index == -1) {
    Refuse(sender, false);
    LogAt(EventLogLevel::Fatal, "CmdPlayerJoinGame",
          "Player: " + j.playerId + " Joined Client playerIndex is unknown. Disconnecting client...");
    return;
  }
  playerIndex.Set(index);
  // Here the bot deck values are the client's own, unlike the false and empty text of an ordinary
  // join; it returns them in its ready report.
  RpcSetPlayer(sender, static_cast<uint8_t>(index), j.editorBotDeckTestEnabled, j.botDeck);
}

}  // namespace network::match
