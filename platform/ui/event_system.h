// The event system: turns pointer input (mouse and touches) into pointer,
// drag, scroll and selection events on widgets, and keeps the touches of the
// frame for code that reads them itself.
//
// The app (or a test driver) queues input; at the start of each frame (the
// EarlyFrame hook, before Update) the queue is applied in order. Hit tests
// run from the top of the draw order down: the first raycast target under
// the point takes the event and blocks what lies beneath it. Targets in a
// canvas group that does not block raycasts, outside a mask above them, or
// in a disabled canvas are skipped.
//
// A press deselects the selected object unless the press lands on it (or
// under it), sends exit/enter, then pointer down; a move past dragThreshold
// pixels begins a drag (no click follows); a release sends pointer up, click
// (when released over the pressed object), drop and end drag, then exit.
// Objects are held weakly, so a widget destroyed mid-event is skipped.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/ui/event_types.h"

namespace platform::ui {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class EventSystem {
 public:
  // The Runtime's event system, made and hooked into its frame on first call.
  static EventSystem& Install(engine::Runtime& runtime);
  static EventSystem* Find(engine::Runtime& runtime);
  static EventSystem* Current();
  ~EventSystem();

  bool enabled = true;
  // Pixels a press must move before a drag begins.
  float dragThreshold = 10;

  // Input, applied at the start of the next frame (pointer 0 is the mouse).
  void PointerDown(int pointerId, Vector2 screenPosition);
  void PointerMove(int pointerId, Vector2 screenPosition);
  void PointerUp(int pointerId, Vector2 screenPosition);
  void CancelPointer(int pointerId);
  void Scroll(Vector2 screenPosition, Vector2 delta);
  // Typed (or pasted) text for the selected object's text handler.
  void TypeText(std::string utf8);
  // Key presses ("Backspace", "Return", "Space"), for the selected input
  // field; KeyPressed tells whether one came in the frame last processed.
  void KeyPress(std::string key);
  bool KeyPressed(std::string_view key) const;
  // Applies queued input now (the frame hook calls it).
  void Process();

  // Touches of this frame, in the order they began.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  bool IsPointerOverGameObject(int pointerId) const;

  engine::GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (OnDeselect) and selects the new (OnSelect).
  void SetSelectedGameObject(engine::GameObject* object);

  // Raycast targets under the point, top first.
  std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
  // The top one (empty when nothing).
  RaycastResult Raycast(Vector2 screenPosition) const;

  // The live pointer record of a pressed pointer (null when not pressed).
  const PointerEventData* PointerData(int pointerId) const;

 private:
  struct Pending {
    enum class Kind { Down, Move, Up, Cancel, Scroll, Text, Key } kind;
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    std::string text;
  };
  explicit EventSystem(engine::Runtime& runtime);
  void Apply(const Pending& p);
  void Press(PointerEventData& data);
  void Release(PointerEventData& data, bool canceled);
  void Drag(PointerEventData& data);
  void EnterExit(PointerEventData& data, engine::GameObject* newEnter);
  void DeselectIfSelectionChanged(engine::GameObject* over);
  Touch* FindTouch(int id);
  float Now() const;

  engine::Runtime& runtime_;
  int hook_ = 0;
  std::deque<Pending> queue_;
  std::vector<std::string> pressedKeys_;
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
  };
  std::map<int, PointerState> pointers_;
  std::vector<Touch> touches_;
  engine::Ref<engine::GameObject> selected_;
  bool selecting_ = false;
};

// Text handler of input fields (the event system sends typed text and keys).
struct ITextInputHandler {
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(const std::string& utf8) = 0;
  virtual void OnKey(const std::string& key) = 0;
};

}  // namespace platform::ui
