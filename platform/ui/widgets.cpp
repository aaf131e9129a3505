/*
 * Turns pointer, wheel, key and text events into widget state, and tells listeners when that state
 * changes. Toggle, Slider and InputField each funnel their public setters through a private Set,
 * which returns early when nothing changes and otherwise stores the value and updates the visuals
 * before it notifies. ScrollRect splits its work: the drag and wheel handlers place the content
 * directly, while LateUpdate does the coasting, the spring back and the change events. PageStrip
 * builds on that by replacing the coasting with a tween to a page.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace platform::ui {

// Toggle

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// An off request that the group refuses leaves everything as it was, with no event. When turning
// on, isOn_ is stored before the group is told, so the group already counts this toggle as on
// while it switches the others off. Their events therefore run before this toggle's own.
void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  if (!on && group_ && !group_->AllowsOff(this)) return;
  isOn_ = on;
  if (on && group_) group_->NotifyToggleOn(this);
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
  if (notify) onValueChanged.Invoke(isOn_);
}

// Leaves the old group before joining the new one. A toggle that is already on turns off the
// others in the group it joins.
void Toggle::SetGroup(ToggleGroup* g) {
  if (group_) group_->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}
void Toggle::OnDestroy() {
  if (group_) group_->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}
void ToggleGroup::Unregister(Toggle* t) {
  // Also sweeps out references whose toggle no longer exists.
  std::erase_if(toggles_, [&](const engine::Ref<Toggle>& r) { return !r || r.get() == t; });
}
void ToggleGroup::NotifyToggleOn(Toggle* on) {
  // Works on a copy, because the change handlers run by SetIsOn may register or unregister toggles
  // and so invalidate iterators into toggles_.
  auto all = toggles_;
  for (auto& r : all)
    if (Toggle* t = r.get(); t && t != on && t->isOn()) {
      // The others go off even without allowSwitchOff: one stays on.
      bool keep = allowSwitchOff;
      allowSwitchOff = true;
      t->SetIsOn(false);
      allowSwitchOff = keep;
    }
}
bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const engine::Ref<Toggle>& r) { return r && r->isOn(); });
}
// Looks only at the other toggles; whether `t` itself is on is checked by AllowsOff.
bool ToggleGroup::OnlyOn(const Toggle* t) const {
  for (auto& r : toggles_)
    if (r && r.get() != t && r->isOn()) return false;
  return true;
}

// Slider

float Slider::normalizedValue() const {
  // An empty range gives 0 instead of a division by zero. A reversed range works too: from 10 down
  // to 0, the value 8 gives (8 - 10) / (0 - 10) = 0.2.
  return maxValue == minValue ? 0 : Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}
void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(n)); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  // The visuals are refreshed even for an unchanged value, since minValue and maxValue are public
  // fields and may have changed since the last call.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

// Moves only the horizontal anchors and keeps the vertical ones. At a normalized value of 0.25 the
// fill's anchors span the left quarter, while both of the handle's anchors sit at 0.25.
void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    f->SetAnchorMin({0, f->anchorMin().y});
    f->SetAnchorMax({n, f->anchorMax().y});
  }
  if (RectTransform* h = handleRect.get()) {
    h->SetAnchorMin({n, h->anchorMin().y});
    h->SetAnchorMax({n, h->anchorMax().y});
  }
}

void Slider::FromPointer(Vector2 screen) {
  RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  Vector2 local = rt->ScreenToLocal(screen);
  // r.x is the left edge in local space: with a width of 200 and r.x at -100, a pointer at local
  // 50 gives (50 + 100) / 200 = 0.75. A rectangle without width is skipped to avoid dividing by
  // zero.
  if (r.width > 0) SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (IsInteractable()) FromPointer(data.position);
}
void Slider::OnDrag(PointerEventData& data) {
  if (IsInteractable()) FromPointer(data.position);
}

// ScrollRect

namespace {
// Damps a pull past the edge: the result keeps the sign of `over` and approaches viewSize without
// reaching it. For 100 past the edge of a 200 view, 1 - 1 / 1.275 is about 0.216, so the content
// shows about 43 past it.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// One step of a critically damped spring, with `e` approximating exp(-x). `velocity` is read and
// written back, so the caller must carry it from frame to frame. A step that would overshoot lands
// on the target with zero velocity. `dt` must be above zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = (out - target) / dt;
  }
  return out;
}

template <class H, class Fn>
void ToParent(engine::Component& self, Fn&& fn) {
  // The search starts at the parent, so this component is not handed its own event again. Without
  // a parent the event is dropped.
  engine::Transform* p = self.transform().parent();
  if (!p) return;
  Execute<H>(GetEventHandler<H>(&p->gameObject()), fn);
}
}  // namespace

ScrollRect& AddPageScroll(RectTransform& view, RectTransform& content) {
  auto* scroll = view.gameObject().AddComponent<ScrollRect>();
  SetUpPageScroll(*scroll, view, content);
  return *scroll;
}

// Overwrites these fields, so a caller that wants other values must set them afterwards.
// Elasticity and decelerationRate are left alone.
void SetUpPageScroll(ScrollRect& scroll, RectTransform& view, RectTransform& content) {
  auto& object = view.gameObject();
  if (!object.GetComponent<Graphic>()) object.AddComponent<Image>()->SetColor({0, 0, 0, 0});
  scroll.content = engine::Ref<RectTransform>(&content);
  scroll.viewport = engine::Ref<RectTransform>(&view);
  scroll.horizontal = false;
  scroll.vertical = true;
  scroll.movementType = ScrollRect::MovementType::Elastic;
  scroll.inertia = true;
  scroll.passCrossDragsToParent = true;
  // A wheel notch (a delta of 1) moves the page by a third of a row of tiles.
  scroll.scrollSensitivity = 120;
}

RectTransform& ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return *v;
  // Without a viewport this object must have a RectTransform, as the result is dereferenced.
  return *gameObject().GetComponent<RectTransform>();
}

Rect ScrollRect::ViewBounds() { return view().rect(); }

Rect ScrollRect::ContentBounds() {
  RectTransform* c = content.get();
  if (!c) return {};
  // Goes from content space to the screen and from there into the view's local space, so scale and
  // rotation between the two are taken into account.
  Affine2D toView = view().LocalToScreen().Inverse() * c->LocalToScreen();
  Rect b = TransformBounds(toView, c->rect());
  // A content smaller than the view spreads around its pivot.
  Rect v = ViewBounds();
  // The widening gives small content one resting place. Content 60 high in a view 100 high, with
  // its pivot at the top (y = 1), moves its lower bound down by 40 and so rests against the top
  // edge.
  Vector2 pivot = c->pivot();
  if (b.width < v.width) {
    float extra = v.width - b.width;
    b.x -= extra * pivot.x;
    b.width = v.width;
  }
  if (b.height < v.height) {
    float extra = v.height - b.height;
    b.y -= extra * pivot.y;
    b.height = v.height;
  }
  return b;
}

// ContentBounds makes the content at least as large as the view, so on each axis at most one side
// can show a gap. For a view from 0 to 100 and content from -50 to 150, a delta of 70 puts the
// left edge at 20 and yields -20. Unrestricted movement yields zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Rect c = ContentBounds(), v = ViewBounds();
  if (horizontal) {
    float mn = c.xMin() + delta.x, mx = c.xMax() + delta.x;
    if (mn > v.xMin()) offset.x = v.xMin() - mn;
    else if (mx < v.xMax()) offset.x = v.xMax() - mx;
  }
  if (vertical) {
    float mn = c.yMin() + delta.y, mx = c.yMax() + delta.y;
    if (mx < v.yMax()) offset.y = v.yMax() - mx;
    else if (mn > v.yMin()) offset.y = v.yMin() - mn;
  }
  return offset;
}

// An axis that does not scroll keeps its present position, whatever the caller passes.
void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  c->SetAnchoredPosition(p);
}

Vector2 ScrollRect::LocalCursor(const PointerEventData& data) { return view().ScreenToLocal(data.position); }

// A press stops content that is still coasting.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  Vector2 d = data.position - data.pressPosition;
  // Decided once, here, and kept until the drag ends. In a vertical list a drag of (30, 10) goes
  // to the parent, while (10, 30) scrolls the list.
  routeToParent_ = passCrossDragsToParent &&
                   ((vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) ||
                    (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)));
  if (routeToParent_) {
    // The parent gets the preparing event first, so a scroll view there stops its own coasting
    // before the drag begins.
    ToParent<IInitializePotentialDragHandler>(*this, [&](auto& h) { h.OnInitializePotentialDrag(data); });
    ToParent<IBeginDragHandler>(*this, [&](auto& h) { h.OnBeginDrag(data); });
    return;
  }
  if (!content) return;
  // Later moves are measured from these two starting points rather than added up, so the damping
  // past an edge does not build on itself.
  pointerStart_ = LocalCursor(data);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (routeToParent_) {
    ToParent<IDragHandler>(*this, [&](auto& h) { h.OnDrag(data); });
    return;
  }
  if (!dragging_ || !content) return;
  // The cursor moves in view space; the content's anchored position is in
  // its parent's space, taken here to be the view's scale.
  Vector2 delta = LocalCursor(data) - pointerStart_;
  Vector2 position = contentStart_ + delta;
  // The bounds are those of the content where it is now, so the offset needs the step from there,
  // not from the start of the drag. Adding it puts the content exactly on the edge, and Elastic
  // then gives back a damped part of the overrun.
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    Rect v = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, v.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, v.height);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (routeToParent_) {
    ToParent<IEndDragHandler>(*this, [&](auto& h) { h.OnEndDrag(data); });
    routeToParent_ = false;
    return;
  }
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!content) return;
  Vector2 delta = data.scrollDelta;
  delta.y = -delta.y;  // wheel up moves the content down
  if (vertical && !horizontal) {
    // A view with one axis follows whichever wheel direction is stronger, so a sideways wheel
    // still scrolls a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Only Clamped is held at the edge here; Elastic may run past it and is brought back by
  // LateUpdate.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = runtime().time().unscaledDeltaTime();
  // SmoothDamp and the velocity measurement below divide by dt.
  if (dt <= 0) return;
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
    Vector2 position = c->anchoredPosition();
    float* pos[2] = {&position.x, &position.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    float off[2] = {offset.x, offset.y};
    // Each axis is handled alone, so one can spring back from its edge while the other is still
    // coasting.
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && off[axis] != 0) {
        float speed = *vel[axis];
        *pos[axis] = SmoothDamp(*pos[axis], *pos[axis] + off[axis], speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        *vel[axis] = speed;
      } else if (inertia) {
        *vel[axis] *= std::pow(decelerationRate, dt);
        // The powers of dt multiply to decelerationRate over a full second at any frame rate: at
        // 0.135 a speed of 1000 falls to 135. Below 1 unit per second it is set to zero, so that
        // the movement ends.
        if (std::fabs(*vel[axis]) < 1) *vel[axis] = 0;
        *pos[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentPosition(position);
  }
  // During a drag the velocity follows the content's measured movement, smoothed over frames; at a
  // dt of 0.016 the newest frame weighs 16%. On release it becomes the coasting speed.
  if (dragging_ && inertia && hasPrevious_) {
    Vector2 fresh = (c->anchoredPosition() - previous_) / dt;
    velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10);
  }
  previous_ = c->anchoredPosition();
  hasPrevious_ = true;
  // Comparing positions once a frame catches every cause of movement, including layout changes and
  // direct setters, and reports several moves in one frame as one event.
  Vector2 n = normalizedPosition();
  if (!(n == lastReported_)) {
    lastReported_ = n;
    onValueChanged.Invoke(n);
  }
}

Vector2 ScrollRect::normalizedPosition() {
  Rect c = ContentBounds(), v = ViewBounds();
  Vector2 n;
  // For content 300 wide in a view 100 wide, with its left edge 50 before the view's, this is 50 /
  // 200 = 0.25. Past an edge the result leaves the range 0 to 1. Content that does not overflow
  // has no distance to divide by and gives just 0 or 1.
  n.x = c.width > v.width + 0.001f ? (v.xMin() - c.xMin()) / (c.width - v.width) : (v.xMin() > c.xMin() ? 1.0f : 0.0f);
  n.y = c.height > v.height + 0.001f ? (v.yMin() - c.yMin()) / (c.height - v.height) : (v.yMin() > c.yMin() ? 1.0f : 0.0f);
  return n;
}

// Inverts normalizedPosition: it works out where the content's lower edge should lie and shifts
// the content by the difference. Axes that are disabled or do not overflow stay put, and any
// coasting is stopped.
void ScrollRect::SetNormalizedPosition(Vector2 target) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect cb = ContentBounds(), v = ViewBounds();
  Vector2 p = c->anchoredPosition();
  if (horizontal && cb.width > v.width) p.x += (v.xMin() - (cb.width - v.width) * target.x) - cb.xMin();
  if (vertical && cb.height > v.height) p.y += (v.yMin() - (cb.height - v.height) * target.y) - cb.yMin();
  c->SetAnchoredPosition(p);
  velocity_ = {};
}

void ScrollRect::SnapTo(RectTransform& child) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 centre = view().ScreenToLocal(child.LocalToScreenPoint(child.rect().center()));
  Vector2 p = c->anchoredPosition() + (ViewBounds().center() - centre);
  Vector2 back = p;
  SetContentPosition(p);
  // The offset is measured with the content already moved, so the first SetContentPosition has to
  // come before it.
  if (movementType != MovementType::Unrestricted) SetContentPosition(back + CalculateOffset({}));
  velocity_ = {};
}

// PageStrip

PageStrip::PageStrip() {
  horizontal = true;
  vertical = false;
  // Leaves the movement after a release to the snap tween instead of to coasting.
  inertia = false;
  movementType = MovementType::Elastic;
}

int PageStrip::pageCount() const {
  RectTransform* c = content.get();
  if (!c) return 0;
  int n = 0;
  // Inactive children do not count, so hiding a page changes the count and the normalized position
  // of the others.
  for (int i = 0; i < c->transform().childCount(); ++i)
    if (c->transform().GetChild(i)->gameObject().activeSelf()) ++n;
  return n;
}

void PageStrip::OnBeginDrag(PointerEventData& data) {
  // Stopped before the base class records the content's start, or the tween would go on moving the
  // content under the drag.
  snap_.Kill();
  ScrollRect::OnBeginDrag(data);
}

void PageStrip::OnEndDrag(PointerEventData& data) {
  // Read first, because the base class clears the flag. A drag that went to the parent did not
  // move the strip, so there is nothing to snap.
  bool routed = routingToParent();
  ScrollRect::OnEndDrag(data);
  if (routed) return;
  int n = pageCount();
  if (n <= 0) return;
  // With 3 pages a normalized position of 0.3 gives 0.6, which rounds to page 1.
  float pos = normalizedPosition().x * (n - 1);
  int target = static_cast<int>(std::lround(pos));
  // A quick swipe turns the page even when it moved less than half of one.
  Vector2 swipe = data.position - data.pressPosition;
  float seconds = std::max(1e-3f, static_cast<float>(runtime().time().unscaledTime()) - data.pressTime);
  float speed = view().ScreenToLocal(data.position).x - view().ScreenToLocal(data.pressPosition).x;
  speed /= seconds;
  // Speed is the average over the whole press. Moving 120 units to the left in 0.1 seconds gives
  // -1200, which passes a swipeSpeed of 800 and turns to the next page. GoToPage clamps a target
  // beyond either end.
  if (target == page_ && std::fabs(speed) >= swipeSpeed && std::fabs(swipe.x) > 0)
    target = page_ + (speed < 0 ? 1 : -1);
  GoToPage(target);
}

void PageStrip::GoToPage(int page, bool animate) {
  int n = pageCount();
  if (n <= 0) return;
  page = std::clamp(page, 0, n - 1);
  float target = n > 1 ? static_cast<float>(page) / (n - 1) : 0;
  snap_.Kill();
  bool changed = page != page_;
  // Stored before the movement starts, so currentPage and onPageChanged give the new page while
  // the strip is still gliding. Going to the present page raises no event but still glides a
  // half-dragged strip back.
  page_ = page;
  if (!animate || snapSeconds <= 0) {
    SetNormalizedPosition({target, 0});
  } else {
    PageStrip* self = this;
    snap_ = runtime().tweens()
                .To<float>([self] { return self->normalizedPosition().x; },
                           [self](float x) { self->SetNormalizedPosition({x, 0}); }, target, snapSeconds)
                .SetTarget(this)
                .SetUnscaled()
                .SetEase(tween::Ease::OutCubic);
  }
  if (changed) onPageChanged.Invoke(page_);
}

// The tween's callbacks hold a plain pointer to this strip and must not run after it is gone.
void PageStrip::OnDestroy() { snap_.Kill(); }

// InputField

std::string InputField::Filter(std::string_view in, size_t room) const {
  std::string out;
  // Counts accepted code points, not bytes, so dropped characters use up no room: for digits with
  // room for 3, "1a234" becomes "123".
  size_t taken = 0;
  for (size_t i = 0; i < in.size() && taken < room;) {
    size_t len = CodePointPrefix(in.substr(i), 1);
    // A zero length would never advance `i`, so the loop ends here.
    if (len == 0) break;
    std::string_view cp = in.substr(i, len);
    i += len;
    if (cp == "\n" || cp == "\r" || cp == "\t") continue;  // one line
    if (static_cast<unsigned char>(cp[0]) < 0x20) continue;
    // Only the ASCII digits pass; signs and decimal points are dropped, so "-12.5" becomes "125".
    if (contentType == ContentType::IntegerNumber && !(cp.size() == 1 && cp[0] >= '0' && cp[0] <= '9')) continue;
    out.append(cp);
    ++taken;
  }
  return out;
}

void InputField::Set(std::string t, bool notify) {
  size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::numeric_limits<size_t>::max();
  std::string filtered = Filter(t, room);
  // The comparison uses the filtered text, so input that differs only in dropped characters raises
  // no event. The text component and placeholder are still refreshed.
  if (filtered == text_) {
    Show();
    return;
  }
  text_ = std::move(filtered);
  Show();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string t) { Set(std::move(t), true); }
void InputField::SetTextWithoutNotify(std::string t) { Set(std::move(t), false); }

void InputField::Show() {
  if (Text* t = textComponent.get()) {
    t->SetRichText(false);
    t->SetText(text_);
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Select();
}
void InputField::OnSelect(BaseEventData& data) {
  Selectable::OnSelect(data);
  // A field that is not interactable when selected gets no focus, and so takes no input and later
  // raises no onEndEdit.
  focused_ = IsInteractable();
}
void InputField::OnDeselect(BaseEventData& data) {
  Selectable::OnDeselect(data);
  if (focused_) {
    focused_ = false;
    onEndEdit.Invoke(text_);
  }
}

void InputField::OnTextInput(const std::string& utf8) {
  if (!focused_ || !IsInteractable()) return;
  int have = CodePointCount(text_);
  // With a limit of 5 and 3 code points present there is room for 2. The max with 0 matters when
  // the limit was lowered below the present length: a negative number would turn into a huge
  // size_t.
  size_t room = characterLimit > 0 ? static_cast<size_t>(std::max(0, characterLimit - have)) : std::numeric_limits<size_t>::max();
  std::string add = Filter(utf8, room);
  if (add.empty()) return;
  text_ += add;
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::OnKey(const std::string& key) {
  if (!focused_ || !IsInteractable()) return;
  if (key == "Backspace" && !text_.empty()) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to remove a whole code point. In "aé",
    // the bytes 61 C3 A9, the cut moves from index 2 to 1 and leaves "a".
    size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    text_.resize(cut);
    Show();
    onValueChanged.Invoke(text_);
  } else if (key == "Return") {
    // Submitting keeps both the text and the focus.
    onSubmit.Invoke(text_);
  }
}

}  // namespace platform::ui
