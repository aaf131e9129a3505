// The attack kinds whose hit reaches more than the struck enemy: splash,
// chain, paladin, dwarves, blackjack and ranked officer. Each shoots like
// the plain attack; its hit first walks the unit's effects (a one-shot that
// rolls against an ordinary enemy replaces the damage of the whole hit),
// then hurts the struck enemy and the enemies around it (or, for the chain,
// the front of the target list). The i-th secondary enemy takes the i-th
// synchronised splash critical flag, so server and clients agree.
#pragma once

#include <span>
#include <vector>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/hit_effects.h"

namespace battle::abilities {

// Shared hit steps of the area kinds.
class AreaHit {
 public:
  static constexpr int MAX_TARGETS = 30;
  static constexpr int CRITICAL_FLAGS = 8;  // the flags travel as one byte per tower

  // Walks the effects; returns the one-shot effect chosen, or null.
  // `effectDamage` goes to the effects that are not one-shots.
  static InstaKillEffect* OneShotPrePass(BaseAttack& a, EnemyTarget& enemy, float effectDamage);
  static void ApplyOneShot(BaseAttack& a, EnemyTarget& enemy, InstaKillEffect& chosen,
                           float effectDamage);
  // The health taken; when not hacked the damage goes to the hero statistics.
  static int PlainHit(BaseAttack& a, EnemyTarget& enemy, int damage, bool isCritical, int tower,
                      float hackHitChance);
  // The enemies within `radius` of the struck one, the struck one left out,
  // at most MAX_TARGETS, into `out` (each hit gives its own room).
  static void Secondaries(const BaseAttack& a, EnemyTarget& struck, float radius, TargetList& out);
  static bool SecondaryCritical(const BaseAttack& a, int tower, size_t i);
  // The latest spawned first, by the id's size: one side numbers its enemies
  // up from 1, the other down from -1, so a plain order of the ids would
  // put them the other way round on one side (and hand the i-th critical
  // outcome to a different enemy there).
  static void LatestFirst(std::span<EnemyTarget*> enemies);
  // The struck enemy's part: the chosen one-shot, or the plain hit; false
  // when the plain hit gave less than 1.
  static bool HitStruck(BaseAttack& a, EnemyTarget& enemy, InstaKillEffect* oneShot, float oneShotDamage,
                        int damage, bool isCritical, int tower, float hackHitChance);
  // Each secondary in order: the one-shot, or `damage` with its critical flag.
  static void HitSecondaries(BaseAttack& a, std::span<EnemyTarget* const> around, InstaKillEffect* oneShot,
                             float oneShotDamage, int damage, int tower, float hackHitChance);
};

struct SplashAttackData {
  ScaleGroup percentage;
};

class SplashAttack : public AttackKind<SplashAttack> {
 public:
  static constexpr float RADIUS = 1.0f;
  SplashAttack(const BaseAttackData& b, const SplashAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), splashData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // Splashed enemies are taken highest enemy id first.
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;

  SplashAttackData splashData;
  float currentSplashPercentage = 0;
};

struct ChainAttackData {
  ScaleGroup chainDamage;
  float numberOfChainTargets = 0;
  std::vector<float> chainDamagePercentages;
  platform::Result<void> Validate() const;
};

class ChainAttack : public AttackKind<ChainAttack> {
 public:
  ChainAttack(const BaseAttackData& b, const ChainAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), chainData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  // The front targets of the list take falling shares; false when the first
  // takes nothing (no lightning then).
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  const ChainAttackData& ChainData() const { return chainData; }

  ChainAttackData chainData;
  int currentChainDamage = 0;
  // The points of the last chain, for the lightning.
  std::vector<platform::Vector3> targetList;
};

struct PaladinAttackData {
  ScaleGroup buffValue, duration;
};

class PaladinAttack : public AttackKind<PaladinAttack> {
 public:
  static constexpr float RADIUS = 1.25f;
  static constexpr float HACK_HIT_CHANCE = 80;
  PaladinAttack(const BaseAttackData& b, const SplashAttackData& s, const PaladinAttackData& d,
                const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d), splashData(s) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetEnrageActive(bool active) { isEnraged = active; }
  bool IsEnraged() const { return isEnraged; }
  float Duration() const { return currentDuration; }

  PaladinAttackData data;
  SplashAttackData splashData;
  int currentSplashValue = 0;
  float currentBuffValue = 0, currentDuration = 0;
  bool isEnraged = false;
};

struct DwarfAttackData {
  ScaleGroup speedBuffValue;
  float splashDamageBuffValue = 0;
};

class DwarfAttack : public AttackKind<DwarfAttack> {
 public:
  static constexpr float RADIUS = 1.25f;
  DwarfAttack(const BaseAttackData& b, const DwarfAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), data(d), splashDamageBuffValue(d.splashDamageBuffValue) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  // Sets the attack's own interval; the unit's is not written.
  void SetEnrageActive(bool active, bool isAwakened, float extraSplashValue);
  const DwarfAttackData& DwarfData() const { return data; }

  DwarfAttackData data;
  float splashDamageBuffValue = 0, speedBuffValue = 0, defaultAttackInterval = 0;
  bool areDwarvesEnraged = false, areDwarvesAwakened = false;
  float ExtraSplashValue = 0;

 private:
  float EnragedInterval() const;
};

struct BlackjackAttackData {
  float damageIncreasePerStar = 0, damageBuffAtMaxStar = 0;
  float damageIncreaseStarPowerupValue = 0, damageIncreaseStarUpgradeValue = 0;
};

class BlackjackAttack : public AttackKind<BlackjackAttack> {
 public:
  static constexpr float RADIUS = 1.25f;
  BlackjackAttack(const BaseAttackData& b, const BlackjackAttackData& d,
                  const AbilityContext* c = nullptr)
      : AttackKind(b, c),
        data(d),
        damageIncreasePerStar(d.damageIncreasePerStar),
        damageIncreaseStarUpgradeValue(d.damageIncreaseStarUpgradeValue),
        damageIncreaseStarPowerupValue(d.damageIncreaseStarPowerupValue),
        BlackJackDamageBuff(d.damageBuffAtMaxStar) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;
  void SetAbilityData(bool isSecondAbilityActive, float secondAbilityValue) {
    isSecondAbilityEnabled = isSecondAbilityActive;
    abilitySplashDamageBuffValue = secondAbilityValue;
  }
  const BlackjackAttackData& BlackjackData() const { return data; }

  BlackjackAttackData data;
  int BlackjackStarCount = 0;
  bool AreBlackJacksEnraged = false;
  float damageIncreasePerStar = 0, damageIncreaseStarUpgradeValue = 0,
        damageIncreaseStarPowerupValue = 0, BlackJackDamageBuff = 0;
  bool isFirstAbilityEnabled = false, isSecondAbilityEnabled = false;
  float abilitySplashDamageBuffValue = 0;

 private:
  int StarDamage(float damageBuff) const;
};

class RankedOfficerAttack : public AttackKind<RankedOfficerAttack> {
 public:
  static constexpr float RADIUS = 1.25f;
  // The merge levels from which each part is on.
  static constexpr int STUN_MERGE_LEVEL = 3, ONESHOT_MERGE_LEVEL = 4, SPLASH_MERGE_LEVEL = 5;

  RankedOfficerAttack(const BaseAttackData& b, const InstaKillEffect& e,
                      const StunAttackData& d, const AbilityContext* c = nullptr)
      : AttackKind(b, c), effect(e), stunData(d) {}
  using BaseAttack::Damage;
  using BaseAttack::SetDamage;
  // Also switches the stun, one-shot and splash on by the merge level.
  void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, units::Unit* unit) override;
  bool Damage(EnemyTarget& enemy, bool isCritical, int tower, bool isSpecialShot) override;

  InstaKillEffect effect;
  StunAttackData stunData;
  float stunChance = 0, stunDuration = 0, stunStackDurationDecrease = 0;
  bool isOneshotEnabled = false, isStunEnabled = false, isSplashEnabled = false;
  bool isFirstAbilityEnabled = false, isSecondAbilityEnabled = false;
  float firstAbilityValue = 0, secondAbilityValue = 0;

 private:
  void OwnEffects(EnemyTarget& enemy);
};

}  // namespace battle::abilities
