// RectTransform: the placement of a widget inside its parent's rectangle.
// Anchors (fractions of the parent rectangle), a pivot (fraction of its own
// rectangle), the anchored position of the pivot relative to the anchor point
// and the size delta (size minus the anchors' span) give the rectangle; the
// object's Transform supplies the local scale (x, y) and the rotation about z.
// A RectTransform sits on the same game object as the Transform it extends;
// widgets are children of a Canvas object, whose rectangle is the screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class Mask;
class LayoutElement;
struct ILayoutElement;
struct ILayoutController;

// The UI components of one object, looked up once and kept until its set of
// components changes (the canvas walk and the layout pass read them every
// frame).
struct UiParts {
  Canvas* canvas = nullptr;
  Graphic* graphic = nullptr;
  Mask* mask = nullptr;
  std::vector<CanvasGroup*> groups;
  std::vector<LayoutElement*> layoutElements;
  std::vector<std::pair<ILayoutElement*, engine::Behaviour*>> elements;
  // Content size fitters first, then the other controllers.
  std::vector<std::pair<ILayoutController*, engine::Behaviour*>> controllers;
};

class RectTransform final : public engine::Component {
 public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  // Both anchors at one point.
  void SetAnchors(Vector2 min, Vector2 max) { SetAnchorMin(min); SetAnchorMax(max); }
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Size along one axis (0 = x, 1 = y), keeping the pivot where it is.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Stretches to the parent with the given insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  Vector2 localScale() const;
  float localRotation() const;  // degrees about z, counter-clockwise
  void SetLocalScale(Vector2 s);
  void SetLocalRotation(float degrees);

  // The parent's RectTransform, null at a canvas root or a loose object.
  RectTransform* parentRect() const;
  // The rectangle in local space (the pivot at the origin).
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Local space to the parent's local space.
  Affine2D LocalToParent() const;
  // Local space to screen pixels, through every parent up to the canvas.
  Affine2D LocalToScreen() const;
  // Screen-space bounds of the rectangle.
  Rect ScreenRect() const;
  // The screen point in local space (through the inverse map).
  Vector2 ScreenToLocal(Vector2 screenPoint) const;
  Vector2 LocalToScreenPoint(Vector2 localPoint) const { return LocalToScreen().Apply(localPoint); }
  bool ContainsScreenPoint(Vector2 screenPoint) const { return rect().Contains(ScreenToLocal(screenPoint)); }

  // Moves the object under `parent` (a UI object; null: the scene root) as its
  // last child. With keepScreenPlace the pivot stays on the same screen point
  // and the rectangle keeps its size; otherwise the placement values are kept.
  void SetParent(RectTransform* parent, bool keepScreenPlace = true);

  // The canvas drawing this object (the nearest Canvas at or above it).
  Canvas* canvas() const;
  const UiParts& parts() const;

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  // Caches of the parent's RectTransform and of this object's parts.
  mutable engine::Ref<engine::GameObject> parentObject_;
  mutable engine::Ref<RectTransform> parentRect_;
  mutable uint64_t parentVersion_ = 0;
  mutable UiParts parts_;
  mutable uint64_t partsVersion_ = 0;
};

// Creates an active UI object (with its RectTransform) under `parent`; a
// null parent makes a root object.
engine::GameObject* CreateUiObject(const std::string& name, RectTransform* parent = nullptr);
inline RectTransform& Rt(engine::GameObject& g) { return *g.GetComponent<RectTransform>(); }
inline RectTransform* RtOf(const engine::Component& c) { return c.gameObject().GetComponent<RectTransform>(); }

}  // namespace platform::ui
