/*
 * Builds a two-sided match in which real enemies and real unit abilities meet, with randomness
 * derived from one seed. The constructor wires two contexts, one for the enemies and one for the
 * abilities, then builds a board of units for each side. Place and Spawn fill the match, Run
 * advances it, and event subscriptions made by Watch collect kills and finished enemies along the
 * way.
 */
#include "tests/support/abilities/match_world.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "battle/abilities/projectiles/thrown_templates.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "platform/anim/animator.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"
#include "tests/support/source_files.h"

namespace battle::abilities::testing {

using platform::engine::GameObject;

// A failed parse gives a default configuration instead of an error, so a missing or broken file
// shows up only later, through the units that Place loads.
const core::lobby::LobbyConfiguration& SampleLobby() {
  static const core::lobby::LobbyConfiguration config = [] {
    auto parsed = core::lobby::LobbyConfiguration::Parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
    return parsed.ok() ? parsed.value() : core::lobby::LobbyConfiguration{};
  }();
  return config;
}

SeededAbilityRandom::SeededAbilityRandom(int32_t seed) {
  // The eight generators get the consecutive seeds seed to seed + 7: with seed 100, stream 2 of
  // side 1 starts from 105. Changing the stream order or count changes the results of seeded runs.
  for (size_t s = 0; s < streams_.size(); ++s)
    for (size_t side = 0; side < 2; ++side)
      streams_[s][side].InitState(seed + static_cast<int32_t>(s * 2 + side));
}

bool SeededAbilityRandom::Chance(int stream, int userIndex, float p) {
  // The draw comes before the test of p, so a zero chance still moves the stream on. With p = 25 a
  // draw of 0.25 passes and 0.26 fails; the p > 0 test keeps a draw of exactly 0 from passing a
  // zero chance.
  const float draw = streams_[static_cast<size_t>(stream)][userIndex == 0 ? 0 : 1].value();
  return p > 0 && p >= 100 * draw;
}

double MatchAbilities::NetworkTime() const {
  auto* rt = platform::engine::Runtime::Current();
  // Reads 0 when no Runtime is current.
  return rt ? rt->time().unscaledTime() : 0;
}

namespace {
// Parsed on the first call and shared by the animators of all 30 models; null if the text does not
// parse.
std::shared_ptr<const platform::anim::AnimatorController> UnitController() {
  static const auto controller = platform::anim::AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "AttackType", "type": "int"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Attack", "length": 1},
                  {"name": "ConstantAttack", "length": 1, "loop": true} ],
      "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ] })");
  return controller.ok() ? controller.value() : nullptr;
}
}  // namespace

MatchWorld::MatchWorld(int32_t seed, int enemyPoolSize)
    : battle(enemyPoolSize), enemyRandom(seed), random(seed), targets(*battle.targets, battle.spawner),
      builder_(std::make_shared<AbilityFactory>(&context)) {
  // The enemies draw from their own generator, so ability rolls do not shift enemy rolls.
  battle.context.random = &enemyRandom;
  battle.context.match = &enemyMatch;
  context.targets = &targets;
  context.random = &random;
  context.match = &match;
  context.network = &network;
  // The pool and the context point at each other: the pool is given the context's address first,
  // then is entered in it.
  bullets = std::make_unique<BulletPool>(64, &context);
  context.bullets = bullets.get();
  context.spawner = battle.spawner;
  waves = std::make_unique<PoseidonWaves>(battle.spawner);
  // Stones roll the enemy paths backwards, bending at their corners.
  for (int side = 0; side < 2; ++side) {
    // Each path must have at least four points, since p[0] to p[3] are read here.
    const auto& p = side == 0 ? battle.spawner->userPath : battle.spawner->opponentPath;
    waves->paths[static_cast<size_t>(side)] = {{p[3], p[2], p[1], p[0]}, {p[2], p[2] + platform::Vector3{0, 0, -1}},
                                               {p[1] + platform::Vector3{0, 0, 1}, p[1]}};
  }
  context.poseidonWaves = waves.get();
  context.effects = &effects;
  for (const auto& [tag, make] : ThrownObjectTemplates()) battle.pooler->InitializeDictionary({tag, make, 4});
  boardContext.buffs = &unitBuffs;
  for (int side = 0; side < 2; ++side) {
    // Index i runs down a column of three before moving along x. Unit 7 stands at (8, 0, -5) on
    // side 0 and at (8, 0, 15) on side 1.
    for (int i = 0; i < 15; ++i) {
      // Boards stand beside their side's path (z 0 and z 20 in the battle world).
      const platform::Vector3 at{2.0f + static_cast<float>(i / 3) * 3,
                                 0, (side == 0 ? -3.0f : 17.0f) - static_cast<float>(i % 3) * 2};
      auto* go = GameObject::Create("Unit" + std::to_string(side) + "_" + std::to_string(i));
      go->transform().SetPosition(at);
      auto* u = go->AddComponent<units::Unit>(i, side == 0);
      u->SetWorldPosition(at);
      u->SetContext(&boardContext);
      auto* m = go->AddComponent<BuffsAndEffectsManager>();
      m->SetContext(&context);
      m->SetUnit(u);
      auto* t = go->AddComponent<UnitTargeter>(side, i);
      t->SetContext(&context);
      auto* a = go->AddComponent<UnitAttack>();
      a->SetContext(&context);
      a->Bind(u, t, m);
      auto* model = GameObject::Create("Model");
      model->transform().SetParent(&go->transform(), false);
      auto* animator = model->AddComponent<platform::anim::Animator>(UnitController());
      auto* gfx = model->AddComponent<GFXObject>();
      // This closes the loop between model and attack: the attack gets gfx on the next line, while
      // gfx calls back into the attack through a plain pointer.
      gfx->Bind(animator, [a] { a->Attack(); }, false);
      a->SetGraphics(gfx);
      units_[side][static_cast<size_t>(i)] = u;
      models_[side][static_cast<size_t>(i)] = gfx;
    }
    // The span covers the whole side, so the board is built only after the loop has filled all 15
    // pointers.
    boards[side] = std::make_unique<units::Board>(
        std::span<units::Unit* const>(units_[side].data(), units_[side].size()));
    for (auto* u : units_[side]) u->SetBoard(boards[side].get());
  }
}

void AbilityUnitBuffs::SetFactionSpeedBuff(units::Unit& unit, const units::UnitModel& model) {
  // The namespace qualifier is needed: without it the name would resolve to this method, which
  // would call itself forever.
  abilities::SetFactionSpeedBuff(unit, model);
}

// The destructor body runs before any member is destroyed, so tweens end while the objects they
// may touch still exist.
MatchWorld::~MatchWorld() { battle.runtime.tweens().KillAll(); }

units::Unit& MatchWorld::Place(int side, int x, int y, int kind, int mergeLevel) {
  units::Unit& u = At(side, x, y);
  const core::lobby::UnitSerializable* record = SampleLobby().Unit(kind);
  // A kind with no lobby record gets an empty model and is still placed on the board.
  units::UnitModel model = record ? builder_.BuildUnitModel(*record, false) : units::UnitModel{};
  u.NewUnit(model, 1, mergeLevel, 1, true, false, core::UnitAction::NONE);
  boards[side]->OccupyGridSlot(*boards[side]->GetGridSlot(x, y));
  u.GetComponent<UnitAttack>()->UpdateAttackValues();
  return u;
}

void MatchWorld::Watch(enemies::Enemy& e) {
  // An enemy object that is spawned again is already subscribed; subscribing twice would log one
  // kill twice.
  if (!watched_.insert(&e).second) return;
  e.OnDestroyed.Subscribe([this](int side, enemies::Enemy* dead) {
    // lastDealer holds the latest dealer across the whole match, not per enemy, so the killer is
    // right only if the fatal damage was reported just before this event.
    kills.push_back({battle.runtime.time().frameCount(), side, dead->EnemyID(), enemyMatch.lastDealer});
  });
  e.OnFinish.Subscribe([this](int, enemies::Enemy*) { ++finished; });
}

enemies::Enemy* MatchWorld::Spawn(int side, int health, float start) {
  enemies::Enemy* e = battle.Spawn("Monster", side, health, start);
  if (e) Watch(*e);
  return e;
}

void MatchWorld::Run(float seconds, float dt) { battle.Run(seconds, dt); }

}  // namespace battle::abilities::testing
