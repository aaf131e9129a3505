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
//
// Given the software surface the renderer draws into, upright quads of one
// colour on a texture (images, nine-slice cells, texts) are written
// straight into that surface by SoftQuads, with the pixels SDL's software
// renderer gives them; the rest still goes through SDL, in draw order. The
// rasteriser then keeps a copy of each texture's texels beside SDL's.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/render/atlas_packer.h"
#include "platform/render/soft_quads.h"
#include "platform/ui/draw_list.h"


namespace platform::render {

class TtfFonts;

class SdlRasterizer {
 public:
  // `surface`: the software surface `renderer` draws into (RGBA8888), for
  // the direct quads; none for a window's renderer.
  SdlRasterizer(SDL_Renderer* renderer, TtfFonts& fonts, engine::Runtime& runtime, SDL_Surface* surface = nullptr);
  ~SdlRasterizer();
  SdlRasterizer(const SdlRasterizer&) = delete;
  SdlRasterizer& operator=(const SdlRasterizer&) = delete;

  // Clears to the list's colour and draws every command; the target is the
  // list's screen size.
  void Draw(const ui::DrawList& list);
  // Batches the last Draw took (runs of commands sharing texture, clip and
  // blending), written directly or handed to SDL.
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
    std::vector<uint32_t> texels;  // its own texture's texels, for the direct quads
  };
  struct Page {
    SDL_Texture* texture = nullptr;
    AtlasPacker packer{kPageSize};
    std::vector<uint32_t> texels;  // for the direct quads
  };
  // The batch's texels (none when only SDL holds them).
  SoftTexels TexelsOf(const Cached* image) const;
  // Hands the batch gathered in verts_ and indices_ on: the direct quads
  // into the surface, the rest to SDL.
  void Submit(SDL_Texture* texture, const SoftTexels& texels, bool blend, const SDL_Rect* clip);
  void SubmitToSdl(SDL_Texture* texture, const std::vector<int>& indices);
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
  SDL_Surface* surface_ = nullptr;
  SoftQuads quads_;
  std::vector<int> quadStarts_;  // where in indices_ quads of their own command begin
  std::vector<int> sdlIndices_;  // the part of a batch left to SDL
  bool sdlQueued_ = false;       // SDL holds drawing not yet done in the surface
};

}  // namespace platform::render
