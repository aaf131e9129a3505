/*
 * Keeps one text mark for each action name in the settings of the Runtime bound to the calling
 * thread, and answers readiness by comparing that mark with the present time text. Setters
 * overwrite the mark and getters only read it, so asking does not use up the action. The date pair
 * and the millisecond pair write under the same key, so marking an action through one replaces the
 * mark of the other. With no Runtime bound, marking does nothing and every action reads as ready.
 */
#include "core/daily_action_tracker.h"

#include <string>

#include "core/epoch_time.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace core {
namespace {

// Borrowed pointer into the current Runtime, looked up on each call and not kept, since the
// binding may differ between threads and over time. Null means no Runtime is bound; callers test
// for it, and the warning is logged here so that they need not.
platform::SettingsStore* Store() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) platform::log::Warn("DailyActionTracker: no Runtime bound on this thread");
  return runtime ? &runtime->settings() : nullptr;
}

// Decimal text, because marks are stored and compared as strings.
std::string NowMillisecondsText() { return std::to_string(CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds()); }

}  // namespace

// Stores the date itself, not a flag, so nothing has to be reset at midnight: the mark stops
// matching once the UTC date changes.
void DailyActionTracker::SetUTCDateAction(std::string_view actionName) {
  if (auto* store = Store()) store->SetString(actionName, CurrentEpochTime::GetUTCDate());
}

// Compares for equality, not order, so a mark from any other date, even a later one after the
// clock was set back, counts as ready. An action marked at 23:59 UTC is ready again one minute
// later. A name with no mark reads as the empty text, which is not a date, and is ready too.
bool DailyActionTracker::GetUTCDateActionReady(std::string_view actionName) {
  auto* store = Store();
  return !store || store->GetString(actionName, "") != CurrentEpochTime::GetUTCDate();
}

void DailyActionTracker::SetUTCDateActionInMiliseconds(std::string_view actionName) {
  if (auto* store = Store()) store->SetString(actionName, NowMillisecondsText());
}

bool DailyActionTracker::GetUTCDateActionReadyInMiliSeconds(std::string_view actionName) {
  auto* store = Store();
  return !store || store->GetString(actionName, "") != NowMillisecondsText();
}

}  // namespace core
