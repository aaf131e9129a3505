#include "core/runtime_slots.h"

#include <map>
#include <utility>

namespace core {
namespace {

// The table lives in a slot its Runtime owns, so it goes with the Runtime and
// a reused Runtime address never sees an older Runtime's managers.
struct SlotTable {
  std::map<std::pair<int, std::type_index>, RuntimeSlot> slots;
};

}  // namespace

RuntimeSlot& GetRuntimeSlot(const platform::engine::Runtime& runtime, int category, std::type_index type) {
  auto& table = const_cast<platform::engine::Runtime&>(runtime).OwnedSlot<SlotTable>();
  return table.slots[{category, type}];
}

}  // namespace core
