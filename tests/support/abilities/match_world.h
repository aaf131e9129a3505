// A match in miniature for end-to-end runs of the ability layer: the
// enemies' battle world (pools, target lists, spawner paths on a stepped
// Runtime) with seeded enemy streams, two boards of 15 units carrying the
// ability components and a model object each, seeded ability streams, a
// bullet pool, and a kill log. Unit kinds load from the lobby configuration
// in data/lobby/lobby_config.json through the real ability factories.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/abilities/projectiles/bullet.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/targets/enemy_adapters.h"
#include "battle/enemies/seeded_enemy_random.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "core/lobby/lobby_configuration.h"
#include "platform/base/random.h"
#include "tests/support/abilities/ability_doubles.h"
#include "tests/support/enemies/recording_match.h"

namespace battle::abilities::testing {

// The lobby configuration of the project's data folder (read once).
const core::lobby::LobbyConfiguration& SampleLobby();

// One generator per stream and side, seeded from one match seed; a chance
// passes when it is at least 100 x the draw, and every call spends one draw.
class SeededAbilityRandom : public AbilityRandom {
 public:
  explicit SeededAbilityRandom(int32_t seed);
  bool KillPercentageRandomNext(int userIndex, float p) override { return Chance(0, userIndex, p); }
  bool CriticalChanceRandomNext(int userIndex, float p) override { return Chance(1, userIndex, p); }
  bool PartialHackRandomNext(int userIndex, float p) override { return Chance(2, userIndex, p); }
  bool FearChanceRandomNext(int userIndex, float p) override { return Chance(3, userIndex, p); }

 private:
  bool Chance(int stream, int userIndex, float p);
  std::array<std::array<platform::SeededRandom, 2>, 4> streams_;
};

class MatchAbilities : public AbilityMatch {
 public:
  int criticalRate = 20;
  bool IsPlaying() const override { return true; }
  int CriticalRate() const override { return criticalRate; }
  double NetworkTime() const override;
};

// The board's buff port as the match wires it: a kind loaded into a unit
// takes its faction speed bonus from the ability layer.
class AbilityUnitBuffs : public units::UnitBuffPort {
 public:
  void SetFactionSpeedBuff(units::Unit& unit, const units::UnitModel& model) override;
};

// One kill: the frame, the enemy's side and id, and the unit kind that dealt
// the last damage.
struct KillRecord {
  int64_t frame = 0;
  int side = 0;
  int enemyId = 0;
  std::string killer;
  bool operator==(const KillRecord&) const = default;
};

// The enemies' recording match that also remembers the last damage dealer.
struct KillLogMatch : enemies::testing::RecordingMatch {
  std::string lastDealer;
  void AddDamageValue(const std::string& name, int value, int userIndex, bool isHeal) override {
    lastDealer = name;
    RecordingMatch::AddDamageValue(name, value, userIndex, isHeal);
  }
};

class MatchWorld {
 public:
  explicit MatchWorld(int32_t seed, int enemyPoolSize = 16);
  ~MatchWorld();

  // Loads `kind` from the lobby record into slot (x, y) of `side`'s board
  // with card and power-up level 1 and the given merge level, ready to fight.
  units::Unit& Place(int side, int x, int y, int kind, int mergeLevel = 1);
  units::Unit& At(int side, int x, int y) { return *units_[side][static_cast<size_t>(x * 3 + y)]; }
  // A monster walking `side`'s path from fraction `start`.
  enemies::Enemy* Spawn(int side, int health, float start = 0);
  void Run(float seconds, float dt = 1.0f / 30);

  enemies::testing::BattleWorld battle;
  enemies::SeededEnemyRandom enemyRandom;
  KillLogMatch enemyMatch;
  SeededAbilityRandom random;
  MatchAbilities match;
  RecordingNetwork network;
  RecordingEffects effects;
  ActiveTargetsAdapter targets;
  AbilityContext context;
  AbilityUnitBuffs unitBuffs;
  units::BoardContext boardContext;
  std::unique_ptr<BulletPool> bullets;
  std::unique_ptr<PoseidonWaves> waves;
  std::array<std::array<units::Unit*, 15>, 2> units_{};
  std::array<std::array<GFXObject*, 15>, 2> models_{};
  std::array<std::unique_ptr<units::Board>, 2> boards;
  std::vector<KillRecord> kills;
  int finished = 0;

 private:
  void Watch(enemies::Enemy& e);
  std::set<enemies::Enemy*> watched_;
  units::UnitModelBuilder builder_;
};

}  // namespace battle::abilities::testing
