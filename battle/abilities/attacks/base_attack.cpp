/*
 * Turns a unit's levels and buffs into a damage number and an interval, and carries a shot from
 * the choice of target to the hit. SetDamage fills currentDamage and attackInterval, which later
 * steps read as they stand, so it has to run again when levels or buffs change. Attack fires a
 * bullet with a copy of the attack, so numbers set after the shot don't reach that copy. Damage
 * then applies the effects and takes the health; the barbarian and baba yaga kinds vary that step
 * and scale extra values of their own.
 */
#include "battle/abilities/attacks/base_attack.h"

#include <limits>

#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/abilities/projectiles/bullet.h"
#include "battle/units/unit.h"
#include "platform/base/log.h"

namespace battle::abilities {

BaseAttack::BaseAttack(const BaseAttackData& data, const AbilityContext* context)
    : baseData(data), context_(context) {
  // Unscaled until the first SetDamage.
  attackInterval = data.attackInterval;
}

// In percent: without a manager the neutral 100 leaves the damage unchanged.
float BaseAttack::DamagePercentage() const {
  return buffsAndEffectsManager ? buffsAndEffectsManager->DamageBuff() : 100.0f;
}

float BaseAttack::CalculateAttackInterval(int u, int m, int p) const {
  return ScaleAttackInterval(baseData.IntervalGroup(), u, m, p);
}

// The fraction is dropped after the buff, not before: a scaled 45 at 130 percent is 58.5 and gives
// 58.
int BaseAttack::CalculateSingleDamage(int u, int m, int p) const {
  const float v = ScaleValue(baseData.DamageGroup(), u, m, p);
  return TruncToInt(v * DamagePercentage() / 100.0f);
}

// The interval is stored first because WriteIntervalToUnit passes on the member, not an argument.
void BaseAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  attackInterval = SpeedDividedInterval(u, m, p);
  WriteIntervalToUnit(unit);
  currentDamage = CalculateSingleDamage(u, m, p);
}

void BaseAttack::WriteIntervalToUnit(units::Unit* unit) const {
  if (!unit) return;
  if (auto* loop = UnitAttack::Of(*unit)) loop->SetAttackInterval(attackInterval);
}

// A base of 1.2 s at speed 150 gives 0.8 s. A negative speed counts as a stop too, so the interval
// never turns negative through it.
float BaseAttack::SpeedDividedInterval(int u, int m, int p) const {
  const float s = buffsAndEffectsManager ? buffsAndEffectsManager->ModifiedSpeedBuff() : 100.0f;
  return s > 0 ? CalculateAttackInterval(u, m, p) / (s / 100.0f) : std::numeric_limits<float>::infinity();
}

platform::Vector3 BaseAttack::CurrentTargetedBoardPos() {
  // The drawn fraction is kept before the point is computed from it, so both members describe the
  // same throw.
  targetPositionInterpolation = context().Targets().ThrowableTargetPositionInterpolation(userIndex);
  throwableTargetPosition =
      context().Targets().ThrowableTargetPosition(userIndex, targetPositionInterpolation);
  return throwableTargetPosition;
}

EnemyTarget* BaseAttack::TargetEnemyAndReturnTransform() {
  return targeting ? targeting->GetNewEnemyTarget() : nullptr;
}

EnemyTarget* BaseAttack::TargetEnemyAndReturnTransform(int enemyID) {
  return targeting ? targeting->GetTargetedEnemyOnSync(enemyID) : nullptr;
}

std::shared_ptr<BaseAttack> BaseAttack::FlightCopy() {
  for (auto& copy : keptCopies_.list) {
    // A count of 1 means that only this list still holds the copy, so its bullet has let go and
    // overwriting it can't change a shot in flight. The returned pointer raises the count again,
    // which keeps the next shot from taking the same copy.
    if (copy.use_count() == 1) {
      AssignTo(*copy);
      return copy;
    }
  }
  return keptCopies_.list.emplace_back(Clone());
}

EnemyTarget* BaseAttack::Attack(platform::Vector3 spawnPosition, int modelIndex,
                                units::Unit* attackingUnit, bool isCritical, int towerIndex,
                                int subState) {
  BulletPool* pool = context().bullets;
  if (!pool || !targeting) {
    platform::log::Error("Attack of {} without bullets or targeter", UnitName);
    return nullptr;
  }
  Bullet* bullet = pool->SpawnBullet(spawnPosition, userIndex);
  EnemyTarget* target = nullptr;
  const int tower = attackingUnit ? attackingUnit->TowerIndex() : towerIndex;
  // -1 stands for no synced target; the targeter's own current enemy is then used, on a client as
  // well.
  const int synced = context().role.clientActive
                         ? context().Network().GetSyncTargetedEnemyId(userIndex, tower)
                         : -1;
  target = synced != -1 ? targeting->GetTargetedEnemyOnSync(synced) : targeting->GetTargetedEnemy();
  OnTargetChosen(target, attackingUnit, tower);
  // Kept out of the call below: C++ leaves the order of arguments open, so FlightCopy could
  // otherwise run before this hook and miss what it sets.
  const bool special = SpecialShot(tower);
  bullet->myUnit = attackingUnit;
  bullet->BulletSingleFire(target, FlightCopy(), modelIndex, isCritical, towerIndex, 0, subState, special);
  // The bullet has already been fired here, even when the caller gets null for a missing or dead
  // target.
  return target && target->IsAlive() ? target : nullptr;
}

void BaseAttack::ApplyEffects(EnemyTarget& enemy, float damage, bool effectsHacked) {
  for (const auto& e : effects) {
    // Entries that aren't of this Effect type, null ones included, are skipped.
    if (auto* effect = dynamic_cast<Effect*>(e.get()))
      effect->ApplyEffectTo(enemy, userIndex, UnitName, effectsHacked, 0, damage);
  }
}

int BaseAttack::DealDamage(EnemyTarget& enemy, int damage, bool isCritical, int tower,
                           float hitHackChance) {
  HitInfo hit = MakeHit(damage, isCritical, tower);
  // Replaces the chance MakeHit took from the member, so a kind can pass its own for a single hit.
  hit.hackHitChance = hitHackChance;
  const int given = enemy.UpdateHealth(hit);
  if (!isHacked) SirenDamageDataCalculation(given);
  return given;
}

HitInfo BaseAttack::MakeHit(int damage, bool isCritical, int towerIndex) const {
  HitInfo hit;
  hit.damage = damage;
  hit.userIndex = userIndex;
  hit.isCritical = isCritical;
  hit.isUnit = true;
  hit.damageDealerTowerIndex = towerIndex;
  // Points at this attack's own string, so the hit must not outlive the attack.
  hit.unitName = &UnitName;
  hit.isHeal = isHacked;
  hit.partialHackValue = partialHackValue;
  hit.hackHitChance = hackHitChance;
  return hit;
}

bool BaseAttack::Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  return DealDamage(enemy, currentDamage, isCritical, towerIndex) > 0;
}

// Credits the siren's hero with her share of the damage given. With a total of 130 percent, 30 of
// it from her buff, a hit of 130 credits 30 * 130 / 130 = 30. A total of 0 is left out, as it
// would be the divisor.
void BaseAttack::SirenDamageDataCalculation(int g) {
  if (g < 1 || !buffsAndEffectsManager || !buffsAndEffectsManager->Held().sirenDamageBuff) return;
  const float pct = buffsAndEffectsManager->DamageBuff();
  if (pct == 0) return;
  const float value =
      buffsAndEffectsManager->Held().sirenDamageBuff->currentDamageBuff * static_cast<float>(g) / pct;
  context().Statistics().AddUnitHeroExtraValue(context().Match().SirenHeroName(), userIndex,
                                               core::UnitHeroExtraValue::SecondValue, value);
}

// ---- barbarian ----

void BarbarianAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // Whole percent per enemy: a scaled 12.7 counts as 12.
  buffValue = TruncToInt(ScaleValue(data.buffValue, u, m, p));
  BaseAttack::SetDamage(u, m, p, unit);
}

// The enemies are counted at the hit, not at the shot. With 5 enemies, a buffValue of 10 and a
// currentDamage of 200, the factor is 1.5 and the damage 300; the effects get the raised number
// too.
bool BarbarianAttack::Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool) {
  const int n = context().Targets().EnemyNumber(userIndex);
  const int damage = TruncToInt(
      (static_cast<float>(n * buffValue) / 100.0f + 1.0f) * static_cast<float>(currentDamage));
  ApplyEffects(enemy, static_cast<float>(damage));
  return DealDamage(enemy, damage, isCritical, towerIndex) > 0;
}

// ---- baba yaga ----

platform::Result<void> BabaYagaAttackData::Validate() const {
  const std::pair<const ScaleGroup*, const char*> groups[] = {
      {&shuffleInterval, "shuffleInterval"},
      {&shuffleChance, "shuffleChance"},
      {&coOpSpeedBuffValue, "coOpSpeedBuffValue"},
      {&coOpSpeedBuffDuration, "coOpSpeedBuffDuration"}};
  // Stops at the first group that fails and returns its error.
  for (const auto& [g, name] : groups)
    if (auto r = CheckStrict(*g, name); !r.ok()) return r;
  // The shuffle timer repeats on this interval.
  return CheckPositive(shuffleInterval.value, "shuffleInterval");
}

void BabaYagaAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  shuffleInterval = ScaleValue(data.shuffleInterval, u, m, p);
  shuffleChance = ScaleValue(data.shuffleChance, u, m, p);
  // Outside co-op both members keep the values they had, 0 from the start.
  if (isCoop) {
    coOpSpeedBuffValue = ScaleValue(data.coOpSpeedBuffValue, u, m, p);
    coOpSpeedBuffDuration = ScaleValue(data.coOpSpeedBuffDuration, u, m, p);
  }
  BaseAttack::SetDamage(u, m, p, unit);
}

bool BabaYagaAttack::Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  // Built here rather than through DealDamage, which offers no way to set sendDamageToClient; the
  // statistics step therefore has to be repeated below.
  HitInfo hit = MakeHit(currentDamage, isCritical, towerIndex);
  hit.sendDamageToClient = true;
  const int g = enemy.UpdateHealth(hit);
  if (!isHacked) SirenDamageDataCalculation(g);
  return true;
}

}  // namespace battle::abilities
