// Automatic layout. Layout elements report minimum, preferred and flexible
// sizes; layout controllers (groups, fitters) set the rectangles of their
// children or of themselves. A pass runs in two halves, horizontal then
// vertical, each first working the sizes out from the leaves up and then
// setting rectangles from the root down, so a custom group derives from
// LayoutGroup and fills those four steps.
#pragma once

#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class RectTransform;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct ILayoutElement {
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Per axis (0 = width, 1 = height); a negative value means "not given".
  virtual float MinSize(int axis) { return -1; }
  virtual float PreferredSize(int axis) { return -1; }
  virtual float FlexibleSize(int axis) { return -1; }
  // A higher priority overrides lower ones for values it gives.
  virtual int layoutPriority() const { return 0; }
};

struct ILayoutController {
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// Sizes given by hand; ignoreLayout takes the object out of its parent group.
class LayoutElement final : public engine::Behaviour, public ILayoutElement {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;
  float MinSize(int axis) override { return axis == 0 ? minWidth : minHeight; }
  float PreferredSize(int axis) override { return axis == 0 ? preferredWidth : preferredHeight; }
  float FlexibleSize(int axis) override { return axis == 0 ? flexibleWidth : flexibleHeight; }
  int layoutPriority() const override { return priority; }
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// The combined sizes of an object from all its layout elements.
namespace layout {
float MinSize(RectTransform& rt, int axis);
float PreferredSize(RectTransform& rt, int axis);
float FlexibleSize(RectTransform& rt, int axis);
}  // namespace layout

class LayoutGroup : public engine::Behaviour, public ILayoutElement, public ILayoutController {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  float MinSize(int axis) override { return total_[axis].min; }
  float PreferredSize(int axis) override { return total_[axis].preferred; }
  float FlexibleSize(int axis) override { return total_[axis].flexible; }
  void CalculateLayoutInputHorizontal() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  RectTransform& rectTransform() const;
  // Active children with a RectTransform that do not ignore layout, in order.
  const std::vector<RectTransform*>& rectChildren() const { return children_; }
  void SetTotals(int axis, float min, float preferred, float flexible) { total_[axis] = {min, preferred, flexible}; }
  // Places a child along an axis at `pos` from the top-left inner corner
  // (down for y) with `size` (anchoring it to the top-left).
  void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  // Offset of a block of `required` size along the axis, from alignment.
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float AlignmentOnAxis(int axis) const;

 private:
  struct Totals { float min = 0, preferred = 0, flexible = 0; };
  Totals total_[2];
  std::vector<RectTransform*> children_;
  mutable engine::Ref<RectTransform> rect_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool reverseArrangement = false;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);
  bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};
class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { SetCells(0); }
  void SetLayoutVertical() override { SetCells(1); }

 private:
  void SetCells(int axis);
};

// Sizes its own rectangle to its content's minimum or preferred size.
class ContentSizeFitter final : public engine::Behaviour, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

 private:
  void Fit(int axis);
};

class LayoutRebuilder {
 public:
  // Lays out the subtree of `root` now (both axes).
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace platform::ui
