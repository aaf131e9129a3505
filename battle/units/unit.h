// One board unit object. Each board has fifteen, one per slot; they live as
// long as the match scene and are reused for every kind loaded into them
// (summon, merge result, kind change). An object is empty while its model's
// index is -1. The same object runs on the server and on each client; the
// server-only and client-only operations do nothing (with a warning) where
// their role is not running.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/units/battle_services.h"
#include "battle/units/random_manager.h"
#include "battle/units/unit_model.h"
#include "core/enums.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::units {

class Board;

// A count bumped by every write of what a unit's attack loop tests on the
// frames that only count towards its interval: the loop that finds it as it
// was on its last full counting frame takes the short way (UnitAttack::Update).
// One per match, bound in its board context; nothing is bumped without one,
// and then the loops always take the full frame.
struct ChangeStamp {
  uint64_t value = 0;
  void Bump() { ++value; }
};

// The match pieces a unit and its manager reach; owned by the unit manager.
struct BoardContext {
  NetworkRole role;
  UnitNetwork* network = nullptr;
  MatchServices* match = nullptr;
  RandomManager* random = nullptr;
  UnitBuffPort* buffs = nullptr;
  // The match's attack-loop stamp: the units bump it when they change what
  // their loops read, and so do the match's modifier and wiring writes.
  ChangeStamp* attackStamp = nullptr;

  UnitNetwork& Network() const;
  // Every unit's attack loop asks for it each frame: inline, with the
  // do-nothing services behind a call only when none is bound.
  MatchServices& Match() const { return match ? *match : NoMatch(); }
  UnitBuffPort& Buffs() const;

  // What a unit bound to no match uses.
  static const BoardContext& Default();

 private:
  static MatchServices& NoMatch();
};

// What the board rules of the neighbour, row and count kinds last decided
// for a unit, from the whole board; the kind's attack reads it when it
// computes its damage and whether it may shoot.
struct BoardKindState {
  int connectionAmount = 0;  // Gnomies: the size of the unit's group - 1
  bool dwarfEnraged = false;
  bool dwarfSecondAwakening = false;
  float dwarfSecondValue = 0;
  int blackjackStarCount = 0;
  bool blackjacksEnraged = false;
  bool seerOdd = false;
  bool hermitAlone = false;
  bool hermitMany = false;  // more than one hermit stands on the board
  int hermitCount = 0;
  // Ranked Officer abilities by merge level and awakening.
  bool isStunEnabled = false, isOneshotEnabled = false, isSplashEnabled = false;
  bool isFirstAbilityEnabled = false, isSecondAbilityEnabled = false;
  float firstAbilityValue = 0, secondAbilityValue = 0;
  int ninjaBuffCounter = 0;
  // Voodoo witch: the other board's hacked or cursed units, and the bonus.
  int voodooHackedEnemyAmount = 0;
  float voodooSecondValue = 0;
  bool isEnraged = false;  // a Paladin's enrage

  bool operator==(const BoardKindState&) const = default;
};

class Unit : public platform::engine::Behaviour {
 public:
  // `towerIndex`: the slot number of the object on its board (0..14), also the
  // key of its network records; `userTower`: the object belongs to the board
  // of player index 0 in this process's numbering.
  Unit(int towerIndex, bool userTower);

  // Binds the match pieces; without them the unit acts as a server with no
  // peers. The context must outlive the unit's use.
  void SetContext(const BoardContext* context) {
    TellAttackLoop();
    context_ = context;
    TellAttackLoop();
  }
  const BoardContext& context() const { return context_ ? *context_ : BoardContext::Default(); }
  // The context as set (null: none was).
  const BoardContext* BoundContext() const { return context_; }
  void SetBoard(Board* board) {
    board_ = board;
    TellAttackLoop();
  }
  Board* board() const { return board_; }

  // Properties.
  std::vector<platform::engine::GameObject*>& BuffImages() { return buffImages; }
  int MergeLevel() const { return mergeLevel; }
  int Index() const { return model_.index; }
  bool IsActive() const { return isActive; }
  bool CanAttack() const { return canAttack; }
  int UserIndex() const { return userIndex; }
  int OpponentIndex() const { return 1 - userIndex; }
  int TowerIndex() const { return towerIndex; }
  int RankLevel() const { return rankLevel; }
  int PowerUpLevel() const { return powerUpLevel; }
  const std::shared_ptr<Aura>& GetAura() const { return model_.aura; }
  // The effect and buff the unit's aura spreads (set with the attack values).
  const AuraData& GetAuraData() const { return auraData; }
  void SetAuraData(AuraData data) { auraData = std::move(data); }
  platform::Vector3 WorldPosition() const { return worldPosition; }
  void SetWorldPosition(platform::Vector3 p) { worldPosition = p; }

  // Loads a kind (level < 1 empties the object, above 6 loads 6). On the
  // server this also writes the slot's synchronised record.
  void NewUnit(const UnitModel& newModel, int newRankLevel, int newMergeLevel,
               int newPowerUpLevel, bool isAttackTimerReset, bool isAnimated,
               core::UnitAction action);
  // Shows the unit; it may attack once the appear animation is done (at once
  // for actions other than SUMMON and MERGE).
  void ActivateUnit(bool isAnimated, core::UnitAction action, bool canAttackAfter);
  void DeactivateUnit(bool calculateTime);
  void ForceDeactivateUnit();
  void SetModel(const UnitModel& unitModel);

  // Level changes in place. SetMergeLevelTo ignores levels above 6 and
  // DemoteMergeLevelTo levels below 1; the callbacks bracket the change.
  void MergeLevelChangeFunctions(int newMergeLevel, bool isMentored);
  void SetMergeLevelTo(int newMergeLevel, const std::function<void(Unit&)>& oldUnit,
                       const std::function<void(Unit&)>& newUnit, bool isMentored);
  void DemoteMergeLevelTo(int newMergeLevel, const std::function<void(Unit&)>& oldUnit,
                          const std::function<void(Unit&)>& newUnit, bool isSelfDemote);
  void SetUnitActive(bool active) { SetFlag(isActive, active); }
  void SetUnitCanAttack(bool value) { SetFlag(canAttack, value); }
  // A power-up of kind `index`; other kinds ignore it.
  void SetUnitUpgradeLevel(int index, int newPowerUpLevel, bool isDowngrade);
  void MergeMove(platform::Vector3 position);
  void ResetTransformScale(bool isSummon);
  void SetMergeableColorActive(bool mergeable) { mergeableHighlight = mergeable; }
  bool IsUnitOnColumnCenter() const;
  bool IsUnitOnRowCenter() const;
  int GetMergeLevelToIndexId() const { return model_.index + mergeLevel * 1000; }

  // Merge and ability predicates; `this` is the dragged or acting unit.
  bool IsEmptyUnit() const { return model_.index == -1; }
  static bool IsNotEmptyUnit(const Unit& target);
  bool NotMaxMergeLevel() const;
  bool IsSameMergeLevel(const Unit& target) const { return mergeLevel == target.mergeLevel; }
  bool IsMergeable(const Unit& target) const;
  bool IsMentorable(const Unit& target) const;
  bool IsSwitchable(const Unit& target) const;
  bool IsNurseable(const Unit& target) const;
  bool IsJokerable(const Unit& target) const;
  bool IsCopyPastable(const Unit& target) const;
  bool IsTransformable(const Unit& target) const;
  bool IsOnlyTargetJoker(const Unit& target) const;
  bool IsMergeableAnyType(const Unit& target) const;
  static bool IsSpeedBuffException(const UnitModel& unitModel);
  static bool UnitThatCanTarget(const UnitModel& unitModel);

  // Timers, flags and protection.
  // Ends the unit's timed effects (kind or level change, destroy).
  void KillTimer(bool isAttackTimerReset, bool isMentored);
  void PauseTimer();
  void ContinueTimer();
  void SetAnimatorPause(bool pause);
  void SetFreeze(bool freeze);
  void SetUnitFrozenServer(bool freeze, bool breakPeacemakerShield);
  void SetUnitFrozenClient(bool freeze);
  void SetHacked(bool hacked, float partialHackVal, bool isCurse, bool isBossHack,
                 float newHackHitChance);
  // The hack fields alone, with none of SetHacked's rules and looks.
  void SetHackState(bool hacked, float partialHackVal, float newHackHitChance) {
    isHacked_ = hacked;
    partialHackValue_ = partialHackVal;
    hackHitChance_ = newHackHitChance;
    WakeAttackLoop();
    TellAttackLoop();
  }
  // The boss's slow of the unit's attacks (the interval counts 1.2 times).
  void SetMinibossSlowed(bool slowed) { SetFlag(isMinibossSlowed_, slowed); }
  void SetUnitGoldenOnServer(bool golden);
  void SetUnitGoldenOnClient(bool golden);
  // Client mirrors of record flags.
  void SetUnitBabaYagaStunnedClient(bool stunned);
  void SetPeacemakerShieldOnClient(bool active) { isPeacemakerShieldActive = active; }
  void SetJokerBuffOnClient(bool active) { isJokerBuffed = active; }
  void SetSwitcheroSleep(bool sleeping);
  // Puts the unit to sleep or wakes it: a protected unit stays awake (a
  // Peacemaker shield breaks), a Baba Yaga stun keeps it as it is.
  void SetUnitSleeping(bool sleep, bool isArenaSleep);
  void SetSleep(bool sleep, bool isArenaSleep);
  // True while a shield protects the unit. A Peacemaker shield does not count
  // with `canTargetTemporaryShields`; with `destroyPeaceMakerShield` it breaks
  // and still protects this once.
  bool HasProtection(bool destroyPeaceMakerShield, bool canTargetTemporaryShields);
  void EnableAllBuffImages(bool enable);
  // Statistics interval of the unit's time on the board.
  void StartTime();
  void CalculateAndSendTime();
  void UpdateTimerValue();
  // The timer of the loaded kind's timed rule (set by the kind rules);
  // paused with the animator and killed by KillTimer. A timer set while the
  // match's play is stopped waits for play like the others.
  void SetKindTimer(platform::tween::Tween timer) {
    kindTimer = std::move(timer);
    if (playStopped) PauseTimer();
  }
  // The unit manager's record of the match's play, for timers set meanwhile.
  void SetPlayStopped(bool stopped) { playStopped = stopped; }
  const platform::tween::Tween& KindTimer() const { return kindTimer; }
  platform::tween::Tween& KindTimer() { return kindTimer; }
  void SetProtectionBuff(bool present) { hasProtectionBuff = present; }
  // Hits of the flying spells (server): the snowball and the artillery
  // strike freeze the unit, the heart puts it to sleep, each for `seconds`
  // of unscaled time after its latest hit.
  void SnowballEffect(int seconds);
  void ArtilleryStrikeEffect(int seconds);
  void ValentinesEffect(int seconds);
  // A unit summoned under the new-unit sleep modifier sleeps for `seconds`
  // (unscaled) with the arena-sleep look (server).
  void UnitSummonSleepEffect(int seconds);
  // Stops the Siren hero timer without running its end (which would take
  // the Siren buffs off) and hides the Siren look.
  void KillSirenTween();

  // Events.
  std::function<void(int)> OnMergeLevelChange;  // the level shown anew
  std::function<void(Unit&)> UnitDeactivated;  // the board frees the slot
  std::function<void()> OnUnitHackStateChanged;
  // Raised by level changes and timer kills (the merge highlight follows).
  std::function<void(Unit&)> ShowMergeableUnitsOnChangeEvent;

  // Public state.
  bool CanBeMerged = true;
  bool SwitcheroMoveBlocked = false;
  bool switcheroShield = false;
  int SpecialValue = 0;

 private:
  // The unit's attack loop reads these, the fields below and the model's
  // front in every frame: they lie together, a cache line or two. Only the
  // unit's own calls write them, and each tells the attack loop.
  bool isActive = false;
  bool canAttack = true;
  bool isAnimatorPaused_ = false;
  bool isMinibossSlowed_ = false;

 public:
  // Read-only views of the two flags above (SetAnimatorPause, SetMinibossSlowed).
  const bool& IsAnimatorPaused = isAnimatorPaused_;
  const bool& isMinibossSlowed = isMinibossSlowed_;

  // isActive, canAttack, IsAnimatorPaused and isMinibossSlowed in one read,
  // as the attack loop asks them in every frame.
  uint32_t AttackStateWord() const {
    static_assert(sizeof(bool) == 1);
    uint32_t w;
    std::memcpy(&w, &isActive, sizeof w);
    return w;
  }
  // Active, able to attack and its animator running.
  static bool ReadyToAttack(uint32_t word) {
    return (word & std::bit_cast<uint32_t>(std::array<uint8_t, 4>{0xff, 0xff, 0xff, 0})) ==
           std::bit_cast<uint32_t>(std::array<uint8_t, 4>{1, 1, 0, 0});
  }
  static bool MinibossSlowed(uint32_t word) {
    return (word & std::bit_cast<uint32_t>(std::array<uint8_t, 4>{0, 0, 0, 0xff})) != 0;
  }

  // An empty slot's attack loop has nothing to do while the compared bytes
  // and the model's attack stay as they are: it leaves the update pass and
  // parks here, and the unit's own calls that write any of them (a new
  // kind, a model, levels, the hack state, the emptying) put it back
  // before the pass could next reach it.
  void ParkAttackLoop(platform::engine::Behaviour* loop) { parkedLoop_ = loop; }
  platform::engine::Behaviour* ParkedAttackLoop() const { return parkedLoop_; }
  void WakeAttackLoop() {
    if (!parkedLoop_) return;
    platform::engine::Behaviour* loop = parkedLoop_;
    parkedLoop_ = nullptr;
    loop->SetInPass(platform::engine::Behaviour::Pass::Update, true);
  }

  // The 32 bytes from the levels to the model's animation type, with no
  // gap: every field the attack values are read from but the attack object
  // (the three levels, the hack state, the kind), and the animation type.
  // The attack loop compares them with its copy in every frame, two
  // 16-byte halves at a time.
  static constexpr int kAttackSourceBytes = 32;
  const unsigned char* AttackSourceBytes() const {
    return reinterpret_cast<const unsigned char*>(&rankLevel);
  }

 private:
  const BoardContext* context_ = nullptr;
  Board* board_ = nullptr;
  int rankLevel = 0;
  int mergeLevel = 0;
  int powerUpLevel = 0;
  bool isHacked_ = false;
  float partialHackValue_ = 0;
  float hackHitChance_ = 0;
  UnitModel model_;

  // Every write of what the attack loop tests on its counting frames bumps
  // the match's stamp (ChangeStamp) through here.
  void TellAttackLoop() const {
    if (context_ && context_->attackStamp) context_->attackStamp->Bump();
  }
  void SetFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    TellAttackLoop();
  }

 public:
  // Read-only views of the hack fields (SetHacked, SetHackState) and the
  // model (NewUnit, SetModel, EditModel).
  const bool& IsHacked = isHacked_;
  const float& partialHackValue = partialHackValue_;
  const float& hackHitChance = hackHitChance_;
  const UnitModel& model = model_;
  // The model to change in place: the attack loop follows what is written
  // through it before the unit's next frame.
  UnitModel& EditModel() {
    WakeAttackLoop();
    TellAttackLoop();
    return model_;
  }
  BoardKindState kindState;
  // Speed percentage added by on-summon buffs (the Joker's), in percent.
  float SpeedBuff = 0;

  bool isCursed = false;
  bool isTargeted = false;
  bool IsTargetedByShuffle = false;
  bool isTargetedByEnemy = false;
  bool isSleptByBoss = false;
  bool isTileDamageBuffed = false;
  bool isTileSpeedBuffed = false;
  bool IsSwitcheroSleeping = false;
  bool IsSleeping = false;
  bool IsFrozen = false;
  bool isBabaYagaStunned = false;
  bool isArenaSpeedBuffed = false;
  bool isArenaSpeedDebuffed = false;
  bool isArenaDamageBuffed = false;
  bool isTransformerCooldown = true;
  bool isJustTargeted = false;
  bool isMentorBuffed = false;
  bool isJokerBuffed = false;
  bool isGolden = false;
  bool isTransformableAnyRank = false;
  bool isTransformerAwaken = false;
  bool isTransformerBuff = false;
  bool isPeacemakerShieldActive = false;
  bool isBlackJackEnrageActive = false;

  // Shown state the presentation reads.
  bool freezeShown = false;
  bool sleepShown = false;
  // A Rage unit of a board behind on merges shows its rage look and shoots
  // its rage bullets.
  bool rageEffectShown = false;
  bool arenaSleepShown = false;
  bool sirenEffectShown = false;
  bool hackedEffectShown = false;
  bool voodooEffectShown = false;
  // Client mirrors of record state the presentation shows.
  bool hasTotemBuffShown = false;
  bool mergeRankDamageBuffShown = false;
  bool chameleonBuffShown = false;
  bool chameleonSpeedBuffShown = false;
  bool voodooCoOpBuffShown = false;
  bool babaYagaCoOpBuffShown = false;
  bool mergeableHighlight = false;
  int platformSortingOrder = 0;

  // Timer handles of the generic timed effects and the Siren pair. Most
  // units never run one, so they live in a part made when the first is set
  // and kept as long as the unit.
  struct Timers {
    platform::tween::Tween arenaDamageBuffTween, switcheroSleepTween, switcheroShieldTween,
        babaYagaCoOpBuffTween, chameleonSpeedBuffTween, transformerTween, valentinesStunTween,
        snowBallStunTween, justTargetedTween, babaYagaStunTween, artilleryStrikeStunTween,
        unitSummonSleepTween;
    // The running Siren hero timer: counts the cast's duration down, then the
    // Siren buffs end.
    platform::tween::Tween sirenTween;
    // The Siren buffs the unit carries (null when none).
    std::shared_ptr<Buff> sirenDamageBuff, sirenSpeedBuff;
  };
  // The timers; all dead and empty while the part is not made.
  const Timers& timers() const { return timers_ ? *timers_ : kNoTimers; }
  // The timers to set, the part made if it was not.
  Timers& EditTimers() {
    if (!timers_) timers_ = std::make_unique<Timers>();
    return *timers_;
  }
  Timers* TimersIfMade() { return timers_.get(); }
  // Server: gives the Siren pair for `time` seconds, ending a running pair
  // first; and takes the pair off.
  void GiveSirenBuff(std::shared_ptr<Buff> damageBuff, std::shared_ptr<Buff> speedBuff, float time);
  void SirenBuffEnd();

  // Components of this object that the attack side looks up in every shot
  // and buff change, kept by that side: one alive on this object is the one
  // GetComponent would give (an object carries one of each).
  mutable platform::engine::Ref<platform::engine::Behaviour> keptAttackLoop, keptBuffs;

 protected:
  void Awake() override;

 private:
  void DeactivateFunctions(bool calculateTime);
  void FinishActivation(bool canAttackAfter, bool keepCanAttack);
  double Now() const;

  int towerIndex;
  bool userTower;
  int userIndex;
  platform::Vector3 worldPosition;
  std::optional<double> startTime;
  AuraData auraData;
  bool hasProtectionBuff = false;
  platform::tween::Tween appearTween;
  platform::tween::Tween kindTimer;
  bool playStopped = false;
  std::vector<platform::engine::GameObject*> buffImages;
  platform::engine::Behaviour* parkedLoop_ = nullptr;
  std::unique_ptr<Timers> timers_;
  static const Timers kNoTimers;
};

// The empty model: index -1, idle, no targeting, nothing else.
UnitModel MakeEmptyUnitModel();

}  // namespace battle::units
