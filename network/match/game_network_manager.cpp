/*
 * Keeps the match server's players and their connections, and takes the match from registration to
 * its start. Four lists share one index, the player index: players, playerIDs, boundConnection_
 * and boundManager_; they grow together and never shrink, so a player who drops comes back to the
 * same seat. activePlayerIDs stands apart and holds just the ids now counted as present.
 * SetMatchData fills the seats, ReconnectPlayerToGame binds a connection to one, and
 * HandleDisconnectServer frees the binding. InitializeServerPlayerData or AutoStartBattle then
 * hands the records to the match manager, and StartBattle starts it, each step guarded by a flag.
 */
#include "network/match/game_network_manager.h"

#include <algorithm>
#include <memory>
#include <typeindex>

#include "battle/flow/afk_detector.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "core/event_logger.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "network/match/player_manager.h"
#include "platform/base/log.h"

namespace network::match {

using battle::flow::ServerPlayer;
using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using platform::net::NetworkConnection;

namespace {
constexpr int kNetworkManagerSlots = 21;

core::RuntimeSlot& SlotOf(const platform::engine::Runtime& runtime) {
  return core::GetRuntimeSlot(runtime, kNetworkManagerSlots, std::type_index(typeid(GameNetworkManager)));
}

void Log(EventLogLevel level, std::string_view location, std::string_view message = {}) {
  KZEventLogger::EventLog(level, EventLogType::None, location, message);
}

// The backend's connection analytics; the backend client is not reached yet,
// so the entries go to the local log.
void BackendLog(std::string_view event, std::string_view userId) {
  platform::log::Info("backend log {} user {}", event, userId);
  if (auto* server = core::Service<core::ServerBackendClient>::Get())
    server->BackendOrvaneLog(std::string(event), std::string(userId), std::string());
}
}  // namespace

GameNetworkManager::GameNetworkManager(platform::engine::Runtime& runtime, platform::net::Network& network)
    : runtime_(runtime), network_(network) {
  // The slot empties when this manager goes.
  auto token = std::shared_ptr<GameNetworkManager>(this, [](GameNetworkManager*) {});
  // The token's deleter does nothing, since the manager is owned elsewhere; the shared pointer
  // marks its lifetime and must not delete it a second time.
  alive_ = token;
  SlotOf(runtime).SetShared(this, token);
  connectHook_ = network_.server().onConnected.Add([this](NetworkConnection& c) { OnServerConnect(c); });
  disconnectHook_ = network_.server().onDisconnected.Add([this](NetworkConnection& c) { OnServerDisconnect(c); });
  clientConnectHook_ = network_.client().onConnected.Add([this] { OnClientConnect(); });
  clientDisconnectHook_ = network_.client().onDisconnected.Add([this] { OnClientDisconnect(); });
  // The app going to the background and coming back.
  appEventsHook_ = runtime.appEvents().Subscribe([this](const platform::engine::AppEvent& e) {
    if (e.kind == platform::engine::AppEventKind::Pause) OnApplicationPause(e.state);
  });
}

// The hooks capture this, so each one is removed before the object goes; an event raised later
// would otherwise call into a destroyed manager. This is also why the network must still exist
// here.
GameNetworkManager::~GameNetworkManager() {
  network_.server().onConnected.Remove(connectHook_);
  network_.server().onDisconnected.Remove(disconnectHook_);
  network_.client().onConnected.Remove(clientConnectHook_);
  network_.client().onDisconnected.Remove(clientDisconnectHook_);
  runtime_.appEvents().Unsubscribe(appEventsHook_);
  firstLoadTimeoutCheck.Kill();
  startClientTween.Kill();
  reconnectionTween.Kill();
  SlotOf(runtime_).Clear();
}

GameNetworkManager* GameNetworkManager::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<GameNetworkManager*>(SlotOf(*runtime).get()) : nullptr;
}

bool GameNetworkManager::ServerActive(std::string_view operation) const {
  if (network_.server().active()) return true;
  platform::log::Warn("[Server] function '{}' called when server was not active", operation);
  return false;
}

void GameNetworkManager::SetMatchData(MatchData data) {
  matchData_ = std::move(data);
  isBotMatch = matchData_->IsBotMatch();
  // Registered before anyone can join, without the log line of a stranger.
  for (const auto& p : matchData_->players) {
    // An id already registered keeps its seat, so a repeated id or a second call adds no duplicate
    // row.
    if (GetPlayerIndex(p.record.UserId) >= 0) continue;
    ServerPlayer record = p.record;
    // The index comes from the list's length, whatever the incoming record held: the first new
    // player gets 0, the next 1. Look-ups by position and by PlayerIndex agree because of this.
    record.PlayerIndex = static_cast<int>(players.size());
    playerIDs.push_back(record.UserId);
    players.push_back(std::move(record));
    boundConnection_.push_back(-1);
    boundManager_.push_back(nullptr);
  }
}

void GameNetworkManager::HoldJoin(PlayerManager& manager, std::string playerId, std::string deviceID,
                                  std::string playerSessionID) {
  // One join per player object: a repeat replaces the one held.
  DropHeldJoin(manager);
  heldJoins_.push_back({&manager, std::move(playerId), std::move(deviceID), std::move(playerSessionID)});
}

// The held list keeps bare pointers, so a player object must be dropped here before it is
// destroyed. Dropping one that holds no join changes nothing.
void GameNetworkManager::DropHeldJoin(const PlayerManager& manager) {
  std::erase_if(heldJoins_, [&](const HeldJoin& j) { return j.manager == &manager; });
}

void GameNetworkManager::ServeHeldJoins() {
  // Cleared before the loop, so that code run by a served join already sees the holding as over. A
  // join put back on the list from there would be taken up again by this same loop.
  holdingJoins_ = false;
  // One at a time off the list: a player object that goes while another's
  // join is served leaves the list before its turn.
  while (!heldJoins_.empty()) {
    // Moved out before the erase, because the erase destroys the list's own entry and the join may
    // change the list while it is served.
    HeldJoin j = std::move(heldJoins_.front());
    heldJoins_.erase(heldJoins_.begin());
    j.manager->ServeJoin(j.playerId, j.deviceID, j.playerSessionID);
  }
}

bool GameNetworkManager::RequestPlayerSessionAccept(const std::string& playerSessionId) {
  if (std::find(acceptedSessions_.begin(), acceptedSessions_.end(), playerSessionId) != acceptedSessions_.end())
    return true;
  const bool accepted = !acceptPlayerSession || acceptPlayerSession(playerSessionId);
  // Only acceptances are remembered. A refused session is put to the callback again on its next
  // request.
  if (accepted) acceptedSessions_.push_back(playerSessionId);
  return accepted;
}

// Returns the seat of a known id, or gives an unknown id a free one; with both seats taken the
// answer is -1. It binds no connection: that is left to ReconnectPlayerToGame.
int GameNetworkManager::InitializePlayerToGame(ServerPlayer serverPlayer, bool isAutoStart) {
  if (!ServerActive("InitializePlayerToGame")) return 0;
  // Copied first, because the record is moved into players below while the id is still needed
  // afterwards.
  const std::string id = serverPlayer.UserId;
  int index = GetPlayerIndex(id);
  if (index < 0) {
    Log(EventLogLevel::Fatal, "InitializePlayerToGame", "Player does not exist on matched player data. ID: " + id);
    // A match has two seats; every per-player list has two entries.
    if (players.size() >= 2) return -1;
    index = static_cast<int>(players.size());
    serverPlayer.PlayerIndex = index;
    playerIDs.push_back(id);
    players.push_back(std::move(serverPlayer));
    boundConnection_.push_back(-1);
    boundManager_.push_back(nullptr);
  }
  // An auto start registers the player without counting them as present. The IsActive check keeps
  // an id from being listed twice, which matters because the list's size is used as the number of
  // present players.
  if (isAutoStart || IsActive(id)) return index;
  activePlayerIDs.push_back(id);
  BackendLog("server_con_connect", id);
  return index;
}

int GameNetworkManager::ReconnectPlayerToGame(const std::string& playerID, const std::string& deviceID,
                                              NetworkConnection& connection, PlayerManager* playerManager) {
  if (!ServerActive("ReconnectPlayerToGame")) return 0;
  Log(EventLogLevel::Info, "ReconnectPlayerToGame", "Player id: " + playerID);
  const int index = GetPlayerIndex(playerID);
  if (index < 0) {
    Log(EventLogLevel::Fatal, "ReconnectPlayerToGame",
        "Can't reconnect player: " + playerID + " ! Player didn't get initialized before!");
    return -1;
  }
  if (!IsActive(playerID)) activePlayerIDs.push_back(playerID);
  BackendLog("server_con_reconnect", playerID);
  auto& record = players[static_cast<size_t>(index)];
  record.connectionId = connection.connectionId();
  record.DeviceId = deviceID;
  // Overwriting the id also detaches an older connection. If player 1 moves from connection 5 to
  // 8, the later close of 5 finds no seat and leaves the new binding alone.
  boundConnection_[static_cast<size_t>(index)] = connection.connectionId();
  boundManager_[static_cast<size_t>(index)] = playerManager;
  // A matched player's connection: no longer a stranger to the transport.
  connection.Admit();
  // The inactivity watch counts the rejoined player from now.
  if (auto* game = battle::flow::GameManager::Instance())
    if (auto* afk = game->afkDetector()) afk->SetPlayerConnected(index);
  return index;
}

int GameNetworkManager::GetPlayerIndex(std::string_view playerID) const {
  // Looks at the two seats of a match and no further; an empty list gives -1.
  for (size_t i = 0; i < playerIDs.size() && i < 2; ++i)
    if (playerIDs[i] == playerID) return static_cast<int>(i);
  return -1;
}

bool GameNetworkManager::IsActive(std::string_view playerID) const {
  return std::find(activePlayerIDs.begin(), activePlayerIDs.end(), playerID) != activePlayerIDs.end();
}

// Both callers set isServerDataInitialized before coming here, so the hand-over is tried once.
// Without a match manager the session is ended and onServerDataInitialized does not run.
void GameNetworkManager::HandOverPlayerData(bool autoStart, std::string_view location) {
  auto* manager = battle::flow::GameManager::Instance();
  if (!manager) {
    Log(EventLogLevel::Fatal, location, std::string(location) + ".SetServerPlayerData error: no match manager , TERMINATING!");
    platform::log::Error("InitializeServerPlayerData.SetServerPlayerData Error!");
    if (terminateGameSession) terminateGameSession();
    return;
  }
  auto task = manager->SetServerPlayerData(players, isBotMatch, autoStart);
  (void)task;
  if (onServerDataInitialized) onServerDataInitialized();
}

void GameNetworkManager::InitializeServerPlayerData(bool editorBotDeckTestEnabled, const std::string& botDeck) {
  if (!ServerActive("InitializeServerPlayerData")) return;
  if (isServerDataInitialized) return;
  // A bot match goes ahead whatever the number of present players; any other match waits for
  // exactly two. Returning before the flag is set lets a later join try again.
  if (!isBotMatch && activePlayerIDs.size() != 2) return;
  isServerDataInitialized = true;
  (void)editorBotDeckTestEnabled;
  (void)botDeck;
  HandOverPlayerData(false, "InitializeServerPlayerData");
}

// Starts the match without waiting for absent players. If the data was handed over earlier, only
// the start itself is left to do; otherwise the hand-over comes first, so that the match manager
// has its players when it starts.
void GameNetworkManager::AutoStartBattle() {
  if (!ServerActive("AutoStartBattle")) return;
  if (isServerDataInitialized) {
    Log(EventLogLevel::Info, "AutoStartBattleWithoutInitialized",
        "ServerData is already initialized, will check if match will start.");
    if (!isCoopMatch) StartBattle(true);
    else AutoStartDeckSelection();
    return;
  }
  isServerDataInitialized = true;
  Log(EventLogLevel::Important, "AutoStartBattle",
      "Current active players: " + std::to_string(activePlayerIDs.size()) +
          " and initialized players: " + std::to_string(playerIDs.size()));
  if (matchData_) {
    for (const auto& p : matchData_->players) {
      // SetMatchData has normally seated these players already, so the loop is a fallback for an
      // id that is not in the registry. Passing true below seats it without marking it present.
      if (GetPlayerIndex(p.record.UserId) >= 0) continue;
      Log(EventLogLevel::Fatal, "AutoStartBattleMissingPlayer", "Player with id: " + p.record.UserId);
      InitializePlayerToGame(p.record, true);
    }
  }
  HandOverPlayerData(true, "AutoStartBattle");
  if (!isCoopMatch) StartBattle(true);
  else AutoStartDeckSelection();
}

// A co-op match starts from its deck selection: the auto start gives the
// players who never joined their default deck and starts the countdown.
void GameNetworkManager::AutoStartDeckSelection() {
  // The cast gives null both without a match manager and for one that is not co-op, and then
  // nothing happens.
  if (auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(battle::flow::GameManager::Instance()))
    coop->AutoStartDeckSelection();
}

void GameNetworkManager::StartBattle(bool autoStart) {
  if (!ServerActive("StartBattle")) return;
  if (isMatchStarted) {
    Log(EventLogLevel::Important, "StartBattle", "Match already started: True");
    return;
  }
  // With one player present, a match that is neither co-op nor against a bot starts only when
  // autoStart is true. This return and the next leave isMatchStarted false, so a later call can
  // still start the match.
  if (!(isCoopMatch || isBotMatch || autoStart || activePlayerIDs.size() > 1)) return;
  auto* manager = battle::flow::GameManager::Instance();
  if (!manager) return;
  Log(EventLogLevel::Info, "StartBattle", "Starting match!");
  BackendLog("server_match_start", "");
  // Set before StartMatch, so a call that comes back here during the start stops at the check
  // above.
  isMatchStarted = true;
  manager->StartMatch();
  if (onBattleStarted) onBattleStarted();
  auto mock = manager->GetMockResultsFromServer();
  (void)mock;
}

// Unbinds the player but keeps the record, id and index for a rejoin. A connection that was never
// bound, or whose player has since moved to another one, has no seat and is ignored.
void GameNetworkManager::HandleDisconnectServer(NetworkConnection& conn) {
  if (!ServerActive("HandleDisconnectServer")) return;
  const int index = ServerGetPlayerIndexByConnectionId(conn.connectionId());
  if (index < 0) return;
  if (static_cast<size_t>(index) >= playerIDs.size() || playerIDs[static_cast<size_t>(index)].empty()) {
    platform::log::Info("Can't disconnect player because it's not in list.");
    return;
  }
  const std::string userId = playerIDs[static_cast<size_t>(index)];
  std::erase(activePlayerIDs, userId);
  auto& record = players[static_cast<size_t>(index)];
  // Once the server has finished, a leaving player is expected and no disconnect event is sent;
  // the unbinding below still takes place.
  if (!isServerFinished) BackendLog("server_con_disconnect", userId);
  record.connectionId = -1;
  boundConnection_[static_cast<size_t>(index)] = -1;
  boundManager_[static_cast<size_t>(index)] = nullptr;
}

// Expects a real connection id: -1 marks an absent player's seat in boundConnection_ and would
// match it. Unlike the other look-ups by connection it checks the server without logging a
// warning.
int GameNetworkManager::ServerGetPlayerIndexByConnectionId(int connId) const {
  if (!network_.server().active()) return -1;
  for (size_t i = 0; i < boundConnection_.size(); ++i)
    if (boundConnection_[i] == connId) return players[i].PlayerIndex;
  return -1;
}

// Null covers an index out of range, an absent player and an id the server no longer knows.
NetworkConnection* GameNetworkManager::ConnectionOfPlayer(int playerIndex) const {
  if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= boundConnection_.size()) return nullptr;
  const int id = boundConnection_[static_cast<size_t>(playerIndex)];
  return id < 0 ? nullptr : network_.server().FindConnection(id);
}

// The pointer leads into the players vector, so it must not be kept across a registration, which
// may move the records.
ServerPlayer* GameNetworkManager::ServerGetPlayerByConnectionId(int connId) {
  if (!ServerActive("ServerGetPlayerByConnectionId")) return nullptr;
  for (size_t i = 0; i < boundConnection_.size(); ++i)
    if (boundConnection_[i] == connId) return &players[i];
  return nullptr;
}

ServerPlayer* GameNetworkManager::ServerGetPlayerByPlayerIndex(int playerIndex) {
  if (!ServerActive("ServerGetPlayerByPlayerIndex")) return nullptr;
  for (auto& p : players)
    if (p.PlayerIndex == playerIndex) return &p;
  return nullptr;
}

// Looks the connection up anew on each call and passes it on only when it is ready; a bound
// connection that is not ready yet gives null, where ConnectionOfPlayer would return it.
NetworkConnection* GameNetworkManager::GetConnectionByPlayerIndexCached(int playerIndex) const {
  NetworkConnection* conn = ConnectionOfPlayer(playerIndex);
  return conn && conn->isReady() ? conn : nullptr;
}

PlayerManager* GameNetworkManager::PlayerManagerOf(int playerIndex) const {
  if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= boundManager_.size()) return nullptr;
  return boundManager_[static_cast<size_t>(playerIndex)];
}

// No player is known at this point, so the registry is left untouched and just the connection's id
// is reported.
void GameNetworkManager::OnServerConnect(NetworkConnection& conn) {
  platform::log::Info("------------------------------------------ Client is connected");
  Log(EventLogLevel::Info, "GameNetworkManagerClientConnect");
  if (onConnectionAccepted) onConnectionAccepted(conn.connectionId());
}

void GameNetworkManager::OnServerDisconnect(NetworkConnection& conn) {
  // A connection without an address still unbinds its player: the binding
  // is by connection id.
  if (conn.address().empty())
    Log(EventLogLevel::Fatal, "OnServerDisconnectConValidAddressNull",
        "OnServerDisconnect: conn is not null but CONNECTION ADDRESS IS NULL!");
  HandleDisconnectServer(conn);
  // Called after the unbinding, so the callback no longer finds a player under this id. It also
  // runs for connections that never had one.
  if (onConnectionClosed) onConnectionClosed(conn.connectionId());
  Log(EventLogLevel::Info, "GameNetworkManagerClientDisconnect");
}

}  // namespace network::match
