// Base of everything attached to a game object. Include game_object.h (or
// behaviour.h) to use the look-up templates; they are defined there.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace platform::engine {

class Behaviour;
class GameObject;
class Transform;

// Something attached to a game object. Plain components carry data; derive
// from Behaviour for life-cycle callbacks.
class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // This component as a behaviour, or null: what dynamic_cast<Behaviour*>
  // answers, without its cost on the engine's activation and destruction
  // paths.
  Behaviour* AsBehaviour();

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Runtime;
  friend class Behaviour;
  // The flag and the index sit in the room Object leaves at its end, so a
  // component's own fields start 8 bytes earlier.
  bool isBehaviour_ = false;
  // Position in the Runtime's creation-ordered component list.
  uint32_t registryIndex_ = 0;
  GameObject* gameObject_ = nullptr;
};

}  // namespace platform::engine
