// Events of the user interface: listener lists with removable handles, the
// pointer event record and the handler interfaces a component implements to
// receive pointer, drag, scroll and selection events from the EventSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"

namespace platform::ui {

class ListenerHandle {
 public:
  ListenerHandle() = default;
  explicit ListenerHandle(uint64_t id) : id_(id) {}
  bool valid() const { return id_ != 0; }
  uint64_t id() const { return id_; }
  bool operator==(const ListenerHandle&) const = default;

 private:
  uint64_t id_ = 0;
};

// Listeners run in the order added. Invoke runs the listeners present when it
// started; one removed meanwhile (by itself or another) does not run after its
// removal, one added meanwhile runs from the next Invoke.
template <class... Args>
class UiEvent {
 public:
  ListenerHandle AddListener(std::function<void(Args...)> fn) {
    auto e = std::make_shared<Entry>();
    e->id = ++serial_;
    e->fn = std::move(fn);
    entries_.push_back(e);
    return ListenerHandle(e->id);
  }
  // False when the handle is not (or no longer) listening.
  bool RemoveListener(ListenerHandle h) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if ((*it)->id == h.id()) {
        (*it)->removed = true;
        entries_.erase(it);
        return true;
      }
    return false;
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  int listenerCount() const { return static_cast<int>(entries_.size()); }
  void Invoke(Args... args) {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (!e->removed) e->fn(args...);
  }

 private:
  struct Entry {
    uint64_t id = 0;
    std::function<void(Args...)> fn;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t serial_ = 0;
};

struct RaycastResult {
  engine::Ref<engine::GameObject> gameObject;
  Vector2 screenPosition;
  int depth = 0;  // draw position: higher is on top
};

struct BaseEventData {
  bool used = false;
  void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;  // since the previous event of this pointer
  Vector2 pressPosition;
  Vector2 scrollDelta;
  // Press time on the Runtime's unscaled clock (seconds).
  float pressTime = 0;
  float clickTime = 0;
  int clickCount = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  engine::Ref<engine::GameObject> pointerEnter;
  engine::Ref<engine::GameObject> pointerPress;
  engine::Ref<engine::GameObject> rawPointerPress;
  engine::Ref<engine::GameObject> pointerDrag;
  // Objects the pointer is over, from the hit upwards.
  std::vector<engine::Ref<engine::GameObject>> hovered;
};

struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct IDropHandler { virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData&) = 0; };
struct IScrollHandler { virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData&) = 0; };
struct ISelectHandler { virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData&) = 0; };
struct IDeselectHandler { virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData&) = 0; };

// Calls `fn` on every enabled component of `object` implementing H; returns
// whether there was one.
template <class H, class Fn>
bool Execute(engine::GameObject* object, Fn&& fn);
// The object at or above `object` with an enabled H handler, null when none.
template <class H>
engine::GameObject* GetEventHandler(engine::GameObject* object);

namespace detail {
bool IsEnabledComponent(engine::Component* c);
std::vector<engine::Component*> ComponentsOf(engine::GameObject& object);
}  // namespace detail

template <class H, class Fn>
bool Execute(engine::GameObject* object, Fn&& fn) {
  if (!object || !object->alive()) return false;
  bool any = false;
  for (engine::Component* c : detail::ComponentsOf(*object)) {
    if (!detail::IsEnabledComponent(c)) continue;
    if (auto* h = dynamic_cast<H*>(c)) {
      any = true;
      fn(*h);
    }
  }
  return any;
}

template <class H>
engine::GameObject* GetEventHandler(engine::GameObject* object) {
  for (engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
    for (engine::Component* c : detail::ComponentsOf(t->gameObject()))
      if (detail::IsEnabledComponent(c) && dynamic_cast<H*>(c)) return &t->gameObject();
  }
  return nullptr;
}

}  // namespace platform::ui
