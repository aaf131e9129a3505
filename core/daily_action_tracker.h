// Marks an action as done for the current UTC date (or the current epoch
// millisecond) in the Runtime's settings store; the action name is the key.
// The date turns at 00:00 UTC, not at the 20:00 game-day turn.
#pragma once

#include <string_view>

namespace core {

struct DailyActionTracker {
  static void SetUTCDateAction(std::string_view actionName);
  // True when the action was not marked on the current UTC date.
  static bool GetUTCDateActionReady(std::string_view actionName);
  static void SetUTCDateActionInMiliseconds(std::string_view actionName);
  static bool GetUTCDateActionReadyInMiliSeconds(std::string_view actionName);
};

}  // namespace core
