// The ordinary enemies: TrashEnemy (every non-boss enemy: fear, merging into
// the boss at wave end) and its kinds Monster (the mob), FastMonster (small
// and fast, never executed) and MiniBoss (costs two lives, resists half the
// execution threshold, and in its graveyard form ignores every status).
#pragma once

#include <vector>

#include "battle/enemies/enemy.h"

namespace battle::enemies {

class TrashEnemy : public Enemy {
 public:
  using Enemy::Enemy;
  void FearEffect(float duration) override;
  bool BossMerge() override;

 protected:
  platform::tween::Tween fearTween;
};

class Monster final : public TrashEnemy {
 public:
  using TrashEnemy::TrashEnemy;
  Kind kind() const override { return Kind::Monster; }
  bool Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction& action) override;
  bool Finish() override;
};

class FastMonster final : public TrashEnemy {
 public:
  using TrashEnemy::TrashEnemy;
  Kind kind() const override { return Kind::FastMonster; }
  void FollowPath() override;
  bool Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction& action) override;
  bool Finish() override;
  bool CheckExecutionEffect(float, const std::string&, int) override { return false; }
};

// A unit a miniboss can freeze by touching it.
class FreezableUnit {
 public:
  virtual ~FreezableUnit() = default;
  virtual bool IsFrozen() const = 0;
  virtual void SetUnitFrozenServer(bool frozen, bool isBoss) = 0;
  virtual void DisablePeacemakerShieldOnServerAndClient() = 0;
};

class MiniBoss final : public TrashEnemy {
 public:
  using TrashEnemy::TrashEnemy;
  Kind kind() const override { return Kind::MiniBoss; }
  bool ResistsEffects() const override { return IsGraveyardMiniboss; }

  bool IsGraveyardMiniboss = false;

  void FollowPath() override;
  void SetTrojanMiniBoss(bool isTrojanEnemy, bool isCoop, float spawnPos);
  // The modified look and unit freezing: PvP, not trojan, an arena with
  // modifiers, wave 3 or later.
  bool ModifiedMiniBossCondition() const;
  void OnUnitContactStay(FreezableUnit& unit);
  void OnUnitContactExit(FreezableUnit& unit);
  void ReleaseFrozenUnits();

  bool Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction& action) override;
  bool Finish() override;
  void Recycle() override;
  bool CheckExecutionEffect(float p, const std::string& name, int userIndex) override;
  int ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                      float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) override;
  int BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked,
                  float partialHackValue, float partialHackChance, bool isCritical, int towerIndex) override;
  int NukeDukeAwakenAttack(float currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                           float partialHackValue, float partialHackChance, bool sendDamageToClient, bool isCritical,
                           int towerIndex, int specialHackValue) override;
  void PoisonEffect(int damage, int userIndex, bool isHacked, int towerIndex, const std::string& unitName,
                    float interval, float partialHackValue, float hackHitChance) override;
  void SlowEffect(float percentage, int maxStackAmount) override;
  void GetMagneted(float slowPercentage) override;
  void SlowdownEffect(float duration, float percentage) override;
  void GetStunnedForDuration(int userIndex, float duration, bool isPirateStun, const std::string& name) override;
  void GetBlockedForDuration(int userIndex, float duration, const std::string& name, bool isStun,
                             core::BlockSource blockedBy) override;
  void IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName, float p) override;
  void StoneEffect(int userIndex, const std::string& heroName, float duration, float percentageDamage) override;
  int GetCurrentStunStack(bool isTargetingCall) const override;
  float GetIncreasedDamageTakenPercentage(bool isTargetingCall) const override;

  const std::vector<FreezableUnit*>& FrozenUnits() const { return frozenUnits; }
  void OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& args) override;

 private:
  std::vector<FreezableUnit*> frozenUnits;
};

}  // namespace battle::enemies
