// The boards' networked object: one per match, on the match server and on
// every client. The server keeps one synchronised list of 15 SyncUnit
// records per player (UserBoard for player 0, OpponentBoard for player 1,
// indexed by tower index) and one list of buffed tiles of both boards, and
// sends the board's remote calls. Each client replays every record change on
// its own copies of the two boards through their unit managers, without
// drawing or paying, and rebuilds both boards after a reconnection.
//
// Player indexes in the server's writers are server indexes. On a client the
// boards are in local numbering (board 0 is the local player's own); the
// local player index maps one to the other.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/units/battle_services.h"
#include "battle/units/sync_records.h"
#include "battle/units/unit.h"
#include "core/event.h"
#include "platform/base/math.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"
#include "platform/tween/tween.h"

namespace battle::units {

class Unit;
class UnitManager;

class NetworkedUnitManager : public platform::net::NetworkBehaviour, public UnitNetwork {
 public:
  NetworkedUnitManager();
  ~NetworkedUnitManager() override;

  // The two unit managers of this process: by server player index on the
  // server, by local board index on a client (the same on a host). Set before
  // the object is spawned or shown; they must outlive it.
  void SetUnitManagers(UnitManager* board0, UnitManager* board1);
  // The local player's server index (a client's own board is that player's).
  void SetLocalPlayerIndex(int index) { localPlayerIndex_ = index == 1 ? 1 : 0; }
  int localPlayerIndex() const { return localPlayerIndex_; }
  // The local board index of a server player index (client only; 0 elsewhere).
  int GetLocalUnitManagerIndex(int playerIndex) const;

  platform::net::SyncList<SyncUnit> UserBoard;
  platform::net::SyncList<SyncUnit> OpponentBoard;
  platform::net::SyncList<TileBuff> BuffedTiles;

  // The list of a server player index: 0 the user's, any other the opponent's.
  const platform::net::SyncList<SyncUnit>& BoardList(int playerIndex) const;

  // ---- server writers (each refuses, with a warning, where no server runs) ----
  void SetNewUnitOnBoard(int playerIndex, int x, int y, int unitIndex, int mergeLevel,
                         core::UnitAction action, bool isFrozen, bool isSleeping,
                         bool isBabaYagaStunned, bool isSleptByBoss) override;
  void RemoveUnitFromBoard(int playerIndex, int x, int y, bool isChefRemoved) override;
  void RemoveUnitFromBoard(int playerIndex, int towerIndex, bool isChefRemoved);
  void UpdateUnitMergeLevel(int playerIndex, int towerIndex, int newMergeLevel,
                            bool isMentored) override;
  void SetUnitFrozen(int playerIndex, int towerIndex, bool isFrozen) override;
  void UpdateUnitSyncData(int playerIndex, int towerIndex, bool isFrozen,
                          bool isBabaYagaStunned) override;
  void SetUnitHacked(int playerIndex, int towerIndex, float partialHackValue, bool isCursed,
                     float hackHitChance) override;
  void SetUnitUnhacked(int playerIndex, int towerIndex) override;
  void SetPeacemakerShield(int playerIndex, int towerIndex, bool active) override;
  void SetJokerBuff(int playerIndex, int towerIndex, bool active) override;
  void SetNurseBuff(int playerIndex, int towerIndex, core::NurseBuffType type) override;
  void SetTransformerAwaken(int playerIndex, int towerIndex, bool awakened) override;
  void SetTransformerUnit(int playerIndex, int towerIndex, bool anyRank) override;
  void SetTotemBuff(int playerIndex, int towerIndex, bool hasBuff) override;
  void SetUnitGolden(int playerIndex, int towerIndex, bool isGolden) override;
  void SetUnitSleeping(int playerIndex, int towerIndex, bool isSleeping) override;
  void SetUnitSleptByBoss(int playerIndex, int towerIndex, bool isSleptByBoss) override;
  void SetUnitSleptByArena(int playerIndex, int towerIndex, bool isSleptByArena) override;
  // Exchanges the two records' places (both marked SWITCH_POSITION) and tells
  // the clients to switch the two slots.
  void SendBossSwitchEvent(int playerIndex, int firstTower, int secondTower, int firstSlot,
                           int secondSlot) override;
  void RpcProcessSpecialUnits(int playerIndex) override;
  void RpcReduceUnit(int playerIndex) override;
  // Exchanges the two records' places, marks the switch hero asleep and tells
  // the clients to run the switch on their copies.
  void SendSwitchheroEvent(int playerIndex, int switchHeroTower, int switchedTower) override;
  void RpcSummonDestroyEffect(int playerIndex, int towerIndex, bool active) override;
  void RpcMergeFailEffect(int playerIndex, int towerIndex, bool active) override;
  void RpcMergeRankBoostEffect(int playerIndex, int towerIndex, bool active) override;
  void RpcMergeRankDamageBuffEffect(int playerIndex, int towerIndex, bool active) override;
  void RpcSetRankedOfficerAttack(int playerIndex, int towerIndex) override;
  void SendSpawnManaValueOnUnit(int playerIndex, int towerIndex, int amount, bool isSteal) override;
  // A mana number over an enemy of that player's path, at the enemy's
  // point when it was killed or robbed.
  void SendSpawnManaValueOnEnemy(int playerIndex, platform::Vector3 position, int amount, bool isSteal);
  void SendGrowthEventToClient(int playerIndex, int towerIndex, int mergeLevel, bool success) override;
  void RpcPlayBabaYagaEffect(int playerIndex, int towerIndex, float coopBuffDuration,
                             int shufflerTowerIndex) override;
  void RpcCancelDragIfUnitIsSelected(int playerIndex) override;
  void RpcDisableMagnet(int playerIndex, int towerIndex) override;
  // Not a remote call: runs where the blizzard casts. Where a client runs it
  // shows the blizzard of local board `playerIndex`; elsewhere it warns.
  void RpcPlayBlizzardVfx(int playerIndex) override;
  // The mana generator's floating value (unreliable; nothing on a host).
  void SendManaPoolGenerateEffect(int playerIndex, int towerIndex, int amount, bool isSteal);
  void SendRemoveCursedTileEventToClient(int playerIndex, int towerIndex) override;
  void AddBuffedTileOnServer(int playerIndex, int x, int y, int buffType) override;
  // Withdraws the first record of that player, slot and type.
  void RemoveBuffedTileOnServer(int playerIndex, int x, int y, int buffType) override;
  void SetDamageBuff(int playerIndex, int towerIndex, float buff) override;
  void SetSpeedBuff(int playerIndex, int towerIndex, float buff) override;
  void SetFactionSpeedBuff(int playerIndex, int towerIndex, float buff) override;
  // Also shows the new count on the clients' unit.
  void SetNinjaBuffCounter(int playerIndex, int towerIndex, int value) override;
  // Passed on to the match's time manager (nothing is sent without one).
  void SendPaladinEnraged(int playerIndex, int towerIndex, float timer, float duration) override {
    if (onPaladinEnraged) onPaladinEnraged(playerIndex, towerIndex, timer, duration);
  }
  void SetSevenDwarfActive(int playerIndex, bool isActive) override {
    if (onSevenDwarfActive) onSevenDwarfActive(playerIndex, isActive);
  }
  std::function<void(int playerIndex, int towerIndex, float timer, float duration)> onPaladinEnraged;
  std::function<void(int playerIndex, bool isActive)> onSevenDwarfActive;
  void SetVoodooWitchCoOpBuff(int playerIndex, int towerIndex) override;
  void SetUnitIsChameleonCopied(int playerIndex, int towerIndex, bool isChameleon) override;
  void SetUnitArenaSpeedBuff(int playerIndex, int towerIndex, bool hasBuff) override;
  void SetSwitcheroSleeping(int playerIndex, int towerIndex, bool isSleeping) override;
  void SetCyborcBuff(int playerIndex, int towerIndex, core::CyborcBuffType type) override;
  void SetSnowyPeaksBuff(int playerIndex, int towerIndex, float endTime) override;

  // Flying spells and arena effects (remote calls to every client; a client
  // replays them on the board of the named player).
  void SendSnowballEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) override;
  void SendArtilleryStrikeEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) override;
  void SendValentinesEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) override;
  void SendHeartBreakerEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex, int mergeLevel,
                                     bool backfire, bool isGolden) override;
  void SendRocketeerEventToClient(int playerIndex, int mergingTargetTowerIndex, int towerIndex,
                                  bool success) override;
  void SendVoodooWitchEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) override;
  void SendVoodooWitchSpreadEventToClient(int playerIndex, int targetTowerIndex, int sourceTowerIndex) override;
  void SendManaBlockerThrowEventToClient(int playerIndex, int x, int y) override;
  void RpcPlayVoodooWitchEffect(int playerIndex, int towerIndex, float partialHackValue, bool isCursed) override;
  void RpcPlayVoodooWitchCoopVFX(int playerIndex, int towerIndex, bool isCursed) override;
  void RpcPlaySkyRiseVfx(int playerIndex, int x, int y) override;
  void RpcPlayRoyalCastleVfx(int playerIndex, const std::vector<uint8_t>& towerIndexes) override;
  void RpcPlayDecreaseUnitsMergeLevels(int playerIndex, const std::vector<uint8_t>& towerIndexes) override;
  void SendLevelUpStarFallEventToClient(int playerIndex, int towerIndex) override;
  // Client-side shows of those calls (local board index, tower or slot).
  core::Event<int, int, int> SkyRiseEffect;               // board, x, y
  core::Event<int, std::vector<uint8_t>> RoyalCastleEffect;  // board, towers
  core::Event<int, std::vector<uint8_t>> DecreaseMergeLevelsEffect;  // board, towers
  core::Event<int, int> LevelUpStarFall;                  // board, tower
  core::Event<int, int, bool> VoodooWitchCoopEffect;      // board, tower, cursed

  // ---- reconnection ----
  // Server: the detailed state of each of the 15 unit objects of a player's board.
  std::vector<ReconnectionDetailedUnitState> GetDetailedUnitStates(int playerIndex);
  // Client: puts every unit object on the slot its record names, re-lays the
  // buffed tiles, then checks each unit against its record: a matching kind
  // and level takes the detailed state, anything else is destroyed and
  // rebuilt. `own` and `other` are the states of the local player's board and
  // of the other board (15 each, or empty for none).
  void ReconnectionSetBoardState(const std::vector<ReconnectionDetailedUnitState>& own,
                                 const std::vector<ReconnectionDetailedUnitState>& other);
  // Client: clears the slot buffs of both boards and lays every listed tile
  // again 0.1 s later (unscaled).
  void ClientHandleBuffedTiles();

  // ---- cross-check and repair ----
  // Client: every 20 s (unscaled) both boards' unit objects are compared with
  // their records; one that still differs 1 s later is asked for again, and
  // the server answers the asking connection alone.
  void BoardCrossCheckLoop();
  void CompareUnitModelIndex();
  // Client: restores unit object `towerIndex` of local board `boardIndex`
  // from its record; only switches states on.
  void SyncUnitStateOnReconnect(int boardIndex, int towerIndex, const SyncUnit& unitState);
  // Server: the connection registered for a player index (null: none).
  void SetConnectionLookup(std::function<platform::net::NetworkConnection*(int playerIndex)> lookup) {
    connectionOf_ = std::move(lookup);
  }
  // The board's services (the match manager) for the server's quest counts
  // and, on clients, the network time and the merge-rank modifier.
  void SetContext(const BoardContext* context) { context_ = context; }
  // Client: the server's network time (0 where none is known).
  std::function<double()> networkTime;
  // Client: runs at the end of ReconnectionSetBoardState.
  std::function<void()> onBoardsRebuilt;

  platform::net::Command<int16_t, int16_t, int16_t> RequestUnitUpdateFromServer;
  platform::net::TargetRpc<int16_t, int16_t, std::string, std::string> TRpcProcessUnitSummonRequest;
  std::vector<int> userSyncBacklog, opponentSyncBacklog;
  platform::tween::Sequence crossCheckLoop, doubleCheckSeq;

  // Client-side effects the presentation shows (local board index, tower).
  core::Event<int, int, bool> SummonDestroyIndicator, MergeFailIndicator, RankBoostIndicator,
      MergeRankDamageIndicator;
  core::Event<int, int, int, bool> ManaValueOnUnit;
  core::Event<int, platform::Vector3, int, bool> ManaValueOnEnemy;  // board, point, amount, steal
  core::Event<int, int> MergeFxPlayed;                               // board, tower
  // (board, tower, animation: 0 a level up, 1 a level down, 2 destroyed).
  core::Event<int, int, int> GrowthEffect;
  // (board, shuffled tower, the shuffling Baba Yaga's tower on the other board).
  core::Event<int, int, int> BabaYagaEffect;
  core::Event<int> BlizzardEffect;  // board
  // (local board index, tower, new counter) of a ninja's stack.
  core::Event<int, int, int> NinjaCounterShown;
  // Client: a record's change replayed on a unit (local board index,
  // tower, the record's action, the level before, the level after).
  core::Event<int, int, core::UnitAction, int, int> UnitChangeReplayed;

 protected:
  void OnStartServer() override;
  void OnStartClient() override;
  void OnStopClient() override;

 private:
  // A player, slot or level as the one byte the calls carry.
  static uint8_t Byte(int v) { return static_cast<uint8_t>(v); }
  platform::net::SyncList<SyncUnit>& List(int playerIndex);
  // Server-side record write guard; -1 when the list has no such entry.
  int FindEntry(int playerIndex, int x, int y) const;
  bool ValidTower(int towerIndex) const { return towerIndex >= 0 && towerIndex < 15; }
  bool Rewrite(const char* what, int playerIndex, int towerIndex,
               const std::function<void(SyncUnit&)>& change);
  UnitManager* LocalManager(int playerIndex) const;
  void OnRequestUnitUpdate(platform::net::NetworkConnection& sender, int16_t connectionPlayerIndex,
                           int16_t playerIndex, int16_t towerIndex);
  void OnUnitSummonRequestAnswer(int16_t playerIndex, int16_t towerIndex, const std::string& entryText,
                                 const std::string& stateText);
  void UpdateUnitBuffDataOnClient(int boardIndex, Unit& unit, const SyncUnit& newUnit, const SyncUnit& oldUnit);
  void ApplyMergeRankParity(Unit& unit) const;
  void ShowManaValue(int player, int tower, int amount, bool isSteal);
  void ShowBabaYagaCoopBuff(int board, Unit& unit, float duration);
  void CountMergeLevel(int playerIndex, int unitIndex, int mergeLevel) const;

  // Client replay.
  void OnBoardChange(int playerIndex, platform::net::SyncListOp op, size_t index,
                     const SyncUnit& oldUnit, const SyncUnit& newUnit);
  void UpdateUnit(int playerIndex, int towerIndex, const SyncUnit& oldUnit, const SyncUnit& newUnit);
  void HandleUnitChanged(int playerIndex, const SyncUnit& oldUnit, const SyncUnit& newUnit);
  void ProcessUnitChangeAction(int boardIndex, const SyncUnit& newUnit, bool isOnlyMergeLevelChange);
  void OnBuffedTilesUpdate(platform::net::SyncListOp op, const TileBuff& oldTile, const TileBuff& newTile);
  void SetBoardPositionsOnReconnection(UnitManager& manager, const platform::net::SyncList<SyncUnit>& list);
  void SummonAndSyncUnitsOnReconnect(int boardIndex, const std::vector<SyncUnit>& entries,
                                     const std::vector<ReconnectionDetailedUnitState>& states);

  platform::net::Rpc<uint8_t, uint8_t, uint8_t> RpcDoSwitchAction;
  platform::net::Rpc<uint8_t, uint8_t> RpcRankedOfficerAttack;
  platform::net::Rpc<uint8_t, uint8_t, int32_t, bool> RpcSpawnManaEffectOnUnit;
  platform::net::Rpc<uint8_t, uint8_t, int32_t, bool> RpcManaPoolGenerate;
  platform::net::Rpc<uint8_t, uint8_t> RpcRemoveCursedTile;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t> RpcBossSwitchAction;
  platform::net::Rpc<uint8_t> RpcBossProcessSpecialUnits;
  platform::net::Rpc<uint8_t> RpcReduceUnitLevels;
  platform::net::Rpc<int32_t, int32_t, int32_t> RpcSetNinjaBuffCounter;
  platform::net::Rpc<uint8_t, uint8_t, bool> RpcTransformerEffect;

  struct SpellCalls;
  std::shared_ptr<SpellCalls> spellCalls_;  // shared: its type is complete only in its own file
  void RegisterSpellCalls();
  struct EffectCalls;
  std::shared_ptr<EffectCalls> effectCalls_;
  void RegisterEffectCalls();
  void SendMergeVfx(int playerIndex, int towerIndex);
  UnitManager* Replayer(uint8_t playerIndex, uint8_t tower, uint8_t otherTower) const;
  std::array<UnitManager*, 2> managers_{};
  int localPlayerIndex_ = 0;
  platform::tween::Tween tilesTween_;
  // The co-op buff look of a unit shuffled by a Baba Yaga (board, tower).
  std::array<std::array<platform::tween::Tween, 15>, 2> babaYagaBuffShows_;
  std::function<platform::net::NetworkConnection*(int)> connectionOf_;
  const BoardContext* context_ = nullptr;
};

}  // namespace battle::units
