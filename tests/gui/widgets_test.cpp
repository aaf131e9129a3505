// The kit's small button: its label fitted to the button as each screen's
// look asks, and its taps reaching the button through the label.
#include "gui/widgets.h"

#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace gui::parts {
namespace {

namespace ui = platform::ui;

TEST(WidgetsTest, ASmallButtonsLabelIsFittedToTheButton) {
  struct Case {
    const char* name;
    LabelFit fit;
    platform::Vector2 size;
    float fontSize;
    platform::Vector2 labelSize;
  };
  // The inset is the total per axis, not per side: 180 x 90 less 10 and 10 gives 170 x 80. With
  // fitting on, the asked size is an upper limit: a button 90 high brings 48 down to 40.5, one 120
  // high keeps 48. A negative size stops at 0, as 12 - 20 does.
  const Case cases[] = {
      {"a fixed size over all of the button", {40}, {56, 56}, 40, {56, 56}},
      {"inset on both axes", {36, {10, 10}}, {180, 90}, 36, {170, 80}},
      {"fitted to a low button's height", {48, {10, 10}, true}, {90, 90}, 40.5f, {80, 80}},
      {"fitted, but no larger than its size", {48, {10, 10}, true}, {400, 120}, 48, {390, 110}},
      {"an inset wider than the button leaves an empty label", {60, {20, 20}}, {12, 30}, 60, {0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case, so no button of an earlier case is left under the root.
    mtd::test::UiWorld world;
    auto* button = SmallButton("Small", *world.root, "OK", {120, -40}, c.size, c.fit);
    const auto& rt = ui::Rt(button->gameObject());
    EXPECT_EQ(rt.sizeDelta(), c.size);
    EXPECT_EQ(rt.anchoredPosition(), (platform::Vector2{120, -40}));
    auto* label = button->gameObject().GetComponentInChildren<ui::Text>(true);
    // Ends the test before the null pointer would be read below.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "OK");
    EXPECT_FLOAT_EQ(label->fontSize(), c.fontSize);
    EXPECT_EQ(ui::Rt(label->gameObject()).sizeDelta(), c.labelSize);
  }
}

TEST(WidgetsTest, ATapOnASmallButtonsLabelClicksTheButton) {
  mtd::test::UiWorld world;
  int clicks = 0;
  // No inset is given, so the label covers the full 200 x 90 of the button.
  SmallButton("Small", *world.root, "A LONG LABEL", {0, 0}, {200, 90}, {60}, [&clicks] { ++clicks; });
  world.driver->Step();
  // The tap is aimed at the label, so the click arrives only if it is passed on to the button
  // above it.
  ASSERT_TRUE(world.driver->Tap("Canvas/Small/Label"));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace gui::parts
