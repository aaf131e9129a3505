// Test driver of the user interface on the stepped clock: finds widgets by
// path ("Canvas/SummonPanel/SummonButton": a root object's name, then child
// names; inactive objects are found too), reads their state, and taps, drags
// and scrolls at a path or a screen point, stepping the Runtime so the event
// system delivers the input as it would from the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/runtime.h"
#include "platform/ui/geometry.h"

namespace platform::ui {
class EventSystem;
}

namespace mtd::test {

struct WidgetState {
  bool active = false;        // active in the hierarchy
  std::string text;           // a Text on the object (or its first child text)
  bool interactable = false;  // a Selectable's effective interactability
  std::string sprite;         // an Image's sprite name
  std::string material;       // the graphic's material name ("" for the default)
  platform::Color colour;     // the graphic's drawn colour (colour times tint)
  platform::ui::Rect screenRect;
};

class UiDriver {
 public:
  // Installs the event system; frames are `frameSeconds` long.
  explicit UiDriver(platform::engine::Runtime& runtime, float frameSeconds = 1.0f / 60.0f);

  platform::engine::GameObject* Find(std::string_view path) const;
  // Null when the path is not there (the test then fails on its own terms).
  std::optional<WidgetState> State(std::string_view path) const;

  void Step(int frames = 1);
  // Press and release at the centre of the widget's screen rectangle; false
  // when the path is missing.
  bool Tap(std::string_view path);
  void TapAt(platform::Vector2 point, int pointerId = 0);
  // Presses, holds for `seconds`, then releases (long presses).
  void HoldAt(platform::Vector2 point, float seconds, int pointerId = 0);
  // Press at `from`, `steps` moves (a frame each) to `to`, release.
  void DragAt(platform::Vector2 from, platform::Vector2 to, int steps = 8, int pointerId = 0);
  bool Drag(std::string_view path, platform::Vector2 by, int steps = 8);
  void ScrollAt(platform::Vector2 point, platform::Vector2 delta);
  bool Scroll(std::string_view path, platform::Vector2 delta);
  // Typed text and keys for the selected object.
  void Type(std::string text);
  void Key(std::string key);

  // Raw pointer input, delivered at the next Step.
  void Down(platform::Vector2 p, int pointerId = 0);
  void Move(platform::Vector2 p, int pointerId = 0);
  void Up(platform::Vector2 p, int pointerId = 0);

  platform::Vector2 CentreOf(std::string_view path) const;
  platform::ui::EventSystem& events() const { return events_; }

 private:
  platform::engine::Runtime& runtime_;
  platform::ui::EventSystem& events_;
  float frame_;
};

}  // namespace mtd::test
