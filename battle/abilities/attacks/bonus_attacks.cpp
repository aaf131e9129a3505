/*
 * Turns board and match state into the damage of a single-target hit. SetDamage scales the data
 * for the unit's levels and stores the result beside the currentDamage that BaseAttack works out.
 * At the hit, a kind's Damage reads those values with the live state (counters, merges, mana),
 * works out the damage and passes it to BonusHit::Hit. The parity kind has no hit of its own here
 * and works by shifting the shared buffs instead. SetDamage has to run before a hit, since the
 * scaled values start at 0.
 */
#include "battle/abilities/attacks/bonus_attacks.h"

#include <cmath>

#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/hit_effects.h"
#include "platform/base/log.h"

namespace battle::abilities {

namespace {
// The share is cut to a whole number before it is added: 15 percent of 50 is 7.5 and counts as 7.
int Bonus(float percent, int c) { return TruncToInt(percent * static_cast<float>(c) / 100.0f); }
// A damage and its bonus: the sum saturates at the int range, whatever the
// card levels and buffs the data gives.
int Plus(int c, double bonus) { return TruncToInt(static_cast<double>(c) + bonus); }
}  // namespace

// Effects go on before the damage is dealt, so they apply even when DealDamage returns 0 and the
// hit reports false.
bool BonusHit::Hit(BaseAttack& a, EnemyTarget& enemy, int damage, float effectDamage, bool isCritical,
                   int tower, bool effectsHacked) {
  a.ApplyEffects(enemy, effectDamage, effectsHacked);
  return a.DealDamage(enemy, damage, isCritical, tower) > 0;
}

// ---- bounty hunter ----

void BountyHunterAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  _damageBuffValue = ScaleValue(_data.value, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

// With a value of 10, a hit of 250 deals 275 to a boss or mini boss and 250 to the rest. The
// effects get the raised figure too.
bool BountyHunterAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  const int d = enemy.IsBossOrMiniBoss() ? Plus(c, Bonus(_damageBuffValue, c)) : c;
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- ninja ----

void NinjaAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  buffValue = TruncToInt(ScaleValue(data.value, u, m, p));
  BaseAttack::SetDamage(u, m, p, unit);
}

// A call off the server leaves the counter as it was, so the 0 it returns does not mean the
// counter is 0.
int NinjaAttack::IncrementBuffCounter() {
  if (!context().role.serverActive) {
    platform::log::Warn("NinjaAttack::IncrementBuffCounter called when the server was not active");
    return 0;
  }
  return ++buffCounter;
}

// The role check guards this setter only; SetBuff and ResetBuff write the same counter under any
// role.
void NinjaAttack::SetBuffCounterClient(int value) {
  if (!context().role.clientActive) {
    platform::log::Warn("NinjaAttack::SetBuffCounterClient called when the client was not active");
    return;
  }
  buffCounter = value;
}

bool NinjaAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  // The 64-bit cast comes first so that the product is not worked out in int: 100000 * 50 * 500 is
  // already past the int range. With 200 damage, a counter of 3 and a value of 10, 6000 / 100 adds
  // 60 and the hit is 260.
  const int64_t product = static_cast<int64_t>(c) * buffCounter * buffValue;
  const int d = Plus(c, TruncToInt(static_cast<double>(product) / 100.0));
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- rage ----

void RageAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentRagePercentage = TruncToInt(ScaleValue(rageData.value, u, m, p));
  BaseAttack::SetDamage(u, m, p, unit);
}

bool RageAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  const auto& match = context().Match();
  // For index 0 the opponent is 1, for another index it is 0. The counts are read at the hit, so
  // the bonus can come and go between hits. A tie gives none.
  const bool behind = match.UserMergeCount(userIndex) < match.UserMergeCount(userIndex == 0 ? 1 : 0);
  const int d = behind ? Plus(c, Bonus(static_cast<float>(currentRagePercentage), c)) : c;
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- seer ----

void SeerAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  damageBuffValue = ScaleValue(data.value, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool SeerAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  // On an odd count the percentage sets the whole hit instead of adding to it: 150 with 40 damage
  // deals 60.
  const int d = isOdd ? Bonus(damageBuffValue, currentDamage) : currentDamage;
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- voodoo witch ----

bool VoodooWitchAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  // Both factors arrive together through SetHackedEnemyAmount, not from SetDamage. Three units at
  // 5 make 15 percent, so 40 becomes 46.
  const int d = cursedUnits >= 1 ? Plus(c, Bonus(cursedUnits * damageBuffValue, c)) : c;
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- Willy Wonky ----

void WillyWonkyAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  successChance = ScaleValue(data.successChance, u, m, p);
  speedBuffValue = ScaleValue(data.speedBuffValue, u, m, p);
  damageBuffValue = ScaleValue(data.damageBuffValue, u, m, p);
  // The levels are kept so that SetGoldenTrue can run SetDamage again without being given them.
  upgradeLevel = u;
  mergeLevel = m;
  powerUpLevel = p;
  BaseAttack::SetDamage(u, m, p, unit);
}

// Relies on an earlier SetDamage for the buff values and levels. The buffs change before SetDamage
// is rerun, so whatever it derives from them sees the new ones. Without a manager the unit still
// turns golden.
void WillyWonkyAttack::SetGoldenTrue(units::Unit* unit) {
  isGolden = true;
  if (auto* b = buffsAndEffectsManager) {
    b->SetSpeedBuff(speedBuffValue + b->SpeedBuff());
    b->SetDamageBuff(b->DamageBuff() + damageBuffValue);
  }
  SetDamage(upgradeLevel, mergeLevel, powerUpLevel, unit);
}

bool WillyWonkyAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  const int d = isGolden ? TruncToInt(damageBuffValue * static_cast<float>(c) / 100.0f + static_cast<float>(c)) : c;
  // Effects are passed as not hacked here whatever isHacked says, unlike in the other kinds.
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, false);
}

// ---- connection ----

void ConnectionBuffAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  buff.SetBuff(u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool ConnectionBuffAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const int c = currentDamage;
  // The buffed value is cut to a whole number before it is multiplied: 7.9 with 3 connections adds
  // 21, not 23. The effects get the plain damage, without this bonus.
  const int d = Plus(c, static_cast<double>(TruncToInt(buff.GetBuffedValue(static_cast<float>(c)))) * connectionAmount);
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(c), isCritical, tower, isHacked);
}

// ---- chef ----

void ChefAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  growPercentageValue = TruncToInt(ScaleValue(data.growPercentage, u, m, p));
  chefTimerValue = ScaleValue(data.chefTimer, u, m, p);
  buffTimerValue = ScaleValue(data.buffTimer, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool ChefAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool special) {
  if (!isGrowing) return BaseAttack::Damage(enemy, isCritical, tower, special);
  int d = currentDamage;
  // Growth compounds, with a cut at each step: 100 at 10 percent and a counter of 3 goes 110, 121,
  // 133.
  for (int i = 0; i < buffCounter; ++i) d = Plus(d, Bonus(static_cast<float>(growPercentageValue), d));
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(d), isCritical, tower, isHacked);
}

// ---- fast or furious ----

void FastOrFuriousAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  speedBuff = TruncToInt(ScaleValue(data.speedBuffValue, u, m, p));
  damageBuff = TruncToInt(ScaleValue(data.damageBuffValue, u, m, p));
  if (auto* b = buffsAndEffectsManager) {
    // Take the last shift back, then shift from where the buffs were.
    b->SetDamageBuff(b->DamageBuff() - appliedDamageShift);
    b->SetSpeedBuff(b->SpeedBuff() - appliedSpeedShift);
    // The caches are taken between removing the old shift and adding the new one, so they hold the
    // buffs without this unit's share.
    damageBuffCache = b->DamageBuff();
    speedBuffCache = b->ModifiedSpeedBuff();
    const bool odd = m % 2 != 0;
    // With a damage buff of 100 and a value of 20, an even level gives 120; the next, odd level
    // first goes back to 100 and then to 80. The amount must be stored, as the next call subtracts
    // exactly this.
    appliedDamageShift = static_cast<float>(odd ? -damageBuff : damageBuff);
    appliedSpeedShift = static_cast<float>(odd ? speedBuff : -speedBuff);
    b->SetDamageBuff(b->DamageBuff() + appliedDamageShift);
    b->SetSpeedBuff(b->SpeedBuff() + appliedSpeedShift);
  }
  BaseAttack::SetDamage(u, m, p, unit);
}

// ---- hoarder ----

void HoarderAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  const auto& d = _hoarderData;
  float v = 0;
  // Level 1 adds nothing, since the increase counts from the level above it. A type that matches
  // no branch adds nothing either.
  if (d.upgradeType == FLAT_ADDITION) v += d.upgradeIncrease * static_cast<float>(u - 1);
  else if (d.upgradeType == PERCENTAGE_INC) v += d.upgradeIncrease * static_cast<float>(u - 1) / 100.0f;
  if (d.powerUpType == FLAT_ADDITION) v += d.powerpUpIncrease * static_cast<float>(p - 1);
  else if (d.powerUpType == PERCENTAGE_INC) v += d.powerpUpIncrease * static_cast<float>(p - 1) / 100.0f;
  else if (d.powerUpType == X_FACTOR) v *= static_cast<float>(p);
  percentageAddition = v;
}

float HoarderAttack::ManaBonus(float mana) const {
  const double m = std::max(0.0f, mana);
  const double root = _hoarderData.rootValueDividerVal;
  double power = root != 0 ? std::pow(m, 1.0 / root) : 0.0;
  const double logBase = std::log(static_cast<double>(_hoarderData.logarithmBaseValue));
  // Adding 1 keeps the logarithm defined at zero mana, where the term is 0. Root 2, base 10 and 99
  // mana give about 9.95 + 2.
  double logarithm = logBase != 0 ? std::log(m + 1.0) / logBase : 0.0;
  // Catches what the zero checks let through, such as zero mana with a negative root or a negative
  // logarithm base.
  if (!std::isfinite(power)) power = 0;
  if (!std::isfinite(logarithm)) logarithm = 0;
  return static_cast<float>(power + logarithm);
}

bool HoarderAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const float mana = static_cast<float>(context().Match().PlayerMana(userIndex));
  const float buff = buffsAndEffectsManager ? buffsAndEffectsManager->DamageBuff() : 100.0f;
  // A missing manager counts as a buff of 100. A mana bonus of 12 at 100 + 15 percent is 13.8;
  // with 50 damage the sum is cut to 63.
  const int d = TruncToInt(ManaBonus(mana) * (buff + percentageAddition) / 100.0f +
                           static_cast<float>(currentDamage));
  return BonusHit::Hit(*this, enemy, d, static_cast<float>(currentDamage), isCritical, tower, isHacked);
}

}  // namespace battle::abilities
