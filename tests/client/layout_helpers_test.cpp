// The share bar and the grid whose last line is aligned on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "client/bar_controller.h"
#include "gui/mid_aligned_grid_layout.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/ui/ui_world.h"

namespace client {
namespace {

namespace ui = platform::ui;
using gui::MidAlignedGridLayout;

struct BarWorld {
  BarWorld() {
    auto* background = w.Add("Background", {500, 40});
    auto* fill = w.Add("Fill", {123, 40}, {}, &ui::Rt(*background));
    bar = background->AddComponent<BarController>();
    bar->_barRenderer = fill;
    bar->_barRendererTransform = &ui::Rt(*fill);
    bar->_barBackgroundrTransform = &ui::Rt(*background);
  }
  float Width() const { return bar->_barRendererTransform->sizeDelta().x; }
  mtd::test::UiWorld w;
  BarController* bar = nullptr;
};

TEST(BarControllerTest, TheFillIsTheClampedShareOfTheBackground) {
  struct Case {
    float current, max, width;
  };
  const Case cases[] = {{25, 100, 125}, {150, 100, 500}, {-5, 100, 0}, {100, 100, 500},
                        // A zero maximum is full once reached, never NaN.
                        {0, 0, 500}, {-1, 0, 0}};
  for (const auto& c : cases) {
    BarWorld b;
    b.bar->Init(c.current, c.max);
    EXPECT_FLOAT_EQ(b.Width(), c.width) << c.current << " of " << c.max;
    EXPECT_FLOAT_EQ(b.bar->_barRendererTransform->sizeDelta().y, 40);
  }
}

TEST(BarControllerTest, UpdateBarAnimatesAndFinishesARunningFillFirst) {
  BarWorld b;
  b.bar->Init(0, 100);
  EXPECT_FLOAT_EQ(b.bar->_startSize.x, 500);
  b.bar->UpdateBar(100, 100);
  b.w.driver->Step(3);
  const float midway = b.Width();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 500);
  // A new fill completes the running one at once, then animates from there.
  b.bar->UpdateBar(50, 100);
  EXPECT_FLOAT_EQ(b.Width(), 500);
  b.w.driver->Step(30);
  EXPECT_FLOAT_EQ(b.Width(), 250);
}

TEST(BarControllerTest, ANegativeMaximumIsRefusedBeforeAnythingChanges) {
  BarWorld b;
  b.bar->Init(50, 100);
  EXPECT_THROW(b.bar->UpdateBarDirectly(10, -1), std::invalid_argument);
  EXPECT_THROW(b.bar->Init(10, -1), std::invalid_argument);
  EXPECT_FLOAT_EQ(b.Width(), 250);
  EXPECT_FLOAT_EQ(b.bar->_startSize.x, 500);
  // Without a background Init keeps the zero start size; without a fill nothing moves.
  BarController* loose = b.w.Add("Loose")->AddComponent<BarController>();
  loose->Init(10, 100);
  loose->UpdateBar(10, 100);
  EXPECT_FLOAT_EQ(loose->_startSize.x, 0);
}

struct GridWorld {
  explicit GridWorld(int cells) {
    auto* holder = w.Add("Grid", {340, 400});
    grid = holder->AddComponent<MidAlignedGridLayout>();
    grid->cellSize = {100, 100};
    grid->spacing = {20, 10};
    for (int i = 0; i < cells; ++i) children.push_back(&ui::Rt(*w.Add("Cell", {10, 10}, {}, &ui::Rt(*holder))));
  }
  // Child i's top-left corner inside the grid, y down.
  platform::Vector2 At(int i) {
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(ui::Rt(grid->gameObject()));
    const auto& c = *children[i];
    return {c.anchoredPosition().x - c.sizeDelta().x * c.pivot().x,
            -(c.anchoredPosition().y + c.sizeDelta().y * (1 - c.pivot().y))};
  }
  mtd::test::UiWorld w;
  MidAlignedGridLayout* grid = nullptr;
  std::vector<ui::RectTransform*> children;
};

TEST(MidAlignedGridLayoutTest, AnIncompleteLastLineIsAlignedOnItsOwn) {
  GridWorld g(7);
  g.grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  g.grid->constraintCount = 3;
  g.grid->childAlignment = ui::TextAnchor::UpperCenter;
  // Three columns of 100 with 20 between them fill the 340 wide grid.
  const float columns[] = {0, 120, 240};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(g.At(i).x, columns[i % 3]) << i;
    EXPECT_FLOAT_EQ(g.At(i).y, 110.0f * (i / 3)) << i;
  }
  EXPECT_FLOAT_EQ(g.At(6).x, 120);  // the middle column
  EXPECT_FLOAT_EQ(g.At(6).y, 220);
  EXPECT_FLOAT_EQ(g.children[6]->sizeDelta().x, 100);

  // Left-aligned, the last line stays at the left; from the right-hand
  // corner the columns are mirrored, the last line within itself.
  g.grid->childAlignment = ui::TextAnchor::UpperLeft;
  EXPECT_FLOAT_EQ(g.At(6).x, 0);
  g.grid->startCorner = ui::GridLayoutGroup::Corner::UpperRight;
  g.grid->childAlignment = ui::TextAnchor::UpperCenter;
  EXPECT_FLOAT_EQ(g.At(0).x, 240);
  EXPECT_FLOAT_EQ(g.At(6).x, 120);
}

TEST(MidAlignedGridLayoutTest, AFullLastLineAndAVerticalStartAxisKeepThePlainGrid) {
  GridWorld g(6);
  g.grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  g.grid->constraintCount = 3;
  g.grid->childAlignment = ui::TextAnchor::UpperCenter;
  EXPECT_FLOAT_EQ(g.At(5).x, 240);
  EXPECT_FLOAT_EQ(g.At(5).y, 110);

  // Vertically: lines are columns of two rows; 5 cells leave a last column
  // of one, centred vertically within the two rows' height.
  GridWorld v(5);
  v.grid->constraint = ui::GridLayoutGroup::Constraint::FixedRowCount;
  v.grid->constraintCount = 2;
  v.grid->startAxis = ui::GridLayoutGroup::Axis::Vertical;
  v.grid->childAlignment = ui::TextAnchor::MiddleLeft;
  const float top = (400 - 210) / 2.0f;
  EXPECT_FLOAT_EQ(v.At(1).y, top + 110);
  EXPECT_FLOAT_EQ(v.At(4).x, 240);
  EXPECT_FLOAT_EQ(v.At(4).y, (400 - 100) / 2.0f);
}

}  // namespace
}  // namespace client
