/*
 * Checks the numbers that buffs and hit effects work out from their data, then what the effects do
 * to a fake enemy. Levels come first, through SetBuff or SetEffect, and the getters are read
 * afterwards. Effects that draw chances or give mana also need a context, which they reach through
 * a pointer. Scripted draws are consumed in order, so the order of calls decides which one
 * succeeds.
 */
#include <gtest/gtest.h>

#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/hit_effects.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using testing::FakeEnemy;
using testing::ScriptedRandom;

DamageBuffData Damage(float value, float type) {
  DamageBuffData d;
  d.damageBuffValue = value;
  d.damageBuffType = type;
  d.damageBuffUpgradeType = d.damageBuffPowerUpType = d.damageBuffMergeType = 3;
  return d;
}

TEST(Buffs, DamageBuffValueTypes) {
  // For a value of 20 on a current 50, type 0 gives nothing, type 1 gives the 20 as it stands and
  // type 2 gives 20 % of 50, which is 10.
  struct Case {
    float type, current, expected;
  } cases[] = {{0, 50, 0}, {1, 50, 20}, {2, 50, 10}};
  for (const auto& c : cases) {
    DamageBuff b(Damage(20, c.type));
    b.SetBuff(1, 1, 1);
    EXPECT_FLOAT_EQ(b.GetBuffedValue(c.current), c.expected) << "type " << c.type;
  }
  // A type outside the known ones is refused by validation, before any value is worked out.
  EXPECT_FALSE(Damage(20, 4).Validate().ok());
}

TEST(Buffs, CoopBuffsReadTheirValueAtEveryLevel) {
  VoodooWitchCoOpBuff v(25);
  BabaYagaCoOpBuff b(30);
  for (int level : {1, 3, 6}) {
    v.SetBuff(level, level, level);
    b.SetBuff(level, level, level);
    EXPECT_FLOAT_EQ(v.Percentage(), 25);
    EXPECT_FLOAT_EQ(b.Percentage(), 30);
  }
}

TEST(Buffs, NurseChanceWithFlatMergeStep) {
  NurseBuff n({40, 0, 3, 0, 3, 5, 0}, std::make_shared<DamageBuff>(Damage(10, 1)),
              std::make_shared<SpeedBuff>(SpeedBuffData{10, 1, 0, 3, 0, 3, 0, 3}));
  // The second argument is the merge level. The flat step of 5 counts from level 1, so level 4
  // gives 40 + 3 * 5 = 55.
  n.SetBuff(1, 4, 1);
  EXPECT_FLOAT_EQ(n.CurrentChance(), 55);
  EXPECT_FLOAT_EQ(n.GetDamageBuffValue(), 10);
}

TEST(Buffs, ApplierIdsNeverCoincideAcrossPlayers) {
  // Tower 0 of both players, and player 1's tower 3 against player 0's tower 6.
  DamageBuff a(Damage(1, 1)), b(Damage(1, 1)), c(Damage(1, 1)), d(Damage(1, 1));
  // The pairs are chosen to catch ids that mix player and tower too simply: tower + 3 * player,
  // for example, would give 6 for both (1, 3) and (0, 6).
  a.SetApplierId(0, 0);
  b.SetApplierId(1, 0);
  c.SetApplierId(1, 3);
  d.SetApplierId(0, 6);
  EXPECT_NE(a.ApplierID(), b.ApplierID());
  EXPECT_NE(c.ApplierID(), d.ApplierID());
  // Composite buffs hand their id to their parts.
  auto dmg = std::make_shared<DamageBuff>(Damage(1, 1));
  DamageAndSpeedBuff both(dmg, std::make_shared<SpeedBuff>(SpeedBuffData{}));
  both.SetApplierId(1, 4);
  EXPECT_EQ(dmg->ApplierID(), both.ApplierID());
}

TEST(HitEffects, ValuesForTheLevels) {
  InstaKillEffect kill(OneValueData{{10.7f, 0, 3, 0, 3, 0, 3}});
  // The last argument is added to the chance and the fraction is dropped: 10.7 and 5 read as 15.
  kill.SetEffect(1, 1, 1, 5);
  EXPECT_FLOAT_EQ(kill.CurrentChance(), 15);

  PoisonEffect poison(PoisonEffectData{{15, 0, 3, 0, 3, 0, 3}, {}});
  poison.SetEffect(1, 1, 1, 0);
  poison.SetCurrentDotDamage(250);
  // 15 % of 250 is 37.5, cut to whole damage.
  EXPECT_EQ(poison.currentDotDamage, 37);

  SlowEffect slow(SlowEffectData{{12.9f, 0, 3, 0, 3, 0, 3}, {3, 0, 3, 0, 3, 1, 0}, {}});
  slow.SetEffect(1, 2, 1, 0);
  slow.SetEffect(1, 2, 1, 0);  // recomputed, not accumulated
  EXPECT_EQ(slow.currentSlowPercentage, 12);
  // Merge level 2 adds one step of 1 to the base stack of 3. Accumulating over the two calls would
  // have given 5.
  EXPECT_EQ(slow.currentMaxStack, 4);
}

TEST(HitEffects, FearBurstWithFailedRollSpeedsUp) {
  ScriptedRandom random;
  random.fear = {false, true};
  AbilityContext ctx;
  ctx.random = &random;
  FearEffect fear(FearEffectData{{2, 0, 3, 0, 3, 0, 3}, {50, 0, 3, 0, 3, 0, 3},
                                 {30, 0, 3, 0, 3, 0, 3}, {}});
  fear.SetContext(&ctx);
  fear.SetEffect(1, 1, 1, 0);
  FakeEnemy a(1, 100), b(2, 100);
  // The result is kept for the ApplyEffectTo calls that follow, so both enemies share the first
  // scripted draw, the failed one.
  fear.CalculateSuccess(0);  // one draw for the whole burst
  fear.ApplyEffectTo(a, 0, "Fear", false, 0, 0);
  fear.ApplyEffectTo(b, 0, "Fear", false, 0, 0);
  EXPECT_EQ(random.draws, 1);
  EXPECT_TRUE(a.fears.empty());
  ASSERT_EQ(b.speedups.size(), 1u);
  // A failed fear speeds the enemy up by 30 for the same 2 seconds the fear would have lasted.
  EXPECT_EQ(b.speedups[0], (std::pair<float, float>{2, 30}));
  // A new burst needs a new draw; this one takes the scripted success.
  fear.CalculateSuccess(0);
  fear.ApplyEffectTo(a, 0, "Fear", false, 0, 0);
  EXPECT_EQ(a.fears, std::vector<float>{2});
}

TEST(HitEffects, ManaStealOnceWhileTheEnemyIsUnderSteal) {
  testing::FakeMatch match;
  AbilityContext ctx;
  ctx.match = &match;
  GenerateManaEffect mana(GenerateManaData{{5, 0, 3, 0, 3, 0, 3}, {2, 0, 3, 0, 3, 0, 3}});
  mana.SetContext(&ctx);
  mana.SetEffect(1, 1, 1, 0);
  FakeEnemy e(1, 100);
  mana.ApplyEffectTo(e, 0, "Dracoola", false, 0, 0);
  mana.ApplyEffectTo(e, 0, "Dracoola", false, 0, 0);
  // The first steal marks the enemy, and the mark turns the second away: the gain is 5, not 10.
  EXPECT_EQ(match.manaGain, 5);
  EXPECT_EQ(e.manaShown, (std::vector<std::pair<int, bool>>{{5, false}}));
  // Clients never steal.
  ctx.role = {false, true};
  FakeEnemy other(2, 100);
  // The effect holds a pointer to the context, so the changed role counts without another
  // SetContext.
  mana.ApplyEffectTo(other, 0, "Dracoola", false, 0, 0);
  EXPECT_FALSE(other.underManaSteal);
}

TEST(HitEffects, OneShotNamesTheApplierWhenSet) {
  ScriptedRandom random;
  random.kill = {false, true};
  AbilityContext ctx;
  ctx.random = &random;
  InstaKillEffect kill(OneValueData{{10, 0, 3, 0, 3, 0, 3}});
  kill.SetContext(&ctx);
  kill.applierUnitName = "PomPom";
  FakeEnemy e(1, 100);
  kill.ApplyEffectTo(e, 0, "Grim", false, 0, 0);
  kill.ApplyEffectTo(e, 0, "Grim", false, 0, 0);
  // The first draw fails and the second kills. The name set on the effect wins over the "Grim"
  // passed with the hit.
  EXPECT_EQ(e.oneShots, std::vector<std::string>{"PomPom"});
}

}  // namespace
}  // namespace battle::abilities
