/*
 * Checks number and countdown text and the arithmetic of the game day, which turns at 20:00 UTC.
 * The formatting and day tests pass numbers in directly, while the last test installs a clock in a
 * Runtime and reads the time through it.
 */
#include <gtest/gtest.h>

#include "core/epoch_time.h"
#include "core/number_format.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;

// Groups after the first are padded to three digits, or 10050 would read "10 50". Below the limit
// of 10000 the number stays whole, so 9999 gets no separator.
TEST(NumberFormat, GroupsWithZeroPaddedInnerGroups) {
  struct Case { int64_t n; const char* text; };
  for (auto c : {Case{9999, "9999"}, Case{10000, "10 000"}, Case{10050, "10 050"},
                 Case{1005000, "1 005 000"}, Case{123456789, "123 456 789"}, Case{-5, "-5"}}) {
    EXPECT_EQ(NumberToStringFormatter::NumberWithStringBetweenWithMinLimit(c.n, 10000, " ", 3), c.text) << c.n;
  }
  EXPECT_EQ(NumberToStringFormatter::NumberWithStringBetween(0, " ", 3), "0");
  EXPECT_EQ(NumberToStringFormatter::NumberWithStringBetween(1000000, ",", 3), "1,000,000");
  EXPECT_EQ(NumberToStringFormatter::ZeroCaseCheckedValue(5, 3), "005");
}

TEST(NumberFormat, ShortFormCutsInsteadOfRounding) {
  struct Case { int64_t n; const char* text; };
  // Shortening begins at 100000. 1999999 gives 1.9M because the remaining digits are dropped,
  // 2000000 loses its zero decimal, and a negative number is written in full.
  for (auto c : {Case{99999, "99999"}, Case{100000, "100K"}, Case{123456, "123K"}, Case{1000000, "1M"},
                 Case{1999999, "1.9M"}, Case{1200001, "1.2M"}, Case{2000000, "2M"}, Case{-300000, "-300000"}}) {
    EXPECT_EQ(NumberToStringFormatter::NumberShortened(c.n), c.text) << c.n;
  }
}

TEST(CountdownText, PicksTheFormByTheLargestUnit) {
  struct Case { int64_t ms; const char* text; };
  // Only the two largest units are shown: a day, an hour and 61 seconds gives 1d 01h. Part seconds
  // are cut, so 999 ms shows zeros, while zero or less gives empty text.
  for (auto c : {Case{0, ""}, Case{-5, ""}, Case{999, "00<size=-5>m</size> 00<size=-5>s</size>"},
                 Case{60000, "01<size=-5>m</size> 00<size=-5>s</size>"},
                 Case{kHour, "01<size=-5>h</size> 00<size=-5>m</size>"},
                 Case{kDay, "1<size=-5>d</size> 00<size=-5>h</size>"},
                 Case{kDay + kHour + 61000, "1<size=-5>d</size> 01<size=-5>h</size>"},
                 Case{12 * kDay, "12<size=-5>d</size> 00<size=-5>h</size>"}}) {
    EXPECT_EQ(CurrentEpochTime::GetTimeTextByMilliseconds(c.ms), c.text) << c.ms;
  }
}

TEST(GameDay, TurnsAtTwentyUtc) {
  const int64_t day0 = 19000 * kDay;  // some UTC midnight
  const int64_t turn = day0 + 20 * kHour;
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(turn), turn);
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(turn + 1), turn + kDay);
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(day0), turn);
  // Negative instants (before 1970) use a true ceiling, not truncation.
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(-1), 20 * kHour);
  // The turn before 1970 began falls at -4 h, which is 20:00 on the previous day. From -5 h that
  // is the next turn, and an instant exactly on a turn returns itself.
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(-5 * kHour), -4 * kHour);
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(-4 * kHour), -4 * kHour);
  EXPECT_EQ(CurrentEpochTime::NextGameDayTurn(-29 * kHour), -28 * kHour);

  struct Case { int64_t start; int64_t now; int64_t days; };
  // The count starts at 1 and grows with each turn passed. The turn instant still belongs to the
  // day it ends, so (turn, turn) gives 1 and one millisecond later gives 2. Starting on a turn
  // three days earlier passes four turns, hence 5.
  for (auto c : {Case{day0 + 19 * kHour, day0 + 19 * kHour + 59 * 60000, 1},
                 Case{day0 + 19 * kHour, day0 + 20 * kHour + 60000, 2},
                 Case{turn, turn, 1}, Case{turn, turn + 1, 2},
                 Case{turn - 3 * kDay, turn + 1, 5},
                 Case{-kHour, kHour, 1}, Case{-5 * kHour, 19 * kHour, 2},
                 Case{-5 * kHour, 21 * kHour, 3}, Case{-29 * kHour, -5 * kHour, 2}}) {
    EXPECT_EQ(CurrentEpochTime::GetHowManyDaysPassed(c.start, c.now), c.days) << c.start << " " << c.now;
  }
}

TEST(EpochTime, ReadsTheRuntimesReplaceableClock) {
  int64_t now = 19000 * kDay + 20 * kHour + 1;
  platform::engine::RuntimeOptions options;
  // The clock captures now by reference, so the later additions to now move the time that the
  // runtime reports.
  options.epochClock = [&] { return now; };
  platform::engine::Runtime runtime(options);
  platform::engine::Runtime::Scope scope(runtime);
  EXPECT_EQ(CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds(), now);
  EXPECT_EQ(CurrentEpochTime::GetCurrentUTCEpochTimeInHours(), static_cast<int32_t>(now / kHour));
  EXPECT_EQ(CurrentEpochTime::GetStartOfDayUTCEpochTimeInMilliSeconds(), 19000 * kDay);
  // The start is 18:00 and the clock stands 1 ms past 20:00, so one turn lies between them
  // although the UTC date is the same.
  EXPECT_EQ(CurrentEpochTime::GetHowManyDaysPassed(now - 2 * kHour), 2);
  const std::string today = CurrentEpochTime::GetUTCDate();
  now += 3 * kHour;  // 23:00, same UTC date
  EXPECT_EQ(CurrentEpochTime::GetUTCDate(), today);
  now += kHour;  // 00:00 next date
  EXPECT_NE(CurrentEpochTime::GetUTCDate(), today);
}

}  // namespace
}  // namespace core
