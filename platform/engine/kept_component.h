// A component of an object looked up through a slot its owner keeps for it,
// for lookups made many times a second. A kept component still alive on the
// object is the one GetComponent would give, provided the object carries
// one of that type; an empty or stale slot (its component destroyed, or on
// another object) falls back to the search and keeps what it found.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"

namespace platform::engine {

// `slot` must only ever be filled by this function with the same T.
template <class T, class S>
T* KeptComponent(const GameObject& object, Ref<S>& slot) {
  if (S* kept = slot.get(); kept && &kept->gameObject() == &object) return static_cast<T*>(kept);
  T* found = object.GetComponent<T>();
  slot = Ref<S>(found);
  return found;
}

}  // namespace platform::engine
