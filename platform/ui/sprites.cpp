/*
 * Converts colours to and from packed RGBA, stores textures and sprites by name, and bakes simple
 * shapes into pixel blocks. Apart from the triangle, the shapes are signed distance functions that
 * Shape samples at pixel centres and turns into alpha, which gives the soft edges.
 * AddRoundedSprite joins the two halves: it bakes a texture, then registers a sprite of the same
 * name over it. Sprites refer to textures by key, so replacing a texture's pixels leaves its
 * sprites as they are.
 */
#include "platform/ui/sprites.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"

namespace platform::ui {

// Channels are clamped to 0..1 before scaling, so an out-of-range value cannot spill into its
// neighbour. 0.5 becomes 127.5, rounds to 128 and is stored as 0x80.
uint32_t PackColor(Color c) {
  auto b = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | b(c.a);
}
Color UnpackColor(uint32_t v) {
  return {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

// Resolve dereferences this entry without a check, so it has to exist before the first lookup.
SpriteCatalog::SpriteCatalog() { AddSprite(kWhiteSprite, Pixels(4, 4, 0xFFFFFFFFu)); }

Texture& SpriteCatalog::AddTexture(std::string key, Pixels pixels) {
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    Texture t;
    t.key = key;
    t.pixels = std::move(pixels);
    return textures_.emplace(std::move(key), std::move(t)).first->second;
  }
  // Replacing in place keeps earlier references to this texture valid. The version goes up even
  // when the new pixels equal the old ones.
  it->second.pixels = std::move(pixels);
  ++it->second.version;
  return it->second;
}

const Texture* SpriteCatalog::FindTexture(std::string_view key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : &it->second;
}

const Sprite& SpriteCatalog::AddSprite(std::string name, Pixels pixels) {
  Sprite s;
  s.name = name;
  s.texture = name;
  // The size has to be read here, because AddTexture below takes the pixels by move.
  s.pixelRect = {0, 0, static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
  AddTexture(name, std::move(pixels));
  return AddSprite(std::move(s));
}

const Sprite& SpriteCatalog::AddSprite(Sprite sprite) {
  // The key is a separate copy because the sprite, name included, is moved into the map in the
  // same call.
  std::string key = sprite.name;
  return sprites_.insert_or_assign(std::move(key), std::move(sprite)).first->second;
}

const Sprite* SpriteCatalog::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const Sprite& SpriteCatalog::Resolve(std::string_view name) const {
  if (const Sprite* s = Find(name)) return *s;
  return *Find(kWhiteSprite);
}

namespace bake {
namespace {
// Coverage of a pixel by a shape given the signed distance of its centre
// (negative inside), for a one-pixel soft edge.
float Coverage(float distance) { return Mathf::Clamp01(0.5f - distance); }

// An inner of 1 gives the fill and 0 the outline, with a blend between; inside then scales only
// the alpha, so edges fade without darkening.
uint32_t Mix(Color fill, Color outline, float inside, float inner) {
  // inner: coverage of the area inside the outline band.
  Color c{outline.r + (fill.r - outline.r) * inner, outline.g + (fill.g - outline.g) * inner,
          outline.b + (fill.b - outline.b) * inner, outline.a + (fill.a - outline.a) * inner};
  c.a *= inside;
  return PackColor(c);
}

template <class Distance>
Pixels Shape(int w, int h, Color fill, Color outline, int outlineWidth, Distance dist) {
  Pixels p(std::max(1, w), std::max(1, h));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float d = dist(x + 0.5f, y + 0.5f);
      float inside = Coverage(d);
      // Adding the outline width moves the edge inwards. With a width of 2, a pixel at d = -1 gets
      // inner 0 and is all outline, while one at d = -3 gets 1 and is all fill.
      float inner = outlineWidth > 0 ? Coverage(d + outlineWidth) : 1.0f;
      p.at(x, y) = inside > 0 ? Mix(fill, outline, inside, inner) : 0;
    }
  return p;
}
}  // namespace

Pixels Rectangle(int w, int h, Color fill, Color outline, int outlineWidth) {
  return Shape(w, h, fill, outline, outlineWidth, [&](float x, float y) {
    return -std::min(std::min(x, w - x), std::min(y, h - y)) + 0.5f;
  });
}

Pixels RoundedRectangle(int w, int h, float radius, Color fill, Color outline, int outlineWidth) {
  // The radius is held to half the shorter side: a 20x10 shape asked for 8 gets 5.
  radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
  return Shape(w, h, fill, outline, outlineWidth, [&](float x, float y) {
    // qx and qy measure how far the point lies beyond the box joining the corner centres. For a
    // 10x10 shape of radius 3, the point (9.5, 5) gives qx 2.5 and qy -2, so the distance is 2.5 -
    // 3 = -0.5, inside.
    float qx = std::fabs(x - w * 0.5f) - (w * 0.5f - radius);
    float qy = std::fabs(y - h * 0.5f) - (h * 0.5f - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  });
}

Pixels Circle(int diameter, Color fill, Color outline, int outlineWidth) {
  float r = diameter * 0.5f;
  return Shape(diameter, diameter, fill, outline, outlineWidth,
               [&](float x, float y) { return std::sqrt((x - r) * (x - r) + (y - r) * (y - r)) - r; });
}

Pixels Triangle(int w, int h, Color fill) {
  Pixels p(std::max(1, w), std::max(1, h));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      float fy = (y + 0.5f) / p.height;  // 0 at the apex row
      // Half the triangle's width at this row. In a 4x4 triangle the top row has 0.25, so its two
      // middle pixels get coverage 0.25 - 0.5 + 0.5 = 0.25.
      float half = fy * p.width * 0.5f;
      float dx = std::fabs(x + 0.5f - p.width * 0.5f);
      float cov = Mathf::Clamp01(half - dx + 0.5f);
      Color c = fill;
      c.a *= cov;
      p.at(x, y) = cov > 0 ? PackColor(c) : 0;
    }
  return p;
}

void Blit(Pixels& dst, const Pixels& src, int ox, int oy) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      int dx = ox + x, dy = oy + y;
      // Source pixels that land outside the destination are skipped, so offsets may be negative.
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      Color s = UnpackColor(src.at(x, y)), d = UnpackColor(dst.at(dx, dy));
      float a = s.a + d.a * (1 - s.a);
      // Both pixels are fully transparent here; the division by a below would be by zero.
      if (a <= 0) { dst.at(dx, dy) = 0; continue; }
      Color o{(s.r * s.a + d.r * d.a * (1 - s.a)) / a, (s.g * s.a + d.g * d.a * (1 - s.a)) / a,
              (s.b * s.a + d.b * d.a * (1 - s.a)) / a, a};
      dst.at(dx, dy) = PackColor(o);
    }
}
}  // namespace bake

const Sprite& AddRoundedSprite(SpriteCatalog& catalog, std::string name, float radius, Color fill, Color outline,
                               int outlineWidth) {
  // The border covers the curve and the outline, and 4 pixels remain between the borders to
  // stretch. Radius 7.5 with outline 2 gives an edge of 10 and a size of 24.
  int edge = static_cast<int>(std::ceil(radius)) + std::max(outlineWidth, 0);
  int size = edge * 2 + 4;
  catalog.AddTexture(name, bake::RoundedRectangle(size, size, radius, fill, outline, outlineWidth));
  Sprite s;
  s.name = name;
  s.texture = name;
  s.pixelRect = {0, 0, static_cast<float>(size), static_cast<float>(size)};
  s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = static_cast<float>(edge);
  return catalog.AddSprite(std::move(s));
}

}  // namespace platform::ui
