#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "tests/platform/render/render_fixture.h"

namespace {

using platform::Color;
using namespace platform::ui;
namespace render = platform::render;
namespace engine = platform::engine;
namespace ui = platform::ui;
using mtd::test::BuildRenderFixture;
using mtd::test::PixelAt;


// A window of the fixture's size that does not wait for the display.
render::WindowOptions FixtureWindow() {
  render::WindowOptions o;
  o.width = 240;
  o.height = 200;
  o.vsync = false;
  return o;
}

// Needs a display: scripts/test runs it under xvfb-run.
TEST(WindowRenderer, BuildsTheSameDrawListAsTheHeadlessOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  DrawList headless, window;
  {
    engine::Runtime runtime;
    engine::Runtime::Scope scope(runtime);
    render::HeadlessRenderer r(runtime, 240, 200);
    BuildRenderFixture();
    r.Render();
    headless = r.lastDrawList();
  }
  {
    engine::Runtime runtime;
    engine::Runtime::Scope scope(runtime);
    render::WindowRenderer r(runtime, FixtureWindow());
    ASSERT_TRUE(r.ok()) << r.error();
    BuildRenderFixture();
    r.Render();
    window = r.lastDrawList();
    auto pixels = r.ReadPixels();
    ASSERT_TRUE(pixels.ok());
    EXPECT_NEAR(PixelAt(pixels.value(), 70, 100).r, 1, 0.02f);
  }
  ASSERT_EQ(headless.commands.size(), 4u);
  std::string why;
  // Sources differ (two worlds); compare everything else.
  for (auto* l : {&headless, &window})
    for (auto& c : l->commands) c.source = nullptr;
  EXPECT_TRUE(SameDrawList(headless, window, 1e-4f, &why)) << why;
}

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushFinger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = 3;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

// Window events become pointers in screen space (y flipped, letterbox undone):
// the mouse as pointer 0, fingers from 1; closing the window ends the pump.
TEST(WindowRenderer, TurnsMouseAndFingerEventsIntoPointers) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::WindowRenderer r(runtime, FixtureWindow());
  ASSERT_TRUE(r.ok()) << r.error();
  BuildRenderFixture();
  auto* g = ui::CreateUiObject("Button", ui::RtOf(*engine::Object::FindFirstObjectOfType<ui::Canvas>()));
  ui::Rt(*g).SetSizeDelta({60, 30});
  ui::Rt(*g).SetAnchoredPosition({60, 70});  // screen x 150..210, y 155..185: near the top
  g->AddComponent<ui::Image>();
  int clicks = 0;
  g->AddComponent<ui::Button>()->onClick.AddListener([&] { ++clicks; });
  ui::EventSystem& es = ui::EventSystem::Install(runtime);
  r.Render();
  auto frame = [&] {
    bool open = r.PumpEvents();
    runtime.Step(1.0f / 60);
    r.Render();
    return open;
  };
  PushMouse(SDL_MOUSEBUTTONDOWN, 180, 30);  // window y 30 from the top is screen y 170
  frame();
  EXPECT_TRUE(es.IsPointerOverGameObject(0));
  PushMouse(SDL_MOUSEBUTTONUP, 180, 30);
  frame();
  EXPECT_EQ(clicks, 1);
  PushMouse(SDL_MOUSEBUTTONDOWN, 180, 170);  // the bottom of the window: not the button
  frame();
  PushMouse(SDL_MOUSEBUTTONUP, 180, 170);
  frame();
  EXPECT_EQ(clicks, 1);
  PushFinger(SDL_FINGERDOWN, 0.75f, 0.15f);
  frame();
  ASSERT_EQ(es.touchCount(), 1);
  EXPECT_EQ(es.GetTouch(0).fingerId, 4);
  EXPECT_NEAR(es.GetTouch(0).position.x, 180, 0.5f);
  EXPECT_NEAR(es.GetTouch(0).position.y, 170, 0.5f);
  PushFinger(SDL_FINGERUP, 0.75f, 0.15f);
  frame();
  EXPECT_EQ(clicks, 2);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(frame());
}

}  // namespace
