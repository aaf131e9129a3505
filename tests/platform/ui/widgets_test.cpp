/*
 * Checks how scroll views, page strips, toggles, sliders and input fields respond to input and to
 * direct calls. Each test builds the widget in its own UiWorld, sends drags, taps, wheel steps or
 * typed text through the driver, and compares the widget's state with what its listeners recorded.
 * Pointer positions are screen coordinates worked out from a view centred at (540, 960), so a 400
 * wide view spans x 340 to 740 and moving a widget means changing them. MakeList supplies the list
 * that the scroll tests share as a starting shape.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Vector2;
using namespace platform::ui;
using mtd::test::UiWorld;

// A 400 x 400 vertical view over a 400 x 4000 list anchored at its top.
struct List {
  // Both pointers refer to components on objects in the UiWorld, so a List must not be used after
  // that world is gone.
  ScrollRect* scroll;
  RectTransform* content;
};
List MakeList(UiWorld& w, RectTransform* parent = nullptr, const std::string& name = "List") {
  auto* g = w.Add(name, {400, 400}, {}, parent);
  g->AddComponent<Image>()->SetColor({0.2f, 0.2f, 0.2f, 1});
  g->AddComponent<Mask>();
  auto* scroll = g->AddComponent<ScrollRect>();
  auto* c = w.Add("Content", {0, 4000}, {}, &Rt(*g));
  // The horizontal anchors span the parent, so a width delta of 0 makes the content as wide as the
  // view.
  Rt(*c).SetAnchors({0, 1}, {1, 1});
  // With pivot and anchor both at the top, anchoredPosition y grows as the list is scrolled
  // further down.
  Rt(*c).SetPivot({0.5f, 1});
  scroll->content = &Rt(*c);
  scroll->horizontal = false;
  return {scroll, &Rt(*c)};
}

TEST(ScrollRect, InertiaDeceleratesByTheRatePerSecond) {
  struct Case {
    float rate;
    float minDistance, maxDistance, velocityAfter;
  } cases[] = {
      {1.0f, 995, 1005, 1000},   // no deceleration: the full second at 1000
      {0.06f, 320, 340, 60},     // 1000 * (1 - 0.06) / ln(1 / 0.06) = 334.6 in continuous time
  };
  for (const Case& c : cases) {
    UiWorld w;
    List l = MakeList(w);
    // No edge can stop or pull the content, so the distance depends on velocity and rate alone.
    l.scroll->movementType = ScrollRect::MovementType::Unrestricted;
    l.scroll->decelerationRate = c.rate;
    // One frame settles the list before the start position is read.
    w.driver->Step();
    float start = l.content->anchoredPosition().y;
    l.scroll->SetVelocity({0, 1000});
    w.driver->Step(60);
    // The bounds form a range because sixty discrete steps do not sum to exactly the continuous
    // integral.
    float moved = l.content->anchoredPosition().y - start;
    EXPECT_GE(moved, c.minDistance) << c.rate;
    EXPECT_LE(moved, c.maxDistance) << c.rate;
    // After one second the velocity is multiplied by the rate once: 1000 * 0.06 = 60. The
    // tolerance is 3 percent of that.
    EXPECT_NEAR(l.scroll->velocity().y, c.velocityAfter, c.velocityAfter * 0.03f) << c.rate;
  }
}

TEST(ScrollRect, AReleasedDragKeepsMovingAndReportsItsPosition) {
  UiWorld w;
  List l = MakeList(w);
  std::vector<Vector2> reported;
  l.scroll->onValueChanged.AddListener([&](Vector2 p) { reported.push_back(p); });
  w.driver->Step();
  EXPECT_NEAR(l.scroll->normalizedPosition().y, 1, 1e-3f);  // at the top
  w.driver->DragAt({540, 900}, {540, 1200}, 6);              // flick up
  float released = l.content->anchoredPosition().y;
  // The drag covers 300 units in six moves, so the release leaves a clear upward velocity.
  EXPECT_GT(l.scroll->velocity().y, 100);
  w.driver->Step(10);
  EXPECT_GT(l.content->anchoredPosition().y, released);
  ASSERT_FALSE(reported.empty());
  EXPECT_LT(reported.back().y, 1);
  // The last report must match the current position, so events continue while the list coasts and
  // not just during the drag.
  EXPECT_NEAR(reported.back().y, l.scroll->normalizedPosition().y, 1e-4f);
}

TEST(ScrollRect, TheWheelScrollsTheViewUnderThePointer) {
  UiWorld w;
  List l = MakeList(w);
  l.scroll->movementType = ScrollRect::MovementType::Clamped;
  l.scroll->scrollSensitivity = 40;
  w.driver->Step();
  float top = l.content->anchoredPosition().y;
  // Three notches times a sensitivity of 40 move the content by 120.
  w.driver->ScrollAt({540, 960}, {0, -3});  // wheel down: further down the list
  EXPECT_NEAR(l.content->anchoredPosition().y, top + 120, 1e-3f);
  // Ten notches ask for 400 but only 120 are left, so the clamped type has to stop at the top.
  w.driver->ScrollAt({540, 960}, {0, 10});  // back up, stopped at the top
  EXPECT_NEAR(l.content->anchoredPosition().y, top, 1e-3f);
  w.driver->ScrollAt({20, 20}, {0, -3});  // not over the view
  EXPECT_NEAR(l.content->anchoredPosition().y, top, 1e-3f);
}

TEST(ScrollRect, ElasticRunsPastTheEdgeAndSpringsBackWhereClampedStops) {
  for (auto type : {ScrollRect::MovementType::Elastic, ScrollRect::MovementType::Clamped}) {
    UiWorld w;
    List l = MakeList(w);
    l.scroll->movementType = type;
    w.driver->Step();
    float top = l.content->anchoredPosition().y;
    auto& d = *w.driver;
    d.Down({540, 1000});
    // A frame runs after the press and after each move, so the drag is seen as a series of steps
    // instead of one jump.
    d.Step();
    for (int i = 1; i <= 6; ++i) {
      d.Move({540, 1000.0f - 50 * i});  // pull down past the top edge
      d.Step();
    }
    float pulled = l.content->anchoredPosition().y - top;
    // Both types get the same 300 units of pull from the top edge, where there is nothing further
    // to scroll to.
    if (type == ScrollRect::MovementType::Clamped) {
      EXPECT_NEAR(pulled, 0, 1e-3f);
    } else {
      EXPECT_LT(pulled, -20);
      EXPECT_GT(pulled, -300);  // rubber: less than the finger moved
    }
    // The release is at the last drag point, 1000 - 50 * 6 = 700, so lifting the finger adds no
    // movement.
    d.Up({540, 700});
    // One second is allowed for the spring to bring the elastic content back. The clamped content
    // never left.
    d.Step(60);
    EXPECT_NEAR(l.content->anchoredPosition().y, top, 1.0f);
  }
}

TEST(ScrollRect, ACrossDragGoesToTheParentStrip) {
  UiWorld w;
  auto* stripObject = w.Add("Pages", {400, 400});
  stripObject->AddComponent<Image>();
  auto* strip = stripObject->AddComponent<PageStrip>();
  auto* pages = w.Add("Content", {1200, 400}, {}, &Rt(*stripObject));
  Rt(*pages).SetPivot({0, 0.5f});
  Rt(*pages).SetAnchors({0, 0.5f}, {0, 0.5f});
  Rt(*pages).SetAnchoredPosition({-200, 0});  // page 0 fills the view
  strip->content = &Rt(*pages);
  for (int i = 0; i < 3; ++i) {
    auto* page = w.Add("Page" + std::to_string(i), {400, 400}, {}, &Rt(*pages));
    Rt(*page).SetAnchors({0, 0.5f}, {0, 0.5f});
    // The page's centre is placed from the content's left edge, so page 1 at 600 covers 400 to 800
    // and the pages touch without gaps.
    Rt(*page).SetAnchoredPosition({200.0f + 400 * i, 0});
  }
  // The inner list sits inside page 0, so a drag starts on both scroll areas and its direction has
  // to decide which one moves. The path depends on the object names given above.
  List inner = MakeList(w, &Rt(*w.driver->Find("Canvas/Pages/Content/Page0")), "Inner");
  inner.scroll->passCrossDragsToParent = true;
  inner.scroll->movementType = ScrollRect::MovementType::Clamped;
  // Without inertia the list stays where the drag left it, so its position can be compared after
  // the page turn.
  inner.scroll->inertia = false;
  std::vector<int> changes;
  strip->onPageChanged.AddListener([&](int p) { changes.push_back(p); });
  w.driver->Step();

  float innerTop = inner.content->anchoredPosition().y;
  w.driver->DragAt({540, 900}, {540, 1100}, 5);  // along the list: the list scrolls
  EXPECT_GT(inner.content->anchoredPosition().y, innerTop + 100);
  w.driver->Step(30);
  EXPECT_EQ(strip->currentPage(), 0);

  float listAfter = inner.content->anchoredPosition().y;
  // The pointer moves 300 units to the left and not at all vertically, so the list passes the drag
  // on and must keep its own position.
  w.driver->DragAt({700, 960}, {400, 960}, 10);  // across: the strip turns the page
  w.driver->Step(30);
  EXPECT_EQ(strip->currentPage(), 1);
  EXPECT_EQ(changes, std::vector<int>{1});
  // The content is 800 wider than the view, and page 1 is 400 along: 400 / 800 = 0.5.
  EXPECT_NEAR(strip->normalizedPosition().x, 0.5f, 1e-3f);
  EXPECT_NEAR(inner.content->anchoredPosition().y, listAfter, 1.0f);

  // A short slow drag snaps back; GoToPage jumps.
  w.driver->DragAt({600, 960}, {560, 960}, 20);
  w.driver->Step(30);
  EXPECT_EQ(strip->currentPage(), 1);
  // Passing false skips the animation, so the new position is checked without running a frame.
  strip->GoToPage(2, false);
  EXPECT_NEAR(strip->normalizedPosition().x, 1, 1e-3f);
}

TEST(ScrollRect, SnapToCentresAChildWithinTheEdges) {
  UiWorld w;
  List l = MakeList(w);
  auto* group = l.content->gameObject().AddComponent<VerticalLayoutGroup>();
  group->childForceExpandWidth = true;
  std::vector<RectTransform*> rows;
  // Forty rows of 100 fill the content's height of 4000 exactly.
  for (int i = 0; i < 40; ++i) {
    auto* row = w.Add("Row" + std::to_string(i), {}, {}, l.content);
    row->AddComponent<LayoutElement>()->preferredHeight = 100;
    rows.push_back(&Rt(*row));
  }
  // The group places the rows during this frame, and SnapTo needs those positions.
  w.driver->Step();
  l.scroll->SnapTo(*rows[20]);
  RectTransform& view = Rt(l.scroll->gameObject());
  // Row 20 has its centre 2050 below the top, which asks for a scroll offset of 2050 - 200 = 1850,
  // well inside the range of 0 to 3600.
  EXPECT_NEAR(rows[20]->ScreenRect().center().y, view.ScreenRect().center().y, 0.01f);
  // Centring row 0 would need an offset of 50 - 200 = -150.
  l.scroll->SnapTo(*rows[0]);  // the top row cannot be centred: the list stops at its edge
  EXPECT_NEAR(l.scroll->normalizedPosition().y, 1, 1e-3f);
}

TEST(Toggle, AGroupKeepsOneOn) {
  UiWorld w;
  auto* groupObject = w.Add("Tabs", {600, 100});
  auto* group = groupObject->AddComponent<ToggleGroup>();
  Toggle* t[2];
  for (int i = 0; i < 2; ++i) {
    auto* g = w.Add("Tab" + std::to_string(i), {200, 100}, {-150.0f + 300 * i, 0}, &Rt(*groupObject));
    g->AddComponent<Image>();
    t[i] = g->AddComponent<Toggle>();
    t[i]->SetGroup(group);
  }
  t[0]->SetIsOn(true);
  std::vector<bool> second;
  // The listener is added after the first toggle was set, so it records just what the taps do to
  // the second one.
  t[1]->onValueChanged.AddListener([&](bool on) { second.push_back(on); });
  w.driver->Tap("Canvas/Tabs/Tab1");
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_TRUE(t[1]->isOn());
  w.driver->Tap("Canvas/Tabs/Tab1");  // the only one on stays on
  EXPECT_TRUE(t[1]->isOn());
  // With switching off allowed, the same tap that was ignored before now leaves the group with
  // none on.
  group->allowSwitchOff = true;
  w.driver->Tap("Canvas/Tabs/Tab1");
  EXPECT_FALSE(group->AnyTogglesOn());
  // The ignored tap raised no event, so three taps give two entries.
  EXPECT_EQ(second, (std::vector<bool>{true, false}));
}

TEST(Slider, FollowsThePointerAndDrivesItsFill) {
  UiWorld w;
  auto* g = w.Add("Volume", {400, 40});
  g->AddComponent<Image>();
  auto* slider = g->AddComponent<Slider>();
  auto* fill = w.Add("Fill", {}, {}, &Rt(*g));
  Rt(*fill).SetAnchors({0, 0}, {1, 1});
  // The fill has no size of its own, so its width comes from its anchors, which the slider moves.
  Rt(*fill).SetSizeDelta({0, 0});
  slider->fillRect = &Rt(*fill);
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  w.driver->TapAt({340 + 300, 960});  // three quarters along
  // 300 of 400 units along a range of 0 to 10 gives 7.5, and the fill covers the same 300 units.
  EXPECT_NEAR(slider->value(), 7.5f, 0.01f);
  EXPECT_NEAR(Rt(*fill).ScreenRect().width, 300, 0.01f);
  slider->wholeNumbers = true;
  // The drag ends 40 units from the left edge, a tenth of the width, which is 1 on this range.
  w.driver->DragAt({640, 960}, {380, 960}, 4);
  EXPECT_EQ(slider->value(), 1);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), 1);
  // A value set from code is limited to the range like one that is dragged.
  slider->SetValue(99);
  EXPECT_EQ(slider->value(), 10);
}

TEST(InputField, LimitsHoldForTypedPastedAndSetText) {
  UiWorld w;
  auto* g = w.Add("Code", {400, 80});
  g->AddComponent<Image>();
  auto* field = g->AddComponent<InputField>();
  auto* label = w.Add("Text", {400, 80}, {}, &Rt(*g));
  field->textComponent = label->AddComponent<Text>();
  auto* hint = w.Add("Placeholder", {400, 80}, {}, &Rt(*g));
  auto* hintText = hint->AddComponent<Text>();
  hintText->SetText("Enter code");
  field->placeholder = hintText;
  field->characterLimit = 6;
  field->contentType = InputField::ContentType::IntegerNumber;
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });

  w.driver->Type("123");  // not focused yet: ignored
  EXPECT_EQ(field->text(), "");
  w.driver->Tap("Canvas/Code");
  EXPECT_TRUE(field->isFocused());
  // The letters are dropped one by one and the digits around them kept, which leaves 123.
  w.driver->Type("12ab3");
  // The paste fills the three places left, 456, and the rest is discarded instead of the whole
  // paste being refused.
  w.driver->Type("4567890");  // a paste past the limit
  EXPECT_EQ(field->text(), "123456");
  w.driver->Key("Backspace");
  // The literal is split because a hex escape takes every hex digit after it, so the 9 would
  // otherwise become part of the escape.
  w.driver->Type("\xD9\xA1" "9");  // a non-ASCII digit is not a digit here
  EXPECT_EQ(field->text(), "123459");
  // The placeholder is shown for an empty field only, and text has been entered by now.
  EXPECT_FALSE(hintText->enabled());
  // Spaces are removed before the limit is applied. Cutting to six characters first would leave
  // just 9876.
  field->SetText("98 76 54 32");
  EXPECT_EQ(field->text(), "987654");

  // Standard text: one line, shown without markup, cut by code points.
  field->contentType = InputField::ContentType::Standard;
  field->characterLimit = 5;
  // The accented letter takes two bytes but counts once, so five code points keep the text up to
  // and including the first t.
  field->SetText("<b>\xC3\xA9t\xC3\xA9\nxyz");
  EXPECT_EQ(field->text(), "<b>\xC3\xA9t");
  EXPECT_EQ(field->textComponent->text(), "<b>\xC3\xA9t");
  // Rich text is off on the label, so typed markup appears as plain characters.
  EXPECT_FALSE(field->textComponent->richText());
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  // The tap lands outside the field, which loses focus and hands its final text to onEndEdit.
  w.driver->TapAt({50, 50});  // elsewhere: editing ends
  EXPECT_EQ(ended, "<b>\xC3\xA9t");
  EXPECT_FALSE(changes.empty());
}

}  // namespace
