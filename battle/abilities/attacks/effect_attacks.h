// The attack kinds that put a status on the enemy besides (or instead of)
// damage: stun by chance, slow (or, as a blizzard unit, a timed slow of the
// whole path), fear bomb, one-shot, execution, poison, raised damage taken
// and mana leech. Each shoots like the plain attack and changes only its
// values and its hit. The effect object each one carries is its own copy,
// so a bullet's copy of the attack keeps the values of its shot.
#pragma once

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/hit_effects.h"

namespace battle::abilities {

class StunAttack : public AttackKind<StunAttack> {
 public:
  StunAttack(const BaseAttackData& b, const StunAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), stunData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The stun draw first, then the plain hit; returns the hit's result.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;

  StunAttackData stunData;
  float stunChance = 0, stunDuration = 0, stunStackDurationDecrease = 0;
};

class SlowAttack : public AttackKind<SlowAttack> {
 public:
  SlowAttack(const BaseAttackData& b, const SlowEffect& effect, const AbilityContext* c = nullptr)
      : AttackKind(b, c), slowEffect(effect), isBlizzardUnit(effect.data.slowInterval.value > 0) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // A blizzard unit never slows by hit.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  // The board's blizzard timer: slows every enemy of the side by the
  // unscaled values; with the awakening, one draw decides a freeze of all.
  void CastBlizzard(bool isAwakened, float chance, float stunDuration);

  SlowEffect slowEffect;
  bool isBlizzardUnit = false;
  float slowInterval = 0;
};

class FearAttack : public AttackKind<FearAttack> {
 public:
  static constexpr float FEAR_RADIUS = 2.0f;
  static constexpr int FEAR_MAX_TARGETS = 150;

  FearAttack(const BaseAttackData& b, const FearEffect& e, const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // After a landed hit, a charged bomb frightens (or speeds up) every enemy
  // near the struck one, the struck one included, on one success draw.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  void ReadyFearAttack() { fearAttackReady = true; }
  const FearEffectData& FearData() const { return effect.data; }

  FearEffect effect;
  bool fearAttackReady = false;
};

class InstaKillAttack : public AttackKind<InstaKillAttack> {
 public:
  InstaKillAttack(const BaseAttackData& b, const InstaKillEffect& e, const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  const InstaKillEffect& InstaEffect() const { return effect; }

  InstaKillEffect effect;
};

struct ExecutionAttackData {
  ScaleGroup executionPercentage;
  platform::Result<void> Validate() const {
    return CheckStrict(executionPercentage, "executionPercentage");
  }
};

class ExecutionAttack : public AttackKind<ExecutionAttack> {
 public:
  ExecutionAttack(const BaseAttackData& b, const ExecutionAttackData& d,
                  const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // An executed enemy takes neither damage nor effects; that counts as landed.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;
  const ExecutionAttackData& GetExecutionAttackData() const { return data; }

  ExecutionAttackData data;
  float executionPercentage = 0;
};

class PoisonAttack : public AttackKind<PoisonAttack> {
 public:
  PoisonAttack(const BaseAttackData& b, const PoisonEffect& e, const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  // The dot damage is the effect's share of the new current damage.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;

  PoisonEffect effect;
};

class BoneBreakerAttack : public AttackKind<BoneBreakerAttack> {
 public:
  BoneBreakerAttack(const BaseAttackData& b, const IncreasedDamageTakenEffect& e,
                    const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;

  IncreasedDamageTakenEffect effect;
};

class ManaLeechAttack : public AttackKind<ManaLeechAttack> {
 public:
  ManaLeechAttack(const BaseAttackData& b, const GenerateManaEffect& e,
                  const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The mana effect comes first and applies even when the hit gives nothing.
  bool Damage(EnemyTarget& enemy, bool isCritical, int damageDealerTowerIndex,
              bool isSpecialShot) override;

  GenerateManaEffect effect;
};

}  // namespace battle::abilities
