// The match's real enemies and target lists as the ability layer sees them.
// An EnemyAdapter follows one life of a pooled enemy: once that enemy dies,
// finishes, is cleared or comes back from its pool under a new id, the
// adapter reports it dead for good, so a bullet or a targeter holding it
// never lands on the enemy's next life. ActiveTargetsAdapter answers every
// targeting query from the enemies' ActiveTargets and hands out one adapter
// per enemy life; an adapter of an ended life is given to a new one once
// nothing can reach it (see Wrap), so the adapters stay about as many as
// the enemies in play.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/targets/held_target.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/ref.h"

namespace battle::abilities {

class EnemyAdapter final : public EnemyTarget {
 public:
  explicit EnemyAdapter(enemies::Enemy& enemy);

  // The enemy while this life lasts, else null.
  enemies::Enemy* enemy() const {
    enemies::Enemy* e = enemy_.get();
    return e && e->IsAlive && e->EnemyID() == id_ ? e : nullptr;
  }

  int16_t EnemyID() const override { return id_; }
  bool IsAlive() const override { return enemy() != nullptr; }
  platform::Vector3 Position() const override;
  int UpdateHealth(const HitInfo& hit) override;
  void FearEffect(float duration) override;
  void SpeedupEffect(float duration, float speedUp) override;
  void SlowEffect(int slowPercentage, int maxStack) override;
  void PoisonEffect(int dotDamage, int userIndex, bool isHacked, int towerIndex,
                    const std::string& unitName, float tickSeconds, float partialHackValue,
                    float hackChance) override;
  void OneShotEffect(const std::string& name, int userIndex, const InstaKillEffect* effect,
                     bool isHacked, float partialHackValue, float effectDamage) override;
  bool VampirismEffect(float interval) override;
  void IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName,
                                      float value) override;
  void RpcSpawnManaEffect(int amount, bool isSteal, int userIndex) override;
  int GetCurrentStunStack() const override;
  void GetStunnedForDuration(int userIndex, float duration, bool isPirateStun,
                             const std::string& blockerName) override;
  void GetFrozenForDuration(int userIndex, float duration, bool isPirateStun,
                            const std::string& blockerName) override;
  bool CheckExecutionEffect(float executionPercentage, const std::string& name,
                            int userIndex) override;
  void CactivistEffect(int damage, int userIndex, bool isHacked, int towerIndex, const std::string& unitName,
                       float interval, float partialHackValue, float hackHitChance) override;
  bool IsBossOrMiniBoss() const override;
  int BoxerAttack(const HitInfo& hit) override;
  int ScaryCrowAttack(const HitInfo& hit) override;
  bool GetInfected(int damage, float duration, float interval, int userIndex, const std::string& unitName,
                   bool isHacked, int towerIndex, float partialHackValue, float hackHitChance) override;
  bool FirstShotTakenBy(uint8_t robotId) const override;
  void MarkFirstShotTaken(uint8_t robotId) override;

 private:
  friend class ActiveTargetsAdapter;
  friend class HeldTarget;
  // The HeldTargets keeping it, and kOrphan once its lists are gone (the
  // last of them then frees it).
  static constexpr uint16_t kOrphan = 0x8000;
  bool Held() const { return (holds_ & static_cast<uint16_t>(~kOrphan)) != 0; }

  platform::engine::Ref<enemies::Enemy> enemy_;
  int16_t id_;
  uint16_t holds_ = 0;
  // The frame it was last handed out in (the low 32 bits): a caller's list
  // of the frame may still hold it.
  uint32_t handed_ = 0;
};

class ActiveTargetsAdapter final : public TargetLists {
 public:
  // `spawner` gives the throw points (none without it).
  explicit ActiveTargetsAdapter(enemies::ActiveTargets& targets, enemies::Spawner* spawner = nullptr)
      : targets_(targets), spawner_(spawner), epoch_(NewEpoch()) {
    activeLists_ = &targets;
  }
  ActiveTargetsAdapter(const ActiveTargetsAdapter&) = delete;
  ActiveTargetsAdapter& operator=(const ActiveTargetsAdapter&) = delete;
  // Frees its adapters; one a HeldTarget still keeps goes with its last hold.
  ~ActiveTargetsAdapter();
  // AnyTargetExists of the lists themselves, in the base's order: what the
  // adapter answers, and what the attack loop asks inline of ActiveLists().
  static bool AnyTargetIn(const enemies::ActiveTargets& t, int u) {
    return t.TargetExist(u) || t.SlowableTargetExists(u) || t.ManaStealTargetExists(u) ||
           t.UnpoisonedTargetExists(u) || t.UnInfectedTargetExists(u);
  }

  // The adapter of the enemy's current life (null for null). An adapter of
  // an ended life stays valid, and dead, while a HeldTarget keeps it and in
  // the frame it was last handed out (a caller's list of the frame may hold
  // it); after that it may be given to a new life.
  EnemyAdapter* Wrap(enemies::Enemy* enemy);
  // Drops every adapter (one still held stays valid, and is never handed
  // out again) and starts a new epoch.
  void Reset();
  size_t AdapterCount() const { return adapters_.size(); }

  bool TargetExist(int userIndex) const override { return targets_.TargetExist(userIndex); }
  bool UnpoisonedExists(int userIndex) const override {
    return targets_.UnpoisonedTargetExists(userIndex);
  }
  bool UnInfectedExists(int userIndex) const override {
    return targets_.UnInfectedTargetExists(userIndex);
  }
  bool ManaStealExists(int userIndex) const override {
    return targets_.ManaStealTargetExists(userIndex);
  }
  bool SlowableExists(int userIndex) const override {
    return targets_.SlowableTargetExists(userIndex);
  }
  bool AnyTargetExists(int u) const override { return AnyTargetIn(targets_, u); }
  EnemyTarget* FirstTarget(int u) override { return Wrap(targets_.FirstTarget(u)); }
  EnemyTarget* StrongestTarget(int u) override { return Wrap(targets_.StrongestTarget(u)); }
  EnemyTarget* RandomTarget(int u) override { return Wrap(targets_.RandomTarget(u)); }
  EnemyTarget* UnpoisoneFirstTarget(int u, int front) override {
    return Wrap(targets_.UnpoisoneFirstTarget(u, front));
  }
  EnemyTarget* SlowableFirstTarget(int u, int front) override {
    return Wrap(targets_.SlowableFirstTarget(u, front));
  }
  EnemyTarget* ManaStealFirstTarget(int u, int front) override {
    return Wrap(targets_.ManaStealFirstTarget(u, front));
  }
  EnemyTarget* UnpoisoneRandomTarget(int u) override {
    return Wrap(targets_.UnpoisoneRandomTarget(u));
  }
  EnemyTarget* ManaStealRandomTarget(int u) override {
    return Wrap(targets_.ManaStealRandomTarget(u));
  }
  EnemyTarget* TargetWithLowestStunStack(int u) override {
    return Wrap(targets_.TargetWithLowestStunStack(u));
  }
  EnemyTarget* TargetWithNotIncreasedDamageTaken(int u) override {
    return Wrap(targets_.TargetWithNotIncreasedDamageTaken(u));
  }
  EnemyTarget* UnInfectedFirstTarget(int u, int front) override {
    return Wrap(targets_.UnInfectedFirstTarget(u, front));
  }
  EnemyTarget* GetTargetWithSpecificID(int u, int id) override {
    return Wrap(targets_.GetTargetWithSpecificID(u, id));
  }
  // As the enemy lists' own answers, wrapped as they are taken.
  std::vector<EnemyTarget*> FirstTargets(int u, int amount) override;
  std::vector<EnemyTarget*> FirstChainTargets(int u, int amount) override;
  void GatherFirstTargets(int u, int amount, TargetList& out) override;
  int EnemyNumber(int u) const override { return targets_.EnemyNumber(u); }
  float ThrowableTargetPositionInterpolation(int userIndex) override {
    return spawner_ ? spawner_->GetThrowableTargetPositionInterpolation(userIndex) : 0;
  }
  platform::Vector3 ThrowableTargetPosition(int userIndex, float t) const override {
    return spawner_ ? spawner_->GetThrowableTargetPosition(userIndex, t) : platform::Vector3{};
  }
  EnemyTarget* Target(enemies::Enemy* enemy) override { return enemy && enemy->IsAlive ? Wrap(enemy) : nullptr; }
  std::vector<EnemyTarget*> ActiveEnemies(int userIndex) override;
  // Measured from the enemies' positions (the enemy's own point, not a body).
  std::vector<EnemyTarget*> EnemiesWithin(int userIndex, platform::Vector3 centre, float radius,
                                          int max) override;
  void GatherEnemiesWithin(int userIndex, platform::Vector3 centre, float radius, int max,
                           TargetList& out) override;

 private:
  // The answers above, into a list of either kind.
  template <class List>
  void Within(int userIndex, platform::Vector3 centre, float radius, int max, List& out);
  template <class List>
  void First(int u, int amount, List& out);

  enemies::ActiveTargets& targets_;
  enemies::Spawner* spawner_;
  // Each enemy keeps the adapter of its current life (Enemy::keptAdapter)
  // with the epoch of the lists that handed it out last: a number no lists
  // and no Reset had before, so an adapter of other lists, or of these
  // before a Reset, is never taken for one of these. current_ is these
  // lists' own record, asked when the enemy keeps another lists' adapter.
  // Either counts only while the adapter is still that enemy's (it may
  // have been given to another life since).
  static uint64_t NewEpoch();
  // An adapter of an ended life that nothing can reach, or null: looked
  // for from where the last look stopped.
  EnemyAdapter* TakeUnreachable(uint32_t frame);
  void DropAdapters();
  uint64_t epoch_;
  std::unordered_map<const enemies::Enemy*, EnemyAdapter*> current_;
  // Every adapter of these lists, each made once and kept at its address.
  std::vector<EnemyAdapter*> adapters_;
  size_t lookFrom_ = 0;
};

// The area attacks' effect objects, taken through the spawn front.
class SpawnerEffects final : public AbilityEffects {
 public:
  explicit SpawnerEffects(enemies::Spawner& spawner) : spawner_(spawner) {}
  void SpawnBlast(const char* tag, platform::Vector3 position) override;
  void SpawnBoltLightning(const std::vector<platform::Vector3>& points) override;

 private:
  enemies::Spawner& spawner_;
};

}  // namespace battle::abilities
