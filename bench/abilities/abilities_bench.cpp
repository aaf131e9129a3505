// Cost of one battle frame on the match server: both boards full (15 units
// each, kinds from the lobby data) attacking 60 enemies walking their paths,
// with their bullets in flight. Enemies that reach the end of their path are
// replaced outside the measured time so the load stays constant. The heavy
// board holds the costliest kinds: chains, splashes, orbiters, traps and
// blockers, whose objects query and trigger on the physics world.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/abilities/projectiles/thrown_templates.h"
#include "battle/abilities/projectiles/bullet.h"
#include "battle/abilities/targets/enemy_adapters.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy_kinds.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/seeded_enemy_random.h"
#include "battle/enemies/spawner.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "core/lobby/lobby_configuration.h"
#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/collider.h"
#include "platform/tween/runner.h"
#include "tests/support/source_files.h"

namespace {

using namespace battle;
using platform::Vector3;
using platform::engine::GameObject;

// Reads and parses the file again on each call, which is acceptable because it happens while a
// battle is being built, outside the timed loop.
core::lobby::LobbyConfiguration Lobby() {
  auto parsed = core::lobby::LobbyConfiguration::Parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  return parsed.ok() ? parsed.value() : core::lobby::LobbyConfiguration{};
}

// Chance rolls from a fixed seed, so runs draw the same sequence. `p` is in percent: 10 succeeds
// when the draw is at most 0.1. Both methods advance the same generator, so the order of calls
// affects the results.
class BenchRandom : public abilities::AbilityRandom {
 public:
  bool CriticalChanceRandomNext(int, float p) override { return p >= 100 * r_.value(); }
  bool PartialHackRandomNext(int, float p) override { return p >= 100 * r_.value(); }

 private:
  platform::SeededRandom r_{5};
};

class BenchMatch : public abilities::AbilityMatch {
 public:
  int CriticalRate() const override { return 10; }
};

// Kinds that shoot bullets at the first enemy on the path.
const std::vector<core::UnitName> kPlainKinds = {core::UnitName::ARCHER, core::UnitName::BARBARIAN,
                                                 core::UnitName::HEARTBREAKER, core::UnitName::JOKER,
                                                 core::UnitName::TOXIN};
// BuildBoards cycles through the list, so with five kinds each one stands three times on a side.
const std::vector<core::UnitName> kHeavyKinds = {core::UnitName::BOLT, core::UnitName::FIRE_DRAGON,
                                                 core::UnitName::SCARY_CROW, core::UnitName::PORCUPINE,
                                                 core::UnitName::CACTIVIST};

// A complete two-sided battle without a network or a lobby around it. The constructor wires
// spawner, pools, paths and ability context and ends with the boards; Refill then supplies the
// enemies. Member order matters: `scope` is built from `runtime`, so `runtime` must be declared
// first, and the boards, bullets and target adapter below are destroyed before it.
struct Battle {
  static constexpr int ENEMIES_PER_SIDE = 30;
  explicit Battle(const std::vector<core::UnitName>& kinds = kPlainKinds)
      : scope(runtime), enemyRandom(3), targets(nullptr) {
    // The components receive a pointer to this context, so the pooler, lists and spawner can be
    // filled in once they have been created.
    context.random = &enemyRandom;
    GameObject* root = GameObject::Create("Spawner");
    pooler = root->AddComponent<enemies::ObjectPooler>(&context);
    lists = root->AddComponent<enemies::ActiveTargets>(&context);
    spawner = root->AddComponent<enemies::Spawner>(&context);
    context.pooler = pooler;
    context.targets = lists;
    context.spawner = spawner;
    // The factory functions make the pooled objects. The monster pool is sized at 60, the full
    // load of both sides, and must be set before OnStartServer.
    pooler->basicPoolProfile.pools = {
        {"Monster",
         [](enemies::BattleContext& ctx) {
           GameObject* obj = GameObject::Create("Monster");
           GameObject::Create("model")->transform().SetParent(&obj->transform(), false);
           obj->AddComponent<enemies::Monster>(&ctx)->healthDamage = 1;
           obj->tag = "Enemy";
           auto* body = obj->AddComponent<platform::physics::SphereCollider>();
           body->SetRadius(0.6f);
           // A trigger collider reports overlaps without pushing bodies apart, so enemies can pass
           // through each other and through thrown objects.
           body->SetTrigger(true);
           return obj;
         },
         2 * ENEMIES_PER_SIDE},
        {"EnemyDeathFx1", [](enemies::BattleContext&) { return GameObject::Create("fx"); }, 8}};
    pooler->OnStartServer();
    // Adds a pool for each thrown object kind, 16 objects each, on top of the two in the profile.
    for (const auto& [tag, make] : abilities::ThrownObjectTemplates()) pooler->InitializeDictionary({tag, make, 16});
    for (int side = 0; side < 2; ++side) {
      const float z = side == 0 ? 0.0f : 30.0f;
      // An S-shaped path of 12 + 6 + 12 = 30 units with two corners. Side 1 has the same shape
      // moved by 30 in z, which keeps the two sides' paths apart.
      std::array<Vector3, 4> path{Vector3{0, 0, z}, {12, 0, z}, {12, 0, z + 6}, {24, 0, z + 6}};
      (side == 0 ? spawner->userPath : spawner->opponentPath) = path;
      (side == 0 ? spawner->userTrapPath : spawner->OpponentTrapPath) = path;
      (side == 0 ? spawner->userRotationRightPath : spawner->OpponentRotationRightPath) = {
          Vector3{12, 0, z + 1}, {12, 0, z + 2}};
      (side == 0 ? spawner->userRotationDownPath : spawner->OpponentRotationDownPath) = {
          Vector3{13, 0, z + 6}, {14, 0, z + 6}};
    }
    // The adapter wraps the lists made above. The context must have its targets, random, match and
    // bullets before BuildBoards, since the units' components and the ability factory are handed
    // its address there.
    targets = std::make_unique<abilities::ActiveTargetsAdapter>(*lists, spawner);
    abilityContext.spawner = spawner;
    abilityContext.targets = targets.get();
    abilityContext.random = &random;
    abilityContext.match = &match;
    // The pool takes the context's address while `bullets` in it is still unset; the next line
    // closes the circle.
    bullets = std::make_unique<abilities::BulletPool>(128, &abilityContext);
    abilityContext.bullets = bullets.get();
    BuildBoards(kinds);
  }
  // The body runs before any member is destroyed, so the tweens are stopped while the objects they
  // may refer to still exist.
  ~Battle() { runtime.tweens().KillAll(); }

  // Works in two passes per side: the first creates all fifteen units with their components,
  // because the Board is constructed from the complete set; the second gives each unit its board,
  // model and slot.
  void BuildBoards(const std::vector<core::UnitName>& kinds) {
    // Static, so the JSON is parsed once and the animators of both sides and of later battles
    // share the controller.
    static const auto controller = platform::anim::AnimatorController::FromJsonText(R"({
      "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "AttackType", "type": "int"} ],
      "layers": [ { "name": "Base Layer", "defaultState": "Idle",
        "states": [ {"name": "Idle", "length": 1, "loop": true}, {"name": "Attack", "length": 1},
                    {"name": "ConstantAttack", "length": 1, "loop": true} ],
        "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ] })");
    const auto lobby = Lobby();
    units::UnitModelBuilder builder(std::make_shared<abilities::AbilityFactory>(&abilityContext));
    for (int side = 0; side < 2; ++side) {
      std::array<units::Unit*, 15> slots{};
      for (int i = 0; i < 15; ++i) {
        // Five columns 4 apart along x, three rows 2 apart along z. Slot 7 is column 2, row 1: x
        // 10, and z -5 on side 0 or 31 on side 1.
        const Vector3 at{2.0f + static_cast<float>(i / 3) * 4, 0,
                         (side == 0 ? -3.0f : 33.0f) - static_cast<float>(i % 3) * 2};
        auto* go = GameObject::Create("Unit");
        go->transform().SetPosition(at);
        auto* u = go->AddComponent<units::Unit>(i, side == 0);
        u->SetWorldPosition(at);
        auto* m = go->AddComponent<abilities::BuffsAndEffectsManager>();
        m->SetContext(&abilityContext);
        m->SetUnit(u);
        auto* t = go->AddComponent<abilities::UnitTargeter>(side, i);
        t->SetContext(&abilityContext);
        auto* a = go->AddComponent<abilities::UnitAttack>();
        a->SetContext(&abilityContext);
        a->Bind(u, t, m);
        auto* model = GameObject::Create("Model");
        model->transform().SetParent(&go->transform(), false);
        auto* gfx = model->AddComponent<abilities::GFXObject>();
        // The graphics object gets the attack as a callback, so the two components are tied both
        // ways: this one calls Attack, and SetGraphics below hands the graphics to the attack.
        gfx->Bind(model->AddComponent<platform::anim::Animator>(controller.value()), [a] { a->Attack(); },
                  false);
        a->SetGraphics(gfx);
        slots[static_cast<size_t>(i)] = u;
      }
      boards[side] = std::make_unique<units::Board>(std::span<units::Unit* const>(slots.data(), slots.size()));
      for (int i = 0; i < 15; ++i) {
        units::Unit* u = slots[static_cast<size_t>(i)];
        u->SetBoard(boards[side].get());
        // Slot 7 of a five-kind list takes entry 2. Since 5 and 3 have no common factor, the
        // fifteen slots pair each kind with each value of 1 + i % 3 exactly once.
        const auto* record = lobby.Unit(static_cast<int>(kinds[static_cast<size_t>(i) % kinds.size()]));
        // A new model is built for each slot, even for a repeated kind, so units do not share
        // ability objects. `false` selects the PvP records.
        u->NewUnit(builder.BuildUnitModel(*record, false), 1, 1 + i % 3, 1, true, false, core::UnitAction::NONE);
        boards[side]->OccupyGridSlot(*boards[side]->GetGridSlot(i / 3, i % 3));
        // Comes last, when the unit has its model and its slot is occupied, so the attack values
        // are computed from the final setup.
        u->GetComponent<abilities::UnitAttack>()->UpdateAttackValues();
      }
    }
  }

  // Tops each side up to 30 enemies, spread along the first half of the path.
  void Refill() {
    for (int side = 0; side < 2; ++side) {
      // Starts from the number still listed, so a call on a full side adds nothing.
      int n = lists->EnemyNumber(side);
      for (; n < ENEMIES_PER_SIDE; ++n) {
        const auto& path = side == 0 ? spawner->userPath : spawner->opponentPath;
        enemies::Enemy* e = pooler->SpawnEnemy(
            "Monster", path[0], 1, side, static_cast<float>(n % 15) / 30.0f, false, 1 << 28, path,
            side == 0 ? spawner->userRotationRightPath : spawner->OpponentRotationRightPath,
            side == 0 ? spawner->userRotationDownPath : spawner->OpponentRotationDownPath, false, 1, 0, false,
            false);
        // A spawn that returns null ends the refill of this side; the other side is still handled.
        if (!e) break;
        e->SetEnemyIsActive(true);
        lists->SubscribeEnemy(*e);
      }
    }
  }

  // The fixed seed and the clock stuck at 0 keep the time of day and random differences between
  // runs out of the measurement.
  platform::engine::Runtime runtime{[] {
    platform::engine::RuntimeOptions o;
    o.randomSeed = 1;
    o.epochClock = [] { return int64_t{0}; };
    return o;
  }()};
  platform::engine::Runtime::Scope scope;
  enemies::SeededEnemyRandom enemyRandom;
  enemies::BattleContext context;
  enemies::ObjectPooler* pooler = nullptr;
  enemies::ActiveTargets* lists = nullptr;
  enemies::Spawner* spawner = nullptr;
  BenchRandom random;
  BenchMatch match;
  abilities::AbilityContext abilityContext;
  std::unique_ptr<abilities::ActiveTargetsAdapter> targets;
  std::unique_ptr<abilities::BulletPool> bullets;
  std::array<std::unique_ptr<units::Board>, 2> boards;
};

// Shared body of both benchmarks. One iteration is one step of 1/30 second; filling and warm-up
// happen before the timed loop starts.
void RunFrames(benchmark::State& state, Battle& b) {
  // The 90 warm-up steps below cover 3 seconds of battle. Enemies lost during them are replaced
  // after the first measured step.
  b.Refill();
  // Warm up until shots are in flight on both boards.
  for (int i = 0; i < 90; ++i) b.runtime.Step(1.0f / 30);
  int64_t inFlight = 0;
  for (auto _ : state) {
    b.runtime.Step(1.0f / 30);
    inFlight += b.bullets->InFlight();
    // Checked after the step, so the next one starts with a full load. The timer is paused only
    // when enemies are missing, as pausing and resuming has a cost of its own.
    if (b.lists->EnemyNumber(0) + b.lists->EnemyNumber(1) < 2 * Battle::ENEMIES_PER_SIDE) {
      state.PauseTiming();
      b.Refill();
      state.ResumeTiming();
    }
  }
  // Average per measured frame: 600 bullets summed over 200 iterations give 3. The lower bound of
  // 1 guards the division when no iteration ran.
  state.counters["bullets_in_flight"] =
      static_cast<double>(inFlight) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  // A count taken once at the end, not an average.
  state.counters["enemies"] = b.lists->EnemyNumber(0) + b.lists->EnemyNumber(1);
}

// The library may call this function several times to find an iteration count; each call builds
// its own battle, so no state carries over.
void BM_BattleFrame(benchmark::State& state) {
  Battle b;
  RunFrames(state, b);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

void BM_HeavyKindsBattleFrame(benchmark::State& state) {
  Battle b(kHeavyKinds);
  RunFrames(state, b);
  // Traps in use when the loop ends, which shows whether the trap kinds were really at work during
  // the run.
  state.counters["traps_out"] = static_cast<double>(b.pooler->InUseList("Trap").size());
}
BENCHMARK(BM_HeavyKindsBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
