/*
 * Computes sizes for a tree of rectangles, then writes positions and sizes back to them.
 * LayoutRebuilder lists the active nodes once, parents first, and walks that list backwards to
 * compute and forwards to place, for width and then for height. A group keeps its results in its
 * totals and child list, and the placing steps rely on them, so computing has to come first. Row
 * and column groups and the fitter read an object's sizes through the layout functions, which
 * merge the values of its elements.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/event_types.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

namespace layout {
namespace {
// The highest priority wins and a tie goes to the larger value. Negative values drop out before
// priorities are compared, so an element that leaves a size open hides nothing: 50 at priority 0
// and -1 at priority 1 give 50. Zero counts as given.
template <class Get>
float Property(RectTransform& rt, Get get, float fallback) {
  float value = fallback;
  int best = INT_MIN;
  for (auto [e, owner] : rt.parts().elements) {
    if (!owner->isActiveAndEnabled()) continue;
    float v = get(*e);
    if (v < 0) continue;
    int p = e->layoutPriority();
    if (p > best) { value = v; best = p; }
    else if (p == best && v > value) value = v;
  }
  return value;
}
}  // namespace

float MinSize(RectTransform& rt, int axis) {
  return Property(rt, [&](ILayoutElement& e) { return e.MinSize(axis); }, 0);
}
float PreferredSize(RectTransform& rt, int axis) {
  // Preferred never falls below minimum: a minimum of 80 and a preferred size of 50 give 80.
  return std::max(MinSize(rt, axis), Property(rt, [&](ILayoutElement& e) { return e.PreferredSize(axis); }, 0));
}
float FlexibleSize(RectTransform& rt, int axis) {
  return Property(rt, [&](ILayoutElement& e) { return e.FlexibleSize(axis); }, 0);
}
}  // namespace layout

namespace {
bool IgnoresLayout(RectTransform& rt) {
  for (LayoutElement* e : rt.parts().layoutElements)
    if (e->isActiveAndEnabled() && e->ignoreLayout) return true;
  return false;
}
}  // namespace

void LayoutGroup::OnEnable() { MarkLayoutDirty(); }
void LayoutGroup::OnDisable() { MarkLayoutDirty(); }
RectTransform& LayoutGroup::rectTransform() const {
  if (!rect_) rect_ = gameObject().GetComponent<RectTransform>();
  return *rect_;
}

// Rebuilds the child list that both halves of a pass use. The vertical step does not refresh it,
// so an override must call this before reading rectChildren().
void LayoutGroup::CalculateLayoutInputHorizontal() {
  children_.clear();
  engine::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) {
    engine::GameObject& g = t.GetChild(i)->gameObject();
    auto* rt = g.GetComponent<RectTransform>();
    if (rt && g.activeInHierarchy() && !IgnoresLayout(*rt)) children_.push_back(rt);
  }
}

// TextAnchor runs row by row through a 3 by 3 grid, so its order matters here. MiddleRight is 5: 5
// % 3 gives 1.0 across and 5 / 3 gives 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// The alignment factor decides how much of the spare space goes before the block. Width 300,
// padding 10 on each side, a block of 100 and centre alignment give 10 + (300 - 120) * 0.5 = 100.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
  float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  float available = axis == 0 ? rectTransform().rect().width : rectTransform().rect().height;
  return (axis == 0 ? padding.left : padding.top) + (available - required) * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  Vector2 amin = child.anchorMin(), amax = child.anchorMax();
  Vector2 sd = child.sizeDelta(), ap = child.anchoredPosition(), pv = child.pivot();
  if (axis == 0) {
    // With both anchors on one edge, the size delta is the size itself and the anchored position
    // is the pivot's distance from that edge. Pos 10, size 40 and pivot 0.5 give 30.
    amin.x = amax.x = 0;
    sd.x = size;
    ap.x = pos + size * pv.x;
  } else {
    amin.y = amax.y = 1;
    sd.y = size;
    // y grows upwards while pos counts down from the top, hence the minus signs; the pivot lies
    // size * (1 - pv.y) below the child's top.
    ap.y = -pos - size * (1 - pv.y);
  }
  child.SetAnchors(amin, amax);
  child.SetSizeDelta(sd);
  child.SetAnchoredPosition(ap);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

namespace {
struct ChildSizes { float min, preferred, flexible; };
// A child the group does not control reports its size delta as both minimum and preferred. Forced
// expansion still gives it a flexible share of at least 1, which enlarges its slot but not the
// child.
ChildSizes SizesOf(RectTransform& c, int axis, bool control, bool forceExpand) {
  ChildSizes s;
  if (control) {
    s = {layout::MinSize(c, axis), layout::PreferredSize(c, axis), layout::FlexibleSize(c, axis)};
  } else {
    float v = axis == 0 ? c.sizeDelta().x : c.sizeDelta().y;
    s = {v, v, 0};
  }
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  // True for the width of a vertical group and the height of a horizontal one. There the largest
  // child decides the total; along the stacking direction the children add up.
  bool across = vertical_ != (axis == 1);
  float tmin = pad, tpref = pad, tflex = 0;
  for (RectTransform* c : rectChildren()) {
    ChildSizes s = SizesOf(*c, axis, control, expand);
    if (across) {
      tmin = std::max(s.min + pad, tmin);
      tpref = std::max(s.preferred + pad, tpref);
      tflex = std::max(s.flexible, tflex);
    } else {
      tmin += s.min + spacing;
      tpref += s.preferred + spacing;
      tflex += s.flexible;
    }
  }
  // The loop added one spacing per child, but n children have n - 1 gaps. An empty group added
  // none.
  if (!across && !rectChildren().empty()) {
    tmin -= spacing;
    tpref -= spacing;
  }
  SetTotals(axis, tmin, std::max(tmin, tpref), tflex);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  Rect r = rectTransform().rect();
  float size = axis == 0 ? r.width : r.height;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = AlignmentOnAxis(axis);
  bool across = vertical_ != (axis == 1);
  float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
  std::vector<RectTransform*> kids = rectChildren();
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  auto current = [&](RectTransform& c) { return axis == 0 ? c.sizeDelta().x : c.sizeDelta().y; };
  if (across) {
    for (RectTransform* c : kids) {
      ChildSizes s = SizesOf(*c, axis, control, expand);
      float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
      float start = StartOffset(axis, required);
      if (control) SetChildAlongAxis(*c, axis, start, required);
      else SetChildAlongAxis(*c, axis, start + (required - current(*c)) * align, current(*c));
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float totalMin = MinSize(axis), totalPref = PreferredSize(axis), totalFlex = FlexibleSize(axis);
  float flexMul = 0;
  float surplus = size - totalPref;
  if (surplus > 0) {
    // With no flexible child, the spare space goes around the block as a whole. StartOffset adds
    // the padding itself, so it is taken out here.
    if (totalFlex == 0) pos = StartOffset(axis, totalPref - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else flexMul = surplus / totalFlex;
  }
  // Below the preferred total, children move from minimum towards preferred by the same fraction:
  // totals of 100 and 200 in a size of 150 give 0.5. Equal totals would divide by zero.
  float lerp = totalMin != totalPref ? Mathf::Clamp01((size - totalMin) / (totalPref - totalMin)) : 0;
  for (RectTransform* c : kids) {
    ChildSizes s = SizesOf(*c, axis, control, expand);
    // Each flexible unit receives flexMul: a surplus of 60 over 3 units adds 20 per unit.
    float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMul;
    if (control) SetChildAlongAxis(*c, axis, pos, childSize);
    else SetChildAlongAxis(*c, axis, pos + (childSize - current(*c)) * align, current(*c));
    pos += childSize + spacing;
  }
}

namespace {
// Cells of `cell` size with `gap` between them that fit in `space`, at least one.
int CellsThatFit(float space, float cell, float gap) {
  if (cell + gap <= 0) return 1;
  // n cells have n - 1 gaps, so one gap is added to the space: 320 with cells of 100 and gaps of
  // 10 gives 330 / 110 = 3. The small extra absorbs rounding when cells fit exactly.
  float n = std::floor((space + gap + 0.001f) / (cell + gap));
  return std::isfinite(n) ? static_cast<int>(std::clamp(n, 1.0f, 1e6f)) : 1;
}
}  // namespace

// In flexible mode one column is the minimum and a roughly square grid is preferred, so 10
// children ask for 4 columns. The flexible size of -1 means not given.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minCols = 1, prefCols = 1;
  if (constraint == Constraint::FixedColumnCount) minCols = prefCols = std::max(1, constraintCount);
  else if (constraint == Constraint::FixedRowCount) minCols = prefCols = (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
  else prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
  float h = padding.horizontal();
  SetTotals(0, h + (cellSize.x + spacing.x) * minCols - spacing.x, h + (cellSize.x + spacing.x) * prefCols - spacing.x, -1);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren().size());
  int rows = 1;
  int k = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) rows = (n + k - 1) / k;
  else if (constraint == Constraint::FixedRowCount) rows = k;
  else {
    // The horizontal half of the pass has already set this width, so rows can be counted from it.
    float width = rectTransform().rect().width;
    int perRow = CellsThatFit(width - padding.horizontal(), cellSize.x, spacing.x);
    rows = (n + perRow - 1) / perRow;
  }
  float v = padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
  SetTotals(1, v, v, -1);
}

void GridLayoutGroup::SetCells(int axis) {
  const auto& kids = rectChildren();
  int n = static_cast<int>(kids.size());
  if (axis == 0) {
    for (RectTransform* c : kids) SetChildAlongAxis(*c, 0, 0, cellSize.x);  // width now, place in the vertical half
    return;
  }
  if (n == 0) return;
  Rect r = rectTransform().rect();
  int k = std::max(1, constraintCount);
  int cx = 1, cy = 1;
  if (constraint == Constraint::FixedColumnCount) { cx = k; cy = (n + cx - 1) / cx; }
  else if (constraint == Constraint::FixedRowCount) { cy = k; cx = (n + cy - 1) / cy; }
  else {
    cx = CellsThatFit(r.width - padding.horizontal(), cellSize.x, spacing.x);
    cy = CellsThatFit(r.height - padding.vertical(), cellSize.y, spacing.y);
  }
  int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMain, ax, ay;
  if (startAxis == Axis::Horizontal) {
    perMain = cx;
    // Alignment counts the cells in use: 2 children in a row with room for 5 are aligned as a
    // block of 2.
    ax = std::clamp(cx, 1, n);
    ay = std::clamp(cy, 1, (n + perMain - 1) / perMain);
  } else {
    perMain = cy;
    ay = std::clamp(cy, 1, n);
    ax = std::clamp(cx, 1, (n + perMain - 1) / perMain);
  }
  float sx = StartOffset(0, ax * cellSize.x + (ax - 1) * spacing.x);
  float sy = StartOffset(1, ay * cellSize.y + (ay - 1) * spacing.y);
  for (int i = 0; i < n; ++i) {
    int px = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
    int py = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
    if (cornerX == 1) px = ax - 1 - px;
    if (cornerY == 1) py = ay - 1 - py;
    SetChildAlongAxis(*kids[i], 0, sx + (cellSize.x + spacing.x) * px, cellSize.x);
    SetChildAlongAxis(*kids[i], 1, sy + (cellSize.y + spacing.y) * py, cellSize.y);
  }
}

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  rt->SetSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? layout::MinSize(*rt, axis) : layout::PreferredSize(*rt, axis));
}

namespace {
struct Node {
  engine::GameObject* object;
  std::vector<ILayoutElement*> elements;
  std::vector<ILayoutController*> controllers;  // fitters first, then groups
};

// Lists parents before children. An inactive object, or one without a RectTransform, ends the walk
// there, so its descendants stay out of the pass too.
void Collect(engine::GameObject& g, std::vector<Node>& out) {
  if (!g.activeInHierarchy()) return;
  auto* rt = g.GetComponent<RectTransform>();
  if (!rt) return;
  Node n{&g, {}, {}};
  const UiParts& parts = rt->parts();
  for (auto [e, owner] : parts.elements)
    if (owner->isActiveAndEnabled()) n.elements.push_back(e);
  for (auto [c, owner] : parts.controllers)
    if (owner->isActiveAndEnabled()) n.controllers.push_back(c);
  out.push_back(std::move(n));
  engine::Transform& t = g.transform();
  for (int i = 0; i < t.childCount(); ++i) Collect(t.GetChild(i)->gameObject(), out);
}
}  // namespace

// Widths are placed before heights are computed because a height may depend on a width, as the
// grid's row count does. The backward walk lets a parent use its children's results; the forward
// walk gives a child its parent's new size.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  std::vector<Node> nodes;
  Collect(root.gameObject(), nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    for (ILayoutElement* e : it->elements) e->CalculateLayoutInputHorizontal();
  for (Node& n : nodes)
    for (ILayoutController* c : n.controllers) c->SetLayoutHorizontal();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    for (ILayoutElement* e : it->elements) e->CalculateLayoutInputVertical();
  for (Node& n : nodes)
    for (ILayoutController* c : n.controllers) c->SetLayoutVertical();
}

}  // namespace platform::ui
