// What the board, its units and the unit managers use of the rest of the
// match: the role of this process, the synchronised board records and
// remote calls, and the match manager's mana, modifiers and screen hooks.
// The match flow and the match networking implement these; every method has
// a do-nothing default so a piece of the match can run without the others
// (menus, tools, tests).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/enums.h"

namespace battle::units {

// Arena modifier kinds the board reacts to (the modifier's `Type`).
namespace ModifierTypes {
inline constexpr int STUNNING_TILES = 2;
inline constexpr int MERGE_FAIL = 3;
inline constexpr int MERGE_RANK_BOOST = 4;
inline constexpr int SUMMON_INSTANT_DESTROY = 6;
inline constexpr int MERGE_RANK_DAMAGE = 8;
inline constexpr int NEW_UNIT_SLEEP = 13;
inline constexpr int UPGRADE_DISCOUNT = 20;
inline constexpr int POWER_OF_UPGRADE = 22;
inline constexpr int ARTILLERY_STRIKE = 29;
}  // namespace ModifierTypes

// Game-mode event modifiers of a match.
namespace EventModifierTypes {
inline constexpr int SNOWBALL_FIGHT = 4;
inline constexpr int VALENTINES = 5;
}  // namespace EventModifierTypes

// The current arena modifier; `type` -1 when none is running.
struct ArenaModifierState {
  int id = -1;
  int type = -1;
  std::map<std::string, float> modifierValues;

  bool Is(int t) const { return type >= 0 && type == t; }
  // The value of `key`, 0 when the modifier has none.
  float Value(const std::string& key) const {
    auto it = modifierValues.find(key);
    return it == modifierValues.end() ? 0.0f : it->second;
  }
};

// The live faction skill of the match (PvP or co-op values already chosen).
struct FactionSkillState {
  bool active = false;
  core::FactionSkillType type = core::FactionSkillType::Routine;
  float firstValue = 0;
  int pickedFactionId = -1;
  std::function<int(int unitIndex)> factionOfKind;  // faction id of a kind's card
  float duration = 0;  // the skill's duration for this match's mode (seconds)

  bool Is(core::FactionSkillType t) const { return active && type == t; }
  bool BelongsToFaction(int unitIndex) const {
    return factionOfKind && pickedFactionId >= 0 && factionOfKind(unitIndex) == pickedFactionId;
  }
};

// Server writes of the per-slot synchronised records and the remote calls
// the board sends. Only called where the server side is active.
class UnitNetwork {
 public:
  virtual ~UnitNetwork() = default;
  virtual void SetNewUnitOnBoard(int playerIndex, int x, int y, int unitIndex, int mergeLevel,
                                 core::UnitAction action, bool isFrozen, bool isSleeping,
                                 bool isBabaYagaStunned, bool isSleptByBoss) {}
  virtual void RemoveUnitFromBoard(int playerIndex, int x, int y, bool isChefRemoved) {}
  virtual void UpdateUnitMergeLevel(int playerIndex, int towerIndex, int newMergeLevel,
                                    bool isMentored) {}
  virtual void SetUnitFrozen(int playerIndex, int towerIndex, bool isFrozen) {}
  // Rewrites the frozen and Baba Yaga stun flags of the unit's record.
  virtual void UpdateUnitSyncData(int playerIndex, int towerIndex, bool isFrozen,
                                  bool isBabaYagaStunned) {}
  virtual void SetUnitHacked(int playerIndex, int towerIndex, float partialHackValue,
                             bool isCursed, float hackHitChance) {}
  virtual void SetUnitUnhacked(int playerIndex, int towerIndex) {}
  virtual void SetUnitGolden(int playerIndex, int towerIndex, bool isGolden) {}
  virtual void SetUnitSleeping(int playerIndex, int towerIndex, bool isSleeping) {}
  virtual void SetUnitSleptByBoss(int playerIndex, int towerIndex, bool isSleptByBoss) {}
  virtual void SetUnitSleptByArena(int playerIndex, int towerIndex, bool isSleptByArena) {}
  // A boss switch: the two records exchange places and the clients run the
  // switch on the two slots.
  virtual void SendBossSwitchEvent(int playerIndex, int firstTower, int secondTower, int firstSlot,
                                   int secondSlot) {}
  // The clients re-run every unit's kind rules on that board.
  virtual void RpcProcessSpecialUnits(int playerIndex) {}
  // The clients lower their copy of that player's power-up levels.
  virtual void RpcReduceUnit(int playerIndex) {}
  virtual void SetPeacemakerShield(int playerIndex, int towerIndex, bool active) {}
  virtual void SetJokerBuff(int playerIndex, int towerIndex, bool active) {}
  virtual void SetNurseBuff(int playerIndex, int towerIndex, core::NurseBuffType type) {}
  // The Transformer's transform: the target's awakened flags in its record.
  virtual void SetTransformerAwaken(int playerIndex, int towerIndex, bool awakened) {}
  // A Transformer's cooldown started anew, with its any-rank permission.
  virtual void SetTransformerUnit(int playerIndex, int towerIndex, bool anyRank) {}
  virtual void SetTotemBuff(int playerIndex, int towerIndex, bool hasBuff) {}
  virtual void SetTargetIdOnServer(int playerIndex, int towerIndex, int enemyId) {}
  virtual void RpcSummonDestroyEffect(int playerIndex, int towerIndex, bool active) {}
  virtual void RpcMergeFailEffect(int playerIndex, int towerIndex, bool active) {}
  virtual void RpcMergeRankBoostEffect(int playerIndex, int towerIndex, bool active) {}
  virtual void RpcMergeRankDamageBuffEffect(int playerIndex, int towerIndex, bool active) {}
  virtual void RpcSetRankedOfficerAttack(int playerIndex, int towerIndex) {}
  virtual void SendSpawnManaValueOnUnit(int playerIndex, int towerIndex, int amount, bool isSteal) {}
  virtual void SendSwitchheroEvent(int playerIndex, int switchHeroTower, int switchedTower) {}
  // Tells the clients to stop the curse timer of that player's unit.
  virtual void SendRemoveCursedTileEventToClient(int playerIndex, int towerIndex) {}
  // The flying spells' replays: the receiving player, the hit unit's tower
  // and the throwing unit's tower on the other board.
  virtual void SendSnowballEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) {}
  virtual void SendArtilleryStrikeEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) {}
  virtual void SendValentinesEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) {}
  virtual void SendHeartBreakerEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex,
                                             int mergeLevel, bool backfire, bool isGolden) {}
  virtual void SendRocketeerEventToClient(int playerIndex, int mergingTargetTowerIndex, int towerIndex,
                                          bool success) {}
  virtual void SendVoodooWitchEventToClient(int playerIndex, int towerIndex, int mergeTargetTowerIndex) {}
  virtual void SendVoodooWitchSpreadEventToClient(int playerIndex, int targetTowerIndex, int sourceTowerIndex) {}
  // The thrower's player and the slot of the other board.
  virtual void SendManaBlockerThrowEventToClient(int playerIndex, int x, int y) {}
  // The Voodoo witch's hit: PvP (the client hacks its copy) and co-op.
  virtual void RpcPlayVoodooWitchEffect(int playerIndex, int towerIndex, float partialHackValue, bool isCursed) {}
  virtual void RpcPlayVoodooWitchCoopVFX(int playerIndex, int towerIndex, bool isCursed) {}
  // Arena and faction effects on a board.
  virtual void RpcPlaySkyRiseVfx(int playerIndex, int x, int y) {}
  virtual void RpcPlayRoyalCastleVfx(int playerIndex, const std::vector<uint8_t>& towerIndexes) {}
  virtual void RpcPlayDecreaseUnitsMergeLevels(int playerIndex, const std::vector<uint8_t>& towerIndexes) {}
  virtual void SendLevelUpStarFallEventToClient(int playerIndex, int towerIndex) {}
  // Slot-buff records; a removal names the player and type it withdraws.
  virtual void AddBuffedTileOnServer(int playerIndex, int x, int y, int buffType) {}
  virtual void RemoveBuffedTileOnServer(int playerIndex, int x, int y, int buffType) {}
  // One-field record writers of the unit's buffs and states. A damage or
  // speed write always reaches the clients, an equal value too.
  virtual void SetDamageBuff(int playerIndex, int towerIndex, float buff) {}
  virtual void SetSpeedBuff(int playerIndex, int towerIndex, float buff) {}
  virtual void SetFactionSpeedBuff(int playerIndex, int towerIndex, float buff) {}
  virtual void SetNinjaBuffCounter(int playerIndex, int towerIndex, int value) {}
  // Timer-driven kind effects the server decides: a Paladin's enrage
  // (`timer` the elapsed share, `duration` seconds) and a board's semi-dwarf
  // buff.
  virtual void SendPaladinEnraged(int playerIndex, int towerIndex, float timer, float duration) {}
  virtual void SetSevenDwarfActive(int playerIndex, bool isActive) {}
  virtual void SetVoodooWitchCoOpBuff(int playerIndex, int towerIndex) {}
  virtual void SetUnitIsChameleonCopied(int playerIndex, int towerIndex, bool isChameleon) {}
  virtual void SetUnitArenaSpeedBuff(int playerIndex, int towerIndex, bool hasBuff) {}
  virtual void SetSwitcheroSleeping(int playerIndex, int towerIndex, bool isSleeping) {}
  virtual void SetCyborcBuff(int playerIndex, int towerIndex, core::CyborcBuffType type) {}
  // The arena damage buff's end, in the server's network time.
  virtual void SetSnowyPeaksBuff(int playerIndex, int towerIndex, float endTime) {}
  // The Prophet's growth draw on a unit: its level after the draw (below 1:
  // destroyed) and whether it rose.
  virtual void SendGrowthEventToClient(int playerIndex, int towerIndex, int mergeLevel, bool success) {}
  // A Baba Yaga of the other board takes this unit for a shuffle: the co-op
  // speed buff's duration (0: none) and the Baba Yaga's tower.
  virtual void RpcPlayBabaYagaEffect(int playerIndex, int towerIndex, float coopBuffDuration,
                                     int shufflerTowerIndex) {}
  // The clients take the magnet of that player's Black Widow off its slot.
  virtual void RpcDisableMagnet(int playerIndex, int towerIndex) {}
  // The clients cancel a drag in progress before the board is rearranged.
  virtual void RpcCancelDragIfUnitIsSelected(int playerIndex) {}
  // Not a remote call: the blizzard's look at each cast, on this process's
  // board `playerIndex`; where no client runs it only warns.
  virtual void RpcPlayBlizzardVfx(int playerIndex) {}
};

// The match manager as the board sees it.
class MatchServices {
 public:
  virtual ~MatchServices() = default;
  // Adds mana to the player; returns the amount actually gained.
  virtual int UpdateMana(int manaChange, int userIndex) { return 0; }
  virtual bool GetManaBlockActive(int userIndex) const { return false; }
  virtual float StealPercentage(int userIndex) const { return 0; }
  virtual int GameModeEventModifier() const { return 0; }
  virtual bool IsCoop() const { return false; }
  virtual bool IsTutorial() const { return false; }
  // The battle screen's power-up display of a deck slot of that player.
  virtual void UpgradeUI(int playerIndex, int deckSlot, int newLevel) {}
  // One object for the services' life, changed in place: callers may keep
  // its address.
  virtual const ArenaModifierState& CurrentModifier() const {
    static const ArenaModifierState none;
    return none;
  }
  virtual void UpdateUnitMergeLevelsOnUI(int playerIndex, const std::array<int, 5>& sums) {}
  // A player's total merge level (0 on an empty board, or when unknown).
  virtual int GetUserMergeCount(int playerIndex) const { return 0; }
  // Re-checks the Rage look of that player's board.
  virtual void CheckOpponentRageBuff(int opponentIndex) {}
  // The quest manager's merge count of the local player.
  virtual void CountQuestMerge() {}
  // Server: a unit of that player reached a merge level of 3 or more.
  virtual void UpdateServerMergeLevelCount(int playerIndex, int unitIndex, int mergeLevel) {}
  virtual void UpdateFactionSummonCounts(int userIndex, int unitIndex) {}
  virtual void UpdateFactionMergeCounts(int userIndex, int unitIndex) {}
  virtual void SendFrankEinsteinEvent(int userIndex, int towerIndex) {}
  // Seconds a unit kind stood on the board, for the match statistics.
  virtual void CalculateTimerValue(int unitIndex, double activeSeconds, int userIndex,
                                   int mergeLevel, int powerUpLevel) {}
  virtual const FactionSkillState& FactionSkill() const {
    static const FactionSkillState none;
    return none;
  }
  // A projectile landed on the local player's board: a drag in progress
  // is cancelled.
  virtual void CancelDragIfUnitIsSelected() {}
  // A bot on that player's board skips its next move.
  virtual void PassBotAfterAction(int playerIndex) {}
  virtual void SetManaBlockActive(int userIndex, bool active) {}
  // A Puppeteer merge sends an enemy of that health factor (percent) to the
  // other player's path.
  virtual void PuppeteerSpawnEnemyForOpponent(int playerIndex, float healthFactorPercentage,
                                              float manaGainFactor) {}
  // The relog path after a deck look-up miss (a desynchronised client).
  virtual void ShowPopupAndRelog() {}
};

class Unit;
class Buff;
struct UnitModel;

// How the board hands buff records to units: the ability layer builds the
// records and keeps each unit's buff table and percentages.
class UnitBuffPort {
 public:
  virtual ~UnitBuffPort() = default;
  // A speed (damage) buff record of `value` percent, evaluated at level 0.
  virtual std::shared_ptr<Buff> MakeSpeedBuff(float value) { return nullptr; }
  virtual std::shared_ptr<Buff> MakeDamageBuff(float value) { return nullptr; }
  virtual void AddBuff(Unit& unit, const std::shared_ptr<Buff>& buff) {}
  // `valueOnly`: take back the percentage and leave the table entry.
  virtual void RemoveBuff(Unit& unit, const std::shared_ptr<Buff>& buff, bool valueOnly) {}
  // The unit's attack values after a hack or buff change.
  virtual void UpdateAttackValues(Unit& unit) {}
  // Takes back the slows of the Clocks the unit holds before a change of its
  // levels; false (nothing taken) when the unit is protected, whose slows
  // are off already. Give them again only after a true.
  virtual bool RemoveClockBuffs(Unit& unit) { return false; }
  virtual void ApplyClockBuffs(Unit& unit) {}
  // The faction speed bonus of the kind `model` being loaded into `unit`
  // (server); 0 when the faction skill does not speed that kind up.
  virtual void SetFactionSpeedBuff(Unit& unit, const UnitModel& model) {}
  // Client: the damage, speed and faction speed percentages the unit's record
  // brings, then the unit's damage from them.
  virtual void ClientSetBuffValues(Unit& unit, float damageBuff, float speedBuff, float factionSpeedBuff) {}
  // A slot whose unit leaves or is replaced: the special buffs the old unit
  // held are undone and dropped (RemoveDebuffs), and the damage and speed
  // percentages go back to their base (ResetDamageAndSpeed), so nothing of
  // the old unit reaches the next one loaded into the slot.
  virtual void RemoveDebuffs(Unit& unit) {}
  virtual void ResetDamageAndSpeed(Unit& unit) {}
};

// The battle tutorial's merge script as the board sees it: the step the
// player's next merge is at, and the move to the step after it.
class TutorialMergeScript {
 public:
  virtual ~TutorialMergeScript() = default;
  virtual int CurrentMergeStep() const = 0;
  virtual void ProceedToNextMerge() = 0;
};

// Role of this process: both are true on a phone that hosts its own match.
struct NetworkRole {
  bool serverActive = true;
  bool clientActive = false;
};

}  // namespace battle::units
