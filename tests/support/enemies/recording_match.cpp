/*
 * Builds the enemy side of a match from the JSON files in data/enemies and drives it frame by
 * frame. BuildBattleObjects does the shared setup: it puts pooler, target lists and spawner on one
 * object, links them into the caller's context, fills the pools and lays the paths. BattleWorld
 * wraps that with its own Runtime and doubles, so a test calls Spawn, then Run, and reads what the
 * doubles recorded.
 */
#include "tests/support/enemies/recording_match.h"

#include <cstdlib>
#include <fstream>

#include "battle/enemies/boss_models.h"
#include "battle/enemies/pool_data.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"
#include "tests/support/source_files.h"

namespace battle::enemies::testing {

using platform::engine::GameObject;

namespace {
// Parses with exceptions off: malformed JSON comes back as a discarded value, which the loaders
// receive.
nlohmann::json ReadData(const std::string& file) {
  return nlohmann::json::parse(test_support::ReadSourceFile("data/enemies/" + file), nullptr, false);
}

PoolTemplate Template(const std::string& name) {
  // Loaded once per process and shared by every later call. Failed boss models are replaced by
  // empty ones, and an unknown name gives an empty PoolTemplate.
  static const EnemyTemplates templates = [] {
    std::vector<platform::Error> errors;
    auto models = LoadBossModels(ReadData("boss_models.json"), errors);
    auto loaded = LoadEnemyTemplates(ReadData("enemy_templates.json"), models.ok() ? models.value() : BossModels{});
    return loaded.ok() ? loaded.value() : EnemyTemplates{};
  }();
  auto it = templates.byName.find(name);
  return it == templates.byName.end() ? PoolTemplate{} : MakePoolTemplate(templates, it->second);
}
}  // namespace

// The caller must set context.role first, and `context` must outlive the components, which are
// given its address. poolSize covers the first four pools; the others have fixed sizes.
BattleObjects BuildBattleObjects(BattleContext& context, int poolSize) {
  GameObject* root = GameObject::Create("Spawner");
  BattleObjects o;
  o.pooler = root->AddComponent<ObjectPooler>(&context);
  o.targets = root->AddComponent<ActiveTargets>(&context);
  o.spawner = root->AddComponent<Spawner>(&context);
  context.pooler = o.pooler;
  context.targets = o.targets;
  context.spawner = o.spawner;
  o.pooler->basicPoolProfile.pools = {
      {"Monster", Template("Monster"), poolSize},      {"FastMonster", Template("FastMonster"), poolSize},
      {"PuppeteerMonster", Template("PuppeteerMonster"), poolSize},
      {"MiniBoss", Template("MiniBoss"), poolSize},    {"TrojanMiniBoss", Template("TrojanMiniBoss"), 2},
      {"Boss", Template("Boss"), 2},                   {"EnemyDeathFx1", Template("Effect"), 4},
      {"StunnedCirclingStars", Template("Effect"), 4}, {"DamageValue", Template("Effect"), 2},
      {"BossDeathEffect", Template("Effect"), 2},      {"Bullet", Template("Effect"), 2}};
  // Runs after the profile is filled and the context linked, so the pooler starts with both in
  // place.
  if (context.role.serverActive) o.pooler->OnStartServer();
  else o.pooler->OnStartClient();
  Spawner* spawner = o.spawner;
  // Straight PvP paths along x; corners are short curves.
  for (int side = 0; side < 2; ++side) {
    // Side 1 has the same path shifted by 20 in z: (0,0,20), (10,0,20), (10,0,25), (20,0,25).
    const float z = side == 0 ? 0.0f : 20.0f;
    std::array<platform::Vector3, 4> path{platform::Vector3{0, 0, z}, {10, 0, z}, {10, 0, z + 5}, {20, 0, z + 5}};
    std::array<platform::Vector3, 2> right{platform::Vector3{10, 0, z + 1}, {10, 0, z + 2}};
    std::array<platform::Vector3, 2> down{platform::Vector3{11, 0, z + 5}, {12, 0, z + 5}};
    (side == 0 ? spawner->userPath : spawner->opponentPath) = path;
    (side == 0 ? spawner->userBossPath : spawner->opponentBossPath) = path;
    (side == 0 ? spawner->userTrapPath : spawner->OpponentTrapPath) = path;
    (side == 0 ? spawner->userRotationRightPath : spawner->OpponentRotationRightPath) = right;
    (side == 0 ? spawner->userRotationDownPath : spawner->OpponentRotationDownPath) = down;
  }
  return o;
}

BattleWorld::BattleWorld(int poolSize, const core::lobby::EnemySections* config) : modifiers(config) {
  context.match = &match;
  context.random = &random;
  context.network = &network;
  context.arenaModifier = &modifiers;
  // Stamps each recorded boss spell with this world's game time.
  match.now = [this] { return Now(); };
  const BattleObjects o = BuildBattleObjects(context, poolSize);
  pooler = o.pooler;
  targets = o.targets;
  spawner = o.spawner;
}

// Members are destroyed in reverse order, the runtime last, so the tweens are killed while match
// and context still exist.
BattleWorld::~BattleWorld() { runtime.tweens().KillAll(); }

void BattleWorld::Run(float seconds, float dt) {
  // Half a frame of slack keeps rounding from adding or dropping a step: Run(1) at 0.02 from time
  // 0 ends at 0.99, so it steps at 0.98 and stops at 1.00, after 50 frames.
  const double end = Now() + seconds - dt / 2;
  while (Now() < end) runtime.Step(dt);
}

// Side 0 takes the user paths, any other value the opponent's. A null from the pooler is returned
// without being activated or subscribed.
Enemy* BattleWorld::Spawn(const std::string& tag, int side, int health, float start) {
  Enemy* e = pooler->SpawnEnemy(tag, side == 0 ? spawner->userPath[0] : spawner->opponentPath[0], 1, side, start, false,
                                health, side == 0 ? spawner->userPath : spawner->opponentPath,
                                side == 0 ? spawner->userRotationRightPath : spawner->OpponentRotationRightPath,
                                side == 0 ? spawner->userRotationDownPath : spawner->OpponentRotationDownPath, true,
                                1, 0, false, false);
  if (e) {
    e->SetEnemyIsActive(true);
    targets->SubscribeEnemy(*e);
  }
  return e;
}

}  // namespace battle::enemies::testing
