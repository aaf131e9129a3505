// One player's unit logic in a match: the battle deck of five cards, the next
// unit, summoning (server draw and client replay), kind changes, destroying,
// merging, in-match power-up and the per-kind dispatch that runs 0.1 s after
// every board change. Two per match scene: the one with `isUser` owns the
// board of player index 0. The server decides every change; clients replay
// them from the synchronised records without drawing or paying.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "battle/units/battle_deck_element.h"
#include "battle/units/battle_services.h"
#include "battle/units/board.h"
#include "battle/units/spell_flights.h"
#include "battle/units/sync_records.h"
#include "battle/units/unit.h"
#include "battle/units/unit_kind_rules.h"
#include "core/event.h"
#include "platform/tween/tween.h"

namespace battle::units {

// One board change handed to the dispatch.
struct SpecialUnit {
  Unit* unit = nullptr;
  int newIndex = -1;
  int oldIndex = -1;
  std::shared_ptr<Aura> oldAura;
  // What the old aura spread, to take it back once the unit changed.
  AuraData oldAuraData;
  bool isSwitch = false;
};

// Where fresh models come from: a new model of a kind (co-op variant in
// co-op matches), with ability objects of its own.
using UnitModelSource = std::function<UnitModel(int unitIndex, bool isCoop)>;

class CurseAlgorithm;

class UnitManager {
 public:
  // `units`: the board's 15 unit objects in slot order. The context, rules
  // and model source must outlive the manager.
  UnitManager(bool isUser, std::span<Unit* const> units, const BoardContext& context,
              UnitModelSource models, UnitKindRules* rules = nullptr);
  ~UnitManager();
  UnitManager(const UnitManager&) = delete;
  UnitManager& operator=(const UnitManager&) = delete;

  bool isUser() const { return isUser_; }
  int userIndex() const { return userIndex_; }
  int opponentIndex() const { return opponentIndex_; }
  Board& board() { return board_; }
  const BoardContext& context() const { return context_; }
  std::span<Unit* const> units() const { return units_; }

  // Deck.
  // Once per match; later calls do nothing.
  void SetBattleDeck(const std::array<BattleDeckElement, 5>& deck);
  void SetBattleHero(const BattleDeckElement& hero) { battleHero = hero; }
  const std::array<BattleDeckElement, 5>& BattleDeck() const { return battleDeck; }
  UnitModel GetUnitModelByIndex(int unitIndex) const;
  int GetUnitRank(int unitIndex) const;
  // A kind missing from the deck logs the critical error, starts the relog
  // path and answers with the first card (deck slot 0).
  const BattleDeckElement& GetBattleDeckElementByUnitIndex(int unitIndex) const;
  int GetDeckIndexByUnitIndex(int unitIndex) const;
  int NextUnitBattleDeckIndex() const { return nextUnitBattleDeckIndex; }

  // Summoning (server).
  void SetNextUnitIndex(bool forcedNewRandom);
  // One summon: {x, y, kind of the next unit}; nothing before the first
  // next-unit draw or on a full board. A destroyed summon spends its spot draw
  // and shows the indicator for 1.1 s.
  std::optional<std::array<int, 3>> GenerateUnit(bool isUserNextUnit, bool isHeroSummon,
                                                  bool isSummonDestroyed);
  void GenerateRandomUnit(Unit& unit, int mergeLevel, bool isUserNextUnit,
                          bool mustBeDifferentUnit, core::UnitAction action,
                          int desiredUnitDeckIndex, bool isForcedSummon,
                          const std::map<int, float>* summonBuffs);
  void GenerateUnitWithMergeLevel(int mergeLevel);
  // Client replays; they draw nothing and give no mana.
  // With `state`, the detailed state of a reconnection is applied 0.1 s later.
  void ClientSummonOnSpecificCoord(int x, int y, int modelIndex, int mergeLevel,
                                   core::UnitAction action,
                                   const ReconnectionDetailedUnitState* state = nullptr);
  void ClientProcessNewUnit(Unit& unit, int newUnitIndex, int mergeLevel, core::UnitAction action,
                            bool hasAnyBuff, bool hasAnyEffect);
  void ChangeUnit(Unit& unit, int unitIndex, int mergeLevel);
  // `isChefRemoved`: a Chef's own demotion ends it; the clients' copies
  // leave on their own timers.
  void DestroyUnit(Unit& unit, bool isChefRemoved = false);
  void DestroyUnitOnNetwork(int x, int y, bool isChefRemoved = false);
  bool IsBoardFull() const { return board_.IsBoardFull(); }

  // Merging.
  // A merge command by coordinates (from the network): refused unless both
  // slots are on the board, different, and hold active units.
  bool MergeUnits(int mergeFromX, int mergeFromY, int mergeToX, int mergeToY, bool isForceMerge);
  // True when a rule took the merge (the board changed and the merge counted);
  // false: nothing changed.
  bool MergeUnits(Unit& draggedUnit, Unit& mergingTarget, bool isForceMerge);
  bool ProcessMerge(Unit& draggedUnit, Unit& mergingTarget);
  void ProcessForceMerge(Unit& draggedUnit, Unit& mergingTarget);
  void MergeAction(Unit& draggedUnit, Unit& mergingTarget, float skillCooldownReduction,
                   bool isOnlyTargetJoker);
  int CalculateSameFactionMerge(Unit& mergingTarget, Unit& draggedUnit, bool isForceMerge);
  // The battle tutorial's merges (set on its boards; null elsewhere): only
  // same-kind or Joker merges count, and the result is the script's kind.
  void SetTutorialMergeScript(TutorialMergeScript* script) { tutorial_ = script; }
  bool ProcessTutorialMerge(Unit& draggedUnit, Unit& mergingTarget);
  void TutorialMergeAction(Unit& draggedUnit, Unit& mergingTarget, float skillCooldownReduction);
  // Loads the kind of the current merge step at `mergeLevel` and moves to
  // the next step; past the scripted steps a random one of the first five
  // kinds, and the step stays.
  void TutorialMerge(Unit& mergingTarget, int mergeLevel);
  // The kind a tutorial merge loads at `mergeStep`; -1 past the script.
  static int TutorialMergeKind(int mergeStep);
  void TutorialMergeAndSummonUnit(Unit& unit, int mergeLevel, int unitIndex);
  void SwitchAction(Unit& draggedUnit, Unit& mergingTarget);
  // Raises or sets a unit's level in place; levels outside 1..6 do nothing.
  void SetUnitMergelevelFunctions(Unit& unit, int newMergeLevel, bool isMentored);
  // Lowers a unit's level; true when the unit was destroyed.
  bool DemoteSpecificUnit(Unit& unitToDemote, int demoteAmount);
  void UpdateTotalUnitMergeLevels();
  int GetTotalMergeCount() const;
  // The Rage look of this board's Rage units: on while the board's total merge
  // level is below the opponent's. Both: this board, then the opponent's.
  void CheckRageBuffsVFX();
  void CheckBothUserRageBuffs();
  const std::array<int, 5>& TotalUnitMergeLevels() const { return totalUnitMergeLevels; }

  // Power-up.
  bool CanUpgrade(int battleDeckIndex) const;
  int UpgradeCost(int battleDeckIndex) const;
  // The price under the discount modifier: cost * (100 - percentage) / 100.
  static int DiscountedCost(int cost, float percentage);
  int IncreasePowerUpLevel(int battleDeckIndex);
  bool CanReduce(int battleDeckIndex) const;
  int ReducePowerUpLevel(int battleDeckIndex);
  int ReturnUpgradeLevel(int battleDeckIndex) const;
  // Raises the card's level and applies it to its units on the board; under
  // PowerOfUpgrade each of them also gains the modifier's damage buff for
  // its "effect_duration" seconds (unscaled). Returns the new level.
  int UpgradeUnit(int battleDeckIndex);
  // The PowerOfUpgrade buff of one power-up of that card; null when inactive.
  std::shared_ptr<Buff> UpgradeUnitDamageBuff(bool isUpgradeBuffActive, int battleDeckIndex) const;
  void ReconnectionSetPowerUpLevels(std::span<const int> levels);
  bool unitUpgradeHappened = false;

  // Dispatch.
  void ProcessSpecialUnitsAndApplyAuras(Unit& unit);
  void ProcessSpecialUnits(const SpecialUnit& r1, const SpecialUnit* r2);
  void ProcessSingleSpecialUnit(Unit& unit);
  void ProcessOnSummonEffectUnits(Unit& summonedUnit, int additionalMana);
  void ProcessOnSummonBuffEffects(Unit& summonedUnit, const std::map<int, float>* summonBuffs);
  void ProcessOnDestroyEffectUnits(Unit& destroyedUnit);
  void ProcessAuraRemoval(Unit& unit);
  bool isFirstAwakenActive(const UnitModel& model) const;
  bool isSecondAwakenActive(const UnitModel& model) const;
  static bool CheckIndexesAny(const SpecialUnit& r1, const SpecialUnit* r2, int processUnitIndex);

  // Match-state hooks.
  void SetIsPlaying(bool playing);
  bool IsPlaying() const { return isPlaying; }
  void ReconnectionClear();
  void GameEndClear();
  void ReconnectionSetSlotBuffs(int buffType, std::span<const int> slotIndexes);

  // Slot buffs of the arena modifiers and the arc angel (server unless
  // named client). A modifier without a slot buff type changes nothing.
  static int GetBuffType(const ArenaModifierState& modifier);
  void InitializeRandomBuffSlots();
  void InitializeBuffSlot(GridSlot& gridSlot);
  // Withdraws the tiles of `previous`, the modifier that laid them.
  void RemoveRandomBuffSlots(const ArenaModifierState& previous);
  void RemoveCurrentBuffSlots();
  // `damageBuff` and `speedBuff` are the hero spell's records.
  void ArcAngelRandomBuffSlot(const std::shared_ptr<Buff>& damageBuff,
                              const std::shared_ptr<Buff>& speedBuff);
  void SetGridBuff(Unit& unit, float buffValue, bool isDamage);
  void SetGridBuff(Unit& unit, const std::shared_ptr<Buff>& damageBuff,
                   const std::shared_ptr<Buff>& speedBuff);
  void SetGridHack(Unit& unit);
  void SetGridOneShotBuff(GridSlot& slot, bool isActive) { slot.isOneShotTile = isActive; }
  void RemoveGridSpeedBuff(Unit& unit, float sbValue, bool hasArcangelBuff);
  void RemoveGridDamageBuff(Unit& unit);
  void RemoveGridHack(Unit& unit);
  // The slot's speed and curse rules for a unit that arrived on it.
  void ProcessOnSummonGridBuffs(Unit& summonedUnit);
  void ClientSetBuffedTile(int x, int y, int buffType);
  void ClientRemoveBuffedTile(int x, int y, int buffType);
  std::vector<int> GetBuffedSlotIndexes() const;
  // The slots of the current modifier's tiles; empty before the first.
  const std::vector<GridSlot*>& BuffedTiles() const { return buffedTiles; }

  // Boss spells on this board (server unless named; the clients follow the
  // records and remote calls).
  // Wakes the board, then 0.25 s later (unscaled) puts half of the active
  // units to sleep, picked on the player's target stream.
  void SleepHalfBoardUntilRoundEnd();
  // The same picks at once, at most `sleepCount` units, without waking first.
  void SleepUnitsUntilRoundEnd(int sleepCount);
  void WakeUnits();
  // Forced merges of every same-kind, same-level pair below level 6, in slot
  // order; no draw.
  void ForceMergeSummon();
  // Marks a random unit of the highest level and destroys whatever stands in
  // its slot after `timer` seconds (scaled); its slot (x, y), none on an
  // empty board.
  std::optional<std::array<int, 2>> DestroyRandomHighestMergeLevelUnit(float timer);
  Unit* GetRandomHighestMergeLevelUnitToDestroy();
  void ExecuteUnitOnGridSlot(GridSlot& gridSlot);
  // The boss died or play stopped: the pending execution is dropped.
  void CancelExecutionerSpell();
  void HackRandomUnit();
  // Hacks the unit nearest to `bossPosition` (closer than sqrt(1000)); no record.
  void HackClosestUnit(platform::Vector3 bossPosition);
  Unit* GetClosestUnit(platform::Vector3 bossPosition);
  // Odd `spellIndex`: switch positions; even: lower the power-up levels.
  void PuppeteerBossSpell(int spellIndex);
  void PuppeteerBossSwitchUnitPositions();
  // Server and client: exchanges the units of two slots.
  void BossSwitchAction(GridSlot& firstGridSlot, GridSlot& secondGridSlot);
  // Server and client: every unit's kind rules and auras again.
  void BossProcessSpecialUnits();
  // Lowers every deck slot above power-up level 1 by one. The server tells
  // the clients, which run it on their copy with the real player index.
  void PuppeteerBossReducePowerUpLevelUnits(int playerIndex);
  void BossPhaseCleared() {}
  // Shuffles `unitAmount` random units (-1: all) into other deck kinds of the
  // same level. The Magician boss: (false, -1, null, false, 5). A Baba Yaga
  // hands on its co-op speed buff's duration for the clients' look (0: none).
  void ShuffleUnits(bool isBabaYaga, int unitAmount, Unit* babaYaga, bool isAwakenedBabaYaga,
                    float babayagaStunDuration, float coopBuffDuration = 0);
  void ShuffledUnitActions(Unit& unit, bool isBabaYaga);
  // Server: a Black Widow about to be shuffled has the clients take its
  // magnet away; the client side removes it from the unit.
  void RpcDisableMagnet(Unit& shuffledUnit);
  void DisableMagnetClient(int towerIndex);

  // Flying spells onto this board (the receiving board), server side: the
  // target is drawn, the clients are told, and the landing acts on whatever
  // unit then stands in the target slot, if the aimed unit object is still
  // active and the unit there is not protected (a Peacemaker shield breaks).
  // An empty board throws nothing. `mergeTarget` stands on the other board.
  void SnowballSequence(Unit& mergeTarget);
  void ArtilleryStrikeSequence(Unit& mergeTarget);
  void ValentinesSequence(Unit& mergeTarget);
  // `goldenChance`: the merging Heartbreaker's second-awakening chance, or
  // nullopt when its second awakening is off (no golden draw is made).
  void HeartBreakerSequence(Unit& mergeTarget, bool backfireFirst, bool backfireSecond,
                            bool isDoubleRocket, std::optional<float> goldenChance);
  void HeartbreakerRocketFunction(Unit& target, bool isGoldenRocket, bool isBackfire);
  void RocketeerSequence(Unit& mergingTarget, bool success);
  void VoodooWitchSequence(Unit& mergeTarget, float partialHackValue, bool isCursed,
                           float hackHitChance);
  // A curse spreading on this board from `source` to its neighbour `target`.
  void VoodooWitchSpreadSequence(Unit& target, Unit& source, float partialHackValue, bool isCursed,
                                 float hackHitChance);
  // Runs on the thrower's manager: the mana-blocking slot flies to a random
  // slot of `other`, whose mana is blocked for the flight.
  void ManaBlockerThrowSequence(UnitManager& other);
  // Client replays of the server's throws (no unit changes: those arrive in
  // the records). Towers name units of this board, merging-target towers
  // units of the other local board.
  void SnowballSequenceClient(int towerIndex, int towerIndexMergingTarget);
  void ArtilleryStrikeSequenceClient(int towerIndex, int towerIndexMergingTarget);
  void ValentinesSequenceClient(int towerIndex, int towerIndexMergingTarget);
  void HearthBreakerSequenceClient(bool backfire, int mergeLevel, int towerIndex,
                                   int towerIndexMergingTarget, bool isGolden);
  void RocketeerSequenceClient(bool success, int towerIndexMergingTarget, int towerIndex);
  void VoodooWitchSequenceClient(int towerIndex, int mergeTargetTowerIndex);
  void VoodooWitchSpreadSequenceClient(int targetTowerIndex, int sourceTowerIndex);
  // On the thrower's local manager; (x, y) is a slot of `other`.
  void ManaBlockerThrowSequenceClient(UnitManager& other, int x, int y);
  SpellRecords spells;
  // Snowball, artillery-strike and heart hits that took effect here.
  int eventProjectileHitCount = 0;
  // A landing on this board: family, slot index, whether it took effect.
  core::Event<SpellFamily, int, bool> SpellLanded;

  // Hero and arena effects on this board (server unless named client).
  // Siren: every active unit gets a damage and a speed buff of those
  // percentages for `time` seconds; a recast ends the running pair first.
  void SirenEffect(float damagePercent, float speedPercent, float time);
  // Mr Missile: a random unit of the highest level loses one level.
  void MrMissileEffect();
  // Sky rise (ChangeUnitType): every "interval" seconds a unit is picked and
  // 10 s (unscaled) later the unit then standing in its slot is shuffled.
  void StartArenaModifierTween(bool playing);
  void StopArenaModifierTween();
  void PlayPauseArenaModifierTween(bool play);
  bool GetArenaModifierTweenPlaying() const;
  // Time left on the sky-rise timer; -1 when none runs.
  float GetArenaModifierTweenTimer() const;
  void ReconnectionArenaModifierTween(bool playing, float tweenTimer);
  void SpawnSkyRiseShuffleProjectile();
  // A plain shuffle of one unit (no sparkle) when the board is not empty.
  void ShuffleSpecificUnit(Unit& unit);
  // Boss kill under BossMergeRankModifier: up to `unitAmount` units gain a
  // level when a star lands on them, or lose one after the demote effect.
  void RoyalCastleBossKilledIncreaseUnitMergeLevels(int unitAmount);
  void DecreaseRandomUnitsMergeLevels(int unitAmount);
  // A unit below the top level goes one level up.
  void IncreaseUnitMergeLevel(Unit& unit);
  // Faction evolution: a random unit of the picked faction gains a level.
  void FactionUnitUpgrade();
  // Marks on the clients the units the merge-rank damage modifier strengthens
  // (even levels when its "merge_rank_type" is 0, odd ones otherwise).
  void SetMergeRankDamageModifier(const ArenaModifierState& modifier, bool isActive);
  // Seconds a level-up star falls before it lands.
  static constexpr float STARFALL_SECONDS = 0.6f;
  static constexpr float SKY_RISE_SHUFFLE_DELAY = 10.0f;

  // The curse of this board (a voodoo witch's first awakening in play);
  // `curseOwnerIndex` is the player whose streams it draws from.
  void SetCurseAlgorithm(float duration, float curseChance, int curseOwnerIndex);
  CurseAlgorithm* curseAlgorithm() const { return curse_.get(); }

  // Reconnection.
  // Server: the unit's detailed state (a fresh record for an empty unit).
  ReconnectionDetailedUnitState GetDetailedUnitStateOnReconnection(Unit& unit);
  // Client: a unit of the record's kind and level takes the state; any other
  // is destroyed and, unless the record is empty, rebuilt from it.
  void ValidateUnit(Unit& unit, const SyncUnit& unitData, const ReconnectionDetailedUnitState& state);
  void ApplyReconnectionDataOnClient(Unit& unit, const ReconnectionDetailedUnitState& state);

  // Events (isUser is this manager's flag).
  core::Event<> MergeHappened;
  core::Event<bool, float> MergeHappenedForUser;
  core::Event<bool> MergeForNinja;
  core::Event<Unit&, bool> ArtilleryStrikeEvent, SnowballEvent, ValentinesEvent;
  core::Event<bool, Unit&> RemoveClockEvent;
  core::Event<const Awakening&, bool, int> InitCurseAction;
  // The mana-blocker throw of a merge on a mana-blocking slot.
  core::Event<Unit&> ManaBlockerThrowEvent;
  // Kind moments the other board carries out (see the flow's event router):
  // raised with "not isUser" ...
  core::Event<bool, Unit&> ClockGenerated;
  core::Event<bool, Unit&, bool> SetRandomUnitMergeLevel;
  core::Event<bool, Unit&, bool, bool, bool> HeartBreakerEvent;
  core::Event<bool, Unit&, float, bool, float> MergeForVoodooWitch;
  core::Event<bool, Unit&> BabaYagaEvent;
  // ... and with "isUser".
  core::Event<bool> MergeForToxin;
  core::Event<bool> VoodooSecondAbiliyAction;
  core::Event<bool> SummonLegendary;

  // In-deck flags.
  bool isNinjaInDeck = false, isSlayerInDeck = false, isGnomiesInDeck = false,
       isCyborcInDeck = false, isDwarvesInDeck = false, isToxinInDeck = false,
       isRageInDeck = false, isSeerInDeck = false, isHermitInDeck = false,
       isVoodooIndeck = false, isTotemInDeck = false, isBountyHunterInDeck = false,
       isBlackjackInDeck = false;
  std::vector<int> gnomiesConnectionAmount;  // 15 entries once the deck holds Gnomies

  // The unique robot id counter, the semi-dwarf flag and a Paladin's enrage
  // as the server sends them (the kind rules keep them).
  uint8_t RobotCounter() const;
  void SetRobotCounter(uint8_t counter);
  void SetDwarfState(bool semiDwarfActive);
  void PaladinEnrageClient(Unit& paladin, float timer, float duration);
  void CyborcActionOnClient(Unit& cyborc, core::CyborcBuffType type);
  // Client replays of the Mentor, Chameleon and Nurse from their records.
  void MentorActionClient(Unit& target);
  void CopyPasteActionClient(Unit& chameleon, int kind, int mergeLevel);
  void NurseActionOnClient(Unit& target, core::NurseBuffType type);
  // Client: the Transformer at `towerIndex` started its cooldown on the
  // server, with this any-rank permission.
  void TransformerEventClient(int towerIndex, bool anyRank);

 private:
  bool ServerOnly(const char* what) const;
  bool ClientOnly(const char* what) const;
  // Runs `fn` 0.1 s later, on scaled time or ignoring the time scale.
  void Later(float seconds, bool unscaled, std::function<void()> fn);
  UnitKindRules& Rules() const;
  void RemoveDebuffsAndReset(Unit& unit);
  void MergeElseAction(Unit& mergingTarget, Unit& draggedUnit, bool isOnlyTargetJoker,
                       bool isForceMerge);
  void MergeNewUnitAndClearBuffsAndEffectsAndProcess(Unit& mergingTarget, int mergeLevel,
                                                     bool isForceMerge,
                                                     const std::map<int, float>& summonBuffs);
  void ShowIndicatorFor(void (UnitNetwork::*rpc)(int, int, bool), int towerIndex, float seconds);
  SpecialUnit MakeRecord(Unit& unit, int newIndex, int oldIndex) const;
  void LevelChangeAfter(Unit& unit);
  void ReportMissingKind(int unitIndex, const char* what) const;
  std::vector<platform::tween::Tween> pending_;
  TutorialMergeScript* tutorial_ = nullptr;

  bool isUser_;
  int userIndex_;
  int opponentIndex_;
  std::array<Unit*, 15> units_{};
  const BoardContext& context_;
  UnitModelSource models_;
  UnitKindRules* rules_;
  Board board_;
  bool initialized = false;
  bool isPlaying = false;
  // No kind in any slot until the deck is set.
  std::array<BattleDeckElement, 5> battleDeck{NoCard(), NoCard(), NoCard(), NoCard(), NoCard()};
  BattleDeckElement battleHero = NoCard();
  int nextUnitBattleDeckIndex = -1;
  std::array<int, 5> totalUnitMergeLevels{};
  std::vector<GridSlot*> buffedTiles;
  bool hasBuffedTiles = false;
  std::unique_ptr<CurseAlgorithm> curse_;
  platform::tween::Tween golemTween, sleepHalfBoardTween, arenaModifierTween;
  Unit* executionerVictim_ = nullptr;
  using SpellLanding = std::function<void(Unit& unitInSlot)>;
  // Stores the record and starts the flight; `landing` runs on the unit in
  // the slot once the common landing checks pass.
  void ThrowSpell(SpellFamily family, GridSlot& target, Unit& aimed, int sourceTower, float duration,
                  float marker, bool success, bool golden, SpellLanding landing);
  void ThrowSpellClient(SpellFamily family, int towerIndex, int sourceTower, float duration, float marker,
                        bool success, bool golden);
  void EventProjectileSequence(SpellFamily family, Unit& mergeTarget);
  void VoodooLanding(Unit& target, float partialHackValue, bool isCursed, float hackHitChance, bool spread);
  void PutToSleep(int count, bool markUnit, bool writeArena);
  void ShuffleUnit(Unit& unit, bool isBabaYaga, bool isAwakenedBabaYaga, float babayagaStunDuration);
  void SetBabaYagaStun(Unit& unit, bool stunned);
};

}  // namespace battle::units
