// A component of a unit's object looked up through a slot the unit keeps for
// it. A kept component still alive on the unit's object is the one
// GetComponent would give, since an object carries one of each of these; an
// empty or stale slot falls back to the search and keeps what it found.
#pragma once

#include "battle/units/unit.h"
#include "platform/engine/ref.h"

namespace battle::abilities {

// `slot` must only ever be filled by this function with the same T.
template <class T>
T* KeptComponent(const units::Unit& unit, platform::engine::Ref<platform::engine::Behaviour>& slot) {
  if (platform::engine::Behaviour* kept = slot.get(); kept && &kept->gameObject() == &unit.gameObject())
    return static_cast<T*>(kept);
  T* found = unit.GetComponent<T>();
  slot = platform::engine::Ref<platform::engine::Behaviour>(found);
  return found;
}

}  // namespace battle::abilities
