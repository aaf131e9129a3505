// Game objects and components: the scene's objects, each with a Transform and
// a list of components in the order they were added. A game object belongs to
// one scene (or to the persistent set kept across scene loads) and lives until
// it is destroyed, taking its components and children with it.
//
// Everything here is main-thread only: touch objects only on the thread that
// steps their Runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/interned_text.h"
#include "platform/engine/transform.h"

namespace platform::engine {

namespace detail {
// A game object's components in the order added: a pointer and two 32-bit
// counts (16 bytes where a std::vector takes 24). Most objects keep the few
// components they are made with for their whole life: up to kExactRoom
// entries the list grows to its size, past it by doubling. Elements go in
// the order they sit, as a vector's do.
class ComponentList {
 public:
  using Item = std::unique_ptr<Component>;
  static constexpr uint32_t kExactRoom = 16;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() {
    for (uint32_t i = 0; i < size_; ++i) items_[i].reset();
    for (uint32_t i = 0; i < size_; ++i) items_[i].~Item();
    ::operator delete(items_);
  }

  size_t size() const { return size_; }
  Item& operator[](size_t i) { return items_[i]; }
  const Item& operator[](size_t i) const { return items_[i]; }
  Item* begin() { return items_; }
  Item* end() { return items_ + size_; }
  const Item* begin() const { return items_; }
  const Item* end() const { return items_ + size_; }

  void push_back(Item item) {
    if (size_ == room_) Grow(size_ < kExactRoom ? size_ + 1 : 2 * size_);
    ::new (static_cast<void*>(items_ + size_)) Item(std::move(item));
    ++size_;
  }
  void erase(Item* at) {
    for (Item* i = at; i + 1 < end(); ++i) *i = std::move(*(i + 1));
    items_[--size_].~Item();
  }

 private:
  // Raw room (an array new would keep its count beside the entries).
  void Grow(uint32_t room) {
    Item* grown = static_cast<Item*>(::operator new(room * sizeof(Item)));
    for (uint32_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(grown + i)) Item(std::move(items_[i]));
      items_[i].~Item();
    }
    ::operator delete(items_);
    items_ = grown;
    room_ = room;
  }

  Item* items_ = nullptr;
  uint32_t size_ = 0;
  uint32_t room_ = 0;
};

// The component as a T, or null: what dynamic_cast answers. A component of a
// final type T is a T only when T is its own type, so comparing the types
// answers without walking the class hierarchy.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject final : public Object {
  // The small fields first, in the end of Object's last word.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool watchComponents_ = false;

 public:
  // Creates an active, empty object at the origin in the current Runtime's
  // active scene (or in the scene being built by a scene builder); null
  // (logged) when no Runtime is bound on this thread.
  static GameObject* Create(std::string name = "GameObject");

  // Names and tags are few distinct texts: every object of one text shares
  // its one stored copy.
  InternedText name;
  InternedText tag = "Untagged";
  int layer = 0;

 private:
  // Beside layer: the two share a word.
  int sceneHandle_ = 0;

 public:
  Transform& transform() const { return *transform_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every parent active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating delivers Awake (first time) and OnEnable to the behaviours of
  // this object and of every child that becomes active; deactivating delivers
  // OnDisable and stops their routines.
  void SetActive(bool active);

  // Build index of the object's scene, or -1 when it is kept across loads.
  int sceneIndex() const;
  bool persistent() const;

  // Adds a component built from `args`. Its Awake (and OnEnable when enabled)
  // runs before this returns if the object is active in the hierarchy, else at
  // its first activation. Start and Update follow in the frame passes (see
  // Runtime). Transform cannot be added: every object has exactly one.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  // First component of type T on this object (null when none), in the order added.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (c->alive())
        if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (c->alive())
        if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first in child order;
  // inactive objects are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitHierarchy(includeInactive, [&](const GameObject& g) {
      found = g.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitHierarchy(includeInactive, [&](const GameObject& g) {
      for (T* t : g.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then its parents up to the root.
  template <class T>
  T* GetComponentInParent() const;

  // Every component, Transform first, in the order added (for tools and tests).
  size_t componentCount() const { return components_.size(); }
  // Changes whenever a component is added or destroyed, so a lookup made
  // earlier can be kept while this stays the same.
  uint64_t componentsVersion() const { return componentsVersion_; }
  // From then on a change of its components also moves the count below:
  // whoever keeps lookups on many objects (the physics world, the trigger
  // listeners of its colliders' objects) marks them, and asks each again
  // only when the count moved.
  // The count is its Runtime's (Runtime::watchedComponentChanges), so
  // matches on other threads never move it.
  void WatchComponents() { watchComponents_ = true; }

 private:
  friend class Runtime;
  friend class Transform;
  friend class Object;
  explicit GameObject(std::string objectName);

  void Attach(std::unique_ptr<Component> component);
  // Calls `visit` on this object and its descendants in hierarchy order until it returns false.
  template <class F>
  bool VisitHierarchy(bool includeInactive, F&& visit) const;

  Transform* transform_ = nullptr;
  detail::ComponentList components_;
  // The index and the version share one word (32 bits each: a version wraps
  // only after 4 G changes of one object's components).
  uint32_t registryIndex_ = 0;
  // Moves componentsVersion_, and the Runtime's count of marked objects'
  // changes when this one is marked.
  void ComponentsChanged();
  uint32_t componentsVersion_ = 1;
  // The destruction that collected this object last (see DestroyNow).
  uint64_t destroyMark_ = 0;
};

template <class F>
bool GameObject::VisitHierarchy(bool includeInactive, F&& visit) const {
  if (!includeInactive && !activeInHierarchy_) return true;
  if (!visit(*this)) return false;
  const Transform& t = *transform_;
  for (int i = 0; i < t.childCount(); ++i)
    if (!t.GetChild(i)->gameObject().VisitHierarchy(includeInactive, visit)) return false;
  return true;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* found = t->gameObject().GetComponent<T>()) return found;
  return nullptr;
}

inline Transform& Component::transform() const { return gameObject_->transform(); }
inline const std::string& Component::name() const { return gameObject_->name.str(); }
inline bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }
template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

}  // namespace platform::engine
