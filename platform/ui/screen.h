// The screen the user interface is laid out on: its size in pixels and the
// safe area (the part not covered by notches and rounded corners). The app
// sets them from its window; tests set them directly. One per Runtime.
#pragma once

#include "platform/engine/runtime.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class Screen {
 public:
  static Screen& Of(engine::Runtime& runtime) { return runtime.OwnedSlot<Screen>(); }
  // The current Runtime's screen (a Runtime must be bound).
  static Screen& Current() { return Of(*engine::Runtime::Current()); }

  int width() const { return width_; }
  int height() const { return height_; }
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  // Resizes; the safe area becomes the whole screen.
  void SetSize(int width, int height);
  // In screen pixels (origin bottom-left); clamped to the screen.
  Rect safeArea() const { return safeArea_; }
  void SetSafeArea(Rect area);
  // Dots per inch (a phone's by default; the app or a test sets the device's).
  float dpi() const { return dpi_; }
  void SetDpi(float dpi) { dpi_ = dpi; }
  // Bumped on every change so canvases know to lay out again.
  unsigned version() const { return version_; }

 private:
  int width_ = 1080;
  int height_ = 1920;
  Rect safeArea_{0, 0, 1080, 1920};
  float dpi_ = 440;
  unsigned version_ = 1;
};

}  // namespace platform::ui
