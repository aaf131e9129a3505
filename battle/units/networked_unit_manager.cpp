/*
 * Keeps both players' boards in step between the server and its clients. On the server, setters
 * rewrite one record in a synced list per player; on a client, the list's change callback compares
 * the old and new record and drives the matching unit object. Moves and momentary effects travel
 * as remote calls beside the records. Records and calls use the server's player index, which a
 * client maps so that its own board is manager 0. A periodic cross-check asks the server for units
 * that differ, and a reconnection rebuilds both boards from the lists plus detailed states. A host
 * skips the record replay, because its unit objects are the server's.
 */
#include "battle/units/networked_unit_manager.h"

#include <algorithm>
#include <cmath>

#include "core/serialize_extension.h"

#include "battle/units/board_algorithms.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace battle::units {

using core::UnitAction;
using core::UnitName;
using platform::net::SyncListOp;

namespace {
constexpr float kTileReplayDelay = 0.1f;
constexpr float kCrossCheckSeconds = 20.0f;
constexpr float kSecondLookSeconds = 1.0f;
constexpr float kLateEffectsSeconds = 0.2f;
// Upper limit in seconds for showing the arena damage buff restored from a record, however far off
// its end time is.
constexpr float kArenaBuffShownAtMost = 10.0f;

// The unsigned addition lets the count wrap from 32767 to -32768, so each write leaves a value
// different from the one before.
int16_t NextCount(int16_t count) { return static_cast<int16_t>(static_cast<uint16_t>(count) + 1u); }
// Packs kind and level into one number for the cross-check: index 5 at level 3 gives 3005. It is
// compared with the record's GetMergeLevelToIndexId, so both must pack in the same way.
int Key(const Unit& u) { return u.Index() + 1000 * u.MergeLevel(); }
}  // namespace

// The list and call handlers capture this object. Handlers that act on units return early on a
// host and look the board up through LocalManager, which gives null for a player index outside 0
// and 1.
NetworkedUnitManager::NetworkedUnitManager()
    : UserBoard(this, [this](SyncListOp op, size_t i, const SyncUnit& o, const SyncUnit& n) {
        OnBoardChange(0, op, i, o, n);
      }),
      OpponentBoard(this, [this](SyncListOp op, size_t i, const SyncUnit& o, const SyncUnit& n) {
        OnBoardChange(1, op, i, o, n);
      }),
      BuffedTiles(this, [this](SyncListOp op, size_t, const TileBuff& o, const TileBuff& n) {
        OnBuffedTilesUpdate(op, o, n);
      }),
      RequestUnitUpdateFromServer(
          this, "RequestUnitUpdateFromServer",
          [this](platform::net::NetworkConnection& sender, int16_t c, int16_t p, int16_t t) {
            OnRequestUnitUpdate(sender, c, p, t);
          },
          platform::net::CommandOptions{.requiresAuthority = false}),
      TRpcProcessUnitSummonRequest(this, "TRpcProcessUnitSummonRequest",
                                   [this](int16_t p, int16_t t, const std::string& entry, const std::string& state) {
                                     OnUnitSummonRequestAnswer(p, t, entry, state);
                                   }),
      RpcDoSwitchAction(this, "RpcDoSwitchAction",
                        [this](uint8_t player, uint8_t first, uint8_t second) {
                          if (isServer()) return;  // a host's boards are the server's
                          UnitManager* m = LocalManager(player);
                          // The indexes arrive as plain bytes, so they are checked before they
                          // index units(). A pair naming the same tower is ignored.
                          if (!m || first >= 15 || second >= 15 || first == second) return;
                          Unit& a = *m->units()[first];
                          Unit& b = *m->units()[second];
                          m->SwitchAction(a, b);
                          a.CanBeMerged = true;
                          b.CanBeMerged = true;
                        }),
      RpcRankedOfficerAttack(this, "RpcRankedOfficerAttack",
                             [this](uint8_t player, uint8_t tower) {
                               if (isServer()) return;
                               UnitManager* m = LocalManager(player);
                               if (!m || tower >= 15) return;
                               m->ProcessSingleSpecialUnit(*m->units()[tower]);
                             }),
      RpcSpawnManaEffectOnUnit(this, "RpcSpawnManaEffectOnUnit",
                               [this](uint8_t player, uint8_t tower, int32_t amount, bool isSteal) {
                                 // There is no host check here, so a host shows this value from
                                 // the call, unlike the pool generation below.
                                 ShowManaValue(player, tower, amount, isSteal);
                               }),
      // Unreliable: a lost one only loses the floating value. A host's
      // generator shows its own.
      RpcManaPoolGenerate(
          this, "RpcManaPoolGenerateEffect",
          [this](uint8_t player, uint8_t tower, int32_t amount, bool isSteal) {
            if (!isServer()) ShowManaValue(player, tower, amount, isSteal);
          },
          platform::net::RpcOptions{.channel = platform::net::Channel::Unreliable}),
      RpcRemoveCursedTile(this, "RpcRemoveCursedTile", [this](uint8_t player, uint8_t tower) {
        if (isServer()) return;
        UnitManager* m = LocalManager(player);
        if (!m || tower >= 15 || !m->curseAlgorithm()) return;
        m->curseAlgorithm()->RemoveCursedTile(*m->units()[tower]);
      }),
      // A host's boards are the server's: it ran these already and must not
      // run (or send) them again.
      RpcBossSwitchAction(this, "RpcBossSwitchAction",
                          [this](uint8_t player, uint8_t first, uint8_t second) {
                      if (isServer()) return;
                      UnitManager* m = LocalManager(player);
                      if (!m || first >= 15 || second >= 15) return;
                      // These two bytes are board slots, not tower indexes as in
                      // RpcDoSwitchAction, so the units are found through the grid.
                      GridSlot* a = m->board().GetGridSlot(first);
                      GridSlot* b = m->board().GetGridSlot(second);
                      if (!a || !b) return;
                      // Both units are taken before the switch, so the merge flags below go to the
                      // two units that were standing there, whatever the slots hold afterwards.
                      Unit& ua = *a->unit;
                      Unit& ub = *b->unit;
                      m->BossSwitchAction(*a, *b);
                      ua.CanBeMerged = true;
                      ub.CanBeMerged = true;
                    }),
      RpcBossProcessSpecialUnits(this, "RpcProcessSpecialUnits",
                                 [this](uint8_t player) {
                                   if (isServer()) return;
                                   if (UnitManager* m = LocalManager(player)) m->BossProcessSpecialUnits();
                                 }),
      RpcReduceUnitLevels(this, "RpcReduceUnit", [this](uint8_t player) {
        if (isServer()) return;
        if (UnitManager* m = LocalManager(player)) m->PuppeteerBossReducePowerUpLevelUnits(player);
      }),
      RpcSetNinjaBuffCounter(this, "RpcSetNinjaBuffCounter", [this](int32_t player, int32_t value, int32_t tower) {
        // Runs on a host as well: it only raises an event for display and changes no unit. The
        // unit's own counter comes through the record.
        if (player < 0 || player > 1 || tower < 0 || tower >= 15) return;
        NinjaCounterShown.Raise(GetLocalUnitManagerIndex(player), tower, value);
      }),
      RpcTransformerEffect(this, "RpcTransformerEffect", [this](uint8_t player, uint8_t tower, bool anyRank) {
        if (isServer()) return;
        if (UnitManager* m = LocalManager(player); m && tower < 15) m->TransformerEventClient(tower, anyRank);
      }) {
  RegisterSpellCalls();
  RegisterEffectCalls();
}

// The tile replay, the cross-check and the second look hold a pointer to this object, so they must
// be stopped before it goes away.
NetworkedUnitManager::~NetworkedUnitManager() {
  tilesTween_.Kill();
  crossCheckLoop.Kill();
  doubleCheckSeq.Kill();
  for (auto& board : babaYagaBuffShows_)
    for (auto& show : board) show.Kill();
}

// The managers are not owned here and either may be null. On a server the position is the player
// index; on a client position 0 is the local player's own board.
void NetworkedUnitManager::SetUnitManagers(UnitManager* board0, UnitManager* board1) {
  managers_ = {board0, board1};
}

// Maps a server player index to a position in managers_. For local player 0 nothing changes; for
// local player 1 the two swap, so player 1 gives 0 and player 0 gives 1. Applying it twice gives
// the original index back.
int NetworkedUnitManager::GetLocalUnitManagerIndex(int playerIndex) const {
  if (!isClient()) {
    platform::log::Warn("GetLocalUnitManagerIndex is a client operation; no client runs here");
    return 0;
  }
  if (localPlayerIndex_ == 0) return playerIndex;
  return playerIndex == 0 ? 1 : 0;
}

// Takes the server's player index. Callers rely on null both for an index out of range and for a
// board that is not set.
UnitManager* NetworkedUnitManager::LocalManager(int playerIndex) const {
  if (playerIndex < 0 || playerIndex > 1) return nullptr;
  return managers_[static_cast<size_t>(GetLocalUnitManagerIndex(playerIndex))];
}

// Expects the server's player index, not a local board position. A value other than 0 selects
// OpponentBoard.
platform::net::SyncList<SyncUnit>& NetworkedUnitManager::List(int playerIndex) {
  return playerIndex == 0 ? UserBoard : OpponentBoard;
}
const platform::net::SyncList<SyncUnit>& NetworkedUnitManager::BoardList(int playerIndex) const {
  return playerIndex == 0 ? UserBoard : OpponentBoard;
}

// Fills the lists in slot order, so at first the list index equals x * 3 + y: (2, 1) is entry 7.
// The list index is the tower and stays fixed; a switch later swaps the coordinates inside two
// records, after which tower and slot can differ.
void NetworkedUnitManager::OnStartServer() {
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 3; ++y) {
      UserBoard.Add(SyncUnit(x, y));
      OpponentBoard.Add(SyncUnit(x, y));
    }
  }
}

void NetworkedUnitManager::OnStartClient() { BoardCrossCheckLoop(); }

void NetworkedUnitManager::OnStopClient() {
  tilesTween_.Kill();
  // A pending second look is left to run.
  crossCheckLoop.Kill();
}

// ---- server writers ----

int NetworkedUnitManager::FindEntry(int playerIndex, int x, int y) const {
  // Coordinates move between records on a switch, so the entry for a slot has to be searched and
  // cannot be computed from x and y.
  const auto& list = BoardList(playerIndex);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].x == x && list[i].y == y) return static_cast<int>(i);
  return -1;
}

// Common path of the single-record setters. Returns false off the server or when the tower has no
// record, so callers can hold back what should only follow a real write.
bool NetworkedUnitManager::Rewrite(const char* what, int playerIndex, int towerIndex,
                                   const std::function<void(SyncUnit&)>& change) {
  if (!ServerOnly(what)) return false;
  auto& list = List(playerIndex);
  // The size is checked as well as the range, because the list is empty until OnStartServer has
  // filled it.
  if (!ValidTower(towerIndex) || static_cast<size_t>(towerIndex) >= list.size()) {
    platform::log::Warn("{}: no record for tower {}", what, towerIndex);
    return false;
  }
  // The change is made on a copy and stored with Set, which hands the old and new record to the
  // change callback. The client replay depends on comparing those two.
  SyncUnit entry = list[static_cast<size_t>(towerIndex)];
  change(entry);
  list.Set(static_cast<size_t>(towerIndex), entry);
  return true;
}

// Writes a fresh record for the slot instead of editing the old one, so hack, curse, shield,
// golden and buff fields of the previous unit do not carry over, apart from those copied below.
void NetworkedUnitManager::SetNewUnitOnBoard(int playerIndex, int x, int y, int unitIndex,
                                             int mergeLevel, UnitAction action, bool isFrozen,
                                             bool isSleeping, bool isBabaYagaStunned,
                                             bool isSleptByBoss) {
  if (!ServerOnly("SetNewUnitOnBoard")) return;
  const int i = FindEntry(playerIndex, x, y);
  if (i < 0) {
    platform::log::Warn("SetNewUnitOnBoard: no record at ({}, {})", x, y);
    return;
  }
  auto& list = List(playerIndex);
  // A reference into the list, so what is needed from the old record has to be read before Set
  // replaces it.
  const SyncUnit& stored = list[static_cast<size_t>(i)];
  // Counts a level of 3 or more only when it differs from the stored one: 2 to 3 counts, 3 to 3
  // does not.
  if (mergeLevel > 2 && mergeLevel != stored.mergeLevel) CountMergeLevel(playerIndex, unitIndex, mergeLevel);
  SyncUnit entry(x, y);
  entry.unitIndex = static_cast<int16_t>(unitIndex);
  entry.mergeLevel = static_cast<uint8_t>(mergeLevel);
  entry.lastAction = action;
  entry.isFrozen = isFrozen;
  entry.isBabayagaStunned = isBabaYagaStunned;
  entry.isSleeping = isSleeping;
  entry.isSleptByBoss = isSleptByBoss;
  // The arena buff's end time outlives the change of unit, so a merge or summon on this slot does
  // not cut it short.
  entry.unitArenaData.snowyPeaksBuffEndTime = stored.unitArenaData.snowyPeaksBuffEndTime;
  // A chameleon copy is marked as such and keeps the mentor flag of the record it replaces; with
  // other actions neither flag is set.
  if (action == UnitAction::CHAMELEON_MERGE) {
    entry.buffData.hasChameleonBuff = true;
    entry.buffData.hasMentorBuff = stored.buffData.hasMentorBuff;
  }
  list.Set(static_cast<size_t>(i), entry);
}

void NetworkedUnitManager::RemoveUnitFromBoard(int playerIndex, int x, int y, bool isChefRemoved) {
  if (!ServerOnly("RemoveUnitFromBoard")) return;
  const int i = FindEntry(playerIndex, x, y);
  if (i < 0) return;
  SyncUnit entry(x, y);
  // The action is the only thing in the emptied record that tells a Chef's removal from an
  // ordinary one.
  entry.lastAction = isChefRemoved ? UnitAction::CHEF_DESTROY : UnitAction::NONE;
  List(playerIndex).Set(static_cast<size_t>(i), entry);
}

void NetworkedUnitManager::RemoveUnitFromBoard(int playerIndex, int towerIndex, bool isChefRemoved) {
  Rewrite("RemoveUnitFromBoard", playerIndex, towerIndex, [&](SyncUnit& e) {
    // The coordinates must come from the tower's own record. After a switch they can differ from
    // the slot the tower index would suggest, and another value would leave two towers on one
    // slot.
    SyncUnit empty(e.x, e.y);
    empty.lastAction = isChefRemoved ? UnitAction::CHEF_DESTROY : UnitAction::NONE;
    e = empty;
  });
}

// The mentor flag takes the value of isMentored, so a plain level change also clears an earlier
// mentor buff.
void NetworkedUnitManager::UpdateUnitMergeLevel(int playerIndex, int towerIndex, int newMergeLevel,
                                                bool isMentored) {
  int unitIndex = -1;
  const bool written = Rewrite("UpdateUnitMergeLevel", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.mergeLevel = static_cast<uint8_t>(newMergeLevel);
    e.lastAction = isMentored ? UnitAction::MENTOR_MERGE : UnitAction::MERGE_LEVEL_CHANGE;
    e.buffData.hasMentorBuff = isMentored;
    unitIndex = e.unitIndex;
  });
  // The index is filled inside the rewrite, so it stays -1 when nothing was written. An empty
  // record is not counted either.
  if (written && newMergeLevel >= 3 && unitIndex != -1) CountMergeLevel(playerIndex, unitIndex, newMergeLevel);
}

void NetworkedUnitManager::SetUnitFrozen(int playerIndex, int towerIndex, bool isFrozen) {
  Rewrite("SetUnitFrozen", playerIndex, towerIndex, [&](SyncUnit& e) { e.isFrozen = isFrozen; });
}

void NetworkedUnitManager::UpdateUnitSyncData(int playerIndex, int towerIndex, bool isFrozen,
                                              bool isBabaYagaStunned) {
  Rewrite("UpdateUnitSyncData", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.isFrozen = isFrozen;
    e.isBabayagaStunned = isBabaYagaStunned;
  });
}

// A partialHackValue of 0 means a full hack, which clients apply from this record. For another
// value UpdateUnit leaves the unit alone, as a partial hack has its own remote call.
void NetworkedUnitManager::SetUnitHacked(int playerIndex, int towerIndex, float partialHackValue,
                                         bool isCursed, float hackHitChance) {
  Rewrite("SetUnitHacked", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.isHacked = true;
    e.isCursed = isCursed;
    e.partialHackValue = partialHackValue;
    e.hackHitChance = hackHitChance;
  });
}

// Lifts the curse together with the hack and resets both numbers, so a later reconnection restores
// neither.
void NetworkedUnitManager::SetUnitUnhacked(int playerIndex, int towerIndex) {
  Rewrite("SetUnitUnhacked", playerIndex, towerIndex, [](SyncUnit& e) {
    e.isHacked = false;
    e.isCursed = false;
    e.partialHackValue = 0;
    e.hackHitChance = 0;
  });
}

void NetworkedUnitManager::SetPeacemakerShield(int playerIndex, int towerIndex, bool active) {
  Rewrite("SetPeacemakerShield", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.isPeacemakerShieldActive = active; });
}

void NetworkedUnitManager::SetJokerBuff(int playerIndex, int towerIndex, bool active) {
  Rewrite("SetJokerBuff", playerIndex, towerIndex, [&](SyncUnit& e) { e.buffData.hasJokerBuff = active; });
}

void NetworkedUnitManager::SetNurseBuff(int playerIndex, int towerIndex, core::NurseBuffType type) {
  // The effect is sent only after the buff has been written, so a refused write shows nothing.
  if (Rewrite("SetNurseBuff", playerIndex, towerIndex, [&](SyncUnit& e) { e.buffData.nurseBuff = type; }))
    SendMergeVfx(playerIndex, towerIndex);
}

void NetworkedUnitManager::SetTransformerAwaken(int playerIndex, int towerIndex, bool awakened) {
  Rewrite("SetTransformerAwaken", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.isTransformerAwaken = awakened;
    e.isTransformerBuffed = awakened;
  });
}

// Sends the effect only and writes no record; the awakened state is stored by
// SetTransformerAwaken.
void NetworkedUnitManager::SetTransformerUnit(int playerIndex, int towerIndex, bool anyRank) {
  if (!ServerOnly("SetTransformerUnit")) return;
  RpcTransformerEffect(Byte(playerIndex), Byte(towerIndex), anyRank);
}

void NetworkedUnitManager::SetTotemBuff(int playerIndex, int towerIndex, bool hasBuff) {
  Rewrite("SetTotemBuff", playerIndex, towerIndex, [&](SyncUnit& e) { e.buffData.hasTotemBuff = hasBuff; });
}

void NetworkedUnitManager::SetUnitGolden(int playerIndex, int towerIndex, bool isGolden) {
  Rewrite("SetUnitGolden", playerIndex, towerIndex, [&](SyncUnit& e) { e.isGolden = isGolden; });
}

void NetworkedUnitManager::SetUnitSleeping(int playerIndex, int towerIndex, bool isSleeping) {
  Rewrite("SetUnitSleeping", playerIndex, towerIndex, [&](SyncUnit& e) { e.isSleeping = isSleeping; });
}

void NetworkedUnitManager::SetUnitSleptByBoss(int playerIndex, int towerIndex, bool isSleptByBoss) {
  Rewrite("SetUnitSleptByBoss", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.isSleptByBoss = isSleptByBoss; });
}

void NetworkedUnitManager::SetUnitSleptByArena(int playerIndex, int towerIndex, bool isSleptByArena) {
  Rewrite("SetUnitSleptByArena", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.isSleptByArena = isSleptByArena; });
}

// Needs both numberings: the towers choose the list entries, the slots go out to the clients. With
// tower 4 at (1, 1) and tower 9 at (3, 0), record 4 afterwards holds (3, 0) and record 9 holds (1,
// 1), while both keep their list index.
void NetworkedUnitManager::SendBossSwitchEvent(int playerIndex, int firstTower, int secondTower, int firstSlot,
                                               int secondSlot) {
  if (!ServerOnly("SendBossSwitchEvent")) return;
  if (!ValidTower(firstTower) || !ValidTower(secondTower) || !ValidTower(firstSlot) || !ValidTower(secondSlot) ||
      firstTower == secondTower)
    return;
  auto& list = List(playerIndex);
  // Both records are copied before either is stored, so the swap works on the old coordinates of
  // both.
  SyncUnit a = list[static_cast<size_t>(firstTower)];
  SyncUnit b = list[static_cast<size_t>(secondTower)];
  std::swap(a.x, b.x);
  std::swap(a.y, b.y);
  a.lastAction = UnitAction::SWITCH_POSITION;
  b.lastAction = UnitAction::SWITCH_POSITION;
  list.Set(static_cast<size_t>(firstTower), a);
  list.Set(static_cast<size_t>(secondTower), b);
  // The records alone do not move the units on a client: kind and level are unchanged, and
  // UpdateUnit does not compare coordinates. This call carries the move.
  RpcBossSwitchAction(Byte(playerIndex), Byte(firstSlot), Byte(secondSlot));
}

void NetworkedUnitManager::RpcProcessSpecialUnits(int playerIndex) {
  if (ServerOnly("RpcProcessSpecialUnits")) RpcBossProcessSpecialUnits(Byte(playerIndex));
}

void NetworkedUnitManager::RpcReduceUnit(int playerIndex) {
  if (ServerOnly("RpcReduceUnit")) RpcReduceUnitLevels(Byte(playerIndex));
}

// Same coordinate swap as in SendBossSwitchEvent, but the call carries tower indexes instead of
// slots.
void NetworkedUnitManager::SendSwitchheroEvent(int playerIndex, int switchHeroTower, int switchedTower) {
  if (!ServerOnly("SendSwitchheroEvent")) return;
  if (!ValidTower(switchHeroTower) || !ValidTower(switchedTower) || switchHeroTower == switchedTower) return;
  auto& list = List(playerIndex);
  SyncUnit a = list[static_cast<size_t>(switchHeroTower)];
  SyncUnit b = list[static_cast<size_t>(switchedTower)];
  std::swap(a.x, b.x);
  std::swap(a.y, b.y);
  // Only the switch hero falls asleep; the unit it changed places with keeps its state.
  a.isSwitchHeroSleeping = true;
  a.lastAction = UnitAction::SWITCH_POSITION;
  b.lastAction = UnitAction::SWITCH_POSITION;
  list.Set(static_cast<size_t>(switchHeroTower), a);
  list.Set(static_cast<size_t>(switchedTower), b);
  RpcDoSwitchAction(Byte(playerIndex), Byte(switchHeroTower), Byte(switchedTower));
}

void NetworkedUnitManager::RpcSetRankedOfficerAttack(int playerIndex, int towerIndex) {
  if (ServerOnly("RpcSetRankedOfficerAttack")) RpcRankedOfficerAttack(Byte(playerIndex), Byte(towerIndex));
}
void NetworkedUnitManager::SendSpawnManaValueOnUnit(int playerIndex, int towerIndex, int amount,
                                                    bool isSteal) {
  if (ServerOnly("SendSpawnManaValueOnUnit"))
    RpcSpawnManaEffectOnUnit(Byte(playerIndex), Byte(towerIndex), amount, isSteal);
}

void NetworkedUnitManager::ShowManaValue(int player, int tower, int amount, bool isSteal) {
  if (tower < 0 || tower >= 15 || player < 0 || player > 1) return;
  // A steal is a loss on the victim's own board and a gain everywhere else.
  const int shown = isSteal && player == localPlayerIndex_ ? -amount : amount;
  // Listeners get the local board position, while the steal test above needs the server's index to
  // compare with localPlayerIndex_.
  ManaValueOnUnit.Raise(GetLocalUnitManagerIndex(player), tower, shown, isSteal);
}

void NetworkedUnitManager::SendManaPoolGenerateEffect(int playerIndex, int towerIndex, int amount, bool isSteal) {
  if (ServerOnly("RpcManaPoolGenerateEffect"))
    RpcManaPoolGenerate(Byte(playerIndex), Byte(towerIndex), amount, isSteal);
}

void NetworkedUnitManager::SendRemoveCursedTileEventToClient(int playerIndex, int towerIndex) {
  if (ServerOnly("SendRemoveCursedTileEventToClient")) RpcRemoveCursedTile(Byte(playerIndex), Byte(towerIndex));
}

// Adds a record without looking for an equal one, so a tile buffed twice with the same type needs
// two removals.
void NetworkedUnitManager::AddBuffedTileOnServer(int playerIndex, int x, int y, int buffType) {
  if (!ServerOnly("AddBuffedTileOnServer")) return;
  BuffedTiles.Add(TileBuff{static_cast<int16_t>(playerIndex), static_cast<int16_t>(x),
                           static_cast<int16_t>(y), static_cast<int16_t>(buffType)});
}

void NetworkedUnitManager::RemoveBuffedTileOnServer(int playerIndex, int x, int y, int buffType) {
  if (!ServerOnly("RemoveBuffedTileOnServer")) return;
  // Both boards often have tiles at the same coordinates and the arc angel's
  // tile stays all match: only the record of this player and type may go.
  for (size_t i = 0; i < BuffedTiles.size(); ++i) {
    const TileBuff& t = BuffedTiles[i];
    if (t.playerIndex == playerIndex && t.x == x && t.y == y && t.buffType == buffType) {
      BuffedTiles.RemoveAt(i);
      // Leaves at once: the removal shifts the later entries and t no longer refers to this
      // record. One call removes at most one record.
      return;
    }
  }
}

// Without a context or a match the count is skipped and the board change still stands.
void NetworkedUnitManager::CountMergeLevel(int playerIndex, int unitIndex, int mergeLevel) const {
  if (context_ && context_->match) context_->match->UpdateServerMergeLevelCount(playerIndex, unitIndex, mergeLevel);
}

// The update count moves with each write, so giving the same buff value again still produces a
// changed record.
void NetworkedUnitManager::SetDamageBuff(int playerIndex, int towerIndex, float buff) {
  Rewrite("SetDamageBuff", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.buffData.damageBuff = buff;
    e.buffData.buffUpdateCount = NextCount(e.buffData.buffUpdateCount);
  });
}

void NetworkedUnitManager::SetSpeedBuff(int playerIndex, int towerIndex, float buff) {
  Rewrite("SetSpeedBuff", playerIndex, towerIndex, [&](SyncUnit& e) {
    e.buffData.speedBuff = buff;
    e.buffData.buffUpdateCount = NextCount(e.buffData.buffUpdateCount);
  });
}

void NetworkedUnitManager::SetFactionSpeedBuff(int playerIndex, int towerIndex, float buff) {
  Rewrite("SetFactionSpeedBuff", playerIndex, towerIndex, [&](SyncUnit& e) { e.buffData.factionSpeedBuff = buff; });
}

void NetworkedUnitManager::SetNinjaBuffCounter(int playerIndex, int towerIndex, int value) {
  // The record stores 16 bits, so a larger value is limited instead of wrapping: 40000 is stored
  // and sent as 32767.
  const int16_t counter = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  if (!Rewrite("SetNinjaBuffCounter", playerIndex, towerIndex,
               [&](SyncUnit& e) { e.buffData.ninjaBuffCounter = counter; }))
    return;
  // Sent only after the write succeeded. The record carries the counter to the unit, this call
  // makes the clients show it.
  RpcSetNinjaBuffCounter(playerIndex, counter, towerIndex);
}

void NetworkedUnitManager::SetVoodooWitchCoOpBuff(int playerIndex, int towerIndex) {
  Rewrite("SetVoodooWitchCoOpBuff", playerIndex, towerIndex,
          [](SyncUnit& e) { e.buffData.hasVoodooWitchCoOpBuff = true; });
}

void NetworkedUnitManager::SetUnitIsChameleonCopied(int playerIndex, int towerIndex, bool isChameleon) {
  Rewrite("SetUnitIsChameleonCopied", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.buffData.hasChameleonBuff = isChameleon; });
}

void NetworkedUnitManager::SetUnitArenaSpeedBuff(int playerIndex, int towerIndex, bool hasBuff) {
  Rewrite("SetUnitArenaSpeedBuff", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.unitArenaData.hasArenaSpeedBuff = hasBuff; });
}

void NetworkedUnitManager::SetSwitcheroSleeping(int playerIndex, int towerIndex, bool isSleeping) {
  Rewrite("SetSwitcheroSleeping", playerIndex, towerIndex, [&](SyncUnit& e) { e.isSwitchHeroSleeping = isSleeping; });
}

void NetworkedUnitManager::SetCyborcBuff(int playerIndex, int towerIndex, core::CyborcBuffType type) {
  Rewrite("SetCyborcBuff", playerIndex, towerIndex, [&](SyncUnit& e) { e.buffData.cyborcBuff = type; });
}

// The end is a point in network time, not a duration; SyncUnitStateOnReconnect compares it with
// the current network time.
void NetworkedUnitManager::SetSnowyPeaksBuff(int playerIndex, int towerIndex, float endTime) {
  Rewrite("SetSnowyPeaksBuff", playerIndex, towerIndex,
          [&](SyncUnit& e) { e.unitArenaData.snowyPeaksBuffEndTime = endTime; });
}

// ---- client replay ----

void NetworkedUnitManager::OnBoardChange(int playerIndex, SyncListOp op, size_t index,
                                         const SyncUnit& oldUnit, const SyncUnit& newUnit) {
  // Only rewrites of an existing record are replayed. The additions that first fill the list leave
  // the unit objects alone.
  if (op != SyncListOp::Set) return;
  UpdateUnit(playerIndex, static_cast<int>(index), oldUnit, newUnit);
}

// Replays one record change on a client. A new kind or level goes to HandleUnitChanged as a whole;
// the comparisons below are for changes to the same unit, and most act only when their field
// differs.
void NetworkedUnitManager::UpdateUnit(int playerIndex, int towerIndex, const SyncUnit& o,
                                      const SyncUnit& n) {
  if (isServer()) return;  // a host's unit objects are the server's
  if (!ValidTower(towerIndex)) return;
  UnitManager* m = LocalManager(playerIndex);
  if (!m) return;
  if (o.unitIndex != n.unitIndex || o.mergeLevel != n.mergeLevel) {
    HandleUnitChanged(playerIndex, o, n);
    return;
  }
  // An empty slot that stays empty has no unit to update.
  if (n.unitIndex == -1) return;
  Unit& u = *m->units()[static_cast<size_t>(towerIndex)];
  if (o.isFrozen != n.isFrozen) u.SetUnitFrozenClient(n.isFrozen);
  if (o.isBabayagaStunned != n.isBabayagaStunned) u.SetUnitBabaYagaStunnedClient(n.isBabayagaStunned);
  // A partial hack comes by its own remote call, not from the record. The
  // attack values follow the hack state.
  if (n.isHacked && n.partialHackValue == 0) {
    u.SetHacked(true, 0, false, false, 0);
    u.context().Buffs().UpdateAttackValues(u);
  }
  // Not tied to a change of the flag: each update of an unhacked record clears the hack again and
  // recomputes the attack values.
  if (!n.isHacked) {
    u.SetHacked(false, 0, false, false, 0);
    u.context().Buffs().UpdateAttackValues(u);
  }
  if (u.Index() == K(UnitName::CHAMELEON) || u.Index() == K(UnitName::PALADIN))
    u.SetUnitGoldenOnClient(n.isGolden);
  if (u.Index() == K(UnitName::PEACEMAKER)) u.SetPeacemakerShieldOnClient(n.isPeacemakerShieldActive);
  if (o.buffData.hasJokerBuff != n.buffData.hasJokerBuff) u.SetJokerBuffOnClient(n.buffData.hasJokerBuff);
  // The record only wakes the switch hero here; falling asleep is not taken from a live update,
  // only from the reconnection path.
  if (!n.isSwitchHeroSleeping) u.SetSwitcheroSleep(false);
  if (o.buffData.hasTotemBuff != n.buffData.hasTotemBuff) u.hasTotemBuffShown = n.buffData.hasTotemBuff;
  // This mark is shown in co-op matches only.
  if (u.context().Match().IsCoop() && o.buffData.hasVoodooWitchCoOpBuff != n.buffData.hasVoodooWitchCoOpBuff)
    u.voodooCoOpBuffShown = n.buffData.hasVoodooWitchCoOpBuff;
  if (o.isSleeping != n.isSleeping) u.SetUnitSleeping(n.isSleeping, n.isSleptByArena);
  if (o.isSleptByBoss != n.isSleptByBoss) u.isSleptByBoss = n.isSleptByBoss;
  if (o.buffData != n.buffData) {
    // Takes the local board position, because it indexes managers_ directly. The record arguments
    // go in as new, then old, the reverse of this method.
    UpdateUnitBuffDataOnClient(GetLocalUnitManagerIndex(playerIndex), u, n, o);
    u.context().Buffs().ClientSetBuffValues(u, n.buffData.damageBuff, n.buffData.speedBuff,
                                            n.buffData.factionSpeedBuff);
  }
}

void NetworkedUnitManager::UpdateUnitBuffDataOnClient(int boardIndex, Unit& u, const SyncUnit& n, const SyncUnit& o) {
  if (n.buffData.hasTotemBuff) u.hasTotemBuffShown = true;
  if (o.buffData.ninjaBuffCounter != n.buffData.ninjaBuffCounter) u.kindState.ninjaBuffCounter = n.buffData.ninjaBuffCounter;
  UnitManager* m = managers_[static_cast<size_t>(boardIndex)];
  if (!m) return;
  // The nurse and cyborc actions run only when their own field changed. Without the comparison, an
  // unrelated buff change would play them again.
  if (o.buffData.nurseBuff != n.buffData.nurseBuff) m->NurseActionOnClient(u, n.buffData.nurseBuff);
  if (o.buffData.cyborcBuff != n.buffData.cyborcBuff) m->CyborcActionOnClient(u, n.buffData.cyborcBuff);
}

// The modifier's value chooses which merge levels show the buff. A value of 1 selects odd levels:
// level 3 is shown, level 4 is not. A value of 0 selects even levels, and so does 0.5, which is
// cut to 0.
void NetworkedUnitManager::ApplyMergeRankParity(Unit& u) const {
  if (!context_ || !context_->match) return;
  const ArenaModifierState& mod = context_->match->CurrentModifier();
  if (!mod.Is(ModifierTypes::MERGE_RANK_DAMAGE)) return;
  const float v = mod.Value("merge_rank_type");
  // An infinite or undefined value counts as not 0; only a finite one is
  // converted.
  const bool odd = !std::isfinite(v) || static_cast<long long>(v) != 0;
  u.mergeRankDamageBuffShown = (u.MergeLevel() % 2 == 1) == odd;
}

// Sorts a new kind or level into three cases: the slot became empty, a unit appeared on an empty
// slot, or a standing unit changed. The last two end with the same refresh of merge-rank mark and
// buff values.
void NetworkedUnitManager::HandleUnitChanged(int playerIndex, const SyncUnit& o, const SyncUnit& n) {
  const bool onlyLevel = o.unitIndex == n.unitIndex && o.mergeLevel != n.mergeLevel;
  const int board = GetLocalUnitManagerIndex(playerIndex);
  UnitManager* m = managers_[static_cast<size_t>(board)];
  if (!m) return;
  if (n.unitIndex == -1) {
    // A Chef's removal too: the server's timers wait while play stops,
    // the client's copy would end on its own clock.
    Unit* u = m->board().GetUnit(n.x, n.y);
    if (!u) return;
    // The marks are cleared before the destroy call, so they are already gone when the unit is
    // taken down.
    u->isGolden = false;
    u->isTargeted = false;
    u->isTargetedByEnemy = false;
    m->DestroyUnit(*u);
    return;
  }
  Unit* u = m->board().GetUnit(n.x, n.y);
  if (!u) return;
  // The pointer was taken before the summon and is used after it, so the summon has to fill the
  // Unit object already on the slot rather than put another there.
  if (o.unitIndex == -1) {
    m->ClientSummonOnSpecificCoord(n.x, n.y, n.unitIndex, n.mergeLevel, n.lastAction);
    if (n.isFrozen) u->SetUnitFrozenClient(true);
    if (n.isBabayagaStunned) u->SetUnitBabaYagaStunnedClient(true);
    if (n.unitIndex == K(UnitName::CHAMELEON) || n.unitIndex == K(UnitName::PALADIN))
      u->SetUnitGoldenOnClient(n.isGolden);
    if (n.unitIndex == K(UnitName::PEACEMAKER)) u->SetPeacemakerShieldOnClient(n.isPeacemakerShieldActive);
  } else {
    // The replay starts from the awaken state of the old record, because the action describes a
    // step from that state to the new one.
    u->isTransformerAwaken = o.isTransformerAwaken;
    ProcessUnitChangeAction(board, n, onlyLevel);
  }
  // Reads the unit's own merge level, so it has to wait until the summon or the replay above has
  // set it.
  ApplyMergeRankParity(*u);
  u->context().Buffs().ClientSetBuffValues(*u, n.buffData.damageBuff, n.buffData.speedBuff,
                                           n.buffData.factionSpeedBuff);
}

// Replays the action that changed a standing unit, in two passes: the first clears old states or
// runs an action's own routine, the second hands the remaining actions to ClientProcessNewUnit.
// The caller has already checked that the board's manager is not null.
void NetworkedUnitManager::ProcessUnitChangeAction(int board, const SyncUnit& n, bool onlyLevel) {
  UnitManager& m = *managers_[static_cast<size_t>(board)];
  Unit* u = m.board().GetUnit(n.x, n.y);
  if (!u) return;
  const UnitAction action = n.lastAction;
  // Noted before the replay changes it, since the event at the end reports both the old and the
  // new level.
  const int levelBefore = u->MergeLevel();
  // Removes what belonged to the unit before the merge, so the new unit does not start out hacked,
  // slowed or asleep.
  auto clearing = [u] {
    u->SetHacked(false, 0, false, false, 0);
    u->SetMinibossSlowed(false);
    u->SetUnitSleeping(false, false);
    u->KillTimer(true, false);
  };
  switch (action) {
    case UnitAction::MERGE:
    case UnitAction::FORCE_MERGE:
    case UnitAction::SHUFFLE:
    case UnitAction::TRANSFORMER_MERGE: clearing(); break;
    // Handled completely in this pass and skipped in the next one, otherwise the new unit would be
    // processed twice.
    case UnitAction::BABAYAGA_SHUFFLE:
      clearing();
      m.ClientProcessNewUnit(*u, n.unitIndex, n.mergeLevel, action, n.buffData.HasAnyBuff(), true);
      break;
    case UnitAction::CHAMELEON_MERGE: m.CopyPasteActionClient(*u, n.unitIndex, n.mergeLevel); break;
    // The hack is lifted here, before the second pass sets the new level and plays the mentor
    // action.
    case UnitAction::MENTOR_MERGE: u->SetHacked(false, 0, false, false, 0); break;
    case UnitAction::MERGE_LEVEL_CHANGE: m.SetUnitMergelevelFunctions(*u, n.mergeLevel, false); break;
    // Clears only the hack and then falls under the default of the second pass, which processes
    // the grown unit.
    case UnitAction::EGG_GROWTH: u->SetHacked(false, 0, false, false, 0); break;
    default: break;
  }
  (void)onlyLevel;
  switch (action) {
    case UnitAction::MENTOR_MERGE:
      m.SetUnitMergelevelFunctions(*u, n.mergeLevel, true);
      m.MentorActionClient(*u);
      break;
    case UnitAction::CHAMELEON_MERGE:
    case UnitAction::BABAYAGA_SHUFFLE:
    case UnitAction::MERGE_LEVEL_CHANGE:
    // Nothing to process for a switch: the move itself comes through its own remote call.
    case UnitAction::SWITCH_POSITION: break;
    default:
      m.ClientProcessNewUnit(*u, n.unitIndex, n.mergeLevel, action, n.buffData.HasAnyBuff(), true);
      break;
  }
  if (n.unitIndex == K(UnitName::CHAMELEON) || n.unitIndex == K(UnitName::PALADIN))
    u->SetUnitGoldenOnClient(n.isGolden);
  // Raised last, when the unit already shows its new kind and level. Listeners get the local board
  // position, not the player index.
  UnitChangeReplayed.Raise(board, u->TowerIndex(), action, levelBefore, n.mergeLevel);
}

// ---- buffed tiles ----

void NetworkedUnitManager::OnBuffedTilesUpdate(SyncListOp op, const TileBuff& o, const TileBuff& n) {
  // An added tile is described by the new record, a removed one by the old record. Other list
  // operations are not replayed here.
  if (op == SyncListOp::Add || op == SyncListOp::Insert) {
    if (UnitManager* m = LocalManager(n.playerIndex)) m->ClientSetBuffedTile(n.x, n.y, n.buffType);
  } else if (op == SyncListOp::RemoveAt) {
    if (UnitManager* m = LocalManager(o.playerIndex)) m->ClientRemoveBuffedTile(o.x, o.y, o.buffType);
  }
}

// Rebuilds the buffed tiles of both boards: clears all 15 slots on each now and sets the tiles a
// moment later.
void NetworkedUnitManager::ClientHandleBuffedTiles() {
  if (!ClientOnly("ClientHandleBuffedTiles")) return;
  for (UnitManager* m : managers_) {
    if (!m) continue;
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 3; ++y) m->board().RemoveBuffSlot(x, y);
  }
  // A replay still waiting from an earlier call is dropped, so the tiles are not set twice.
  tilesTween_.Kill();
  tilesTween_ = platform::tween::TweenRunner::Current()
                    .DelayedCall(kTileReplayDelay,
                                 [this] {
                                   // Reads the list when the delay ends, not when it was
                                   // scheduled, so changes that arrive in between are included.
                                   for (const TileBuff& t : BuffedTiles)
                                     if (UnitManager* m = LocalManager(t.playerIndex))
                                       m->ClientSetBuffedTile(t.x, t.y, t.buffType);
                                 })
                    .SetUnscaled();
}

// ---- reconnection ----

std::vector<ReconnectionDetailedUnitState> NetworkedUnitManager::GetDetailedUnitStates(int playerIndex) {
  if (!ServerOnly("GetDetailedUnitStates")) return {};
  UnitManager* m = managers_[playerIndex == 0 ? 0 : 1];
  if (!m) return {};
  std::vector<ReconnectionDetailedUnitState> states;
  // The states follow the order of units(), that is the tower index; the client pairs them with
  // the records by that position.
  for (Unit* u : m->units()) states.push_back(m->GetDetailedUnitStateOnReconnection(*u));
  return states;
}

void NetworkedUnitManager::SetBoardPositionsOnReconnection(UnitManager& m,
                                                           const platform::net::SyncList<SyncUnit>& list) {
  // Each tower needs a record for its position, so a list that is not completely filled leaves the
  // board as it is.
  if (list.size() != 15) return;
  // Every image list is noted before any unit object moves.
  std::vector<std::vector<platform::engine::GameObject*>> images(15);
  for (size_t k = 0; k < 15; ++k) {
    for (Unit* u : m.units()) {
      const GridSlot& slot = m.board().GetGridSlot(*u);
      // Finds the unit now standing where tower k belongs and notes that slot's images. If record
      // 4 says (3, 0) and tower 9 stands there, entry 4 gets the images of tower 9, and unit 4
      // then moves to (3, 0) with them.
      if (slot.x == list[k].x && slot.y == list[k].y) {
        images[k] = u->BuffImages();
        break;
      }
    }
  }
  for (size_t k = 0; k < 15; ++k)
    m.board().SetUnitBoardPositionsOnReconnection(*m.units()[k], images[k], list[k].x, list[k].y);
}

// The units must already stand at their recorded positions: the summon addresses a unit by
// coordinates, the sync after it by tower index, and both have to reach the same unit.
void NetworkedUnitManager::SummonAndSyncUnitsOnReconnect(
    int board, const std::vector<SyncUnit>& entries,
    const std::vector<ReconnectionDetailedUnitState>& states) {
  UnitManager* m = managers_[static_cast<size_t>(board)];
  if (!m) return;
  for (size_t t = 0; t < entries.size() && t < 15; ++t) {
    const SyncUnit& e = entries[t];
    if (e.unitIndex == -1) {
      // A unit the server removed while this client was away goes now
      // rather than standing on an empty slot until a cross-check.
      Unit& u = *m->units()[t];
      if (!u.IsEmptyUnit()) m->DestroyUnit(u);
      continue;
    }
    // A tower without a detailed state gets a default one, so a short state list does not stop the
    // rebuild.
    const ReconnectionDetailedUnitState state = t < states.size() ? states[t] : ReconnectionDetailedUnitState{};
    m->ClientSummonOnSpecificCoord(e.x, e.y, e.unitIndex, e.mergeLevel, UnitAction::NONE, &state);
    // Has to follow the summon, since it sets flags and buffs on the unit the summon has just
    // placed.
    SyncUnitStateOnReconnect(board, static_cast<int>(t), e);
  }
}

// Expects the local player's states first, whichever player index that is. Positions are set
// before the summons, which depend on them.
void NetworkedUnitManager::ReconnectionSetBoardState(const std::vector<ReconnectionDetailedUnitState>& own,
                                                     const std::vector<ReconnectionDetailedUnitState>& other) {
  if (!ClientOnly("ReconnectionSetBoardState")) return;
  // For local player 1 the own list is OpponentBoard, yet it still goes to manager 0, the local
  // player's board.
  const auto& ownList = BoardList(localPlayerIndex_);
  const auto& otherList = BoardList(1 - localPlayerIndex_);
  if (managers_[0]) SetBoardPositionsOnReconnection(*managers_[0], ownList);
  if (managers_[1]) SetBoardPositionsOnReconnection(*managers_[1], otherList);
  // Clears the tiles at once, but its delayed part runs only after the summons below are done.
  ClientHandleBuffedTiles();
  SummonAndSyncUnitsOnReconnect(0, ownList.ToVector(), own);
  SummonAndSyncUnitsOnReconnect(1, otherList.ToVector(), other);
  if (onBoardsRebuilt) onBoardsRebuilt();
}

// ---- cross-check and repair ----

void NetworkedUnitManager::BoardCrossCheckLoop() {
  // A restart replaces the running loop, so there are never two checks going side by side.
  crossCheckLoop.Kill();
  crossCheckLoop = platform::tween::TweenRunner::Current().NewSequence();
  crossCheckLoop.AppendInterval(kCrossCheckSeconds).AppendCallback([this] { CompareUnitModelIndex(); });
  // Unscaled time keeps the check going at the same pace when the game's time scale changes.
  crossCheckLoop.SetLoops(-1).SetUnscaled();
}

// Compares the kind and level of each unit with its record in two looks. A difference found now is
// checked again after one second, which gives an update still being played time to finish before
// the server is asked.
void NetworkedUnitManager::CompareUnitModelIndex() {
  if (!isClient()) return;
  auto collect = [this](int player, std::vector<int>& backlog) {
    UnitManager* m = LocalManager(player);
    const auto& list = BoardList(player);
    if (!m) return;
    for (size_t k = 0; k < list.size() && k < m->units().size(); ++k) {
      if (Key(*m->units()[k]) == list[k].GetMergeLevelToIndexId()) continue;
      backlog.push_back(static_cast<int>(k));
      platform::log::Info("Found unmatched on tower index: {}. Adding to list", k);
    }
  };
  collect(0, userSyncBacklog);
  collect(1, opponentSyncBacklog);
  // A second look still pending is replaced by the one built from this pass.
  doubleCheckSeq.Kill();
  doubleCheckSeq = platform::tween::TweenRunner::Current().NewSequence();
  doubleCheckSeq.AppendInterval(kSecondLookSeconds);
  auto look = [this](int player, const std::vector<int>& backlog) {
    UnitManager* m = LocalManager(player);
    if (!m) return;
    for (int k : backlog) {
      platform::engine::Ref<Unit> unit(m->units()[static_cast<size_t>(k)]);
      // A copy of the record as it is now. The second look compares the unit with this copy, not
      // with what the list holds by then.
      const SyncUnit entry = BoardList(player)[static_cast<size_t>(k)];
      doubleCheckSeq.AppendCallback([this, unit, entry, player, k] {
        // The unit may be gone after the wait; the reference then gives null and nothing is asked.
        Unit* u = unit.get();
        if (!u || Key(*u) == entry.GetMergeLevelToIndexId()) {
          platform::log::Info("Unit in backlog is fine. No need for request");
          return;
        }
        // Sends the local player's index first, so the server can match it to the connection, then
        // the board's player index as the server counts it, not the local position.
        RequestUnitUpdateFromServer(static_cast<int16_t>(localPlayerIndex_), static_cast<int16_t>(player),
                                    static_cast<int16_t>(k));
      });
    }
  };
  look(0, userSyncBacklog);
  look(1, opponentSyncBacklog);
  // The callbacks hold their own copies, so the lists can be emptied now. Otherwise the next pass
  // would check the same towers again.
  userSyncBacklog.clear();
  opponentSyncBacklog.clear();
  doubleCheckSeq.SetUnscaled();
  doubleCheckSeq.Play();
}

void NetworkedUnitManager::OnRequestUnitUpdate(platform::net::NetworkConnection& sender, int16_t c, int16_t p,
                                               int16_t t) {
  // Only the sender's own player index is answered, and only to the sender.
  platform::net::NetworkConnection* registered = connectionOf_ ? connectionOf_(c) : nullptr;
  // The command does not require authority over this object, so the claimed player index is
  // matched with the connection it came from. Board and tower are checked before they are used as
  // indexes.
  if (!registered || registered != &sender || p < 0 || p > 1 || t < 0 || t >= 15) {
    platform::log::Warn("RequestUnitUpdateFromServer: ignored ({}, {}, {}) from connection {}", c, p, t,
                        sender.connectionId());
    return;
  }
  UnitManager* m = managers_[static_cast<size_t>(p)];
  const auto& list = BoardList(p);
  if (!m || static_cast<size_t>(t) >= list.size()) return;
  const SyncUnit& entry = list[static_cast<size_t>(t)];
  // Record and detailed state are read in the same call, so the answer describes a single moment
  // of the unit.
  const ReconnectionDetailedUnitState state = m->GetDetailedUnitStateOnReconnection(*m->units()[static_cast<size_t>(t)]);
  TRpcProcessUnitSummonRequest(sender, p, t, core::SerializeExtension::SerializeData(entry),
                               core::SerializeExtension::SerializeData(state));
}

void NetworkedUnitManager::OnUnitSummonRequestAnswer(int16_t p, int16_t t, const std::string& entryText,
                                                     const std::string& stateText) {
  // A host's own units are already the server's, so it ignores the answer.
  if (isServer() || p < 0 || p > 1 || t < 0 || t >= 15) return;
  const auto entry = core::SerializeExtension::DeserializeData<SyncUnit>(entryText);
  const auto state = core::SerializeExtension::DeserializeData<ReconnectionDetailedUnitState>(stateText);
  // Both texts must decode before anything is touched, so a bad answer leaves the unit as it was.
  if (!entry || !state) {
    platform::log::Warn("TRpcProcessUnitSummonRequest: the answer for tower {} does not decode; ignored", t);
    return;
  }
  const int board = GetLocalUnitManagerIndex(p);
  UnitManager* m = managers_[static_cast<size_t>(board)];
  if (!m) return;
  Unit& u = *m->units()[static_cast<size_t>(t)];
  // The server has no unit on this tower, so the local one is taken down and there is no state to
  // restore.
  if (entry->unitIndex == -1) {
    u.DeactivateUnit(true);
    return;
  }
  m->ClientSummonOnSpecificCoord(entry->x, entry->y, entry->unitIndex, entry->mergeLevel, UnitAction::NONE, &*state);
  // Uses the record from the answer, not the one in the local list, which may differ from it.
  SyncUnitStateOnReconnect(board, t, *entry);
}

// Restores the states of a freshly summoned unit from its record. The flags are only switched on,
// never off, so a unit with leftover states would keep them; the summon has to come first. Here b
// is a local board position and t a tower index.
void NetworkedUnitManager::SyncUnitStateOnReconnect(int b, int t, const SyncUnit& e) {
  if (b < 0 || b > 1 || t < 0 || t >= 15 || !managers_[static_cast<size_t>(b)]) return;
  UnitManager& m = *managers_[static_cast<size_t>(b)];
  Unit& u = *m.units()[static_cast<size_t>(t)];
  u.context().Buffs().ClientSetBuffValues(u, e.buffData.damageBuff, e.buffData.speedBuff, e.buffData.factionSpeedBuff);
  // The record's own curse flag: a hacked unit is not restored cursed.
  if (e.isHacked || e.isCursed) {
    u.SetHacked(true, e.partialHackValue, e.isCursed, false, e.hackHitChance);
    u.context().Buffs().UpdateAttackValues(u);
  }
  if (e.isFrozen) u.SetUnitFrozenClient(true);
  if (e.isBabayagaStunned) u.SetUnitBabaYagaStunnedClient(true);
  if (e.isSleeping) u.SetUnitSleeping(true, false);
  if (e.isSleptByBoss) u.isSleptByBoss = true;
  if (e.isSwitchHeroSleeping) u.SetSwitcheroSleep(true);
  if (e.isGolden) u.SetUnitGoldenOnClient(true);
  if (e.isTransformerAwaken) u.isTransformerAwaken = true;
  if (e.isTransformerBuffed) u.isTransformerBuff = true;
  if (e.isPeacemakerShieldActive) u.SetPeacemakerShieldOnClient(true);
  if (e.buffData.hasJokerBuff) u.SetJokerBuffOnClient(true);
  if (e.buffData.hasTotemBuff) u.hasTotemBuffShown = true;
  // The delayed callbacks below may run after the unit is gone, so they hold a reference they can
  // test instead of a plain pointer.
  platform::engine::Ref<Unit> unit(&u);
  // Copied because the record is only borrowed for this call and the callback runs later.
  const UnitBuffs buffs = e.buffData;
  platform::tween::TweenRunner::Current()
      .DelayedCall(kLateEffectsSeconds,
                   [unit, buffs] {
                     Unit* v = unit.get();
                     if (!v) return;
                     if (buffs.hasChameleonBuff) v->chameleonBuffShown = true;
                     if (buffs.hasMentorBuff) v->isMentorBuffed = true;
                     if (buffs.hasVoodooWitchCoOpBuff) v->voodooCoOpBuffShown = true;
                   })
      .SetUnscaled();
  // A networkTime function that has been set takes precedence over the network's clock. With
  // neither available the time stays 0, so a positive end time counts as still ahead.
  double now = 0;
  if (networkTime) now = networkTime();
  else if (netIdentity() && netIdentity()->network())
    now = platform::net::NetworkTimeExtensions::time(netIdentity()->network()->time());
  if (now < e.unitArenaData.snowyPeaksBuffEndTime) {
    u.isArenaDamageBuffed = true;
    // The time left, up to the limit: at 100 with an end of 104 the buff shows for 4 seconds, with
    // an end of 130 for 10.
    const float shown = std::min(static_cast<float>(e.unitArenaData.snowyPeaksBuffEndTime - now), kArenaBuffShownAtMost);
    // An earlier timer has to go first, or it would switch the renewed buff off too soon.
    u.EditTimers().arenaDamageBuffTween.Kill();
    u.EditTimers().arenaDamageBuffTween = platform::tween::TweenRunner::Current()
                                 .DelayedCall(shown,
                                              [unit] {
                                                if (Unit* v = unit.get()) v->isArenaDamageBuffed = false;
                                              })
                                 .SetUnscaled();
  }
  // A counter of 0 is neither stored nor shown; other kinds are left out even when their record
  // holds a value.
  if (e.unitIndex == K(UnitName::NINJA) && e.buffData.ninjaBuffCounter != 0) {
    u.kindState.ninjaBuffCounter = e.buffData.ninjaBuffCounter;
    NinjaCounterShown.Raise(b, t, e.buffData.ninjaBuffCounter);
  }
  // Computed once more at the end, after the hack, sleep, arena and counter states above have been
  // set.
  u.context().Buffs().UpdateAttackValues(u);
}

}  // namespace battle::units
