/*
 * Finds the kept match-end reward through the current Runtime's state instead of a global.
 */
#include "core/services/menu_actions.h"

#include <stdexcept>

#include "core/runtime_slots.h"
#include "platform/engine/runtime.h"

namespace core {

// Looks the Runtime up on every call, so no reference is cached here across Runtimes.
BattleRewardHold& BattleReward() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) throw std::logic_error("the battle reward needs a current Runtime");
  return GetRuntimeState<BattleRewardHold>(*runtime);
}

}  // namespace core
