/*
 * Derives UTC clock readings, start-of-day values, game-day counts and countdown text from a
 * single source of now. Each reading goes through GetCurrentUTCEpochTimeInMilliseconds, so all
 * units follow the same clock. Day boundaries are rounded by FloorDiv and CeilDiv, which also hold
 * before 1970.
 */
#include "core/epoch_time.h"

#include <fmt/format.h>

#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

// C++ division truncates toward zero, so an inexact quotient of operands with opposite signs is
// one too high: -1 / 86400000 gives 0, lowered here to -1. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int64_t StartOfDay(int64_t epochMs) { return FloorDiv(epochMs, CurrentEpochTime::kDayMs) * CurrentEpochTime::kDayMs; }

}  // namespace

int64_t CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds() {
  if (auto* runtime = platform::engine::Runtime::Current()) return runtime->EpochMilliseconds();
  platform::log::Warn("CurrentEpochTime: no Runtime bound on this thread, reading 0");
  return 0;
}

int32_t CurrentEpochTime::GetCurrentUTCEpochTimeInSeconds() {
  return static_cast<int32_t>(GetCurrentUTCEpochTimeInMilliseconds() / 1000);
}
int32_t CurrentEpochTime::GetCurrentUTCEpochTimeInMinutes() {
  return static_cast<int32_t>(GetCurrentUTCEpochTimeInMilliseconds() / 60000);
}
int32_t CurrentEpochTime::GetCurrentUTCEpochTimeInHours() {
  return static_cast<int32_t>(GetCurrentUTCEpochTimeInMilliseconds() / 3600000);
}
std::chrono::milliseconds CurrentEpochTime::GetCurrentUTCEpochTimeSpan() {
  return std::chrono::milliseconds(GetCurrentUTCEpochTimeInMilliseconds());
}

EpochMilliseconds CurrentEpochTime::GetUTCDateTime() {
  return EpochMilliseconds(std::chrono::milliseconds(GetStartOfDayUTCEpochTimeInMilliSeconds()));
}
std::chrono::milliseconds CurrentEpochTime::GetStartOfDayUTCEpochTimeSpan() {
  return std::chrono::milliseconds(GetStartOfDayUTCEpochTimeInMilliSeconds());
}
int64_t CurrentEpochTime::GetStartOfDayUTCEpochTimeInMilliSeconds() {
  return StartOfDay(GetCurrentUTCEpochTimeInMilliseconds());
}

std::string CurrentEpochTime::GetUTCDate() { return UTCDateText(GetCurrentUTCEpochTimeInMilliseconds()); }

std::string CurrentEpochTime::UTCDateText(int64_t epochMs) {
  using namespace std::chrono;
  // Floored days keep instants before 1970 on their own date: -1 ms is day -1, 1969-12-31.
  const year_month_day date{sys_days{days{FloorDiv(epochMs, kDayMs)}}};
  return fmt::format("{:04}-{:02}-{:02} 00:00:00", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

int64_t CurrentEpochTime::NextGameDayTurn(int64_t t) {
  const int64_t offset = Constants::DAILY_REFRESH_HOURS_TO_MILLISECONDS;
  // Subtracting the offset puts the turns on multiples of kDayMs. With an offset of 72000000, t =
  // 72000000 stays put and t = 72000001 goes to 158400000.
  return CeilDiv(t - offset, kDayMs) * kDayMs + offset;
}

int64_t CurrentEpochTime::GetHowManyDaysPassed(int64_t startTime) {
  return GetHowManyDaysPassed(startTime, GetCurrentUTCEpochTimeInMilliseconds());
}

int64_t CurrentEpochTime::GetHowManyDaysPassed(int64_t startTime, int64_t now) {
  // Both turns share one offset, so the division is exact. With turns at 20:00, 19:00 to 21:00 on
  // one date spans two turns a day apart, giving 2.
  return FloorDiv(NextGameDayTurn(now) - NextGameDayTurn(startTime), kDayMs) + 1;
}

std::string CurrentEpochTime::GetTimeTextByMilliseconds(int64_t milliseconds) {
  if (milliseconds < 1) return "";
  // These are running totals; the next line takes the remainders. 90061000 ms gives h = 25 and d =
  // 1, so hours = 1.
  const int64_t s = milliseconds / 1000, m = s / 60, h = m / 60, d = h / 24;
  const int64_t seconds = s % 60, minutes = m % 60, hours = h % 24;
  if (d >= 1) return fmt::format("{}<size=-5>d</size> {:02}<size=-5>h</size>", d, hours);
  if (hours >= 1) return fmt::format("{:02}<size=-5>h</size> {:02}<size=-5>m</size>", hours, minutes);
  return fmt::format("{:02}<size=-5>m</size> {:02}<size=-5>s</size>", minutes, seconds);
}

}  // namespace core
