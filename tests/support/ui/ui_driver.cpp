/*
 * Drives the UI with pointer, scroll and key input and reads back what its widgets show. A widget
 * is named by a path of object names from a root; Find resolves it, State reads it, and the path
 * gestures act at its centre. Taps, holds and drags are built from Down, Move and Up with runtime
 * steps between them, so that press and release fall in different frames. Down, Move and Up alone
 * do not step, so a test using them calls Step itself.
 */
#include "tests/support/ui/ui_driver.h"

#include "platform/engine/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace mtd::test {

using platform::Vector2;
namespace engine = platform::engine;
namespace ui = platform::ui;

UiDriver::UiDriver(engine::Runtime& runtime, float frameSeconds)
    : runtime_(runtime), events_(ui::EventSystem::Install(runtime)), frame_(frameSeconds) {}

engine::GameObject* UiDriver::Find(std::string_view path) const {
  engine::Runtime::Scope scope(runtime_);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (ui::RectTransform* rt : engine::Object::FindObjectsOfType<ui::RectTransform>()) {
    // Roots sharing a name are tried in turn until the rest of the path is found under one.
    if (rt->transform().parent() || rt->gameObject().name != head) continue;
    engine::Transform* at = &rt->transform();
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    while (at && !rest.empty()) {
      size_t s = rest.find('/');
      std::string_view name = rest.substr(0, s);
      engine::Transform* next = nullptr;
      // The first child of that name is taken, with no going back: of two children called Row,
      // only the first is searched.
      for (int i = 0; i < at->childCount() && !next; ++i)
        if (at->GetChild(i)->gameObject().name == name) next = at->GetChild(i);
      at = next;
      rest = s == std::string_view::npos ? std::string_view{} : rest.substr(s + 1);
    }
    if (at) return &at->gameObject();
  }
  return nullptr;
}

std::optional<WidgetState> UiDriver::State(std::string_view path) const {
  engine::GameObject* g = Find(path);
  if (!g) return std::nullopt;
  engine::Runtime::Scope scope(runtime_);
  ui::Canvas::ForceUpdateCanvases();
  WidgetState s;
  s.active = g->activeInHierarchy();
  // The object's own Text wins; without one, a Text below it is used, so a button's path can give
  // its label.
  if (auto* t = g->GetComponent<ui::Text>()) s.text = t->text();
  else if (auto* ct = g->GetComponentInChildren<ui::Text>(true)) s.text = ct->text();
  if (auto* sel = g->GetComponent<ui::Selectable>()) s.interactable = sel->IsInteractable();
  if (auto* img = g->GetComponent<ui::Image>()) s.sprite = img->sprite();
  if (auto* gr = g->GetComponent<ui::Graphic>()) {
    s.colour = gr->drawColor();
    s.material = gr->sharedMaterial() ? gr->sharedMaterial()->name : "";
  }
  if (auto* rt = g->GetComponent<ui::RectTransform>()) s.screenRect = rt->ScreenRect();
  return s;
}

void UiDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) runtime_.Step(frame_);
}

Vector2 UiDriver::CentreOf(std::string_view path) const {
  auto s = State(path);
  return s ? s->screenRect.center() : Vector2{-1, -1};
}

void UiDriver::Down(Vector2 p, int id) { events_.PointerDown(id, p); }
void UiDriver::Move(Vector2 p, int id) { events_.PointerMove(id, p); }
void UiDriver::Up(Vector2 p, int id) { events_.PointerUp(id, p); }

bool UiDriver::Tap(std::string_view path) {
  // Checked first because CentreOf gives (-1, -1) for a missing path, which would be tapped like a
  // real point.
  if (!Find(path)) return false;
  TapAt(CentreOf(path));
  return true;
}

void UiDriver::TapAt(Vector2 p, int id) {
  Down(p, id);
  Step();
  Up(p, id);
  Step();
}

void UiDriver::HoldAt(Vector2 p, float seconds, int id) {
  Down(p, id);
  Step();
  // With 0.25-second frames, holding for 1 second runs four steps here, after the one that follows
  // the press.
  for (float t = 0; t < seconds; t += frame_) Step();
  Up(p, id);
  Step();
}

void UiDriver::DragAt(Vector2 from, Vector2 to, int steps, int id) {
  Down(from, id);
  Step();
  steps = std::max(1, steps);
  // Starts at 1 so that the last move lands on `to` before the release: four steps move to 25, 50,
  // 75 and 100 percent of the way.
  for (int i = 1; i <= steps; ++i) {
    Move(Vector2::LerpUnclamped(from, to, static_cast<float>(i) / steps), id);
    Step();
  }
  Up(to, id);
  Step();
}

bool UiDriver::Drag(std::string_view path, Vector2 by, int steps) {
  if (!Find(path)) return false;
  // Read once, so the drag keeps its planned line even if the widget moves with the pointer.
  Vector2 c = CentreOf(path);
  DragAt(c, c + by, steps);
  return true;
}

void UiDriver::ScrollAt(Vector2 p, Vector2 delta) {
  events_.Scroll(p, delta);
  Step();
}

bool UiDriver::Scroll(std::string_view path, Vector2 delta) {
  if (!Find(path)) return false;
  ScrollAt(CentreOf(path), delta);
  return true;
}

void UiDriver::Type(std::string text) {
  events_.TypeText(std::move(text));
  Step();
}
void UiDriver::Key(std::string key) {
  events_.KeyPress(std::move(key));
  Step();
}

}  // namespace mtd::test
