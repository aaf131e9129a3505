/*
 * Turns queued pointer, scroll, text and key input into handler calls on UI objects. The input
 * methods just append to a queue; an EarlyFrame hook drains it in arrival order and Apply routes
 * the entries. Pointer events keep state per id across frames, from press through drag to release,
 * while text and keys go to the selected object. Pointer targets come from raycasts over the same
 * canvas walk that drawing uses, so the topmost graphic wins.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/ui/canvas_walk.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

namespace detail {
bool IsEnabledComponent(engine::Component* c) {
  if (!c || !c->alive()) return false;
  // A component that is not a Behaviour has no enabled flag to ask, so its object being active is
  // enough.
  auto* b = dynamic_cast<engine::Behaviour*>(c);
  return b ? b->isActiveAndEnabled() : c->gameObject().activeInHierarchy();
}
std::vector<engine::Component*> ComponentsOf(engine::GameObject& object) {
  return object.GetComponents<engine::Component>();
}
}  // namespace detail

namespace {
struct Holder {
  std::unique_ptr<EventSystem> system;
};
}  // namespace

EventSystem& EventSystem::Install(engine::Runtime& runtime) {
  Holder& h = runtime.OwnedSlot<Holder>();
  if (!h.system) h.system.reset(new EventSystem(runtime));
  return *h.system;
}

EventSystem* EventSystem::Find(engine::Runtime& runtime) {
  Holder* h = runtime.GetSlot<Holder>();
  return h ? h->system.get() : nullptr;
}

EventSystem* EventSystem::Current() {
  engine::Runtime* r = engine::Runtime::Current();
  return r ? Find(*r) : nullptr;
}

EventSystem::EventSystem(engine::Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime.AddFrameHook(engine::FramePhase::EarlyFrame, [this] { Process(); });
}

EventSystem::~EventSystem() = default;  // the Runtime's hooks go with it

float EventSystem::Now() const { return static_cast<float>(runtime_.time().unscaledTime()); }

void EventSystem::PointerDown(int id, Vector2 p) { queue_.push_back({Pending::Kind::Down, id, p, {}, {}}); }
void EventSystem::PointerMove(int id, Vector2 p) { queue_.push_back({Pending::Kind::Move, id, p, {}, {}}); }
void EventSystem::PointerUp(int id, Vector2 p) { queue_.push_back({Pending::Kind::Up, id, p, {}, {}}); }
void EventSystem::CancelPointer(int id) { queue_.push_back({Pending::Kind::Cancel, id, {}, {}, {}}); }
void EventSystem::Scroll(Vector2 p, Vector2 d) { queue_.push_back({Pending::Kind::Scroll, 0, p, d, {}}); }
void EventSystem::TypeText(std::string t) { queue_.push_back({Pending::Kind::Text, 0, {}, {}, std::move(t)}); }
void EventSystem::KeyPress(std::string k) { queue_.push_back({Pending::Kind::Key, 0, {}, {}, std::move(k)}); }

Touch* EventSystem::FindTouch(int id) {
  for (Touch& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

bool EventSystem::KeyPressed(std::string_view key) const {
  return std::find(pressedKeys_.begin(), pressedKeys_.end(), key) != pressedKeys_.end();
}

void EventSystem::Process() {
  pressedKeys_.clear();
  // Ended and cancelled touches stay readable until this next pass, then go before new input is
  // applied.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  std::deque<Pending> batch;
  // Swapped out so input queued by a handler waits for the next pass instead of growing the batch
  // being iterated.
  batch.swap(queue_);
  for (const Pending& p : batch) {
    if (!enabled) continue;
    try {
      Apply(p);
    } catch (const std::exception& e) {
      log::Error("event system: a handler threw: {}", e.what());
    }
  }
}

void EventSystem::Apply(const Pending& p) {
  using K = Pending::Kind;
  if (p.kind == K::Scroll) {
    PointerEventData d;
    d.position = p.position;
    d.scrollDelta = p.delta;
    d.pointerCurrentRaycast = Raycast(p.position);
    Execute<IScrollHandler>(GetEventHandler<IScrollHandler>(d.pointerCurrentRaycast.gameObject.get()),
                            [&](IScrollHandler& h) { h.OnScroll(d); });
    return;
  }
  if (p.kind == K::Key) pressedKeys_.push_back(p.text);
  if (p.kind == K::Text || p.kind == K::Key) {
    Execute<ITextInputHandler>(selected_.get(), [&](ITextInputHandler& h) {
      if (p.kind == K::Text) h.OnTextInput(p.text);
      else h.OnKey(p.text);
    });
    return;
  }
  // Creates the state on first use, so a pointer that moves without ever pressing still gets hover
  // events. It has no Touch, since those are added on Down.
  PointerState& st = pointers_[p.pointerId];
  PointerEventData& d = st.data;
  Touch* touch = FindTouch(p.pointerId);
  if (p.kind == K::Down) {
    if (st.pressed) Release(d, true);  // a lost release: end the old press first
    float clickTime = d.clickTime;
    int clickCount = d.clickCount;
    engine::Ref<engine::GameObject> lastPress = d.pointerPress;
    // Hover survives the reset; without it Press would send enter again to objects the pointer is
    // already over.
    std::vector<engine::Ref<engine::GameObject>> hovered = d.hovered;
    engine::Ref<engine::GameObject> enter = d.pointerEnter;
    d = PointerEventData();
    d.hovered = hovered;
    d.pointerEnter = enter;
    d.clickTime = clickTime;
    d.clickCount = clickCount;
    d.pointerId = p.pointerId;
    d.position = d.pressPosition = p.position;
    d.pressTime = Now();
    d.eligibleForClick = true;
    d.pointerCurrentRaycast = Raycast(p.position);
    st.pressed = true;
    // An Up and a new Down with the same id in one batch find the ended touch still listed; it is
    // overwritten so that an id has one entry.
    if (touch) *touch = {p.pointerId, p.position, {}, TouchPhase::Began};
    else touches_.push_back({p.pointerId, p.position, {}, TouchPhase::Began});
    Press(d);
    return;
  }
  if (p.kind == K::Cancel) {
    if (touch) touch->phase = TouchPhase::Canceled;
    // Cancelling still sends pointer-up and end-drag, but no click or drop.
    if (st.pressed) Release(d, true);
    st.pressed = false;
    return;
  }
  // Must precede the position update: from (10, 10) to (13, 14) gives (3, 4). A touch sums the
  // deltas of the batch, while d.delta holds the latest one.
  d.delta = p.position - d.position;
  d.position = p.position;
  d.pointerCurrentRaycast = Raycast(p.position);
  if (touch) {
    touch->deltaPosition += d.delta;
    touch->position = p.position;
    // Began survives moves in the same batch, so the start of the touch stays visible, but an Up
    // replaces it at once.
    if (p.kind == K::Up) touch->phase = TouchPhase::Ended;
    else if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
  }
  if (p.kind == K::Move) {
    EnterExit(d, d.pointerCurrentRaycast.gameObject.get());
    if (st.pressed) Drag(d);
    return;
  }
  if (st.pressed) Release(d, false);
  st.pressed = false;
}

void EventSystem::Press(PointerEventData& d) {
  engine::GameObject* over = d.pointerCurrentRaycast.gameObject.get();
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  // Runs before OnPointerDown, so a handler that selects its own object there is not undone by
  // this press.
  DeselectIfSelectionChanged(over);
  if (d.pointerEnter.get() != over || !over) EnterExit(d, over);
  engine::GameObject* pressed = GetEventHandler<IPointerDownHandler>(over);
  // An object that handles clicks but not pointer-down becomes the pressed one through the
  // fallback; otherwise Release could never match its click.
  if (pressed) Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  else pressed = GetEventHandler<IPointerClickHandler>(over);
  float now = Now();
  if (pressed && d.pointerPress.get() == pressed && now - d.clickTime < 0.3f) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = over;
  // The drag target is looked up separately and may differ from the pressed object, as with a
  // button inside a scrolling list.
  d.pointerDrag = GetEventHandler<IDragHandler>(over);
  if (d.pointerDrag)
    Execute<IInitializePotentialDragHandler>(d.pointerDrag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Drag(PointerEventData& d) {
  if (!d.pointerDrag) return;
  // Distance is measured from the press point, so slow movement adds up: with a threshold of 10
  // and a press at (0, 0), a move to (6, 0) waits and one to (6, 8) begins the drag.
  if (!d.dragging && (!d.useDragThreshold || (d.position - d.pressPosition).magnitude() >= dragThreshold)) {
    Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
  }
  if (!d.dragging || !d.pointerDrag) return;
  // A drag that leaves the pressed object ends that press without a click.
  if (d.pointerPress && d.pointerPress.get() != d.pointerDrag.get()) {
    // When the pressed object is also the dragged one, this block is skipped and a release over it
    // can still click.
    Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(PointerEventData& d, bool canceled) {
  // A cancelled release counts as being over nothing, which leaves no click handler to match and
  // skips the drop.
  engine::GameObject* over = canceled ? nullptr : d.pointerCurrentRaycast.gameObject.get();
  Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  engine::GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
  if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
    Execute<IPointerClickHandler>(d.pointerPress.get(), [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  // Drop goes out before end-drag and while pointerDrag is still set, so the drop handler can read
  // what was dragged.
  if (d.pointerDrag && d.dragging && over)
    Execute<IDropHandler>(GetEventHandler<IDropHandler>(over), [&](IDropHandler& h) { h.OnDrop(d); });
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  if (d.pointerDrag && d.dragging)
    Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerDrag = nullptr;
  // Hover ends with the release; the next Move enters again.
  EnterExit(d, nullptr);
}

namespace {
bool IsAncestorOrSelf(engine::GameObject* a, engine::GameObject* of) {
  for (engine::Transform* t = &of->transform(); t; t = t->parent())
    if (&t->gameObject() == a) return true;
  return false;
}
}  // namespace

void EventSystem::EnterExit(PointerEventData& d, engine::GameObject* newEnter) {
  engine::GameObject* old = d.pointerEnter.get();
  if (!newEnter || !old) {
    auto hovered = d.hovered;
    d.hovered.clear();
    for (auto& h : hovered) Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
    d.pointerEnter = nullptr;
    if (!newEnter) return;
    old = nullptr;
  }
  if (old == newEnter) return;
  // The nearest shared ancestor and the objects above it get no events. Moving from A to its
  // sibling B under one panel exits A and enters B, but leaves the panel alone; with no shared
  // ancestor both loops run up to the root.
  engine::GameObject* common = nullptr;
  if (old)
    for (engine::Transform* t = &old->transform(); t; t = t->parent())
      if (IsAncestorOrSelf(&t->gameObject(), newEnter)) { common = &t->gameObject(); break; }
  if (old)
    for (engine::Transform* t = &old->transform(); t && &t->gameObject() != common; t = t->parent()) {
      engine::GameObject* g = &t->gameObject();
      std::erase_if(d.hovered, [&](const engine::Ref<engine::GameObject>& r) { return r.get() == g || !r; });
      Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
    }
  d.pointerEnter = newEnter;
  for (engine::Transform* t = &newEnter->transform(); t && &t->gameObject() != common; t = t->parent()) {
    engine::GameObject* g = &t->gameObject();
    Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
    d.hovered.push_back(g);
  }
}

void EventSystem::DeselectIfSelectionChanged(engine::GameObject* over) {
  engine::GameObject* handler = GetEventHandler<ISelectHandler>(over);
  // Pressing something with no select handler gives null here and clears the selection.
  if (handler != selected_.get()) SetSelectedGameObject(nullptr);
}

void EventSystem::SetSelectedGameObject(engine::GameObject* object) {
  if (selecting_) {
    log::Warn("event system: selection changed while a selection change runs; ignored");
    return;
  }
  if (object == selected_.get()) return;
  selecting_ = true;
  BaseEventData data;
  engine::Ref<engine::GameObject> old = selected_;
  // Updated before the handlers run, so OnDeselect already sees the new selection.
  selected_ = object;
  Execute<IDeselectHandler>(old.get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
  Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
  selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.data.pointerCurrentRaycast.gameObject;
}

const PointerEventData* EventSystem::PointerData(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.pressed ? &it->second.data : nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 p) const {
  std::vector<RaycastResult> hits;
  int depth = 0;
  WalkCanvases(runtime_, [&](const WalkItem& item) {
    // Counted before the filters, so depth is the graphic's place in the whole draw order, not its
    // rank among the hits.
    ++depth;
    if (!item.graphic->raycastTarget || !item.blocksRaycasts) return;
    if (item.clipped && !item.clip.Contains(p)) return;
    if (std::fabs(item.toScreen.Determinant()) < 1e-12f) return;  // scaled to nothing
    // The point is taken into the graphic's own space, so rotated and scaled graphics are tested
    // by their real rectangle; the clip above is in screen pixels.
    Vector2 local = item.toScreen.Inverse().Apply(p);
    if (!item.local.Contains(local) || !item.graphic->HitLocal(local)) return;
    hits.push_back({&item.graphic->gameObject(), p, depth});
  });
  // The walk is bottom first; reversed, the topmost hit is at the front, where Raycast takes it.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

RaycastResult EventSystem::Raycast(Vector2 p) const {
  auto all = RaycastAll(p);
  return all.empty() ? RaycastResult{} : all.front();
}

}  // namespace platform::ui
