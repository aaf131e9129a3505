// The journeys' finger: a tap lands only where the hit test answers with the
// button meant (or, on a highlight, with the button under it), drags move over frames, the wheel reaches what takes it, and
// a step's clock counts clock time, not frames.
#include <gtest/gtest.h>

#include <string>

#include "client/client_screens.h"
#include "platform/engine/game_object.h"
#include "platform/ui/event_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_world.h"

namespace client {
namespace {

namespace ui = platform::ui;

// A button with its presses counted.
struct Counted {
  Counted(mtd::test::UiWorld& w, const std::string& name, platform::Vector2 position = {}) {
    object = w.Add(name, {200, 100}, position);
    object->AddComponent<ui::Image>();
    button = object->AddComponent<ui::Button>();
    button->onClick.AddListener([this] { ++presses; });
  }
  platform::engine::GameObject* object;
  ui::Button* button;
  int presses = 0;
};

struct DragCount : platform::engine::Behaviour, ui::IBeginDragHandler, ui::IDragHandler, ui::IEndDragHandler,
                   ui::IScrollHandler {
  void OnBeginDrag(ui::PointerEventData&) override { ++begun; }
  void OnDrag(ui::PointerEventData& d) override { moved += d.delta.x; }
  void OnEndDrag(ui::PointerEventData&) override { ++ended; }
  void OnScroll(ui::PointerEventData& d) override { wheel += d.scrollDelta.y; }
  int begun = 0, ended = 0;
  float moved = 0, wheel = 0;
};

TEST(JourneyFingerTest, ATapLandsOnlyOnTheButtonTheHitTestAnswersWith) {
  mtd::test::UiWorld w;
  Counted play(w, "Play");
  w.runtime.Step(0);
  ASSERT_TRUE(Tap("Play"));
  EXPECT_EQ(play.presses, 1);
  EXPECT_TRUE(TapRefusal().empty());

  // A panel drawn over it takes the tap: refused, nothing pressed, the cover named.
  auto* cover = w.Add("Cover", {400, 400});
  cover->AddComponent<ui::Image>();
  w.runtime.Step(0);
  EXPECT_FALSE(IsTappable("Play"));
  EXPECT_FALSE(Tap("Play"));
  EXPECT_EQ(play.presses, 1);
  EXPECT_NE(TapRefusal().find("covered by " + w.canvasObject->name + "/Cover"), std::string::npos) << TapRefusal();

  // Dim, hidden, off the screen, or not a button at all: refused with the reason.
  cover->SetActive(false);
  play.button->SetInteractable(false);
  EXPECT_FALSE(Tap("Play"));
  EXPECT_NE(TapRefusal().find("dim"), std::string::npos) << TapRefusal();
  play.button->SetInteractable(true);
  ui::Rt(*play.object).SetAnchoredPosition({0, -5000});
  w.runtime.Step(0);
  EXPECT_FALSE(Tap("Play"));
  EXPECT_NE(TapRefusal().find("off the"), std::string::npos) << TapRefusal();
  play.object->SetActive(false);
  EXPECT_FALSE(Tap("Play"));
  EXPECT_FALSE(Tap("NoSuchButton"));
  EXPECT_EQ(play.presses, 1);
}

// A highlight drawn over a control (taking no taps itself): a tap on it
// lands on the button the hit test finds under its centre, and on nothing
// when what lies there is dim, covered by a blocker, or not a button.
TEST(JourneyFingerTest, ATapOnAHighlightLandsOnTheButtonUnderItsCentre) {
  mtd::test::UiWorld w;
  Counted deck(w, "DeckButton", {300, 0});
  auto* highlight = w.Add("Highlight", {120, 120}, {300, 0});
  highlight->AddComponent<ui::Image>()->raycastTarget = false;
  w.runtime.Step(0);
  std::string landed;
  ASSERT_TRUE(TapOn("Highlight", &landed)) << TapRefusal();
  EXPECT_EQ(deck.presses, 1);
  EXPECT_EQ(landed, w.canvasObject->name + "/DeckButton");

  deck.button->SetInteractable(false);
  EXPECT_FALSE(TapOn("Highlight"));
  EXPECT_NE(TapRefusal().find("dim"), std::string::npos) << TapRefusal();
  deck.button->SetInteractable(true);
  auto* blocker = w.Add("Blocker", {2000, 2000});
  blocker->AddComponent<ui::Image>();
  w.runtime.Step(0);
  EXPECT_FALSE(TapOn("Highlight"));
  EXPECT_NE(TapRefusal().find("no button answers"), std::string::npos) << TapRefusal();
  blocker->SetActive(false);
  ui::Rt(*highlight).SetAnchoredPosition({-300, 0});
  w.runtime.Step(0);
  EXPECT_FALSE(TapOn("Highlight"));
  highlight->SetActive(false);
  EXPECT_FALSE(TapOn("Highlight"));
  EXPECT_EQ(deck.presses, 1);
}

TEST(JourneyFingerTest, DragsMoveOverFramesAndTheWheelReachesWhatTakesIt) {
  mtd::test::UiWorld w;
  auto* strip = w.Add("Strip", {800, 800});
  strip->AddComponent<ui::Image>();
  auto* count = strip->AddComponent<DragCount>();
  w.runtime.Step(0);
  ASSERT_TRUE(Drag("Strip", {-300, 0}, 4));
  EXPECT_TRUE(FingerBusy());
  EXPECT_FALSE(Drag("Strip", {300, 0})) << "one drag at a time";
  for (int frame = 0; frame < 10 && FingerBusy(); ++frame) {
    FingerFrame();
    w.runtime.Step(1.0f / 60);
  }
  w.runtime.Step(1.0f / 60);
  EXPECT_FALSE(FingerBusy());
  EXPECT_EQ(count->begun, 1);
  EXPECT_EQ(count->ended, 1);
  EXPECT_NEAR(count->moved, -300, 1);

  ASSERT_TRUE(Wheel("Strip", {0, 2}));
  w.runtime.Step(0);
  EXPECT_FLOAT_EQ(count->wheel, 2);

  // A button alone takes neither.
  Counted alone(w, "Alone", {0, 700});
  w.runtime.Step(0);
  EXPECT_FALSE(Drag("Alone", {100, 0}));
  EXPECT_FALSE(Wheel("Alone", {0, 1}));
}

TEST(JourneyFingerTest, AStepClockCountsClockTimeNotFrames) {
  mtd::test::UiWorld w;
  StepClock clock;
  clock.Start();
  EXPECT_TRUE(clock.First());
  EXPECT_FALSE(clock.First());
  // Many frames of no time are no wait at all; one long frame is.
  for (int i = 0; i < 1000; ++i) w.runtime.Step(0);
  EXPECT_TRUE(clock.Within(0.5));
  w.runtime.Step(1.0f);
  EXPECT_TRUE(clock.Past(0.5));
  clock.Start();
  EXPECT_TRUE(clock.First());
  EXPECT_TRUE(clock.Within(0.5));
}

}  // namespace
}  // namespace client
