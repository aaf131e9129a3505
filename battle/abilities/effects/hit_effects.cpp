/*
 * Scales record values to a unit's levels and, for some effects, acts on the enemy that was hit.
 * SetEffect stores the scaled numbers in the object and ApplyEffectTo reads them back without
 * scaling again, so SetEffect has to run first and again after a level change. Fear and poison
 * need a further step before a hit: CalculateSuccess stores the roll, and SetCurrentDotDamage
 * turns the stored percentage into damage. Mana, slow and poison hits do nothing unless the role
 * is server active.
 */
#include "battle/abilities/effects/hit_effects.h"

#include <cmath>

namespace battle::abilities {

namespace {
// Stops at the first group that fails, so when both are bad only the error for `a` is returned.
platform::Result<void> Both(const ScaleGroup& a, std::string_view an, const ScaleGroup& b,
                            std::string_view bn) {
  if (auto r = CheckStrict(a, an); !r.ok()) return r;
  return CheckStrict(b, bn);
}
}  // namespace

// The chance must pass the strict check, but for the interval only its value field is tested,
// because CalculateEffectInterval scales it by a rule of its own.
platform::Result<void> GrowthEffectData::Validate() const {
  if (auto r = CheckStrict(chance, "chance"); !r.ok()) return r;
  // The growth timer repeats on this interval.
  return CheckPositive(interval.value, "interval");
}
platform::Result<void> MagnetData::Validate() const {
  return Both(slowPercentage, "slowPercentage", radius, "radius");
}
platform::Result<void> SwitcheroEffectData::Validate() const {
  return Both(sleepTime, "sleepTime", shieldTime, "shieldTime");
}
platform::Result<void> VoodooWitchEffectData::Validate() const {
  return Both(partialHackValue, "partialHackValue", probability, "probability");
}
platform::Result<void> SlowEffectData::Validate() const {
  if (auto r = Both(slowPercentage, "slowPercentage", maxStackAmount, "maxStackAmount"); !r.ok())
    return r;
  return CheckStrict(slowInterval, "slowInterval");
}
platform::Result<void> PoisonEffectData::Validate() const {
  return Both(damageOverTime, "damageOverTime", interval, "interval");
}

// The scaled duration loses its fraction before it is stored as a float: 2.7 becomes 2.0.
void StunEffect::SetEffect(int u, int m, int p, float) {
  currentDuration = static_cast<float>(TruncToInt(ScaleValue(data.value, u, m, p)));
}

// ---- one-shot ----

int InstaKillEffect::SetEffectValue(int u, int m, int p) {
  return TruncToInt(ScaleValue(data.value, u, m, p));
}
// The scaled chance is cut to a whole number first and `extra` is added afterwards, so a fraction
// in `extra` survives: 4.8 with an extra of 0.5 gives 4.5.
void InstaKillEffect::SetEffect(int u, int m, int p, float extra) {
  currentChance = static_cast<float>(SetEffectValue(u, m, p)) + extra;
}
// Stored for the enemy's one-shot rule, which receives this effect by pointer and can read the
// fields from it.
void InstaKillEffect::SetPomPomAbilityData(float radius, bool isApplier, bool first, bool second) {
  pomPomExplosionRadius = radius;
  isApplierPomPom = isApplier;
  isPomPomFirstAwakenActive = first;
  isPomPomSecondAwakenActive = second;
}
void InstaKillEffect::ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName,
                                    bool isHacked, float partialHackValue, float effectDamage) {
  // A failed draw ends the hit here, before the enemy is touched.
  if (!context().Random().KillPercentageRandomNext(userIndex, currentChance)) return;
  // A non-empty applierUnitName takes the place of the hitting unit's name, so the one-shot is
  // reported under the unit that gave the effect.
  enemy.OneShotEffect(applierUnitName.empty() ? unitName : applierUnitName, userIndex, this,
                      isHacked, partialHackValue, effectDamage);
}

// Unlike the one-shot's chance, this one keeps its fraction, and the extra argument is ignored.
void AssassinationEffect::SetEffect(int u, int m, int p, float) {
  currentChance = ScaleValue(data.value, u, m, p);
}
void MergeWithChanceEffect::SetEffect(int u, int m, int p, float) {
  currentChance = ScaleValue(data.value, u, m, p);
}
void MergeCooldownReductionEffect::SetEffect(int u, int m, int p, float) {
  currentReduceAmount = ScaleValue(data.value, u, m, p);
}

// ---- fear ----

void FearEffect::SetEffect(int u, int m, int p, float) {
  currentSuccessChance = ScaleValue(data.successChane, u, m, p);
  currentDuration = ScaleValue(data.effectDuration, u, m, p);
  currentSpeedUp = ScaleValue(data.speedUpValue, u, m, p);
  currentCooldown = ScaleValue(data.cooldown, u, m, p);
}
// The result is kept until the next call, so the hits in between share one outcome. SetEffect
// leaves it alone, and before the first roll it is false.
void FearEffect::CalculateSuccess(int userIndex) {
  isSuccessFull = context().Random().FearChanceRandomNext(userIndex, currentSuccessChance);
}
void FearEffect::ApplyEffectTo(EnemyTarget& enemy, int, const std::string&, bool, float, float) {
  if (isSuccessFull) {
    enemy.FearEffect(currentDuration);
  } else {
    // A failed roll still changes the enemy: it is sped up for the same duration the fear would
    // have lasted.
    enemy.SpeedupEffect(currentDuration, currentSpeedUp);
  }
}

// ---- mana ----

int GenerateManaEffect::SetEffectValue(int u, int m, int p) {
  return ScaleManaAmount(data.manaGainAmount, u, m, p);
}
float GenerateManaEffect::CalculateEffectInterval(int u, int m, int p) const {
  return ScaleEffectInterval(data.interval, u, m, p);
}
void GenerateManaEffect::SetEffect(int u, int m, int p, float) {
  currentManaAmount = SetEffectValue(u, m, p);
  currentInterval = CalculateEffectInterval(u, m, p);
}
void GenerateManaEffect::ApplyEffectTo(EnemyTarget& enemy, int userIndex,
                                       const std::string& unitName, bool, float, float) {
  if (!context().role.serverActive) return;
  // A refusal by the enemy has to stop the hit here, before mana is added, counted or shown.
  if (!enemy.VampirismEffect(currentInterval)) return;
  // The returned amount, not currentManaAmount, goes to the statistics and the display, since the
  // two can differ while the opponent steals.
  const int manipulated = context().Match().UpdateMana(currentManaAmount, userIndex);
  context().Statistics().AddUnitHeroExtraValue(unitName, userIndex,
                                               core::UnitHeroExtraValue::FirstValue,
                                               static_cast<float>(manipulated));
  SpawnStolenManaAmount(enemy, userIndex, manipulated);
  enemy.RpcSpawnManaEffect(manipulated, false, userIndex);
}
// Example: an amount of 10 is doubled to 20 under modifier 1. With a steal of 25 percent a co-op
// match shows 5; otherwise, if 16 arrived, it shows 20 - 16 = 4.
std::optional<int> GenerateManaEffect::StolenManaShown(const AbilityMatch& match, int userIndex,
                                                       int amount, int gained) {
  // The opponent's index is 1 - userIndex, which holds only for players 0 and 1.
  const float s = match.StealPercentage(1 - userIndex);
  // No value means that no stolen amount is displayed, which differs from displaying 0.
  if (s <= 0) return std::nullopt;
  int real = amount;
  if (match.GameModeEventModifier() == 1) real *= 2;
  // With the default rounding mode nearbyint takes halves to the even number, so a share of 2.5
  // shows as 2.
  return match.IsCoop() ? TruncToInt(std::nearbyint(s / 100.0f * static_cast<float>(real)))
                        : real - gained;
}

void GenerateManaEffect::SpawnStolenManaAmount(EnemyTarget& enemy, int userIndex, int manipulated) {
  // Passes the full currentManaAmount beside what arrived, because the difference is what a match
  // outside co-op shows. The true flag marks this number as stolen, where the player's own gain is
  // sent with false.
  if (auto shown = StolenManaShown(context().Match(), userIndex, currentManaAmount, manipulated))
    enemy.RpcSpawnManaEffect(*shown, true, userIndex);
}

// ---- values read by board rules ----

float GrowthEffect::CalculateEffectInterval(int u, int m, int p) const {
  return ScaleEffectInterval(data.interval, u, m, p);
}
// Growth, magnet, toxin, switchero and voodoo witch effects do not override ApplyEffectTo, so a
// hit through it does nothing for them. Their values take effect only where other code reads them.
void GrowthEffect::SetEffect(int u, int m, int p, float) {
  currentChance = ScaleValue(data.chance, u, m, p);
  currentInterval = CalculateEffectInterval(u, m, p);
}
void MagnetEffect::SetEffect(int u, int m, int p, float) {
  currentRadius = ScaleValue(data.radius, u, m, p);
  currentSlowPercentage = ScaleValue(data.slowPercentage, u, m, p);
}
void ToxinEffect::SetEffect(int u, int m, int p, float) {
  toxinDamage = ScaleValue(_effectData.value, u, m, p);
}
void SwitcheroEffect::SetEffect(int u, int m, int p, float) {
  currentSleepTime = ScaleValue(data.sleepTime, u, m, p);
  currentShieldTime = ScaleValue(data.shieldTime, u, m, p);
}
void VoodooWitchEffect::SetEffect(int u, int m, int p, float) {
  partialHackValue = ScaleValue(data.partialHackValue, u, m, p);
  hackHitChance = ScaleValue(data.probability, u, m, p);
}

// ---- slow ----

int SlowEffect::SetEffectValue(int u, int m, int p) {
  return TruncToInt(ScaleValue(data.slowPercentage, u, m, p));
}
// A fractional limit counts only once it reaches the next whole number: 3.9 still allows 3 stacks.
int SlowEffect::SetMaxStack(int u, int m, int p) {
  return TruncToInt(ScaleValue(data.maxStackAmount, u, m, p));
}
void SlowEffect::SetEffect(int u, int m, int p, float) {
  currentSlowPercentage = SetEffectValue(u, m, p);
  currentMaxStack = SetMaxStack(u, m, p);
}
void SlowEffect::ApplyEffectTo(EnemyTarget& enemy, int, const std::string&, bool, float, float) {
  if (!context().role.serverActive) return;
  enemy.SlowEffect(currentSlowPercentage, currentMaxStack);
}

// ---- increased damage taken ----

void IncreasedDamageTakenEffect::SetEffect(int u, int m, int p, float) {
  // The fraction is dropped, so 12.9 is applied as 12.
  increasedDamageValue = static_cast<float>(TruncToInt(ScaleValue(data.value, u, m, p)));
}
void IncreasedDamageTakenEffect::ApplyEffectTo(EnemyTarget& enemy, int userIndex,
                                               const std::string& unitName, bool, float, float) {
  // There is no server check here, unlike in the slow and poison hits, so the call reaches the
  // enemy in any role.
  enemy.IncreasedDamageTakenPercentage(userIndex, unitName, increasedDamageValue);
}

// ---- poison ----

int PoisonEffect::SetEffectValue(int u, int m, int p) {
  return TruncToInt(ScaleValue(data.damageOverTime, u, m, p));
}
void PoisonEffect::SetEffect(int u, int m, int p, float) {
  currentDotPercentage = SetEffectValue(u, m, p);
}
// Needs the percentage from SetEffect, and must be called again when either the percentage or the
// attack's damage changes. With 30 percent, a damage of 155 gives 46.5, stored as 46. Multiplying
// as double keeps a large damage from overflowing int.
void PoisonEffect::SetCurrentDotDamage(int currentDamage) {
  currentDotDamage = TruncToInt(static_cast<double>(currentDamage) * currentDotPercentage / 100.0);
}
// Returns the interval to the caller without storing it. The fraction is dropped, so a scaled
// value below 1 comes back as 0.
int PoisonEffect::SetDotInterval(int u, int m, int p) const {
  return TruncToInt(ScaleValue(data.interval, u, m, p));
}
void PoisonEffect::ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName,
                                 bool isHacked, float partialHackValue, float) {
  if (!context().role.serverActive) return;
  // The tower index and hack chance are those set beforehand through the two setters, not
  // arguments of this hit; both are 0 until set.
  enemy.PoisonEffect(currentDotDamage, userIndex, isHacked, poisonDamageDealerTowerIndex, unitName,
                     1.0f, partialHackValue, poisonDamageDealerHackChance);
}

}  // namespace battle::abilities
