// Textures and sprites made at run time. A texture is a block of RGBA pixels
// under a key; a sprite is a named rectangle of a texture with an optional
// nine-slice border. Sprite names are catalogue keys only, never paths: an
// unknown name resolves to the white fallback sprite. Placeholder art is baked
// here from shapes (and, by the renderer, from text).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

// Straight (not premultiplied) RGBA, 8 bits per channel, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgba;  // 0xRRGGBBAA
  Pixels() = default;
  Pixels(int w, int h, uint32_t fill = 0) : width(w), height(h), rgba(static_cast<size_t>(w) * h, fill) {}
  uint32_t& at(int x, int y) { return rgba[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return rgba[static_cast<size_t>(y) * width + x]; }
};

uint32_t PackColor(Color c);
Color UnpackColor(uint32_t rgba);

struct Texture {
  std::string key;
  Pixels pixels;
  // Bumped when the pixels change, so renderers upload them again.
  uint64_t version = 1;
};

struct Sprite {
  std::string name;
  std::string texture;
  // Pixel rectangle inside the texture, origin top-left.
  Rect pixelRect;
  // Nine-slice insets in pixels: left, bottom, right, top.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  bool hasBorder() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
  Vector2 size() const { return {pixelRect.width, pixelRect.height}; }
};

class SpriteCatalog {
 public:
  static constexpr const char* kWhiteTexture = "white";
  static constexpr const char* kWhiteSprite = "white";
  SpriteCatalog();

  // Adds or replaces a texture; returns it.
  Texture& AddTexture(std::string key, Pixels pixels);
  const Texture* FindTexture(std::string_view key) const;
  // A sprite covering the whole texture of the same name.
  const Sprite& AddSprite(std::string name, Pixels pixels);
  const Sprite& AddSprite(Sprite sprite);
  const Sprite* Find(std::string_view name) const;
  // The named sprite, or the white fallback for an unknown (or empty) name.
  const Sprite& Resolve(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const std::map<std::string, Texture, std::less<>>& textures() const { return textures_; }

 private:
  std::map<std::string, Texture, std::less<>> textures_;
  std::map<std::string, Sprite, std::less<>> sprites_;
};

// Shapes for placeholder art, drawn with smooth (one-pixel) edges.
namespace bake {
Pixels Rectangle(int width, int height, Color fill, Color outline = Color::clear(), int outlineWidth = 0);
Pixels RoundedRectangle(int width, int height, float radius, Color fill, Color outline = Color::clear(),
                        int outlineWidth = 0);
Pixels Circle(int diameter, Color fill, Color outline = Color::clear(), int outlineWidth = 0);
// A triangle pointing up.
Pixels Triangle(int width, int height, Color fill);
// Copies `src` onto `dst` at (x, y) (top-left origin), blending by alpha.
void Blit(Pixels& dst, const Pixels& src, int x, int y);
}  // namespace bake

// A rounded rectangle sprite with a nine-slice border of its radius, so it
// stretches to any size.
const Sprite& AddRoundedSprite(SpriteCatalog& catalog, std::string name, float radius, Color fill,
                               Color outline = Color::clear(), int outlineWidth = 0);

}  // namespace platform::ui
