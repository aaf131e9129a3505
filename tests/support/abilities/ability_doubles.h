// Doubles for the ability layer: a scripted enemy, target lists over a
// vector of them, chance streams that answer from a script, a recording
// network, and a stepped Runtime with one board of units carrying the
// ability components.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "platform/engine/runtime.h"

namespace battle::abilities::testing {

// Attack numbers whose level steps are all unaffected: the interval and the
// damage stay as given at every level.
BaseAttackData PlainAttackData(float interval, float damage);
// A value that stays `v` at every level.
inline ScaleGroup Flat(float v) { return {v, 0, 3, 0, 3, 0, 3}; }
// Player 0's attack, set for merge level `merge` (card and power-up 1).
template <class A>
A& Ready(A& attack, int merge = 1) {
  attack.SetUserIndex(0);
  attack.SetName("Kind");
  attack.SetDamage(1, merge, 1, nullptr);
  return attack;
}

// An enemy that walks along +x at `speed` units a second in the frame.
class FakeEnemy : public EnemyTarget {
 public:
  FakeEnemy(int16_t id, int health, platform::Vector3 pos = {}) : id_(id), health(health), pos(pos) {}
  int16_t EnemyID() const override { return id_; }
  bool IsAlive() const override { return health > 0 && !cleared; }
  platform::Vector3 Position() const override { return pos; }
  int UpdateHealth(const HitInfo& hit) override;
  bool VampirismEffect(float interval) override;
  void FearEffect(float duration) override { fears.push_back(duration); }
  void SpeedupEffect(float duration, float v) override { speedups.push_back({duration, v}); }
  void RpcSpawnManaEffect(int amount, bool isSteal, int) override { manaShown.push_back({amount, isSteal}); }
  void OneShotEffect(const std::string& name, int, const InstaKillEffect*, bool, float, float) override { oneShots.push_back(name); }
  void SlowEffect(int p, int stacks) override { slows.push_back({p, stacks}); }
  void PoisonEffect(int dot, int, bool hacked, int tower, const std::string&, float, float,
                    float hackChance) override {
    poisons.push_back({dot, tower, hackChance, hacked});
  }
  void IncreasedDamageTakenPercentage(int, const std::string&, float v) override { damageTaken = v; }
  int GetCurrentStunStack() const override { return stunStack; }
  void GetStunnedForDuration(int, float d, bool pirate, const std::string&) override {
    stuns.push_back(d);
  }
  void GetFrozenForDuration(int, float d, bool, const std::string&) override { freezes.push_back(d); }
  bool CheckExecutionEffect(float p, const std::string&, int) override {
    executionChecks.push_back(p);
    if (health > executeAtOrBelow) return false;
    health = 0;
    return true;
  }
  bool IsBossOrMiniBoss() const override { return isBoss; }
  int BoxerAttack(const HitInfo& hit) override {
    HitInfo blow = hit;
    blow.damage = hit.damage * boxerFactor;
    return UpdateHealth(blow);
  }
  bool FirstShotTakenBy(uint8_t id) const override {
    return std::find(firstShotBy.begin(), firstShotBy.end(), id) != firstShotBy.end();
  }
  void MarkFirstShotTaken(uint8_t id) override { firstShotBy.push_back(id); }

  int16_t id_;
  int health;
  platform::Vector3 pos;
  bool cleared = false;
  bool underManaSteal = false;
  std::vector<HitInfo> hits;
  std::vector<float> fears;
  std::vector<std::pair<float, float>> speedups;
  std::vector<std::pair<int, bool>> manaShown;
  std::vector<std::string> oneShots;
  struct Poison {
    int dot, tower;
    float hackChance;
    bool hacked;
  };
  std::vector<Poison> poisons;
  std::vector<std::pair<int, int>> slows;
  std::vector<float> stuns, freezes, executionChecks;
  float damageTaken = 0;
  int stunStack = 0;
  int executeAtOrBelow = -1;
  bool isBoss = false;
  int boxerFactor = 1;
  std::vector<uint8_t> firstShotBy;
  // Runs inside each hit after the damage (a death setting off more hits).
  std::function<void()> onHit;
};

// Target lists: the enemies in list order, the front one first.
class FakeTargets : public TargetLists {
 public:
  std::vector<FakeEnemy*> enemies;
  bool TargetExist(int) const override { return First() != nullptr; }
  EnemyTarget* FirstTarget(int) override { return First(); }
  EnemyTarget* GetTargetWithSpecificID(int, int id) override;
  int EnemyNumber(int) const override;
  std::vector<EnemyTarget*> ActiveEnemies(int) override;
  std::vector<EnemyTarget*> EnemiesWithin(int, platform::Vector3 centre, float radius, int max) override;
  std::vector<EnemyTarget*> FirstTargets(int, int amount) override;
  FakeEnemy* First() const;
};

// Answers each stream from its script (false when the script ran out) and
// records the chances asked for.
class ScriptedRandom : public AbilityRandom {
 public:
  std::deque<bool> kill, critical, partialHack, fear, stun, awakening;
  std::vector<float> criticalChances;
  int draws = 0;
  std::string order;  // 'h' partial hack, 'c' critical, in draw order
  bool KillPercentageRandomNext(int, float) override { return Next(kill); }
  bool CriticalChanceRandomNext(int, float p) override {
    criticalChances.push_back(p);
    order += 'c';
    return Next(critical);
  }
  bool PartialHackRandomNext(int, float) override {
    order += 'h';
    return Next(partialHack);
  }
  bool FearChanceRandomNext(int, float) override { return Next(fear); }
  bool StunChanceRandomNext(int, float) override { return Next(stun); }
  bool AwakeningChanceRandomNext(int, float) override { return Next(awakening); }

 private:
  bool Next(std::deque<bool>& q);
};

class RecordingNetwork : public AbilityNetwork {
 public:
  std::map<int, float> damage, speed;
  std::vector<std::pair<int, double>> attackTimers;  // tower, value
  std::map<int, int> syncTarget;                    // tower -> enemy id
  // What a client reads back: the published id and the server's attack timer.
  int GetSyncTargetedEnemyId(int, int tower) const override {
    auto it = syncTarget.find(tower);
    return it == syncTarget.end() ? -1 : it->second;
  }
  double serverAttackTimer = 0;
  double GetAttackTimer(int, int) const override { return serverAttackTimer; }
  std::vector<uint8_t> splashBits;
  // What the attack synchronisation gives back: the last flags set.
  uint8_t GetSplashCriticalState(int, int) const override {
    return splashBits.empty() ? 0 : splashBits.back();
  }
  std::map<int, int> peacemakerState;  // tower -> state
  void SetPeacemakerBulletState(int, int tower, int state) override { peacemakerState[tower] = state; }
  int GetPeacemakerBulletState(int, int tower) const override {
    auto it = peacemakerState.find(tower);
    return it == peacemakerState.end() ? 0 : it->second;
  }
  struct ManaShown {
    int tower, amount;
    bool isSteal;
    bool operator==(const ManaShown&) const = default;
  };
  std::vector<ManaShown> manaPoolEffects;
  void RpcManaPoolGenerateEffect(int, int tower, int amount, bool isSteal) override {
    manaPoolEffects.push_back({tower, amount, isSteal});
  }
  std::vector<bool> criticalStates, hackStates;
  void SetSplashCriticalHit(int, int, uint8_t bits) override { splashBits.push_back(bits); }
  void SetCriticalHitState(int, int, bool c) override { criticalStates.push_back(c); }
  void SetPartialHackHitState(int, int, bool h) override { hackStates.push_back(h); }
  void SetDamageBuff(int, int tower, float v) override { damage[tower] = v; }
  void SetSpeedBuff(int, int tower, float v) override { speed[tower] = v; }
  void SetAttackTimer(int, int tower, double v) override { attackTimers.push_back({tower, v}); }
  void SetTargetIdOnServer(int, int tower, int id) override { syncTarget[tower] = id; }
  std::vector<std::pair<int, float>> manaPoolAttacks, poseidonAttacks;  // tower, timer
  void SendManaPoolAttack(int, int tower, float t) override { manaPoolAttacks.push_back({tower, t}); }
  void SendPoseidonAttack(int, int tower, float t) override { poseidonAttacks.push_back({tower, t}); }
};

class FakeMatch : public AbilityMatch {
 public:
  int manaGain = 0;
  // The share of each gain that arrives, in percent.
  int arrivingPercent = 100;
  int UpdateMana(int change, int) override {
    const int arrived = change * arrivingPercent / 100;
    manaGain += arrived;
    return arrived;
  }
  std::array<int, 2> merges{}, mana{};
  std::array<float, 2> steal{};
  bool coop = false;
  int eventModifier = 0;
  int UserMergeCount(int u) const override { return merges[static_cast<size_t>(u)]; }
  int PlayerMana(int u) const override { return mana[static_cast<size_t>(u)]; }
  float StealPercentage(int u) const override { return steal[static_cast<size_t>(u)]; }
  bool IsCoop() const override { return coop; }
  int GameModeEventModifier() const override { return eventModifier; }
  double NetworkTime() const override { return now; }
  double now = 0;
};

class RecordingEffects : public AbilityEffects {
 public:
  std::vector<std::string> blasts;
  std::vector<std::vector<platform::Vector3>> lightnings;
  void SpawnBlast(const char* tag, platform::Vector3) override { blasts.emplace_back(tag); }
  void SpawnBoltLightning(const std::vector<platform::Vector3>& points) override {
    lightnings.push_back(points);
  }
};

// A stepped Runtime with the context and 15 units of player 0, each with a
// BuffsAndEffectsManager, a UnitTargeter and a UnitAttack, on one board.
class AbilityWorld {
 public:
  AbilityWorld();
  ~AbilityWorld();
  // Loads a model of `kind` into slot (x, y) with the given levels, active.
  units::Unit& Place(int x, int y, int kind, int mergeLevel = 1,
                     core::Targeting targeting = core::Targeting::First);
  units::Unit& At(int x, int y) { return *units_[static_cast<size_t>(x * 3 + y)]; }
  BuffsAndEffectsManager& Buffs(int x, int y) { return *ManagerOf(At(x, y)); }
  static BuffsAndEffectsManager* ManagerOf(units::Unit& u);
  void Step(double seconds, float frame = 1.0f / 30);

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  ScriptedRandom random;
  RecordingNetwork network;
  FakeMatch match;
  FakeTargets targets;
  RecordingEffects effects;
  AbilityContext context;
  std::array<units::Unit*, 15> units_{};
  std::unique_ptr<units::Board> board;
};

}  // namespace battle::abilities::testing
