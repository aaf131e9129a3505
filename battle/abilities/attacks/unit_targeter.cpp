/*
 * Picks a unit's enemy by putting its targeting mode to the match's target lists, then holds that
 * enemy for as long as it lives. GetTargetedEnemy keeps a living target and otherwise goes to
 * GetNewEnemyTarget, where GetTargetedEnemyOnSync also ends when its id leads to no living enemy.
 * There an active client tries the id synced from the server before making its own query.
 */
#include "battle/abilities/attacks/unit_targeter.h"

namespace battle::abilities {

using core::Targeting;

bool UnitTargeter::TargetSyncRequired() const {
  return targeting_ != Targeting::None && targeting_ != Targeting::First &&
         targeting_ != Targeting::Lowest_Stun_Stack;
}

EnemyTarget* UnitTargeter::Query() {
  auto& t = context().Targets();
  switch (targeting_) {
    case Targeting::First: return t.FirstTarget(userIndex);
    case Targeting::Strongest: return t.StrongestTarget(userIndex);
    case Targeting::Random: return t.RandomTarget(userIndex);
    case Targeting::Not_Poisoned: return t.UnpoisoneFirstTarget(userIndex, 0);
    case Targeting::Not_Frozen_First: return t.SlowableFirstTarget(userIndex, 0);
    case Targeting::Mana_Steal: return t.ManaStealFirstTarget(userIndex, 0);
    case Targeting::Not_Poisoned_Random: return t.UnpoisoneRandomTarget(userIndex);
    case Targeting::Mana_Steal_Random: return t.ManaStealRandomTarget(userIndex);
    case Targeting::Lowest_Stun_Stack: return t.TargetWithLowestStunStack(userIndex);
    case Targeting::Not_Increased_Damage_Taken_First:
      return t.TargetWithNotIncreasedDamageTaken(userIndex);
    case Targeting::Not_Infected: return t.UnInfectedFirstTarget(userIndex, 0);
    case Targeting::None:
    case Targeting::Closest:  // has no query: never a target
      return nullptr;
  }
  return nullptr;
}

// The id is kept on both sides; sending it is limited to an active server and the modes
// TargetSyncRequired lets through.
void UnitTargeter::Publish(const EnemyTarget& e) {
  TargetedEnemyID = e.EnemyID();
  if (context().role.serverActive && TargetSyncRequired())
    context().Network().SetTargetIdOnServer(userIndex, towerIndex, TargetedEnemyID);
}

EnemyTarget* UnitTargeter::GetNewEnemyTarget() {
  if (context().role.clientActive) {
    const int id = context().Network().GetSyncTargetedEnemyId(userIndex, towerIndex);
    // -1 counts as no server choice. An id whose enemy is gone or dead falls through to the local
    // query, which then replaces the id stored here.
    if (id != -1) {
      TargetedEnemyID = id;
      currentTarget = context().Targets().GetTargetWithSpecificID(userIndex, id);
      if (currentTarget && currentTarget->IsAlive()) return currentTarget;
    }
  }
  currentTarget = Query();
  // Id and target are cleared together, so a failed query never leaves the id of a dead enemy
  // behind.
  if (!currentTarget || !currentTarget->IsAlive()) {
    TargetedEnemyID = -1;
    currentTarget = nullptr;
    return nullptr;
  }
  Publish(*currentTarget);
  return currentTarget;
}

EnemyTarget* UnitTargeter::GetTargetedEnemy() {
  // The mode is not asked again while the target lives: under Strongest, a stronger newcomer is
  // ignored until the held enemy dies.
  if (currentTarget && currentTarget->IsAlive()) {
    Publish(*currentTarget);
    return currentTarget;
  }
  return GetNewEnemyTarget();
}

EnemyTarget* UnitTargeter::GetTargetedEnemyOnSync(int enemyID) {
  TargetedEnemyID = enemyID;
  currentTarget = context().Targets().GetTargetWithSpecificID(userIndex, enemyID);
  if (currentTarget && currentTarget->IsAlive()) return currentTarget;
  return GetNewEnemyTarget();
}

std::vector<EnemyTarget*> UnitTargeter::GetTargetsAfterAttackAnimation(int n) {
  return context().Targets().FirstTargets(userIndex, n);
}
void UnitTargeter::GetTargetsAfterAttackAnimation(int n, TargetList& out) {
  context().Targets().GatherFirstTargets(userIndex, n, out);
}
std::vector<EnemyTarget*> UnitTargeter::GetSimilarChainTargets(int n) {
  return context().Targets().FirstChainTargets(userIndex, n);
}

}  // namespace battle::abilities
