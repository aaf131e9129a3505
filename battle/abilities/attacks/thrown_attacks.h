// The attack kinds that throw an object onto their side's enemy path instead
// of shooting at an enemy: the porcupine's spike trap and the cactivist's
// blocker. The unit's attack loop draws the landing point from the
// player's seeded path-position stream before each throw; the match server
// throws, and the object, which keeps a copy of the attack, deals the harm.
#pragma once

#include "battle/abilities/attacks/base_attack.h"
#include "platform/engine/ref.h"

namespace battle::abilities {

class Trap;
class CactivistTrap;

struct TrapData {
  ScaleGroup trapDamage, enhancedTrapDamage, enhanceChance;
  platform::Result<void> Validate() const;
};

class PorcupineTrapAttack : public AttackKind<PorcupineTrapAttack> {
 public:
  static constexpr float RADIUS = 1.25f, ENHANCED_RADIUS = 2.0f;
  static constexpr float HACK_HIT_CHANCE = 80;

  PorcupineTrapAttack(const BaseAttackData& b, const TrapData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), trapData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The landing point, then the enhancement draw (in that order).
  platform::Vector3 CurrentTargetedBoardPos() override;
  void PrepareAttack();
  // Server: throws a trap at the drawn point; never an enemy.
  EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex, units::Unit* attackingUnit,
                      bool isCritical, int towerIndex, int subState) override;
  // The explosion at `damagePosition`, set off by `enemy`.
  void Damage(EnemyTarget& enemy, platform::Vector3 damagePosition, bool isSpecialAttack,
              bool isCritical, int towerIndex) override;
  void SetNextTrapIndex(int index) { nextTrapNetworkIndex = index; }
  int TrapDamage(bool enhanced) const;

  TrapData trapData;
  int currentTrapDamage = 0, currentEnhancedTrapPercentage = 0;
  float currentEnhancedChance = 0;
  bool isNextTrapEnhanced = false;
  int nextTrapNetworkIndex = 0;
};

struct CactivistData {
  ScaleGroup duration;
  platform::Result<void> Validate() const;
};

class CactivistAttack : public AttackKind<CactivistAttack> {
 public:
  static constexpr float DOT_INTERVAL = 1.0f;
  CactivistAttack(const BaseAttackData& b, const CactivistData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), cactivistData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  float CurrentDuration() const { return currentDuration; }
  EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex, units::Unit* attackingUnit,
                      bool isCritical, int towerIndex, int subState) override;
  // The caught enemy's effects and damage over time; always true.
  bool Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool isSpecialShot) override;

  CactivistData cactivistData;
  float currentDuration = 0;
  int nextTrapIndex = 0;
};

struct BlackHoleData {
  ScaleGroup duration;
  platform::Result<void> Validate() const { return CheckStrict(duration, "duration"); }
};

class BlackHoleAttack : public AttackKind<BlackHoleAttack> {
 public:
  BlackHoleAttack(const BaseAttackData& b, const BlackHoleData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  // The limit is the merge level; no single damage.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // Server: opens a black hole at the drawn point (no flight).
  EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex, units::Unit* attackingUnit,
                      bool isCritical, int towerIndex, int subState) override;
  // Destroys the enemy outright, credited to the unit; true.
  bool Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool isSpecialShot) override;

  BlackHoleData data;
  int CurrentBlackHoleLimit = 1;
  float CurrentDuration = 0;
  int trapIndex = 0;
};

// The nuke duke shoots plain bullets; its bomb (thrown by a board rule)
// takes the scaled damage and the record's radius from here.
struct WaveBombAttackData {
  ScaleGroup damage;
  float radius = 0;
  platform::Result<void> Validate() const { return CheckStrict(damage, "damage"); }
};

class DukeNukeAttack : public AttackKind<DukeNukeAttack> {
 public:
  DukeNukeAttack(const BaseAttackData& b, const WaveBombAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d), waveBombAttackData(d) {}
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  void SetEffect(int upgradeLevel, int mergeLevel, int powerUpLevel);
  WaveBombAttackData data, waveBombAttackData;
  int bombDamage = 0;
  float bombRadius = 0;
};

// The plaguedentist's bullets infect; the dead leave a plague cloud with
// these values.
struct PlagueAttackData {
  ScaleGroup duration, cloudInterval;
  // The cloud ticks on this interval.
  platform::Result<void> Validate() const { return CheckPositive(cloudInterval.value, "cloudInterval"); }
};

class PlagueAttack : public AttackKind<PlagueAttack> {
 public:
  PlagueAttack(const BaseAttackData& b, const PlagueAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The infection; false when it did not take hold.
  bool Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool isSpecialShot) override;
  PlagueAttackData data;
  float currentDuration = 0, currentCloudInterval = 0;
};

class Orbiter;

// The scary crow fires nothing: its orbiter's blades cut what they touch.
struct OrbitData {
  ScaleGroup orbitDamage;  // carried; the blades deal the single damage
  float bladeAmountMergeExponent = 1;
  ScaleGroup orbitRevTime;
};

class OrbitAttack : public AttackKind<OrbitAttack> {
 public:
  OrbitAttack(const BaseAttackData& b, const OrbitData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), orbitData(d) {}
  ~OrbitAttack() override;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, platform::Vector3 position,
                 units::Unit* unit) override;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override {
    SetDamage(upgradeLevel, mergeLevel, powerUpLevel, centerPosition, unit);
  }
  EnemyTarget* Attack(platform::Vector3, int, units::Unit*, bool, int, int) override { return nullptr; }
  void UpdateAttackState(bool isAttacking) override;
  bool ActsOnAttackState() const override { return true; }
  // A kind other than the scary crow (or none) takes the slot: the orbiter goes.
  void Recycle(int unitIndex) override;
  void BladeAttack(EnemyTarget& enemy, int towerIndex);
  float CalculateOrbitRevTime(int upgradeLevel, int mergeLevel, int powerUpLevel) const;
  Orbiter* orbiter() const { return orbiter_.get(); }

  OrbitData orbitData;
  int currentBladeAmount = 0;
  float currentOrbitRevTime = 0;
  platform::Vector3 centerPosition;

 private:
  platform::engine::Ref<Orbiter> orbiter_;
};

struct RollingStoneData {
  ScaleGroup damage;  // carried; the stone deals the single damage
  ScaleGroup duration;
  platform::Result<void> Validate() const;
};

class PoseidonAttack : public AttackKind<PoseidonAttack> {
 public:
  PoseidonAttack(const BaseAttackData& b, const RollingStoneData& d, bool coop, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d), isCoop(coop) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // Server: starts a stone down the side's path with a copy of this attack.
  EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex, units::Unit* attackingUnit,
                      bool isCritical, int towerIndex, int subState) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int towerIndex, bool isSpecialShot) override;

  RollingStoneData data;
  float currentWaveDuration = 0;
  bool isCoop = false;
};

}  // namespace battle::abilities
