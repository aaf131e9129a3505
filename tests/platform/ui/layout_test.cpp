/*
 * Checks what layout groups and size fitters do to rectangles, using small UI trees built in a
 * UiWorld. A test adds a group and its children, sets the layout fields directly, then runs a
 * frame with the driver's Step or forces a rebuild before it reads any rectangle, because the
 * expected numbers are the result of a layout pass. InGroup turns screen rectangles into
 * group-relative ones and ExpectRect compares them, so the expected values follow from padding,
 * spacing and sizes.
 */
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Vector2;
using namespace platform::ui;
using mtd::test::UiWorld;

// Rectangle relative to the group's top-left corner, y down: {x, y, w, h}.
Rect InGroup(RectTransform& group, RectTransform& child) {
  // Screen y grows upwards, so the distance from the top is the difference of the two yMax values:
  // a group top at 600 and a child top at 570 give y = 30.
  Rect g = group.ScreenRect(), c = child.ScreenRect();
  return {c.x - g.x, g.yMax() - c.yMax(), c.width, c.height};
}

// The label is streamed into each check, so a failure names the child as well as the side that is
// off.
void ExpectRect(Rect r, Rect want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 0.01f) << what;
  EXPECT_NEAR(r.y, want.y, 0.01f) << what;
  EXPECT_NEAR(r.width, want.width, 0.01f) << what;
  EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

// A value of -1 leaves a size unspecified, so by default the child asks for no share of the
// surplus width.
LayoutElement* Element(platform::engine::GameObject* g, float prefW, float prefH, float flexW = -1) {
  auto* e = g->AddComponent<LayoutElement>();
  e->preferredWidth = prefW;
  e->preferredHeight = prefH;
  e->flexibleWidth = flexW;
  return e;
}

TEST(LayoutGroups, VerticalWithPaddingSpacingIgnoredElementAndFitter) {
  UiWorld w;
  auto* g = w.Add("List", {400, 600});
  auto* group = g->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 20, 30, 40};  // left, right, top, bottom
  group->spacing = 5;
  group->childForceExpandWidth = true;
  RectTransform& list = Rt(*g);
  RectTransform& a = Rt(*w.Add("A", {}, {}, &list));
  RectTransform& ignored = Rt(*w.Add("Ignored", {77, 77}, {3, 4}, &list));
  RectTransform& b = Rt(*w.Add("B", {}, {}, &list));
  RectTransform& hidden = Rt(*w.Add("Hidden", {}, {}, &list));
  Element(&a.gameObject(), 120, 100);
  // If this child took a slot between A and B, B would start at 30 + 100 + 5 + 50 + 5 = 190
  // instead of 135.
  Element(&ignored.gameObject(), 50, 50)->ignoreLayout = true;
  Element(&b.gameObject(), 60, 50);
  Element(&hidden.gameObject(), 60, 500);
  // An inactive child must not count. With its 500 and one more gap the fitted height below would
  // be 730 instead of 225.
  hidden.gameObject().SetActive(false);
  w.driver->Step();
  // Forced expansion overrides the preferred width of 120: 400 - 10 - 20 = 370.
  ExpectRect(InGroup(list, a), {10, 30, 370, 100}, "A");
  ExpectRect(InGroup(list, b), {10, 135, 370, 50}, "B");
  EXPECT_NEAR(ignored.sizeDelta().x, 77, 0.01f);  // left alone
  // The group arranges its children but leaves its own height at 600 until a fitter is added.
  EXPECT_NEAR(list.size().y, 600, 0.01f);

  auto* fitter = g->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  w.driver->Step();
  EXPECT_NEAR(list.size().y, 30 + 100 + 5 + 50 + 40, 0.01f);
  ExpectRect(InGroup(list, b), {10, 135, 370, 50}, "B after fit");
}

TEST(LayoutGroups, HorizontalGivesTheSurplusToFlexibleChildrenAndAligns) {
  UiWorld w;
  auto* g = w.Add("Row", {600, 100});
  auto* group = g->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  // The children keep their own heights of 40 and 60, so the middle alignment shows as (100 - 40)
  // / 2 = 30 and (100 - 60) / 2 = 20.
  group->childControlHeight = false;
  group->childAlignment = TextAnchor::MiddleCenter;
  RectTransform& row = Rt(*g);
  RectTransform& fixed = Rt(*w.Add("Fixed", {0, 40}, {}, &row));
  RectTransform& flex = Rt(*w.Add("Flex", {0, 60}, {}, &row));
  Element(&fixed.gameObject(), 100, -1);
  Element(&flex.gameObject(), 100, -1, 1);
  w.driver->Step();
  ExpectRect(InGroup(row, fixed), {0, 30, 100, 40}, "fixed");
  // Preferred widths and the gap use 210 of 600, and the one flexible child takes the other 390:
  // 100 + 390 = 490.
  ExpectRect(InGroup(row, flex), {110, 20, 490, 60}, "flexible");

  // Without flexible children the block is centred.
  flex.gameObject().GetComponent<LayoutElement>()->flexibleWidth = -1;
  w.driver->Step();
  // The block is still 210 wide, so it starts at (600 - 210) / 2 = 195.
  ExpectRect(InGroup(row, fixed), {195, 30, 100, 40}, "centred fixed");
}

TEST(LayoutGroups, GridWithFixedColumnsFillsRowsFromTheCorner) {
  UiWorld w;
  auto* g = w.Add("Grid", {400, 400});
  auto* grid = g->AddComponent<GridLayoutGroup>();
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  grid->padding = {5, 0, 7, 0};
  RectTransform& rt = Rt(*g);
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&Rt(*w.Add("Cell" + std::to_string(i), {}, {}, &rt)));
  auto* fitter = g->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  w.driver->Step();
  ExpectRect(InGroup(rt, *cells[0]), {5, 7, 100, 50}, "0");
  // Column 2 starts at 5 + 2 * (100 + 10) = 225. Cell 4 is column 1 of row 1, at 5 + 110 = 115 and
  // 7 + 50 + 20 = 77.
  ExpectRect(InGroup(rt, *cells[2]), {225, 7, 100, 50}, "2");
  ExpectRect(InGroup(rt, *cells[4]), {115, 77, 100, 50}, "4");
  EXPECT_NEAR(rt.size().x, 5 + 3 * 100 + 2 * 10, 0.01f);
  // Five cells in three columns need two rows, and the half-filled second row counts in full.
  EXPECT_NEAR(rt.size().y, 7 + 2 * 50 + 20, 0.01f);

  // A flexible grid of empty cells lays out without dividing by zero.
  grid->constraint = GridLayoutGroup::Constraint::Flexible;
  grid->cellSize = {0, 0};
  grid->spacing = {0, 0};
  w.driver->Step();
  ExpectRect(InGroup(rt, *cells[4]), {5, 7, 0, 0}, "empty cell");
}

// A custom group: stacks children diagonally, each the size of the first.
class Diagonal final : public LayoutGroup {
 public:
  // No sizes are gathered, since both Set methods below work from fixed offsets and sizes.
  void CalculateLayoutInputVertical() override {}
  void SetLayoutHorizontal() override {
    // Axis 0 is horizontal and axis 1 vertical. Child i starts at 30 * i and is 30 wide.
    for (size_t i = 0; i < rectChildren().size(); ++i) SetChildAlongAxis(*rectChildren()[i], 0, 30.0f * i, 30);
  }
  void SetLayoutVertical() override {
    for (size_t i = 0; i < rectChildren().size(); ++i) SetChildAlongAxis(*rectChildren()[i], 1, 20.0f * i, 20);
  }
};

TEST(LayoutGroups, CustomGroupsRunInBothHalvesAndForcedRebuildsApplyAtOnce) {
  UiWorld w;
  auto* g = w.Add("Diag", {300, 300});
  g->AddComponent<Diagonal>();
  RectTransform& rt = Rt(*g);
  RectTransform& c1 = Rt(*w.Add("C1", {}, {}, &rt));
  RectTransform& c2 = Rt(*w.Add("C2", {}, {}, &rt));
  // No Step runs in this test, so the positions below can only come from the forced rebuild.
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  ExpectRect(InGroup(rt, c1), {0, 0, 30, 20}, "c1");
  ExpectRect(InGroup(rt, c2), {30, 20, 30, 20}, "c2");
}

TEST(LayoutGroups, TextReportsItsMeasuredSizeToAFitter) {
  UiWorld w;
  auto* g = w.Add("Label", {10, 10});
  auto* text = g->AddComponent<Text>();
  text->SetText("Summon");
  text->SetFontSize(40);
  auto* fitter = g->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  w.driver->Step();
  FontMetrics& fm = UiSystem::Of(w.runtime).fonts();
  float width = fm.Width({}, 40, "Summon");
  EXPECT_GT(width, 100);  // real glyph advances, not a stand-in
  EXPECT_NEAR(Rt(*g).size().x, width, 0.01f);
  EXPECT_NEAR(Rt(*g).size().y, fm.LineHeight({}, 40), 0.01f);
  // The new text has to reach the fitter on the next frame without the test asking for a rebuild.
  text->SetText("Summon Summon");
  w.driver->Step();
  EXPECT_NEAR(Rt(*g).size().x, fm.Width({}, 40, "Summon Summon"), 1.0f);  // words measured one by one
}

}  // namespace
