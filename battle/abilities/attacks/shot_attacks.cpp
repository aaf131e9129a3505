/*
 * Turns level values into per-shot damage for five attack kinds. SetDamage runs first and stores
 * figures scaled by upgrade, merge and power-up level; Damage later combines them with the enemy
 * struck, applies the effects and then deals the hit. The ramp-up attack and the hermit also rely
 * on OnTargetChosen, which records the target or the shooting unit before the shot. The hermit's
 * double shot is decided by a server draw and shared through the network bullet state, which
 * clients read instead of drawing.
 */
#include "battle/abilities/attacks/shot_attacks.h"

#include <algorithm>
#include <cmath>

#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/units/unit.h"
#include "platform/base/log.h"

namespace battle::abilities {

namespace {
// Drops the height, so the result's y holds the world z and distances are measured along the
// board.
platform::Vector2 Ground(platform::Vector3 p) { return {p.x, p.z}; }
}  // namespace

// ---- sniper ----

void SniperAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  currentXFactor = 10;
}

void SniperAttack::SetDamage(int u, int m, int p, platform::Vector3 position, units::Unit* unit) {
  vector2WorldPos = Ground(position);
  SetDamage(u, m, p, unit);
}

// The factor grows linearly from 1 to currentXFactor, and the clamp holds it there outside the
// range. With a damage of 100 and a factor of 10, a distance of 1.77 or less gives 100, halfway
// through the range about 550, and the far end or beyond 1000.
int SniperAttack::DistanceDamage(float distance) const {
  constexpr float lo = UNIT_ENEMY_MIN_DISTANCE, hi = UNIT_ENEMY_MAX_DISTANCE;
  const float t = lo == hi ? 0.0f : std::clamp((distance - lo) / (hi - lo), 0.0f, 1.0f);
  return TruncToInt((t * static_cast<float>(currentXFactor - 1) + 1.0f) * static_cast<float>(currentDamage));
}

bool SniperAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  const platform::Vector2 p = Ground(enemy.Position());
  const float dx = p.x - vector2WorldPos.x, dy = p.y - vector2WorldPos.y;
  const int d = DistanceDamage(std::sqrt(dx * dx + dy * dy));
  ApplyEffects(enemy, static_cast<float>(d));
  return DealDamage(enemy, d, isCritical, tower) > 0;
}

// ---- boxer ----

void BoxerAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  currentXFactor = 10;
}

void BoxerAttack::SetDamage(int u, int m, int p, platform::Vector3 position, units::Unit* unit) {
  vector2WorldPos = Ground(position);
  SetDamage(u, m, p, unit);
}

// The enemy works out the blow itself, so this path does not go through DealDamage and must report
// the damage given to the siren calculation on its own. Hacked attacks are left out of that
// report.
bool BoxerAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  HitInfo hit = MakeHit(currentDamage, isCritical, tower);
  const int given = enemy.BoxerAttack(hit);
  if (!isHacked) SirenDamageDataCalculation(given);
  return given > 0;
}

// ---- robot ----

void RobotAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // The order matters: the first-shot damage is a percentage of currentDamage, so both must be up
  // to date before the last call.
  BaseAttack::SetDamage(u, m, p, unit);
  SetEffect(u, m, p);
  SetCurrentDotDamage(currentDamage);
}

void RobotAttack::SetEffect(int u, int m, int p) {
  _firstShotPercentage = TruncToInt(ScaleValue(data.damagePercentage, u, m, p));
}

void RobotAttack::SetCurrentDotDamage(int damage) {
  // A damage of 80 at 150 percent gives a first shot of 120; fractions are cut off.
  _firstShotDamage = TruncToInt(static_cast<float>(damage) * static_cast<float>(_firstShotPercentage) / 100.0f);
}

bool RobotAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  // The mark is kept on the enemy under this robot's ID, so robots with different IDs each get
  // their own first shot at the same enemy.
  if (enemy.FirstShotTakenBy(uniqueRobotID)) return DealDamage(enemy, currentDamage, isCritical, tower) > 0;
  const int given = DealDamage(enemy, _firstShotDamage, isCritical, tower);
  enemy.MarkFirstShotTaken(uniqueRobotID);
  return given > 0;
}

// ---- ramp-up ----

void RampUpAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  attackInterval = SpeedDividedInterval(u, m, p);
  WriteIntervalToUnit(unit);
  currentDamage = CalculateSingleDamage(u, m, p);
  currentRampRatio = ScaleValue(rampUpData.RatioGroup(), u, m, p);
  // New levels start the ramp again from the bottom.
  rampLevel = 0;
}

void RampUpAttack::OnTargetChosen(EnemyTarget* target, units::Unit* attackingUnit, int) {
  // The first shot at a target is level 0 and each further choice of the same target adds one.
  // Losing the target counts as a change, so the ramp does not survive a gap even if the same
  // enemy is chosen next.
  if (!target || target != lastTarget) {
    lastTarget = target;
    rampLevel = 0;
    currentOverallDamage = 0;
  } else {
    ++rampLevel;
  }
  if (attackingUnit) attackingUnit->SpecialValue = rampLevel;
}

EnemyTarget* RampUpAttack::TargetEnemyAndReturnTransform() {
  return targeting ? targeting->GetTargetedEnemy() : nullptr;
}

EnemyTarget* RampUpAttack::TargetEnemyAndReturnTransform(int enemyID) {
  EnemyTarget* e = targeting ? targeting->GetTargetedEnemyOnSync(enemyID) : nullptr;
  // Remembers the synced enemy without touching the ramp level; an ID that finds nobody leaves the
  // last target as it was.
  if (e) lastTarget = e;
  return e;
}

float RampUpAttack::RampedDamage() const {
  const float c = static_cast<float>(currentDamage);
  const float l = static_cast<float>(rampLevel);
  if (rampLevel == 0) return c;
  // Type 1 scales the base damage: 50 at ratio 0.5 and level 3 gives 75. Type 2 grows the overall
  // damage by a percentage: 100 at ratio 10 and level 2 gives 120. An unlisted type deals the
  // plain damage.
  switch (TruncToInt(rampUpData.rampUpType)) {
    case 0: return currentRampRatio + c;
    case 1: return currentRampRatio * l * c;
    case 2: return currentOverallDamage + currentOverallDamage * l * currentRampRatio / 100.0f;
    default: return c;
  }
}

bool RampUpAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  // Zero means no hit since the last reset. Without this starting value, type 2 would multiply
  // zero and never grow.
  if (currentOverallDamage == 0) currentOverallDamage = static_cast<float>(currentDamage);
  // The capped result is stored back, so a later type 2 hit on this object builds on it. The cap
  // applies at level 0 too.
  currentOverallDamage = std::min(static_cast<float>(TruncToInt(RampedDamage())), static_cast<float>(damageCap));
  const int d = TruncToInt(currentOverallDamage);
  ApplyEffects(enemy, static_cast<float>(d));
  return DealDamage(enemy, d, isCritical, tower) > 0;
}

// ---- hermit ----

void HermitAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  defaultAttackInterval = SpeedDividedInterval(u, m, p);
  speedBuffValue = ScaleValue(data.speedBuffValue, u, m, p);
  attackInterval = defaultAttackInterval;
  WriteIntervalToUnit(unit);
  currentDamage = CalculateSingleDamage(u, m, p);
}

void HermitAttack::SetHermitSpeedBuff(bool active) {
  isSpeedBuffActive = active;
  // The buff is a percentage of speed, so it divides the interval: 1 second with a buff of 25
  // becomes 0.8. Dividing the stored default keeps repeated calls from compounding.
  attackInterval = active ? defaultAttackInterval / (speedBuffValue / 100.0f + 1.0f) : defaultAttackInterval;
}

void HermitAttack::SetHermitDamageBuff(bool active, int count) {
  areMultipleHermitsOnBoard = active;
  hermitCount = count;
  damageBuffValue = DamageBonus();
}

float HermitAttack::DamageBonus() const {
  // Counts below three get the bare lower bound, and each hermit from the third on adds one step
  // up to the upper bound. With bounds 10 and 50 and a step of 15, four hermits give 40 and five
  // give 50, not 55.
  const int k = hermitCount < 3 ? 0 : hermitCount - 2;
  return std::min(static_cast<float>(k) * data.damageBuffValue + static_cast<float>(data.buffRangeValues[0]),
                  static_cast<float>(data.buffRangeValues[1]));
}

void HermitAttack::OnTargetChosen(EnemyTarget*, units::Unit* attackingUnit, int tower) {
  // SetBulletState and the double-shot draw use this unit and tower later, so they must be stored
  // before the shot is decided.
  thisPeacemaker = attackingUnit;
  towerIndex = tower;
}

bool HermitAttack::SpecialShot(int tower) {
  if (context().role.clientActive)
    return context().Network().GetPeacemakerBulletState(userIndex, tower) == DOUBLE_SHOT_STATE;
  return SetDoubleShotState();
}

void HermitAttack::SetBulletState(int state) {
  if (thisPeacemaker) {
    if (auto* loop = UnitAttack::Of(*thisPeacemaker))
      if (GFXObject* gfx = loop->graphics()) gfx->bulletSubState = state;
  }
  context().Network().SetPeacemakerBulletState(userIndex, towerIndex, state);
}

bool HermitAttack::SetDoubleShotState() {
  if (!context().role.serverActive) {
    platform::log::Warn("HermitAttack::SetDoubleShotState called when the server was not active");
    return false;
  }
  // Leaves before the draw, so the random stream moves on only when both buffs are active.
  if (!isSpeedBuffActive || !isDoubleShotActive) return false;
  const float chance = thisPeacemaker ? thisPeacemaker->model.awakeningTwo.chance : 0.0f;
  if (!context().Random().AwakeningChanceRandomNext(userIndex, chance)) return false;
  SetBulletState(DOUBLE_SHOT_STATE);
  return true;
}

void HermitAttack::SetDefaultState() {
  if (!context().role.serverActive) {
    platform::log::Warn("HermitAttack::SetDefaultState called when the server was not active");
    return;
  }
  SetBulletState(isSpeedBuffActive ? 1 : 0);
}

bool HermitAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) {
  const int c = currentDamage;
  // The bonus is truncated before any doubling: 100 with a 40 percent bonus is 140, and a double
  // shot deals 280.
  int d = areMultipleHermitsOnBoard ? TruncToInt(DamageBonus() * static_cast<float>(c) / 100.0f + static_cast<float>(c)) : c;
  if (isSpecialShot) {
    // Checked here because SetDefaultState only logs a warning when no server is active.
    if (context().role.serverActive) SetDefaultState();
    d *= 2;
  }
  ApplyEffects(enemy, static_cast<float>(d));
  return DealDamage(enemy, d, isCritical, tower) > 0;
}

}  // namespace battle::abilities
