#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/abilities/targets/held_target.h"
#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::MatchWorld;

ScaleGroup Flat(float v) { return {v, 0, 3, 0, 3, 0, 3}; }

TEST(EnemyAdapters, UnitShotsGoThroughTheEnemysDamageIntake) {
  MatchWorld w(1);
  w.match.criticalRate = 100;  // every shot critical: the enemy applies its 150 %
  units::Unit& archer = w.Place(0, 0, 0, K(UnitName::ARCHER));
  const int damage = archer.GetComponent<UnitAttack>()->attack()->currentDamage;
  ASSERT_GT(damage, 0);
  enemies::Enemy* e = w.Spawn(0, 10000, 0.3f);
  w.Run(1.5f);
  ASSERT_LT(e->Health(), 10000);
  EXPECT_EQ((10000 - e->Health()) % (damage * 3 / 2), 0);
  EXPECT_EQ(w.enemyMatch.lastDealer, archer.model.name);
  EXPECT_EQ(w.enemyMatch.damageTotal, 10000 - e->Health());
}

TEST(EnemyAdapters, HitEffectsReachTheEnemysStatuses) {
  MatchWorld w(1);
  enemies::Enemy* e = w.Spawn(0, 500, 0.2f);
  EnemyTarget* t = w.targets.FirstTarget(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->EnemyID(), e->EnemyID());

  SlowEffect slow({Flat(15), Flat(3), Flat(1)});
  slow.SetContext(&w.context);
  slow.SetEffect(1, 1, 1, 0);
  slow.ApplyEffectTo(*t, 0, "Ice", false, 0, 0);
  EXPECT_FLOAT_EQ(e->Timescale().CurrentSlowPercentage(), 15);

  PoisonEffect poison({Flat(50), Flat(1)});
  poison.SetContext(&w.context);
  poison.SetEffect(1, 1, 1, 0);
  poison.SetCurrentDotDamage(40);
  poison.ApplyEffectTo(*t, 0, "Cobra", false, 0, 0);
  EXPECT_TRUE(e->isPoisoned);
  EXPECT_FALSE(w.targets.UnpoisonedExists(0));

  IncreasedDamageTakenEffect bones({Flat(20)});
  bones.SetContext(&w.context);
  bones.SetEffect(1, 1, 1, 0);
  bones.ApplyEffectTo(*t, 0, "Bone Breaker", false, 0, 0);
  EXPECT_FLOAT_EQ(e->increasedDamageTakenPercentage, 20);

  GenerateManaEffect leech({Flat(3), Flat(2)});
  leech.SetContext(&w.context);
  leech.SetEffect(1, 1, 1, 0);
  leech.ApplyEffectTo(*t, 0, "Mana Mama", false, 0, 0);
  EXPECT_TRUE(e->isManaStolen);
  EXPECT_EQ(w.battle.network.Count(enemies::EnemyRpc::SpawnManaEffect), 1);

  InstaKillEffect kill({Flat(100)});
  kill.SetContext(&w.context);
  kill.SetEffect(1, 1, 1, 0);
  kill.ApplyEffectTo(*t, 0, "Grim Rapper", false, 0, 0);
  EXPECT_FALSE(e->IsAlive);
  EXPECT_FALSE(t->IsAlive());
  ASSERT_EQ(w.kills.size(), 1u);
  EXPECT_EQ(w.kills[0].killer, "Grim Rapper");
}

TEST(EnemyAdapters, AnAdapterFollowsOneLifeOfAPooledEnemy) {
  MatchWorld w(1, 1);
  enemies::Enemy* e = w.Spawn(0, 50);
  HeldTarget first = w.targets.Wrap(e);
  EXPECT_EQ(w.targets.Wrap(e), first.get());
  e->Destroy("x", 0, {});
  EXPECT_FALSE(first->IsAlive());
  EXPECT_EQ(first->UpdateHealth(HitInfo{.damage = 10, .unitName = {}}), 0);
  w.Run(0.2f);  // back in its pool
  enemies::Enemy* again = w.Spawn(0, 50);
  ASSERT_EQ(again, e);  // the one pooled object, a new life
  EnemyAdapter* second = w.targets.Wrap(again);
  EXPECT_NE(second, first.get());
  EXPECT_TRUE(second->IsAlive());
  EXPECT_FALSE(first->IsAlive());
}

// An adapter of an ended life goes to a new life only once nothing can
// reach it: a HeldTarget keeps it, and so does being handed out in the
// frame (a caller's list). A holder of the old life sees it gone, with its
// old id, and its hits reach nobody; an adapter nothing reaches serves the
// new life.
TEST(EnemyAdapters, AnEndedLifesAdapterGoesToANewLifeOnlyOnceNothingReachesIt) {
  enum class Kept { Held, HandedThisFrame, Nothing };
  const struct {
    const char* name;
    Kept kept;
  } cases[] = {
      {"kept by a HeldTarget", Kept::Held},
      {"handed out again in the new life's frame", Kept::HandedThisFrame},
      {"kept by nothing", Kept::Nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MatchWorld w(1, 1);
    enemies::Enemy* e = w.Spawn(0, 50);
    EnemyAdapter* old = w.targets.Wrap(e);
    const int16_t oldId = old->EnemyID();
    HeldTarget holder;
    if (c.kept == Kept::Held) holder = old;
    e->Destroy("x", 0, {});
    w.Run(0.2f);  // back in its pool
    // Asked about its ended life in this frame: the same adapter, dead.
    if (c.kept == Kept::HandedThisFrame) {
      EXPECT_EQ(w.targets.Wrap(e), old);
    }
    enemies::Enemy* again = w.Spawn(0, 50);
    ASSERT_EQ(again, e);
    ASSERT_NE(again->EnemyID(), oldId);
    EnemyAdapter* now = w.targets.Wrap(again);
    EXPECT_TRUE(now->IsAlive());
    EXPECT_EQ(now->EnemyID(), static_cast<int16_t>(again->EnemyID()));
    EXPECT_EQ(w.targets.Wrap(again), now);
    if (c.kept == Kept::Nothing) {
      EXPECT_EQ(now, old);
      EXPECT_EQ(w.targets.AdapterCount(), 1u);
      continue;
    }
    EXPECT_NE(now, old);
    EXPECT_FALSE(old->IsAlive());
    EXPECT_EQ(old->EnemyID(), oldId);
    EXPECT_EQ(old->UpdateHealth(HitInfo{.damage = 10, .unitName = {}}), 0);
    EXPECT_EQ(again->health, 50);
    // Still out of reach for a later life while kept.
    if (c.kept == Kept::Held) {
      again->Destroy("x", 0, {});
      w.Run(0.2f);
      enemies::Enemy* third = w.Spawn(0, 50);
      ASSERT_EQ(third, e);
      EXPECT_NE(w.targets.Wrap(third), old);
      EXPECT_FALSE(old->IsAlive());
      EXPECT_EQ(old->EnemyID(), oldId);
    }
  }
}

// Lives that end with nothing holding their adapters leave the adapters as
// many as the enemies in play, not as the lives.
TEST(EnemyAdapters, AdaptersStayAsManyAsTheEnemiesInPlay) {
  MatchWorld w(1, 1);
  for (int life = 0; life < 40; ++life) {
    enemies::Enemy* a = w.Spawn(0, 50);
    enemies::Enemy* b = w.Spawn(0, 50);
    ASSERT_TRUE(w.targets.Wrap(a)->IsAlive());
    ASSERT_TRUE(w.targets.Wrap(b)->IsAlive());
    a->Destroy("x", 0, {});
    b->Destroy("x", 0, {});
    w.Run(0.2f);
  }
  EXPECT_LE(w.targets.AdapterCount(), 2u);
}

// Reset drops the lists' adapters; one still kept stays valid, dead, and is
// never handed out again.
TEST(EnemyAdapters, AResetLeavesAKeptAdapterToItsHolder) {
  MatchWorld w(1, 1);
  enemies::Enemy* e = w.Spawn(0, 50);
  auto holder = std::make_unique<HeldTarget>(w.targets.Wrap(e));
  EnemyTarget* kept = holder->get();
  e->Destroy("x", 0, {});
  w.targets.Reset();
  EXPECT_EQ(w.targets.AdapterCount(), 0u);
  EXPECT_FALSE(kept->IsAlive());
  w.Run(0.2f);
  enemies::Enemy* again = w.Spawn(0, 50);
  ASSERT_EQ(again, e);
  EXPECT_NE(w.targets.Wrap(again), kept);
  EXPECT_FALSE(kept->IsAlive());
  holder.reset();  // the last hold frees it
}

// After a reset, and for other target lists over the same enemies, an
// enemy's life gets an adapter of those lists, never one handed out before.
TEST(EnemyAdapters, AResetOrOtherListsGiveTheirOwnAdapter) {
  MatchWorld w(1, 1);
  enemies::Enemy* e = w.Spawn(0, 50);
  ASSERT_NE(w.targets.Wrap(e), nullptr);
  ActiveTargetsAdapter others(*w.battle.targets, w.battle.spawner);
  EnemyAdapter* theirs = others.Wrap(e);
  EXPECT_EQ(others.AdapterCount(), 1u);
  w.targets.Reset();
  EnemyAdapter* after = w.targets.Wrap(e);
  EXPECT_EQ(w.targets.AdapterCount(), 1u);
  EXPECT_TRUE(after->IsAlive());
  EXPECT_EQ(w.targets.Wrap(e), after);
  EXPECT_EQ(others.Wrap(e), theirs);
  EXPECT_EQ(others.AdapterCount(), 1u);
}

TEST(EnemyAdapters, TargetingModesQueryTheRealLists) {
  MatchWorld w(1);
  enemies::Enemy* front = w.Spawn(0, 100, 0.6f);
  enemies::Enemy* back = w.Spawn(0, 100, 0.2f);
  w.battle.targets->SortLists();
  front->PoisonEffect(1, 0, false, -1, "Cobra", 1, 0, 0);
  units::Unit& cobra = w.Place(0, 0, 0, K(UnitName::COBRA));
  auto* targeter = cobra.GetComponent<UnitTargeter>();
  ASSERT_EQ(targeter->targeting(), core::Targeting::Not_Poisoned);
  EnemyTarget* picked = targeter->GetNewEnemyTarget();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(picked->EnemyID(), back->EnemyID());
  units::Unit& archer = w.Place(0, 1, 0, K(UnitName::ARCHER));
  EXPECT_EQ(archer.GetComponent<UnitTargeter>()->GetNewEnemyTarget()->EnemyID(), front->EnemyID());
}

// A hit gathers its targets into a list of its own room: the answer is the
// returned list's, whatever the list held before and past the room's size.
TEST(EnemyAdapters, GatheredTargetsAnswerAsTheReturnedLists) {
  MatchWorld w(1);
  for (float start : {0.6f, 0.2f, 0.4f, 0.8f}) w.Spawn(0, 100, start);
  w.battle.targets->SortLists();
  const platform::Vector3 centre = w.targets.FirstTargets(0, 1).front()->Position();
  TargetRoom<2> room;
  TargetList& list = room.list();
  for (int amount : {0, 1, 3, 9}) {
    list.assign(3, nullptr);
    w.targets.GatherFirstTargets(0, amount, list);
    const std::vector<EnemyTarget*> first = w.targets.FirstTargets(0, amount);
    EXPECT_EQ(std::vector<EnemyTarget*>(list.begin(), list.end()), first) << amount;
    for (float radius : {0.0f, 100.0f}) {
      list.assign(3, nullptr);
      w.targets.GatherEnemiesWithin(0, centre, radius, amount, list);
      const std::vector<EnemyTarget*> within = w.targets.EnemiesWithin(0, centre, radius, amount);
      EXPECT_EQ(std::vector<EnemyTarget*>(list.begin(), list.end()), within) << amount << " " << radius;
    }
  }
  EXPECT_EQ(w.targets.FirstTargets(0, 9).size(), 4u);
}

// The adapter's one question answers as the five list questions asked in
// turn, on the real lists of both sides, as an enemy comes, changes and goes.
TEST(EnemyAdapters, AnyTargetAnswersAsTheFiveListQuestions) {
  MatchWorld w(1);
  auto agrees = [&](const char* when) {
    for (int side : {0, 1})
      EXPECT_EQ(w.targets.AnyTargetExists(side), w.targets.TargetLists::AnyTargetExists(side)) << when << side;
  };
  agrees("no enemy");
  EXPECT_FALSE(w.targets.AnyTargetExists(0));
  enemies::Enemy* e = w.Spawn(0, 500, 0.2f);
  agrees("one enemy");
  EXPECT_TRUE(w.targets.AnyTargetExists(0));
  e->PoisonEffect(1, 0, false, -1, "Cobra", 1, 0, 0);
  agrees("poisoned");
  EXPECT_TRUE(w.targets.AnyTargetExists(0));
  e->Destroy("x", 0, {});
  agrees("destroyed");
  EXPECT_FALSE(w.targets.AnyTargetExists(0));
}

// The attack loop asks the enemies' own lists inline in every frame: its
// counter runs in exactly the frames in which its own side's lists hold an
// enemy, and holds from the frame after the last one leaves.
TEST(EnemyAdapters, TheAttackLoopCountsOnlyWhileItsOwnSideHasAnEnemy) {
  MatchWorld w(1);
  ASSERT_NE(w.targets.ActiveLists(), nullptr);
  units::Unit& archer = w.Place(0, 0, 0, K(UnitName::ARCHER));
  auto* loop = archer.GetComponent<UnitAttack>();
  ASSERT_GT(loop->attack()->attackInterval, 0.5f);
  loop->attackCounter = 0;
  w.Spawn(1, 500, 0.2f);  // the other player's side only
  w.Run(0.2f);
  EXPECT_EQ(loop->attackCounter, 0);
  enemies::Enemy* e = w.Spawn(0, 500, 0.2f);
  const float dt = 1.0f / 30;
  float expected = 0;
  for (int frame = 0; frame < 6; ++frame) {
    w.Run(dt);
    expected += dt;
    EXPECT_FLOAT_EQ(loop->attackCounter, expected) << frame;
  }
  e->Destroy("x", 0, {});
  w.Run(0.2f);
  EXPECT_FLOAT_EQ(loop->attackCounter, expected);
}

TEST(EnemyAdapters, ABulletWhoseEnemyFinishesItsPathGivesTheShotBack) {
  MatchWorld w(1);
  units::Unit& archer = w.Place(0, 4, 0, K(UnitName::ARCHER));
  auto* loop = archer.GetComponent<UnitAttack>();
  enemies::Enemy* e = w.Spawn(0, 100000, 0.5f);
  // Run until a bullet is in flight, then the enemy reaches the end.
  for (int i = 0; i < 60 && w.bullets->InFlight() == 0; ++i) w.Run(1.0f / 30);
  ASSERT_EQ(w.bullets->InFlight(), 1);
  e->Finish();
  loop->attackCounter = 0;
  w.Run(1.0f / 30);
  EXPECT_EQ(w.bullets->InFlight(), 0);
  EXPECT_FLOAT_EQ(loop->attackCounter, loop->attack()->attackInterval);
}

// A bullet at a real enemy asks its adapter each frame: it lands on the
// walking enemy, and a life that ends while it flies takes no hit.
TEST(EnemyAdapters, ABulletLandsOnItsRealEnemyOrDropsWhenTheLifeEnds) {
  struct Case {
    const char* what;
    std::function<void(enemies::Enemy&)> end;
  };
  const Case cases[] = {
      {"lands", nullptr},
      {"destroyed", [](enemies::Enemy& e) { e.Destroy("x", 0, {}); }},
      {"cleared", [](enemies::Enemy& e) { e.Clear(); }},
  };
  for (const Case& c : cases) {
    MatchWorld w(1);
    w.Place(0, 4, 0, K(UnitName::ARCHER));
    enemies::Enemy* e = w.Spawn(0, 100000, 0.5f);
    for (int i = 0; i < 60 && w.bullets->InFlight() == 0; ++i) w.Run(1.0f / 30);
    ASSERT_EQ(w.bullets->InFlight(), 1) << c.what;
    const int before = e->Health();
    if (c.end) {
      c.end(*e);
      w.Run(1.0f / 30);
      EXPECT_EQ(w.bullets->InFlight(), 0) << c.what;
      EXPECT_EQ(e->Health(), before) << c.what;
    } else {
      for (int i = 0; i < 60 && e->Health() == before; ++i) w.Run(1.0f / 30);
      EXPECT_LT(e->Health(), before) << c.what;
    }
  }
}

TEST(EnemyAdapters, KindsWithTheirOwnAttackPutTheirStatusOnARealEnemy) {
  MatchWorld w(1);
  w.Place(0, 0, 0, K(UnitName::COBRA));
  w.Place(0, 1, 0, K(UnitName::BONE_BREAKER));
  enemies::Enemy* e = w.Spawn(0, 100000, 0.3f);
  w.Run(2.5f);
  EXPECT_TRUE(e->isPoisoned);
  EXPECT_GT(e->increasedDamageTakenPercentage, 0);
  EXPECT_LT(e->Health(), 100000);
}

TEST(EnemyAdapters, BoardPositionAndPoolAttacksAreThrownAndPublished) {
  MatchWorld w(3);
  units::Unit& poseidon = w.Place(0, 0, 0, K(UnitName::POSEIDON));
  w.Place(0, 1, 0, K(UnitName::MANA_POOL));
  ASSERT_EQ(poseidon.model.targeting, core::Targeting::None);
  w.Spawn(0, 100000, 0.2f);
  w.Run(7.5f);
  ASSERT_FALSE(w.network.poseidonAttacks.empty());
  EXPECT_EQ(w.network.poseidonAttacks[0], (std::pair<int, float>{0, 0}));
  const BaseAttack& a = *poseidon.GetComponent<UnitAttack>()->attack();
  EXPECT_GE(a.targetPositionInterpolation, 0);
  EXPECT_LE(a.targetPositionInterpolation, 1);
  const platform::Vector3 expected =
      w.battle.spawner->GetThrowableTargetPosition(0, a.targetPositionInterpolation);
  EXPECT_EQ(a.throwableTargetPosition, expected);
  // A 6 s interval, never shortened by speed buffs, whose counter starts at
  // the 0.85 firing point: at about 0.9 s and 6.9 s.
  ASSERT_EQ(w.network.manaPoolAttacks.size(), 2u);
  EXPECT_EQ(w.network.manaPoolAttacks[0].first, 3);
}

}  // namespace
}  // namespace battle::abilities
