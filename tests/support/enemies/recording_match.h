// Test doubles for the enemies: a match manager that records lives lost,
// kill reports, boss spells and statistics, a scripted random source and a
// network that records remote calls; plus a small battle world that builds
// the pools, target lists and spawner of one match on a stepped Runtime.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/arena_modifier.h"
#include "battle/enemies/boss.h"
#include "battle/enemies/enemy_kinds.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/seeded_enemy_random.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/runtime.h"

namespace battle::enemies::testing {

struct RecordingMatch : EnemyMatchServices {
  bool playing = true, coop = false, bot = false, tutorial = false, friendly = false, damageNumbers = false;
  bool firstIsPerson = true;
  int wave = 0, bossIndex = 0, trophies = 0, criticalDamage = 150, eventModifier = 0;
  std::vector<std::pair<int, int>> finished;                // (side, lives)
  std::vector<std::string> kills;                           // kind names
  std::vector<std::pair<int, int>> bossSpells;              // (side, spell)
  std::vector<double> bossSpellTimes;
  std::vector<std::pair<int, float>> bossKills;             // (side, kill position)
  std::vector<std::tuple<std::string, core::UnitHeroExtraValue, float>> extras;
  int damageTotal = 0;
  int localPlayerIndex = 0;
  int arenaIndex = 0, modifierPoolBeginArena = 11;
  std::function<double()> now;
  std::function<int(int)> spellIndex;

  int LocalPlayerIndex() const override { return localPlayerIndex; }
  bool IsPlaying() const override { return playing; }
  int Wave() const override { return wave; }
  int CurrentArenaIndex() const override { return arenaIndex; }
  int ModifierPoolBeginArena() const override { return modifierPoolBeginArena; }
  int CurrentBossIndex() const override { return bossIndex; }
  int GameModeEventModifier() const override { return eventModifier; }
  int CriticalDamage(int) const override { return criticalDamage; }
  bool IsCoop() const override { return coop; }
  bool IsTutorial() const override { return tutorial; }
  bool IsBotGame() const override { return bot; }
  bool IsFriendly() const override { return friendly; }
  int FirstPlayerTrophies() const override { return trophies; }
  bool FirstPlayerIsPerson() const override { return firstIsPerson; }
  bool DamageNumbersOn() const override { return damageNumbers; }
  void EnemyFinished(int side, int lives) override { finished.emplace_back(side, lives); }
  int waveEnds = 0;
  void WaveEnd() override { ++waveEnds; }
  void MobKilled(int, float, bool, bool, bool, float, platform::Vector3, const KillManaAction&) override {
    kills.push_back("Monster");
  }
  void FastMonsterKilled(int, float, platform::Vector3) override { kills.push_back("FastMonster"); }
  void MiniBossKilled(int, bool, float, platform::Vector3) override { kills.push_back("MiniBoss"); }
  void BossKilled(int side, float pos, float, platform::Vector3) override { bossKills.emplace_back(side, pos); }
  int BossSpellIndex(int side) override {
    return spellIndex ? spellIndex(side) : EnemyMatchServices::BossSpellIndex(side);
  }
  void BossSpell(int side, int spell, int) override {
    bossSpells.emplace_back(side, spell);
    if (now) bossSpellTimes.push_back(now());
  }
  void AddDamageValue(const std::string&, int v, int, bool) override { damageTotal += v; }
  void AddUnitHeroExtraValue(const std::string& n, int, core::UnitHeroExtraValue k, float v) override {
    extras.emplace_back(n, k, v);
  }
};

// Draws answered from scripted queues (a chance draw passes when its queue
// says so); falls back to false / 0 when a queue is empty.
struct ScriptedRandom : EnemyRandom {
  std::deque<bool> chances;
  std::deque<int> ints;
  int chanceDraws = 0;
  bool Next() {
    ++chanceDraws;
    if (chances.empty()) return false;
    bool v = chances.front();
    chances.pop_front();
    return v;
  }
  bool KillPercentageRandomNext(int, float) override { return Next(); }
  bool CriticalChanceRandomNext(int, float) override { return Next(); }
  bool PartialHackRandomNext(int, float) override { return Next(); }
  bool StunChanceRandomNext(int, float) override { return Next(); }
  float PathPositionRandomNext(int) override { return 0.5f; }
  int TargetRandomNext(int, int) override { return NextInt(); }
  int ArenaModifierRandomNext(int) override { return NextInt(); }
  int NextInt() {
    if (ints.empty()) return 0;
    int v = ints.front();
    ints.pop_front();
    return v;
  }
};

struct RecordingNetwork : EnemyNetwork {
  std::vector<std::pair<EnemyRpc, std::vector<float>>> calls;
  void Send(const Enemy&, EnemyRpc call, std::span<const float> args) override {
    calls.emplace_back(call, std::vector<float>(args.begin(), args.end()));
  }
  int Count(EnemyRpc c) const {
    int n = 0;
    for (auto& [k, a] : calls) n += k == c ? 1 : 0;
    return n;
  }
};

// The spawner object of one match side in the current Runtime: pools (the
// profiles below, built at once), target lists and spawner with PvP paths
// along the x axis, wired into `context`.
struct BattleObjects {
  ObjectPooler* pooler = nullptr;
  ActiveTargets* targets = nullptr;
  Spawner* spawner = nullptr;
};
BattleObjects BuildBattleObjects(BattleContext& context, int poolSize);

// One match's enemies on a stepped Runtime with PvP paths along the x axis.
class BattleWorld {
 public:
  explicit BattleWorld(int poolSize = 8, const core::lobby::EnemySections* config = nullptr);
  ~BattleWorld();

  // Runs frames of `dt` until `seconds` of game time have passed.
  void Run(float seconds, float dt = 0.02f);
  double Now() const { return runtime.time().time(); }
  Enemy* Spawn(const std::string& tag, int side, int health, float start = 0);

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  RecordingMatch match;
  ScriptedRandom random;
  RecordingNetwork network;
  ArenaModifier modifiers;
  BattleContext context;
  ObjectPooler* pooler = nullptr;
  ActiveTargets* targets = nullptr;
  Spawner* spawner = nullptr;
};

}  // namespace battle::enemies::testing
