// Upright textured quads drawn straight into a software surface, with the
// integer rules of SDL2's software renderer (SDL_RenderGeometry on a surface
// renderer): corners truncated to whole pixels, pixel centres sampled, the
// top-left rule on the shared diagonal, the nearest texel by the triangles'
// barycentric map, and SDL's modulation and blending by /255 steps (plain
// colours: its fill and per-pixel alpha blit). So a
// quad drawn here gives the pixels SDL gives, without SDL's general
// per-pixel triangle walk (two 64-bit divisions and a pixel-format decode
// for each pixel). Only for RGBA8888 textures onto an RGBA8888 surface.
// Internal to this layer.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>

namespace platform::render {

struct SoftTexels {
  const uint32_t* pixels = nullptr;  // RGBA8888, rows `width` apart
  int width = 0, height = 0;
};

struct SoftTarget {
  uint32_t* pixels = nullptr;  // RGBA8888
  int width = 0, height = 0;
  int pitch = 0;  // in pixels
  SDL_Rect clip{};  // already within the surface
};

class SoftQuads {
 public:
  // Draws the quad of the four vertices (a draw list's bottom-left,
  // bottom-right, top-right, top-left, as triangles 0 1 2 and 0 2 3) as SDL
  // would; false, drawing nothing, when it is not one this draws exactly
  // as SDL does (tilted, coloured per corner, its texture coordinates off
  // the texture, or one SDL itself draws as a rectangle copy).
  bool Draw(const SoftTarget& target, const SDL_Vertex* v, const SoftTexels& texels, bool blend);
  // The same for a quad of plain colour (no texture).
  bool Fill(const SoftTarget& target, const SDL_Vertex* v, bool blend);

 private:
  enum class Place { Drawn, Nothing, Unsupported };
  // The quad's corners in SDL's fixed point and the pixels it covers within
  // the target's clip.
  static Place PlaceOf(const SoftTarget& target, const SDL_Vertex* v, SDL_Point* d, SDL_Rect& rect);

  std::vector<int> columns_, rows_;  // texel column / row of each pixel column / row
};

}  // namespace platform::render
