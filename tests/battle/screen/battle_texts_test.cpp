#include <gtest/gtest.h>

#include <climits>

#include "battle/screen/battle_texts.h"

namespace battle::screen {
namespace {

TEST(BattleTexts, WaveTimerRoundsUpToWholeSecondsAndKeepsTheTextOnANegativeTime) {
  struct Case {
    float time;
    const char* text;
  } cases[] = {{119.01f, "2:00"}, {60.5f, "1:01"}, {9.2f, "0:10"}, {3600, "60:00"}, {0, "0:00"}, {75.2f, "1:16"}};
  for (const auto& c : cases) EXPECT_EQ(WaveTimerText(c.time, "x"), c.text) << c.time;
  EXPECT_EQ(WaveTimerText(-1, "1:23"), "1:23");
}

TEST(BattleTexts, PricesFollowTheLevelAndTheDiscountAndShowMaxAtTheTop) {
  EXPECT_EQ(PriceText(PowerUpPrice(1, false)), "100");
  EXPECT_EQ(PriceText(PowerUpPrice(4, false)), "800");
  EXPECT_EQ(PriceText(PowerUpPrice(1, true)), "60");
  EXPECT_EQ(PriceText(PowerUpPrice(4, true)), "480");
  EXPECT_EQ(PowerUpPrice(5, false), INT_MAX);
  EXPECT_EQ(PriceText(PowerUpPrice(5, true)), "MAX");
}

TEST(BattleTexts, InitialsTakeTheFirstLetterOfUpToThreeWords) {
  EXPECT_EQ(Initials("bounty hunter"), "BH");
  EXPECT_EQ(Initials("Willy Wonky the Great"), "WWT");
  EXPECT_EQ(Initials("  -- "), "?");
}

}  // namespace
}  // namespace battle::screen
