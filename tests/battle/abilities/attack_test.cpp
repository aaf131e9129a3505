#include <gtest/gtest.h>

#include <cmath>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/gfx/gfx_object.h"
#include "battle/abilities/projectiles/bullet.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using testing::AbilityWorld;
using testing::FakeEnemy;

std::shared_ptr<const platform::anim::AnimatorController> Controller() {
  auto c = platform::anim::AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Attack", "type": "trigger"}, {"name": "AttackType", "type": "int"},
                    {"name": "Random Attack", "type": "int"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true},
                  {"name": "Attack", "length": 1},
                  {"name": "ConstantAttack", "length": 1} ],
      "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1.0} ] } ] })");
  EXPECT_TRUE(c.ok());
  return c.value();
}

// A model object on its own scene object that counts the shots it releases.
struct Model {
  explicit Model(platform::engine::Runtime& rt, bool manaPool = false) {
    auto* go = rt.CreateGameObject("Model");
    animator = go->AddComponent<platform::anim::Animator>(Controller());
    gfx = go->AddComponent<GFXObject>();
    gfx->Bind(animator, [this] { shots.push_back(now()); }, manaPool);
  }
  double now() const { return platform::engine::Runtime::Current()->time().time(); }
  platform::anim::Animator* animator;
  GFXObject* gfx;
  std::vector<double> shots;
};

TEST(ShotTiming, ShotLeavesAtLengthTimesFiringPoint) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0.8f, 0, -1, 0.5f, false);
  EXPECT_FLOAT_EQ(m.animator->GetSpeed(), 1.0f / 0.8f);
  w.Step(0.38, 0.01f);
  EXPECT_TRUE(m.shots.empty());
  w.Step(0.04, 0.01f);
  ASSERT_EQ(m.shots.size(), 1u);
  EXPECT_NEAR(m.shots[0], 0.4, 0.011);
}

TEST(ShotTiming, ZeroLengthFiresAtOnceAndLateReplayNever) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0, 0, -1, 0.5f, false);
  EXPECT_EQ(m.shots.size(), 1u);  // no frame needed
  m.gfx->GFXAttack({}, 1, 0.5f, -1, 0.5f, false);  // replay already at the firing point
  w.Step(2);
  EXPECT_EQ(m.shots.size(), 1u);
}

TEST(ShotTiming, AnimatorSpeedIsCappedAt12) {
  AbilityWorld w;
  Model m(w.runtime);
  m.gfx->GFXAttack({}, 0.05f, 0, -1, 0.5f, false);
  EXPECT_FLOAT_EQ(m.animator->GetSpeed(), 12);
}

TEST(ShotTiming, PauseKeepsOnlyTheManaPoolShot) {
  AbilityWorld w;
  Model pool(w.runtime, true), other(w.runtime, false);
  pool.gfx->GFXAttackWithoutTransition(1, 0, 0.85f);
  other.gfx->GFXAttack({}, 1, 0, -1, 0.5f, false);
  w.Step(0.2);
  pool.gfx->SetAnimatorPause(true);
  other.gfx->SetAnimatorPause(true);
  EXPECT_FLOAT_EQ(pool.animator->GetSpeed(), 0);
  w.Step(2);
  EXPECT_TRUE(pool.shots.empty());
  pool.gfx->SetAnimatorPause(false);
  other.gfx->SetAnimatorPause(false);
  w.Step(1);
  EXPECT_EQ(pool.shots.size(), 1u);
  EXPECT_TRUE(other.shots.empty());
}

TEST(ShotTiming, CyborcAttackFollowsItsBuffsAndAlternatesUnbuffed) {
  AbilityWorld w;
  Model m(w.runtime);
  std::vector<std::pair<int, int>> seen;  // type, bullet look
  for (int i = 0; i < 3; ++i) {
    const int type = m.gfx->SetCyborcAttackType(false, false);
    seen.push_back({type, m.gfx->bulletSubState});
    m.gfx->GFXAttack({}, 1, 0, type, 0.5f, false);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 0}}));
  struct Case {
    bool column, row;
    int type, look;
  };
  for (const Case c : {Case{true, false, 1, 4}, Case{false, true, 0, 2}, Case{true, true, 2, 3}}) {
    EXPECT_EQ(m.gfx->SetCyborcAttackType(c.column, c.row), c.type);
    EXPECT_EQ(m.gfx->bulletSubState, c.look);
  }
  // Unbuffed after a shown lasered axe: the type and look stay.
  m.gfx->GFXAttack({}, 1, 0, 2, 0.5f, false);
  EXPECT_EQ(m.gfx->SetCyborcAttackType(false, false), 2);
  EXPECT_EQ(m.gfx->bulletSubState, 3);
}

TEST(ShotTiming, SequentialClipsCycleAndRandomClipsStayInRange) {
  AbilityWorld w;
  Model m(w.runtime);
  std::vector<int> clips;
  for (int i = 0; i < 4; ++i) {
    m.gfx->SetNextGFXAttack(2);
    clips.push_back(m.animator->GetInteger("Random Attack"));
  }
  EXPECT_EQ(clips, (std::vector<int>{1, 0, 1, 0}));
  for (int i = 0; i < 20; ++i) {
    m.gfx->SetNextRandomGFXAttack(2);
    const int clip = m.animator->GetInteger("Random Attack");
    EXPECT_TRUE(clip == 0 || clip == 1) << clip;
  }
  EXPECT_EQ(w.random.draws, 0);  // no match stream spent
}

BaseAttackData Plain(float interval, float damage) {
  BaseAttackData d;
  d.attackInterval = interval;
  d.singleDamage = damage;
  d.singleDamageUpgradeType = d.singleDamagePowerUpType = d.singleDamageMergeType = 3;
  d.attackIntervalUpgradeType = d.attackIntervalPowerUpType = d.attackIntervalMergeType = 3;
  return d;
}

// One unit on the board with a plain attack, a model and a bullet pool.
struct Shooter {
  explicit Shooter(AbilityWorld& w, float interval = 1, float damage = 10)
      : world(w), pool(4, &w.context), unit(w.Place(0, 0, static_cast<int>(core::UnitName::ARCHER))),
        model(w.runtime) {
    w.context.bullets = &pool;
    unit.model.attack = std::make_shared<BaseAttack>(Plain(interval, damage), &w.context);
    loop = unit.GetComponent<UnitAttack>();
    loop->SetGraphics(model.gfx);
    model.gfx->Bind(model.animator, [this] { loop->Attack(); }, false);
    loop->UpdateAttackValues();
  }
  AbilityWorld& world;
  BulletPool pool;
  units::Unit& unit;
  Model model;
  UnitAttack* loop = nullptr;
};

TEST(AttackLoop, DamageScaledByTheUnitsPercentage) {
  AbilityWorld w;
  Shooter s(w, 1, 15);
  w.Buffs(0, 0).SetDamageBuff(150);
  s.loop->SetDamage();
  EXPECT_EQ(s.loop->attack()->currentDamage, 22);
  w.Buffs(0, 0).SetSpeedBuff(0);
  s.loop->SetDamage();
  EXPECT_TRUE(std::isinf(s.loop->attack()->attackInterval));
}

TEST(AttackLoop, UnitKillsAnEnemyWithBulletsAndPublishesTheTimer) {
  AbilityWorld w;
  Shooter s(w, 1, 10);
  FakeEnemy enemy(1, 30, {10, 0, 0});
  w.targets.enemies = {&enemy};
  w.match.now = 42;
  w.Step(5);
  EXPECT_FALSE(enemy.IsAlive());
  EXPECT_EQ(enemy.hits.size(), 3u);
  ASSERT_FALSE(w.network.attackTimers.empty());
  EXPECT_EQ(w.network.attackTimers.front(), (std::pair<int, double>{0, 42}));
  // The server drew one critical per shot (no splash kind).
  EXPECT_EQ(w.random.criticalChances.size(), 3u);
}

TEST(AttackLoop, ShortIntervalsPublishNoTimer) {
  AbilityWorld w;
  Shooter s(w, 0.3f, 1);
  FakeEnemy enemy(1, 1000, {3, 0, 0});
  w.targets.enemies = {&enemy};
  w.match.now = 7;
  w.Step(1);
  ASSERT_FALSE(w.network.attackTimers.empty());
  for (const auto& [tower, value] : w.network.attackTimers) EXPECT_EQ(value, 0);
}

TEST(Bullets, TargetDyingInFlightReturnsTheShotWithoutDamage) {
  AbilityWorld w;
  Shooter s(w, 2, 10);
  FakeEnemy enemy(1, 100, {50, 0, 0});  // 2 s of flight
  w.targets.enemies = {&enemy};
  s.loop->attackCounter = 2;
  w.Step(0.1);
  w.Step(1.1);  // the shot has left
  ASSERT_EQ(s.pool.InFlight(), 1);
  s.loop->attackCounter = 0;
  enemy.cleared = true;
  w.Step(0.05);
  EXPECT_EQ(s.pool.InFlight(), 0);
  EXPECT_TRUE(enemy.hits.empty());
  EXPECT_FLOAT_EQ(s.loop->attackCounter, 2);  // may fire again at once
}

TEST(Bullets, FlightTimeIsFixedAtLaunchWhileTheEnemyWalks) {
  AbilityWorld w;
  BulletPool pool(1, &w.context);
  FakeEnemy enemy(1, 100, {25, 0, 0});
  auto attack = std::make_shared<BaseAttack>(Plain(1, 10), &w.context);
  attack->SetDamage(1, 1, 1, nullptr);
  Bullet* b = pool.SpawnBullet({0, 0, 0});
  b->BulletSingleFire(&enemy, attack, 0, false, 0, 0, 0, false);
  w.Step(0.5, 0.05f);
  enemy.pos = {40, 0, 0};  // walked on; arrival still about 1 s after launch
  w.Step(0.4, 0.05f);
  EXPECT_TRUE(enemy.hits.empty());
  w.Step(0.2, 0.05f);
  ASSERT_EQ(enemy.hits.size(), 1u);
  EXPECT_EQ(enemy.health, 90);
}

}  // namespace
}  // namespace battle::abilities
