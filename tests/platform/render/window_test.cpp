#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

using platform::Color;
using namespace platform::ui;
namespace render = platform::render;
namespace engine = platform::engine;

// A small screen: a red panel, a grey-scale green square and a white label.
void BuildFixture() {
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  auto* panel = CreateUiObject("Panel", &Rt(*root));
  Rt(*panel).SetSizeDelta({100, 60});
  Rt(*panel).SetAnchoredPosition({-50, 0});
  panel->AddComponent<Image>()->SetColor({1, 0, 0, 1});
  auto* grey = CreateUiObject("Grey", &Rt(*root));
  Rt(*grey).SetSizeDelta({40, 40});
  Rt(*grey).SetAnchoredPosition({60, 0});
  auto* greyImage = grey->AddComponent<Image>();
  greyImage->SetColor({0, 1, 0, 1});
  greyImage->SetSharedMaterial(Material::GreyScale());
  auto* label = CreateUiObject("Label", &Rt(*root));
  Rt(*label).SetSizeDelta({200, 40});
  Rt(*label).SetAnchoredPosition({0, 60});
  auto* text = label->AddComponent<Text>();
  text->SetText("<b>HELLO</b>");
  text->SetFontSize(32);
}

Color At(const Pixels& p, int x, int yFromBottom) { return UnpackColor(p.at(x, p.height - 1 - yFromBottom)); }

// Needs a display: scripts/test runs it under xvfb-run.
TEST(WindowRenderer, BuildsTheSameDrawListAsTheHeadlessOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  DrawList headless, window;
  {
    engine::Runtime runtime;
    engine::Runtime::Scope scope(runtime);
    render::HeadlessRenderer r(runtime, 240, 200);
    BuildFixture();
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
    BuildFixture();
    r.Render();
    window = r.lastDrawList();
    auto pixels = r.ReadPixels();
    ASSERT_TRUE(pixels.ok());
    EXPECT_NEAR(At(pixels.value(), 70, 100).r, 1, 0.02f);
  }
  ASSERT_EQ(headless.commands.size(), 3u);
  std::string why;
  // Sources differ (two worlds); compare everything else.
  for (auto* l : {&headless, &window})
    for (auto& c : l->commands) c.source = nullptr;
  EXPECT_TRUE(SameDrawList(headless, window, 1e-4f, &why)) << why;
}

}  // namespace
