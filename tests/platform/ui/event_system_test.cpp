/*
 * Drives taps, drags and touches through a small UI world and checks which object is hit, which
 * handlers run and in what order, and how a button reacts. Each test builds its own world with a
 * 1080 x 1920 screen, so {540, 960} is the centre and anything added without an offset lies under
 * it. Input goes in through the world's driver, and touch phases and pressed looks are read after
 * a step. Two small behaviours turn handler calls into something to compare: one writes names to a
 * log the test owns, the other counts drags and sums their movement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_world.h"

namespace {

using platform::Vector2;
using namespace platform::ui;
namespace engine = platform::engine;
using mtd::test::UiWorld;

// Records the events it receives as "<object>:<event>".
class Recorder final : public engine::Behaviour,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public ISelectHandler,
                       public IDeselectHandler {
 public:
  // Keeps only the pointer, so several recorders can write to one log and the order of events
  // across objects shows.
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnSelect(BaseEventData&) override { Add("select"); }
  void OnDeselect(BaseEventData&) override { Add("deselect"); }

 private:
  void Add(const char* e) { log_->push_back(gameObject().name + ":" + e); }
  std::vector<std::string>* log_;
};

// What the top raycast target is at the centre, for each way of blocking.
TEST(EventSystem, RaycastsStopAtTheTopTargetAndHonourGroupsSortingAndMasks) {
  UiWorld w;
  auto* under = w.Add("Under", {400, 400});
  under->AddComponent<Image>();
  auto* over = w.Add("Over", {400, 400});
  auto* overImage = over->AddComponent<Image>();
  EventSystem& es = w.driver->events();
  Vector2 centre{540, 960};
  // Casts anew on each call, so every check below sees the setting changed just before it, with no
  // step between. A miss gives "none" instead of reading a name through null.
  auto top = [&] {
    auto* g = es.Raycast(centre).gameObject.get();
    return g ? g->name.str() : std::string("none");
  };
  EXPECT_EQ(top(), "Over");
  // Both images cover the centre: the single raycast gives the topmost, the full one also lists
  // what lies beneath.
  EXPECT_EQ(es.RaycastAll(centre).size(), 2u);

  overImage->raycastTarget = false;
  EXPECT_EQ(top(), "Under") << "target off";
  overImage->raycastTarget = true;

  auto* group = over->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(top(), "Under") << "group that does not block";
  group->blocksRaycasts = true;
  group->alpha = 0;
  EXPECT_EQ(top(), "Over") << "an invisible group still blocks";

  // Under lifted above Over by override sorting.
  auto* lifted = under->AddComponent<Canvas>();
  // Over is still the later sibling, so only the sorting order can bring Under to the top.
  lifted->overrideSorting = true;
  lifted->sortingOrder = 1;
  EXPECT_EQ(top(), "Under") << "override sorting";
  // Under keeps its Image, but with its own canvas off it is not hit at all, rather than dropping
  // back to its place below Over.
  lifted->SetEnabled(false);
  EXPECT_EQ(top(), "Over") << "a disabled canvas takes nothing";

  // A mask clips its children's hit area.
  auto* mask = w.Add("Mask", {100, 100}, {500, 0});
  mask->AddComponent<Image>();
  mask->AddComponent<Mask>();
  // Mask is centred at x = 540 + 500 = 1040 and spans 990..1090. Inside is shifted back by 500, so
  // it is centred at 540 and spans -60..1140. The screen centre is thus within Inside but outside
  // Mask, while {1040, 960} is within both.
  auto* inside = w.Add("Inside", {1200, 400}, {-500, 0}, &Rt(*mask));  // over the centre too, outside its mask
  inside->AddComponent<Image>();
  EXPECT_EQ(top(), "Over") << "mask";
  EXPECT_EQ(es.Raycast({1040, 960}).gameObject->name, "Inside");
}

// The tooltip's closing rule: selected when enabled and again on enter and
// exit; a press elsewhere deselects it, a press on it does not.
TEST(EventSystem, SelectDeselectEnterAndExitOrder) {
  UiWorld w;
  std::vector<std::string> log;
  auto* tip = w.Add("Tip", {300, 200}, {0, 300});
  tip->AddComponent<Image>();
  tip->AddComponent<Recorder>(&log);
  auto* body = w.Add("Body", {200, 100}, {}, &Rt(*tip));
  body->AddComponent<Image>();
  auto* elsewhere = w.Add("Elsewhere", {300, 200}, {0, -300});
  elsewhere->AddComponent<Image>();
  elsewhere->AddComponent<Recorder>(&log);
  EventSystem& es = w.driver->events();
  // The select event is delivered within this call: the log is checked without a step.
  es.SetSelectedGameObject(tip);
  ASSERT_EQ(log, (std::vector<std::string>{"Tip:select"}));

  log.clear();
  // Body has no handlers of its own, so the events go up to Tip. No second select is logged,
  // because Tip is already selected and stays so.
  w.driver->TapAt(w.driver->CentreOf("Canvas/Tip/Body"));  // on the tip's child
  EXPECT_EQ(log, (std::vector<std::string>{"Tip:enter", "Tip:down", "Tip:up", "Tip:click", "Tip:exit"}));
  EXPECT_EQ(es.currentSelectedGameObject(), tip);

  log.clear();
  w.driver->TapAt(w.driver->CentreOf("Canvas/Elsewhere"));
  // The old selection is dropped before the new object hears anything. Elsewhere takes the press
  // but does not become selected, although it has a select handler, so the selection ends up null.
  EXPECT_EQ(log, (std::vector<std::string>{"Tip:deselect", "Elsewhere:enter", "Elsewhere:down", "Elsewhere:up",
                                           "Elsewhere:click", "Elsewhere:exit"}));
  EXPECT_EQ(es.currentSelectedGameObject(), nullptr);
}

TEST(Button, ListenerHandlesRemoveOneOrAllEvenDuringAClick) {
  UiWorld w;
  auto* g = w.Add("Button", {200, 100});
  g->AddComponent<Image>();
  auto* button = g->AddComponent<Button>();
  std::vector<std::string> calls;
  // Declared ahead of its listener, which captures it by reference and reads it only at click
  // time, when the handle has been assigned.
  ListenerHandle self;
  ListenerHandle a = button->onClick.AddListener([&] { calls.push_back("a"); });
  self = button->onClick.AddListener([&] {
    calls.push_back("self");
    button->onClick.RemoveListener(self);  // removes itself mid-click
  });
  // Comes right after the listener that removes itself, so it would show if that removal made the
  // click skip the next one.
  button->onClick.AddListener([&] { calls.push_back("b"); });
  w.driver->Tap("Canvas/Button");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "self", "b"}));
  calls.clear();
  EXPECT_TRUE(button->onClick.RemoveListener(a));
  // The handle is spent after the first removal; a second try reports false and changes nothing.
  EXPECT_FALSE(button->onClick.RemoveListener(a));
  w.driver->Tap("Canvas/Button");
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

  // A listener that removes all: the later ones of that click do not run.
  calls.clear();
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([&] { calls.push_back("clear"); button->onClick.RemoveAllListeners(); });
  button->onClick.AddListener([&] { calls.push_back("late"); });
  w.driver->Tap("Canvas/Button");
  // The first tap logs "clear" and empties the list, so this one finds no listener and the log
  // keeps its single entry.
  w.driver->Tap("Canvas/Button");
  EXPECT_EQ(calls, (std::vector<std::string>{"clear"}));
  EXPECT_EQ(button->onClick.listenerCount(), 0);

  // Press and release listeners; no click when not interactable.
  int presses = 0, releases = 0, clicks = 0;
  button->onPress.AddListener([&] { ++presses; });
  button->onRelease.AddListener([&] { ++releases; });
  button->onClick.AddListener([&] { ++clicks; });
  w.driver->Tap("Canvas/Button");
  button->SetInteractable(false);
  // Adds nothing to any of the three counts, so each stays at the 1 from the tap before.
  w.driver->Tap("Canvas/Button");
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(w.driver->State("Canvas/Button")->interactable);
}

TEST(Button, ShowsItsStateByTintOrSpriteSwap) {
  UiWorld w;
  auto* g = w.Add("Button", {200, 100});
  auto* image = g->AddComponent<Image>();
  image->SetSprite("btn");
  image->SetColor({0.5f, 1, 1, 1});
  auto* button = g->AddComponent<Button>();
  auto& d = *w.driver;
  d.Down({540, 960});
  d.Step();
  // The shown colour is the image's own colour times the state's tint, hence the 0.5 factor on
  // red.
  EXPECT_NEAR(d.State("Canvas/Button")->colour.r, 0.5f * button->colors.pressedColor.r, 1e-4f);
  d.Up({540, 960});
  d.Step();
  button->SetInteractable(false);
  // Read without a step: the disabled look applies at once. The image's own alpha is 1, so the
  // product is the tint's alpha itself.
  EXPECT_NEAR(d.State("Canvas/Button")->colour.a, button->colors.disabledColor.a, 1e-4f);
  EXPECT_EQ(image->color().r, 0.5f) << "the tint leaves the colour itself alone";

  button->SetInteractable(true);
  button->transition = Selectable::Transition::SpriteSwap;
  button->spriteState.pressedSprite = "btn_pressed";
  button->spriteState.disabledSprite = "btn_off";
  d.Down({540, 960});
  d.Step();
  EXPECT_EQ(d.State("Canvas/Button")->sprite, "btn_pressed");
  d.Up({540, 960});
  d.Step();
  // No sprite is named for the normal state; the image's own "btn" returns because the swap does
  // not overwrite it.
  EXPECT_EQ(d.State("Canvas/Button")->sprite, "btn");
  auto* group = g->AddComponent<CanvasGroup>();
  group->interactable = false;  // a group switches it off too
  d.Step();
  EXPECT_EQ(d.State("Canvas/Button")->sprite, "btn_off");
  EXPECT_FALSE(d.State("Canvas/Button")->interactable);
}

TEST(Button, DestroyedDuringItsOwnClickIsSafe) {
  UiWorld w;
  auto* g = w.Add("Button", {200, 100});
  g->AddComponent<Image>();
  auto* button = g->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] {
    ++clicks;
    engine::Object::Destroy(g);
  });
  // One tap fires both release and click, so the same object is asked to be destroyed twice while
  // its events are still being delivered.
  button->onRelease.AddListener([&] { engine::Object::Destroy(g); });
  w.driver->TapAt({540, 960});
  w.driver->TapAt({540, 960});  // it is gone: nothing there
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(w.driver->Find("Canvas/Button"), nullptr);
}

// Drag handlers with the threshold, and no click after a drag.
class Dragger final : public engine::Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  void OnBeginDrag(PointerEventData&) override { ++begins; }
  // Sums the steps of the drag, so the total can be compared with the distance the pointer
  // travelled.
  void OnDrag(PointerEventData& d) override { moved += d.delta; }
  void OnEndDrag(PointerEventData&) override { ++ends; }
  int begins = 0, ends = 0;
  Vector2 moved;
};

TEST(EventSystem, DragsPastTheThresholdAndTakeTheClickAway) {
  UiWorld w;
  auto* area = w.Add("Area", {800, 800});
  area->AddComponent<Image>();
  auto* dragger = area->AddComponent<Dragger>();
  // The button sits on top of Area and has no drag handler, so a press on it can end as the
  // button's click or as a drag that Area receives.
  auto* g = w.Add("Button", {200, 100}, {}, &Rt(*area));
  g->AddComponent<Image>();
  int clicks = 0;
  g->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

  // Moves about 5.4 units in all (5 across, 2 up), which still counts as a click.
  w.driver->DragAt({540, 960}, {545, 962}, 2);  // under the threshold: a tap
  EXPECT_EQ(dragger->begins, 0);
  EXPECT_EQ(clicks, 1);

  w.driver->DragAt({540, 960}, {540, 1160}, 4);
  // The tap before left both the counts and the sum at zero, so these figures belong to this drag
  // alone.
  EXPECT_EQ(dragger->begins, 1);
  EXPECT_EQ(dragger->ends, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(dragger->moved.y, 200, 0.01f);  // the move that crossed the threshold counts too
}

TEST(EventSystem, TouchesAndPressTimeOnTheStepClock) {
  UiWorld w;
  auto* g = w.Add("Hold", {400, 400});
  g->AddComponent<Image>();
  auto& d = *w.driver;
  EventSystem& es = d.events();
  d.Down({540, 960}, 0);
  // Both fingers go down before a single step, so they begin together; this one lies outside Hold,
  // which spans 340..740 by 760..1160.
  d.Down({100, 100}, 1);
  d.Step();
  ASSERT_EQ(es.touchCount(), 2);
  EXPECT_EQ(es.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(es.GetTouch(1).fingerId, 1);
  float pressedAt = es.PointerData(0)->pressTime;
  // These 30 steps and the one after the move make 31 steps of 1/60 s, the hold time expected
  // below.
  d.Step(30);
  // Moved only before the last step, so that step's delta is the whole 50 while finger 0 reads as
  // stationary.
  d.Move({100, 150}, 1);
  d.Step();
  EXPECT_EQ(es.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(es.GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_NEAR(es.GetTouch(1).deltaPosition.y, 50, 1e-3f);
  // A long press: held half a second on the Runtime's clock.
  EXPECT_NEAR(static_cast<float>(w.runtime.time().unscaledTime()) - pressedAt, 31.0f / 60.0f, 1e-3f);
  EXPECT_TRUE(es.IsPointerOverGameObject(0));
  EXPECT_FALSE(es.IsPointerOverGameObject(1));
  d.Up({540, 960}, 0);
  d.Step();
  EXPECT_EQ(es.GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is reported for one step and gone on the next, leaving only finger 1.
  d.Step();
  EXPECT_EQ(es.touchCount(), 1);
}

}  // namespace
