// The ordinary enemies: TrashEnemy (every non-boss enemy: fear, merging into
// the boss at wave end) and its kinds Monster (the mob), FastMonster (small
// and fast, never executed) and MiniBoss (costs two lives, resists half the
// execution threshold, and in its graveyard form ignores every status).
#pragma once

#include <vector>

#include "battle/enemies/enemy.h"
#include "platform/engine/behaviour.h"
#include "platform/physics/collider.h"

namespace battle::enemies {

class TrashEnemy : public Enemy {
 public:
  using Enemy::Enemy;
  void FearEffect(float duration) override;
  bool BossMerge() override;

 protected:
  void EndLifeTimers() override;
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

// A unit whose arena speed buff a miniboss takes away when it goes (the
// match's miniboss speed buff).
class ArenaSpeedBuffedUnit {
 public:
  virtual ~ArenaSpeedBuffedUnit() = default;
  virtual bool IsArenaSpeedBuffed() const = 0;
  virtual bool IsArenaSpeedDebuffed() const = 0;
  virtual void ClearArenaSpeedFlags() = 0;
  virtual void SetSpeedBuffEffectActive(bool active) = 0;
  virtual void SetSpeedDebuffEffectActive(bool active) = 0;
  // Server: removes the match's miniboss speed buff from the unit.
  virtual void RemoveMiniBossSpeedBuff() = 0;
  // Server: tells the clients the unit's arena speed buff changed.
  virtual void ReportArenaSpeedBuff(bool active) = 0;
};

// The miniboss's collider touches unit colliders (layers 3 and 12); the unit
// is found as a FreezableUnit on the touching collider's object or a parent.
class MiniBoss final : public TrashEnemy, public platform::physics::ITriggerListener {
 public:
  using TrashEnemy::TrashEnemy;
  Kind kind() const override { return Kind::MiniBoss; }
  bool ResistsEffects() const override { return IsGraveyardMiniboss; }

  bool IsGraveyardMiniboss = false;

  void FollowPath() override;
  // The modified miniboss shows its freeze aura.
  void Enable();
  void SetTrojanMiniBoss(bool isTrojanEnemy, bool isCoop, float spawnPos);
  // A co-op trojan that enters beyond the halfway point is the partner's
  // target at once.
  void TrojanMiniBossCoopHalfwayCallback(float tweenPosition) {
    if (tweenPosition >= COOP_HALFWAY_POSITION) PassedHalfway();
  }
  // The modified look and unit freezing: PvP, not trojan, an arena with
  // modifiers, wave 3 or later.
  bool ModifiedMiniBossCondition() const;
  void OnUnitContactStay(FreezableUnit& unit);
  void OnUnitContactExit(FreezableUnit& unit);
  void ReleaseFrozenUnits();
  void OnTriggerStay(platform::physics::Collider& other) override;
  void OnTriggerExit(platform::physics::Collider& other) override;

  // The aura looks of the modified miniboss.
  bool freezeAura = false;
  bool speedAura = false;
  // Units buffed while this miniboss walks (filled by the arena rule that
  // gives the buff); emptied when the miniboss goes.
  void AddSpeedBuffedUnit(ArenaSpeedBuffedUnit& unit) { speedBuffedUnits.push_back(&unit); }
  const std::vector<ArenaSpeedBuffedUnit*>& SpeedBuffedUnits() const { return speedBuffedUnits; }
  // True while the miniboss speed modifier is in force and no unit is listed;
  // otherwise the speed aura goes off.
  bool CheckModifierAndReturn();
  // Server: strips the listed units' arena speed buffs and tells the clients.
  void RemoveSpeedBuffFromUnits();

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
  // The freeze aura's own trigger (on a child object, see FreezeAuraContact):
  // on while the aura is, so it touches nothing the rest of the time.
  void SetFreezeAuraCollider(platform::physics::Collider* collider);
  void OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& args) override;

 private:
  static bool IsUnitLayer(int layer);
  void StripSpeedBuffs(bool onServer);

  std::vector<FreezableUnit*> frozenUnits;
  platform::physics::Collider* freezeAuraCollider_ = nullptr;
  void ShowFreezeAura(bool on);
  std::vector<ArenaSpeedBuffedUnit*> speedBuffedUnits;
};

// The mini boss's freeze aura: a trigger on a child object whose unit
// contacts the mini boss handles as its own.
class FreezeAuraContact final : public platform::engine::Behaviour, public platform::physics::ITriggerListener {
 public:
  explicit FreezeAuraContact(MiniBoss* miniBoss) : miniBoss_(miniBoss) {}
  void OnTriggerStay(platform::physics::Collider& other) override {
    if (miniBoss_) miniBoss_->OnTriggerStay(other);
  }
  void OnTriggerExit(platform::physics::Collider& other) override {
    if (miniBoss_) miniBoss_->OnTriggerExit(other);
  }

 private:
  MiniBoss* miniBoss_;
};

}  // namespace battle::enemies
