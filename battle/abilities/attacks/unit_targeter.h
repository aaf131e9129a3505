// Chooses the enemy a board unit shoots at, by its kind's targeting mode,
// from its player's target lists. On the server it publishes the chosen id
// for the modes clients cannot choose alike; a client takes the server's
// choice first. A component on the unit's object.
#pragma once

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/targets/held_target.h"
#include "battle/units/unit_model.h"
#include "platform/engine/behaviour.h"

namespace battle::abilities {

class UnitTargeter : public platform::engine::Behaviour {
 public:
  UnitTargeter() = default;
  UnitTargeter(int userIndex, int towerIndex)
      : userIndex(userIndex), towerIndex(towerIndex), side(userIndex == 0 ? 0 : 1) {}

  void SetContext(const AbilityContext* c) { context_ = c; }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  // The context as set (null: none was).
  const AbilityContext* BoundContext() const { return context_; }
  // Keeps what targeting reads of the unit's model: its targeting.
  void SetModel(const units::UnitModel& unitModel) { targeting_ = unitModel.targeting; }
  core::Targeting targeting() const { return targeting_; }
  void SetSlot(int user, int tower) {
    userIndex = user;
    towerIndex = tower;
    side = user == 0 ? 0 : 1;
  }
  int UserIndex() const { return userIndex; }
  // The side of the target lists the user's enemies are on (0 or 1), kept
  // with the user for the attack loop's every-frame question.
  int TargetSide() const { return side; }

  // Asked by the unit's attack loop in every frame: inline.
  bool CanAttack() const {
    return targeting_ == core::Targeting::None || context().Targets().TargetExist(userIndex);
  }
  bool HasUnpoisonedTarget() const {
    auto& t = context().Targets();
    return t.UnpoisonedExists(userIndex) || t.TargetExist(userIndex);
  }
  bool HasUnInfectedTarget() const {
    auto& t = context().Targets();
    return t.UnInfectedExists(userIndex) || t.TargetExist(userIndex);
  }
  bool HasManaStealTargetOrNormalTarget() const {
    auto& t = context().Targets();
    return t.ManaStealExists(userIndex) || t.TargetExist(userIndex);
  }
  bool HasSlowableTargetOrNormalTarget() const {
    auto& t = context().Targets();
    return t.SlowableExists(userIndex) || t.TargetExist(userIndex);
  }
  // CanAttack() or any of the four above, as the attack loop asks in every
  // frame: one question of the lists (the five only read them).
  [[gnu::always_inline]] bool HasAnyTarget() const {
    return targeting_ == core::Targeting::None || context().Targets().AnyTargetExists(userIndex);
  }
  bool TargetSyncRequired() const;

  EnemyTarget* GetNewEnemyTarget();
  EnemyTarget* GetTargetedEnemy();
  EnemyTarget* GetTargetedEnemyOnSync(int enemyID);
  std::vector<EnemyTarget*> GetTargetsAfterAttackAnimation(int targetAmount);
  // The same into `out`, emptied first.
  void GetTargetsAfterAttackAnimation(int targetAmount, TargetList& out);
  std::vector<EnemyTarget*> GetSimilarChainTargets(int targetAmount);

  HeldTarget currentTarget;
  int TargetedEnemyID = -1;

 private:
  // Read together in every frame (HasAnyTarget).
  int userIndex = 0;
  int towerIndex = 0;
  int side = 0;
  core::Targeting targeting_ = core::Targeting::None;
  const AbilityContext* context_ = nullptr;

  EnemyTarget* Query();
  void Publish(const EnemyTarget& e);
};

}  // namespace battle::abilities
