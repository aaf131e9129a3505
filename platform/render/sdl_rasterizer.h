// Draws a draw list through an SDL_Renderer (a software surface or a window's
// target): textured triangles with SDL_RenderGeometry, text runs through
// SDL2_ttf, clip rectangles, and a grey-scale copy of textures for the
// grey-scale material. Textures are uploaded from the sprite catalogue on
// first use and again when their version changes. Internal to this layer.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/runtime.h"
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

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
    bool opaque = false;  // every pixel fully opaque
  };
  Cached* TextureFor(const std::string& key, bool grey);
  Cached* TextFor(const ui::DrawCommand& c);
  void Evict();

  SDL_Renderer* renderer_;
  TtfFonts& fonts_;
  engine::Runtime& runtime_;
  std::unordered_map<std::string, Cached> textures_;
  std::unordered_map<std::string, Cached> texts_;
  int64_t frame_ = 0;
  int drawCalls_ = 0;
  std::vector<SDL_Vertex> verts_;  // the batch being gathered
  std::vector<int> indices_;
};

}  // namespace platform::render
