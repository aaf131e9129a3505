// Time helpers. Every timer, expiry date and stamp of the game is UTC epoch
// milliseconds. "Now" comes from the current Runtime's epoch clock (which a
// test replaces to set the date); the pure forms take `now` explicitly.
//
// The game day turns at 20:00 UTC; the daily-action marks of
// DailyActionTracker (daily_action_tracker.h) turn with the UTC date at 00:00.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace core {

using EpochMilliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

struct CurrentEpochTime {
  static constexpr int64_t kDayMs = 86400000;

  // Reads Runtime::Current()'s epoch clock; 0 (and a warning) when no Runtime
  // is bound on this thread.
  static int64_t GetCurrentUTCEpochTimeInMilliseconds();
  static int32_t GetCurrentUTCEpochTimeInSeconds();
  static int32_t GetCurrentUTCEpochTimeInMinutes();
  static int32_t GetCurrentUTCEpochTimeInHours();
  static std::chrono::milliseconds GetCurrentUTCEpochTimeSpan();
  // Today's UTC date at 00:00.
  static EpochMilliseconds GetUTCDateTime();
  static std::chrono::milliseconds GetStartOfDayUTCEpochTimeSpan();
  static int64_t GetStartOfDayUTCEpochTimeInMilliSeconds();
  // Today's UTC date at 00:00 as text; only ever compared with itself.
  static std::string GetUTCDate();
  static std::string UTCDateText(int64_t epochMs);

  // The first game-day turn (k * day + 20 h) at or after `t`; an instant
  // exactly at a turn belongs to the day that ends there.
  static int64_t NextGameDayTurn(int64_t t);
  // The number of the current game day counted from the one holding
  // `startTime`, that day being 1 (0 or less for a start in a later day).
  static int64_t GetHowManyDaysPassed(int64_t startTime);
  static int64_t GetHowManyDaysPassed(int64_t startTime, int64_t now);

  // Countdown text of a remaining time: "1<size=-5>d</size> 01<size=-5>h</size>",
  // "01<size=-5>h</size> 00<size=-5>m</size>" or "00<size=-5>m</size> 00<size=-5>s</size>";
  // empty below 1 ms.
  static std::string GetTimeTextByMilliseconds(int64_t milliseconds);
};

}  // namespace core
