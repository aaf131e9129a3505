// Service<I>: the provider of a neighbouring subsystem's interface in the
// current Runtime. The subsystem that implements I registers itself when it
// is created (a manager passes itself as the owner, so the slot empties when
// it is destroyed); callers test Get() for null, since a provider can be
// absent (the client's flow controller does not exist on the match server).
#pragma once

#include <memory>
#include <typeindex>

#include "core/runtime_slots.h"
#include "platform/engine/runtime.h"

namespace core {

namespace detail {
inline constexpr int kServiceSlots = 1;
}

template <class I>
struct Service {
  // The current Runtime's provider, null when none.
  static I* Get() {
    auto* runtime = platform::engine::Runtime::Current();
    return runtime ? Get(*runtime) : nullptr;
  }
  static I* Get(const platform::engine::Runtime& runtime) { return static_cast<I*>(Slot(runtime).get()); }

  // Provider that lives as long as the engine object `owner`.
  static void Provide(const platform::engine::Runtime& runtime, I* provider, platform::engine::Object* owner) {
    Slot(runtime).SetOwned(static_cast<void*>(provider), owner);
  }
  // Provider held by shared ownership (tests, plain objects).
  static void Provide(const platform::engine::Runtime& runtime, const std::shared_ptr<I>& provider) {
    Slot(runtime).SetShared(static_cast<void*>(provider.get()), provider);
  }
  // Withdraws `provider` if it is the registered one.
  static void Withdraw(const platform::engine::Runtime& runtime, const I* provider) {
    RuntimeSlot& slot = Slot(runtime);
    if (slot.ptr == static_cast<const void*>(provider)) slot.Clear();
  }

 private:
  static RuntimeSlot& Slot(const platform::engine::Runtime& runtime) {
    return GetRuntimeSlot(runtime, detail::kServiceSlots, std::type_index(typeid(I)));
  }
};

}  // namespace core
