/*
 * Pins down the battle screen's pure text and lookup helpers by feeding them fixed values, with no
 * match or runtime behind them.
 */
#include <gtest/gtest.h>

#include <climits>

#include "battle/screen/battle_texts.h"

namespace battle::screen {
namespace {

// 60.5 s rounds up to 61 and reads 1:01. Minutes don't roll over into hours, so 3600 s reads
// 60:00. On a negative time the second argument comes back unchanged.
TEST(BattleTexts, WaveTimerRoundsUpToWholeSecondsAndKeepsTheTextOnANegativeTime) {
  struct Case {
    float time;
    const char* text;
  } cases[] = {{119.01f, "2:00"}, {60.5f, "1:01"}, {9.2f, "0:10"}, {3600, "60:00"}, {0, "0:00"}, {75.2f, "1:16"}};
  for (const auto& c : cases) EXPECT_EQ(WaveTimerText(c.time, "x"), c.text) << c.time;
  EXPECT_EQ(WaveTimerText(-1, "1:23"), "1:23");
}

// The discount leaves 60 percent of the price: 100 becomes 60 and 800 becomes 480. Level 5 has no
// price; INT_MAX marks that, and it still shows as MAX with the discount on.
TEST(BattleTexts, PricesFollowTheLevelAndTheDiscountAndShowMaxAtTheTop) {
  EXPECT_EQ(PriceText(PowerUpPrice(1, false)), "100");
  EXPECT_EQ(PriceText(PowerUpPrice(4, false)), "800");
  EXPECT_EQ(PriceText(PowerUpPrice(1, true)), "60");
  EXPECT_EQ(PriceText(PowerUpPrice(4, true)), "480");
  EXPECT_EQ(PowerUpPrice(5, false), INT_MAX);
  EXPECT_EQ(PriceText(PowerUpPrice(5, true)), "MAX");
}

// Lower case is raised, a fourth word is ignored, and a name without letters gives a question
// mark.
TEST(BattleTexts, InitialsTakeTheFirstLetterOfUpToThreeWords) {
  EXPECT_EQ(Initials("bounty hunter"), "BH");
  EXPECT_EQ(Initials("Willy Wonky the Great"), "WWT");
  EXPECT_EQ(Initials("  -- "), "?");
}

TEST(BattleTexts, CoopWaveCountsCountdownAndShortenedNumbers) {
  EXPECT_EQ(CoopRewardsWaveText(0), "WAVE:  0");
  EXPECT_EQ(CoopWaveText(7), "Wave: 7");
  EXPECT_EQ(CoopBannerText(7), "Wave 7");
  EXPECT_EQ(CoopReconnectionWaveText(8), "Wave:  8");
  // The flag adds a wave only at 99; at 40 it changes nothing.
  EXPECT_EQ(CoopResultWaves(99, true), 100);
  EXPECT_EQ(CoopResultWaves(99, false), 99);
  EXPECT_EQ(CoopResultWaves(40, true), 40);
  EXPECT_EQ(ReconnectionCountdownText(12),
            "If you stay disconnected for 12 seconds more, you will be deemed to have left the game.");
  // Shortening starts at 100000 and cuts instead of rounding, so 999999 stays 999K.
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{99999, "99999"}, {100000, "100K"}, {123456, "123K"}, {999999, "999K"},
               {1000000, "1M"},  {2345678, "2.3M"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(NumberShortened(c.value), c.text) << c.value;
}

TEST(BattleTexts, BossLightsSpawnAtTheFirstPositionAndWhereTheyMoveOnByMoreThanHalf) {
  using V = platform::Vector3;
  EXPECT_TRUE(KeptLightPositions({}).empty());
  // The step to 0.3 is too short, but the next one, 0.7, is kept.
  auto kept = KeptLightPositions({V{0, 0, 0}, V{0.3f, 0, 0}, V{1, 0, 0}});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].x, 1);
  // Measured from the position before in the list, kept or not.
  EXPECT_EQ(KeptLightPositions({V{0, 0, 0}, V{0.4f, 0, 0}, V{0.8f, 0, 0}, V{1.2f, 0, 0}}).size(), 1u);
}

TEST(BattleTexts, ArenaLooksFallBackToTheFirstArena) {
  EXPECT_EQ(ArenaBackgroundName(5), "board_background_5");
  EXPECT_EQ(ArenaBackgroundName(10), "board_background_10");
  // 10 still has its own background, while 11 falls back to number 0.
  EXPECT_EQ(ArenaBackgroundName(11), "board_background_0");
  EXPECT_EQ(ArenaVfxName(5), "oceanFloorArenaVFX");
  EXPECT_EQ(ArenaVfxName(7), "");
}

}  // namespace
}  // namespace battle::screen
