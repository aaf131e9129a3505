// The attack object every board unit carries: the plain single-target attack
// and the base of every attack kind. It turns the kind's numbers into the
// current damage and interval for the unit's levels and buffs, fires one
// bullet per shot at the unit's target and applies a hit: the unit's hit
// effects first, then the damage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/level_scaling.h"
#include "battle/units/unit_model.h"
#include "platform/base/math.h"

namespace battle::abilities {

class BuffsAndEffectsManager;
class UnitTargeter;

// The unscaled numbers, in record order.
struct BaseAttackData {
  float attackInterval = 0;  // seconds at every level 1
  float singleDamage = 0;
  float singleDamageUpgradeIncrease = 0, singleDamageUpgradeType = 0;
  float singleDamagePowerUpIncrease = 0, singleDamagePowerUpType = 0;
  float singleDamageMergeValue = 0, singleDamageMergeType = 0;
  float attackIntervalUpgradeValue = 0, attackIntervalUpgradeType = 0;
  float attackIntervalPowerUpValue = 0, attackIntervalPowerUpType = 0;
  float attackIntervalMergeValue = 0, attackIntervalMergeType = 0;

  ScaleGroup DamageGroup() const {
    return {singleDamage, singleDamageUpgradeIncrease, singleDamageUpgradeType,
            singleDamagePowerUpIncrease, singleDamagePowerUpType, singleDamageMergeValue,
            singleDamageMergeType};
  }
  ScaleGroup IntervalGroup() const {
    return {attackInterval, attackIntervalUpgradeValue, attackIntervalUpgradeType,
            attackIntervalPowerUpValue, attackIntervalPowerUpType, attackIntervalMergeValue,
            attackIntervalMergeType};
  }
  // The interval must be above 0: the attack loop counts towards it.
  platform::Result<void> Validate() const { return CheckPositive(attackInterval, "interval"); }
};

class BaseAttack : public units::BaseAttack {
 public:
  explicit BaseAttack(const BaseAttackData& data, const AbilityContext* context = nullptr);

  void SetName(std::string name) { UnitName = std::move(name); }
  void SetUnitIndex(int index) { UnitIndex = index; }
  void SetTargeting(UnitTargeter* t) { targeting = t; }
  void SetEffects(std::vector<std::shared_ptr<units::Effect>> list) { effects = std::move(list); }
  void SetBuffsAndEffectsManager(BuffsAndEffectsManager* m) { buffsAndEffectsManager = m; }
  void SetUserIndex(int index) { userIndex = index; }
  void SetContext(const AbilityContext* c) { context_ = c; }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  BaseAttackData BaseData() const { return baseData; }

  // Interval (divided by the unit's speed, +infinity at speed 0) and damage;
  // the unit's attack loop receives the interval.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // Kinds that need the unit's position override this form.
  virtual void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel,
                         platform::Vector3 position, units::Unit* unit) {
    SetDamage(upgradeLevel, mergeLevel, powerUpLevel, unit);
  }
  float CalculateAttackInterval(int upgradeLevel, int mergeLevel, int powerUpLevel) const;
  // With the unit's damage percentage applied, truncated.
  int CalculateSingleDamage(int upgradeLevel, int mergeLevel, int powerUpLevel) const;

  // Fires one bullet from `spawnPosition` at the target (on a client the
  // server's synced one); returns it, or null without a live target. A shot
  // with no target still spends a bullet.
  virtual EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex,
                              units::Unit* attackingUnit, bool isCritical, int towerIndex,
                              int subState);
  virtual void ClientAttack(platform::Vector3 spawnPosition, int userIndex) {}
  // The path point a board-position kind throws at: draws the fraction and
  // keeps it and the point for the throw.
  virtual platform::Vector3 CurrentTargetedBoardPos();
  virtual EnemyTarget* TargetEnemyAndReturnTransform();
  virtual EnemyTarget* TargetEnemyAndReturnTransform(int enemyID);

  // A hit: effects, then the enemy's health; true when health was taken.
  virtual bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
                      bool isSpecialShot);
  virtual void Damage(EnemyTarget& enemy, platform::Vector3 damagePosition, bool isSpecialAttack,
                      bool isCritical, int damageDealerTowerIndex) {}

  // A member-by-member copy a bullet keeps for its flight.
  virtual std::shared_ptr<BaseAttack> Clone() const { return std::make_shared<BaseAttack>(*this); }
  // The same copy in one this attack made before and no one holds any more
  // (assigned afresh), or else a new one it keeps for later shots: a unit
  // fires many bullets but has few in flight at once.
  std::shared_ptr<BaseAttack> FlightCopy();

  void SirenDamageDataCalculation(int damageGiven);

  // The hit steps the kinds share. The effects get `effectDamage` with the
  // given hacked flag; the damage goes to the enemy as a unit hit (hacked
  // units heal) and, when not hacked, to the hero statistics. Returns the
  // health taken.
  void ApplyEffects(EnemyTarget& enemy, float effectDamage, bool effectsHacked);
  int DealDamage(EnemyTarget& enemy, int damage, bool isCritical, int damageDealerTowerIndex,
                 float hitHackChance);
  int DealDamage(EnemyTarget& enemy, int damage, bool isCritical, int damageDealerTowerIndex) {
    return DealDamage(enemy, damage, isCritical, damageDealerTowerIndex, hackHitChance);
  }

  UnitTargeter* targeting = nullptr;
  platform::Vector3 throwableTargetPosition;
  float targetPositionInterpolation = 0;
  BuffsAndEffectsManager* buffsAndEffectsManager = nullptr;
  std::vector<std::shared_ptr<units::Effect>> effects;
  BaseAttackData baseData;

 protected:
  // Shot hooks, between the choice of the target and the copy the bullet
  // takes (so the copy carries what they set).
  virtual void OnTargetChosen(EnemyTarget* target, units::Unit* attackingUnit, int towerIndex) {}
  virtual bool SpecialShot(int towerIndex) { return false; }
  // The scaled interval over the unit's speed; +infinity at speed 0, so a
  // unit slowed to a stop never attacks and nothing divides by 0.
  float SpeedDividedInterval(int upgradeLevel, int mergeLevel, int powerUpLevel) const;
  void WriteIntervalToUnit(units::Unit* unit) const;
  void ApplyEffects(EnemyTarget& enemy, float damage) { ApplyEffects(enemy, damage, isHacked); }
  HitInfo MakeHit(int damage, bool isCritical, int damageDealerTowerIndex) const;
  float DamagePercentage() const;
  // Assigns this attack, member by member, to `copy`, one of its own Clones.
  virtual void AssignTo(BaseAttack& copy) const { copy = *this; }

 private:
  // The copies FlightCopy handed out. A copy of the attack starts without
  // any: they belong to the attack that made them.
  struct KeptCopies {
    KeptCopies() = default;
    KeptCopies(const KeptCopies&) {}
    KeptCopies& operator=(const KeptCopies&) { return *this; }
    std::vector<std::shared_ptr<BaseAttack>> list;
  };

  const AbilityContext* context_ = nullptr;
  KeptCopies keptCopies_;
};

// The base of an attack kind: gives it the member-by-member Clone of its
// own type, so no kind can forget it and hand a bullet a sliced copy.
template <class Derived>
class AttackKind : public BaseAttack {
 public:
  using BaseAttack::BaseAttack;
  std::shared_ptr<BaseAttack> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  void AssignTo(BaseAttack& copy) const override {
    static_cast<Derived&>(copy) = static_cast<const Derived&>(*this);
  }
};

// The archer's speed-buff record is carried but read by nothing.
struct ArcherAttackData {
  ScaleGroup speedBuffValue;
};
class ArcherAttack : public AttackKind<ArcherAttack> {
 public:
  ArcherAttack(const BaseAttackData& b, const ArcherAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  ArcherAttackData data;
  float speedBuffValue = 0;
};

// Hits harder the more enemies its side has.
struct BarbarianAttackData {
  ScaleGroup buffValue;
};
class BarbarianAttack : public AttackKind<BarbarianAttack> {
 public:
  BarbarianAttack(const BaseAttackData& b, const BarbarianAttackData& d,
                  const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  BarbarianAttackData data;
  int buffValue = 0;
};

// Carries the shuffle timer and chance and the co-op speed buff its unit rule reads.
struct BabaYagaAttackData {
  ScaleGroup shuffleInterval, shuffleChance, coOpSpeedBuffValue, coOpSpeedBuffDuration;
  platform::Result<void> Validate() const;
};
class BabaYagaAttack : public AttackKind<BabaYagaAttack> {
 public:
  BabaYagaAttack(const BaseAttackData& b, const BabaYagaAttackData& d, bool coop,
                 const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d), isCoop(coop) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // As the base, but the number is sent to the clients and the hit always counts.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  BabaYagaAttackData data;
  float shuffleInterval = 0, shuffleChance = 0, coOpSpeedBuffValue = 0, coOpSpeedBuffDuration = 0;
  bool isCoop = false;
};

}  // namespace battle::abilities
