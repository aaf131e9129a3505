#include <gtest/gtest.h>

#include <cmath>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/level_scaling.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using testing::PlainAttackData;

struct ScaleCase {
  const char* name;
  ScaleGroup g;
  int u, m, p;
  float value;     // general rule
  float interval;  // attack-interval rule
};

// Base 10; each case exercises one step.
const ScaleCase kCases[] = {
    {"levels 1 add nothing", {10, 5, 0, 5, 1, 5, 2}, 1, 1, 1, 10, 10},
    {"flat card step", {10, 2, 0, 0, 3, 0, 3}, 4, 1, 1, 16, 16},
    {"percent of the unscaled base", {10, 50, 1, 50, 1, 0, 3}, 3, 1, 3, 30, 30},
    {"factor multiplies, interval divides", {10, 0, 3, 0, 3, 0, 2}, 1, 3, 1, 30, 10.0f / 3},
    {"factor on the card level", {10, 0, 2, 0, 3, 0, 3}, 3, 1, 1, 30, 10.0f / 3},
    {"unaffected", {10, 9, 3, 9, 3, 9, 3}, 5, 5, 5, 10, 10},
    // Unknown types: the general rule leaves the value; the interval takes
    // them as a percentage in the card step and as flat in the others.
    {"unknown card type", {10, 10, 7, 0, 3, 0, 3}, 2, 1, 1, 10, 11},
    {"unknown merge type", {10, 0, 3, 0, 3, 2, 7}, 1, 3, 1, 10, 14},
};

TEST(LevelScaling, TableOfSteps) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(ScaleValue(c.g, c.u, c.m, c.p), c.value);
    EXPECT_FLOAT_EQ(ScaleAttackInterval(c.g, c.u, c.m, c.p), c.interval);
  }
}

TEST(LevelScaling, PercentStepsUseTheBaseNotTheRunningValue) {
  // Card x3 first (30), then +100 % of the base 10 per power-up level: 30 + 10.
  const ScaleGroup g{10, 0, 2, 100, 1, 0, 3};
  EXPECT_FLOAT_EQ(ScaleValue(g, 3, 1, 2), 40);
}

TEST(LevelScaling, StrictCheckNamesFieldAndValue) {
  auto r = CheckStrict({10, 0, 0, 0, 7, 0, 0}, "killChance");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("killChance"), std::string::npos);
  EXPECT_NE(r.error().message.find("7"), std::string::npos);
  EXPECT_TRUE(CheckStrict({10, 0, 0, 0, 3, 0, 2}, "x").ok());
  EXPECT_FALSE(CheckPositive(0, "interval").ok());
}

TEST(LevelScaling, TruncationSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncToInt(22.5), 22);
  EXPECT_EQ(TruncToInt(-2.7), -2);
  EXPECT_EQ(TruncToInt(1e20), INT32_MAX);
  EXPECT_EQ(TruncToInt(std::nan("")), 0);
}

TEST(LevelScaling, ManaAndEffectIntervalRules) {
  // Mana, card step type 0 adds the increase; type 2 in the card step is flat too.
  EXPECT_EQ(ScaleManaAmount({10, 3, 2, 0, 3, 0, 3}, 3, 1, 1), 16);
  EXPECT_EQ(ScaleManaAmount({10, 0, 3, 0, 3, 0, 2}, 1, 2, 1), 20);
  // Effect interval: card step type 2 is a percentage of the base.
  EXPECT_FLOAT_EQ(ScaleEffectInterval({10, 10, 2, 0, 3, 0, 3}, 2, 1, 1), 11);
  EXPECT_FLOAT_EQ(ScaleEffectInterval({10, 1, 0, 0, 3, 0, 2}, 2, 2, 1), 22);
}

TEST(BaseAttackScaling, DamageTripledByCardFactorAndIntervalDividedByMergeFactor) {
  BaseAttackData d = PlainAttackData(1.5f, 15);
  d.singleDamageUpgradeType = 2;
  d.attackIntervalMergeType = 2;
  BaseAttack a(d);
  a.SetDamage(3, 3, 1, nullptr);
  EXPECT_EQ(a.currentDamage, 45);
  EXPECT_FLOAT_EQ(a.attackInterval, 0.5f);
}

TEST(BaseAttackScaling, PercentIntervalIsTheSameOnEveryCall) {
  BaseAttackData d = PlainAttackData(2, 10);
  d.attackIntervalPowerUpValue = -10;
  d.attackIntervalPowerUpType = 1;
  BaseAttack a(d);
  a.SetDamage(1, 1, 3, nullptr);
  const float first = a.attackInterval;
  a.SetDamage(1, 1, 3, nullptr);
  EXPECT_FLOAT_EQ(first, 1.6f);
  EXPECT_FLOAT_EQ(a.attackInterval, first);
}

}  // namespace
}  // namespace battle::abilities
