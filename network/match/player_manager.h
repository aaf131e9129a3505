// The handshake on each player object (one per client connection, owned by
// it): the client says who it is, the server checks the user, its player
// session and its device against the matched players, binds the connection
// to the player's registry record and tells the client its player index; a
// client that joins a running match or comes back after a drop gets the
// reconnection state. The server can also order a client off the match.
//
// Every message travels on the reliable channel; commands are accepted only
// from the owning connection. A join or rejoin binds a user id only with the
// player session that the match data pairs with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/network_behaviour.h"
#include "platform/net/sync_var.h"

namespace network::match {

class GameNetworkManager;

class PlayerManager : public platform::net::NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x91A7E2;

  // The player index the server gave this object's connection.
  platform::net::SyncVar<int32_t> playerIndex{this, 0};

  // ---- client ----
  void JoinGame();
  void ReconnectGame();

  // ---- server ----
  bool CheckIfPlayerIsEligibleToConnect(platform::net::NetworkConnection& sender, const std::string& playerID,
                                        const std::string& playerSessionID, bool isFirstJoin,
                                        const std::string& deviceID);
  void SendPlayerAndReconnectionDataOnReconnect(int index, const std::string& playerId);
  // A first join the network manager held (GameNetworkManager::HoldJoins),
  // checked now on this object's connection.
  void ServeJoin(const std::string& playerId, const std::string& deviceID, const std::string& playerSessionID);

  platform::net::Command<> CmdClientConnectGame{this, "CmdClientConnectGame",
                                                [this](platform::net::NetworkConnection& s) { OnCmdClientConnectGame(s); }};
  platform::net::TargetRpc<> RpcClientStartJoiningGame{this, "RpcClientStartJoiningGame", [this] {
                                                         Log("RpcClientStartJoiningGame", "Connection: ");
                                                         JoinGame();
                                                       }};
  platform::net::TargetRpc<> RpcClientStartReconnectingGame{this, "RpcClientStartReconnectingGame", [this] {
                                                              Log("RpcClientStartReconnectingGame", "Connection: ");
                                                              ReconnectGame();
                                                            }};
  platform::net::Command<std::string, std::string, std::string> CmdPlayerJoinGame{
      this, "CmdPlayerJoinGame",
      [this](platform::net::NetworkConnection& s, const std::string& id, const std::string& device,
             const std::string& session) { OnCmdPlayerJoinGame(s, id, device, session); }};
  platform::net::Command<std::string, std::string, std::string> CmdPlayerReconnectGame{
      this, "CmdPlayerReconnectGame",
      [this](platform::net::NetworkConnection& s, const std::string& id, const std::string& session,
             const std::string& device) { OnCmdPlayerReconnectGame(s, id, session, device); }};
  platform::net::TargetRpc<uint8_t, bool, std::string> RpcSetPlayer{
      this, "RpcSetPlayer",
      [this](uint8_t index, bool editorBotDeckTest, const std::string& botDeck) { OnRpcSetPlayer(index, editorBotDeckTest, botDeck); }};
  platform::net::TargetRpc<uint8_t, double, std::string, float> RpcSetPlayerAndSendReconnectionData{
      this, "RpcSetPlayerAndSendReconnectionData",
      [this](uint8_t index, double time, const std::string& data, float waveTimer) {
        OnRpcSetPlayerAndSendReconnectionData(index, time, data, waveTimer);
      }};
  platform::net::Command<bool, bool, std::string> CmdClientReady{
      this, "CmdClientReady",
      [this](platform::net::NetworkConnection& s, bool isJoin, bool editorBotDeckTest, const std::string& botDeck) {
        OnCmdClientReady(s, isJoin, editorBotDeckTest, botDeck);
      }};
  platform::net::Command<> SendPlayerDataReady{this, "SendPlayerDataReady",
                                               [this](platform::net::NetworkConnection& s) { OnSendPlayerDataReady(s); }};
  platform::net::TargetRpc<std::string, bool> RpcDisconnectPlayer{
      this, "RpcDisconnectPlayer",
      [this](const std::string& sessionID, bool loadFromStart) { OnRpcDisconnectPlayer(sessionID, loadFromStart); }};
  platform::net::TargetRpc<int32_t> RpcShowReconnectionCountdown{this, "RpcShowReconnectionCountdown", [](int32_t) {}};
  // The development join: the client names its own deck and profile.
  platform::net::Command<std::string, uint8_t, uint8_t, uint8_t, std::vector<uint8_t>, std::vector<uint8_t>,
                         std::string, int16_t, int32_t, uint8_t, std::string, uint8_t, std::string, std::string,
                         std::string, std::string, bool, std::string, std::string>
      CmdPlayerJoinGameEditor{this, "CmdPlayerJoinGameEditor",
                              [this](platform::net::NetworkConnection& s, const std::string& playerId, uint8_t arenaIndex,
                                     uint8_t heroIndex, uint8_t heroLevel, const std::vector<uint8_t>& unitIndexes,
                                     const std::vector<uint8_t>& unitLevels, const std::string& username,
                                     int16_t avatarIndex, int32_t trophy, uint8_t winrate, const std::string& allDecks,
                                     uint8_t selectedDeckIndex, const std::string& playerSessionID,
                                     const std::string& deviceID, const std::string& lastBotDeckName,
                                     const std::string& lastLeaderBotOpponentId, bool editorBotDeckTestEnabled,
                                     const std::string& botDeck, const std::string&) {
                                EditorJoin j{playerId, arenaIndex, heroIndex, heroLevel, unitIndexes, unitLevels,
                                             username, avatarIndex, trophy, winrate, allDecks, selectedDeckIndex,
                                             playerSessionID, deviceID, lastBotDeckName, lastLeaderBotOpponentId,
                                             editorBotDeckTestEnabled, botDeck};
                                OnCmdPlayerJoinGameEditor(s, j);
                              }};

 protected:
  void OnStartClient() override;
  void OnStopClient() override;
  void OnDestroy() override;

 private:
  struct EditorJoin {
    std::string playerId;
    uint8_t arenaIndex, heroIndex, heroLevel;
    std::vector<uint8_t> unitIndexes, unitLevels;
    std::string username;
    int16_t avatarIndex;
    int32_t trophy;
    uint8_t winrate;
    std::string allDecks;
    uint8_t selectedDeckIndex;
    std::string playerSessionID, deviceID, lastBotDeckName, lastLeaderBotOpponentId;
    bool editorBotDeckTestEnabled;
    std::string botDeck;
  };

  // The development join names its own player; no match data pairs it.
  bool developmentJoin_ = false;

  static void Log(std::string_view location, std::string_view message = {});
  GameNetworkManager* Manager() const;
  std::string GameSessionId() const;
  void Refuse(platform::net::NetworkConnection& target, bool loadFromStart);
  void OnCmdClientConnectGame(platform::net::NetworkConnection& sender);
  void OnCmdPlayerJoinGame(platform::net::NetworkConnection& sender, const std::string& playerId,
                           const std::string& deviceID, const std::string& playerSessionID);
  void CheckJoin(platform::net::NetworkConnection& sender, const std::string& playerId, const std::string& deviceID,
                 const std::string& playerSessionID);
  void OnCmdPlayerReconnectGame(platform::net::NetworkConnection& sender, const std::string& playerId,
                                const std::string& playerSessionID, const std::string& deviceID);
  void OnRpcSetPlayer(uint8_t index, bool editorBotDeckTestEnabled, const std::string& botDeck);
  void OnRpcSetPlayerAndSendReconnectionData(uint8_t index, double reconnectionTime, const std::string& data,
                                             float waveTimer);
  void OnCmdClientReady(platform::net::NetworkConnection& sender, bool isJoin, bool editorBotDeckTestEnabled,
                        const std::string& botDeck);
  void OnSendPlayerDataReady(platform::net::NetworkConnection& sender);
  void OnRpcDisconnectPlayer(const std::string& sessionID, bool loadFromStart);
  void OnCmdPlayerJoinGameEditor(platform::net::NetworkConnection& sender, const EditorJoin& j);
};

}  // namespace network::match
