#include "platform/render/soft_quads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::render {

namespace {

// SDL's software geometry works on whole pixels at one bit of sub-pixel
// precision, so that pixel centres fall on odd coordinates.
constexpr int kFixedBits = 1;

int Cross(SDL_Point a, SDL_Point b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

// Whether SDL's software renderer would take the triangle pair (0 1 2),
// (0 2 3) for a rectangle and copy it instead of drawing triangles: the
// second triangle's top-left and bottom-right corners, with the third
// corners of both triangles at the other two corners.
bool SdlTakesForRectangle(const SDL_Vertex* v) {
  const int k[3] = {0, 2, 3};
  auto x = [&](int i) { return v[i].position.x; };
  auto y = [&](int i) { return v[i].position.y; };
  int a, b;
  if (x(k[0]) <= x(k[1]) && y(k[0]) <= y(k[1])) a = (x(k[0]) <= x(k[2]) && y(k[0]) <= y(k[2])) ? k[0] : k[2];
  else a = (x(k[1]) <= x(k[2]) && y(k[1]) <= y(k[2])) ? k[1] : k[2];
  if (x(k[0]) >= x(k[1]) && y(k[0]) >= y(k[1])) b = (x(k[0]) >= x(k[2]) && y(k[0]) >= y(k[2])) ? k[0] : k[2];
  else b = (x(k[1]) >= x(k[2]) && y(k[1]) >= y(k[2])) ? k[1] : k[2];
  const int c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
  const int prev[3] = {0, 1, 2};
  const int c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
  auto corner = [&](int third) {
    return (x(a) == x(third) && y(b) == y(third)) || (y(a) == y(third) && x(b) == x(third));
  };
  return corner(c) && corner(c2);
}

// out[i] = (first + i * step) / divisor, truncated as C truncates, for i
// below n.
void Quotients(int64_t first, int64_t step, int64_t divisor, int n, int* out) {
  int64_t numerator = first;
  int64_t q = numerator / divisor, r = numerator % divisor;  // r has the sign of the numerator
  const int64_t dq = step / divisor, dr = step % divisor;
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<int>(q);
    numerator += step;
    q += dq;
    r += dr;
    // Back to the truncated quotient's remainder: |r| < divisor, sign of the numerator.
    if (numerator >= 0) {
      while (r >= divisor) r -= divisor, ++q;
      while (r < 0) r += divisor, --q;
    } else {
      while (r <= -divisor) r += divisor, --q;
      while (r > 0) r -= divisor, ++q;
    }
  }
}

struct Triangle {
  SDL_Point d[3];  // fixed point
  SDL_Point s[3];  // texels
};

// The texel column of every pixel column and the texel row of every pixel
// row of `rect`, by SDL's barycentric map of triangle `t`; false when the
// map is not upright (a column's texel would change down the column).
bool TexelMap(Triangle t, const SDL_Rect& rect, int* columns, int* rows) {
  int area = Cross(t.d[0], t.d[1], t.d[2].x, t.d[2].y);
  if (area == 0) return false;
  // The map reaches the largest coordinates included, so they come down by one.
  int minX = std::min({t.s[0].x, t.s[1].x, t.s[2].x}), maxX = std::max({t.s[0].x, t.s[1].x, t.s[2].x});
  int minY = std::min({t.s[0].y, t.s[1].y, t.s[2].y}), maxY = std::max({t.s[0].y, t.s[1].y, t.s[2].y});
  for (SDL_Point& s : t.s) {
    if (maxX > minX && s.x == maxX) --s.x;
    if (maxY > minY && s.y == maxY) --s.y;
  }
  const bool clockwise = area > 0;
  area = std::abs(area);
  const int sign = clockwise ? 1 : -1;
  const SDL_Point *d0 = &t.d[0], *d1 = &t.d[1], *d2 = &t.d[2];
  const int d2d1y = sign * ((d1->y - d2->y) << kFixedBits), d0d2y = sign * ((d2->y - d0->y) << kFixedBits);
  const int d1d2x = sign * ((d2->x - d1->x) << kFixedBits), d2d0x = sign * ((d0->x - d2->x) << kFixedBits);
  const int s2s0x = t.s[0].x - t.s[2].x, s2s1x = t.s[1].x - t.s[2].x;
  const int s2s0y = t.s[0].y - t.s[2].y, s2s1y = t.s[1].y - t.s[2].y;
  // Upright: the column's texel does not move down a column, nor the row's along a row.
  if (static_cast<int64_t>(d1d2x) * s2s0x + static_cast<int64_t>(d2d0x) * s2s1x != 0) return false;
  if (static_cast<int64_t>(d2d1y) * s2s0y + static_cast<int64_t>(d0d2y) * s2s1y != 0) return false;
  const int px = (rect.x << kFixedBits) + (1 << kFixedBits) / 2, py = (rect.y << kFixedBits) + (1 << kFixedBits) / 2;
  const int w0 = sign * Cross(*d1, *d2, px, py), w1 = sign * Cross(*d2, *d0, px, py);
  const int64_t s2xArea = static_cast<int64_t>(t.s[2].x) * area, s2yArea = static_cast<int64_t>(t.s[2].y) * area;
  // SDL's quotient (w0 * s2s0 + w1 * s2s1 + s2 * area) / area at each
  // column (row), stepped on: the numerator moves by a constant.
  Quotients(static_cast<int64_t>(w0) * s2s0x + static_cast<int64_t>(w1) * s2s1x + s2xArea,
            static_cast<int64_t>(d2d1y) * s2s0x + static_cast<int64_t>(d0d2y) * s2s1x, area, rect.w, columns);
  Quotients(static_cast<int64_t>(w0) * s2s0y + static_cast<int64_t>(w1) * s2s1y + s2yArea,
            static_cast<int64_t>(d1d2x) * s2s0y + static_cast<int64_t>(d2d0x) * s2s1y, area, rect.h, rows);
  return true;
}

uint32_t Div255(uint32_t v) { return v / 255; }

struct Spans {
  const SoftTarget& target;
  const SoftTexels& texels;
  const SDL_Rect& rect;
  const int* cols;
  const int* rows;
  SDL_Color c;
};

// One texel over one pixel, as SDL's triangle blit does it: the texel's
// colour times the vertex colour (Tint: SDL skips the step only when the
// colour is white, where it changes nothing), then blended over the pixel
// by its alpha.
template <bool Tint, bool Blend>
uint32_t Shade(uint32_t p, uint32_t q, SDL_Color c) {
  uint32_t r = p >> 24, g = (p >> 16) & 255, b = (p >> 8) & 255, a = p & 255;
  if constexpr (Tint) {
    r = Div255(r * c.r);
    g = Div255(g * c.g);
    b = Div255(b * c.b);
    a = Div255(a * c.a);
  }
  if constexpr (Blend) {
    if (a == 0) return q;  // leaves the pixel as it is
    if (a < 255) {
      r = Div255(r * a);
      g = Div255(g * a);
      b = Div255(b * a);
      const uint32_t rest = 255 - a;
      r += Div255(rest * (q >> 24));
      g += Div255(rest * ((q >> 16) & 255));
      b += Div255(rest * ((q >> 8) & 255));
      a += Div255(rest * (q & 255));
    }
  }
  return (r << 24) | (g << 16) | (b << 8) | a;
}

template <bool Tint, bool Fade, bool Blend>
void DrawSpans(const Spans& s) {
  static_assert(Tint == Fade, "tint and fade go together: times 255 over 255 changes nothing");
  for (int j = 0; j < s.rect.h; ++j) {
    const uint32_t* src = s.texels.pixels + static_cast<size_t>(s.rows[j]) * s.texels.width;
    uint32_t* dst = s.target.pixels + static_cast<size_t>(s.rect.y + j) * s.target.pitch + s.rect.x;
    for (int i = 0; i < s.rect.w; ++i) {
      const uint32_t p = src[s.cols[i]];
      if constexpr (!Tint && !Blend) {
        dst[i] = p;
      } else if constexpr (!Tint) {
        // Opaque and clear texels, most of a picture, copy or leave.
        const uint32_t a = p & 255;
        if (a == 255) dst[i] = p;
        else if (a != 0) dst[i] = Shade<false, true>(p, dst[i], s.c);
      } else {
        dst[i] = Shade<true, Blend>(p, dst[i], s.c);
      }
    }
  }
}

}  // namespace

SoftQuads::Place SoftQuads::PlaceOf(const SoftTarget& target, const SDL_Vertex* v, SDL_Point* d, SDL_Rect& rect) {
  if (!target.pixels) return Place::Unsupported;
  // Upright and in one colour.
  if (v[0].position.x != v[3].position.x || v[1].position.x != v[2].position.x || v[0].position.y != v[1].position.y ||
      v[2].position.y != v[3].position.y)
    return Place::Unsupported;
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i].color, &v[0].color, sizeof v[0].color) != 0) return Place::Unsupported;
  if (SdlTakesForRectangle(v)) return Place::Unsupported;
  for (int i = 0; i < 4; ++i)
    d[i] = {static_cast<int>(v[i].position.x) << kFixedBits, static_cast<int>(v[i].position.y) << kFixedBits};
  const int minX = std::min(d[0].x, d[1].x), maxX = std::max(d[0].x, d[1].x);
  const int minY = std::min(d[1].y, d[2].y), maxY = std::max(d[1].y, d[2].y);
  rect = {minX >> kFixedBits, minY >> kFixedBits, (maxX - minX) >> kFixedBits, (maxY - minY) >> kFixedBits};
  if (rect.w <= 0 || rect.h <= 0) return Place::Nothing;  // SDL draws nothing either
  const SDL_Rect whole = rect;
  if (!SDL_IntersectRect(&whole, &target.clip, &rect)) return Place::Nothing;
  return Place::Drawn;
}

bool SoftQuads::Fill(const SoftTarget& target, const SDL_Vertex* v, bool blend) {
  SDL_Point d[4];
  SDL_Rect rect;
  const Place place = PlaceOf(target, v, d, rect);
  if (place != Place::Drawn) return place == Place::Nothing;
  const SDL_Color c = v[0].color;
  const uint32_t colour = (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
  if (blend && c.a == 0) return true;
  if (!blend || c.a == 255) {
    for (int j = 0; j < rect.h; ++j) {
      uint32_t* dst = target.pixels + static_cast<size_t>(rect.y + j) * target.pitch + rect.x;
      std::fill(dst, dst + rect.w, colour);
    }
    return true;
  }
  // SDL fills a blended triangle into a scratch surface and blends that
  // over with its per-pixel alpha blitter: (s * a >> 8) + (d * (255 - a) >> 8)
  // a channel, the alpha's own weight 255.
  const uint32_t a = c.a, rest = 255 - a;
  const uint32_t r = c.r * a >> 8, g = c.g * a >> 8, b = c.b * a >> 8, ownA = a * 255 >> 8;
  for (int j = 0; j < rect.h; ++j) {
    uint32_t* dst = target.pixels + static_cast<size_t>(rect.y + j) * target.pitch + rect.x;
    for (int i = 0; i < rect.w; ++i) {
      const uint32_t q = dst[i];
      const uint32_t outR = std::min<uint32_t>(255, r + ((q >> 24) * rest >> 8));
      const uint32_t outG = std::min<uint32_t>(255, g + (((q >> 16) & 255) * rest >> 8));
      const uint32_t outB = std::min<uint32_t>(255, b + (((q >> 8) & 255) * rest >> 8));
      const uint32_t outA = std::min<uint32_t>(255, ownA + ((q & 255) * rest >> 8));
      dst[i] = (outR << 24) | (outG << 16) | (outB << 8) | outA;
    }
  }
  return true;
}

bool SoftQuads::Draw(const SoftTarget& target, const SDL_Vertex* v, const SoftTexels& texels, bool blend) {
  if (!texels.pixels || texels.width <= 0 || texels.height <= 0) return false;
  for (int i = 0; i < 4; ++i)
    if (!(v[i].tex_coord.x >= 0 && v[i].tex_coord.x <= 1 && v[i].tex_coord.y >= 0 && v[i].tex_coord.y <= 1)) return false;
  SDL_Point d[4], s[4];
  SDL_Rect rect;
  const Place place = PlaceOf(target, v, d, rect);
  if (place != Place::Drawn) return place == Place::Nothing;
  for (int i = 0; i < 4; ++i)
    s[i] = {static_cast<int>(v[i].tex_coord.x * static_cast<float>(texels.width)),
            static_cast<int>(v[i].tex_coord.y * static_cast<float>(texels.height))};

  columns_.resize(static_cast<size_t>(rect.w) * 2);
  rows_.resize(static_cast<size_t>(rect.h) * 2);
  // Each pixel of the rectangle lies in exactly one of the two triangles,
  // and both map it to the same texel (checked here, not assumed).
  const Triangle first{{d[0], d[1], d[2]}, {s[0], s[1], s[2]}};
  const Triangle second{{d[0], d[2], d[3]}, {s[0], s[2], s[3]}};
  int* cols = columns_.data();
  int* rows = rows_.data();
  if (!TexelMap(first, rect, cols, rows) || !TexelMap(second, rect, cols + rect.w, rows + rect.h)) return false;
  if (!std::equal(cols, cols + rect.w, cols + rect.w) || !std::equal(rows, rows + rect.h, rows + rect.h)) return false;
  for (int i = 0; i < rect.w; ++i)
    if (cols[i] < 0 || cols[i] >= texels.width) return false;
  for (int j = 0; j < rect.h; ++j)
    if (rows[j] < 0 || rows[j] >= texels.height) return false;

  const SDL_Color c = v[0].color;
  const bool tint = c.r != 255 || c.g != 255 || c.b != 255;
  const bool fade = c.a != 255;
  const Spans spans{target, texels, rect, cols, rows, c};
  if (!blend) {
    if (!tint && !fade) DrawSpans<false, false, false>(spans);
    else DrawSpans<true, true, false>(spans);
  } else if (!tint && !fade) {
    DrawSpans<false, false, true>(spans);
  } else {
    DrawSpans<true, true, true>(spans);
  }
  return true;
}

}  // namespace platform::render
