// A stepped Runtime with a headless renderer (real fonts), its event system
// and a root canvas "Canvas" scaled from the 1080 x 1920 reference: the usual
// fixture of user-interface tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/ui/ui_driver.h"

namespace mtd::test {

struct UiWorld {
  explicit UiWorld(int width = 1080, int height = 1920);
  ~UiWorld();

  // A UI object under `parent` (the canvas when null) with its size and
  // anchored position, anchored at the parent's centre.
  platform::engine::GameObject* Add(const std::string& name, platform::Vector2 size = {100, 100},
                                    platform::Vector2 position = {}, platform::ui::RectTransform* parent = nullptr);

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  std::unique_ptr<platform::render::HeadlessRenderer> renderer;
  platform::engine::GameObject* canvasObject = nullptr;
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::RectTransform* root = nullptr;
  std::unique_ptr<UiDriver> driver;
};

// A window without vsync when a display exists (`window` set), otherwise an
// offscreen renderer of that size: benchmarks measure the window's frame.
std::unique_ptr<platform::render::Renderer> WindowOrOffscreenRenderer(platform::engine::Runtime& runtime, int width,
                                                                      int height, bool& window);
// Steps and draws `frames` frames of 1/60 s, then reads the last one and
// saves it as `name` under test_support::ShotPath; none when it cannot be
// read or saved.
std::optional<platform::ui::Pixels> DrawnShot(platform::engine::Runtime& runtime, platform::render::Renderer& renderer,
                                              int frames, const std::string& name);

}  // namespace mtd::test
