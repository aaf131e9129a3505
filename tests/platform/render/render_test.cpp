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

TEST(OffscreenRenderer, DrawsImagesMaterialsAndTextIntoPixels) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 240, 200);
  BuildFixture();
  renderer.Render();
  auto pixels = renderer.ReadPixels();
  ASSERT_TRUE(pixels.ok()) << pixels.error().message;
  const Pixels& p = pixels.value();
  ASSERT_EQ(p.width, 240);
  Color panel = At(p, 70, 100);  // panel spans x 20..120, y 70..130
  EXPECT_NEAR(panel.r, 1, 0.02f);
  EXPECT_NEAR(panel.g, 0, 0.02f);
  Color grey = At(p, 180, 100);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, 0.587f, 0.02f);
  EXPECT_NEAR(At(p, 5, 5).r, 0, 0.02f);  // cleared to black
  int white = 0;
  for (int y = 140; y < 180; ++y)
    for (int x = 20; x < 220; ++x)
      if (At(p, x, y).r > 0.9f && At(p, x, y).g > 0.9f) ++white;
  EXPECT_GT(white, 100) << "the label's glyphs";
}

TEST(Png, SavesAndLoadsAndRefusesAnUnwritablePath) {
  Pixels p(3, 2, PackColor({0, 0, 1, 1}));
  p.at(2, 1) = PackColor({1, 0.5f, 0, 1});
  std::string path = testing::TempDir() + "/ui_png_test.png";
  ASSERT_TRUE(render::SavePng(p, path).ok());
  auto back = render::LoadPng(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().rgba, p.rgba);
  auto bad = render::SavePng(p, testing::TempDir() + "/no/such/folder/x.png");
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("cannot write"), std::string::npos);
  EXPECT_FALSE(render::LoadPng(testing::TempDir() + "/missing.png").ok());
}

}  // namespace
