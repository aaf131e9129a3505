/*
 * Drives traps, blockers, black holes, bombs, orbiting blades, plague clouds, rolling stones and
 * merge spells through a simulated match, checking what they do to enemies and that objects go
 * back to their pools. The usual path is: build an attack on the world's context, give it its
 * levels and user, set the landing point by hand, call Attack, then let Run move time forward.
 * Levels and user must come before the attack, since the current values are worked out from them.
 * Timing is pinned by stopping a run shortly before a moment and again shortly after it. Pool
 * counts are compared with one taken before the throw, so the tests don't depend on pool size. A
 * few tests swap the match for fakes, where exact positions or the order of calls matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/projectiles/area_objects.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/merge_spells.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/boss.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"
#include "tests/support/abilities/ability_doubles.h"
#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using testing::AbilityWorld;
using testing::FakeEnemy;
using testing::MatchWorld;
using testing::PlainAttackData;

using testing::Flat;
using testing::Ready;

size_t Free(MatchWorld& w, const char* tag) { return w.battle.pooler->FreeCount(tag); }

// An enemy held where it stands, so a throw can land on it.
enemies::Enemy* Standing(MatchWorld& w, float at, int health = 1000) {
  enemies::Enemy* e = w.Spawn(0, health, at);
  // The hold of 30 s is longer than any run that relies on it (about 7.5 s at most), so the enemy
  // is still in place at the last check.
  e->GetStunnedForDuration(0, 30, false, "");
  return e;
}

TEST(PorcupineTraps, ArmingCatchesAnEnemyStandingOnTheLandingPoint) {
  MatchWorld w(5);
  enemies::Enemy* e = Standing(w, 0.2f);
  w.Run(0.1f);
  // The three groups are the plain damage, the enhanced damage and the enhancement chance. A
  // chance of 0 keeps this trap plain, which is why the hit below costs 100 and not 150.
  PorcupineTrapAttack a(PlainAttackData(1, 0), {Flat(100), Flat(150), Flat(0)}, &w.context);
  Ready(a);
  a.throwableTargetPosition = e->transform().position();
  const size_t free = Free(w, "Trap");
  EXPECT_EQ(a.Attack({0, 3, -3}, 0, nullptr, false, 4, 0), nullptr);
  // The trap leaves the pool within the Attack call itself, before any time has passed.
  EXPECT_EQ(Free(w, "Trap"), free - 1);
  // Flight and arming end at 0.2 s, so 0.16 s is still too early for damage although the enemy is
  // already on the spot. The next run brings the total to 0.22 s.
  w.Run(0.16f, 0.02f);  // flying 0.1 s, arming 0.1 s
  EXPECT_EQ(e->Health(), 1000);
  w.Run(0.06f, 0.02f);
  EXPECT_EQ(e->Health(), 900);
  // Back in its pool once the explosion has played, and only once.
  w.Run(1.0f);
  EXPECT_EQ(Free(w, "Trap"), free);
}

TEST(PorcupineTraps, TheGhostWalksOverAnArmedTrapAndTheNextEnemySetsItOff) {
  MatchWorld w(6);
  enemies::Enemy* ghost = w.battle.Spawn("Boss", 0, 100000, 0.3f);
  ASSERT_NE(ghost, nullptr);
  // The index is what makes this boss the Ghost. The cast holds because the object was spawned
  // from the "Boss" pool.
  static_cast<enemies::Boss*>(ghost)->currentBossIndex = enemies::BossIndex::Ghost;
  ghost->GetStunnedForDuration(0, 30, false, "");
  w.Run(0.1f);
  PorcupineTrapAttack a(PlainAttackData(1, 0), {Flat(100), Flat(150), Flat(0)}, &w.context);
  Ready(a);
  a.throwableTargetPosition = ghost->transform().position();
  a.Attack({0, 3, -3}, 0, nullptr, false, 4, 0);
  // Well past the 0.2 s of flight and arming, so full health here means that the armed trap
  // ignored the Ghost, not that it was still closed.
  w.Run(0.5f);
  EXPECT_EQ(ghost->Health(), 100000);
  enemies::Enemy* mob = w.Spawn(0, 1000, 0.27f);  // walks into it
  w.Run(1.5f);
  EXPECT_LT(mob->Health(), 1000);
  EXPECT_LT(ghost->Health(), 100000);  // caught in the blast, not the trigger
}

TEST(PorcupineTraps, BlastRadiusAndDamageByEnhancement) {
  struct Case {
    bool enhanced;
    std::vector<int> expectedHealth;  // enemies at 0, 1.0, 1.5 and 2.5 from the trap
  };
  // The distances bracket the two radii. A plain blast reaches 1.0 but not 1.5; an enhanced one
  // reaches 1.5 but not 2.5, and takes 150 instead of 100 from those it reaches.
  for (const Case& c : {Case{false, {900, 900, 1000, 1000}}, Case{true, {850, 850, 850, 1000}}}) {
    AbilityWorld w;
    PorcupineTrapAttack a(PlainAttackData(1, 0), {Flat(100), Flat(150), Flat(0)}, &w.context);
    Ready(a);
    FakeEnemy e0(1, 1000, {0, 0, 0}), e1(2, 1000, {1, 0, 0}), e2(3, 1000, {0, 0, 1.5f}), e3(4, 1000, {2.5f, 0, 0});
    w.targets.enemies = {&e0, &e1, &e2, &e3};
    // Damage is called directly on fakes, with no throw or flight, so the enemies' distances from
    // the origin are exact.
    a.Damage(e0, platform::Vector3{}, c.enhanced, false, 2);
    const std::vector<int> health{e0.health, e1.health, e2.health, e3.health};
    EXPECT_EQ(health, c.expectedHealth) << c.enhanced;
    EXPECT_FLOAT_EQ(e0.hits[0].hackHitChance, 80);
    EXPECT_TRUE(e0.hits[0].sendDamageToClient);
  }
}

// Two fakes write to one shared string, a letter per call, so the string shows the order in which
// the attack asked them.
TEST(PorcupineTraps, EnhancementIsDrawnAfterTheLandingPoint) {
  AbilityWorld w;
  PorcupineTrapAttack a(PlainAttackData(1, 0), {Flat(100), Flat(150), Flat(40)}, &w.context);
  Ready(a);
  EXPECT_FLOAT_EQ(a.currentEnhancedChance, 40);
  struct Draws : testing::FakeTargets {
    std::string* order;
    float ThrowableTargetPositionInterpolation(int) override {
      *order += 'p';
      return 0.5f;
    }
  };
  struct Enhance : testing::ScriptedRandom {
    std::string* log;
    bool EnhancedTrapRandomNext(int, float) override {
      *log += 'e';
      return true;
    }
  };
  std::string order;
  Draws targets;
  targets.order = &order;
  Enhance random;
  random.log = &order;
  // The attack was built with a pointer to the context, so it sees the fakes put in afterwards.
  // Ready has already run by then, which keeps calls made during set-up out of the log.
  w.context.targets = &targets;
  w.context.random = &random;
  a.CurrentTargetedBoardPos();
  EXPECT_EQ(order, "pe");
  // The draw is made while the target is chosen and its result is kept on the attack for the
  // coming throw.
  EXPECT_TRUE(a.isNextTrapEnhanced);
}

TEST(CactivistTraps, HoldsAnEnemyForTheBlockersRemainingLifeOnce) {
  MatchWorld w(7);
  enemies::Enemy* e = w.Spawn(0, 100000, 0.25f);
  CactivistAttack a(PlainAttackData(1, 10), {Flat(3)}, &w.context);
  Ready(a);
  a.throwableTargetPosition = w.battle.spawner->GetThrowableTargetPosition(0, 0.6f);
  // The path fraction has to agree with the landing point, because the blocker's alignment is
  // chosen from the fraction and not from the position. On side 0 of a normal match, 0.6 gives
  // VERTICAL.
  a.targetPositionInterpolation = 0.6f;
  const size_t free = Free(w, "Blocker");
  a.Attack({0, 3, -3}, 0, nullptr, false, 4, 0);
  // Takes the first blocker in use and gives null when there is none, so a failed throw ends in
  // the assertion below instead of a read from an empty list.
  auto* blocker = [&] {
    for (auto* obj : w.battle.pooler->InUseList("Blocker")) return obj->GetComponent<CactivistTrap>();
    return static_cast<CactivistTrap*>(nullptr);
  }();
  ASSERT_NE(blocker, nullptr);
  EXPECT_EQ(blocker->alignment, CactivistTrap::Alignment::VERTICAL);
  w.Run(1.2f, 0.02f);  // 1 s after arming
  // With a life of 3 s, 1.9 s left at 1.2 s after the throw means that the clock started at about
  // 0.1 s, on landing and not on arming. The blocker therefore ends at about 3.1 s.
  EXPECT_NEAR(blocker->Remaining(), 1.9f, 0.03f);
  blocker->BlockAndCactivateEnemy(e);
  blocker->BlockAndCactivateEnemy(e);  // a second entry is ignored
  EXPECT_EQ(blocker->enemyList.size(), 1u);
  EXPECT_TRUE(e->isCactivisted);
  const platform::Vector3 held = e->transform().position();
  // Stops at 3.0 s after the throw, just inside the blocker's life, so the enemy must not have
  // moved at all. The run after it passes 3.1 s.
  w.Run(1.8f, 0.02f);
  EXPECT_EQ(e->transform().position(), held);
  w.Run(0.3f, 0.02f);
  EXPECT_EQ(Free(w, "Blocker"), free);
  EXPECT_FALSE(blocker->isAlive);
  w.Run(0.5f);
  EXPECT_NE(e->transform().position(), held);  // released when the blocker ended
}

// A blocker remembers whom it holds and ignores a second entry, while pooling can bring a dead
// enemy back at the same address. The address alone therefore can't decide whether an enemy is
// already held.
TEST(CactivistTraps, AnEnemyBackFromItsPoolIsCaughtAsANewOne) {
  MatchWorld w(7, 1);
  enemies::Enemy* e = w.Spawn(0, 100000, 0.25f);
  CactivistAttack a(PlainAttackData(1, 10), {Flat(3)}, &w.context);
  Ready(a);
  a.throwableTargetPosition = w.battle.spawner->GetThrowableTargetPosition(0, 0.6f);
  a.targetPositionInterpolation = 0.6f;
  a.Attack({0, 3, -3}, 0, nullptr, false, 4, 0);
  ASSERT_EQ(w.battle.pooler->InUseList("Blocker").size(), 1u);
  auto* blocker = w.battle.pooler->InUseList("Blocker").front()->GetComponent<CactivistTrap>();
  ASSERT_NE(blocker, nullptr);
  w.Run(1.2f, 0.02f);
  blocker->BlockAndCactivateEnemy(e);
  ASSERT_EQ(blocker->enemyList.size(), 1u);
  // Killed while held; the pool of one gives the same object back as a new
  // enemy before the blocker ends, and the blocker catches it afresh.
  EXPECT_TRUE(e->Destroy("x", 1, {}));
  // Gives the killed enemy time to get back to its pool; with a pool of one, the next spawn
  // depends on it.
  w.Run(0.2f, 0.02f);
  enemies::Enemy* again = w.Spawn(0, 100000, 0.25f);
  // The premise of the test: without the same object coming back, the checks below would prove
  // nothing about reuse.
  ASSERT_EQ(again, e);
  ASSERT_TRUE(blocker->isAlive);
  blocker->BlockAndCactivateEnemy(again);
  EXPECT_TRUE(again->isCactivisted);
  EXPECT_TRUE(again->IsBlocked());
  // Still one entry: the dead enemy's entry is gone and the new one has taken its place, rather
  // than being added beside it or refused.
  EXPECT_EQ(blocker->enemyList.size(), 1u);
}

TEST(CactivistTraps, AlignmentByPathPositionAndSide) {
  using A = CactivistTrap::Alignment;
  struct Case {
    float t;
    int side;
    bool coop;
    A expected;
  };
  // The first two cases share the fraction 0.32 and differ in side alone, which mirrors the
  // diagonal. The last two use the co-op rule, which has its own ranges.
  for (const Case c : {Case{0.32f, 0, false, A::DIAGONAL_LEFT}, Case{0.32f, 1, false, A::DIAGONAL_RIGHT},
                       Case{0.2f, 0, false, A::HORIZONTAL}, Case{0.65f, 0, false, A::DIAGONAL_RIGHT},
                       Case{0.9f, 1, false, A::HORIZONTAL}, Case{0.47f, 1, true, A::DIAGONAL_RIGHT},
                       Case{0.6f, 0, true, A::VERTICAL}})
    EXPECT_EQ(CactivistTrap::AlignmentFor(c.t, c.side, c.coop), c.expected) << c.t << " " << c.side;
}

TEST(BlackHoles, DestroyUpToTheMergeLevelAndClose) {
  struct Case {
    int merge, inside;
    bool oneShottable;
    int destroyed;
    bool closes;
  };
  // The number destroyed is the smaller of the merge level and the enemies that can be destroyed,
  // and the hole closes early when it reaches its limit. Merge 2 with four inside takes 2 and
  // closes; merge 3 with one inside takes 1 and stays open; an enemy that is not oneShottable is
  // not counted towards the limit.
  for (const Case c : {Case{2, 4, true, 2, true}, Case{3, 3, true, 3, true}, Case{3, 1, true, 1, false},
                       Case{1, 1, false, 0, false}}) {
    MatchWorld w(8);
    std::vector<enemies::Enemy*> inside;
    for (int i = 0; i < c.inside; ++i) {
      inside.push_back(Standing(w, 0.2f));
      inside.back()->oneShottable = c.oneShottable;
    }
    w.Run(0.1f);
    BlackHoleAttack a(PlainAttackData(1, 0), {Flat(5)}, &w.context);
    a.SetUserIndex(0);
    // The merge level is set here, before the throw, because the hole's limit is derived from it.
    a.SetDamage(1, c.merge, 1, nullptr);
    EXPECT_EQ(a.CurrentBlackHoleLimit, c.merge);
    a.throwableTargetPosition = inside[0]->transform().position();
    const size_t free = Free(w, "BlackHole");
    a.Attack({}, 0, nullptr, false, 4, 0);
    w.Run(0.3f, 0.02f);
    // Even the holes that will close early are still out at 0.3 s, as they destroy nothing until
    // they have grown. The next check comes at 0.5 s.
    EXPECT_EQ(Free(w, "BlackHole"), free - 1) << c.merge;  // growing
    w.Run(0.2f, 0.02f);
    const int destroyed = static_cast<int>(
        std::count_if(inside.begin(), inside.end(), [](enemies::Enemy* e) { return !e->IsAlive; }));
    EXPECT_EQ(destroyed, c.destroyed) << c.merge << " " << c.inside;
    EXPECT_EQ(Free(w, "BlackHole"), c.closes ? free : free - 1) << c.merge << " " << c.inside;
    // Brings the total to 5.5 s, past the 5 s life, so holes that did not reach their limit have
    // to be back as well.
    w.Run(5.0f);
    EXPECT_EQ(Free(w, "BlackHole"), free);  // its time ended
  }
}

TEST(Magnets, SlowWhileInsideAndEndWithTheMagnet) {
  MatchWorld w(9);
  enemies::Enemy* e = w.Spawn(0, 100000, 0.05f);
  platform::engine::GameObject* obj = w.battle.spawner->SpawnEffect(enemies::EffectTakers::Magnet,
                                                                    w.battle.spawner->GetThrowableTargetPosition(0, 0.15f));
  ASSERT_NE(obj, nullptr);
  auto* magnet = obj->GetComponent<Magnet>();
  magnet->SetMagnet(1.0f, 40);
  // The enemy starts at fraction 0.05 and needs this time to walk into the magnet at 0.15.
  w.Run(1.5f, 0.02f);
  EXPECT_TRUE(e->isMagneted);
  EXPECT_EQ(magnet->_enemiesInMagnet.size(), 1u);
  // Disabling frees the enemy at once, while it is still inside. Walking out afterwards must then
  // empty the list without setting the flag again.
  magnet->DisableMagnet();
  EXPECT_FALSE(e->isMagneted);
  w.Run(3.0f, 0.02f);  // walked out
  EXPECT_FALSE(e->isMagneted);
  EXPECT_TRUE(magnet->_enemiesInMagnet.empty());
}

TEST(Bombs, NukeDukeBlastsOnItsFuseAndScalesItsExplosion) {
  struct Case {
    float radius, scale;
  };
  // The explosion is drawn in proportion to the radius, with 2.5 as scale 1: a radius of 5 gives 5
  // / 2.5 = 2.
  for (const Case c : {Case{2.5f, 1}, Case{5, 2}}) {
    MatchWorld w(10);
    enemies::Enemy* front = Standing(w, 0.3f);
    enemies::Enemy* far = Standing(w, 0.9f);
    w.Run(0.1f);
    const size_t free = Free(w, "NukeDukeBomb");
    platform::engine::GameObject* obj = w.battle.spawner->SpawnDukeNukeBomb(0);
    ASSERT_NE(obj, nullptr);
    auto* bomb = obj->GetComponent<DukeNukeBomb>();
    // Set after the spawn, while the fuse is still burning; the blast uses the values the bomb
    // holds when it goes off.
    bomb->radius = c.radius;
    bomb->damage = 300;
    // At the front enemy's path fraction (the path's corners are rounded for the enemies).
    EXPECT_LT(platform::Vector3::Distance(obj->transform().position(), front->transform().position()), 1.6f);
    // The fuse runs about 1 s: nothing has happened at 0.9 s, and at 1.1 s the near enemy has lost
    // 300 while the one at 0.9 of the path is out of reach.
    w.Run(0.9f, 0.02f);
    EXPECT_EQ(front->Health(), 1000);
    w.Run(0.2f, 0.02f);
    EXPECT_EQ(front->Health(), 700);
    EXPECT_EQ(far->Health(), 1000);
    EXPECT_FLOAT_EQ(bomb->shownExplosionScale, c.scale);
    w.Run(1.0f, 0.02f);
    EXPECT_EQ(Free(w, "NukeDukeBomb"), free);
  }
}

TEST(Bombs, JokerStunsOnTouchBossesHalfAndPassesOverTheGhost) {
  MatchWorld w(11);
  enemies::Enemy* ghost = w.battle.Spawn("Boss", 0, 100000, 0.3f);
  static_cast<enemies::Boss*>(ghost)->currentBossIndex = enemies::BossIndex::Ghost;
  enemies::Enemy* boss = w.battle.Spawn("Boss", 0, 100000, 0.3f);
  w.Run(0.05f);
  const platform::Vector3 point = w.battle.spawner->GetThrowableTargetPosition(0, 0.33f);
  const size_t free = Free(w, "JokerBomb");
  platform::engine::GameObject* obj = w.battle.spawner->SpawnJokerBomb(point);
  ASSERT_NE(obj, nullptr);
  auto* bomb = obj->GetComponent<JokerBomb>();
  bomb->radius = 3;
  bomb->stunDuration = 4;
  bomb->SetBombPosition(0.33f, point, 0);
  // Until it has landed and armed, the bomb can't be set off by touch, even with enemies close by.
  EXPECT_FALSE(bomb->touchable());  // landing
  enemies::Enemy* mob = w.Spawn(0, 1000, 0.31f);
  w.Run(0.8f, 0.02f);
  // The bosses walked into it once it armed: every enemy in the blast but the Ghost is stunned.
  EXPECT_EQ(Free(w, "JokerBomb"), free);
  EXPECT_TRUE(mob->IsBlocked());
  EXPECT_TRUE(boss->IsBlocked());
  EXPECT_FALSE(ghost->IsBlocked());
  // The blast came somewhere in the first 0.8 s and 3.0 s have now passed. A boss is held for half
  // of 4 s, so it is free by 2.8 s at the latest; the mob is held until 4.0 s at the earliest.
  w.Run(2.2f, 0.02f);  // the boss's 2 s are over, the mob's 4 s are not
  EXPECT_FALSE(boss->IsBlocked());
  EXPECT_TRUE(mob->IsBlocked());
}

OrbitData Orbit(float exponent, float revTime) { return {Flat(0), exponent, Flat(revTime)}; }

TEST(Orbiters, BladesUpToSixOnACircleTurningBySide) {
  MatchWorld w(12);
  struct Case {
    float exponent;
    int merge;
    size_t blades;
  };
  // With exponent 1 the blades equal the merge level. Exponent 2 at merge 4 would give more than
  // six, so the count is held at six.
  for (const Case c : {Case{2, 4, 6}, Case{1, 3, 3}, Case{1, 1, 1}}) {
    OrbitAttack a(PlainAttackData(1, 50), Orbit(c.exponent, 4), &w.context);
    a.SetUserIndex(0);
    a.SetDamage(1, c.merge, 1, platform::Vector3{5, 0, -3}, nullptr);
    ASSERT_NE(a.orbiter(), nullptr);
    EXPECT_EQ(a.orbiter()->BladeCount(), c.blades) << c.merge;
    a.Recycle(-1);
  }
  OrbitAttack three(PlainAttackData(1, 50), Orbit(1, 4), &w.context);
  three.SetUserIndex(0);
  three.SetDamage(1, 3, 1, platform::Vector3{5, 0, -3}, nullptr);
  Orbiter& o = *three.orbiter();
  // Three blades stand 120 degrees apart on a circle of radius 2: the second is at (2 cos 120, 2
  // sin 120) = (-1, 1.732). Local positions are compared, so the orbiter's own turning doesn't
  // enter into them.
  const float expected[3][2] = {{2, 0}, {-1, 1.7320508f}, {-1, -1.7320508f}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(o.Blade(i).localPosition().x, expected[i][0], 1e-4f);
    EXPECT_NEAR(o.Blade(i).localPosition().z, expected[i][1], 1e-4f);
  }
  w.Run(1.0f, 0.02f);
  const float user = o.Angle();
  // The sign depends on the user: index 0 turns towards negative angles, and index 1, checked at
  // the end, towards positive ones.
  EXPECT_NEAR(user, -90, 1);  // a quarter turn in 1 s of a 4 s revolution
  // Paused: the angle holds and the blades are off.
  three.UpdateAttackState(false);
  w.Run(1.0f, 0.02f);
  EXPECT_FLOAT_EQ(o.Angle(), user);
  three.UpdateAttackState(true);
  // The same kind keeps its orbiter; another kind takes it back.
  three.Recycle(static_cast<int>(core::UnitName::SCARY_CROW));
  EXPECT_TRUE(o.isAlive);
  three.Recycle(static_cast<int>(core::UnitName::ARCHER));
  EXPECT_FALSE(o.isAlive);
  EXPECT_EQ(three.orbiter(), nullptr);

  OrbitAttack other(PlainAttackData(1, 50), Orbit(1, 4), &w.context);
  other.SetUserIndex(1);
  other.SetDamage(1, 1, 1, platform::Vector3{5, 0, 23}, nullptr);
  w.Run(1.0f, 0.02f);
  EXPECT_NEAR(other.orbiter()->Angle(), 90, 1);
}

// The match as the board sees it, with an arena modifier running.
struct ModifierMatch : units::MatchServices {
  units::ArenaModifierState modifier;
  // Returned by reference, so a modifier changed in place is seen at the next read without any
  // notice being sent.
  const units::ArenaModifierState& CurrentModifier() const override { return modifier; }
};

// The unit's attack loop pauses the blades on a slot whose attacks the
// corner modifier blocks, whichever match services the unit's board is in:
// the loop sets the state of an idle unit and of one in its attack alike.
TEST(Orbiters, TheAttackLoopPausesTheBladesOnABlockedSlot) {
  for (const core::AnimationType animation : {core::AnimationType::Idle, core::AnimationType::Attack}) {
    MatchWorld w(14);
    ModifierMatch first, second;
    w.boardContext.match = &first;
    // An enemy on the side: a unit in its attack sets the state only then.
    ASSERT_NE(w.Spawn(0, 100000000), nullptr);
    units::Unit& u = w.Place(0, 1, 1, static_cast<int>(core::UnitName::SCARY_CROW));
    u.EditModel().animationType = animation;
    w.boards[0]->GetGridSlot(u).isAttackBlockingTile = true;
    w.Run(0.1f);
    auto* orbit = dynamic_cast<OrbitAttack*>(u.model.attack.get());
    ASSERT_NE(orbit, nullptr);
    ASSERT_NE(orbit->orbiter(), nullptr);
    Orbiter& o = *orbit->orbiter();
    // One frame for the loop to set the state, then half a second.
    const auto turns = [&] {
      w.Run(0.02f, 0.02f);
      const float before = o.Angle();
      w.Run(0.5f, 0.02f);
      // Paused blades keep their angle, so one degree over half a second is enough to tell turning
      // from standing still.
      return std::abs(o.Angle() - before) > 1;
    };
    const int a = static_cast<int>(animation);
    first.modifier.type = 9;  // another modifier: the slot mark means nothing
    EXPECT_TRUE(turns()) << a;
    first.modifier.type = 10;  // changed in place
    EXPECT_FALSE(turns()) << a;
    second.modifier.type = 9;  // the board's services change
    w.boardContext.match = &second;
    EXPECT_TRUE(turns()) << a;
    // The first match's modifier still has type 10, so going back to it must pause the blades
    // again; the loop can't keep the answer it got from the other match.
    w.boardContext.match = &first;
    EXPECT_FALSE(turns()) << a;
    // The modifier is still running here. Blocking needs both the modifier and the slot's mark, so
    // clearing the mark alone lets the blades turn again.
    w.boards[0]->GetGridSlot(u).isAttackBlockingTile = false;
    EXPECT_TRUE(turns()) << a;
  }
}

TEST(Orbiters, BladesCutTheEnemiesTheyTouchAndComeBackAfterAReconnect) {
  MatchWorld w(13);
  enemies::Enemy* e = Standing(w, 0.2f, 100000);
  w.Run(0.05f);
  OrbitAttack a(PlainAttackData(1, 10), Orbit(1, 1), &w.context);
  a.SetUserIndex(0);
  a.SetName("ScaryCrow");
  // Centred 2 from the enemy: a blade passes over it every revolution.
  a.SetDamage(1, 1, 1, e->transform().position() + platform::Vector3{2, 0, 0}, nullptr);
  // Slightly more than two revolutions of 1 s, which gives the blade exactly two passes.
  w.Run(2.05f, 0.02f);
  // The blade passes over it at 0.5 s and 1.5 s; each cut takes 10 % of the health left.
  EXPECT_EQ(e->Health(), 81000);
  a.orbiter()->SetTweenPositionOnReconnection(0.25f);
  EXPECT_FLOAT_EQ(a.orbiter()->GetTweenPosition(), 0.25f);
  // With a revolution of 1 s, 0.25 is a quarter turn, and user 0 turns the negative way.
  EXPECT_NEAR(a.orbiter()->Angle(), -90, 1e-3f);
}

TEST(PlagueClouds, TicksOnEntryThenEveryIntervalUntilTheCloudEnds) {
  MatchWorld w(14);
  enemies::Enemy* inside = Standing(w, 0.2f, 100000);
  w.Run(0.05f);
  const size_t free = Free(w, "PlagueCloud");
  platform::engine::GameObject* obj =
      w.battle.spawner->SpawnPlagueCloud(inside->transform().position(), platform::Quaternion::identity());
  ASSERT_NE(obj, nullptr);
  // Damage 10, a tick each 1.0 s and a life of 2.5 s. The fourth tick would fall at 3.1 s, after
  // the cloud has ended, so three ticks make 30.
  obj->GetComponent<PlagueCloud>()->SetDamageValue(10, 1.0f, 2.5f, 0, "Plaguedentist", false, 0, 3);
  w.Run(3.0f, 0.02f);
  EXPECT_EQ(inside->Health(), 100000 - 30);  // at 0.1 s, 1.1 s and 2.1 s
  EXPECT_EQ(Free(w, "PlagueCloud"), free);
}

TEST(PlagueClouds, AnInfectedEnemyLeavesACloudWhereItDies) {
  MatchWorld w(15);
  enemies::Enemy* victim = Standing(w, 0.2f, 100);
  enemies::Enemy* beside = Standing(w, 0.2f, 100000);
  w.Run(0.05f);
  PlagueAttack a(PlainAttackData(1, 100), {Flat(3), Flat(1)}, &w.context);
  Ready(a);
  EnemyTarget* t = w.targets.Target(victim);
  // The infection has to be on the victim before the killing hit, because the cloud is left by an
  // enemy that is infected when it dies.
  ASSERT_TRUE(a.Damage(*t, false, 2, false));
  EXPECT_TRUE(victim->isInfected);
  t->UpdateHealth(HitInfo{.damage = 100, .unitName = {}});
  w.Run(1.5f, 0.02f);
  EXPECT_EQ(beside->Health(), 100000 - 200);  // two ticks of the dead one's cloud
}

TEST(PlagueClouds, ATickIntervalOfZeroIsRefusedAtLoad) {
  core::lobby::UnitActionSerializable base, e1, e2;
  base.interval = 1;
  base.duration = 3;
  // The base interval above is valid, and the message must name cloudInterval, so the refusal is
  // tied to this zero. An interval of 0 would leave no time between two ticks.
  e1.interval = 0;
  auto made = UnitActionFactory::UnitAction(base, core::ActionType::Plague, e1, e2, false);
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().message.find("cloudInterval"), std::string::npos);
}

TEST(PoseidonStones, BendsAtFixedTimesInPvpAndCoop) {
  MatchWorld w(16);
  PoseidonAttack a(PlainAttackData(4, 100), {Flat(0), Flat(7)}, false, &w.context);
  Ready(a);
  EXPECT_FLOAT_EQ(a.currentWaveDuration, 7);
  const size_t free = Free(w, "PoseidonWave");
  a.Attack({}, 0, nullptr, false, 2, 0);
  ASSERT_EQ(w.waves->activePoseidonWaves[0].size(), 1u);
  PoseidonBullet& stone = *w.waves->activePoseidonWaves[0][0].get();
  // Each bend takes 0.8 s. The remaining 5.4 s go to the straight parts as 1.62, 2.16 and 1.62 s,
  // so the ends add up to 1.62, 2.42, 4.58, 5.38 and 7.0.
  const std::vector<float> pvp{1.62f, 2.42f, 4.58f, 5.38f, 7.0f};
  const auto ends = stone.PartEnds();
  ASSERT_EQ(ends.size(), pvp.size());
  for (size_t i = 0; i < pvp.size(); ++i) EXPECT_NEAR(ends[i], pvp[i], 1e-4f) << i;
  const auto& g = stone.geometry;
  for (const auto& [t, at] : {std::pair{1.62f, g.firstCorner[0]}, std::pair{2.42f, g.firstCorner[1]},
                             std::pair{4.58f, g.secondCorner[0]}, std::pair{5.38f, g.secondCorner[1]},
                             std::pair{7.0f, g.path[3]}})
    EXPECT_LT(platform::Vector3::Distance(stone.PositionAt(t), at), 1e-3f) << t;
  // A bend is a curve: halfway through it the stone is off the corner's chord.
  const platform::Vector3 mid = stone.PositionAt(2.02f);
  const platform::Vector3 chordMid = platform::Vector3::Lerp(g.firstCorner[0], g.firstCorner[1], 0.5f);
  EXPECT_GT(platform::Vector3::Distance(mid, chordMid), 0.05f * platform::Vector3::Distance(g.firstCorner[0], g.firstCorner[1]));
  // The run follows the fixed step (from the step after the throw).
  w.Run(1.62f, 0.02f);
  // The tolerance is one step of 0.02 s and a little for rounding, since the stone starts moving
  // in the step after the throw.
  EXPECT_NEAR(stone.elapsed(), 1.62f, 0.021f);
  EXPECT_EQ(stone.transform().position(), stone.PositionAt(stone.elapsed()));
  w.Run(5.5f, 0.02f);
  EXPECT_TRUE(w.waves->activePoseidonWaves[0].empty());
  EXPECT_EQ(Free(w, "PoseidonWave"), free);

  PoseidonAttack coop(PlainAttackData(4, 100), {Flat(0), Flat(5)}, true, &w.context);
  Ready(coop);
  coop.Attack({}, 0, nullptr, false, 2, 0);
  const auto coopEnds = w.waves->activePoseidonWaves[0][0]->PartEnds();
  // The co-op path has a single bend, from 2.6 to 3.4 s, hence three parts instead of five. The
  // earlier stone has left the list, so the first entry is the co-op one.
  EXPECT_EQ(coopEnds, (std::vector<float>{2.6f, 3.4f, 5.0f}));
}

TEST(PoseidonStones, PlaceFollowsAChangedRunAsAFreshStoneWould) {
  MatchWorld w(16);
  const StonePath first{{{{0, 0, 0}, {4, 0, 0}, {4, 0, 6}, {9, 0, 6}}}, {{{3, 0, 0}, {4, 0, 1}}}, {{{4, 0, 5}, {5, 0, 6}}}};
  StonePath second = first;
  // Moves just the end of the first bend, leaving the path's corners as they were, so a stone that
  // compared the corners alone would miss the change.
  second.firstCorner[1] = {4, 0, 2};
  struct Case {
    const char* change;
    StonePath geometry;
    float duration;
    bool coop;
  };
  for (const Case& c : {Case{"duration", first, 9, false}, Case{"geometry", second, 7, false},
                        Case{"co-op flag", first, 7, true}}) {
    auto* kept = platform::engine::GameObject::Create("Kept")->AddComponent<PoseidonBullet>();
    kept->geometry = first;
    kept->pathDuration = 7;
    // Without these calls the kept stone would have nothing worked out from the old run, and the
    // comparison could not show a stale result.
    for (float t = 0; t < 7; t += 0.37f) kept->PositionAt(t);  // works its run out
    kept->geometry = c.geometry;
    kept->pathDuration = c.duration;
    kept->isCoop = c.coop;
    auto* fresh = platform::engine::GameObject::Create("Fresh")->AddComponent<PoseidonBullet>();
    fresh->geometry = c.geometry;
    fresh->pathDuration = c.duration;
    fresh->isCoop = c.coop;
    // Exact equality is fair here: both stones work from the same inputs, so any difference must
    // come from the kept stone's earlier run.
    for (float t = 0; t < c.duration; t += 0.37f) EXPECT_EQ(kept->PositionAt(t), fresh->PositionAt(t)) << c.change << " " << t;
  }
}

TEST(PoseidonStones, HitEachEnemyTheyRollOverOnce) {
  MatchWorld w(17);
  enemies::Enemy* e = Standing(w, 0.5f, 100000);
  w.Run(0.05f);
  PoseidonAttack a(PlainAttackData(4, 100), {Flat(0), Flat(7)}, false, &w.context);
  Ready(a);
  a.Attack({}, 0, nullptr, false, 2, 0);
  w.Run(7.5f, 0.02f);
  // The stone overlaps the enemy for more than one step on its way, yet takes its 100 a single
  // time.
  EXPECT_EQ(e->Health(), 100000 - 100);
}

TEST(PoseidonStones, ReconnectionResumesAndEachStoneLeavesTheListItJoined) {
  MatchWorld w(18);
  PoseidonAttack a(PlainAttackData(4, 100), {Flat(0), Flat(7)}, false, &w.context);
  Ready(a);
  a.Attack({}, 0, nullptr, false, 2, 0);
  w.Run(3.0f, 0.02f);
  const auto record = w.waves->GetReconnectionPoseidonWaves();
  ASSERT_EQ(record.user1Waves.size(), 1u);
  EXPECT_NEAR(record.user1Waves[0].tweenPosition, 3.0f, 0.03f);
  // The index is the fifth argument of the Attack call above, carried along in the record.
  EXPECT_EQ(record.user1Waves[0].poseidonWaveTowerIndex, 2);

  // A client whose own player is 1 rebuilds player 0's stone on its opponent path, 3 s in.
  PoseidonWaves client(w.battle.spawner);
  client.paths = w.waves->paths;
  client.ReconnectionSyncPoseidonWaves(record, 1, false);
  // Listed under its thrower, player 0, although it is drawn on side 1. The list index and
  // userIndex are separate things and differ on this client.
  ASSERT_EQ(client.activePoseidonWaves[0].size(), 1u);
  PoseidonBullet& rebuilt = *client.activePoseidonWaves[0][0].get();
  EXPECT_EQ(rebuilt.userIndex, 1);  // drawn on the opponent path
  EXPECT_NEAR(rebuilt.elapsed(), 3.0f, 0.03f);
  // Its own stone (player 1) is drawn as side 0 but listed under 1; finishing it leaves list 0 alone.
  PoseidonBullet* own = client.ClientSpawnPoseidonWave(1, 1, 1.0f, false, 4, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->userIndex, 0);
  // Long enough for the 1 s stone to finish, while the rebuilt one is only about 4.1 s into its 7
  // s. Removing by the drawn side would take the finished stone out of list 0 instead of list 1.
  w.Run(1.1f, 0.02f);
  EXPECT_TRUE(client.activePoseidonWaves[1].empty());
  ASSERT_EQ(client.activePoseidonWaves[0].size(), 1u);
  EXPECT_TRUE(client.activePoseidonWaves[0][0]->rolling());
  client.ClearAllPoseidonWaves();
  EXPECT_TRUE(client.activePoseidonWaves[0].empty());
  EXPECT_FALSE(rebuilt.rolling());
}

// A board of throwing kinds fighting waves for a while: every object thrown
// went back to its pool exactly once or is still in use, never both.
TEST(ThrownObjects, EveryPooledObjectReturnsOnceOverAFight) {
  MatchWorld w(19, 40);
  using core::UnitName;
  const UnitName kinds[] = {UnitName::PORCUPINE, UnitName::CACTIVIST, UnitName::GRAVE_DIGGER,
                            UnitName::POSEIDON, UnitName::SCARY_CROW, UnitName::BOLT};
  // Six kinds on places (0, 0) to (1, 2); the last argument runs through 1, 2 and 3 so that the
  // levels are mixed.
  for (int i = 0; i < 6; ++i) w.Place(0, i / 3, i % 3, static_cast<int>(kinds[i]), 1 + i % 3);
  for (int second = 0; second < 20; ++second) {
    for (int k = 0; k < 2; ++k) w.Spawn(0, 400, 0.05f * static_cast<float>(k));
    w.Run(1.0f, 1.0f / 30);
  }
  for (const char* tag : {"Trap", "Blocker", "BlackHole", "PoseidonWave", "Orbiter"}) {
    const auto& free = w.battle.pooler->FreeList(tag);
    const auto& used = w.battle.pooler->InUseList(tag);
    // One set per tag takes in both lists. A failed insert therefore shows an object filed twice
    // as free, or one that is free and in use together.
    std::set<const platform::engine::GameObject*> seen;
    for (auto* obj : free) {
      EXPECT_TRUE(seen.insert(obj).second) << tag << ": filed twice";
      EXPECT_FALSE(obj->activeSelf()) << tag;
    }
    for (auto* obj : used) EXPECT_TRUE(seen.insert(obj).second) << tag << ": free and in use";
  }
  // The second argument is a null pointer that serves to name the component type and is not
  // dereferenced. Both lists are summed, because a thrown object may be back or still out.
  auto thrown = [&](const char* tag, auto component) {
    int n = 0;
    for (const auto* list : {&w.battle.pooler->FreeList(tag), &w.battle.pooler->InUseList(tag)})
      for (auto* obj : *list)
        if (auto* c = obj->template GetComponent<std::remove_pointer_t<decltype(component)>>()) n += c->recycles;
    return n;
  };
  // Without a throw the pool checks above would pass on untouched objects, so these counts show
  // that the fight really used them.
  EXPECT_GT(thrown("Trap", static_cast<Trap*>(nullptr)), 0);
  EXPECT_GT(thrown("Blocker", static_cast<CactivistTrap*>(nullptr)), 0);
  EXPECT_GT(thrown("BlackHole", static_cast<BlackHole*>(nullptr)), 0);
  EXPECT_FALSE(w.kills.empty());
  EXPECT_GE(w.battle.pooler->InUseList("Orbiter").size(), 1u);
}

TEST(MergeSpells, HandlesReportTheirFlightUntilItLandsOrIsCancelled) {
  MatchWorld w(20);
  bool landed = false;
  auto& tweens = w.battle.runtime.tweens();
  RocketeerSpell flying(tweens.NewSequence().AppendInterval(1.0f).AppendCallback([&] { landed = true; }), nullptr);
  // This callback would set landed back to false. If it still fired after the flight's own
  // callback, the check on landed below would catch it.
  ValentinesSpell cancelled(tweens.DelayedCall(1.0f, [&] { landed = false; }), nullptr);
  EXPECT_TRUE(flying.IsSpellActive());
  cancelled.CancelSpell();
  EXPECT_FALSE(cancelled.IsSpellActive());
  w.Run(1.1f);
  EXPECT_TRUE(landed);
  EXPECT_FALSE(flying.IsSpellActive());
}

TEST(MergeSpells, TheStarFallsReportsItsArrivalAndGoesBack) {
  // The callback is optional: without one the star must still fall, explode and go back to its
  // pool.
  for (bool withCallback : {true, false}) {
    MatchWorld w(21);
    const size_t free = Free(w, "Starfall");
    platform::engine::GameObject* obj = w.battle.spawner->SpawnEffect(enemies::EffectTakers::Starfall, {});
    ASSERT_NE(obj, nullptr);
    auto* star = obj->GetComponent<StarfallEffect>();
    int arrivals = 0;
    // Spelling out std::function in the first branch gives the conditional one type, so the null
    // branch becomes an empty function.
    star->StartStarfallEffect({3, 0, 4}, withCallback ? std::function<void()>([&] { ++arrivals; }) : nullptr);
    w.Run(star->fallDuration + 0.05f, 0.02f);
    EXPECT_EQ(arrivals, withCallback ? 1 : 0);
    EXPECT_EQ(obj->transform().position(), (platform::Vector3{3, 0, 4}));
    // The star is hidden on arrival while the object stays out for its explosion; the pool gets it
    // back after explosionDuration.
    EXPECT_FALSE(star->starShown);
    w.Run(star->explosionDuration + 0.1f, 0.02f);
    EXPECT_EQ(Free(w, "Starfall"), free);
    EXPECT_TRUE(star->starShown);  // reset for its next use
  }
}

}  // namespace
}  // namespace battle::abilities
