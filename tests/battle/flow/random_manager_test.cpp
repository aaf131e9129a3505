/*
 * Checks the seeded random streams of RandomManager: how seeds are spread over them, that a draw
 * moves just its own stream, that a client can repeat the server's draws, and how chances, bosses
 * and modifiers are picked from them. Many tests copy a stream's State, advance the copy with the
 * static draw functions and compare it with what the member function did, which shows both the
 * result and the number of draws spent. That works only if the copy is taken right before the draw
 * it predicts. The seeds are fixed, so each run sees the same sequences.
 */
#include "battle/flow/random_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace battle::flow {
namespace {

using State = RandomManager::State;
using battle::units::NetworkRole;

constexpr NetworkRole kServer{.serverActive = true, .clientActive = false};
constexpr NetworkRole kClient{.serverActive = false, .clientActive = true};

// One number fixes the whole setup: player 1's seed is s - 1, and the two remaining seeds are s -
// 2 and s - 3. WrapSeed keeps the subtraction defined at the ends of the range.
RandomManager SeededServer(int32_t s, int bosses = 9) {
  RandomManager r(kServer);
  r.InitializeRandom(s, WrapSeed(s, -1), WrapSeed(s, -2), bosses, WrapSeed(s, -3));
  return r;
}

TEST(RandomManagerTest, SeedingSendsPlayerSeedsAndOffsetsMakeTheDocumentedEqualities) {
  std::vector<std::pair<int32_t, int32_t>> sent;
  RandomManager r(kServer, [&](int32_t u, int32_t o) { sent.emplace_back(u, o); });
  r.InitializeRandom(3, 2, 1, 9, 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_pair(3, 2));

  // O = U - 1, so player 1's "+1" streams start where player 0's plain ones do.
  for (Stream plus1 : {Stream::SummonMergeRandom, Stream::MergeOpponentPercentageRandom,
                       Stream::MergeCausesSummonPercentageRandom, Stream::PathPositionRandom,
                       Stream::GrowthChanceRandom}) {
    // Here U is 3 and O is 2, so player 1's stream is seeded with 2 + 1 = 3, the same as player
    // 0's plain one.
    EXPECT_EQ(r.StateOf(plus1, 1), r.StateOf(Stream::UserRandom, 0)) << static_cast<int>(plus1);
  }
  // Streams with the same seed are identical until their draw counts differ.
  EXPECT_EQ(r.StateOf(Stream::KillPercentageRandom, 0), r.StateOf(Stream::MergePercentageRandom, 0));
  EXPECT_EQ(r.StateOf(Stream::UnitSpotsRandom, 1), r.StateOf(Stream::BuffSlotIndexesRandom, 1));
  EXPECT_NE(r.StateOf(Stream::NewUnitRandom, 0), r.StateOf(Stream::NewUnitSpotRandom, 0));
  // The boss and shuffle-boss streams share B; the modifier stream has A.
  EXPECT_EQ(r.BossState(), r.ShuffleBossState());
  EXPECT_NE(r.BossState(), r.ArenaModifierState());
}

TEST(RandomManagerTest, EachDrawAdvancesExactlyOneStreamByOneStep) {
  RandomManager r = SeededServer(1000);
  RandomManager before = r;
  // A copy moved on by one float draw is the state the real stream must reach, no matter whether
  // the test below passes.
  State expected = r.StateOf(Stream::KillPercentageRandom, 1);
  RandomManager::RandomNextFloatAndUpdateState(expected);

  r.KillPercentageRandomNext(1, 50);
  EXPECT_EQ(r.StateOf(Stream::KillPercentageRandom, 1), expected);
  // Goes through the remaining per-player streams for both players, so a draw that touched a
  // neighbour would be caught.
  for (int s = 0; s < PER_PLAYER_STREAM_COUNT; ++s) {
    for (int p = 0; p < 2; ++p) {
      if (s == static_cast<int>(Stream::KillPercentageRandom) && p == 1) continue;
      EXPECT_EQ(r.StateOf(static_cast<Stream>(s), p), before.StateOf(static_cast<Stream>(s), p)) << s << "/" << p;
    }
  }
  EXPECT_EQ(r.BossState(), before.BossState());

  // A forced new-unit draw returns the desired slot and still spends a draw.
  State nu = r.StateOf(Stream::NewUnitRandom, 0);
  // Spending the draw even when the slot is forced keeps the stream at the same position as an
  // ordinary draw would.
  RandomManager::RandomNextIntAndUpdateState(nu, 0, 5);
  EXPECT_EQ(r.NewUnitRandomNext(0, 5, 3, true), 3);
  EXPECT_EQ(r.StateOf(Stream::NewUnitRandom, 0), nu);
}

TEST(RandomManagerTest, ClientReplaysTheServersTargetTrapAndPathDrawsInItsLocalView) {
  RandomManager server = SeededServer(777);
  RandomManager client(kClient);
  // The seeds are given in the server's order, 777 for player 0 and 776 for player 1. With local
  // index 1 they are swapped, so element 0 starts from 776.
  client.InitClientRandoms(777, 776, /*localPlayerIndex=*/1);

  // The client of player 1 holds player 1's seed at element 0.
  EXPECT_EQ(client.StateOf(Stream::TargetRandom, 0), server.StateOf(Stream::TargetRandom, 1));
  EXPECT_EQ(client.StateOf(Stream::EnhancedTrapRandom, 1), server.StateOf(Stream::EnhancedTrapRandom, 0));
  // Indexes are crossed because the client counts from its own side. The sequences stay equal only
  // while both sides draw equally often.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(client.TargetRandomNext(1, 17), server.TargetRandomNext(0, 17));
    EXPECT_EQ(client.EnhancedTrapRandomNext(0, 40), server.EnhancedTrapRandomNext(1, 40));
  }
  // Path positions: the client uses the plain seed where the server adds 1.
  EXPECT_EQ(client.StateOf(Stream::PathPositionRandom, 0), server.StateOf(Stream::UserRandom, 1));
  EXPECT_NE(client.StateOf(Stream::PathPositionRandom, 0), server.StateOf(Stream::PathPositionRandom, 1));
  // The client's other streams stay unseeded.
  EXPECT_EQ(client.StateOf(Stream::UserRandom, 0), State{});
}

TEST(RandomManagerTest, RoleGuardsChangeNothingOnTheWrongSide) {
  int sent = 0;
  RandomManager onClient(kClient, [&](int32_t, int32_t) { ++sent; });
  onClient.InitializeRandom(10, 9, 8, 9, 7);
  EXPECT_EQ(sent, 0);
  // A default State marks a stream that was never seeded, so equality shows that the call was
  // ignored.
  EXPECT_EQ(onClient.StateOf(Stream::UserRandom, 0), State{});
  EXPECT_TRUE(onClient.bossIndexes().empty());

  RandomManager onServer(kServer);
  onServer.InitClientRandoms(10, 9, 0);
  EXPECT_EQ(onServer.StateOf(Stream::TargetRandom, 0), State{});
}

TEST(RandomManagerTest, SeedsAtTheTopOfTheRangeWrapInsteadOfOverflowing) {
  // 2147483646 + 5 is 2147483651, which lies past the 32-bit maximum; subtracting 4294967296 gives
  // -2147483645.
  EXPECT_EQ(WrapSeed(2147483646, 5), -2147483645);
  EXPECT_EQ(WrapSeed(3, -3), 0);
  // Runs clean under the undefined-behaviour sanitizer.
  RandomManager r = SeededServer(2147483646);
  EXPECT_NE(r.StateOf(Stream::UnitSpotsRandom, 0), r.StateOf(Stream::UserRandom, 0));
  for (int i = 0; i < 10; ++i) {
    int v = r.UnitSpotsRandomNext(0);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 2147483647);
  }
}

TEST(RandomManagerTest, PercentageTestsSpendTheirDrawAndZeroNeverSucceeds) {
  RandomManager r = SeededServer(42);
  State s = r.StateOf(Stream::StunChanceRandom, 0);
  // The state must advance even at a chance of 0, otherwise later results would depend on which
  // chances were tested before.
  for (int i = 0; i < 500; ++i) {
    State expected = s;
    float draw = RandomManager::RandomNextFloatAndUpdateState(expected);
    EXPECT_GE(draw, 0.0f);
    EXPECT_LE(draw, 0.9999f);
    bool zero = RandomManager::PercentageTest(s, 0);
    EXPECT_FALSE(zero);
    EXPECT_EQ(s, expected);
  }
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(r.StunChanceRandomNext(0, 100));
    // Draws stop at 0.9999, so a chance of 100 is above the highest possible 99.99 and cannot
    // fail; 150 behaves the same.
    EXPECT_TRUE(r.CriticalChanceRandomNext(1, 150));
    EXPECT_FALSE(r.AwakeningChanceRandomNext(0, 0));
    EXPECT_TRUE(r.AwakeningChanceRandomNext(1, 100));
  }
  // A percentage test passes exactly when pct >= 100 x draw.
  State t = r.StateOf(Stream::FearChanceRandom, 1);
  for (int i = 0; i < 500; ++i) {
    // The probe reads the coming draw without moving t, which PercentageTest then advances by the
    // same step.
    State probe = t;
    float draw = RandomManager::RandomNextFloatAndUpdateState(probe);
    EXPECT_EQ(RandomManager::PercentageTest(t, 37.5f), 37.5f >= 100.0f * draw);
  }
}

TEST(RandomManagerTest, CriticalDrawsInARowAreTheSingleDrawsInARow) {
  // Player 2, negative chances and NaN are included because the run must agree with single draws
  // on unusual input too.
  for (const int player : {0, 1, 2}) {
    for (const float chance : {-5.0f, 0.0f, 12.5f, 50.0f, 100.0f, std::numeric_limits<float>::quiet_NaN()}) {
      RandomManager single = SeededServer(21), many = SeededServer(21);
      // Later rounds start where the earlier ones stopped, so a run that left the stream in the
      // wrong place would show up in the next comparison.
      for (int round = 0; round < 3; ++round) {
        std::vector<bool> expected;
        for (int i = 0; i < 30; ++i) expected.push_back(single.CriticalChanceRandomNext(player, chance));
        // A plain array, because std::vector<bool> packs its elements and has no bool pointer to
        // hand out.
        bool drawn[30];
        many.CriticalChanceRandomDraws(player, chance, drawn, 30);
        EXPECT_EQ(std::vector<bool>(drawn, drawn + 30), expected) << player << " " << chance << " " << round;
      }
      for (int p = 0; p < 2; ++p)
        EXPECT_EQ(many.StateOf(Stream::CriticalChanceRandom, p), single.StateOf(Stream::CriticalChanceRandom, p))
            << player << " " << chance;
    }
  }
}

// The run of critical draws takes a percentage draw as 0.9999 times the
// generator's value, without Range's clamps: true of every value the
// generator can give, its largest (1) too.
TEST(RandomManagerTest, PercentageDrawIsTheTopTimesTheValueForEveryValue) {
  // The generator's value depends on the low 23 bits of a draw, so 8388608 cases cover it
  // completely.
  constexpr uint32_t kMask = (1u << 23) - 1;
  uint32_t differing = 0, missed = 0;
  for (uint32_t bits = 0; bits <= kMask; ++bits) {
    // With x = 0 the next draw is w ^ (w >> 19), which this w makes `bits`.
    const platform::SeededRandom::State s{0, 1, 1, bits ^ (bits >> 19)};
    // Three generators start from the same state: one proves that the state really yields these
    // bits, the other two compute the draw in the two ways being compared. The construction works
    // because bits is below 2^23, so shifting w by 19 gives the same as shifting bits, and the two
    // XORs cancel.
    platform::SeededRandom probe(s), ranged(s), plain(s);
    if ((probe.NextUInt32() & kMask) != bits) ++missed;
    const float a = ranged.Range(0.0f, 0.9999f);
    // The product is formed in double and rounded to float once; rounding at another point could
    // change the last bit.
    const float b = static_cast<float>(static_cast<double>(0.9999f) * static_cast<double>(plain.value()));
    // Comparing bit patterns allows no tolerance, not even between 0 and -0.
    if (std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b)) ++differing;
  }
  EXPECT_EQ(missed, 0u);
  EXPECT_EQ(differing, 0u);
}

// A run of draws compares each draw's bits with one limit: for every value
// the generator can give, the limit agrees with the percentage test itself,
// at chances whose limit falls anywhere from none to every value.
TEST(RandomManagerTest, PassingDrawLimitSplitsEveryValueAsThePercentageTest) {
  constexpr uint32_t kMask = (1u << 23) - 1;
  // The values crowd around both ends, where rounding could shift the limit by one. A negative
  // chance, 0 and NaN let no draw pass.
  const float chances[] = {-1.0f, 0.0f, 1e-30f, 1e-4f, 5.0f, 12.5f, 33.3f,
                           50.0f, 99.98f, 99.99f, 100.0f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  for (const float chance : chances) {
    const int32_t limit = RandomManager::PassingDrawLimit(chance);
    uint32_t differing = 0;
    for (uint32_t bits = 0; bits <= kMask; ++bits) {
      State s{0, 1, 1, bits ^ (bits >> 19)};  // the next draw's low 23 bits are `bits`
      // PercentageTest advances s, which is why the state is built anew for each value.
      if (RandomManager::PercentageTest(s, chance) != (static_cast<int32_t>(bits) <= limit)) ++differing;
    }
    EXPECT_EQ(differing, 0u) << chance << " limit " << limit;
  }
  // No draw has bits at or below -1, so not even a draw of exactly 0 passes at chance 0. At 100
  // the limit is the largest value, 8388607, and each draw passes.
  EXPECT_EQ(RandomManager::PassingDrawLimit(0.0f), -1);
  EXPECT_EQ(RandomManager::PassingDrawLimit(100.0f), static_cast<int32_t>(kMask));
}

TEST(RandomManagerTest, ThreeWayDrawFollowsItsTable) {
  struct Case {
    float chance;
    int (*expected)(int n);
  };
  // n runs from 0 to 99. At chance 10, numbers 0 to 10 give 1, 11 to 79 give 2, and 80 upwards
  // give 3. From 33 on the outcome 2 disappears, and at 0 the outcome 3 does, though n = 0 still
  // gives 1.
  const Case cases[] = {
      {0, [](int n) { return n == 0 ? 1 : 2; }},
      {10, [](int n) { return n <= 10 ? 1 : (n < 80 ? 2 : 3); }},
      {33, [](int n) { return n <= 33 ? 1 : 3; }},
      {40, [](int n) { return n <= 40 ? 1 : 3; }},
  };
  State s = SeededServer(5).StateOf(Stream::CheerBuffRandom, 0);
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      State probe = s;
      // The probe reveals the n that the next call will use, so each result is checked against the
      // table and not just by frequency.
      int n = RandomManager::RandomNextIntAndUpdateState(probe, 0, 100);
      int got = RandomManager::RandomThreeOutOfOneNextFloatState(s, c.chance);
      ASSERT_EQ(got, c.expected(n)) << "chance " << c.chance << " n " << n;
      seen.insert(got);
    }
    if (c.chance >= 33) {
      EXPECT_EQ(seen.count(2), 0u);
    }
    if (c.chance == 0) {
      EXPECT_EQ(seen.count(3), 0u);
    }
  }
}

TEST(RandomManagerTest, WaveBossIsNeverTheFinalBossAndBansShrinkTheRange) {
  RandomManager r = SeededServer(99, 9);
  // Of nine bosses, index 7 is held back as the final boss, which leaves eight.
  EXPECT_EQ(r.bossIndexes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8}));
  EXPECT_EQ(r.numberOfBossesExceptFinalBoss(), 8);
  std::set<int> plain, banned3, banned35;
  for (int i = 0; i < 2000; ++i) {
    plain.insert(r.BossRandomNext());
    State probe = r.BossState();
    // With one ban, seven bosses remain, so k runs from 0 to 6 and counts along the shortened
    // list: k = 3 gives boss 4. The probe is taken after the plain draw and before the banned one.
    int k = RandomManager::RandomNextIntAndUpdateState(probe, 0, 7);
    int b = r.BossRandomNext({3});
    const std::vector<int> without3 = {0, 1, 2, 4, 5, 6, 8};
    ASSERT_EQ(b, without3[static_cast<size_t>(k)]);
    banned3.insert(b);
    banned35.insert(r.BossRandomNext({3, 5}));
  }
  EXPECT_EQ(plain, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 8}));
  EXPECT_EQ(banned3, (std::set<int>{0, 1, 2, 4, 5, 6, 8}));
  EXPECT_EQ(banned35, (std::set<int>{0, 1, 2, 4, 6, 8}));
}

TEST(RandomManagerTest, FinalBossSpellListDrawsTwentyFromTheSpellBosses) {
  RandomManager r = SeededServer(1234, 9);
  std::set<int> seen;
  for (int round = 0; round < 50; ++round) {
    std::vector<int> list = r.FinalBossRandomSpellIndexes(9);
    // Twenty entries from six possible bosses, so a list must contain repeats.
    ASSERT_EQ(list.size(), 20u);
    seen.insert(list.begin(), list.end());
  }
  // Indexes 3, 6 and 7 must not appear in any of the 1000 entries drawn.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 4, 5, 8}));
}

TEST(RandomManagerTest, ArenaModifierNeverRepeatsWhileTwoOrMoreRemain) {
  RandomManager r = SeededServer(8);
  std::vector<std::string> pool = {"a", "b", "c"};
  std::string current;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    // The pool is changed by the call: the current modifier is left out of the draw and returned
    // at the end, so the size is still 3 afterwards. In the first round there is no current
    // modifier to put back.
    std::string next = r.ArenaModifierRandomNext(pool, current, false);
    ASSERT_NE(next, current);
    ASSERT_EQ(pool.size(), 3u);
    if (!current.empty()) {
      EXPECT_EQ(pool.back(), current);  // put back at the end
    }
    seen.insert(next);
    current = next;
  }
  EXPECT_EQ(seen.size(), 3u);

  std::vector<std::string> single = {"only"};
  // With a single entry there is nothing else to choose, so the repeat is allowed.
  EXPECT_EQ(r.ArenaModifierRandomNext(single, "only", false), "only");

  State before = r.ArenaModifierState();
  // With the last argument true the result is empty and no draw is spent, so the modifier stream
  // stays where it was.
  EXPECT_EQ(r.ArenaModifierRandomNext(pool, current, true), "");
  EXPECT_EQ(r.ArenaModifierState(), before);
}

}  // namespace
}  // namespace battle::flow
