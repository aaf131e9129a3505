// Per-Runtime slots keyed by type: the storage behind the single-instance
// accessor of the managers and the providers of neighbouring services. A slot
// belongs to one Runtime, never to the process, so several Runtimes (a match
// server and two clients in one test) each have their own managers. Slots are
// touched only on their Runtime's main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace platform::engine {
class Runtime;
}

namespace core {

// One slot: a pointer that reads as empty once its owner object is destroyed
// (owner form) or once its shared owner is released (shared form).
struct RuntimeSlot {
  void* ptr = nullptr;
  platform::engine::Ref<platform::engine::Object> owner;
  std::weak_ptr<void> shared;
  enum class Kind { Empty, Owned, Shared } kind = Kind::Empty;
  // The Runtime's hierarchy version at which a search for the slot's object
  // last found none (0: never searched); see GenericSingletonClass.
  uint64_t missedAt = 0;

  void* get() const {
    switch (kind) {
      case Kind::Owned: return owner ? ptr : nullptr;
      case Kind::Shared: return shared.expired() ? nullptr : ptr;
      case Kind::Empty: break;
    }
    return nullptr;
  }
  void SetOwned(void* p, platform::engine::Object* o) {
    ptr = p;
    owner = platform::engine::Ref<platform::engine::Object>(o);
    shared.reset();
    kind = o ? Kind::Owned : Kind::Empty;
  }
  void SetShared(void* p, std::weak_ptr<void> s) {
    ptr = p;
    owner.reset();
    shared = std::move(s);
    kind = p ? Kind::Shared : Kind::Empty;
  }
  void Clear() { *this = RuntimeSlot{}; }
};

// Slot `category`/`type` of a Runtime, created empty on first use. The
// reference stays valid for the life of the Runtime.
RuntimeSlot& GetRuntimeSlot(const platform::engine::Runtime& runtime, int category, std::type_index type);

}  // namespace core

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace core {

namespace detail {
inline constexpr int kStateSlots = 4;
template <class State>
class RuntimeStateHolder : public platform::engine::Component {
 public:
  State state;
};
}  // namespace detail

// Per-Runtime state of a static service (made on first use, on a hidden
// object kept across scene loads, so it dies with its Runtime). Main thread.
template <class State>
State& GetRuntimeState(platform::engine::Runtime& runtime) {
  using Holder = detail::RuntimeStateHolder<State>;
  RuntimeSlot& slot = GetRuntimeSlot(runtime, detail::kStateSlots, std::type_index(typeid(State)));
  if (auto* held = static_cast<Holder*>(slot.get())) return held->state;
  auto* object = runtime.CreateGameObject("[runtime state]");
  platform::engine::Object::DontDestroyOnLoad(object);
  auto* holder = object->AddComponent<Holder>();
  slot.SetOwned(holder, holder);
  return holder->state;
}

}  // namespace core
