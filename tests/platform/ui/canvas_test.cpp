#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Vector2;
using namespace platform::ui;
using mtd::test::UiWorld;

void ExpectRect(Rect r, Rect want, const char* what) {
  EXPECT_NEAR(r.x, want.x, 0.01f) << what;
  EXPECT_NEAR(r.y, want.y, 0.01f) << what;
  EXPECT_NEAR(r.width, want.width, 0.01f) << what;
  EXPECT_NEAR(r.height, want.height, 0.01f) << what;
}

TEST(RectTransform, AnchorsPivotAndOffsetsGiveTheScreenRectangle) {
  UiWorld w;  // 1080 x 1920 at scale 1
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect want;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
      {"pivot at a corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {10, -20}, {200, 100}, {550, 840, 200, 100}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50, 1040, 1820}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 150}, {0, 1740, 1080, 150}},
  };
  for (const Case& c : cases) {
    RectTransform& rt = Rt(*w.Add(c.name));
    rt.SetAnchors(c.anchorMin, c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetAnchoredPosition(c.position);
    rt.SetSizeDelta(c.sizeDelta);
    ExpectRect(rt.ScreenRect(), c.want, c.name);
  }
  // Offsets are the corners' distances from their anchors.
  RectTransform& s = Rt(*w.Add("offsets"));
  s.SetAnchors({0, 0}, {1, 1});
  s.SetOffsetMin({10, 20});
  s.SetOffsetMax({-30, -40});
  ExpectRect(s.ScreenRect(), {10, 20, 1040, 1860}, "offsets");
}

// The tooltip's placements: body anchored at a point of its parent, pointer
// anchored at a point of the body; S = 29 is the gap the pointer fills.
TEST(RectTransform, TooltipPlacementsPutTheBodyBesideItsParent) {
  UiWorld w;
  const float S = 29, pw = 200, ph = 100;
  RectTransform& parent = Rt(*w.Add("Parent", {pw, ph}));  // 440..640 x 910..1010
  auto anchorAt = [](RectTransform& rt, Vector2 p, Vector2 offset) {
    rt.SetPivot(p);
    rt.SetAnchors(p, p);
    rt.SetAnchoredPosition(offset);
  };
  struct Case {
    const char* name;
    Vector2 bodyPoint, bodyOffset, pointerPoint, pointerOffset, pointerSize;
    Rect body, pointer;
  } cases[] = {
      // Left, Middle: the body right of the parent, the pointer on its left side.
      {"left middle", {0, 0.5f}, {pw + S, 0}, {0, 0.5f}, {-S, 0}, {45, 72}, {669, 860, 300, 200}, {640, 924, 45, 72}},
      // Top, Middle: hangs below the parent, the pointer reaching up to the parent's bottom.
      {"top middle", {0.5f, 1}, {0, -(ph + S)}, {0.5f, 1}, {0, S}, {62, 42}, {390, 681, 300, 200}, {509, 868, 62, 42}},
      // Bottom, Right: stands above the parent, the pointer down on the parent's top right.
      {"bottom right", {1, 0}, {pw, ph + S}, {1, 0}, {-pw, -S}, {80, 48}, {540, 1039, 300, 200}, {560, 1010, 80, 48}},
  };
  for (const Case& c : cases) {
    RectTransform& body = Rt(*w.Add(std::string(c.name) + " body", {300, 200}, {}, &parent));
    RectTransform& pointer = Rt(*w.Add(std::string(c.name) + " pointer", c.pointerSize, {}, &body));
    anchorAt(body, c.bodyPoint, c.bodyOffset);
    anchorAt(pointer, c.pointerPoint, c.pointerOffset);
    ExpectRect(body.ScreenRect(), c.body, c.name);
    ExpectRect(pointer.ScreenRect(), c.pointer, c.name);
  }
}

TEST(RectTransform, ScreenToLocalRoundTripsThroughScaleAndRotation) {
  UiWorld w;
  RectTransform& a = Rt(*w.Add("A", {300, 300}, {100, -50}));
  a.SetLocalRotation(30);
  a.SetLocalScale({2, 0.5f});
  RectTransform& b = Rt(*w.Add("B", {50, 80}, {40, 10}, &a));
  b.SetLocalRotation(-75);
  for (Vector2 p : {Vector2{0, 0}, Vector2{12, -7}, Vector2{-25, 40}}) {
    Vector2 back = b.ScreenToLocal(b.LocalToScreenPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  EXPECT_TRUE(b.ContainsScreenPoint(b.LocalToScreenPoint({20, 30})));
  EXPECT_FALSE(b.ContainsScreenPoint(b.LocalToScreenPoint({30, 0})));
}

TEST(RectTransform, ReparentingKeepsTheScreenPlace) {
  UiWorld w;
  RectTransform& panel = Rt(*w.Add("Panel", {400, 400}, {-200, 300}));
  panel.SetLocalScale({1.5f, 1.5f});
  RectTransform& other = Rt(*w.Add("Other", {600, 200}, {100, -400}));
  other.SetAnchors({0.2f, 0.5f}, {0.2f, 0.5f});
  RectTransform& child = Rt(*w.Add("Child", {80, 60}, {30, 40}, &panel));
  child.SetAnchors({0, 0}, {1, 0});
  child.SetSizeDelta({-100, 60});
  Vector2 before = child.LocalToScreenPoint({0, 0});
  Vector2 sizeBefore = child.size();
  child.SetParent(&other);
  Vector2 after = child.LocalToScreenPoint({0, 0});
  EXPECT_NEAR(after.x, before.x, 0.01f);
  EXPECT_NEAR(after.y, before.y, 0.01f);
  EXPECT_NEAR(child.size().x, sizeBefore.x, 0.01f);
  EXPECT_NEAR(child.size().y, sizeBefore.y, 0.01f);
  EXPECT_EQ(child.parentRect(), &other);
}

TEST(CanvasScaler, MatchesWidthOrHeightAtThreeWindowSizes) {
  struct Case {
    int width, height;
    float match, scale;
  } cases[] = {
      {540, 960, 0, 0.5f},          // same aspect: either axis gives 0.5
      {540, 960, 1, 0.5f},
      {1080, 1080, 0, 1.0f},        // square: width matched
      {1080, 1080, 1, 0.5625f},     // square: height matched
      {720, 1920, 0.5f, 0.8165f},   // narrow: the logarithmic blend of 2/3 and 1
  };
  for (const Case& c : cases) {
    UiWorld w(c.width, c.height);
    w.canvasObject->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(w.canvas->scaleFactor(), c.scale, 1e-3f) << c.width << "x" << c.height << " match " << c.match;
    // The root canvas covers the screen in canvas units.
    ExpectRect(w.root->ScreenRect(), {0, 0, float(c.width), float(c.height)}, "canvas");
    EXPECT_NEAR(w.root->size().x * c.scale, c.width, 0.01f);
  }
}

TEST(SafeAreaFitter, FollowsANotchedSafeArea) {
  UiWorld w(540, 960);
  auto* safe = w.Add("Safe");
  safe->AddComponent<SafeAreaFitter>();
  RectTransform& button = Rt(*w.Add("TopButton", {100, 50}, {0, 0}, &Rt(*safe)));
  button.SetAnchors({0.5f, 1}, {0.5f, 1});
  button.SetPivot({0.5f, 1});
  Screen::Of(w.runtime).SetSafeArea({0, 34, 540, 880});  // notch at the top, bar at the bottom
  w.driver->Step();
  ExpectRect(Rt(*safe).ScreenRect(), {0, 34, 540, 880}, "safe area");
  // Canvas units are half the pixels here: the 50-unit button is 25 px under the notch.
  ExpectRect(button.ScreenRect(), {245, 889, 50, 25}, "button");
  Screen::Of(w.runtime).SetSize(540, 960);
  w.driver->Step();
  ExpectRect(Rt(*safe).ScreenRect(), {0, 0, 540, 960}, "full screen again");
}

// The sources of the draw list's commands, in order.
std::vector<std::string> DrawOrder(UiWorld& w) {
  w.renderer->Render();
  std::vector<std::string> out;
  for (const DrawCommand& c : w.renderer->lastDrawList().commands)
    out.push_back(static_cast<const Graphic*>(c.source)->gameObject().name);
  return out;
}

TEST(Canvas, DrawsByCanvasOrderThenHierarchy) {
  UiWorld w;
  w.Add("A")->AddComponent<Image>();
  auto* b = w.Add("B");
  b->AddComponent<Image>();
  w.Add("B1", {10, 10}, {}, &Rt(*b))->AddComponent<Image>();
  w.Add("C")->AddComponent<Image>();
  // A second root canvas below the first.
  auto* back = CreateUiObject("Back");
  back->AddComponent<Canvas>()->sortingOrder = -1;
  CreateUiObject("Behind", &Rt(*back))->AddComponent<Image>();
  EXPECT_EQ(DrawOrder(w), (std::vector<std::string>{"Behind", "A", "B", "B1", "C"}));

  // B lifted over everything by override sorting; the hidden canvas of C hides it.
  auto* bc = b->AddComponent<Canvas>();
  bc->overrideSorting = true;
  bc->sortingOrder = 5;
  w.runtime.Step(0.016f);
  EXPECT_EQ(DrawOrder(w), (std::vector<std::string>{"Behind", "A", "C", "B", "B1"}));
  auto* cc = Rt(*w.driver->Find("Canvas/C")).gameObject().AddComponent<Canvas>();
  cc->SetEnabled(false);
  EXPECT_EQ(DrawOrder(w), (std::vector<std::string>{"Behind", "A", "B", "B1"}));
  back->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(DrawOrder(w), (std::vector<std::string>{"A", "B", "B1"}));
}

}  // namespace

namespace {

float CoveredArea(const DrawCommand& c) {
  float area = 0;
  for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
    Vector2 a = c.vertices[c.indices[i]].position, b = c.vertices[c.indices[i + 1]].position,
            d = c.vertices[c.indices[i + 2]].position;
    area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

TEST(Image, FillsCoverTheirShareOfTheRectangle) {
  // On a 200 x 100 rectangle; a radial fill sweeps clockwise from its origin side.
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount, area;
  } cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.3f, 6000},  {Image::FillMethod::Horizontal, 1, 0.75f, 15000},
      {Image::FillMethod::Vertical, 0, 0.5f, 10000},   {Image::FillMethod::Radial360, 0, 0.125f, 1250},
      {Image::FillMethod::Radial360, 1, 0.25f, 5000},  {Image::FillMethod::Radial360, 3, 0.5f, 10000},
      {Image::FillMethod::Radial360, 2, 1.0f, 20000},
  };
  for (const Case& c : cases) {
    UiWorld w;
    auto* img = w.Add("Bar", {200, 100})->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    w.renderer->Render();
    ASSERT_EQ(w.renderer->lastDrawList().commands.size(), 1u);
    EXPECT_NEAR(CoveredArea(w.renderer->lastDrawList().commands[0]), c.area, 1.0f)
        << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
  }
}

// A material's "_ShineLocation" draws a bright band over what the image
// shows: over a bar's filled part, moving with the value, off it beyond.
TEST(Image, TheShineLocationDrawsABandOverTheFilledPart) {
  struct Case {
    float location;
    float bandArea;   // beyond the 100 x 100 filled part
    float bandLeft;   // the band's left edge, screen units from the bar's
  } cases[] = {{0, 2000, 40}, {-1, 1000, 0}, {0.5f, 2000, 65}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    UiWorld w;
    auto* img = w.Add("Bar", {200, 100})->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->SetFillAmount(0.5f);
    img->material().SetFloat(Image::kShineProperty, c.location);
    w.renderer->Render();
    float area = 0, left = 1e9f;
    for (const DrawCommand& cmd : w.renderer->lastDrawList().commands) {
      area += CoveredArea(cmd);
      for (const auto& v : cmd.vertices)
        if (v.color.a < 1) left = std::min(left, v.position.x);
    }
    EXPECT_NEAR(area, 5000 * 2 + c.bandArea, 1.0f);
    if (c.bandArea > 0) {
      EXPECT_NEAR(left - Rt(img->gameObject()).ScreenRect().x, c.bandLeft, 1.0f);
    }
  }
}

TEST(Image, UnknownSpritesFallBackToWhiteAndNativeSizeUsesThePixels) {
  UiWorld w;
  UiSystem::Of(w.runtime).sprites().AddSprite("gem", Pixels(48, 30, PackColor({0, 1, 1, 1})));
  auto* img = w.Add("Icon", {10, 10})->AddComponent<Image>();
  img->SetSprite("../../etc/passwd");
  EXPECT_EQ(img->resolvedSprite().name, SpriteCatalog::kWhiteSprite);
  img->SetSprite("gem");
  img->SetNativeSize();
  EXPECT_EQ(Rt(img->gameObject()).size(), (Vector2{48, 30}));
  w.renderer->Render();
  EXPECT_EQ(w.renderer->lastDrawList().commands[0].texture, "gem");
}

}  // namespace
