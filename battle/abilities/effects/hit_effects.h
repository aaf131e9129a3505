// Hit effects: a unit kind's effect values for the unit's levels and, for
// some kinds, what a hit does to the enemy. Values are recomputed from the
// record on every SetEffect, so repeated calls never accumulate. Strictly
// scaled groups are checked when the record is loaded (Validate); the fear
// values, the mana amount and the effect intervals use their own lenient
// rules.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/level_scaling.h"
#include "battle/units/unit_model.h"

namespace battle::abilities {

// The ability layer's effect: a hit effect with the match services it acts
// through.
class Effect : public units::Effect {
 public:
  // `enemy` was hit by a unit of player `userIndex` and kind name `unitName`;
  // `isHacked` / `partialHackValue` are that unit's hack state and
  // `effectDamage` an effect damage given by the attack.
  virtual void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName,
                             bool isHacked, float partialHackValue, float effectDamage) {}
  // The kind's main integer value; 0 for kinds without one.
  virtual int SetEffectValue(int upgradeLevel, int mergeLevel, int powerUpLevel) { return 0; }

  void SetContext(const AbilityContext* c) { context_ = c; }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }

 private:
  const AbilityContext* context_ = nullptr;
};

// Records with one scaled value.
struct OneValueData {
  ScaleGroup value;
  platform::Result<void> Validate(std::string_view field) const { return CheckStrict(value, field); }
};
using StunEffectData = OneValueData;             // stunDuration
using InstaKillEffectData = OneValueData;        // killChance
using AssassinateEffectData = OneValueData;      // backFireChance
using MergeWithChanceEffectData = OneValueData;  // successChance
using MergeCooldownReductionData = OneValueData; // reductionAmount
using EffectProcChanceData = OneValueData;       // chance
using ToxinEffectData = OneValueData;            // damage
using TowerSlowEffectData = OneValueData;        // slowPercentage
using IncreasedDamageTakenData = OneValueData;   // increasedDamageTakenValue

struct FearEffectData {
  ScaleGroup effectDuration, successChane, speedUpValue, cooldown;
};
struct GenerateManaData {
  ScaleGroup manaGainAmount, interval;
};
struct GrowthEffectData {
  ScaleGroup chance, interval;
  platform::Result<void> Validate() const;
};
struct MagnetData {
  ScaleGroup slowPercentage, radius;
  platform::Result<void> Validate() const;
};
struct SwitcheroEffectData {
  ScaleGroup sleepTime, shieldTime;
  platform::Result<void> Validate() const;
};
struct VoodooWitchEffectData {
  ScaleGroup partialHackValue, probability;
  platform::Result<void> Validate() const;
};
struct SlowEffectData {
  ScaleGroup slowPercentage, maxStackAmount, slowInterval;
  platform::Result<void> Validate() const;
};
struct PoisonEffectData {
  ScaleGroup damageOverTime, interval;
  platform::Result<void> Validate() const;
};
// A stun by chance on a hit (the stun attack, the ranked officer's stun).
struct StunAttackData {
  ScaleGroup stunChance, stunDuration, stunStackDurationDecrease;
};

// Builds nothing on a hit; its duration comes from an all-zero record.
class StunEffect : public Effect {
 public:
  explicit StunEffect(const StunEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  StunEffectData data;
  float currentDuration = 0;
};

// The one-shot: a kill-stream draw against the chance, then the enemy's
// one-shot rule.
class InstaKillEffect : public Effect {
 public:
  explicit InstaKillEffect(const InstaKillEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  int SetEffectValue(int u, int m, int p) override;
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  void SetPomPomAbilityData(float radius, bool isApplier, bool firstAwaken, bool secondAwaken);
  float CurrentChance() const { return currentChance; }

  InstaKillEffectData data;
  float currentChance = 0;
  std::string applierUnitName;
  float pomPomExplosionRadius = 0;
  bool isPomPomFirstAwakenActive = false;
  bool isPomPomSecondAwakenActive = false;
  bool isApplierPomPom = false;
};

class AssassinationEffect : public Effect {
 public:
  explicit AssassinationEffect(const AssassinateEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float BackFireChance() const { return currentChance; }
  AssassinateEffectData data;
  float currentChance = 0;
};

class MergeWithChanceEffect : public Effect {
 public:
  explicit MergeWithChanceEffect(const MergeWithChanceEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float SuccessChance() const { return currentChance; }
  MergeWithChanceEffectData data;
  float currentChance = 0;
};

class MergeCooldownReductionEffect : public Effect {
 public:
  explicit MergeCooldownReductionEffect(const MergeCooldownReductionData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float CurrentReduceAmount() const { return currentReduceAmount; }
  MergeCooldownReductionData data;
  float currentReduceAmount = 0;
};

// Frightens the enemy when the burst's roll succeeded, else speeds it up.
class FearEffect : public Effect {
 public:
  explicit FearEffect(const FearEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  // One fear-stream draw for a whole burst.
  void CalculateSuccess(int userIndex);
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  float Cooldown() const { return currentCooldown; }

  FearEffectData data;
  float currentCooldown = 0, currentSuccessChance = 0, currentDuration = 0, currentSpeedUp = 0;
  bool isSuccessFull = false;
};

// Mana steal: the enemy's vampirism, then mana to the player (server only).
class GenerateManaEffect : public Effect {
 public:
  explicit GenerateManaEffect(const GenerateManaData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  int SetEffectValue(int u, int m, int p) override;
  float CalculateEffectInterval(int u, int m, int p) const;
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  int CurrentMana() const { return currentManaAmount; }
  float CurrentInterval() const { return currentInterval; }

  GenerateManaData data;
  int currentManaAmount = 0;
  float currentInterval = 0;

  // While the opponent steals: the amount shown as stolen from `amount`
  // made of which `gained` arrived (a co-op match shows the steal's share).
  static std::optional<int> StolenManaShown(const AbilityMatch& match, int userIndex, int amount,
                                            int gained);

 private:
  void SpawnStolenManaAmount(EnemyTarget& enemy, int userIndex, int manipulated);
};

class GrowthEffect : public Effect {
 public:
  explicit GrowthEffect(const GrowthEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float CalculateEffectInterval(int u, int m, int p) const;
  float CurrentChance() const { return currentChance; }
  float CurrentInterval() const { return currentInterval; }
  GrowthEffectData data;
  float currentChance = 0, currentInterval = 0;
};

// Holds its record; nothing reads or applies it.
class ProcWithChanceEffect : public Effect {
 public:
  explicit ProcWithChanceEffect(const EffectProcChanceData& d) : data(d) {}
  EffectProcChanceData data;
};

class MagnetEffect : public Effect {
 public:
  explicit MagnetEffect(const MagnetData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float CurrentRadius() const { return currentRadius; }
  float CurrentSlowPercentage() const { return currentSlowPercentage; }
  MagnetData data;
  float currentRadius = 0, currentSlowPercentage = 0;
};

class ToxinEffect : public Effect {
 public:
  explicit ToxinEffect(const ToxinEffectData& d) : _effectData(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float ToxinDamage() const { return toxinDamage; }
  ToxinEffectData _effectData;
  float toxinDamage = 0;
};

// Holds its record; nothing reads or applies it.
class OpponentTowerSlowEffect : public Effect {
 public:
  explicit OpponentTowerSlowEffect(const TowerSlowEffectData& d) : data(d) {}
  TowerSlowEffectData data;
  float currentSlowPercantage = 0;
};

class SwitcheroEffect : public Effect {
 public:
  explicit SwitcheroEffect(const SwitcheroEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float SleepTime() const { return currentSleepTime; }
  float ShieldTime() const { return currentShieldTime; }
  SwitcheroEffectData data;
  float currentSleepTime = 0, currentShieldTime = 0;
};

class VoodooWitchEffect : public Effect {
 public:
  explicit VoodooWitchEffect(const VoodooWitchEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  float PartialHackValue() const { return partialHackValue; }
  float HackHitChance() const { return hackHitChance; }
  VoodooWitchEffectData data;
  float partialHackValue = 0, hackHitChance = 0;
};

// Slows the enemy (server only).
class SlowEffect : public Effect {
 public:
  explicit SlowEffect(const SlowEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  int SetEffectValue(int u, int m, int p) override;
  int SetMaxStack(int u, int m, int p);
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  const SlowEffectData& SlowData() const { return data; }
  SlowEffectData data;
  int currentSlowPercentage = 0, currentMaxStack = 0;
};

class IncreasedDamageTakenEffect : public Effect {
 public:
  explicit IncreasedDamageTakenEffect(const IncreasedDamageTakenData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  IncreasedDamageTakenData data;
  float increasedDamageValue = 0;
};

// Poison ticks every second for a share of the attack's damage (server only).
class PoisonEffect : public Effect {
 public:
  explicit PoisonEffect(const PoisonEffectData& d) : data(d) {}
  void SetEffect(int u, int m, int p, float extra) override;
  int SetEffectValue(int u, int m, int p) override;
  void ApplyEffectTo(EnemyTarget& enemy, int userIndex, const std::string& unitName, bool isHacked,
                     float partialHackValue, float effectDamage) override;
  void SetPoisonDamageDealerTowerIndex(int t) { poisonDamageDealerTowerIndex = t; }
  void SetPoisonDamageDealerHackChance(float c) { poisonDamageDealerHackChance = c; }
  void SetCurrentDotDamage(int currentDamage);
  int SetDotInterval(int u, int m, int p) const;
  const PoisonEffectData& PoisonData() const { return data; }

  PoisonEffectData data;
  int currentDotPercentage = 0, currentDotDamage = 0, poisonDamageDealerTowerIndex = 0;
  float poisonDamageDealerHackChance = 0, currentDotInterval = 0;
};

}  // namespace battle::abilities
