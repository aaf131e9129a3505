// ActiveTargets: per side, the live enemies on that side's path, each paired
// with its path tween, sorted every `Interval` frames (while the match plays)
// so the enemy furthest along comes first; plus the status lists (not
// poisoned, not infected, not under mana steal, not at the slow cap) that
// let units prefer enemies without the status they apply. Every unit attack
// finds its target here; the lists follow the enemies' own events.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <map>
#include <vector>

#include "battle/enemies/battle_context.h"
#include "battle/enemies/enemy.h"
#include "platform/engine/behaviour.h"

namespace battle::enemies {

class ActiveTargets : public platform::engine::Behaviour {
 public:
  using List = std::vector<EnemyEntry>;

  explicit ActiveTargets(BattleContext* context) : ctx_(context) {}

  int Interval = 20;
  bool CoOpWaveClearCheck = false;
  bool CoOpFinalBoss = false;
  int finalBossHp = 0;

  // Lists the enemy's events with these lists (and starts its path walk);
  // unsubscribing stops them. The enemy's own events are untouched.
  void SubscribeEnemy(Enemy& enemy);
  void UnsubscribeEnemy(Enemy& enemy);
  // One event of a subscribed enemy, as raised by it (Enemy::Announce).
  void Hear(EnemyNotice notice, int playerIndex, Enemy& enemy);

  void SortLists();

  // Queries; the side is `userIndex`. Nothing (null) on an empty list.
  Enemy* FrontTarget(int userIndex, int frontIndex) const;
  Enemy* FirstTarget(int userIndex) const { return FrontTarget(userIndex, 0); }
  std::vector<Enemy*> FirstTargets(int userIndex, int targetAmount) const;
  // Exactly `targetAmount` enemies, the last repeated; empty on an empty list.
  std::vector<Enemy*> FirstChainTargets(int userIndex, int targetAmount) const;
  Enemy* UnpoisoneFirstTarget(int userIndex, int frontIndex) const;
  Enemy* UnInfectedFirstTarget(int userIndex, int frontIndex) const;
  Enemy* ManaStealFirstTarget(int userIndex, int frontIndex) const;
  Enemy* SlowableFirstTarget(int userIndex, int frontIndex) const;
  Enemy* RandomTarget(int userIndex) const;
  Enemy* UnpoisoneRandomTarget(int userIndex) const;
  Enemy* ManaStealRandomTarget(int userIndex) const;
  Enemy* SlowableRandomTarget(int userIndex) const;
  Enemy* StrongestTarget(int userIndex) const;
  Enemy* TargetWithLowestStunStack(int userIndex) const;
  Enemy* TargetWithNotIncreasedDamageTaken(int userIndex) const;
  Enemy* GetTargetWithSpecificID(int userIndex, int enemyID) const;
  // The target of a unit's targeting mode (core::Targeting values).
  Enemy* TargetFor(core::Targeting targeting, int userIndex) const;
  bool TargetExist(int userIndex) const { return !enemyList[Side(userIndex)].empty(); }
  bool UnpoisonedTargetExists(int userIndex) const { return !unpoisonedList[Side(userIndex)].empty(); }
  bool UnInfectedTargetExists(int userIndex) const { return !unInfectedList[Side(userIndex)].empty(); }
  bool ManaStealTargetExists(int userIndex) const { return !manaStealList[Side(userIndex)].empty(); }
  bool SlowableTargetExists(int userIndex) const { return !slowableList[Side(userIndex)].empty(); }

  int EnemyNumber(int playerIndex) const { return static_cast<int>(enemyList[Side(playerIndex)].size()); }
  int EnemyCount(int playerIndex) const { return EnemyNumber(playerIndex); }
  int EnemyNumberCoop() const;
  float GetEnemyCompletionPercentage(int userIndex) const;
  float FurthestEnemyTweenElapsedPercentage(int userIndex) const;
  bool AreMonsterPathsEmpty() const { return enemyList[0].empty() && enemyList[1].empty(); }
  int GetAliveBossHp() const;
  int GetFinalBossHp();

  // Wave end and resets.
  std::array<int, 2> MergeQueues();
  void MergeQueuesClient();
  void EmptyQueues();
  void ResetLists();
  void ReconnectionClear();

  // Own-list and partner-list maintenance.
  void AddEnemy(int playerIndex, const EnemyEntry& entry);
  void RemoveEnemy(int playerIndex, Enemy* enemy);
  void RemoveKilledEnemyOnFinish(int playerIndex, Enemy* enemy);
  void RemoveKilledEnemyOnDestroy(int playerIndex, Enemy* enemy);
  void AddEnemyToOpponentLists(int playerIndex, const EnemyEntry& entry);
  void RemoveEnemyFromOpponentLists(int playerIndex, Enemy* enemy);
  void CheckIfCoOpWaveIsCleared(Enemy* enemy);
  void RemoveFromUnpoisonedList(int p, Enemy* e) { Remove(unpoisonedList[Side(p)], e); }
  void RemoveFromUnInfectedList(int p, Enemy* e) { Remove(unInfectedList[Side(p)], e); }
  void RemoveFromManaStealList(int p, Enemy* e) { Remove(manaStealList[Side(p)], e); }
  void RemoveFromSlowableList(int p, Enemy* e) { Remove(slowableList[Side(p)], e); }
  void RemoveFromEnemyList(int p, Enemy* e) { Remove(enemyList[Side(p)], e); }
  void AddBackToManaStealList(int p, const EnemyEntry& e) { AddBack(manaStealList[Side(p)], e); }
  void AddBackToSlowableList(int p, const EnemyEntry& e) { AddBack(slowableList[Side(p)], e); }

  // Mass operations of the hero spells.
  void FreezeEnemies(int playerIndex, float duration);
  // Ends stone looks and stun stars and resumes every path of the side at
  // once; resumes already scheduled by FreezeEnemies stay scheduled.
  void UnFreezeEnemies(int playerIndex);
  void SpeedupEnemies(int userIndex, int opponentIndex, float duration, float percentage, const std::string& heroName);
  void SlowdownAllEnemies(int userIndex, float duration, float percentage, const std::string& heroName);
  void SlowdownEnemies(int playerIndex, float duration, float percentage);
  void FearEnemies(int playerIndex, float duration);
  void StoneEnemies(int playerIndex, float duration, float percentageDamage, const std::string& heroName);
  void StrikeLightningEnemies(int playerIndex, float percentageDamage, const std::string& heroName);
  void DisableActiveEnemiesOnMatchEnd();

  // The necromancer hero's revivable kills, per side: a kill counted on a
  // side facing a necromancer stays revivable for that side's timer.
  void SetNecromancerReviveableForOpponent(int opponentIndex, float reviveableTimer);
  void CheckReviveableEnemyOnKill(int playerIndex);
  void ReviveableEnemyTimer(int playerIndex);
  // The side's revivable count, which the call resets (its timers stopped).
  int OpponentNecromancerRevivableEnemyNumber(int opponentIndex);

  const List& EnemyList(int side) const { return enemyList[Side(side)]; }
  const List& UnpoisonedList(int side) const { return unpoisonedList[Side(side)]; }
  const List& UnInfectedList(int side) const { return unInfectedList[Side(side)]; }
  const List& ManaStealList(int side) const { return manaStealList[Side(side)]; }
  const List& SlowableList(int side) const { return slowableList[Side(side)]; }

 protected:
  void Update() override;

 private:
  static int Side(int p) { return p == 0 ? 0 : 1; }
  // Sorts by the progress each enemy had at this pass (read once a pass).
  void SortList(List& list);
  static void Remove(List& list, Enemy* enemy);
  static void AddBack(List& list, const EnemyEntry& entry);
  static bool Holds(const List& list, const Enemy* enemy);
  Enemy* RandomFrom(const List& list, int userIndex) const;
  template <class Key>
  Enemy* FoldLowest(int userIndex, Key key) const;

  BattleContext* ctx_;
  std::array<List, 2> enemyList, unpoisonedList, unInfectedList, manaStealList, slowableList;
  uint32_t sortPass_ = 0;
  std::array<bool, 2> opponentHasNecromancer_{false, false};
  std::array<float, 2> necromancerReviveableTimer_{0, 0};
  std::array<int, 2> necromancerReviveableCount_{0, 0};
  std::array<std::vector<platform::tween::Tween>, 2> necromancerTimers_;
};

}  // namespace battle::enemies
