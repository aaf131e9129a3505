/*
 * Adds a status effect to the plain hit. SetDamage scales the chance, duration or carried effect
 * for the unit's levels, and Damage combines that with BaseAttack::Damage. Most kinds apply their
 * effect only after a hit that returned true; stun, execution and mana leech act before the
 * damage. A carried effect is bound to the attack's context before it is applied, because it works
 * through those services.
 */
#include "battle/abilities/attacks/effect_attacks.h"

#include <algorithm>

namespace battle::abilities {

namespace {
// The carried effect acts through the attack's services.
void Bind(Effect& effect, const BaseAttack& attack) { effect.SetContext(&attack.context()); }
}  // namespace

// ---- stun ----

void StunAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // Chance and duration lose their fraction here, while the decrease per stack keeps it.
  stunChance = static_cast<float>(TruncToInt(ScaleValue(stunData.stunChance, u, m, p)));
  stunDuration = static_cast<float>(TruncToInt(ScaleValue(stunData.stunDuration, u, m, p)));
  stunStackDurationDecrease = ScaleValue(stunData.stunStackDurationDecrease, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool StunAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  // The stun does not depend on the hit: it holds even if the damage below returns false.
  if (context().Random().StunChanceRandomNext(userIndex, stunChance)) {
    float d = stunDuration;
    const int stack = enemy.GetCurrentStunStack();
    // The decrease is added, so a negative value is what shortens the stun: 3 with -0.5 and 2
    // stacks lasts 2. The lower bound stops a high stack from giving a negative duration.
    if (stack > 0) d = std::max(0.0f, stunDuration + stunStackDurationDecrease * static_cast<float>(stack));
    enemy.GetStunnedForDuration(userIndex, d, true, UnitName);
  }
  return BaseAttack::Damage(enemy, isCritical, tower, special);
}

// ---- slow and blizzard ----

void SlowAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // Stays 0 for a unit that slows by hit.
  if (isBlizzardUnit) slowInterval = ScaleValue(slowEffect.data.slowInterval, u, m, p);
  Bind(slowEffect, *this);
  slowEffect.SetEffect(u, m, p, 0);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool SlowAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  if (!BaseAttack::Damage(enemy, isCritical, tower, special)) return false;
  if (!isBlizzardUnit) {
    // Binds again at the hit, so that the effect uses the context of the attack object that is
    // striking, which may be a copy.
    Bind(slowEffect, *this);
    slowEffect.ApplyEffectTo(enemy, userIndex, UnitName, false, 0, 0);
  }
  return true;
}

void SlowAttack::CastBlizzard(bool isAwakened, float chance, float freezeDuration) {
  if (!context().role.serverActive) return;
  const auto list = context().Targets().ActiveEnemies(userIndex);
  // Without the awakening the chance is not drawn at all, so the random sequence does not move.
  // The draw is made once, before the loop, even for an empty list.
  const bool freeze = isAwakened && context().Random().AwakeningChanceRandomNext(userIndex, chance);
  const int percentage = TruncToInt(slowEffect.data.slowPercentage.value);
  const int stacks = TruncToInt(slowEffect.data.maxStackAmount.value);
  for (EnemyTarget* e : list) {
    e->SlowEffect(percentage, stacks);
    if (freeze) e->GetFrozenForDuration(userIndex, freezeDuration, false, UnitName);
  }
}

// ---- fear ----

void FearAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  Bind(effect, *this);
  effect.SetEffect(u, m, p, 0);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool FearAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  if (!BaseAttack::Damage(enemy, isCritical, tower, special)) return false;
  // A hit that fails returns earlier and keeps the charge. A landed one spends it, whatever the
  // success draw then gives.
  if (!fearAttackReady) return true;
  fearAttackReady = false;
  // Gathered before the draw: the struck enemy may have died of the hit.
  const auto near = context().Targets().EnemiesWithin(userIndex, enemy.Position(), FEAR_RADIUS,
                                                      FEAR_MAX_TARGETS);
  Bind(effect, *this);
  // Must come before the loop and stay outside it, so that all the gathered enemies share one
  // result.
  effect.CalculateSuccess(userIndex);
  for (EnemyTarget* e : near) effect.ApplyEffectTo(*e, userIndex, "", false, 0, 0);
  return true;
}

// ---- one-shot ----

void InstaKillAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  effect.SetEffect(u, m, p, 0);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool InstaKillAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  if (!BaseAttack::Damage(enemy, isCritical, tower, special)) return false;
  // The binding has to precede ApplyEffectTo; SetDamage only scales this effect and does not bind
  // it.
  Bind(effect, *this);
  effect.ApplyEffectTo(enemy, userIndex, UnitName, false, 0, 0);
  return true;
}

// ---- execution ----

void ExecutionAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // Cut to a whole percentage: 12.9 counts as 12.
  executionPercentage = static_cast<float>(TruncToInt(ScaleValue(data.executionPercentage, u, m, p)));
  BaseAttack::SetDamage(u, m, p, unit);
}

bool ExecutionAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  // The check comes first because an execution replaces the hit. Only when it returns false does
  // the plain damage follow.
  if (enemy.CheckExecutionEffect(executionPercentage, UnitName, userIndex)) return true;
  return BaseAttack::Damage(enemy, isCritical, tower, special);
}

// ---- poison ----

void PoisonAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // The base call has to come first: it renews currentDamage, from which the dot damage is set
  // last. In another order the poison would keep the damage of the previous levels.
  BaseAttack::SetDamage(u, m, p, unit);
  effect.SetEffect(u, m, p, 0);
  effect.SetCurrentDotDamage(currentDamage);
}

bool PoisonAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  if (!BaseAttack::Damage(enemy, isCritical, tower, special)) return false;
  // The tower and hack chance are stored in the effect before it is applied, so the poison carries
  // the details of this hit. It also passes on the attack's hack state, where the other kinds here
  // pass false and 0.
  effect.SetPoisonDamageDealerTowerIndex(tower);
  effect.SetPoisonDamageDealerHackChance(hackHitChance);
  Bind(effect, *this);
  effect.ApplyEffectTo(enemy, userIndex, UnitName, isHacked, partialHackValue, 0);
  return true;
}

// ---- bone breaker ----

void BoneBreakerAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  effect.SetEffect(u, m, p, 0);
}

bool BoneBreakerAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  // The damage is dealt before the effect goes on, so this hit gains nothing from the increase it
  // is about to cause.
  if (!BaseAttack::Damage(enemy, isCritical, tower, special)) return false;
  Bind(effect, *this);
  effect.ApplyEffectTo(enemy, userIndex, UnitName, false, 0, 0);
  return true;
}

// ---- mana leech ----

void ManaLeechAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  effect.SetEffect(u, m, p, 0);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool ManaLeechAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  Bind(effect, *this);
  effect.ApplyEffectTo(enemy, userIndex, UnitName, false, 0, 0);
  // The result speaks for the damage alone; false does not mean that the mana effect was skipped.
  return BaseAttack::Damage(enemy, isCritical, tower, special);
}

}  // namespace battle::abilities
