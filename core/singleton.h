// GenericSingletonClass<T>: the single-instance accessor of a manager. The
// instance lives in a slot of the current Runtime (never a process static).
//
//   Instance(): the slot's manager; when the slot is empty (never set, or its
//     manager destroyed) the loaded scenes are searched for an active T first.
//     The search does not make the manager persistent; one that found none is
//     not repeated until the Runtime's hierarchy changes.
//   Creation step (Awake): the first manager wins the slot and is kept across
//     scene loads; a later duplicate destroys its whole game object (with
//     every component and child) and the stored manager stays.
//
// A manager with its own Awake calls GenericSingletonClass<T>::Awake() first
// and skips its own set-up when IsSingletonDuplicate().
#pragma once

#include <typeindex>

#include "core/runtime_slots.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"

namespace core {

namespace detail {
inline constexpr int kSingletonSlots = 0;
}

template <class T>
class GenericSingletonClass : public platform::engine::Behaviour {
 public:
  // The manager of the current Runtime, or null when none exists (or no
  // Runtime is bound on this thread).
  static T* Instance() {
    auto* runtime = platform::engine::Runtime::Current();
    if (!runtime) return nullptr;
    RuntimeSlot& slot = Slot(*runtime);
    if (!slot.get() && slot.missedAt != runtime->hierarchyVersion()) {
      if (T* found = platform::engine::Object::FindFirstObjectOfType<T>())
        Store(slot, found);
      else
        slot.missedAt = runtime->hierarchyVersion();
    }
    return static_cast<T*>(slot.get());
  }

  // True when this object lost the slot and is being destroyed.
  bool IsSingletonDuplicate() const { return duplicate_; }

 protected:
  void Awake() override {
    RuntimeSlot& slot = Slot(runtime());
    T* self = static_cast<T*>(this);
    if (!slot.get()) {
      Store(slot, self);
      platform::engine::Object::DontDestroyOnLoad(&gameObject());
    } else if (slot.get() == static_cast<void*>(self)) {
      platform::engine::Object::DontDestroyOnLoad(&gameObject());
    } else {
      duplicate_ = true;
      platform::engine::Object::Destroy(&gameObject());
    }
  }

 private:
  static RuntimeSlot& Slot(const platform::engine::Runtime& runtime) {
    return GetRuntimeSlot(runtime, detail::kSingletonSlots, std::type_index(typeid(T)));
  }
  static void Store(RuntimeSlot& slot, T* manager) { slot.SetOwned(static_cast<void*>(manager), manager); }

  bool duplicate_ = false;
};

}  // namespace core
