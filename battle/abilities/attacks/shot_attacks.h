// The attack kinds whose hit depends on the enemy struck or on the shot
// that carries it: the sniper (distance), the boxer (the enemy's kind works
// out the blow), the robot (its first shot on each enemy), the ramp-up
// attack (consecutive shots on one enemy) and the hermit (isolation buffs
// and a double shot). A bullet keeps a copy of the attack taken at the shot,
// so a ramp level or a double shot stays with the shot that fired it.
#pragma once

#include <array>
#include <cstdint>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/targets/held_target.h"

namespace battle::abilities {

// The distances between which the sniper's factor rises from 1 to 10.
inline constexpr float UNIT_ENEMY_MIN_DISTANCE = 1.77f;
inline constexpr float UNIT_ENEMY_MAX_DISTANCE = 10.56894f;

struct DistanceAttackData {
  ScaleGroup xFactor;  // carried; the hit uses the fixed factor
};

class SniperAttack : public AttackKind<SniperAttack> {
 public:
  SniperAttack(const BaseAttackData& b, const DistanceAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, platform::Vector3 position,
                 units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetVector2WorldPosition(platform::Vector2 p) { vector2WorldPos = p; }
  // The damage at that distance from the unit.
  int DistanceDamage(float distance) const;
  DistanceAttackData data;
  platform::Vector2 vector2WorldPos;
  int currentXFactor = 10;
};

class BoxerAttack : public AttackKind<BoxerAttack> {
 public:
  explicit BoxerAttack(const BaseAttackData& b, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(b) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, platform::Vector3 position,
                 units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  BaseAttackData data;
  platform::Vector2 vector2WorldPos;
  int currentXFactor = 10;
};

struct FirstShotAttackData {
  ScaleGroup damagePercentage;
  platform::Result<void> Validate() const { return CheckStrict(damagePercentage, "damagePercentage"); }
};

class RobotAttack : public AttackKind<RobotAttack> {
 public:
  RobotAttack(const BaseAttackData& b, const FirstShotAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetRobotID(uint8_t uniqueID) { uniqueRobotID = uniqueID; }
  void SetEffect(int upgradeLevel, int mergeLevel, int powerUpLevel);
  void SetCurrentDotDamage(int damage);
  FirstShotAttackData data;
  uint8_t uniqueRobotID = 0;
  int _firstShotPercentage = 0, _firstShotDamage = 0;
};

struct RampUpAttackData {
  float damageCap = 0, rampRatio = 0, rampUpType = 0;
  ScaleGroup RatioGroup() const { return {rampRatio, upgradeIncrease, upgradeType, powerUpIncrease,
                                          powerUpType, mergeIncrease, mergeType}; }
  float upgradeIncrease = 0, upgradeType = 0, powerUpIncrease = 0, powerUpType = 0;
  float mergeIncrease = 0, mergeType = 0;
};

class RampUpAttack : public AttackKind<RampUpAttack> {
 public:
  RampUpAttack(const BaseAttackData& b, const RampUpAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), rampUpData(d), damageCap(TruncToInt(d.damageCap)) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  using BaseAttack::TargetEnemyAndReturnTransform;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  EnemyTarget* TargetEnemyAndReturnTransform() override;
  EnemyTarget* TargetEnemyAndReturnTransform(int enemyID) override;
  // The ramped damage of the current level from the current overall damage.
  float RampedDamage() const;

  RampUpAttackData rampUpData;
  int rampLevel = 0;
  HeldTarget lastTarget;
  float currentRampRatio = 0, currentOverallDamage = 0;
  int damageCap = 0;

 protected:
  void OnTargetChosen(EnemyTarget* target, units::Unit* attackingUnit, int towerIndex) override;
};

struct HermitAttackData {
  float damageBuffValue = 0;
  std::array<int, 2> buffRangeValues{};
  ScaleGroup speedBuffValue;
  platform::Result<void> Validate() const { return CheckStrict(speedBuffValue, "speedBuffValue"); }
};

class HermitAttack : public AttackKind<HermitAttack> {
 public:
  static constexpr int DOUBLE_SHOT_STATE = 2;
  HermitAttack(const BaseAttackData& b, const HermitAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // A special (double) shot deals twice and returns the bullet state to its default.
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetHermitSpeedBuff(bool active);
  void SetHermitDamageBuff(bool active, int count);
  void SetDoubleShotAbility(bool active) { isDoubleShotActive = active; }
  // Server only.
  bool SetDoubleShotState();
  void SetDefaultState();
  // The damage bonus in percent for the current hermit count.
  float DamageBonus() const;

  HermitAttackData data;
  float damageBuffValue = 0, speedBuffValue = 0, defaultAttackInterval = 0;
  int hermitCount = 0;
  bool isSpeedBuffActive = false, areMultipleHermitsOnBoard = false, isDoubleShotActive = false;
  units::Unit* thisPeacemaker = nullptr;
  int towerIndex = -1;

 protected:
  void OnTargetChosen(EnemyTarget* target, units::Unit* attackingUnit, int towerIndex) override;
  bool SpecialShot(int towerIndex) override;

 private:
  void SetBulletState(int state);
};

}  // namespace battle::abilities
