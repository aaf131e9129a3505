// The attack kinds that mostly carry values for abilities on their own
// clock: the mana generator (makes mana instead of shooting), the
// puppeteer (the health and mana of the enemies it sends), the transformer
// (its cooldown; it never shoots) and the werewolf (its rage timing and
// speed buff). The board's timers read the values.
#pragma once

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/hit_effects.h"

namespace battle::abilities {

class GenerateManaAttack : public AttackKind<GenerateManaAttack> {
 public:
  GenerateManaAttack(const BaseAttackData& b, const GenerateManaData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), manaData(d) {}
  using BaseAttack::SetDamage;
  // The interval is the record's own, not divided by any speed buff.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // Server: adds the mana and shows it (or the stolen part); never an enemy.
  EnemyTarget* Attack(platform::Vector3 spawnPosition, int modelIndex, units::Unit* attackingUnit,
                      bool isCritical, int towerIndex, int subState) override;
  const GenerateManaData& ManaData() const { return manaData; }
  GenerateManaData manaData;
  int currentAmount = 0;
};

struct PupeteerAttackData {
  ScaleGroup manaFactor, enemyHealthVal;
  platform::Result<void> Validate() const { return CheckStrict(manaFactor, "manaFactor"); }
};

class PupeteerAttack : public AttackKind<PupeteerAttack> {
 public:
  PupeteerAttack(const BaseAttackData& b, const PupeteerAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  float HealthBuff() const { return healthBuff; }
  float ManaGainFactor() const { return manaGainFactor; }
  PupeteerAttackData data;
  float healthBuff = 0, manaGainFactor = 0;
};

struct TransformerAttackData {
  ScaleGroup cooldown;
};

class TransformerAttack : public AttackKind<TransformerAttack> {
 public:
  TransformerAttack(const BaseAttackData& b, const TransformerAttackData& d,
                    const AbilityContext* c = nullptr)
      : AttackKind(b, c), _data(d) {}
  using BaseAttack::SetDamage;
  // Only the cooldown; the interval and damage stay as they are.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  EnemyTarget* Attack(platform::Vector3, int, units::Unit*, bool, int, int) override { return nullptr; }
  float CurrentCooldown() const { return _currentCooldown; }
  TransformerAttackData _data;
  float _currentCooldown = 0;
};

struct WereWolfAttackData {
  ScaleGroup duration, buffInterval, buffValue;
  platform::Result<void> Validate() const;
};

class WereWolfAttack : public AttackKind<WereWolfAttack> {
 public:
  WereWolfAttack(const BaseAttackData& b, const WereWolfAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d) {}
  using BaseAttack::SetDamage;
  // Adds the rage's speed buff once when a rage starts and takes it off
  // once when it ends, then the plain interval and damage.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  const WereWolfAttackData& WWData() const { return data; }
  float BuffDuration() const { return buffDuration; }
  float BuffInterval() const { return buffInterval; }
  WereWolfAttackData data;
  float buffDuration = 0, buffValue = 0, buffInterval = 0, defaultAttackInterval = 0;
  bool isEnraged = false, isAlreadyEnraged = false;
};

}  // namespace battle::abilities
