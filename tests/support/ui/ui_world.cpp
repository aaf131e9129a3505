/*
 * Assembles a ready UI scene for tests and renders frames to pictures. The constructor creates the
 * renderer before the canvas and the driver last, and Add hangs objects under the canvas's root
 * rectangle unless given a parent. DrawnShot works with either kind of renderer that
 * WindowOrOffscreenRenderer returns.
 */
#include "tests/support/ui/ui_world.h"

#include <cstdlib>

#include "tests/support/source_files.h"

namespace mtd::test {

namespace ui = platform::ui;

UiWorld::UiWorld(int width, int height) {
  renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, width, height);
  canvasObject = ui::CreateUiObject("Canvas");
  canvas = canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::CanvasScaler>();
  root = &ui::Rt(*canvasObject);
  driver = std::make_unique<UiDriver>(runtime);
}

// Members go in reverse order of declaration: driver and renderer first, then scope, and runtime
// last, so the runtime outlives what was built on it.
UiWorld::~UiWorld() = default;

platform::engine::GameObject* UiWorld::Add(const std::string& name, platform::Vector2 size, platform::Vector2 position,
                                           ui::RectTransform* parent) {
  auto* g = ui::CreateUiObject(name, parent ? parent : root);
  ui::Rt(*g).SetSizeDelta(size);
  ui::Rt(*g).SetAnchoredPosition(position);
  return g;
}

std::unique_ptr<platform::render::Renderer> WindowOrOffscreenRenderer(platform::engine::Runtime& runtime, int width,
                                                                      int height, bool& window) {
  // Only the variable's presence counts, so an empty DISPLAY still leads to a window attempt.
  window = std::getenv("DISPLAY") != nullptr;
  if (window) {
    platform::render::WindowOptions o;
    o.vsync = false;
    auto w = std::make_unique<platform::render::WindowRenderer>(runtime, o);
    if (w->ok()) return w;
    // Clears the flag again, so the caller sees false whenever the offscreen renderer is returned.
    window = false;
  }
  return std::make_unique<platform::render::OffscreenRenderer>(runtime, width, height);
}

std::optional<platform::ui::Pixels> DrawnShot(platform::engine::Runtime& runtime, platform::render::Renderer& renderer,
                                              int frames, const std::string& name) {
  for (int i = 0; i < frames; ++i) {
    runtime.Step(1.0f / 60);
    renderer.Render();
  }
  auto shot = renderer.ReadPixels();
  // The order of the || matters: value() is reached only after ok() has passed.
  if (!shot.ok() || !platform::render::SavePng(shot.value(), test_support::ShotPath(name)).ok()) return std::nullopt;
  return shot.value();
}

}  // namespace mtd::test
