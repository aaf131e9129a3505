// Base of everything the engine owns and destroys: game objects and their
// components. Destruction is deferred: Destroy() marks the object and the
// Runtime destroys it at the end of the frame (or after the given delay in
// scaled seconds), so passes that iterate objects survive changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/ref.h"

namespace platform::engine {

class Runtime;
class Component;

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The Runtime that owns this object.
  Runtime& runtime() const { return *runtime_; }
  // False once the object has been destroyed (its callbacks have run).
  bool alive() const { return alive_; }
  // True from Destroy() until the object is destroyed.
  bool destroyPending() const { return destroyPending_; }

  // Destroys a game object (with its components and children) or a component
  // at the end of the frame in which `delaySeconds` (scaled) have passed; 0
  // means the end of this frame. Null and already destroyed objects are
  // ignored; a Transform is refused (destroy its game object).
  static void Destroy(Object* object, float delaySeconds = 0.0f);
  template <class T>
  static void Destroy(const Ref<T>& object, float delaySeconds = 0.0f) { Destroy(object.get(), delaySeconds); }

  // Keeps the object's root game object (and everything under it) across
  // non-additive scene loads.
  static void DontDestroyOnLoad(Object* object);

  // First component of type T, in creation order, whose game object is active
  // in the hierarchy, in the current Runtime; null when there is none.
  template <class T>
  static T* FindFirstObjectOfType();
  // Every such component, in creation order.
  template <class T>
  static std::vector<T*> FindObjectsOfType();

 protected:
  Object();

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;
  template <class T>
  friend class Ref;

  static Component* FindFirst(bool (*match)(const Component*));
  // The current Runtime's hierarchy version; 0 when no Runtime is bound.
  static uint64_t CurrentHierarchyVersion();
  static void FindAll(bool (*match)(const Component*), std::vector<Component*>& out);

  // The lifetime the object's Refs share, made with the first of them: most
  // objects never have one.
  detail::Lifetime* SharedLife() const;
  // The object is destroyed (its callbacks have run): it and its Refs say so.
  void Died() {
    alive_ = false;
    if (life_) life_->alive = false;
  }

  Runtime* runtime_ = nullptr;
  // The object's hold on it.
  mutable detail::Lifetime* life_ = nullptr;
  bool alive_ = true;
  bool destroyPending_ = false;
};

template <class T>
Ref<T>::Ref(T* object) : ptr_(object) {
  if (object) life_ = detail::LifeHold(static_cast<const Object*>(object)->SharedLife());
}

// The answer is kept (per thread and type) while the Runtime's hierarchy
// version stays the same: no component came or went and no object turned
// active or inactive, so the search would find the same one. Versions are
// never shared by two Runtimes.
template <class T>
T* Object::FindFirstObjectOfType() {
  struct Kept {
    uint64_t version = 0;
    T* found = nullptr;
  };
  static thread_local Kept kept;
  const uint64_t version = CurrentHierarchyVersion();
  if (version != 0 && version == kept.version) return kept.found;
  T* found = static_cast<T*>(FindFirst([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }));
  kept = {version, found};
  return found;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType() {
  std::vector<Component*> found;
  FindAll([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }, found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
  return out;
}

}  // namespace platform::engine
