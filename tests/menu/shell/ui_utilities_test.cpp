// The menu's interface utilities: canvas fitting, the page strip's layout
// with halves to even, scroll centring with its clamps and a content no
// larger than its view, and the press feedback of draggable buttons.
#include "menu/shell/ui_utilities.h"

#include <cmath>

#include <gtest/gtest.h>

#include "gui/screen_parts.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

namespace ui = platform::ui;

TEST(UiUtilitiesTest, TheCanvasFactorIsOneAtTheReferenceRatioAndBelowItElsewhere) {
  const float base = CanvasResize::kReferenceRatio;
  EXPECT_FLOAT_EQ(CanvasResize::Factor(base, base), 1);
  // Both bounds are strict, so this list has to stay clear of kReferenceRatio, where the factor is
  // exactly 1.
  for (float ratio : {1125.0f / 2000, 9.0f / 16, 3.0f / 4, 1125.0f / 2800, 0.3f}) {
    const float f = CanvasResize::Factor(base, ratio);
    EXPECT_LT(f, 1) << ratio;
    EXPECT_GT(f, 0) << ratio;
  }
}

TEST(UiUtilitiesTest, ThePagesLieSideBySideAtTheRoundedCanvasSize) {
  struct Case {
    float width, height;
    int w, h;
  };
  // Rounding half up would fail the first two cases: 1080.5 goes down to the even 1080 and 1919.5
  // up to the even 1920. 1080.6 is no half and simply rounds to 1081.
  const Case cases[] = {{1080.5f, 1920.5f, 1080, 1920}, {1081.5f, 1919.5f, 1082, 1920}, {1080.6f, 1920, 1081, 1920}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    mtd::test::UiWorld world;
    auto* canvas = world.Add("Menu", {c.width, c.height});
    auto* setter = canvas->AddComponent<MenuScrollCanvasSetter>();
    // The content and the pages start at wrong sizes, with the pages directly under the canvas, so
    // the checks below pass only if Apply reparents, resizes and places them.
    auto* content = &ui::Rt(*world.Add("Content", {10, 10}, {}, &ui::Rt(*canvas)));
    ui::RectTransform* pages[5];
    const char* names[] = {"Battle", "Deck", "Shop", "Events", "Social"};
    for (int i = 0; i < 5; ++i) pages[i] = &ui::Rt(*world.Add(names[i], {5, 5}, {}, &ui::Rt(*canvas)));
    setter->menuScrollerContentRect = content;
    setter->battleCanvasRect = pages[0], setter->deckCanvasRect = pages[1], setter->shopCanvasRect = pages[2];
    setter->eventsCanvasRect = pages[3], setter->socialCanvasRect = pages[4];
    setter->Apply();
    EXPECT_EQ(setter->mainCanvasRectWidth, c.w);
    EXPECT_EQ(setter->mainCanvasRectHeight, c.h);
    const auto w = static_cast<float>(c.w);
    EXPECT_FLOAT_EQ(content->sizeDelta().x, 5 * w);
    // In the order of names. A page lies opposite to the strip's slide that shows it: at width
    // 1080 the shop is at -2160, and the strip moves to +2160 to bring it into view.
    const float expected[] = {0, -w, -2 * w, w, 2 * w};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(&pages[i]->gameObject().transform().parent()->gameObject(), &content->gameObject());
      EXPECT_FLOAT_EQ(pages[i]->sizeDelta().x, w);
      EXPECT_NEAR(pages[i]->anchoredPosition().x, expected[i], 0.01f) << names[i];
    }
  }
}

// The scroll and item pointers are borrowed from objects made in the world, so they must not be
// used after it is gone.
struct ScrollWorld {
  // A 600 x 600 view over a content of `contentHeight` with one item every 200 units.
  explicit ScrollWorld(float contentHeight) {
    auto* object = world.Add("Scroll", {600, 600});
    scroll = object->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    auto& c = ui::Rt(*world.Add("Content", {600, contentHeight}, {}, &ui::Rt(*object)));
    // With anchors and pivot at the top centre, y counts down from the content's top edge: -1000
    // means 1000 units below it.
    c.SetAnchors({0.5f, 1}, {0.5f, 1});
    c.SetPivot({0.5f, 1});
    c.SetAnchoredPosition({0, 0});
    scroll->content = platform::engine::Ref<ui::RectTransform>(&c);
    // A height of 2000 gives items 0 to 9, and 600 gives 0 to 2; the tests index the last ones
    // directly.
    for (int i = 0; i * 200 < contentHeight; ++i) {
      auto& item = ui::Rt(*world.Add("Item" + std::to_string(i), {500, 180}, {}, &c));
      item.SetAnchors({0.5f, 1}, {0.5f, 1});
      item.SetAnchoredPosition({0, -100.0f - 200.0f * static_cast<float>(i)});
      items.push_back(&item);
    }
    world.driver->Step();
  }
  mtd::test::UiWorld world;
  ui::ScrollRect* scroll = nullptr;
  std::vector<ui::RectTransform*> items;
};

TEST(UiUtilitiesTest, ScrollToCenterCentresAnItemAndStopsAtTheEnds) {
  ScrollWorld w(2000);  // 1400 units of room
  // Position 1 is the top and 0 the bottom, so 0.5 scrolls 700 of the 1400 units. The view then
  // spans 700 to 1300, with its centre at 1000.
  w.scroll->SetNormalizedPosition({0, 0.5f});
  w.world.driver->Step();
  // The item at the content's centre (1000 from the top) is centred already.
  ASSERT_EQ(w.items.size(), 10u);
  const float before = w.scroll->normalizedPosition().y;
  // The regular items are centred at 900 and 1100 around here, none at 1000, so an extra one is
  // needed.
  auto& middle = ui::Rt(*w.world.Add("Middle", {500, 180}, {}, w.scroll->content.get()));
  middle.SetAnchors({0.5f, 1}, {0.5f, 1});
  middle.SetAnchoredPosition({0, -1000});
  UIExtensions::ScrollToCenter(*w.scroll, middle);
  EXPECT_NEAR(w.scroll->normalizedPosition().y, before, 1e-4f);
  // Item 0 is centred at 100, which would need an offset of 100 - 300 = -200. Item 9, at 1900,
  // would need 1600, past the 1400 available.
  UIExtensions::ScrollToCenter(*w.scroll, *w.items[0]);
  EXPECT_FLOAT_EQ(w.scroll->normalizedPosition().y, 1) << "near the top: clamped";
  UIExtensions::ScrollToCenter(*w.scroll, *w.items[9]);
  EXPECT_FLOAT_EQ(w.scroll->normalizedPosition().y, 0) << "near the bottom: clamped";
  // Axis 1 is the vertical one: 700 / 1400 = 0.5. An index that is no axis yields 0.
  EXPECT_NEAR(UIExtensions::NormalizeScrollDistance(*w.scroll, 1, 700), 0.5f, 1e-4f);
  EXPECT_EQ(UIExtensions::NormalizeScrollDistance(*w.scroll, 5, 700), 0);
}

TEST(UiUtilitiesTest, AContentAsLargeAsItsViewDoesNotMove) {
  ScrollWorld w(600);
  const float before = w.scroll->normalizedPosition().y;
  // The room is 600 - 600 = 0, so a plain division of 250 by it would not be finite.
  EXPECT_EQ(UIExtensions::NormalizeScrollDistance(*w.scroll, 1, 250), 0);
  // Item 2 is centred at 500, 200 below the view's centre, so the request does ask for a move.
  UIExtensions::ScrollToCenter(*w.scroll, *w.items[2]);
  EXPECT_FALSE(std::isnan(w.scroll->normalizedPosition().y));
  EXPECT_FLOAT_EQ(w.scroll->normalizedPosition().y, before);
  EXPECT_EQ(UIExtensions::TransformBoundsTo(nullptr, *w.scroll->content).width, 0);
}

TEST(UiUtilitiesTest, ADraggableButtonOverADisabledScrollViewIsAPlainButton) {
  ScrollWorld w(2000);
  int clicks = 0;
  auto* button = gui::parts::MakeButton("Button", *w.items[1], "GO", 0, [&] { ++clicks; });
  ui::Rt(button->gameObject()).SetSizeDelta({400, 150});
  auto* response = button->gameObject().AddComponent<ButtonResponse>();
  response->isDraggableButton = true;
  // The test never sets parentScrollRect itself; the response has to have found the view above it
  // by the end of this frame.
  w.world.driver->Step();
  ASSERT_EQ(response->parentScrollRect, w.scroll);
  ui::PointerEventData data;
  // A drag over an enabled view: passed on, and the button is not clicked.
  response->OnPointerDown(data);
  response->OnBeginDrag(data);
  // The button is off for the length of the drag, so the release cannot count as a click.
  EXPECT_FALSE(button->enabled());
  response->OnEndDrag(data);
  EXPECT_TRUE(button->enabled());
  // With the view off at the press, the press is a plain one and shrinks the button.
  w.scroll->SetEnabled(false);
  response->OnPointerDown(data);
  EXPECT_FALSE(response->isDraggableButton);
  // Time for the shrink to finish before the scale is read.
  w.world.driver->Step(12);
  EXPECT_NEAR(ui::Rt(button->gameObject()).localScale().x, 0.95f, 1e-3f);
  response->OnBeginDrag(data);
  EXPECT_TRUE(button->enabled()) << "no drag handling for this press";
  response->OnPointerUp(data);
  w.world.driver->Step(30);
  EXPECT_NEAR(ui::Rt(button->gameObject()).localScale().x, 1, 1e-3f);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace menu::shell
