// Widgets built on selectables and drags: toggles and toggle groups, the
// slider, the scroll view, the snapping page strip and the input field.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_system.h"
#include "platform/ui/geometry.h"
#include "platform/ui/selectable.h"

namespace platform::ui {

class Graphic;
class RectTransform;
class Text;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  // Shown while on.
  engine::Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = false;
  engine::Ref<ToggleGroup> group_;
};

// At most one toggle of the group is on; with allowSwitchOff none may be.
class ToggleGroup : public engine::Behaviour {
 public:
  bool allowSwitchOff = false;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  // Turns the others off when `t` turns on.
  void NotifyToggleOn(Toggle* t);
  bool AnyTogglesOn() const;
  bool AllowsOff(const Toggle* t) const { return allowSwitchOff || !t->isOn() || !OnlyOn(t); }

 private:
  bool OnlyOn(const Toggle* t) const;
  std::vector<engine::Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  // Stretched from the left to the value (anchorMax.x = normalized value).
  engine::Ref<RectTransform> fillRect;
  // Placed at the value.
  engine::Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FromPointer(Vector2 screen);
  float value_ = 0;
};

// A scrolling view of `content` inside `viewport` (its own rectangle when
// unset). Clamped stops at the edges; Elastic lets the content run past and
// springs back in `elasticity` seconds; with inertia a release keeps the
// velocity, multiplied by decelerationRate each second. The drag handlers
// are virtual; with passCrossDragsToParent a drag mostly across the view's
// scrolling axis goes to the parent's handlers instead (a vertical list in
// a horizontal page strip).
class ScrollRect : public engine::Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  engine::Ref<RectTransform> content;
  engine::Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  bool passCrossDragsToParent = false;
  UiEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }
  // 0 at the left / bottom, 1 at the right / top.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  // Moves the content so that `child` is centred in the view, within the edges.
  void SnapTo(RectTransform& child);

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 protected:
  void LateUpdate() override;
  void OnDisable() override;
  RectTransform& view() const;
  // Content bounds in the view's local space, and the view's own rectangle.
  Rect ContentBounds();
  Rect ViewBounds();
  // How far the content would have to move back to be inside the edges
  // after moving by `delta`.
  Vector2 CalculateOffset(Vector2 delta);
  void SetContentPosition(Vector2 p);
  // True while this drag goes to the parent.
  bool routingToParent() const { return routeToParent_; }

 private:
  Vector2 LocalCursor(const PointerEventData& data);
  bool dragging_ = false;
  bool routeToParent_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 velocity_;
  Vector2 previous_;
  bool hasPrevious_ = false;
  Vector2 lastReported_{-1, -1};
};

// The scroll view of a page taller than the screen, added to `view`: the
// page's `content` moves up and down by drag, fling and wheel and springs
// back at its ends; a drag mostly sideways goes on to the view's parents
// (the strip that swipes between pages). A view without a graphic gets a
// clear one, so that a drag over the page's empty space scrolls it too.
ScrollRect& AddPageScroll(RectTransform& view, RectTransform& content);
// The same settings on a scroll view of the caller's own kind, already on `view`.
void SetUpPageScroll(ScrollRect& scroll, RectTransform& view, RectTransform& content);

// A horizontal strip of pages (the content's children, each a view wide)
// that snaps to the nearest page on release, or to the next one on a swipe.
class PageStrip : public ScrollRect {
 public:
  PageStrip();
  float snapSeconds = 0.25f;
  // Release speed (canvas units per second) that turns to the next page.
  float swipeSpeed = 800;
  UiEvent<int> onPageChanged;

  int pageCount() const;
  int currentPage() const { return page_; }
  void GoToPage(int page, bool animate = true);
  void OnBeginDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

 protected:
  void OnDestroy() override;

 private:
  int page_ = 0;
  tween::Tween snap_;
};

// A one-line text entry. Typed and pasted text pass the same filter: digits
// only for IntegerNumber, at most characterLimit code points (0: no limit).
// The text shows without markup.
class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
 public:
  enum class ContentType { Standard, IntegerNumber };
  engine::Ref<Text> textComponent;
  engine::Ref<Graphic> placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  UiEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  // Filtered and cut like typed text.
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);
  bool isFocused() const { return focused_; }

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnTextInput(const std::string& utf8) override;
  void OnKey(const std::string& key) override;

 protected:
  void Start() override { Show(); }

 private:
  std::string Filter(std::string_view in, size_t room) const;
  void Set(std::string t, bool notify);
  void Show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace platform::ui
