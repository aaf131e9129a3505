// The attack kinds whose single-target hit grows with the state of the
// board or the match: bosses struck (bounty hunter), a counter the board
// raises (ninja), fewer merges than the opponent (rage), an odd seer count,
// cursed enemy units (voodoo witch), a golden unit (Willy Wonky), connected
// units (connection), a growth counter (chef), merge-level parity (fast or
// furious) and the player's mana (hoarder). The board writes the state
// through the setters; the hit reads it.
#pragma once

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/buffs.h"

namespace battle::abilities {

// The shared hit: the effects get `effectDamage`, the enemy `damage`.
class BonusHit {
 public:
  static bool Hit(BaseAttack& a, EnemyTarget& enemy, int damage, float effectDamage, bool isCritical,
                  int tower, bool effectsHacked);
};

struct OneScaleData {
  ScaleGroup value;
};
using BountyHunterAttackData = OneScaleData;  // damageBuffValue
using RageAttackData = OneScaleData;          // ragePercentage
using SeerAttackData = OneScaleData;          // damageBuffValue
using VoodooWitchAttackData = OneScaleData;   // damageBuffValue
using NinjaAttackData = OneScaleData;         // buffValue

class BountyHunterAttack : public AttackKind<BountyHunterAttack> {
 public:
  BountyHunterAttack(const BaseAttackData& b, const BountyHunterAttackData& d,
                     const AbilityContext* c = nullptr)
      : AttackKind(b, c), _data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  BountyHunterAttackData _data;
  float _damageBuffValue = 0;
};

class NinjaAttack : public AttackKind<NinjaAttack> {
 public:
  NinjaAttack(const BaseAttackData& b, const NinjaAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  // Server only: the new count (0, with a warning, elsewhere).
  int IncrementBuffCounter();
  // Clients only.
  void SetBuffCounterClient(int value);
  void ResetBuff() { buffCounter = 0; }
  int GetBuff() const { return buffCounter; }
  void SetBuff(int amount) { buffCounter = amount; }
  NinjaAttackData data;
  int buffValue = 0;
  int buffCounter = 0;
};

class RageAttack : public AttackKind<RageAttack> {
 public:
  RageAttack(const BaseAttackData& b, const RageAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), rageData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The bonus only while its player has strictly fewer merges than the other.
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  RageAttackData rageData;
  int currentRagePercentage = 0;
};

class SeerAttack : public AttackKind<SeerAttack> {
 public:
  SeerAttack(const BaseAttackData& b, const SeerAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetSeerBuff(bool active) { isOdd = active; }
  SeerAttackData data;
  float damageBuffValue = 0;
  bool isOdd = false;
};

class VoodooWitchAttack : public AttackKind<VoodooWitchAttack> {
 public:
  VoodooWitchAttack(const BaseAttackData& b, const VoodooWitchAttackData& d,
                    const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetHackedEnemyAmount(float amount, float buffValue) {
    cursedUnits = amount;
    damageBuffValue = buffValue;
  }
  VoodooWitchAttackData data;
  float damageBuffValue = 0, cursedUnits = 0;
};

struct WillyWonkyAttackData {
  ScaleGroup successChance, damageBuffValue, speedBuffValue;
  platform::Result<void> Validate() const { return CheckStrict(speedBuffValue, "speedBuffValue"); }
};

class WillyWonkyAttack : public AttackKind<WillyWonkyAttack> {
 public:
  WillyWonkyAttack(const BaseAttackData& b, const WillyWonkyAttackData& d,
                   const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  // The board's golden draw succeeded for this unit.
  void SetGoldenTrue(units::Unit* unit);
  float GoldenChance() const { return successChance; }
  WillyWonkyAttackData data;
  float successChance = 0, damageBuffValue = 0, speedBuffValue = 0;
  bool isGolden = false;
  int upgradeLevel = 1, mergeLevel = 1, powerUpLevel = 1;
};

class ConnectionBuffAttack : public AttackKind<ConnectionBuffAttack> {
 public:
  ConnectionBuffAttack(const BaseAttackData& b, const DamageBuff& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), buff(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetConnectionAmount(int amount) { connectionAmount = amount; }
  const DamageBuff& buffValue() const { return buff; }
  DamageBuff buff;
  int connectionAmount = 0;
};

struct ChefAttackData {
  ScaleGroup growPercentage, buffTimer, chefTimer;
};

class ChefAttack : public AttackKind<ChefAttack> {
 public:
  ChefAttack(const BaseAttackData& b, const ChefAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void ToggleGrowBuff() {
    isGrowing = true;
    ++buffCounter;
  }
  void ResetChef() {
    isGrowing = false;
    buffCounter = 0;
  }
  float ChefTimerValue() const { return chefTimerValue; }
  float BuffTimerValue() const { return buffTimerValue; }
  ChefAttackData data;
  int growPercentageValue = 0;
  float chefTimerValue = 0, buffTimerValue = 0;
  int buffCounter = 0;
  bool isGrowing = false;
};

struct FastOrFuriousAttackData {
  ScaleGroup speedBuffValue, damageBuffValue;
};

class FastOrFuriousAttack : public AttackKind<FastOrFuriousAttack> {
 public:
  FastOrFuriousAttack(const BaseAttackData& b, const FastOrFuriousAttackData& d,
                      const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::SetDamage;
  // Odd merge levels trade damage for speed, even ones speed for damage.
  // The previous shift is taken back first, so a repeated call with the
  // same levels leaves the buffs (and the damage) where they were.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  FastOrFuriousAttackData data;
  int speedBuff = 0, damageBuff = 0;
  float damageBuffCache = 0, speedBuffCache = 0;
  // The shift now applied to the manager's buffs.
  float appliedDamageShift = 0, appliedSpeedShift = 0;
};

struct HoarderAttackData {
  float rootValueDividerVal = 0, logarithmBaseValue = 0;
  float upgradeIncrease = 0, upgradeType = 0, powerpUpIncrease = 0, powerUpType = 0;
};

class HoarderAttack : public AttackKind<HoarderAttack> {
 public:
  HoarderAttack(const BaseAttackData& b, const HoarderAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), _hoarderData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  // The mana terms; a term that would divide by zero (root 0, base 1) or is
  // otherwise undefined adds 0.
  float ManaBonus(float mana) const;
  HoarderAttackData _hoarderData;
  float percentageAddition = 0;
};

}  // namespace battle::abilities
