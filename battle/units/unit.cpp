/*
 * Runs the life of one board slot object: loading a kind, showing it, changing its level,
 * freezing, hacking or putting it to sleep, and emptying it for reuse. NewUnit is the main path:
 * it closes the old unit's time interval, publishes the record on the server, kills timers, swaps
 * the model and hands over to ActivateUnit, which ends by making the unit active. Freeze, sleep
 * and stun share one animator pause, so a release first checks whether another state still needs
 * it. Writes to what the attack loop reads are followed by WakeAttackLoop or TellAttackLoop, so
 * that a parked or short-cutting loop notices them.
 */
#include "battle/units/unit.h"

#include <algorithm>
#include <cstddef>

#include "battle/units/board.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/tween/runner.h"

namespace battle::units {

using core::UnitName;

namespace {
constexpr int Kind(UnitName n) { return static_cast<int>(n); }
constexpr float kScaleModifier = 0.1f;
constexpr int kVibrato = 1;
constexpr float kElasticity = 0.1f;

// One shared object for contexts with no network bound. Being a function-local static, it is built
// on first use, and callers can use the reference without a null test.
UnitNetwork& NoNetwork() {
  static UnitNetwork none;
  return none;
}
}  // namespace

MatchServices& BoardContext::NoMatch() {
  static MatchServices none;
  return none;
}
// All its pointers are null, so Network(), Match() and Buffs() fall back to their shared objects
// and an unbound unit runs the same code as a bound one.
const BoardContext& BoardContext::Default() {
  static const BoardContext context;
  return context;
}

UnitNetwork& BoardContext::Network() const { return network ? *network : NoNetwork(); }
UnitBuffPort& BoardContext::Buffs() const {
  static UnitBuffPort none;
  return buffs ? *buffs : none;
}

// IsEmptyUnit compares the index with -1 directly, so EMPTY_UNIT_INDEX has to be that value for an
// emptied object to count as empty.
UnitModel MakeEmptyUnitModel() {
  UnitModel m;
  m.index = core::Constants::EMPTY_UNIT_INDEX;
  m.animationType = core::AnimationType::Idle;
  m.targeting = core::Targeting::None;
  return m;
}

namespace {
// What an empty slot's unit holds: data only (no ability objects), so every
// unit copies the one made for the process.
const UnitModel& EmptyModel() {
  // Units assign from this const object, so a unit that edits its model in place changes its own
  // copy.
  static const UnitModel empty = MakeEmptyUnitModel();
  return empty;
}
}  // namespace

Unit::Unit(int towerIndex_, bool userTower_)
    : towerIndex(towerIndex_), userTower(userTower_), userIndex(userTower_ ? 0 : 1) {
  // The attack loop's compared bytes: the levels, the hack state, then the
  // model's index and animation type, with no gap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t from = offsetof(Unit, rankLevel);
  // AttackSourceBytes hands out 32 raw bytes from rankLevel on: the levels at 0, 4 and 8, the hack
  // flag at 12, its two floats at 16 and 20, the model's index at 24 and its animation type at 28.
  // A field moved or inserted in that run stops the build here instead of upsetting the loop's
  // comparison.
  static_assert(offsetof(Unit, mergeLevel) == from + 4 && offsetof(Unit, powerUpLevel) == from + 8 &&
                offsetof(Unit, isHacked_) == from + 12 && offsetof(Unit, partialHackValue_) == from + 16 &&
                offsetof(Unit, hackHitChance_) == from + 20 && offsetof(Unit, model_) == from + 24);
  static_assert(offsetof(UnitModel, index) == 0 && offsetof(UnitModel, animationType) == 4 &&
                sizeof(model_.animationType) == 4 && kAttackSourceBytes == 32);
  // AttackStateWord's four flags, one byte each in a row.
  static_assert(offsetof(Unit, canAttack) == offsetof(Unit, isActive) + 1 &&
                offsetof(Unit, isAnimatorPaused_) == offsetof(Unit, isActive) + 2 &&
                offsetof(Unit, isMinibossSlowed_) == offsetof(Unit, isActive) + 3);
#pragma GCC diagnostic pop
  model_ = EmptyModel();
}

// Taken once; later moves of the transform, such as MergeMove, leave worldPosition as it is.
void Unit::Awake() { worldPosition = transform().position(); }


// Unscaled time keeps the statistics independent of the game's time scale. An interval taken
// wholly without a runtime measures 0 seconds.
double Unit::Now() const {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? runtime->time().unscaledTime() : 0.0;
}

void Unit::NewUnit(const UnitModel& newModel, int newRankLevel, int newMergeLevel,
                   int newPowerUpLevel, bool isAttackTimerReset, bool isAnimated,
                   core::UnitAction action) {
  if (newMergeLevel < 1) {
    DeactivateFunctions(isAnimated);
    return;
  }
  WakeAttackLoop();
  SpecialValue = 0;
  // Has to run before the new level and model are stored, because the report names the unit by
  // both. Level 0 means the slot was empty.
  if (mergeLevel >= 1) CalculateAndSendTime();
  newMergeLevel = std::min(newMergeLevel, core::Constants::MERGE_LEVEL_MAX);
  if (context().role.serverActive) {
    // Without a board the slot follows from the index in rows of three: tower 7 gives x 2, y 1.
    // With a board its answer wins, since units can have changed places.
    int x = towerIndex / 3, y = towerIndex % 3;
    if (board_) {
      const GridSlot& slot = board_->GetGridSlot(*this);
      x = slot.x;
      y = slot.y;
    }
    context().Network().SetNewUnitOnBoard(userIndex, x, y, newModel.index, newMergeLevel, action,
                                          IsFrozen, IsSleeping, isBabaYagaStunned, isSleptByBoss);
    // The slot's published target goes back to -1, so the new unit does not inherit the former
    // one's target.
    context().Network().SetTargetIdOnServer(userIndex, towerIndex, -1);
    context().Buffs().SetFactionSpeedBuff(*this, newModel);
  }
  isActive = false;
  rankLevel = newRankLevel;
  mergeLevel = newMergeLevel;
  powerUpLevel = newPowerUpLevel;
  // One bump covers the flag and the three levels above, which are written directly and not
  // through SetFlag.
  TellAttackLoop();
  // The old kind's timers go before its state and model are replaced, or a late callback could act
  // on the new unit.
  KillTimer(false, false);
  kindState = {};
  SetModel(newModel);
  if (newModel.index == Kind(UnitName::BOXER) && board_) {
    // A Boxer may attack only from a board edge.
    ActivateUnit(isAnimated, action, board_->IsUnitOnEdge(*this));
  } else {
    ActivateUnit(isAnimated, action, true);
  }
  // The Clock slows the slot holds reach the loaded unit as its own level
  // and protection decide.
  context().Buffs().ApplyClockBuffs(*this);
  // Loading a kind does not in itself clear IsFrozen, so a slot that is still frozen pauses its
  // new unit too.
  SetFreeze(IsFrozen);
  isBabaYagaStunned = false;
  isGolden = false;
  CanBeMerged = true;
}

// Loading the kind already present keeps the current model, with whatever was edited in it in
// place; the attack loop is told in either case.
void Unit::SetModel(const UnitModel& unitModel) {
  if (IsEmptyUnit() || model_.index != unitModel.index) model_ = unitModel;
  WakeAttackLoop();
  TellAttackLoop();
}

// The last step of each way of appearing. With keepCanAttack the canAttack flag stays as it is at
// that moment.
void Unit::FinishActivation(bool canAttackAfter, bool keepCanAttack) {
  StartTime();
  isActive = true;
  if (!keepCanAttack) canAttack = canAttackAfter;
  TellAttackLoop();
}

// With animation, d is 0.1, so a merge punches for 0.3 seconds and a summon grows for 0.1. For
// these two the unit becomes active in the tween's completion listener; other actions finish
// inside this call.
void Unit::ActivateUnit(bool isAnimated, core::UnitAction action, bool canAttackAfter) {
  const float d = isAnimated ? 0.1f : 0.0f;
  auto& t = transform();
  // A former appearance must not run on, as its listener would activate the unit with the values
  // it captured then.
  appearTween.Kill();
  if (action == core::UnitAction::MERGE) {
    t.SetLocalScale(platform::Vector3{1, 1, 1});
    const int oldOrder = platformSortingOrder;
    platformSortingOrder = oldOrder + 1;
    if (OnMergeLevelChange) OnMergeLevelChange(mergeLevel);
    // A merged Blackjack keeps the canAttack value it has when the punch ends instead of taking
    // canAttackAfter.
    const bool keep = model_.index == Kind(UnitName::BLACKJACK);
    appearTween = platform::engine::TweenPunchScale(t, t.localScale() * kScaleModifier, 3 * d,
                                                    kVibrato, kElasticity);
    appearTween.AddCompletionListener([this, canAttackAfter, keep, oldOrder](bool completed) {
      // A tween that was cut short must not activate the unit, which may have been emptied or
      // reloaded meanwhile.
      if (!completed) return;
      FinishActivation(canAttackAfter, keep);
      platformSortingOrder = oldOrder;
    });
  } else if (action == core::UnitAction::SUMMON) {
    t.SetLocalScale(platform::Vector3{0, 0, 0});
    appearTween = platform::engine::TweenScale(t, 1.0f, d);
    appearTween.AddCompletionListener([this, canAttackAfter](bool completed) {
      if (!completed) return;
      FinishActivation(canAttackAfter, false);
      // A summoned unit shows its level only at full size; the other actions show it at once.
      if (OnMergeLevelChange) OnMergeLevelChange(mergeLevel);
    });
  } else {
    t.SetLocalScale(platform::Vector3{1, 1, 1});
    if (OnMergeLevelChange) OnMergeLevelChange(mergeLevel);
    FinishActivation(canAttackAfter, false);
  }
}

void Unit::DeactivateUnit(bool calculateTime) { DeactivateFunctions(calculateTime); }
void Unit::ForceDeactivateUnit() { DeactivateFunctions(false); }

// Empties the object. The time report and the UnitDeactivated event both come while mergeLevel and
// model_ still describe the leaving unit; only afterwards are those replaced.
void Unit::DeactivateFunctions(bool calculateTime) {
  if (calculateTime) CalculateAndSendTime();
  appearTween.Kill();
  isActive = false;
  switcheroShield = false;
  isPeacemakerShieldActive = false;
  isBlackJackEnrageActive = false;
  isMinibossSlowed_ = false;
  hackedEffectShown = false;
  isGolden = false;
  isHacked_ = false;
  isCursed = false;
  if (OnUnitHackStateChanged) OnUnitHackStateChanged();
  partialHackValue_ = 0;
  TellAttackLoop();
  IsFrozen = false;
  isMentorBuffed = false;
  voodooEffectShown = false;
  SetFreeze(false);
  isBabaYagaStunned = false;
  IsSleeping = false;
  isSleptByBoss = false;
  IsSwitcheroSleeping = false;
  // The slot's speed record leaves with the unit's buffs.
  isTileSpeedBuffed = false;
  // SetFreeze above may have left the animator paused because sleep or stun flags were still set.
  // They are all cleared by now, so the pause is lifted without a condition.
  SetAnimatorPause(false);
  // The board frees the slot on this event; a unit without a board is a
  // wiring fault.
  if (UnitDeactivated) {
    UnitDeactivated(*this);
  } else {
    platform::log::Error("Unit {} deactivated with no board listening", towerIndex);
  }
  // Level and model are cleared together: IsEmptyUnit looks at the index alone, IsNotEmptyUnit at
  // both.
  mergeLevel = 0;
  model_ = EmptyModel();
  WakeAttackLoop();
  TellAttackLoop();
  if (OnMergeLevelChange) OnMergeLevelChange(0);
}

// Changes the level without reloading the model, so isActive and canAttack stay as they are. A
// mentored change lets the Chameleon speed buff run on through KillTimer.
void Unit::MergeLevelChangeFunctions(int newMergeLevel, bool isMentored) {
  KillTimer(false, isMentored);
  mergeLevel = newMergeLevel;
  WakeAttackLoop();
  TellAttackLoop();
  if (OnMergeLevelChange) OnMergeLevelChange(newMergeLevel);
  // KillTimer raised this event while the old level still stood; listeners need it again because
  // the level decides what can merge.
  if (ShowMergeableUnitsOnChangeEvent) ShowMergeableUnitsOnChangeEvent(*this);
}

void Unit::SetMergeLevelTo(int newMergeLevel, const std::function<void(Unit&)>& oldUnit,
                           const std::function<void(Unit&)>& newUnit, bool isMentored) {
  // A refused level returns before either callback, so callers cannot count on them having run.
  if (newMergeLevel > core::Constants::MERGE_LEVEL_MAX) return;
  if (oldUnit) oldUnit(*this);
  MergeLevelChangeFunctions(newMergeLevel, isMentored);
  if (newUnit) newUnit(*this);
}

void Unit::DemoteMergeLevelTo(int newMergeLevel, const std::function<void(Unit&)>& oldUnit,
                              const std::function<void(Unit&)>& newUnit, bool isSelfDemote) {
  if (newMergeLevel < 1) return;
  // This check can break a Peacemaker shield, which then absorbs the demotion. A self-demotion
  // skips the check and leaves the shield up.
  if (!isSelfDemote && HasProtection(true, false)) return;
  if (oldUnit) oldUnit(*this);
  MergeLevelChangeFunctions(newMergeLevel, false);
  if (newUnit) newUnit(*this);
}

void Unit::SetUnitUpgradeLevel(int index, int newPowerUpLevel, bool isDowngrade) {
  if (index != model_.index) return;
  // Time is reported per power-up level, so the interval closes under the old level and a new one
  // opens under the new.
  CalculateAndSendTime();
  powerUpLevel = newPowerUpLevel;
  WakeAttackLoop();
  TellAttackLoop();
  StartTime();
}

void Unit::MergeMove(platform::Vector3 position) { transform().SetPosition(position); }

// Running tweens are stopped first, as they would overwrite the scale set here. A summon starts at
// 0 because ActivateUnit grows it from there.
void Unit::ResetTransformScale(bool isSummon) {
  platform::tween::TweenRunner::Current().KillTarget(&transform());
  appearTween.Kill();
  const float s = isSummon ? 0.0f : 1.0f;
  transform().SetLocalScale(platform::Vector3{s, s, s});
}

// With three columns the centre is y 1: without a board, towers 1, 4, 7, 10 and 13.
bool Unit::IsUnitOnColumnCenter() const {
  return board_ ? board_->GetGridSlot(*this).y == 1 : towerIndex % 3 == 1;
}
// With five rows the centre is x 2: without a board, towers 6, 7 and 8.
bool Unit::IsUnitOnRowCenter() const {
  return board_ ? board_->GetGridSlot(*this).x == 2 : towerIndex / 3 == 2;
}

// ---- predicates ----

bool Unit::IsNotEmptyUnit(const Unit& target) { return target.model_.index != -1 && target.mergeLevel > 0; }
bool Unit::NotMaxMergeLevel() const { return mergeLevel < core::Constants::MERGE_LEVEL_MAX; }

// Level 5 is the last that can merge, since the result stands one level higher and 6 is the top.
bool Unit::IsMergeable(const Unit& target) const {
  return mergeLevel <= 5 && model_.index == target.model_.index && IsSameMergeLevel(target) &&
         !SwitcheroMoveBlocked;
}
bool Unit::IsMentorable(const Unit& target) const {
  return mergeLevel <= 5 && IsSameMergeLevel(target) && model_.index == Kind(UnitName::MENTOR);
}
// No upper level is tested here, nor for the Nurse, Chameleon and Transformer, so two level 6
// units can still pass.
bool Unit::IsSwitchable(const Unit& target) const {
  return !SwitcheroMoveBlocked && model_.index != target.model_.index && IsSameMergeLevel(target) &&
         model_.index == Kind(UnitName::SWITCHERO);
}
bool Unit::IsNurseable(const Unit& target) const {
  return IsSameMergeLevel(target) && model_.index == Kind(UnitName::NURSE);
}
bool Unit::IsJokerable(const Unit& target) const {
  return mergeLevel <= 5 && IsSameMergeLevel(target) && model_.index == Kind(UnitName::JOKER);
}
// A golden Chameleon ignores the level: at level 2 it may copy a level 5 target, which a plain one
// may not.
bool Unit::IsCopyPastable(const Unit& target) const {
  return (IsSameMergeLevel(target) || isGolden) && model_.index == Kind(UnitName::CHAMELEON);
}
// The cooldown flag starts out true, so a Transformer cannot act until the flag is cleared.
bool Unit::IsTransformable(const Unit& target) const {
  return !isTransformerCooldown && (IsSameMergeLevel(target) || isTransformableAnyRank) &&
         model_.index == Kind(UnitName::TRANSFORMER);
}
// The reverse of IsJokerable: another kind is dragged onto a Joker. Joker onto Joker is left to
// the other rules.
bool Unit::IsOnlyTargetJoker(const Unit& target) const {
  return mergeLevel <= 5 && model_.index != target.model_.index && IsSameMergeLevel(target) &&
         target.model_.index == Kind(UnitName::JOKER);
}
bool Unit::IsMergeableAnyType(const Unit& target) const {
  // A unit has its own kind and level and would pass as mergeable with itself, hence the identity
  // test.
  if (&target == this || !IsNotEmptyUnit(target) || target.mergeLevel < 1) return false;
  return IsMergeable(target) || IsMentorable(target) || IsSwitchable(target) ||
         IsNurseable(target) || IsJokerable(target) || IsCopyPastable(target) ||
         IsTransformable(target) || IsOnlyTargetJoker(target);
}
// The exact negation of UnitThatCanTarget; the two have to change together.
bool Unit::IsSpeedBuffException(const UnitModel& m) {
  return m.targeting == core::Targeting::None || m.index == -1;
}
bool Unit::UnitThatCanTarget(const UnitModel& m) {
  return m.index != -1 && m.targeting != core::Targeting::None;
}

// ---- timers, flags, protection ----

const Unit::Timers Unit::kNoTimers{};

void Unit::KillSirenTween() {
  // Goes through timers_ and not EditTimers, so that killing does not create the part for a unit
  // that never ran a timer.
  if (timers_) timers_->sirenTween.Kill();
  sirenEffectShown = false;
}

// Not every timer ends here: the just-targeted, Baba Yaga stun, artillery, summon-sleep and Siren
// timers run on across a level change.
void Unit::KillTimer(bool isAttackTimerReset, bool isMentored) {
  if (ShowMergeableUnitsOnChangeEvent) ShowMergeableUnitsOnChangeEvent(*this);
  if (Timers* t = timers_.get()) {
    t->arenaDamageBuffTween.Kill();
    t->switcheroSleepTween.Kill();
    t->switcheroShieldTween.Kill();
    t->babaYagaCoOpBuffTween.Kill();
    if (!isMentored) t->chameleonSpeedBuffTween.Kill(true);
    t->transformerTween.Kill();
  }
  SwitcheroMoveBlocked = false;
  IsSwitcheroSleeping = false;
  switcheroShield = false;
  kindTimer.Kill();
  kindTimer = {};
  const int mode = context().Match().GameModeEventModifier();
  if (mode == EventModifierTypes::VALENTINES) {
    // A boss sleep or a Baba Yaga stun outlasts the Valentines sleep, so the flag then stays set.
    if (context().role.serverActive && !isSleptByBoss && !isBabaYagaStunned) IsSleeping = false;
    if (timers_) timers_->valentinesStunTween.Kill(true);
  } else if (mode == EventModifierTypes::SNOWBALL_FIGHT) {
    // With freeze false the protection check is not reached, so this thaw uses up no Peacemaker
    // shield despite the second argument.
    if (context().role.serverActive) SetUnitFrozenServer(false, true);
    if (timers_) timers_->snowBallStunTween.Kill(true);
  }
}

void Unit::PauseTimer() {
  if (kindTimer.IsActive()) kindTimer.Pause();
}
void Unit::ContinueTimer() {
  if (kindTimer.IsActive()) kindTimer.Play();
}

// The attack stamp is bumped only when the flag really changes, but the kind timer is paused or
// resumed on each call.
void Unit::SetAnimatorPause(bool pause) {
  SetFlag(isAnimatorPaused_, pause);
  if (pause) {
    PauseTimer();
  } else {
    ContinueTimer();
  }
}

void Unit::SetFreeze(bool freeze) {
  freezeShown = freeze;
  // Another pausing state keeps the animator paused after a thaw.
  if (freeze || (!IsSwitcheroSleeping && !IsSleeping && !isBabaYagaStunned)) SetAnimatorPause(freeze);
}

void Unit::SetUnitFrozenServer(bool freeze, bool breakPeacemakerShield) {
  if (!context().role.serverActive) {
    platform::log::Warn("SetUnitFrozenServer called where no server runs");
    return;
  }
  // A thaw goes through even on a shielded unit. The check comes after the role test because it
  // can break the shield, which must not happen where no server runs.
  if (freeze && HasProtection(breakPeacemakerShield, false)) return;
  IsFrozen = freeze;
  SetFreeze(freeze);
  context().Network().SetUnitFrozen(userIndex, towerIndex, freeze);
}

// Takes the state as given: protection is weighed in SetUnitFrozenServer and is not asked again
// here.
void Unit::SetUnitFrozenClient(bool freeze) {
  if (!context().role.clientActive) {
    platform::log::Warn("SetUnitFrozenClient called where no client runs");
    return;
  }
  IsFrozen = freeze;
  SetFreeze(freeze);
}

void Unit::SetHacked(bool hacked, float partialHackVal, bool isCurse, bool isBossHack,
                     float newHackHitChance) {
  if (hacked && HasProtection(true, false)) return;
  isCursed = isCurse;
  SetHackState(hacked, partialHackVal, newHackHitChance);
  if (!isBossHack && OnUnitHackStateChanged) OnUnitHackStateChanged();
  if (hacked) {
    isJustTargeted = true;
    // Each hack restarts the three seconds. Without the kill, a second hack 2 seconds after the
    // first would lose the flag after 1 second.
    EditTimers().justTargetedTween.Kill();
    EditTimers().justTargetedTween = platform::tween::TweenRunner::Current()
                            .DelayedCall(3.0f, [this] { isJustTargeted = false; })
                            .SetUnscaled();
    // A partial value of 20 shows the voodoo look and returns before the line that could clear it;
    // a value of 0 counts as a full hack and shows the hacked look.
    if (partialHackVal != 0) {
      hackedEffectShown = false;
      voodooEffectShown = true;
      return;
    }
    hackedEffectShown = true;
  } else {
    hackedEffectShown = false;
  }
  if (!context().Match().IsCoop()) voodooEffectShown = false;
}

void Unit::SetUnitGoldenOnServer(bool golden) {
  if (!context().role.serverActive) {
    platform::log::Warn("SetUnitGoldenOnServer called where no server runs");
    return;
  }
  isGolden = golden;
}

void Unit::SetUnitGoldenOnClient(bool golden) {
  if (!context().role.clientActive) {
    platform::log::Warn("SetUnitGoldenOnClient called where no client runs");
    return;
  }
  isGolden = golden;
}

void Unit::SetUnitBabaYagaStunnedClient(bool stunned) {
  isBabaYagaStunned = stunned;
  // Ending the stun resumes the animator only if no other state holds it: a unit both stunned and
  // frozen stays paused.
  if (stunned || (!IsSwitcheroSleeping && !IsSleeping && !IsFrozen)) SetAnimatorPause(stunned);
}

void Unit::SetSwitcheroSleep(bool sleeping) {
  IsSwitcheroSleeping = sleeping;
  if (sleeping || (!IsSleeping && !IsFrozen && !isBabaYagaStunned)) SetAnimatorPause(sleeping);
}

void Unit::SetUnitSleeping(bool sleep, bool isArenaSleep) {
  if (sleep && HasProtection(true, false)) return;
  // During the stun a wake call is dropped, not kept for later.
  if (isBabaYagaStunned) return;
  IsSleeping = sleep;
  SetSleep(sleep, isArenaSleep);
}

void Unit::SetSleep(bool sleep, bool isArenaSleep) {
  if (isArenaSleep) {
    arenaSleepShown = sleep;
  } else {
    sleepShown = sleep;
  }
  if (sleep) {
    SetAnimatorPause(true);
  } else if (IsSwitcheroSleeping || IsFrozen || isBabaYagaStunned) {
    // Another state still holds the unit, so both sleep looks go while the animator stays paused.
    arenaSleepShown = false;
    sleepShown = false;
  } else {
    SetAnimatorPause(false);
  }
}

// The shield is copied first because a shield broken by this call still counts in the answer. With
// only that shield up, (true, false) breaks it and returns true, and the same call again returns
// false; (true, true) returns false and leaves it whole.
bool Unit::HasProtection(bool destroyPeaceMakerShield, bool canTargetTemporaryShields) {
  const bool shield = isPeacemakerShieldActive;
  if (shield && canTargetTemporaryShields) return false;
  if (shield && destroyPeaceMakerShield) {
    isPeacemakerShieldActive = false;
    if (context().role.serverActive)
      context().Network().SetPeacemakerShield(userIndex, towerIndex, false);
  }
  return shield || hasProtectionBuff || switcheroShield;
}

void Unit::EnableAllBuffImages(bool enable) {
  for (auto* image : buffImages)
    if (image) image->SetActive(enable);
}

void Unit::StartTime() { startTime = Now(); }

// Reports under the current kind and levels, so it must run before those change. The reset keeps a
// second call from counting the same seconds again; with no open interval nothing is sent.
void Unit::CalculateAndSendTime() {
  if (!context().role.serverActive || !startTime) return;
  const double seconds = Now() - *startTime;
  startTime.reset();
  context().Match().CalculateTimerValue(model_.index, seconds, userIndex, mergeLevel, powerUpLevel);
}

// Splits the interval without ending the unit's stay: on the server, a start at 10 seconds updated
// at 25 reports 15 and counts on from 25.
void Unit::UpdateTimerValue() {
  if (!isActive) return;
  CalculateAndSendTime();
  StartTime();
}

}  // namespace battle::units
