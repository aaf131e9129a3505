// The safe area's cuts in canvas units, the device class and the three
// panel fittings.
#include "menu/shell/safe_area.h"

#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

namespace ui = platform::ui;
using Device = SafeAreaManager::ENUM_Device_Type;

TEST(SafeAreaTest, TheCutsFollowTheSafeAreaInCanvasUnits) {
  struct Case {
    const char* name;
    int width, height;
    ui::Rect safe;
    float top, bottom;
  };
  // The rectangle's y counts from the bottom. The bottom cut is y and the top cut is height - (y +
  // safe height), both multiplied by 1080 / width. In the scaled case 960 - (34 + 880) = 46 pixels
  // make 92 units, and 34 pixels make 68.
  const Case cases[] = {
      {"whole screen", 1080, 1920, {0, 0, 1080, 1920}, 0, 0},
      {"top notch only", 1080, 1920, {0, 0, 1080, 1820}, 100, 0},
      {"notch and home bar", 1080, 1920, {0, 60, 1080, 1780}, 80, 60},
      // Half the reference size: a canvas unit is two pixels.
      {"scaled", 540, 960, {0, 34, 540, 880}, 92, 68},
      // Side insets are not applied.
      {"side insets", 1080, 1920, {40, 0, 1000, 1920}, 0, 0},
  };
  for (const auto& c : cases) {
    // Each case has its own world and manager, and the safe area is set before Create because the
    // cuts are read straight afterwards. Instance must then name the newest manager, not one from
    // an earlier case.
    mtd::test::UiWorld w(c.width, c.height);
    ui::Screen::Of(w.runtime).SetSafeArea(c.safe);
    auto* m = SafeAreaManager::Create(w.runtime);
    EXPECT_NEAR(m->TOP_CUT, c.top, 0.01f) << c.name;
    EXPECT_NEAR(m->BOTTOM_CUT, c.bottom, 0.01f) << c.name;
    EXPECT_EQ(m->isSafeAreaRequired, c.top != 0 || c.bottom != 0) << c.name;
    // Depends on the bottom cut alone: with a top notch only, this flag and isSafeAreaRequired are
    // both true.
    EXPECT_EQ(m->isSwitchPanelCutRequired, c.bottom == 0) << c.name;
    // The holder is the canvas less the two cuts, full width.
    const ui::Rect holder = m->holder().ScreenRect();
    EXPECT_NEAR(holder.x, 0, 0.01f) << c.name;
    EXPECT_NEAR(holder.width, c.width, 0.01f) << c.name;
    // Turns canvas units back into pixels for the holder. In the scaled case the factor is 0.5, so
    // the holder starts at 68 * 0.5 = 34 and is 960 - 160 * 0.5 = 880 high.
    const float scale = c.width / 1080.0f;
    EXPECT_NEAR(holder.y, c.bottom * scale, 0.01f) << c.name;
    EXPECT_NEAR(holder.height, c.height - (c.top + c.bottom) * scale, 0.01f) << c.name;
    EXPECT_EQ(SafeAreaManager::Instance(), m);
  }
}

TEST(SafeAreaTest, TheDeviceIsATabletOnlyAboveSixAndAHalfInchesAndBelowAnAspectOfTwo) {
  struct Case {
    int width, height;
    float dpi;
    Device device;
  };
  // The diagonal is the root of width² + height², divided by the dpi: for 2388 x 1668 about 2913 /
  // 264 = 11.03 inches. Both conditions must hold, so a large long screen and a small squarish one
  // are each a phone. The zero side checks that the aspect is not divided by it.
  const Case cases[] = {
      {2388, 1668, 264, Device::Tablet},  // about 11 inches, aspect 1.43
      {1668, 2388, 264, Device::Tablet},
      {2778, 1284, 458, Device::Phone},   // about 6.7 inches, whole-number aspect 2
      {1080, 1920, 440, Device::Phone},   // 5 inches
      {1536, 2048, 473, Device::Phone},   // tablet-shaped but 5.4 inches
      {4000, 0, 100, Device::Tablet},     // no short side: aspect 0
  };
  for (const auto& c : cases) EXPECT_EQ(DeviceTypeFor(c.width, c.height, c.dpi), c.device) << c.width << "x" << c.height;

  mtd::test::UiWorld w(2388, 1668);
  ui::Screen::Of(w.runtime).SetDpi(264);
  auto* m = SafeAreaManager::Create(w.runtime);
  EXPECT_EQ(m->deviceType, Device::Tablet);
  EXPECT_NEAR(m->DeviceDiagonalSizeInInches(), 11.03f, 0.01f);
}

// A panel of known size with an offset of (30, -40), so that a fitting which moves or resets the
// position can be told from one that leaves it alone.
struct FitWorld {
  explicit FitWorld(ui::Rect safe) {
    ui::Screen::Of(w.runtime).SetSafeArea(safe);
    manager = SafeAreaManager::Create(w.runtime);
    panel = &ui::Rt(*w.Add("Panel", {800, 1200}, {30, -40}));
  }
  mtd::test::UiWorld w;
  SafeAreaManager* manager = nullptr;
  ui::RectTransform* panel = nullptr;
};

TEST(SafeAreaTest, ABottomPanelLosesTheGapAndTheTopCutOnlyWhenAsked) {
  struct Case {
    ui::Rect safe;
    bool setSafeArea;
    float height;
  };
  // 1200 - 157 = 1043, and with a top cut of 100 also 943. Without the flag the height stays, yet
  // the anchors and pivot still move to the bottom centre, as the checks in the loop expect for
  // every case.
  const Case cases[] = {
      {{0, 0, 1080, 1920}, false, 1200},
      {{0, 0, 1080, 1920}, true, 1043},   // no cut: still the 157
      {{0, 0, 1080, 1820}, true, 943},
      {{0, 0, 1080, 1820}, false, 1200},
  };
  for (const auto& c : cases) {
    FitWorld f(c.safe);
    f.manager->SetSliderPanelSafeArea(*f.panel, c.setSafeArea);
    EXPECT_EQ(f.panel->anchorMin(), platform::Vector2(0.5f, 0));
    EXPECT_EQ(f.panel->anchorMax(), platform::Vector2(0.5f, 0));
    EXPECT_EQ(f.panel->pivot(), platform::Vector2(0.5f, 0));
    EXPECT_FLOAT_EQ(f.panel->sizeDelta().x, 800);
    EXPECT_FLOAT_EQ(f.panel->sizeDelta().y, c.height) << c.setSafeArea;
  }
}

TEST(SafeAreaTest, ATopPanelGrowsByTheTopCutAboveItsParentAndAStretchedOneFitsTheSafeArea) {
  FitWorld notched({0, 50, 1080, 1770});  // top cut 100, bottom cut 50
  notched.manager->SetTopSliderPanelSafeArea(*notched.panel, true);
  EXPECT_EQ(notched.panel->pivot(), platform::Vector2(0.5f, 1));
  // 1200 plus the top cut of 100. The position becomes (0, 1300), so the panel's offset of 30 is
  // dropped and y equals the new height.
  EXPECT_FLOAT_EQ(notched.panel->sizeDelta().y, 1300);
  EXPECT_EQ(notched.panel->anchoredPosition(), platform::Vector2(0, 1300));
  auto& stretched = ui::Rt(*notched.w.Add("Stretched"));
  stretched.Stretch(10, 0, 10, 0);  // its side insets stay
  // Fits between both cuts: 1920 - 100 - 50 = 1770 high, starting at 50. The width is 1080 less
  // the two insets of 10.
  notched.manager->SetStrecthPanelSafeArea(stretched);
  const ui::Rect r = stretched.ScreenRect();
  EXPECT_NEAR(r.y, 50, 0.01f);
  EXPECT_NEAR(r.height, 1770, 0.01f);
  EXPECT_NEAR(r.x, 10, 0.01f);
  EXPECT_NEAR(r.width, 1060, 0.01f);

  // Without cuts a top panel keeps its size and place.
  FitWorld plain({0, 0, 1080, 1920});
  plain.manager->SetTopSliderPanelSafeArea(*plain.panel, true);
  EXPECT_FLOAT_EQ(plain.panel->sizeDelta().y, 1200);
  EXPECT_EQ(plain.panel->anchoredPosition(), platform::Vector2(30, -40));
}

}  // namespace
}  // namespace menu::shell
