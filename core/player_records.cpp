/*
 * Finds the current Runtime's lists, which the first call creates, and throws std::logic_error
 * when no Runtime is current.
 */
#include "core/player_records.h"

#include <stdexcept>

#include "core/runtime_slots.h"
#include "platform/engine/runtime.h"

namespace core {

PlayerDataLists& PlayerLists() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) throw std::logic_error("the player-data lists need a current Runtime");
  return GetRuntimeState<PlayerDataLists>(*runtime);
}

}  // namespace core
