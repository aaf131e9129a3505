// The direct quad path against SDL's own software renderer: the same quads
// drawn both ways must give the same pixels, whatever their place (off
// whole pixels, partly off the surface, clipped), texture rectangle
// (stretched, shrunk, mirrored) or none (a plain colour), colour and
// blending.
#include "platform/render/soft_quads.h"

#include <gtest/gtest.h>

#include "platform/render/sdl_rasterizer.h"
#include "platform/render/ttf_fonts.h"
#include "platform/ui/ui_system.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using platform::render::SoftQuads;
using platform::render::SoftTarget;
using platform::render::SoftTexels;

constexpr int kW = 160, kH = 120, kTex = 48;

struct Surface {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Surface() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  uint32_t* pixels() const { return static_cast<uint32_t*>(surface->pixels); }
};

// A draw list quad (bottom-left, bottom-right, top-right, top-left) in
// surface rows from the top, as the rasteriser hands it on.
std::vector<SDL_Vertex> Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                             SDL_Color c) {
  return {{{x0, y1}, c, {u0, v1}}, {{x1, y1}, c, {u1, v1}}, {{x1, y0}, c, {u1, v0}}, {{x0, y0}, c, {u0, v0}}};
}

TEST(SoftQuads, DrawWhatSdlsSoftwareRendererDraws) {
  std::mt19937 rng(7);
  std::vector<uint32_t> texels(kTex * kTex);
  // Opaque, clear and partly clear texels mixed.
  for (uint32_t& t : texels) {
    const uint32_t alpha = std::array<uint32_t, 4>{0, 255, static_cast<uint32_t>(rng() & 255), 128}[rng() % 4];
    t = (rng() & 0xFFFFFF00u) | alpha;
  }
  Surface sdl, own;
  SDL_Texture* texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
  ASSERT_NE(texture, nullptr);
  SDL_UpdateTexture(texture, nullptr, texels.data(), kTex * 4);
  std::uniform_real_distribution<float> pos(-30, 190), uv(0, 1);
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SoftQuads quads;
  int drawn = 0;
  for (int round = 0; round < 1000; ++round) {
    // The same background both ways.
    for (int i = 0; i < kW * kH; ++i) sdl.pixels()[i] = own.pixels()[i] = static_cast<uint32_t>(rng());
    const bool blend = round % 3 != 0;
    const bool clipped = round % 4 == 1;
    SDL_Rect clip{static_cast<int>(rng() % 60), static_cast<int>(rng() % 50), 20 + static_cast<int>(rng() % 90),
                  10 + static_cast<int>(rng() % 70)};
    SDL_Rect whole{0, 0, kW, kH};
    SDL_Rect ownClip = whole;
    if (clipped) SDL_IntersectRect(&clip, &whole, &ownClip);
    float x0 = pos(rng), y0 = pos(rng), x1 = x0 + 1 + uv(rng) * 120, y1 = y0 + 1 + uv(rng) * 90;
    if (round % 5 == 0) {  // whole pixels, as most of the frame's quads are
      x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::floor(x1), y1 = std::floor(y1);
    }
    float u0 = uv(rng), v0 = uv(rng), u1 = uv(rng), v1 = uv(rng);
    if (round % 2 == 0) u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    const SDL_Color colour = round % 3 == 2 ? SDL_Color{255, 255, 255, 255}
                                            : SDL_Color{static_cast<Uint8>(rng()), static_cast<Uint8>(rng()),
                                                        static_cast<Uint8>(rng()), static_cast<Uint8>(rng() | 1)};
    const auto v = Quad(x0, y0, x1, y1, u0, v0, u1, v1, colour);
    const bool plain = round % 7 == 3;
    SDL_RenderSetClipRect(sdl.renderer, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawBlendMode(sdl.renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(sdl.renderer, plain ? nullptr : texture, v.data(), 4, indices, 6);
    SDL_RenderFlush(sdl.renderer);
    SoftTarget target{own.pixels(), kW, kH, own.surface->pitch / 4, ownClip};
    if (plain ? !quads.Fill(target, v.data(), blend)
              : !quads.Draw(target, v.data(), SoftTexels{texels.data(), kTex, kTex}, blend))
      continue;
    ++drawn;
    for (int i = 0; i < kW * kH; ++i)
      ASSERT_EQ(own.pixels()[i], sdl.pixels()[i])
          << "round " << round << " pixel " << i % kW << "," << i / kW << " quad " << x0 << "," << y0 << " - " << x1
          << "," << y1 << " uv " << u0 << "," << v0 << " - " << u1 << "," << v1 << " blend " << blend << " plain " << plain;
  }
  // Nearly every upright quad goes the direct way.
  EXPECT_GT(drawn, 950);
  SDL_DestroyTexture(texture);
}

TEST(SoftQuads, LeaveToSdlWhatTheyCannotDrawAsItDoes) {
  std::vector<uint32_t> texels(kTex * kTex, 0xFFFFFFFFu);
  Surface own;
  SoftTarget target{own.pixels(), kW, kH, own.surface->pitch / 4, {0, 0, kW, kH}};
  SoftQuads quads;
  const SoftTexels tex{texels.data(), kTex, kTex};
  const SDL_Color white{255, 255, 255, 255};
  auto tilted = Quad(10, 10, 50, 40, 0, 0, 1, 1, white);
  tilted[2].position.x += 3;
  auto shaded = Quad(10, 10, 50, 40, 0, 0, 1, 1, white);
  shaded[1].color = {10, 20, 30, 255};
  auto offTexture = Quad(10, 10, 50, 40, -0.5f, 0, 1.5f, 1, white);
  // Corners in SDL's rectangle order (the shared diagonal from top-left to
  // bottom-right): SDL copies it as a rectangle, not as triangles.
  auto rectangle = Quad(10, 10, 50, 40, 0, 0, 1, 1, white);
  std::swap(rectangle[0], rectangle[3]);
  std::swap(rectangle[1], rectangle[2]);
  std::swap(rectangle[0], rectangle[2]);
  for (const auto* v : {&tilted, &shaded, &offTexture, &rectangle}) EXPECT_FALSE(quads.Draw(target, v->data(), tex, true));
  for (const auto* v : {&tilted, &shaded, &rectangle}) EXPECT_FALSE(quads.Fill(target, v->data(), true));
  EXPECT_FALSE(quads.Draw(target, Quad(10, 10, 50, 40, 0, 0, 1, 1, white).data(), SoftTexels{}, true));
  EXPECT_TRUE(quads.Draw(target, Quad(10, 10, 50, 40, 0, 0, 1, 1, white).data(), tex, true));
}

}  // namespace

// The rasteriser with the direct quads against the rasteriser handing
// everything to SDL, on one draw list mixing what goes direct (pictures,
// fills, texts, clipped and grey-scale ones) with what SDL still draws (a
// tilted triangle, coordinates off the image) in between: the draw order
// and every pixel must be the same.
TEST(SdlRasterizer, DirectQuadsKeepWhatSdlAloneDraws) {
  namespace ui = platform::ui;
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  platform::render::TtfFonts fonts;
  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  std::mt19937 rng(3);
  ui::Pixels noise(32, 32), soft(20, 20);
  for (uint32_t& px : noise.rgba) px = static_cast<uint32_t>(rng()) | 0xFFu;
  for (uint32_t& px : soft.rgba) px = static_cast<uint32_t>(rng());
  sprites.AddSprite("test_noise", noise);
  sprites.AddSprite("test_soft", soft);
  ui::DrawList list;
  list.screenWidth = kW;
  list.screenHeight = kH;
  list.clearColor = {0.2f, 0.3f, 0.4f, 1};
  auto quad = [&](const char* texture, ui::Rect r, platform::Color c, ui::Rect uv = {0, 0, 1, 1}) {
    ui::DrawCommand cmd;
    cmd.texture = texture;
    cmd.vertices = {{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMax()}, c},
                    {{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMax()}, c},
                    {{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMin()}, c},
                    {{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMin()}, c}};
    cmd.indices = {0, 1, 2, 0, 2, 3};
    list.commands.push_back(cmd);
    return &list.commands.back();
  };
  quad("test_noise", {0.5f, 0.25f, 150.3f, 110}, {1, 1, 1, 1});
  quad("", {10, 10, 90.5f, 60}, {0.1f, 0.9f, 0.3f, 0.45f});
  ui::DrawCommand tilted;
  tilted.texture = "test_soft";
  tilted.vertices = {{{20, 20}, {0, 1}, {1, 1, 1, 1}}, {{120, 35}, {1, 1}, {1, 0.5f, 1, 0.8f}}, {{60, 100}, {0.5f, 0}, {1, 1, 1, 1}}};
  tilted.indices = {0, 1, 2};
  list.commands.push_back(tilted);
  quad("test_soft", {40.7f, 30.2f, 70, 50}, {0.9f, 0.6f, 0.3f, 0.7f});
  quad("test_soft", {80, 40, 33, 66}, {1, 1, 1, 1});
  quad("test_soft", {5, 70, 60, 40}, {1, 1, 1, 1}, {-0.5f, 0, 2, 1});  // off the image: its own texture, through SDL
  auto* clipped = quad("test_noise", {30, 5, 120, 50}, {1, 1, 1, 1});
  clipped->clipped = true;
  clipped->clip = {50, 10, 40.5f, 30};
  quad("test_soft", {100, 60, 50, 50}, {1, 1, 1, 1})->shader = ui::ShaderKind::GreyScale;
  ui::DrawCommand text;
  text.kind = ui::DrawKind::Text;
  text.text = "Quads 123";
  text.pixelSize = 18;
  text.vertices = {{{10, 80}, {0, 1}, {1, 1, 0, 1}}, {{110, 80}, {1, 1}, {1, 1, 0, 1}},
                   {{110, 104}, {1, 0}, {1, 1, 0, 1}}, {{10, 104}, {0, 0}, {1, 1, 0, 1}}};
  text.indices = {0, 1, 2, 0, 2, 3};
  list.commands.push_back(text);

  Surface direct, sdlOnly;
  {
    platform::render::SdlRasterizer withQuads(direct.renderer, fonts, runtime, direct.surface);
    platform::render::SdlRasterizer alone(sdlOnly.renderer, fonts, runtime);
    for (int frame = 0; frame < 2; ++frame) {  // the second from the cached textures and texts
      withQuads.Draw(list);
      alone.Draw(list);
      SDL_RenderFlush(direct.renderer);
      SDL_RenderFlush(sdlOnly.renderer);
      int differ = 0;
      for (int i = 0; i < kW * kH; ++i) differ += direct.pixels()[i] != sdlOnly.pixels()[i];
      EXPECT_EQ(differ, 0) << "frame " << frame;
      EXPECT_EQ(withQuads.lastDrawCalls(), alone.lastDrawCalls());
    }
  }
}
