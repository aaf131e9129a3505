/*
 * Rectangles and matrices are worked out on demand by walking up the parents, so a change to any
 * ancestor shows in the next call without a notice. Only component lookups are cached, and they
 * are keyed by the owning object's componentsVersion. Changes made here also call MarkLayoutDirty,
 * and the placement setters do so only when the value really differs.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

void RectTransform::SetAnchorMin(Vector2 v) { if (!(anchorMin_ == v)) { anchorMin_ = v; MarkLayoutDirty(); } }
void RectTransform::SetAnchorMax(Vector2 v) { if (!(anchorMax_ == v)) { anchorMax_ = v; MarkLayoutDirty(); } }
void RectTransform::SetPivot(Vector2 v) { if (!(pivot_ == v)) { pivot_ = v; MarkLayoutDirty(); } }
void RectTransform::SetAnchoredPosition(Vector2 v) { if (!(anchoredPosition_ == v)) { anchoredPosition_ = v; MarkLayoutDirty(); } }
void RectTransform::SetSizeDelta(Vector2 v) { if (!(sizeDelta_ == v)) { sizeDelta_ = v; MarkLayoutDirty(); } }

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
// Moves the lower-left corner and leaves offsetMax alone. In one axis, with position 10, size
// delta 100 and pivot 0.5, the offsets are -40 and 60. Setting the minimum to -20 gives off = 20,
// size delta 80 and position 20, and the maximum is still 60.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 off = v - offsetMin();
  SetSizeDelta(sizeDelta_ - off);
  SetAnchoredPosition(anchoredPosition_ + Vector2{off.x * (1 - pivot_.x), off.y * (1 - pivot_.y)});
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 off = v - offsetMax();
  SetSizeDelta(sizeDelta_ + off);
  SetAnchoredPosition(anchoredPosition_ + Vector2{off.x * pivot_.x, off.y * pivot_.y});
}

// Solves size = parent span + size delta for the delta. In a parent 400 wide with anchors 0 and 1,
// a size of 300 needs a delta of -100. Without a parent the delta is the size itself.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* p = parentRect();
  Vector2 parentSize = p ? p->size() : Vector2{};
  Vector2 d = sizeDelta_;
  if (axis == 0) d.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
  else d.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(d);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  SetAnchors({0, 0}, {1, 1});
  SetOffsetMin({left, bottom});
  // Offsets count from the upper-right anchor, so an inset is negative here.
  SetOffsetMax({-right, -top});
}

Vector2 RectTransform::localScale() const {
  Vector3 s = transform().localScale();
  return {s.x, s.y};
}
float RectTransform::localRotation() const {
  Quaternion q = transform().localRotation();
  // An unrotated widget skips the conversion to Euler angles and gets exactly 0.
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  return transform().localEulerAngles().z;
}
void RectTransform::SetLocalScale(Vector2 s) {
  transform().SetLocalScale({s.x, s.y, transform().localScale().z});
  MarkLayoutDirty();
}
void RectTransform::SetLocalRotation(float degrees) {
  transform().SetLocalEulerAngles({0, 0, degrees});
  MarkLayoutDirty();
}

RectTransform* RectTransform::parentRect() const {
  engine::Transform* p = transform().parent();
  if (!p) return nullptr;
  engine::GameObject& g = p->gameObject();
  // The object check catches a move to another parent, the version check a component added to or
  // removed from the same one. A null result is cached as well.
  if (parentObject_.get() != &g || parentVersion_ != g.componentsVersion()) {
    parentObject_ = &g;
    parentVersion_ = g.componentsVersion();
    parentRect_ = g.GetComponent<RectTransform>();
  }
  return parentRect_.get();
}

// The reference points at the cache itself, which is rebuilt in place after the component set
// changes, so don't hold it or its pointers across such a change.
const UiParts& RectTransform::parts() const {
  engine::GameObject& g = gameObject();
  if (partsVersion_ == g.componentsVersion()) return parts_;
  partsVersion_ = g.componentsVersion();
  parts_ = UiParts();
  // Other controllers wait here until the loop ends, so the fitters come first whatever the order
  // of the components.
  std::vector<std::pair<ILayoutController*, engine::Behaviour*>> others;
  for (engine::Component* c : g.GetComponents<engine::Component>()) {
    // The first canvas, graphic and mask found win, while groups and layout elements are all
    // collected.
    if (!parts_.canvas) parts_.canvas = dynamic_cast<Canvas*>(c);
    if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(c);
    if (!parts_.mask) parts_.mask = dynamic_cast<Mask*>(c);
    if (auto* cg = dynamic_cast<CanvasGroup*>(c)) parts_.groups.push_back(cg);
    if (auto* le = dynamic_cast<LayoutElement*>(c)) parts_.layoutElements.push_back(le);
    auto* b = dynamic_cast<engine::Behaviour*>(c);
    if (!b) continue;
    if (auto* e = dynamic_cast<ILayoutElement*>(c)) parts_.elements.emplace_back(e, b);
    if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) parts_.controllers.emplace_back(f, b);
    else if (auto* lc = dynamic_cast<ILayoutController*>(c)) others.emplace_back(lc, b);
  }
  parts_.controllers.insert(parts_.controllers.end(), others.begin(), others.end());
  return parts_;
}

namespace {
// A root canvas covers the screen in canvas units.
bool RootCanvasSize(const RectTransform& rt, Vector2& size) {
  // A canvas below another RectTransform is no root: it is placed by its anchors like any widget.
  if (rt.parentRect()) return false;
  Canvas* c = rt.parts().canvas;
  if (!c) return false;
  Screen& s = Screen::Of(rt.runtime());
  // A scale factor of zero or less counts as 1, which also keeps the division valid. A 1080 x 1920
  // screen at factor 2 gives 540 x 960 canvas units.
  float f = c->scaleFactor() > 0 ? c->scaleFactor() : 1;
  size = s.size() / f;
  return true;
}
}  // namespace

// Asks the parent for its size, which recurses up to the root, so the cost grows with depth. In a
// parent 400 wide, anchors 0.25 and 0.75 with a size delta of -20 give width 180, and a pivot of
// 0.5 puts x at -90.
Rect RectTransform::rect() const {
  Vector2 size;
  if (!RootCanvasSize(*this, size)) {
    RectTransform* p = parentRect();
    Vector2 ps = p ? p->size() : Vector2{};
    size = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Affine2D RectTransform::LocalToParent() const {
  Vector2 size;
  if (RootCanvasSize(*this, size)) {
    Canvas* c = parts().canvas;
    Screen& s = Screen::Of(runtime());
    float f = c->scaleFactor() > 0 ? c->scaleFactor() : 1;
    // The pivot of a root canvas sits at the screen point of its pivot.
    return Affine2D::Translate({pivot_.x * s.width(), pivot_.y * s.height()}) * Affine2D::Scale({f, f});
  }
  RectTransform* p = parentRect();
  Rect pr = p ? p->rect() : Rect{};
  // The reference point lies between the anchors at the pivot's fraction. For a parent from -200
  // to 200 with anchors 0 and 1 and pivot 0.25 it is -100.
  Vector2 anchorRef{pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
                    pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
  return Affine2D::TRS(anchorRef + anchoredPosition_, localRotation(), localScale());
}

Affine2D RectTransform::LocalToScreen() const {
  Affine2D m = LocalToParent();
  // Each parent's matrix goes on the left, so the child's own mapping is applied first.
  for (RectTransform* p = parentRect(); p; p = p->parentRect()) m = p->LocalToParent() * m;
  return m;
}

Rect RectTransform::ScreenRect() const { return TransformBounds(LocalToScreen(), rect()); }

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const { return LocalToScreen().Inverse().Apply(screenPoint); }

void RectTransform::SetParent(RectTransform* parent, bool keepScreenPlace) {
  // Both must be read before the move, because they depend on the old parent. The size kept is in
  // local units, so a parent with another scale still changes the size on screen.
  Affine2D before = LocalToScreen();
  Rect r = rect();
  Vector2 pivotScreen = before.Apply({0, 0});
  transform().SetParent(parent ? &parent->transform() : nullptr, false);
  MarkLayoutDirty();
  if (!keepScreenPlace) return;
  // Keep the size: undo the new parent's anchor span.
  Vector2 ps = parent ? parent->size() : Vector2{};
  SetSizeDelta({r.width - ps.x * (anchorMax_.x - anchorMin_.x), r.height - ps.y * (anchorMax_.y - anchorMin_.y)});
  // Put the pivot back on its screen point.
  Vector2 now = LocalToScreen().Apply({0, 0});
  Affine2D parentToScreen = parent ? parent->LocalToScreen() : Affine2D{};
  // The gap is in pixels but the anchored position is in the parent's units: under a parent scaled
  // by 2, a gap of 30 pixels moves it by 15.
  Vector2 deltaParent = parentToScreen.Inverse().ApplyVector(pivotScreen - now);
  SetAnchoredPosition(anchoredPosition_ + deltaParent);
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

engine::GameObject* CreateUiObject(const std::string& name, RectTransform* parent) {
  engine::GameObject* g = engine::GameObject::Create(name);
  if (!g) return nullptr;
  g->AddComponent<RectTransform>();
  if (parent) g->transform().SetParent(&parent->transform(), false);
  MarkLayoutDirty();
  return g;
}

}  // namespace platform::ui
