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


TEST(OffscreenRenderer, DrawsImagesMaterialsAndTextIntoPixels) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 240, 200);
  BuildRenderFixture();
  renderer.Render();
  auto pixels = renderer.ReadPixels();
  ASSERT_TRUE(pixels.ok()) << pixels.error().message;
  const Pixels& p = pixels.value();
  ASSERT_EQ(p.width, 240);
  Color panel = PixelAt(p, 70, 100);  // panel spans x 20..120, y 70..130
  EXPECT_NEAR(panel.r, 1, 0.02f);
  EXPECT_NEAR(panel.g, 0, 0.02f);
  Color grey = PixelAt(p, 180, 100);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, 0.587f, 0.02f);
  EXPECT_NEAR(PixelAt(p, 5, 5).r, 0, 0.02f);  // cleared to black
  Color inMask = PixelAt(p, 60, 40), pastMask = PixelAt(p, 100, 40);
  EXPECT_NEAR(inMask.r + inMask.g, 2, 0.04f) << "the bar inside its mask";
  EXPECT_NEAR(pastMask.r + pastMask.g, 0, 0.04f) << "the bar clipped outside it";
  int white = 0;
  for (int y = 140; y < 180; ++y)
    for (int x = 20; x < 220; ++x)
      if (PixelAt(p, x, y).r > 0.9f && PixelAt(p, x, y).g > 0.9f) ++white;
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
