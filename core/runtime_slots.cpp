#include "core/runtime_slots.h"

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace core {
namespace {

using Table = std::map<std::pair<int, std::type_index>, RuntimeSlot>;

struct Registry {
  std::mutex mutex;
  // Never erased: a Runtime's address may be reused by a later Runtime, whose
  // objects are new, so the stale owner handles read as empty.
  std::unordered_map<const platform::engine::Runtime*, std::unique_ptr<Table>> tables;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

RuntimeSlot& GetRuntimeSlot(const platform::engine::Runtime& runtime, int category, std::type_index type) {
  // One Runtime is stepped by one thread at a time; the cache saves the lock
  // on every read of a manager.
  thread_local const platform::engine::Runtime* cachedRuntime = nullptr;
  thread_local Table* cachedTable = nullptr;
  if (cachedRuntime != &runtime) {
    auto& reg = TheRegistry();
    std::lock_guard lock(reg.mutex);
    auto& table = reg.tables[&runtime];
    if (!table) table = std::make_unique<Table>();
    cachedRuntime = &runtime;
    cachedTable = table.get();
  }
  return (*cachedTable)[{category, type}];
}

}  // namespace core
