// Buffs: values one unit (or a hero, a modifier or a co-op partner) puts on
// another unit: damage and speed percentages, protection, and composites of
// these. A buff scales its numbers with the applier's levels (strictly: the
// records are checked at load) and does nothing by itself; the receiving
// unit's BuffsAndEffectsManager applies its percentages.
#pragma once

#include <memory>

#include "battle/abilities/level_scaling.h"
#include "battle/units/stun_buff.h"
#include "battle/units/unit_model.h"

namespace battle::abilities {

// value, value type, then the six step fields.
struct DamageBuffData {
  float damageBuffValue = 0;
  float damageBuffType = 0;
  float damageBuffUpgradeIncrease = 0;
  float damageBuffUpgradeType = 0;
  float damageBuffPowerUpIncrease = 0;
  float damageBuffPowerUpType = 0;
  float damageBuffMergeIncrease = 0;
  float damageBuffMergeType = 0;

  ScaleGroup Group() const {
    return {damageBuffValue, damageBuffUpgradeIncrease, damageBuffUpgradeType,
            damageBuffPowerUpIncrease, damageBuffPowerUpType, damageBuffMergeIncrease,
            damageBuffMergeType};
  }
  // Step types and the value type (0 to 2) must be known.
  platform::Result<void> Validate() const;
};

struct SpeedBuffData {
  float speedBuffValue = 0;
  float speedBuffType = 0;
  float speedBuffUpgradeIncrease = 0;
  float speedBuffUpgradeType = 0;
  float speedBuffPowerUpIncrease = 0;
  float speedBuffPowerUpType = 0;
  float speedBuffMergeIncrease = 0;
  float speedBuffMergeType = 0;

  ScaleGroup Group() const {
    return {speedBuffValue, speedBuffUpgradeIncrease, speedBuffUpgradeType,
            speedBuffPowerUpIncrease, speedBuffPowerUpType, speedBuffMergeIncrease,
            speedBuffMergeType};
  }
  platform::Result<void> Validate() const;
};

struct NurseBuffData {
  float bothChance = 0;
  float upgradeIncrease = 0;
  float upgradeType = 0;
  float powerUpIncrease = 0;
  float powerUpType = 0;
  float mergeIncrease = 0;
  float mergeType = 0;

  ScaleGroup Group() const {
    return {bothChance, upgradeIncrease, upgradeType, powerUpIncrease, powerUpType, mergeIncrease,
            mergeType};
  }
};

using units::Buff;
using units::StunBuffData;

class DamageBuff : public Buff {
 public:
  explicit DamageBuff(const DamageBuffData& d) : data(d) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  // Type 0: 0; 1: the percentage; 2: that percentage of currentValue.
  float GetBuffedValue(float currentValue) const override;
  float GetBuffValue() const { return currentDamageBuff; }

  DamageBuffData data;
  float currentDamageBuff = 0;
};

class SpeedBuff : public Buff {
 public:
  explicit SpeedBuff(const SpeedBuffData& d) : data(d) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  float GetBuffedValue(float currentValue) const override { return currentSpeedBuff; }
  float GetBuffValue() const { return currentSpeedBuff; }

  SpeedBuffData data;
  float currentSpeedBuff = 0;
};

// Damage per connected unit of the applier's group.
class BandOfBrothersBuff : public DamageBuff {
 public:
  explicit BandOfBrothersBuff(const DamageBuffData& d) : DamageBuff(d) {}
  float GetBuffedValue(float currentValue, int connectionAmount) const {
    return currentDamageBuff * static_cast<float>(connectionAmount) / 100.0f * currentValue;
  }
  using DamageBuff::GetBuffedValue;
};

class DamageAndSpeedBuff : public Buff {
 public:
  DamageAndSpeedBuff(std::shared_ptr<DamageBuff> d, std::shared_ptr<SpeedBuff> s)
      : damageBuff(std::move(d)), speedBuff(std::move(s)) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  void SetApplierId(int userIndex, int towerIndex) override;

  std::shared_ptr<DamageBuff> damageBuff;
  std::shared_ptr<SpeedBuff> speedBuff;
};

class ProtectionBuff : public Buff {};

// The Clock's slow; `MergeLevel` is the applying Clock's merge level.
class ClockBuff : public Buff {
 public:
  explicit ClockBuff(std::shared_ptr<SpeedBuff> s) : speedBuff(std::move(s)) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  float GetBuffedValue(float currentValue) const override { return GetClockBuff(); }
  void SetApplierId(int userIndex, int towerIndex) override;
  float GetClockBuff() const { return speedBuff ? speedBuff->currentSpeedBuff : 0; }
  void SetMergeLevel(int level) { MergeLevel = level; }

  std::shared_ptr<SpeedBuff> speedBuff;
  int MergeLevel = 0;
};

class NurseBuff : public Buff {
 public:
  NurseBuff(const NurseBuffData& d, std::shared_ptr<DamageBuff> dmg, std::shared_ptr<SpeedBuff> spd)
      : data(d), damageBuff(std::move(dmg)), speedBuff(std::move(spd)) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  void SetApplierId(int userIndex, int towerIndex) override;
  float CurrentChance() const { return currentChance; }
  float GetDamageBuffedValue(float v) const { return damageBuff ? damageBuff->GetBuffedValue(v) : 0; }
  float GetDamageBuffValue() const { return damageBuff ? damageBuff->currentDamageBuff : 0; }
  float GetSpeedBuffedValue(float v) const { return speedBuff ? speedBuff->GetBuffedValue(v) : 0; }
  float GetSpeedBuffValue() const { return speedBuff ? speedBuff->currentSpeedBuff : 0; }

  NurseBuffData data;
  float currentChance = 0;
  std::shared_ptr<DamageBuff> damageBuff;
  std::shared_ptr<SpeedBuff> speedBuff;
  bool isSpeed = false;
  bool isDamage = false;
  bool isBoth = false;
};

// A buff with one damage part.
class DamagePartBuff : public Buff {
 public:
  explicit DamagePartBuff(std::shared_ptr<DamageBuff> d) : damageBuff(std::move(d)) {}
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  void SetApplierId(int userIndex, int towerIndex) override;
  float GetBuffedValue(float currentValue) const override;
  float Percentage() const { return damageBuff ? damageBuff->currentDamageBuff : 0; }

  std::shared_ptr<DamageBuff> damageBuff;
};

class ChameleonBuff : public DamagePartBuff {
 public:
  using DamagePartBuff::DamagePartBuff;
};

class MentorBuff : public DamagePartBuff {
 public:
  using DamagePartBuff::DamagePartBuff;
};

// A co-op Voodoo Witch's damage share: the same at every level.
class VoodooWitchCoOpBuff : public DamagePartBuff {
 public:
  explicit VoodooWitchCoOpBuff(float partialHackValue);
};

// A co-op Baba Yaga's speed share: the same at every level.
class BabaYagaCoOpBuff : public Buff {
 public:
  explicit BabaYagaCoOpBuff(float speedBuffValue);
  void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) override;
  void SetApplierId(int userIndex, int towerIndex) override;
  float GetBuffedValue(float currentValue) const override { return Percentage(); }
  float Percentage() const { return speedBuff ? speedBuff->currentSpeedBuff : 0; }

  std::shared_ptr<SpeedBuff> speedBuff;
};

// A stunning slot's numbers.
class StunBuff : public Buff {
 public:
  explicit StunBuff(const StunBuffData& d) : data(d) {}
  StunBuffData data;
};

}  // namespace battle::abilities
