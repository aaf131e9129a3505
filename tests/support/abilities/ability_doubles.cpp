/*
 * Gives ability tests a battle whose outcomes the test decides. AbilityWorld points one context at
 * the doubles it owns and builds 15 units on a board; Place then loads a slot and Step advances
 * time. Target queries walk the enemy vector in list order, and chance draws consume queues the
 * test has filled.
 */
#include "tests/support/abilities/ability_doubles.h"

#include <algorithm>

namespace battle::abilities::testing {

BaseAttackData PlainAttackData(float interval, float damage) {
  BaseAttackData d;
  d.attackInterval = interval;
  d.singleDamage = damage;
  d.singleDamageUpgradeType = d.singleDamagePowerUpType = d.singleDamageMergeType = 3;
  d.attackIntervalUpgradeType = d.attackIntervalPowerUpType = d.attackIntervalMergeType = 3;
  return d;
}

// The hit is recorded before the alive check, so hits on a dead enemy show up in hits too. The
// result is the health really removed: damage 8 against health 5 gives 5, and negative damage
// gives 0. A heal has no upper limit and returns 0.
int FakeEnemy::UpdateHealth(const HitInfo& hit) {
  hits.push_back(hit);
  if (!IsAlive()) return 0;
  if (hit.isHeal) {
    health += hit.damage;
    return 0;
  }
  const int taken = std::min(health, std::max(hit.damage, 0));
  health -= taken;
  // Runs once taken is fixed and subtracted, so a nested hit sees the lowered health and cannot
  // change this hit's result.
  if (onHit) onHit();
  return taken;
}

bool FakeEnemy::VampirismEffect(float) {
  if (!IsAlive() || underManaSteal) return false;
  underManaSteal = true;
  return true;
}

FakeEnemy* FakeTargets::First() const {
  for (FakeEnemy* e : enemies)
    if (e->IsAlive()) return e;
  return nullptr;
}

// Matches on the id alone, so a dead enemy is still found.
EnemyTarget* FakeTargets::GetTargetWithSpecificID(int, int id) {
  for (FakeEnemy* e : enemies)
    if (e->EnemyID() == id) return e;
  return nullptr;
}

int FakeTargets::EnemyNumber(int) const {
  return static_cast<int>(std::count_if(enemies.begin(), enemies.end(),
                                        [](FakeEnemy* e) { return e->IsAlive(); }));
}

std::vector<EnemyTarget*> FakeTargets::ActiveEnemies(int) {
  std::vector<EnemyTarget*> out;
  for (FakeEnemy* e : enemies)
    if (e->IsAlive()) out.push_back(e);
  return out;
}

// Fills up in list order, not nearest first, until max is reached; an enemy at exactly radius
// counts.
std::vector<EnemyTarget*> FakeTargets::EnemiesWithin(int, platform::Vector3 centre, float radius,
                                                     int max) {
  std::vector<EnemyTarget*> out;
  for (FakeEnemy* e : enemies)
    if (e->IsAlive() && static_cast<int>(out.size()) < max &&
        platform::Vector3::Distance(e->pos, centre) <= radius)
      out.push_back(e);
  return out;
}

std::vector<EnemyTarget*> FakeTargets::FirstTargets(int, int amount) {
  std::vector<EnemyTarget*> out;
  for (FakeEnemy* e : enemies)
    if (static_cast<int>(out.size()) < amount) out.push_back(e);
  return out;
}

bool ScriptedRandom::Next(std::deque<bool>& q) {
  // Counted before the empty check, so draws can exceed the number of scripted answers.
  ++draws;
  if (q.empty()) return false;
  const bool v = q.front();
  q.pop_front();
  return v;
}

namespace {
platform::engine::RuntimeOptions Options() {
  platform::engine::RuntimeOptions o;
  o.randomSeed = 11;
  o.epochClock = [] { return int64_t{1'700'000'000'000}; };
  return o;
}
}  // namespace

AbilityWorld::AbilityWorld() : runtime(Options()), scope(runtime) {
  context.random = &random;
  context.network = &network;
  context.match = &match;
  context.targets = &targets;
  context.effects = &effects;
  for (int i = 0; i < 15; ++i) {
    auto* go = runtime.CreateGameObject("Unit" + std::to_string(i));
    // Unit 7 stands at (2, 0, 1), the same x and y that At turns back into index 2 * 3 + 1.
    go->transform().SetPosition({static_cast<float>(i / 3), 0, static_cast<float>(i % 3)});
    auto* u = go->AddComponent<units::Unit>(i, true);
    auto* m = go->AddComponent<BuffsAndEffectsManager>();
    m->SetContext(&context);
    m->SetUnit(u);
    auto* t = go->AddComponent<UnitTargeter>(0, i);
    t->SetContext(&context);
    auto* a = go->AddComponent<UnitAttack>();
    a->SetContext(&context);
    a->Bind(u, t, m);
    units_[static_cast<size_t>(i)] = u;
  }
  board = std::make_unique<units::Board>(std::span<units::Unit* const>(units_.data(), units_.size()));
  for (auto* u : units_) u->SetBoard(board.get());
}

AbilityWorld::~AbilityWorld() = default;

BuffsAndEffectsManager* AbilityWorld::ManagerOf(units::Unit& u) {
  return u.GetComponent<BuffsAndEffectsManager>();
}

units::Unit& AbilityWorld::Place(int x, int y, int kind, int mergeLevel, core::Targeting targeting) {
  units::Unit& u = At(x, y);
  units::UnitModel m;
  m.index = kind;
  m.name = "Kind" + std::to_string(kind);
  m.targeting = targeting;
  m.animationType = core::AnimationType::Attack;
  u.EditModel() = m;
  u.SetMergeLevelTo(mergeLevel, {}, {}, false);
  u.SetUnitActive(true);
  board->OccupyGridSlot(*board->GetGridSlot(x, y));
  return u;
}

void AbilityWorld::Step(double seconds, float frame) {
  // The last frame is cut to fit: 0.05 s at 1/30 runs one full frame and one of about 0.0167 s.
  // The tolerance drops rounding residue, and frame must be positive or seconds never shrinks.
  while (seconds > 1e-9) {
    const float dt = static_cast<float>(std::min<double>(frame, seconds));
    runtime.Step(dt);
    seconds -= dt;
  }
}

}  // namespace battle::abilities::testing
