/*
 * Checks SeededRandom from its raw 32-bit draws up to the integer and float ranges built on them.
 * The generator's state can be copied out and put back, and the tests use this both to replay a
 * sequence and to show that a call drew nothing. Integer ranges leave out their upper end, while
 * float ranges include it.
 */
#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace platform {
namespace {

// Takes the generator by reference, so the caller's generator moves on by n draws.
std::vector<uint32_t> Draw(SeededRandom& r, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.NextUInt32());
  return out;
}

TEST(SeededRandom, CoreMatchesReferenceXorshift128) {
  // Reference state and first outputs of the published xorshift128 generator.
  SeededRandom r;
  r.SetState({123456789u, 362436069u, 521288629u, 88675123u});
  EXPECT_EQ(r.NextUInt32(), 3701687786u);
  EXPECT_EQ(r.NextUInt32(), 458299110u);
  EXPECT_EQ(r.NextUInt32(), 2500872618u);
}

TEST(SeededRandom, SeedsAreReproducibleAndSpread) {
  SeededRandom a(42), b(42), c(43);
  auto seqA = Draw(a, 20);
  EXPECT_EQ(seqA, Draw(b, 20));
  EXPECT_NE(seqA, Draw(c, 20));

  // Neighbouring seeds (as the match's seeds S, S-1, ... are) start apart, and
  // the extremes of the seed range are usable.
  std::set<uint32_t> firsts;
  for (int32_t seed : {0, 1, 2, 3, -1, INT_MIN, INT_MAX, INT_MAX - 1}) {
    SeededRandom r(seed);
    // An all-zero state would yield zeros forever in xorshift, so no seed may lead to it.
    EXPECT_NE(r.GetState(), SeededRandom::State{});
    firsts.insert(r.NextUInt32());
  }
  EXPECT_EQ(firsts.size(), 8u);

  SeededRandom re(7);
  re.InitState(42);
  EXPECT_EQ(Draw(re, 20), seqA);
}

TEST(SeededRandom, StateCopiesOutAndBackIn) {
  SeededRandom r(5);
  (void)Draw(r, 3);
  SeededRandom::State saved = r.GetState();
  auto next = Draw(r, 10);
  SeededRandom other(99);
  other.SetState(saved);
  EXPECT_EQ(Draw(other, 10), next);
  r.SetState(saved);
  EXPECT_EQ(Draw(r, 10), next);
  SeededRandom resumed(saved);
  EXPECT_EQ(Draw(resumed, 10), next);

  SeededRandom zero;
  // Setting a zero state gives the state of a default-built generator instead, here and in the
  // constructor.
  zero.SetState({});
  EXPECT_EQ(zero.GetState(), SeededRandom().GetState());
  EXPECT_EQ(SeededRandom(SeededRandom::State{}).GetState(), SeededRandom().GetState());
}

TEST(SeededRandom, IntRangeBounds) {
  struct Case { int min, max; };
  for (Case c : {Case{0, 1}, Case{-3, 3}, Case{0, 5}, Case{INT_MIN, INT_MAX}, Case{INT_MAX - 1, INT_MAX},
                 Case{INT_MIN, INT_MIN + 2}}) {
    SeededRandom r(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // The difference is taken in long long because INT_MAX minus INT_MIN overflows an int. For
    // narrow ranges 2000 draws have to hit each value: -3 to 3 gives the six values -3 to 2.
    if (static_cast<long long>(c.max) - c.min <= 6) {
      EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.max) - c.min)
          << c.min << ".." << c.max;
    }
  }
  SeededRandom r(1);
  SeededRandom::State before = r.GetState();
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 3), 5);
  EXPECT_EQ(r.GetState(), before) << "an empty range draws nothing";
}

TEST(SeededRandom, FloatRangesStayInsideBothEnds) {
  SeededRandom r(3);
  int buckets[10] = {};
  for (int i = 0; i < 20000; ++i) {
    float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // value() can be exactly 1, which would give index 10 without the min.
    buckets[std::min(9, static_cast<int>(v * 10))]++;
    float f = r.Range(0.1f, 0.3f);
    ASSERT_GE(f, 0.1f);
    ASSERT_LE(f, 0.3f);
    // The width of 6e38 is more than a float can hold, so a plain max minus min would become
    // infinite.
    float big = r.Range(-3.0e38f, 3.0e38f);
    ASSERT_GE(big, -3.0e38f);
    ASSERT_LE(big, 3.0e38f);
    float swapped = r.Range(2.0f, -2.0f);
    ASSERT_GE(swapped, -2.0f);
    ASSERT_LE(swapped, 2.0f);
  }
  // An even spread puts about 2000 of the 20000 draws in each bucket.
  for (int b : buckets) EXPECT_GT(b, 1500);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);

  // The top draw maps to exactly 1 and to the inclusive upper end.
  SeededRandom top;
  int guard = 0;
  SeededRandom::State s;
  // Searches for a draw whose low 23 bits are all ones, expected about once in 8.4 million draws,
  // and keeps the state from just before it so that the draw can be repeated below.
  do {
    s = top.GetState();
  } while ((top.NextUInt32() & 0x7FFFFF) != 0x7FFFFF && ++guard < 50'000'000);
  ASSERT_LT(guard, 50'000'000);
  top.SetState(s);
  EXPECT_EQ(top.value(), 1.0f);
  top.SetState(s);
  EXPECT_EQ(top.Range(0.1f, 0.3f), 0.3f);
}

}  // namespace
}  // namespace platform
