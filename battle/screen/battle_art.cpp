#include "battle/screen/battle_art.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;

Color RarityColour(int rarity) {
  switch (rarity) {
    case 1: return {0.20f, 0.48f, 0.95f, 1};
    case 2: return {0.62f, 0.28f, 0.90f, 1};
    case 3: return {0.98f, 0.76f, 0.16f, 1};
    default: return {0.62f, 0.66f, 0.70f, 1};
  }
}

Color EnemyColour(enemies::Enemy::Kind kind) {
  switch (kind) {
    case enemies::Enemy::Kind::FastMonster: return {0.95f, 0.85f, 0.25f, 1};
    case enemies::Enemy::Kind::MiniBoss: return {0.90f, 0.45f, 0.15f, 1};
    case enemies::Enemy::Kind::Boss: return {0.85f, 0.10f, 0.15f, 1};
    default: return {0.80f, 0.20f, 0.25f, 1};
  }
}

std::string CardSprite(int rarity) { return "battle_card_" + std::to_string(rarity >= 0 && rarity <= 3 ? rarity : 0); }

std::string EnemySprite(enemies::Enemy::Kind kind) {
  switch (kind) {
    case enemies::Enemy::Kind::FastMonster: return "battle_enemy_fast";
    case enemies::Enemy::Kind::MiniBoss: return "battle_enemy_miniboss";
    case enemies::Enemy::Kind::Boss: return "battle_enemy_boss";
    default: return "battle_enemy_monster";
  }
}

std::string FrameSprite(int rarity) { return "art_frame_" + std::to_string(rarity >= 0 && rarity <= 3 ? rarity : 0); }

namespace {

constexpr std::string_view kFactions[] = {"faction_ember", "faction_frost", "faction_wild", "faction_shadow"};
constexpr Color kFactionColours[] = {
    {0.95f, 0.38f, 0.16f, 1}, {0.30f, 0.72f, 1.0f, 1}, {0.36f, 0.82f, 0.30f, 1}, {0.56f, 0.30f, 0.82f, 1}};

Color Scaled(Color c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a}; }
Color Mixed(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Multiplies each row's colour by `shade(v)`, v running 0 (top) to 1 (bottom).
template <class Shade>
void ShadeRows(ui::Pixels& p, Shade shade) {
  for (int y = 0; y < p.height; ++y) {
    const float f = shade((static_cast<float>(y) + 0.5f) / static_cast<float>(p.height));
    for (int x = 0; x < p.width; ++x) {
      Color c = ui::UnpackColor(p.at(x, y));
      if (c.a <= 0) continue;
      p.at(x, y) = ui::PackColor(Scaled(c, f));
    }
  }
}

// A small deterministic noise in [0, 1): the same texture on every run.
float Noise(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Value noise smoothed over cells of `cell` pixels.
float Smooth(float x, float y, float cell, uint32_t seed) {
  const float fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Noise(ix, iy, seed), b = Noise(ix + 1, iy, seed), c = Noise(ix, iy + 1, seed),
              d = Noise(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

void Nine(ui::SpriteCatalog& sprites, const std::string& name, ui::Pixels pixels, float border) {
  const float w = static_cast<float>(pixels.width), h = static_cast<float>(pixels.height);
  sprites.AddTexture(name, std::move(pixels));
  ui::Sprite s;
  s.name = name;
  s.texture = name;
  s.pixelRect = {0, 0, w, h};
  s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = border;
  sprites.AddSprite(std::move(s));
}

// A tile framed in the rarity's colour: a bright rim lit from the top over
// a dark inside of the same hue, so the icon on it reads at any size.
ui::Pixels Frame(int rarity) {
  const Color rim = RarityColour(rarity);
  ui::Pixels p = ui::bake::RoundedRectangle(64, 64, 16, Scaled(rim, 1.15f), {0.04f, 0.04f, 0.07f, 1}, 2);
  ShadeRows(p, [](float v) { return 1.15f - 0.45f * v; });
  ui::Pixels inside = ui::bake::RoundedRectangle(52, 52, 11, Mixed({0.08f, 0.08f, 0.12f, 1}, rim, 0.38f));
  ShadeRows(inside, [](float v) { return 1.25f - 0.6f * v; });
  ui::bake::Blit(p, inside, 6, 6);
  // A thin highlight under the top rim.
  ui::Pixels shine = ui::bake::RoundedRectangle(40, 4, 2, {1, 1, 1, 0.28f});
  ui::bake::Blit(p, shine, 12, 8);
  return p;
}

// A merge level: a gold diamond with a dark edge.
ui::Pixels Pip() {
  constexpr int kSide = 18;
  ui::Pixels p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = std::fabs(static_cast<float>(x) + 0.5f - kSide / 2.0f),
                  dy = std::fabs(static_cast<float>(y) + 0.5f - kSide / 2.0f);
      const float d = (dx + dy) - kSide / 2.0f + 0.5f;  // negative inside
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const bool edge = d > -2.5f;
      Color c = edge ? Color{0.18f, 0.10f, 0.02f, 1} : Mixed({1, 0.93f, 0.45f, 1}, {0.90f, 0.55f, 0.05f, 1},
                                                            static_cast<float>(y) / kSide);
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// A faction's badge: a disc of its colour with a white sign (ember a flame
// point, frost a diamond, wild a leaf dot, shadow a crescent).
ui::Pixels Badge(int faction) {
  constexpr int kSide = 28;
  ui::Pixels p = ui::bake::Circle(kSide, kFactionColours[faction], {0.04f, 0.04f, 0.07f, 1}, 2);
  ShadeRows(p, [](float v) { return 1.2f - 0.4f * v; });
  const float c = kSide / 2.0f;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f - c, py = static_cast<float>(y) + 0.5f - c;
      float d = 1;
      switch (faction) {
        case 0: d = std::max(std::fabs(px) * 1.6f + py * 0.9f - 4.0f, -py - 6.0f); break;  // a point up
        case 1: d = std::fabs(px) + std::fabs(py) - 7.0f; break;
        case 2: d = std::hypot(px, py) - 5.0f; break;
        default: d = std::max(std::hypot(px, py) - 7.0f, -(std::hypot(px - 3.5f, py - 2.0f) - 6.0f)); break;
      }
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      Color under = ui::UnpackColor(p.at(x, y));
      p.at(x, y) = ui::PackColor(Mixed(under, {1, 1, 1, 1}, cover * 0.95f));
    }
  return p;
}

// Distance from (px, py) to the segment from a to b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// A claimed reward: a green disc lit from the top, a dark rim and a white
// tick with a soft dark edge.
ui::Pixels Claimed() {
  constexpr int kSide = 64;
  ui::Pixels p = ui::bake::Circle(kSide, {0.22f, 0.78f, 0.32f, 1}, {0.04f, 0.18f, 0.06f, 1}, 3);
  ShadeRows(p, [](float v) { return 1.25f - 0.45f * v; });
  constexpr float kStroke = 5.5f, kEdge = 2.0f;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = std::min(SegmentDistance(px, py, 17, 33, 28, 44), SegmentDistance(px, py, 28, 44, 47, 21)) - kStroke;
      if (d > kEdge + 0.5f) continue;
      Color under = ui::UnpackColor(p.at(x, y));
      if (under.a <= 0) continue;
      const float white = std::clamp(0.5f - d, 0.0f, 1.0f), edge = std::clamp(kEdge + 0.5f - d, 0.0f, 1.0f);
      const Color c = Mixed(Mixed(under, {0.03f, 0.14f, 0.05f, under.a}, edge * 0.8f), {1, 1, 1, under.a}, white);
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// Paints white (with a soft dark edge of `edge` pixels) where `dist` (the
// distance to a shape, negative inside) is below 0, over what is drawn.
template <class Dist>
void PaintSign(ui::Pixels& p, Dist dist, float edge = 1.5f, Color ink = {1, 1, 1, 1}) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float d = dist(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      if (d > edge + 0.5f) continue;
      Color under = ui::UnpackColor(p.at(x, y));
      if (under.a <= 0) continue;
      const float white = std::clamp(0.5f - d, 0.0f, 1.0f), rim = std::clamp(edge + 0.5f - d, 0.0f, 1.0f);
      const Color dark{under.r * 0.25f, under.g * 0.25f, under.b * 0.25f, under.a};
      p.at(x, y) = ui::PackColor(Mixed(Mixed(under, dark, rim * 0.6f), {ink.r, ink.g, ink.b, under.a}, white));
    }
}

// A disc of `fill` with a dark rim, lit from the top: the sign marks' ground.
ui::Pixels SignDisc(Color fill) {
  ui::Pixels p = ui::bake::Circle(64, fill, Scaled(fill, 0.25f), 3);
  ShadeRows(p, [](float v) { return 1.25f - 0.45f * v; });
  return p;
}

ui::Pixels Info() {
  ui::Pixels p = SignDisc({0.22f, 0.52f, 0.95f, 1});
  PaintSign(p, [](float x, float y) {
    return std::min(std::hypot(x - 32, y - 18) - 5.0f, SegmentDistance(x, y, 32, 29, 32, 47) - 4.5f);
  });
  return p;
}

ui::Pixels Plus() {
  ui::Pixels p = SignDisc({0.22f, 0.74f, 0.30f, 1});
  PaintSign(p, [](float x, float y) {
    return std::min(SegmentDistance(x, y, 32, 17, 32, 47), SegmentDistance(x, y, 17, 32, 47, 32)) - 5.0f;
  });
  return p;
}

ui::Pixels Advert() {
  ui::Pixels p = SignDisc({0.58f, 0.28f, 0.85f, 1});
  // A play triangle pointing right, its corners rounded by the stroke.
  PaintSign(p, [](float x, float y) {
    const float ax = 25, ay = 19, bx = 25, by = 45, cx = 46, cy = 32;
    auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    const bool inside = side(ax, ay, bx, by) <= 0 && side(bx, by, cx, cy) <= 0 && side(cx, cy, ax, ay) <= 0;
    const float edge = std::min({SegmentDistance(x, y, ax, ay, bx, by), SegmentDistance(x, y, bx, by, cx, cy),
                                 SegmentDistance(x, y, cx, cy, ax, ay)});
    return (inside ? -edge : edge) - 2.0f;
  });
  return p;
}

// A padlock: a shackle arc over a rounded body with a keyhole; white-based
// with a dark outline, so the image's colour tints it.
ui::Pixels Lock() {
  constexpr int kSide = 64;
  ui::Pixels p(kSide, kSide);
  auto body = [](float x, float y) {
    const float dx = std::max(std::fabs(x - 32) - 13.0f, 0.0f), dy = std::max(std::fabs(y - 42) - 9.0f, 0.0f);
    return std::hypot(dx, dy) - 5.0f;
  };
  auto shackle = [](float x, float y) {
    const float ring = std::fabs(std::hypot(x - 32, y - 26) - 11.0f) - 3.5f;
    return y <= 30 ? ring : std::max(ring, std::min(std::fabs(x - 21), std::fabs(x - 43)) - 3.5f);
  };
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = std::min(body(px, py), py < 38 ? shackle(px, py) : 1e9f);
      const float cover = std::clamp(2.5f - d, 0.0f, 1.0f);  // the outline's outer edge
      if (cover <= 0) continue;
      const float fill = std::clamp(-0.5f - d, 0.0f, 1.0f);  // inside the outline
      const float light = 1.0f - 0.3f * py / kSide;
      Color c = Mixed({0.06f, 0.06f, 0.1f, 1}, {light, light, light, 1}, fill);
      // The keyhole: a dot over a short slot.
      const float hole = std::min(std::hypot(px - 32, py - 40) - 3.5f, SegmentDistance(px, py, 32, 40, 32, 48) - 1.8f);
      if (hole < 0.5f && body(px, py) < -2) c = Mixed(c, {0.06f, 0.06f, 0.1f, 1}, std::clamp(0.5f - hole, 0.0f, 1.0f));
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// A padlock's parts apart, for a lock whose shackle swings open: the body
// (a rounded block with a keyhole, filling its square) and the shackle (an
// arch whose legs end at its bottom edge). White-based with a dark outline.
ui::Pixels LockBody() {
  constexpr int kSide = 64;
  ui::Pixels p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float dx = std::max(std::fabs(px - 32) - 20.0f, 0.0f), dy = std::max(std::fabs(py - 32) - 20.0f, 0.0f);
      const float d = std::hypot(dx, dy) - 9.0f;
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float light = 1.05f - 0.3f * py / kSide;
      Color c = Mixed({0.06f, 0.06f, 0.1f, 1}, {light, light, light, 1}, std::clamp(-2.5f - d, 0.0f, 1.0f));
      const float hole = std::min(std::hypot(px - 32, py - 28) - 6.0f, SegmentDistance(px, py, 32, 28, 32, 44) - 3.0f);
      c = Mixed(c, {0.06f, 0.06f, 0.1f, 1}, std::clamp(0.5f - hole, 0.0f, 1.0f));
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

ui::Pixels LockShackle() {
  constexpr int kWidth = 64, kHeight = 48;
  ui::Pixels p(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float ring = std::fabs(std::hypot(px - 32, py - 26) - 19.0f) - 6.0f;
      const float d = py <= 26 ? ring : std::min(std::fabs(px - 13), std::fabs(px - 51)) - 6.0f;
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float light = 0.95f - 0.25f * py / kHeight;
      Color c = Mixed({0.06f, 0.06f, 0.1f, 1}, {light, light, light, 1}, std::clamp(-2.0f - d, 0.0f, 1.0f));
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// A medal: a disc with a raised rim and an inner ring, two ribbon tails
// below; white-based, so the image's colour makes it gold, silver or bronze.
ui::Pixels Medal() {
  constexpr int kSide = 64;
  ui::Pixels p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float r = std::hypot(px - 32, py - 28);
      const float tails = std::min(SegmentDistance(px, py, 24, 44, 18, 60), SegmentDistance(px, py, 40, 44, 46, 60)) - 5.0f;
      const float disc = r - 24.0f;
      const float d = std::min(disc, tails);
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      Color c;
      if (disc < 0.5f) {
        const float light = 1.1f - 0.35f * (py - 4) / 48;
        const bool rim = r > 20.5f || std::fabs(r - 15.5f) < 1.2f;
        c = Scaled({1, 1, 1, 1}, rim ? light * 0.72f : light);
        if (disc > -1.8f) c = Mixed(c, {0.08f, 0.07f, 0.06f, 1}, 0.7f);
      } else {
        c = {0.55f, 0.55f, 0.6f, 1};  // the ribbon, greyed by the tint
        if (tails > -1.5f) c = {0.12f, 0.12f, 0.14f, 1};
      }
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// A coin: a disc with a raised rim and a dark edge, lit from the top;
// white-based (tinted silver or gold).
ui::Pixels Coin() {
  constexpr int kSide = 64;
  ui::Pixels p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float r = std::hypot(px - 32, py - 32), d = r - 30.0f;
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float light = 1.1f - 0.4f * py / kSide;
      Color c = Scaled({1, 1, 1, 1}, r > 25 ? light * 0.75f : light);
      if (d > -2.0f) c = Mixed(c, {0.08f, 0.07f, 0.06f, 1}, 0.75f);
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

// One upgrade step: a diamond with a dark edge, white-based (tinted by kind).
ui::Pixels Step() {
  constexpr int kSide = 24;
  ui::Pixels p(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float dx = std::fabs(static_cast<float>(x) + 0.5f - kSide / 2.0f),
                  dy = std::fabs(static_cast<float>(y) + 0.5f - kSide / 2.0f);
      const float d = (dx + dy) - kSide / 2.0f + 0.5f;
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float light = 1.05f - 0.35f * static_cast<float>(y) / kSide;
      Color c = d > -2.5f ? Color{0.1f, 0.1f, 0.12f, 1} : Color{light, light, light, 1};
      c.a = cover;
      p.at(x, y) = ui::PackColor(c);
    }
  return p;
}

struct Composed {
  std::string name;
  ui::Pixels pixels;
  float border = 0;
};

std::set<std::string, std::less<>>& Missed() {
  static std::set<std::string, std::less<>> missed;
  return missed;
}
std::mutex& MissedMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::string FactionBadge(std::string_view factionId) {
  for (size_t i = 0; i < std::size(kFactions); ++i)
    if (kFactions[i] == factionId) return "art_badge_" + std::to_string(i);
  return "";
}

std::string ClaimedMark(ui::SpriteCatalog& sprites) {
  if (!sprites.Has(kClaimedSprite)) sprites.AddSprite(kClaimedSprite, Claimed());
  return kClaimedSprite;
}

std::string ClaimedMark() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? ClaimedMark(ui::UiSystem::Of(*runtime).sprites()) : std::string();
}

std::string MenuMarkSprite(ui::SpriteCatalog& sprites, MenuMark mark) {
  struct Kind {
    const char* name;
    ui::Pixels (*draw)();
  };
  static constexpr Kind kKinds[] = {{"art_mark_info", Info},
                                    {"art_mark_plus", Plus},
                                    {"art_mark_lock", Lock},
                                    {"art_mark_lock_body", LockBody},
                                    {"art_mark_lock_shackle", LockShackle},
                                    {"art_mark_medal", Medal},
                                    {"art_mark_coin", Coin},
                                    {"art_mark_step", Step},
                                    {"art_mark_advert", Advert}};
  static_assert(std::size(kKinds) == static_cast<size_t>(MenuMark::Advert) + 1);
  const Kind& kind = kKinds[static_cast<size_t>(mark)];
  if (!sprites.Has(kind.name)) sprites.AddSprite(kind.name, kind.draw());
  return kind.name;
}

std::string MenuMarkSprite(MenuMark mark) {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? MenuMarkSprite(ui::UiSystem::Of(*runtime).sprites(), mark) : std::string();
}

void DrawAsMark(ui::Button& button, MenuMark mark) {
  auto* image = button.gameObject().GetComponent<ui::Image>();
  if (!image) return;
  image->SetSprite(MenuMarkSprite(ui::UiSystem::Of(button.runtime()).sprites(), mark));
  image->SetColor(Color::white());
  for (auto* text : button.gameObject().GetComponentsInChildren<ui::Text>(true)) text->SetText("");
}

std::string ArtGroupOf(std::string_view id) {
  for (const auto& [prefix, group] : {std::pair{"unit_", "unit"}, {"hero_", "hero"}, {"enemy_", "enemy"},
                                      {"boss_", "boss"}, {"chest_", "chest"}, {"emoji_", "emoji"},
                                      {"arena_", "arena"}, {"fx_", "fx"}, {"generic_", "generic"}})
    if (id.starts_with(prefix)) return group;
  return "currency";
}

bool ArtLoaded(const ui::SpriteCatalog& sprites) { return sprites.Has("generic_unit"); }

std::string ArtSprite(const ui::SpriteCatalog& sprites, std::string_view id) {
  if (!ArtLoaded(sprites)) return "";
  if (!id.empty() && sprites.Has(id)) return std::string(id);
  const std::string generic = "generic_" + ArtGroupOf(id);
  {
    std::lock_guard lock(MissedMutex());
    if (Missed().emplace(id).second)
      platform::log::Warn("art: no picture for '{}'; drawing {}", std::string(id), generic);
  }
  return sprites.Has(generic) ? generic : "generic_unit";
}

std::string ArtSprite(std::string_view id) {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) return "";
  return ArtSprite(ui::UiSystem::Of(*runtime).sprites(), id);
}

std::string AvatarArt(std::string_view icon) {
  if (icon.empty()) return "";
  constexpr std::string_view kPrefix = "avatar_";
  return ArtSprite(icon.starts_with(kPrefix) ? icon.substr(kPrefix.size()) : icon);
}

std::string EnemyArtId(enemies::Enemy::Kind kind) {
  switch (kind) {
    case enemies::Enemy::Kind::FastMonster: return "enemy_FastMonster";
    case enemies::Enemy::Kind::MiniBoss: return "enemy_MiniBoss";
    case enemies::Enemy::Kind::Boss: return "enemy_Boss";
    default: return "enemy_Monster";
  }
}

ui::Pixels GroundTexture(Color colour, int size) {
  ui::Pixels p(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Broad patches, finer grain and a few speckles of grass or grit.
      const float broad = Smooth(fx, fy, 48, 7), grain = Smooth(fx, fy, 9, 11), speck = Noise(x, y, 5);
      float f = 0.95f + 0.08f * broad + 0.04f * grain;
      if (speck > 0.985f) f += 0.18f;
      else if (speck < 0.012f) f -= 0.15f;
      p.at(x, y) = ui::PackColor(Scaled(colour, f));
    }
  return p;
}

void BakeBattleArt(ui::SpriteCatalog& sprites) {
  if (sprites.Has(kRoundSprite)) return;
  ui::AddRoundedSprite(sprites, kRoundSprite, 18, Color::white());
  sprites.AddSprite(kDiscSprite, ui::bake::Circle(64, Color::white()));
  for (int r = 0; r < 4; ++r) {
    const Color fill = RarityColour(r);
    ui::AddRoundedSprite(sprites, CardSprite(r), 16, fill, {0, 0, 0, 0.45f}, 4);
  }
  for (auto kind : {enemies::Enemy::Kind::Monster, enemies::Enemy::Kind::FastMonster, enemies::Enemy::Kind::MiniBoss,
                    enemies::Enemy::Kind::Boss}) {
    sprites.AddSprite(EnemySprite(kind), ui::bake::Circle(64, EnemyColour(kind), {0, 0, 0, 0.6f}, 4));
  }
  // Currency icons by amount: gold and gem discs, a thicker rim for more.
  const char* sizes[] = {"Small", "Pouch", "Bucket", "Barrel", "Vagon", "Mountain"};
  for (int i = 0; i < 6; ++i) {
    sprites.AddSprite(std::string("Gold") + sizes[i], ui::bake::Circle(64, {0.98f, 0.78f, 0.2f, 1}, {0.6f, 0.4f, 0, 1}, 2 + i));
    sprites.AddSprite(std::string("Gem") + sizes[i], ui::bake::Circle(64, {0.45f, 0.85f, 0.95f, 1}, {0.1f, 0.3f, 0.6f, 1}, 2 + i));
  }
  std::vector<Composed> composed;
  for (int r = 0; r < 4; ++r) composed.push_back({FrameSprite(r), Frame(r), 20});
  composed.push_back({kPipSprite, Pip(), 0});
  for (int f = 0; f < 4; ++f) composed.push_back({"art_badge_" + std::to_string(f), Badge(f), 0});
  // A glossy button: lighter top, darker lip, a shine line; white, so the
  // button's colour tints it (its middle keeps that colour).
  {
    ui::Pixels b = ui::bake::RoundedRectangle(64, 64, 20, Color::white(), {0.05f, 0.05f, 0.08f, 0.85f}, 2);
    ShadeRows(b, [](float v) { return v < 0.82f ? 1.12f - 0.24f * v : 0.72f; });
    ui::bake::Blit(b, ui::bake::RoundedRectangle(44, 5, 2.5f, {1, 1, 1, 0.35f}), 10, 6);
    composed.push_back({kButtonSprite, std::move(b), 22});
  }
  {
    ui::Pixels bar = ui::bake::Rectangle(32, 64, Color::white());
    ShadeRows(bar, [](float v) { return v > 0.94f ? 1.6f : 1.18f - 0.3f * v; });
    composed.push_back({kBarSprite, std::move(bar), 6});
  }
  // Path stones: the sand of the path colour with pebbles, darker edges.
  {
    constexpr int kSide = 64;
    ui::Pixels path(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int edge = std::min(std::min(x, kSide - 1 - x), std::min(y, kSide - 1 - y));
        float f = 0.9f + 0.16f * Smooth(static_cast<float>(x), static_cast<float>(y), 6, 3);
        if (Noise(x / 3, y / 3, 9) > 0.93f) f *= 0.8f;
        if (edge < 3) f *= 0.62f + 0.1f * static_cast<float>(edge);
        path.at(x, y) = ui::PackColor(Scaled(kPathColour, f));
      }
    composed.push_back({kPathSprite, std::move(path), 8});
  }
  // A stone pedestal: a ringed disc lit from the top.
  {
    ui::Pixels ped = ui::bake::Circle(96, {0.55f, 0.55f, 0.62f, 1}, {0.12f, 0.12f, 0.16f, 1}, 5);
    ui::bake::Blit(ped, ui::bake::Circle(72, {0.40f, 0.40f, 0.47f, 1}, {0.25f, 0.25f, 0.30f, 1}, 3), 12, 12);
    ShadeRows(ped, [](float v) { return 1.3f - 0.6f * v; });
    composed.push_back({kPedestalSprite, std::move(ped), 0});
  }
  composed.push_back({kPlateSprite, ui::bake::RoundedRectangle(40, 40, 18, Color::white()), 19});
  composed.push_back({kBarBackSprite, ui::bake::RoundedRectangle(16, 8, 3, {0.08f, 0.03f, 0.04f, 0.92f}, {0, 0, 0, 1}, 1), 4});
  composed.push_back({kArtWhiteSprite, ui::Pixels(8, 8, 0xFFFFFFFFu), 0});
  // Small textures: a renderer puts them on its shared pages beside the icons.
  for (auto& c : composed) Nine(sprites, c.name, std::move(c.pixels), c.border);
}

}  // namespace battle::screen
