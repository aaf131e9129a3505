#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/ttf_fonts.h"
#include "platform/ui/ui_system.h"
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

// The rasteriser batches runs of one texture, skips what cannot show and
// draws opaque pixels without blending: none of it may change the picture.
// Left to right over a red panel: an opaque sprite, a half-transparent one,
// an invisible one, then the opaque sprite again in two masks side by side
// (one run of one texture in two clip rectangles).
TEST(OffscreenRenderer, BatchedRunsKeepBlendingOrderAndClips) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 300, 100);
  auto& sprites = UiSystem::Of(runtime).sprites();
  Pixels blue(4, 4), halfGreen(4, 4);
  for (auto& px : blue.rgba) px = PackColor({0, 0, 1, 1});
  for (auto& px : halfGreen.rgba) px = PackColor({0, 1, 0, 0.5f});
  sprites.AddSprite("test_blue", blue);
  sprites.AddSprite("test_half_green", halfGreen);
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  auto add = [&](const char* name, RectTransform* parent, platform::Vector2 size, platform::Vector2 at,
                 const std::string& sprite, Color c) {
    auto* go = CreateUiObject(name, parent);
    Rt(*go).SetSizeDelta(size);
    Rt(*go).SetAnchoredPosition(at);
    auto* image = go->AddComponent<Image>();
    if (!sprite.empty()) image->SetSprite(sprite);
    image->SetColor(c);
    return go;
  };
  add("Red", &Rt(*root), {300, 100}, {0, 0}, "", {1, 0, 0, 1});
  add("Blue", &Rt(*root), {40, 40}, {-120, 0}, "test_blue", {1, 1, 1, 1});
  add("Half", &Rt(*root), {40, 40}, {-70, 0}, "test_half_green", {1, 1, 1, 1});
  add("Gone", &Rt(*root), {40, 40}, {-20, 0}, "test_blue", {1, 1, 1, 0});
  for (float x : {40.0f, 100.0f}) {
    // Each mask is 20 wide; the sprite inside it is 60 wide.
    auto* mask = add("Mask", &Rt(*root), {20, 40}, {x, 0}, "", {1, 1, 1, 1});
    mask->AddComponent<Mask>()->showMaskGraphic = false;
    add("Inside", &Rt(*mask), {60, 40}, {0, 0}, "test_blue", {1, 1, 1, 1});
  }
  renderer.Render();
  // Red, blue, half green, then one per mask: the invisible sprite costs no call.
  EXPECT_EQ(renderer.lastDrawCalls(), 5);
  auto pixels = renderer.ReadPixels();
  ASSERT_TRUE(pixels.ok()) << pixels.error().message;
  const Pixels& p = pixels.value();
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
  };
  EXPECT_TRUE(near(PixelAt(p, 30, 50), {0, 0, 1, 1})) << "the opaque sprite";
  EXPECT_TRUE(near(PixelAt(p, 80, 50), {0.5f, 0.5f, 0, 1})) << "half green over red";
  EXPECT_TRUE(near(PixelAt(p, 130, 50), {1, 0, 0, 1})) << "the invisible sprite left the red";
  for (int x : {190, 250}) {
    EXPECT_TRUE(near(PixelAt(p, x, 50), {0, 0, 1, 1})) << "inside the mask at " << x;
    EXPECT_TRUE(near(PixelAt(p, x - 15, 50), {1, 0, 0, 1})) << "clipped left of the mask at " << x;
    EXPECT_TRUE(near(PixelAt(p, x + 15, 50), {1, 0, 0, 1})) << "clipped right of the mask at " << x;
  }
}

// Small images and texts share the rasteriser's atlas pages: interleaved,
// they go out as one batch, with the picture their own textures give, at a
// scale that is not a whole number of pixels per texel.
TEST(OffscreenRenderer, InterleavedSmallImagesAndTextsBatchAndKeepTheirTexels) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 300, 100);
  auto& sprites = UiSystem::Of(runtime).sprites();
  // Texel (x, y) of image k; the last texel is half transparent, so every
  // image blends like the texts between them.
  auto texel = [](int k, int x, int y) {
    return Color{x / 3.0f, y / 3.0f, k / 2.0f, x == 3 && y == 3 ? 0.5f : 1.0f};
  };
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  const float size = 46;  // 11.5 pixels a texel
  for (int k = 0; k < 3; ++k) {
    Pixels px(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) px.at(x, y) = PackColor(texel(k, x, y));
    std::string name = "test_image_" + std::to_string(k);
    sprites.AddSprite(name, px);
    auto* go = CreateUiObject(name, &Rt(*root));
    Rt(*go).SetSizeDelta({size, size});
    Rt(*go).SetAnchoredPosition({-100.0f + 100.0f * k, 0});
    go->AddComponent<Image>()->SetSprite(name);
    if (k == 2) break;
    auto* label = CreateUiObject("Label", &Rt(*root));
    Rt(*label).SetSizeDelta({50, 40});
    Rt(*label).SetAnchoredPosition({-50.0f + 100.0f * k, 0});
    auto* text = label->AddComponent<Text>();
    text->SetText(k == 0 ? "AB" : "CD");
    text->SetFontSize(20);
  }
  renderer.Render();
  EXPECT_EQ(renderer.lastDrawCalls(), 1) << "three images and two texts from one page";
  auto onPage = renderer.ReadPixels();
  ASSERT_TRUE(onPage.ok()) << onPage.error().message;
  // The same pixels again count as changed, so each image moves to its own
  // texture: the picture must not change, only the batches.
  for (int k = 0; k < 3; ++k) {
    std::string name = "test_image_" + std::to_string(k);
    sprites.AddTexture(name, sprites.FindTexture(name)->pixels);
  }
  renderer.Render();
  EXPECT_EQ(renderer.lastDrawCalls(), 5);
  auto own = renderer.ReadPixels();
  ASSERT_TRUE(own.ok());
  const Pixels& p = onPage.value();
  int differ = 0;
  for (size_t i = 0; i < p.rgba.size(); ++i) differ += p.rgba[i] != own.value().rgba[i];
  EXPECT_EQ(differ, 0);
  // And the picture is the images' texels and the texts' glyphs.
  for (int k = 0; k < 3; ++k) {
    Color c = PixelAt(p, 50 + 100 * k, 50);
    EXPECT_NEAR(c.b, k / 2.0f, 0.01f) << "image " << k;
  }
  for (int k = 0; k < 2; ++k) {
    int lit = 0;
    for (int y = 30; y < 70; ++y)
      for (int x = 75 + 100 * k; x < 125 + 100 * k; ++x) lit += PixelAt(p, x, y).r > 0.5f;
    EXPECT_GT(lit, 20) << "the glyphs of text " << k;
  }
}

// What the atlas must not take: an image whose coordinates run past its
// edge (it would show its neighbours on the page) and an image whose pixels
// changed (the new ones must show).
TEST(OffscreenRenderer, ImagesOffTheirEdgeOrChangedShowOnlyTheirOwnPixels) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 200, 100);
  auto& sprites = UiSystem::Of(runtime).sprites();
  sprites.AddSprite("test_magenta", Pixels(4, 4, PackColor({1, 0, 1, 1})));
  sprites.AddTexture("test_blue", Pixels(4, 4, PackColor({0, 0, 1, 1})));
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  auto* neighbour = CreateUiObject("Neighbour", &Rt(*root));
  Rt(*neighbour).SetSizeDelta({20, 20});
  Rt(*neighbour).SetAnchoredPosition({-80, 0});
  neighbour->AddComponent<Image>()->SetSprite("test_magenta");
  auto* raw = CreateUiObject("Raw", &Rt(*root));
  Rt(*raw).SetSizeDelta({120, 40});
  Rt(*raw).SetAnchoredPosition({20, 0});
  auto* rawImage = raw->AddComponent<RawImage>();
  rawImage->texture = "test_blue";
  rawImage->uvRect = {-1, 0, 3, 1};  // to the left and right of the image
  auto noMagentaAndBlue = [&](const char* when, bool blueShows) {
    auto pixels = renderer.ReadPixels();
    ASSERT_TRUE(pixels.ok()) << pixels.error().message;
    int magenta = 0, blue = 0;
    for (int y = 30; y < 70; ++y)
      for (int x = 40; x < 160; ++x) {
        Color c = PixelAt(pixels.value(), x, y);
        magenta += c.r > 0.5f;
        blue += c.b > 0.5f && c.r < 0.5f;
      }
    EXPECT_EQ(magenta, 0) << when;
    if (blueShows) { EXPECT_GT(blue, 0) << when; }
  };
  // (The software renderer draws nothing for coordinates past a texture's
  // edge; a GPU repeats its edge.)
  renderer.Render();
  noMagentaAndBlue("coordinates past the edge", false);
  rawImage->uvRect = {0, 0, 1, 1};
  renderer.Render();
  noMagentaAndBlue("inside the edge", true);
  sprites.AddTexture("test_blue", Pixels(4, 4, PackColor({0, 1, 0, 1})));
  renderer.Render();
  auto pixels = renderer.ReadPixels();
  ASSERT_TRUE(pixels.ok());
  Color now = PixelAt(pixels.value(), 100, 50);
  EXPECT_NEAR(now.g, 1, 0.01f) << "the changed pixels";
  EXPECT_NEAR(now.b, 0, 0.01f);
}

// Counters change every frame; their old texts leave the atlas, so the pages
// never fill and the texts keep batching.
TEST(OffscreenRenderer, ChangingTextsKeepTheirPlaceOnTheAtlas) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::OffscreenRenderer renderer(runtime, 800, 100);
  auto* root = CreateUiObject("Canvas");
  root->AddComponent<Canvas>();
  std::vector<Text*> counters;
  for (int i = 0; i < 8; ++i) {
    auto* go = CreateUiObject("Counter", &Rt(*root));
    Rt(*go).SetSizeDelta({100, 60});
    Rt(*go).SetAnchoredPosition({-350.0f + 100.0f * i, 0});
    counters.push_back(go->AddComponent<Text>());
    counters.back()->SetFontSize(40);
  }
  // 8 x 900 texts of about 100 x 48 pixels: far more than the pages hold.
  int most = 0;
  for (int frame = 0; frame < 900; ++frame) {
    for (int i = 0; i < 8; ++i) counters[static_cast<size_t>(i)]->SetText(std::to_string(frame * 8 + i));
    renderer.Render();
    most = std::max(most, renderer.lastDrawCalls());
  }
  EXPECT_LE(most, 2);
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
  std::filesystem::remove(path);
}

// Placeholder art: shapes and texts baked into catalogue sprites at run time.
TEST(BakedSprites, ShapesAndTextsBecomeSprites) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  render::HeadlessRenderer renderer(runtime, 100, 100);
  SpriteCatalog& cat = UiSystem::Of(runtime).sprites();
  const Sprite& label = render::BakeTextSprite(cat, renderer.fonts(), "label:wave", "WAVE 3", {"DejaVuSans", true, false}, 40,
                                               {1, 0.5f, 0, 1});
  EXPECT_EQ(cat.Find("label:wave"), &label);
  EXPECT_GT(label.pixelRect.width, 100);
  EXPECT_GT(label.pixelRect.height, 30);
  int opaque = 0;
  for (uint32_t px : cat.FindTexture("label:wave")->pixels.rgba)
    if (UnpackColor(px).a > 0.9f) {
      ++opaque;
      EXPECT_NEAR(UnpackColor(px).g, 0.5f, 0.01f);
    }
  EXPECT_GT(opaque, 200);

  const Sprite& round = AddRoundedSprite(cat, "panel", 12, Color::white(), {0, 0, 0, 1}, 2);
  EXPECT_TRUE(round.hasBorder());
  const Pixels& p = cat.FindTexture("panel")->pixels;
  EXPECT_EQ(UnpackColor(p.at(0, 0)).a, 0);                      // the rounded corner is empty
  EXPECT_EQ(UnpackColor(p.at(p.width / 2, p.height / 2)), Color::white());
  EXPECT_EQ(UnpackColor(p.at(p.width / 2, 0)), (Color{0, 0, 0, 1}));  // the outline
  Pixels circle = bake::Circle(20, {0, 1, 0, 1});
  EXPECT_EQ(UnpackColor(circle.at(10, 10)), (Color{0, 1, 0, 1}));
  EXPECT_EQ(UnpackColor(circle.at(0, 0)).a, 0);
}

}  // namespace
