/*
 * Exercises the attack classes of the single kinds against a fake world that scripts random draws,
 * records hits and stands in for match, network and effects. Each test builds an AbilityWorld,
 * creates an attack with a base damage of 100 in most cases, prepares it with Ready or SetDamage
 * and then calls Damage or Attack. The results are read from the fake enemies and from the
 * recorders in the world. Preparation has to come before the hit, because it works out the current
 * damage and interval from the levels. The groups cover area and chain hits, bonuses from board
 * and match state, shots that depend on their target, and timed or mana abilities.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/bonus_attacks.h"
#include "battle/abilities/attacks/shot_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/attacks/unit_targeter.h"
#include "battle/abilities/projectiles/bullet.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using testing::AbilityWorld;
using testing::FakeEnemy;
using testing::PlainAttackData;

using testing::Flat;
using testing::Ready;

// Makes a one-shot effect ready to draw. It needs the world's context to reach the scripted draws,
// and SetEffect to work out its chance, before an attack can use it.
std::shared_ptr<InstaKillEffect> Kill(AbilityWorld& w, float chance) {
  auto e = std::make_shared<InstaKillEffect>(OneValueData{Flat(chance)});
  e->SetContext(&w.context);
  e->SetEffect(1, 1, 1, 0);
  return e;
}

// ---- area and chain ----

TEST(AreaAttacks, OneShotPrePassReplacesTheWholeHitExceptOnBosses) {
  // Two one-shot effects are tried in turn before any damage. A win on the first makes the second
  // draw needless, two losses lead to normal damage, and a boss takes normal damage even with
  // winning draws scripted.
  struct Case {
    bool boss;
    std::deque<bool> draws;
    bool oneShot;
  };
  for (const Case& c : {Case{false, {true}, true}, Case{false, {false, false}, false},
                        Case{true, {true, true}, false}, Case{false, {false, true}, true}}) {
    AbilityWorld w;
    SplashAttack a(PlainAttackData(1, 100), {Flat(50)}, &w.context);
    Ready(a);
    a.SetEffects({Kill(w, 10), Kill(w, 20)});
    FakeEnemy struck(5, 1000, {0, 0, 0}), near(6, 1000, {0.5f, 0, 0});
    struck.isBoss = c.boss;
    w.targets.enemies = {&struck, &near};
    w.random.kill = c.draws;
    EXPECT_TRUE(a.Damage(struck, false, 0, false));
    // What was drawn must equal what left the script. A draw made after the script ran out would
    // break the balance, so the {true} case proves that a win stops further draws.
    EXPECT_EQ(w.random.draws, static_cast<int>(c.draws.size()) - static_cast<int>(w.random.kill.size()));
    if (c.oneShot) {
      // A won one-shot spreads to the neighbour too and replaces its damage, so neither enemy
      // records a normal hit.
      EXPECT_EQ(struck.oneShots.size(), 1u);
      EXPECT_EQ(near.oneShots.size(), 1u);
      EXPECT_TRUE(struck.hits.empty());
      EXPECT_TRUE(near.hits.empty());
    } else {
      EXPECT_TRUE(struck.oneShots.empty());
      // The struck enemy loses the full 100 and the neighbour the 50 percent splash share.
      EXPECT_EQ(struck.health, 900);
      EXPECT_EQ(near.health, 950);
    }
  }
}

TEST(AreaAttacks, SplashGivesTheEightCriticalFlagsByDescendingEnemyId) {
  AbilityWorld w;
  SplashAttack a(PlainAttackData(1, 100), {Flat(40)}, &w.context);
  Ready(a);
  FakeEnemy struck(100, 1000, {0, 0, 0});
  // Held by pointer so that the addresses stored in w.targets.enemies stay valid while this vector
  // grows.
  std::vector<std::unique_ptr<FakeEnemy>> around;
  w.targets.enemies = {&struck};
  for (int16_t id = 1; id <= 10; ++id) {
    around.push_back(std::make_unique<FakeEnemy>(id, 1000, platform::Vector3{0.1f, 0, 0}));
    w.targets.enemies.push_back(around.back().get());
  }
  // One scripted byte carries eight critical flags. Bits 0, 2 and 7 are set, so ids 10, 8 and 3
  // are hit critically.
  w.network.splashBits = {0b1000'0101};
  EXPECT_TRUE(a.Damage(struck, true, 3, false));
  // The struck enemy takes its critical state from the call's own argument and uses up none of the
  // eight flags.
  EXPECT_TRUE(struck.hits[0].isCritical);
  // Highest id first: 10 takes flag 0, 9 flag 1, ..., 3 flag 7; 2 and 1 none.
  for (int16_t id = 10; id >= 1; --id) {
    const auto& e = *around[static_cast<size_t>(id - 1)];
    ASSERT_EQ(e.hits.size(), 1u) << id;
    const int i = 10 - id;
    EXPECT_EQ(e.hits[0].isCritical, i < 8 && ((0b1000'0101 >> i) & 1)) << id;
    EXPECT_EQ(e.hits[0].damage, 40);
  }
  // One blast for the whole splash, not one for each enemy it reaches.
  EXPECT_EQ(w.effects.blasts, std::vector<std::string>{"FireBlastFX"});
}

TEST(AreaAttacks, LatestFirstOrdersBySizeOfIdAndKeepsTiesInTheirOrder) {
  // One side counts its ids up, the other down: 5 and -5 tie and keep their order.
  const std::vector<int16_t> ids = {2, -5, 5, 1, -3, 7, 3, -5};
  std::vector<std::unique_ptr<FakeEnemy>> made;
  std::vector<EnemyTarget*> list;
  for (int16_t id : ids) {
    made.push_back(std::make_unique<FakeEnemy>(id, 100));
    list.push_back(made.back().get());
  }
  // The sizes of the ids are 2, 5, 5, 1, 3, 7, 3, 5. Descending that gives 7, then the three fives
  // in list order, the two threes, 2 and 1. The order has to be the same wherever it is computed,
  // as the critical flags are handed out along it.
  AreaHit::LatestFirst(list);
  const std::vector<size_t> expected = {5, 1, 2, 7, 4, 6, 0, 3};  // positions in `ids`
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i], made[expected[i]].get()) << i;
  std::vector<EnemyTarget*> none;
  AreaHit::LatestFirst(none);
  EXPECT_TRUE(none.empty());
}

// Each merge level keeps the parts of the lower ones and may add its own: the stun at 3, the
// one-shot at 4 and the splash at 5. Level 6 adds nothing.
TEST(AreaAttacks, RankedOfficerPartsFollowTheMergeLevel) {
  struct Case {
    int merge;
    bool stun, oneShot, splash;
  };
  for (const Case c : {Case{1, false, false, false}, Case{2, false, false, false}, Case{3, true, false, false},
                       Case{4, true, true, false}, Case{5, true, true, true}, Case{6, true, true, true}}) {
    AbilityWorld w;
    ScaleGroup decrease = Flat(-1);
    RankedOfficerAttack a(PlainAttackData(1, 100), InstaKillEffect(OneValueData{Flat(5)}),
                          {Flat(100), Flat(3), decrease}, &w.context);
    Ready(a, c.merge);
    FakeEnemy struck(1, 1000, {0, 0, 0}), near(2, 1000, {1, 0, 0});
    near.stunStack = 5;  // already stunned: shortened, never below 0
    w.targets.enemies = {&struck, &near};
    // Two wins are scripted, one for the struck enemy and one for the neighbour, which draws only
    // when the splash is on.
    w.random.stun = {true, true};
    EXPECT_TRUE(a.Damage(struck, false, 0, false));
    EXPECT_EQ(struck.stuns.size(), c.stun ? 1u : 0u) << c.merge;
    // A stun of 3 shortened by 1 for each of the five stacked stuns would be -2. The recorded
    // value is 0, so the result is held at the lower bound.
    EXPECT_EQ(near.stuns, c.splash ? std::vector<float>{0} : std::vector<float>{}) << c.merge;
    EXPECT_EQ(near.hits.size(), c.splash ? 1u : 0u) << c.merge;
    // Its own one-shot effect makes one kill draw per enemy it reaches.
    const int kills = c.oneShot ? (c.splash ? 2 : 1) : 0;
    // Taking the stun draws off the total leaves the kill draws. At level 5 there are four draws,
    // two for stuns and two for kills. At level 3 the single draw is the stun's and none is left.
    EXPECT_EQ(w.random.draws - (c.stun ? 1 : 0) - (c.splash ? 1 : 0), kills) << c.merge;
  }
}

TEST(AreaAttacks, ChainSharesFallAndAFirstHitOfNothingEndsIt) {
  AbilityWorld w;
  UnitTargeter& targeter = *w.At(0, 0).GetComponent<UnitTargeter>();
  // At most three targets, taking 100, 50 and 25 percent of the damage in turn. The fourth enemy
  // in the list lies beyond that count.
  ChainAttack a(PlainAttackData(1, 100), {Flat(0), 3, {100, 50, 25}}, &w.context);
  Ready(a);
  a.targeting = &targeter;
  FakeEnemy e1(1, 1000, {1, 0, 0}), e2(2, 1000, {2, 0, 0}), e3(3, 1000, {3, 0, 0}), e4(4, 1000);
  w.targets.enemies = {&e1, &e2, &e3, &e4};
  EXPECT_TRUE(a.Damage(e1, false, 0, false));
  EXPECT_EQ(e1.health, 900);
  EXPECT_EQ(e2.health, 950);
  EXPECT_EQ(e3.health, 975);
  EXPECT_TRUE(e4.hits.empty());
  ASSERT_EQ(w.effects.lightnings.size(), 1u);
  // One lightning with a point for each of the three enemies hit.
  EXPECT_EQ(w.effects.lightnings[0].size(), 3u);

  // The first target heals (a hacked unit): no lightning, the rest untouched.
  a.isHacked = true;
  EXPECT_FALSE(a.Damage(e1, false, 0, false));
  EXPECT_EQ(w.effects.lightnings.size(), 1u);
  EXPECT_EQ(e2.hits.size(), 1u);
}

// A hit can run code that starts another chain with the same attack object. The outer chain must
// keep its own target list for this to work, since the inner one fills in new targets halfway
// through.
TEST(AreaAttacks, AChainSetOffInsideAChainKeepsTheOuterTargets) {
  AbilityWorld w;
  UnitTargeter& targeter = *w.At(0, 0).GetComponent<UnitTargeter>();
  ChainAttack a(PlainAttackData(1, 100), {Flat(0), 2, {100, 50}}, &w.context);
  Ready(a);
  a.targeting = &targeter;
  FakeEnemy e1(1, 1000), e2(2, 1000), inner1(3, 1000), inner2(4, 1000);
  w.targets.enemies = {&e1, &e2};
  // Lets the hook start one inner chain only, so a further hit on e1 could not recurse without
  // end.
  bool once = true;
  e1.onHit = [&] {
    if (!once) return;
    once = false;
    w.targets.enemies = {&inner1, &inner2};  // the lists changed under the outer chain
    a.Damage(inner1, false, 0, false);
  };
  EXPECT_TRUE(a.Damage(e1, false, 0, false));
  EXPECT_EQ(e2.health, 950);  // the outer chain's second target still got its share
  EXPECT_EQ(inner2.health, 950);
  // One lightning for each chain, the inner one included.
  EXPECT_EQ(w.effects.lightnings.size(), 2u);
}

TEST(AreaAttacks, ASplashSetOffInsideASplashKeepsTheOuterSecondaries) {
  AbilityWorld w;
  SplashAttack a(PlainAttackData(1, 100), {Flat(40)}, &w.context);
  Ready(a);
  // The ids decide the order. near1 with 9 comes before near2 with 8, so the hook on near1 runs
  // while near2 is still waiting for its share.
  FakeEnemy struck(10, 1000), near1(9, 1000), near2(8, 1000), inner(3, 1000), innerNear(2, 1000);
  w.targets.enemies = {&struck, &near1, &near2};
  bool once = true;
  near1.onHit = [&] {
    if (!once) return;
    once = false;
    w.targets.enemies = {&inner, &innerNear};  // the lists changed under the outer splash
    a.Damage(inner, false, 0, false);
  };
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_EQ(near2.hits.size(), 1u);  // the outer splash's second secondary still got its share
  EXPECT_EQ(innerNear.hits.size(), 1u);
  // The inner splash must not strike the outer target again.
  EXPECT_EQ(struck.hits.size(), 1u);
}

// 21 stars at 10 each add 210. The struck enemy takes 100 + 210 = 310. The awakening raises the
// percentage by 50 for the splash only, so the neighbour takes 100 + 315 = 415.
TEST(AreaAttacks, BlackjackAt21WithTheAwakeningSplashesTheStarBonus) {
  AbilityWorld w;
  BlackjackAttack a(PlainAttackData(1, 100), {10, 30, 0, 0}, &w.context);
  Ready(a);
  a.BlackjackStarCount = 21;
  a.AreBlackJacksEnraged = true;
  a.SetAbilityData(true, 50);
  FakeEnemy struck(1, 10000, {0, 0, 0}), near(2, 10000, {1, 0, 0});
  w.targets.enemies = {&struck, &near};
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_EQ(struck.hits[0].damage, 100 + 210);        // buff 100
  EXPECT_EQ(near.hits[0].damage, 100 + 210 * 150 / 100);  // buff 100 + 50
}

// Calm, the Paladin strikes one enemy and its one-shot stays on that enemy. Enraged, it deals 200
// percent and splashes half of that, which is 100.
TEST(AreaAttacks, PaladinCalmOrEnraged) {
  AbilityWorld w;
  PaladinAttack a(PlainAttackData(1, 100), {Flat(50)}, {Flat(200), Flat(4)}, &w.context);
  Ready(a);
  EXPECT_FLOAT_EQ(a.Duration(), 4);
  FakeEnemy struck(1, 10000, {0, 0, 0}), near(2, 10000, {1, 0, 0});
  w.targets.enemies = {&struck, &near};
  // Calm and one-shotting: no plain damage, still true.
  a.SetEffects({Kill(w, 100)});
  w.random.kill = {true};
  // Still reports success although no normal hit was recorded, because the one-shot took its
  // place.
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_TRUE(struck.hits.empty());
  EXPECT_TRUE(near.oneShots.empty());
  // The one-shot effect is removed so that the enraged damage shows as normal hits.
  a.SetEffects({});
  a.SetEnrageActive(true);
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_EQ(struck.hits[0].damage, 200);
  EXPECT_EQ(near.hits[0].damage, 100);
  EXPECT_FLOAT_EQ(near.hits[0].hackHitChance, 80);
}

// Enraging raises speed by 100 percent, which halves the interval from 2 to 1. The splash share
// becomes 30 + 20 = 50 percent.
TEST(AreaAttacks, DwarvesSplashOnlyWhileEnragedAndSpeedUp) {
  AbilityWorld w;
  DwarfAttack a(PlainAttackData(2, 100), {Flat(100), 30}, &w.context);
  Ready(a);
  EXPECT_FLOAT_EQ(a.attackInterval, 2);
  FakeEnemy struck(1, 10000, {0, 0, 0}), near(2, 10000, {1, 0, 0});
  w.targets.enemies = {&struck, &near};
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_TRUE(near.hits.empty());
  a.SetEnrageActive(true, true, 20);
  EXPECT_FLOAT_EQ(a.attackInterval, 1);
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_EQ(near.hits[0].damage, 50);
  // The whole list is compared, so the calm hit before the rage must have left no blast.
  EXPECT_EQ(w.effects.blasts, std::vector<std::string>{"DwarfMergeBlastFX"});
}

// ---- damage bonus from board and match state ----

TEST(BonusAttacks, DamageOfOneHitByKindAndState) {
  // One row for each kind and state. make builds and prepares the attack, state then sets up the
  // match or the enemy, and expected is the damage of one hit from a base of 100.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<BaseAttack>(AbilityWorld&)> make;
    std::function<void(AbilityWorld&, FakeEnemy&)> state;
    int expected;
  };
  // pct replaces the damage percentage and is not added to it, so 50 halves an odd Seer's hit. On
  // an even count the value is ignored and the hit stays at 100.
  auto seer = [](float pct, bool odd) {
    // Captures by value, because the returned lambda runs after the parameters of the outer one
    // are gone.
    return [=](AbilityWorld& w) {
      auto a = std::make_shared<SeerAttack>(PlainAttackData(1, 100), OneScaleData{Flat(pct)}, &w.context);
      Ready(*a);
      a->SetSeerBuff(odd);
      return a;
    };
  };
  // The bonus of 30 percent applies only while the player's own merge count is below the other
  // player's. An equal count gives nothing.
  auto rage = [](AbilityWorld& w) {
    auto a = std::make_shared<RageAttack>(PlainAttackData(1, 100), OneScaleData{Flat(30)}, &w.context);
    Ready(*a);
    return std::shared_ptr<BaseAttack>(a);
  };
  auto merges = [](int own, int other) {
    return [=](AbilityWorld& w, FakeEnemy&) { w.match.merges = {own, other}; };
  };
  // The bonus is the root-th root of the mana plus the logarithm to the given base of the mana
  // plus one. Without mana both parts are 0. A root of 0 or a base of 1 has no defined value, and
  // such a part must add nothing.
  auto hoarder = [](float root, float base) {
    return [=](AbilityWorld& w) {
      auto a = std::make_shared<HoarderAttack>(PlainAttackData(1, 100),
                                               HoarderAttackData{root, base, 0, 3, 0, 3}, &w.context);
      Ready(*a);
      return a;
    };
  };
  auto mana = [](int m) { return [=](AbilityWorld& w, FakeEnemy&) { w.match.mana = {m, 0}; }; };
  auto none = [](AbilityWorld&, FakeEnemy&) {};
  auto boss = [](AbilityWorld&, FakeEnemy& e) { e.isBoss = true; };
  auto bounty = [](AbilityWorld& w) {
    auto a = std::make_shared<BountyHunterAttack>(PlainAttackData(1, 100), OneScaleData{Flat(50)}, &w.context);
    Ready(*a);
    return a;
  };
  // Each cursed enemy adds 10 percent, so two give 120.
  auto voodoo = [](float cursed) {
    return [=](AbilityWorld& w) {
      auto a = std::make_shared<VoodooWitchAttack>(PlainAttackData(1, 100), OneScaleData{Flat(0)}, &w.context);
      Ready(*a);
      a->SetHackedEnemyAmount(cursed, 10);
      return a;
    };
  };
  // Grow steps compound instead of adding up: 100, 110, 121 and 133.1, cut to 133. Three added
  // steps would give 130.
  auto chef = [](bool growing) {
    return [=](AbilityWorld& w) {
      auto a = std::make_shared<ChefAttack>(PlainAttackData(1, 100),
                                            ChefAttackData{Flat(10), Flat(5), Flat(20)}, &w.context);
      Ready(*a);
      if (growing)
        for (int i = 0; i < 3; ++i) a->ToggleGrowBuff();
      return a;
    };
  };
  auto ninja = [](AbilityWorld& w) {
    auto a = std::make_shared<NinjaAttack>(PlainAttackData(1, 100), OneScaleData{Flat(10)}, &w.context);
    Ready(*a);
    a->IncrementBuffCounter();
    a->IncrementBuffCounter();
    return a;
  };
  auto willy = [](bool golden) {
    return [=](AbilityWorld& w) {
      auto a = std::make_shared<WillyWonkyAttack>(
          PlainAttackData(1, 100), WillyWonkyAttackData{Flat(10), Flat(50), Flat(20)}, &w.context);
      Ready(*a);
      if (golden) a->SetGoldenTrue(nullptr);
      return a;
    };
  };
  // The buff of 10 percent counts once for each connected unit, so two connections give 120.
  auto connection = [](AbilityWorld& w) {
    DamageBuffData b{};
    b.damageBuffValue = 10;
    b.damageBuffType = 1;
    b.damageBuffUpgradeType = b.damageBuffPowerUpType = b.damageBuffMergeType = 3;
    auto a = std::make_shared<ConnectionBuffAttack>(PlainAttackData(1, 100), DamageBuff(b), &w.context);
    Ready(*a);
    a->SetConnectionAmount(2);
    return a;
  };
  const Case cases[] = {
      {"seer odd 150", seer(150, true), none, 150},
      {"seer odd 50", seer(50, true), none, 50},
      {"seer even", seer(150, false), none, 100},
      {"rage behind", rage, merges(1, 2), 130},
      {"rage level", rage, merges(2, 2), 100},
      {"rage ahead", rage, merges(3, 2), 100},
      {"hoarder no mana", hoarder(2, 10), mana(0), 100},
      {"hoarder 8 mana", hoarder(3, 3), mana(8), 104},  // cube root 2 + log3(9) 2
      {"hoarder root 0 base 1", hoarder(0, 1), mana(8), 100},
      {"bounty boss", bounty, boss, 150},
      {"bounty mob", bounty, none, 100},
      {"voodoo none cursed", voodoo(0), none, 100},
      {"voodoo two cursed", voodoo(2), none, 120},
      {"chef growing 3 x 10 %", chef(true), none, 133},
      {"chef idle", chef(false), none, 100},
      {"ninja counter 2", ninja, none, 120},
      {"willy golden", willy(true), none, 150},
      {"willy plain", willy(false), none, 100},
      {"connection 2", connection, none, 120},
  };
  for (const Case& c : cases) {
    AbilityWorld w;
    FakeEnemy e(1, 100000);
    auto a = c.make(w);
    // Set after the attack was made and prepared. A bonus that depends on merges, mana or a boss
    // must therefore be read at the time of the hit, since a value stored during preparation would
    // miss it.
    c.state(w, e);
    EXPECT_TRUE(a->Damage(e, false, 0, false)) << c.name;
    // Exactly one hit is required before its damage is read. A bonus paid out as a second hit
    // would fail here.
    ASSERT_EQ(e.hits.size(), 1u) << c.name;
    EXPECT_EQ(e.hits[0].damage, c.expected) << c.name;
  }
}

// SetDamage runs again on each level change, and this attack shifts the unit's shared buffs from
// inside it. It has to take back its former shift before adding a new one, or three calls would
// cost 90 damage instead of 30.
TEST(BonusAttacks, FastOrFuriousShiftsOnceHoweverOftenItIsSet) {
  AbilityWorld w;
  FastOrFuriousAttack a(PlainAttackData(1, 100), {Flat(20), Flat(30)}, &w.context);
  a.SetBuffsAndEffectsManager(&w.Buffs(0, 0));
  const float damage0 = w.Buffs(0, 0).DamageBuff(), speed0 = w.Buffs(0, 0).SpeedBuff();
  for (int i = 0; i < 3; ++i) a.SetDamage(1, 1, 1, nullptr);  // odd: damage down, speed up
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).DamageBuff(), damage0 - 30);
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).SpeedBuff(), speed0 + 20);
  // The lowered buff must already count in the damage worked out by the same call.
  EXPECT_EQ(a.currentDamage, TruncToInt(100 * (damage0 - 30) / 100));
  for (int i = 0; i < 2; ++i) a.SetDamage(1, 2, 1, nullptr);  // even: the other way
  // From -30 to +30 is a change of 60, which shows that the odd shift was undone before the even
  // one was added.
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).DamageBuff(), damage0 + 30);
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).SpeedBuff(), speed0 - 20);
  EXPECT_FLOAT_EQ(a.damageBuffCache, damage0);
}

// A client does not count by itself: its increment leaves 0, and the number arrives through
// SetBuffCounterClient. With the other role it is reversed, so the 9 is ignored and the increment
// goes from 4 to 5.
TEST(BonusAttacks, NinjaCounterFollowsTheRoles) {
  AbilityWorld w;
  NinjaAttack a(PlainAttackData(1, 100), OneScaleData{Flat(10)}, &w.context);
  Ready(a);
  w.context.role = {false, true};
  EXPECT_EQ(a.IncrementBuffCounter(), 0);
  a.SetBuffCounterClient(4);
  EXPECT_EQ(a.GetBuff(), 4);
  w.context.role = {true, false};
  a.SetBuffCounterClient(9);
  EXPECT_EQ(a.IncrementBuffCounter(), 5);
}

// ---- target- and shot-dependent ----

TEST(ShotAttacks, SniperDamageRisesWithDistanceFromOneToTenTimes) {
  AbilityWorld w;
  SniperAttack a(PlainAttackData(1, 100), {Flat(10)}, &w.context);
  a.SetUserIndex(0);
  // The position passed in lies 5 up the y axis while the enemies differ in z alone. The expected
  // damage follows z, so the height must not count as distance.
  a.SetDamage(1, 1, 1, platform::Vector3{0, 5, 0}, nullptr);
  struct Case {
    float distance;
    int expected;
  };
  // Halfway between the two bounds the factor is halfway between 1 and 10, which is 5.5 and gives
  // 550. The outer cases show that the factor is held at 1 below the range and at 10 above it.
  const float mid = (UNIT_ENEMY_MIN_DISTANCE + UNIT_ENEMY_MAX_DISTANCE) / 2;
  for (const Case c : {Case{0, 100}, Case{1.77f, 100}, Case{mid, 550}, Case{10.56894f, 1000}, Case{40, 1000}}) {
    FakeEnemy e(1, 100000, {0, 0, c.distance});
    EXPECT_TRUE(a.Damage(e, false, 0, false));
    // Allows a difference of 1, since the factor is a float before the damage becomes a whole
    // number.
    EXPECT_NEAR(e.hits[0].damage, c.expected, 1) << c.distance;
  }
}

// The first shot of a robot at an enemy deals 300 percent and its later ones 100. A second robot
// still has its own first shot at the same enemy, so the memory is kept for each pair of robot and
// enemy.
TEST(ShotAttacks, RobotFirstShotPerRobotAndEnemy) {
  AbilityWorld w;
  RobotAttack r1(PlainAttackData(1, 100), {Flat(300)}, &w.context), r2 = r1;
  Ready(r1);
  // r2 was copied before any preparation, so it needs its own Ready and its own id.
  Ready(r2);
  r1.SetRobotID(1);
  r2.SetRobotID(2);
  FakeEnemy e(1, 100000);
  r1.Damage(e, false, 0, false);
  r1.Damage(e, false, 0, false);
  r2.Damage(e, false, 0, false);
  ASSERT_EQ(e.hits.size(), 3u);
  EXPECT_EQ(e.hits[0].damage, 300);
  EXPECT_EQ(e.hits[1].damage, 100);
  EXPECT_EQ(e.hits[2].damage, 300);
}

// The factor belongs to the enemy and not to the attack: 3 times 100 takes 300 health.
TEST(ShotAttacks, BoxerBlowIsTheEnemysOwn) {
  AbilityWorld w;
  BoxerAttack a(PlainAttackData(1, 100), &w.context);
  Ready(a);
  FakeEnemy e(1, 100000);
  e.boxerFactor = 3;
  EXPECT_TRUE(a.Damage(e, false, 0, false));
  EXPECT_EQ(e.health, 100000 - 300);
}

// Damage climbs by 10 percent with each shot at the same target up to a cap of 115. Each bullet
// must carry the damage it had when fired, because the ramp moves on with the next shot.
TEST(ShotAttacks, RampUpEachShotFromItsOwnCopy) {
  AbilityWorld w;
  BulletPool pool(4, &w.context);
  w.context.bullets = &pool;
  RampUpAttack a(PlainAttackData(1, 100), {115, 10, 2, 0, 3, 0, 3, 0, 3}, &w.context);
  Ready(a);
  a.targeting = w.At(0, 0).GetComponent<UnitTargeter>();
  units::UnitModel first;
  first.targeting = core::Targeting::First;
  // Targeting First picks e, the head of the list, for as long as it is not cleared.
  a.targeting->SetModel(first);
  FakeEnemy e(1, 100000, {2, 0, 0}), other(2, 100000, {2, 0, 0});
  w.targets.enemies = {&e, &other};
  auto shoot = [&] {
    a.Attack({0, 0, 0}, 0, &w.At(0, 0), false, 0, 0);
    // Gives the bullet time to land before the next shot, so the hits come in the order of firing.
    w.Step(2);
  };
  for (int i = 0; i < 4; ++i) shoot();
  ASSERT_EQ(e.hits.size(), 4u);
  EXPECT_EQ(e.hits[0].damage, 100);
  EXPECT_EQ(e.hits[1].damage, 110);
  EXPECT_EQ(e.hits[2].damage, 115);  // 120 capped
  // The first shot is level 0, so the fourth shows level 3 on the unit.
  EXPECT_EQ(w.At(0, 0).SpecialValue, 3);
  // Another target restarts the ramp.
  e.cleared = true;
  shoot();
  ASSERT_EQ(other.hits.size(), 1u);
  EXPECT_EQ(other.hits[0].damage, 100);
  EXPECT_EQ(a.rampLevel, 0);
}

// Each Hermit gives 10 percent, held between 20 and 50. Three give 30, while six would give 60 and
// stay at 50.
TEST(ShotAttacks, HermitBonusByCountAndDoubleShot) {
  AbilityWorld w;
  HermitAttackData d{10, {20, 50}, Flat(100)};
  HermitAttack a(PlainAttackData(2, 100), d, &w.context);
  Ready(a);
  struct Case {
    int count;
    float bonus;
  };
  for (const Case c : {Case{2, 20}, Case{3, 30}, Case{5, 50}, Case{6, 50}}) {
    a.SetHermitDamageBuff(c.count > 1, c.count);
    EXPECT_FLOAT_EQ(a.DamageBonus(), c.bonus) << c.count;
  }
  a.SetHermitDamageBuff(true, 3);
  FakeEnemy e(1, 100000);
  a.Damage(e, false, 0, false);
  // The last argument marks a double shot, which doubles the buffed damage: 2 x 130 = 260.
  a.Damage(e, false, 0, true);
  EXPECT_EQ(e.hits[0].damage, 130);
  EXPECT_EQ(e.hits[1].damage, 260);
  a.SetHermitSpeedBuff(true);
  // A speed buff of 100 percent halves the interval of 2.
  EXPECT_FLOAT_EQ(a.attackInterval, 1);
  // The double shot needs the isolation buff, the ability and a won draw.
  a.SetDoubleShotAbility(true);
  w.random.awakening = {false, true};
  EXPECT_FALSE(a.SetDoubleShotState());
  EXPECT_TRUE(a.SetDoubleShotState());
  // Only the won draw leaves this state, which is also recorded for the network.
  EXPECT_EQ(w.network.peacemakerState[-1], 2);
}

// ---- mana and timed abilities ----

TEST(TimedAttacks, GeneratorShowsWhatArrivedOrWhatWasStolen) {
  // arriving is the percentage of the mana that reaches the player, and steal is what the other
  // side takes. shown holds the unit index passed to Attack, the amount to display and whether a
  // theft is shown.
  struct Case {
    float steal;
    bool coop;
    int event;
    int arriving;
    testing::RecordingNetwork::ManaShown shown;
  };
  GenerateManaData data{Flat(10), Flat(3)};
  for (const Case& c : {Case{0, false, 0, 100, {-1, 10, false}}, Case{30, false, 1, 70, {-1, 13, true}},
                        Case{30, true, 0, 70, {-1, 3, true}}}) {
    AbilityWorld w;
    GenerateManaAttack a(PlainAttackData(1, 0), data, &w.context);
    Ready(a);
    // The interval comes from the mana data and replaces the 1 of the plain attack data.
    EXPECT_FLOAT_EQ(a.attackInterval, 3);
    w.match.steal = {0, c.steal};
    w.match.coop = c.coop;
    w.match.eventModifier = c.event;
    w.match.arrivingPercent = c.arriving;
    // The generator fires no bullet, so Attack returns null while its effect still takes place.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(a.Attack({}, 0, nullptr, false, -1, 0), nullptr);
    ASSERT_EQ(w.network.manaPoolEffects.size(), 2u);
    EXPECT_EQ(w.network.manaPoolEffects[0], c.shown);
    // The second shot must show the same amount. A value that built up from shot to shot would
    // differ here.
    EXPECT_EQ(w.network.manaPoolEffects[1], c.shown);  // the same each time
  }
  AbilityWorld client;
  // On a client the attack must not add mana to the match, which the gain of 0 below confirms.
  client.context.role = {false, true};
  GenerateManaAttack a(PlainAttackData(1, 0), data, &client.context);
  Ready(a);
  a.Attack({}, 0, nullptr, false, -1, 0);
  EXPECT_EQ(client.match.manaGain, 0);
}

TEST(TimedAttacks, WerewolfRageOnNegativeSpeedAndTransformerLeavesItsInterval) {
  AbilityWorld w;
  WereWolfAttack a(PlainAttackData(1, 100), {Flat(5), Flat(10), Flat(40)}, &w.context);
  a.SetBuffsAndEffectsManager(&w.Buffs(0, 0));
  // The rage first lifts a negative speed buff to 0 and then adds 40, so the result is 40 and not
  // 20. Ending it takes the 40 off again and leaves 0, not the former -20.
  w.Buffs(0, 0).SetSpeedBuff(-20);
  a.isEnraged = true;
  Ready(a);
  Ready(a);  // applied once
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).SpeedBuff(), 40);
  a.isEnraged = false;
  Ready(a);
  EXPECT_FLOAT_EQ(w.Buffs(0, 0).SpeedBuff(), 0);

  // Its own value of 12 is a cooldown kept apart from the attack. Preparing it must leave the
  // interval of 7 and the damage of 3 as they were.
  TransformerAttack t(PlainAttackData(7, 100), {Flat(12)}, &w.context);
  t.currentDamage = 3;
  Ready(t);
  EXPECT_FLOAT_EQ(t.CurrentCooldown(), 12);
  EXPECT_FLOAT_EQ(t.attackInterval, 7);
  EXPECT_EQ(t.currentDamage, 3);
}

}  // namespace
}  // namespace battle::abilities
