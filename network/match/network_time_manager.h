// The match's timed state after a phone comes back from the background, and
// two timer-driven kind effects the server decides. A resumed client asks
// for its unit states, the Poseidon waves in flight and both hero-spell
// timers; the server answers only the sender's own player, to the sender's
// connection. The server tells every client when a Paladin enrages and keeps
// one semi-dwarf flag per player, which the clients apply to the board of
// that player (board 0 is the client's own).
//
// One object per match, spawned by the server; the scene it serves is set
// where it is made (the server) or spawned (a client).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/abilities/projectiles/poseidon_wave_records.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"

namespace battle::flow {
class MatchScene;
}

namespace network::match {

using battle::abilities::ReconnectionPoseidonWavesSerializable;

class NetworkTimeManager : public platform::net::NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x71AE5C;

  NetworkTimeManager();
  // The manager of the current Runtime; null when none.
  static NetworkTimeManager* Instance();

  void SetScene(battle::flow::MatchScene* scene) { scene_ = scene; }

  // Index = player index; two entries made when the server starts.
  platform::net::SyncList<bool> SemiDwarfActive;

  platform::net::Command<int32_t> CmdSyncUnitsOnUnpause;
  platform::net::Command<int32_t> CmdSyncHeroSpellCooldownsOnUnpause;
  platform::net::TargetRpc<std::string, std::string> RpcUnitStateUpdate;
  platform::net::TargetRpc<std::string> RpcUpdatePoseidonWavesOnUnpause;
  platform::net::TargetRpc<std::vector<float>, std::vector<float>> RpcHeroSpellTimersUpdate;
  platform::net::Rpc<int32_t, int32_t, float, float> RpcPaladinEnraged;

  // ---- server ----
  void SendPaladinEnraged(int playerIndex, int towerIndex, float timer, float enrageDuration);
  void SetSevenDwarfActive(int playerIndex, bool isActive);

  // ---- client ----
  // Both resynchronisation requests, in that order.
  void RequestResync(int localPlayerIndex);
  // Applies both players' current semi-dwarf flags to their boards.
  void SyncSemiDwarfesStates();
  // Unit-state answers applied since the client started.
  int unitStateUpdates = 0;

 protected:
  void Awake() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void OnStopClient() override;

 private:
  // The sender's own player index, or -1 (logged) when `playerIndex` is not it.
  int SendersPlayer(platform::net::NetworkConnection& sender, int32_t playerIndex, const char* what) const;
  platform::net::NetworkConnection* ConnectionOf(int playerIndex) const;
  int LocalPlayerIndex() const;
  int BoardOf(int playerIndex) const { return playerIndex == LocalPlayerIndex() ? 0 : 1; }
  void OnSyncUnits(platform::net::NetworkConnection& sender, int32_t playerIndex);
  void OnSyncHeroSpells(platform::net::NetworkConnection& sender, int32_t playerIndex);
  void OnUnitStateUpdate(const std::string& userStates, const std::string& opponentStates);
  void OnPoseidonWaves(const std::string& text);
  void OnPaladinEnraged(int32_t playerIndex, int32_t towerIndex, float timer, float enrageDuration);
  void HandleSevenDwarfTimerClient(size_t playerIndex, bool value);

  battle::flow::MatchScene* scene_ = nullptr;
  bool clientStarted_ = false;
};

// The manager's object for `scene` (spawn it on the server; a client's spawn
// handler returns it).
platform::engine::GameObject* MakeNetworkTimeManagerObject(battle::flow::MatchScene* scene);

// The unit-state list text of a player's board and the Poseidon waves text,
// as the reconnection record and the resynchronisation carry them.
std::string UnitStateListText(battle::flow::MatchScene& scene, int playerIndex);
ReconnectionPoseidonWavesSerializable PoseidonWavesOf(const battle::flow::MatchScene& scene);
// Removes the scene's waves and rolls those of the record; a client only.
void RebuildPoseidonWaves(battle::flow::MatchScene& scene, const ReconnectionPoseidonWavesSerializable& waves,
                          int localPlayerIndex, bool isCoop);

}  // namespace network::match
