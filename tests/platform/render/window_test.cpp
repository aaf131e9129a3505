#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/renderer.h"
#include "tests/platform/render/render_fixture.h"

namespace {

using platform::Color;
using namespace platform::ui;
namespace render = platform::render;
namespace engine = platform::engine;
using mtd::test::BuildRenderFixture;
using mtd::test::PixelAt;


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
    render::WindowOptions o;
    o.width = 240;
    o.height = 200;
    o.vsync = false;
    render::WindowRenderer r(runtime, o);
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

}  // namespace
