// Draws a draw list through an SDL_Renderer (a software surface or a window's
// target): textured triangles with SDL_RenderGeometry, text runs through
// SDL2_ttf, clip rectangles, and a grey-scale copy of textures for the
// grey-scale material. Textures are uploaded from the sprite catalogue on
// first use and again when their version changes. Internal to this layer.
//
// Small images (catalogue textures up to kAtlasMaxSide a side and the cached
// text images) share atlas pages, so that consecutive draws of different
// small images go out as one batch. Each image on a page has a
// one-pixel border copied from its edges, so sampling at its edges gives the
// picture its own texture gave. Large images, images whose pixels changed
// once (render textures, updated art) and draws whose texture coordinates
// leave the image keep a texture of their own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/render/atlas_packer.h"
#include "platform/ui/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace platform::render {

class TtfFonts;

class SdlRasterizer {
 public:
  SdlRasterizer(SDL_Renderer* renderer, TtfFonts& fonts, engine::Runtime& runtime);
  ~SdlRasterizer();
  SdlRasterizer(const SdlRasterizer&) = delete;
  SdlRasterizer& operator=(const SdlRasterizer&) = delete;

  // Clears to the list's colour and draws every command; the target is the
  // list's screen size.
  void Draw(const ui::DrawList& list);
  // Geometry calls (batches) the last Draw handed to SDL.
  int lastDrawCalls() const { return drawCalls_; }
  // Atlas pages in use (for tests and figures).
  int atlasPages() const { return static_cast<int>(pages_.size()); }

  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 4;
  static constexpr int kAtlasMaxSide = 256;

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
    bool opaque = false;  // every pixel fully opaque
    int page = -1;        // atlas page holding it, or -1 for its own texture
    AtlasPacker::Place place;  // its place there, border included
    bool changed = false;      // its pixels changed once: its own texture from then on
  };
  struct Page {
    SDL_Texture* texture = nullptr;
    AtlasPacker packer{kPageSize};
  };
  // `own` asks for a texture of its own (coordinates outside the image).
  Cached* TextureFor(const std::string& key, bool grey, bool own);
  Cached* TextFor(const ui::DrawCommand& c);
  // Puts width x height RGBA8888 pixels (rows `pitch` bytes apart) on a page
  // with their border; false when they are too large or no page has room.
  bool PlaceInAtlas(Cached& c, const uint8_t* rgba, int pitch, int width, int height);
  bool NewPage();
  void Release(Cached& c);
  void Evict();

  SDL_Renderer* renderer_;
  TtfFonts& fonts_;
  engine::Runtime& runtime_;
  std::unordered_map<std::string, Cached> textures_;
  std::unordered_map<std::string, Cached> texts_;
  int64_t frame_ = 0;
  int drawCalls_ = 0;
  std::vector<Page> pages_;
  std::vector<uint32_t> staging_;  // an image with its border, on its way to a page
  std::vector<SDL_Vertex> verts_;  // the batch being gathered
  std::vector<int> indices_;
};

}  // namespace platform::render
