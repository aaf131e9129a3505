/*
 * Runs attacks that carry a hit effect against fake enemies, with the chances scripted. An attack
 * gets its levels first, through Ready or SetDamage, and Damage then strikes the enemy and decides
 * whether the effect follows. The returned bool tells whether the hit itself gave something, which
 * is separate from the effect: stun and mana leech work even on a hit worth nothing, while poison,
 * fear and the one-shot wait for one that landed. The last test checks that the factory pairs unit
 * kinds with these attacks.
 */
#include <gtest/gtest.h>

#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/effect_attacks.h"
#include "tests/support/abilities/ability_doubles.h"
#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::AbilityWorld;
using testing::FakeEnemy;
using testing::PlainAttackData;

using testing::Flat;
using testing::Ready;

// The three values are the chance, the duration and the change per stun already taken. With 2 and
// -1, stack 1 gives 1 second, and stack 3 would give -1 but is held at 0.
TEST(EffectAttacks, StunShortensByStackAndNeverBelowZero) {
  struct Case {
    int stack;
    float expected;
  };
  for (const Case c : {Case{0, 2}, Case{1, 1}, Case{3, 0}}) {
    AbilityWorld w;
    StunAttack a(PlainAttackData(1, 10), {Flat(50), Flat(2), Flat(-1)}, &w.context);
    Ready(a);
    FakeEnemy e(1, 100);
    e.stunStack = c.stack;
    w.random.stun = {true};
    EXPECT_TRUE(a.Damage(e, false, 0, false));
    // A stun cut down to zero is still handed to the enemy, so one entry is expected for stack 3
    // too.
    ASSERT_EQ(e.stuns.size(), 1u) << c.stack;
    EXPECT_FLOAT_EQ(e.stuns[0], c.expected) << c.stack;
  }
  // A failed draw: the hit only. A hit that gives nothing still stuns and reports false.
  AbilityWorld w;
  // Zero damage makes the hit give nothing, so the result is false whether or not the draw
  // succeeds.
  StunAttack a(PlainAttackData(1, 0), {Flat(50), Flat(2), Flat(-1)}, &w.context);
  Ready(a);
  FakeEnemy e(1, 100);
  w.random.stun = {false, true};
  EXPECT_FALSE(a.Damage(e, false, 0, false));
  EXPECT_TRUE(e.stuns.empty());
  EXPECT_FALSE(a.Damage(e, false, 0, false));
  EXPECT_EQ(e.stuns.size(), 1u);
}

// The shipped stunning kinds stun an enemy more briefly with every stun it has
// already taken, down to none: a lone boss on the path cannot be held for good.
TEST(EffectAttacks, ShippedStunsShortenWithEveryStunTaken) {
  const auto& lobby = testing::SampleLobby();
  for (UnitName kind : {UnitName::PIRATE, UnitName::RANKED_OFFICER}) {
    for (int merge : {1, 7}) {
      auto made = UnitActionFactory::CreateUnitAction(*lobby.Unit(static_cast<int>(kind)));
      ASSERT_TRUE(made.ok()) << made.error().message;
      auto* attack = dynamic_cast<BaseAttack*>(made.value().get());
      ASSERT_TRUE(attack);
      Ready(*attack, merge);
      // The officer's stun has a switch of its own, turned on here so that both kinds go through
      // the same checks.
      if (auto* officer = dynamic_cast<RankedOfficerAttack*>(attack)) officer->isStunEnabled = true;
      std::vector<float> stuns;
      // No stun yet, one stun, and far more than it takes to bring the duration down to nothing.
      for (int stack : {0, 1, 40}) {
        AbilityWorld w;
        // The attack outlives the world of each pass, so it must be pointed at the new one before
        // Damage; the previous context is already destroyed.
        attack->SetContext(&w.context);
        FakeEnemy e(1, 1000000);
        e.stunStack = stack;
        w.random.stun = {true};
        attack->Damage(e, false, 0, false);
        ASSERT_EQ(e.stuns.size(), 1u) << static_cast<int>(kind) << " " << stack;
        stuns.push_back(e.stuns[0]);
      }
      EXPECT_GT(stuns[0], 0) << static_cast<int>(kind) << " merge " << merge;
      EXPECT_LT(stuns[1], stuns[0]) << static_cast<int>(kind) << " merge " << merge;
      EXPECT_EQ(stuns[2], 0) << static_cast<int>(kind) << " merge " << merge;
    }
  }
}

TEST(EffectAttacks, ExecutionSkipsDamageAndEffects) {
  AbilityWorld w;
  ExecutionAttack a(PlainAttackData(1, 10), {Flat(20)}, &w.context);
  Ready(a);
  FakeEnemy low(1, 15), high(2, 100);
  // The fake decides by this threshold: 15 is executed, 100 is not. The attack's own 20 shows up
  // in executionChecks.
  low.executeAtOrBelow = high.executeAtOrBelow = 20;
  EXPECT_TRUE(a.Damage(low, false, 0, false));
  // An execution counts as a successful hit although no damage is dealt.
  EXPECT_TRUE(low.hits.empty());
  EXPECT_EQ(low.executionChecks, std::vector<float>{20});
  EXPECT_TRUE(a.Damage(high, false, 0, false));
  EXPECT_EQ(high.health, 90);
}

TEST(EffectAttacks, ManaLeechTakesManaEvenWhenTheHitGivesNothing) {
  AbilityWorld w;
  ManaLeechAttack a(PlainAttackData(1, 0), GenerateManaEffect({Flat(3), Flat(2)}), &w.context);
  Ready(a);
  FakeEnemy e(1, 100);
  EXPECT_FALSE(a.Damage(e, false, 0, false));
  EXPECT_TRUE(e.underManaSteal);
  // The damage is 0, yet the full 3 mana arrives.
  EXPECT_EQ(w.match.manaGain, 3);
}

TEST(EffectAttacks, FearBombReachesTheStruckEnemyOnOneDraw) {
  AbilityWorld w;
  FearAttack a(PlainAttackData(1, 10), FearEffect({Flat(3), Flat(50), Flat(20), Flat(5)}), &w.context);
  Ready(a);
  FakeEnemy struck(1, 100, {0, 0, 0}), near(2, 100, {1.5f, 0, 0}), far(3, 100, {5, 0, 0});
  w.targets.enemies = {&struck, &near, &far};
  EXPECT_TRUE(a.Damage(struck, false, 0, false));  // not charged: nothing
  EXPECT_TRUE(struck.fears.empty());
  a.ReadyFearAttack();
  w.random.fear = {true};
  // Counted from here, so draws made by the uncharged hit above stay out of the sum.
  const int before = w.random.draws;
  EXPECT_TRUE(a.Damage(struck, false, 0, false));
  EXPECT_EQ(w.random.draws - before, 1);
  EXPECT_EQ(struck.fears, std::vector<float>{3});
  // The burst is centred on the struck enemy: the one 1.5 away shares its fear, the one 5 away is
  // out of reach.
  EXPECT_EQ(near.fears, std::vector<float>{3});
  EXPECT_TRUE(far.fears.empty());
  // The burst uses up the charge, so the next one needs ReadyFearAttack again.
  EXPECT_FALSE(a.fearAttackReady);
}

TEST(EffectAttacks, ChargedFearWaitsForALandedHit) {
  AbilityWorld w;
  FearAttack a(PlainAttackData(1, 0), FearEffect({Flat(3), Flat(50), Flat(20), Flat(5)}), &w.context);
  Ready(a);
  a.ReadyFearAttack();
  FakeEnemy e(1, 100);
  w.targets.enemies = {&e};
  EXPECT_FALSE(a.Damage(e, false, 0, false));
  // A hit that gives nothing must not waste the charge; it stays for the next one.
  EXPECT_TRUE(a.fearAttackReady);
}

TEST(EffectAttacks, PoisonCarriesTheShotsTowerHackAndDamageShare) {
  AbilityWorld w;
  PoisonAttack a(PlainAttackData(1, 40), PoisonEffect({Flat(25), Flat(1)}), &w.context);
  Ready(a);
  a.hackHitChance = 30;
  // The hack chance is set before the copy and travels with it. The damage raised afterwards
  // belongs to the tower's attack alone.
  auto shot = a.Clone();  // what a bullet carries
  a.baseData.singleDamage = 400;
  // Recomputes the original from 400. If the shot shared its poison effect with it, the dot would
  // read 100 instead of 10.
  a.SetDamage(1, 1, 1, nullptr);
  FakeEnemy e(1, 1000);
  EXPECT_TRUE(shot->Damage(e, false, 7, false));
  ASSERT_EQ(e.poisons.size(), 1u);
  EXPECT_EQ(e.poisons[0].dot, 10);  // 25 % of the shot's 40, not of the later 400
  EXPECT_EQ(e.poisons[0].tower, 7);
  EXPECT_FLOAT_EQ(e.poisons[0].hackChance, 30);
  EXPECT_FALSE(e.poisons[0].hacked);
  // A hacked unit's hit heals: nothing landed, so no poison.
  shot->isHacked = true;
  FakeEnemy other(2, 1000);
  EXPECT_FALSE(shot->Damage(other, false, 7, false));
  EXPECT_TRUE(other.poisons.empty());
}

TEST(EffectAttacks, SlowByHitOrBlizzard) {
  AbilityWorld w;
  // The third value is the blizzard interval. Zero means there is no storm, so the slow follows
  // the hit.
  SlowAttack hitter(PlainAttackData(1, 10), SlowEffect({Flat(15), Flat(3), Flat(0)}), &w.context);
  Ready(hitter);
  EXPECT_FALSE(hitter.isBlizzardUnit);
  FakeEnemy a(1, 100, {0, 0, 0}), b(2, 100, {3, 0, 0});
  w.targets.enemies = {&a, &b};
  EXPECT_TRUE(hitter.Damage(a, false, 0, false));
  EXPECT_EQ(a.slows, (std::vector<std::pair<int, int>>{{15, 3}}));

  ScaleGroup interval = Flat(4);
  interval.mergeType = 2;  // the blizzard comes more rarely at higher merge levels here
  SlowAttack blizzard(PlainAttackData(1, 10), SlowEffect({{20, 5, 0, 0, 3, 0, 3}, Flat(3), interval}), &w.context);
  blizzard.SetUserIndex(0);
  // Stands in for Ready, because the card level and the merge level both have to be 2 here.
  blizzard.SetDamage(2, 2, 1, nullptr);
  EXPECT_TRUE(blizzard.isBlizzardUnit);
  // Merge type 2 multiplies by the merge level: 4 * 2.
  EXPECT_FLOAT_EQ(blizzard.slowInterval, 8);
  EXPECT_TRUE(blizzard.Damage(b, false, 0, false));
  // The hit lands, but a blizzard unit leaves the slow to CastBlizzard.
  EXPECT_TRUE(b.slows.empty());
  w.random.awakening = {true};
  blizzard.CastBlizzard(true, 50, 1.5f);
  // The unscaled slow (20, not the card level's 25) on every enemy, and the freeze.
  EXPECT_EQ(b.slows, (std::vector<std::pair<int, int>>{{20, 3}}));
  // This enemy already has the 15 from the hitter, so the last entry is the one to look at.
  EXPECT_EQ(a.slows.back(), (std::pair<int, int>{20, 3}));
  EXPECT_EQ(a.freezes, std::vector<float>{1.5f});
  const int draws = w.random.draws;
  blizzard.CastBlizzard(false, 50, 1.5f);
  EXPECT_EQ(w.random.draws, draws);  // no awakening, no draw
  // Still the single freeze from the awakened cast.
  EXPECT_EQ(a.freezes.size(), 1u);
}

TEST(EffectAttacks, OneShotAndDamageTakenFollowALandedHit) {
  AbilityWorld w;
  InstaKillAttack kill(PlainAttackData(1, 10), InstaKillEffect({Flat(30)}), &w.context);
  BoneBreakerAttack bones(PlainAttackData(1, 10), IncreasedDamageTakenEffect({Flat(25)}), &w.context);
  Ready(kill);
  Ready(bones);
  FakeEnemy e(1, 100);
  w.random.kill = {true};
  EXPECT_TRUE(kill.Damage(e, false, 0, false));
  EXPECT_EQ(e.oneShots, std::vector<std::string>{"Kind"});
  EXPECT_TRUE(bones.Damage(e, false, 0, false));
  EXPECT_FLOAT_EQ(e.damageTaken, 25);
  FakeEnemy dead(2, 0);
  // The draw would succeed, so the hit that failed to land is what holds the one-shot back.
  w.random.kill = {true};
  EXPECT_FALSE(kill.Damage(dead, false, 0, false));
  EXPECT_TRUE(dead.oneShots.empty());
}

TEST(EffectAttacks, FactoryGivesEachKindItsAttack) {
  const auto& lobby = testing::SampleLobby();
  auto made = [&](UnitName n) {
    return UnitActionFactory::CreateUnitAction(*lobby.Unit(static_cast<int>(n))).value();
  };
  EXPECT_TRUE(dynamic_cast<PoisonAttack*>(made(UnitName::COBRA).get()));
  // Ice slows with every hit; Blizzard only by its storm.
  const auto iceAttack = made(UnitName::ICE), blizzardAttack = made(UnitName::BLIZZARD);
  // The two named owners above keep the attacks alive for these raw pointers. Taken from a
  // temporary, as in the one-line checks, they would dangle after the statement.
  auto* ice = dynamic_cast<SlowAttack*>(iceAttack.get());
  ASSERT_TRUE(ice);
  EXPECT_FALSE(ice->isBlizzardUnit);
  auto* blizzard = dynamic_cast<SlowAttack*>(blizzardAttack.get());
  ASSERT_TRUE(blizzard);
  EXPECT_TRUE(blizzard->isBlizzardUnit);
  EXPECT_TRUE(dynamic_cast<FearAttack*>(made(UnitName::FEAR).get()));
  EXPECT_TRUE(dynamic_cast<ManaLeechAttack*>(made(UnitName::DRACOOLA).get()));
  EXPECT_TRUE(dynamic_cast<InstaKillAttack*>(made(UnitName::GRIM_RAPPER).get()));
  EXPECT_TRUE(dynamic_cast<ExecutionAttack*>(made(UnitName::COWBOY).get()));
  EXPECT_TRUE(dynamic_cast<StunAttack*>(made(UnitName::PIRATE).get()));
  EXPECT_TRUE(dynamic_cast<BoneBreakerAttack*>(made(UnitName::BONE_BREAKER).get()));

  core::lobby::UnitSerializable cowboy = *lobby.Unit(static_cast<int>(UnitName::COWBOY));
  // The factory does not accept this merge type: it returns an error instead of an attack, and the
  // message has to name the value concerned.
  cowboy.effect1.Edit().merge_single_value_type = 7;
  const auto refused = UnitActionFactory::CreateUnitAction(cowboy);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("executionPercentage"), std::string::npos);
}

}  // namespace
}  // namespace battle::abilities
