#include "battle/screen/battle_art.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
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

// The painter of the drawn marks: calls `shade(x, y, under)` at the centre
// (x, y) of each pixel of `p`, `under` being the colour drawn there so far,
// and writes the colour it returns; std::nullopt leaves the pixel as it is.
template <class Shade>
void Paint(ui::Pixels& p, Shade shade) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::optional<Color> c =
          shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, ui::UnpackColor(p.at(x, y)));
      if (c) p.at(x, y) = ui::PackColor(*c);
    }
}

// The shapes the marks are made of, as signed distances from a pixel centre
// (x, y) to their edge: negative inside, in pixels.
float Disc(float x, float y, float cx, float cy, float radius) { return std::hypot(x - cx, y - cy) - radius; }
// A ring of `radius` whose stroke reaches `half` to each side.
float Ring(float x, float y, float cx, float cy, float radius, float half) {
  return std::fabs(std::hypot(x - cx, y - cy) - radius) - half;
}
// Distance from (px, py) to the segment from a to b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}
// A stroke from a to b, `half` thick to each side, with round ends.
float Line(float x, float y, float ax, float ay, float bx, float by, float half) {
  return SegmentDistance(x, y, ax, ay, bx, by) - half;
}
// A box of half-sides hw, hh about (cx, cy), grown by `radius` with round corners.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  const float dx = std::max(std::fabs(x - cx) - hw, 0.0f), dy = std::max(std::fabs(y - cy) - hh, 0.0f);
  return std::hypot(dx, dy) - radius;
}
// A square on its corner whose corners stand `radius` from (cx, cy).
float Diamond(float x, float y, float cx, float cy, float radius) {
  return (std::fabs(x - cx) + std::fabs(y - cy)) - radius;
}
// The triangle a b c (its corners in clockwise order on screen).
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
  const bool inside = side(ax, ay, bx, by) <= 0 && side(bx, by, cx, cy) <= 0 && side(cx, cy, ax, ay) <= 0;
  const float edge = std::min({SegmentDistance(x, y, ax, ay, bx, by), SegmentDistance(x, y, bx, by, cx, cy),
                               SegmentDistance(x, y, cx, cy, ax, ay)});
  return inside ? -edge : edge;
}

// A solid mark of width x height: where the shape `dist` covers a pixel
// (its edge moved out by `outset`), `ink(x, y, d)` with the coverage as its
// alpha; clear elsewhere.
template <class Dist, class Ink>
ui::Pixels Shape(int width, int height, Dist dist, Ink ink, float outset = 0) {
  ui::Pixels p(width, height);
  Paint(p, [&](float x, float y, Color) -> std::optional<Color> {
    const float d = dist(x, y);
    const float cover = std::clamp(0.5f + outset - d, 0.0f, 1.0f);
    if (cover <= 0) return std::nullopt;
    Color c = ink(x, y, d);
    c.a = cover;
    return c;
  });
  return p;
}

// How a sign goes over what is drawn: in `ink`, with a soft dark edge of
// `edge` pixels darkened by `shade` toward `shadow` (a quarter of what is
// under it when none), the ink itself laid on at `strength`.
struct Sign {
  Color ink{1, 1, 1, 1};
  float edge = 1.5f;
  float shade = 0.6f;
  std::optional<Color> shadow;
  float strength = 1;
};

// Paints the sign where `dist` (the distance to its shape) is below 0, over
// what is drawn; clear pixels stay clear.
template <class Dist>
void PaintSign(ui::Pixels& p, Dist dist, const Sign& sign = {}) {
  Paint(p, [&](float x, float y, Color under) -> std::optional<Color> {
    const float d = dist(x, y);
    if (d > sign.edge + 0.5f || under.a <= 0) return std::nullopt;
    const float white = std::clamp(0.5f - d, 0.0f, 1.0f), rim = std::clamp(sign.edge + 0.5f - d, 0.0f, 1.0f);
    const Color s = sign.shadow.value_or(Color{under.r * 0.25f, under.g * 0.25f, under.b * 0.25f, 1});
    const Color dark{s.r, s.g, s.b, under.a};
    return Mixed(Mixed(under, dark, rim * sign.shade), {sign.ink.r, sign.ink.g, sign.ink.b, under.a},
                 white * sign.strength);
  });
}

// A merge level: a gold diamond with a dark edge.
ui::Pixels Pip() {
  constexpr int kSide = 18;
  return Shape(
      kSide, kSide, [](float x, float y) { return Diamond(x, y, kSide / 2.0f, kSide / 2.0f, kSide / 2.0f) + 0.5f; },
      [](float, float y, float d) {
        return d > -2.5f ? Color{0.18f, 0.10f, 0.02f, 1}
                         : Mixed({1, 0.93f, 0.45f, 1}, {0.90f, 0.55f, 0.05f, 1}, (y - 0.5f) / kSide);
      });
}

// A faction's badge: a disc of its colour with a white sign (ember a flame
// point, frost a diamond, wild a leaf dot, shadow a crescent).
ui::Pixels Badge(int faction) {
  constexpr int kSide = 28;
  ui::Pixels p = ui::bake::Circle(kSide, kFactionColours[faction], {0.04f, 0.04f, 0.07f, 1}, 2);
  ShadeRows(p, [](float v) { return 1.2f - 0.4f * v; });
  constexpr float c = kSide / 2.0f;
  PaintSign(
      p,
      [faction](float x, float y) {
        const float px = x - c, py = y - c;
        switch (faction) {
          case 0: return std::max(std::fabs(px) * 1.6f + py * 0.9f - 4.0f, -py - 6.0f);  // a point up
          case 1: return Diamond(px, py, 0, 0, 7.0f);
          case 2: return Disc(px, py, 0, 0, 5.0f);
          default: return std::max(Disc(px, py, 0, 0, 7.0f), -Disc(px, py, 3.5f, 2.0f, 6.0f));
        }
      },
      {.edge = 0, .shade = 0, .shadow = std::nullopt, .strength = 0.95f});
  return p;
}

// A disc of `fill` with a dark rim of `rim` and `width`, lit from the top:
// the ground of the claimed and the sign marks.
ui::Pixels SignDisc(Color fill, Color rim, int width) {
  ui::Pixels p = ui::bake::Circle(64, fill, rim, width);
  ShadeRows(p, [](float v) { return 1.25f - 0.45f * v; });
  return p;
}
ui::Pixels SignDisc(Color fill) { return SignDisc(fill, Scaled(fill, 0.25f), 3); }

// A claimed reward: a green disc lit from the top, a dark rim and a white
// tick with a soft dark edge.
ui::Pixels Claimed() {
  ui::Pixels p = SignDisc({0.22f, 0.78f, 0.32f, 1}, {0.04f, 0.18f, 0.06f, 1}, 3);
  PaintSign(
      p, [](float x, float y) { return std::min(SegmentDistance(x, y, 17, 33, 28, 44), SegmentDistance(x, y, 28, 44, 47, 21)) - 5.5f; },
      {.edge = 2.0f, .shade = 0.8f, .shadow = Color{0.03f, 0.14f, 0.05f, 1}});
  return p;
}

ui::Pixels Info() {
  ui::Pixels p = SignDisc({0.22f, 0.52f, 0.95f, 1});
  PaintSign(p, [](float x, float y) { return std::min(Disc(x, y, 32, 18, 5.0f), Line(x, y, 32, 29, 32, 47, 4.5f)); });
  return p;
}

ui::Pixels Plus() {
  ui::Pixels p = SignDisc({0.22f, 0.74f, 0.30f, 1});
  PaintSign(p, [](float x, float y) { return std::min(Line(x, y, 32, 17, 32, 47, 5.0f), Line(x, y, 17, 32, 47, 32, 5.0f)); });
  return p;
}

ui::Pixels Advert() {
  ui::Pixels p = SignDisc({0.58f, 0.28f, 0.85f, 1});
  // A play triangle pointing right, its corners rounded by the stroke.
  PaintSign(p, [](float x, float y) { return Triangle(x, y, 25, 19, 25, 45, 46, 32) - 2.0f; });
  return p;
}

constexpr Color kOutline{0.06f, 0.06f, 0.1f, 1};
Color Grey(float light) { return {light, light, light, 1}; }

// A padlock: a shackle arc over a rounded body with a keyhole; white-based
// with a dark outline, so the image's colour tints it.
ui::Pixels Lock() {
  auto body = [](float x, float y) { return RoundedBox(x, y, 32, 42, 13.0f, 9.0f, 5.0f); };
  auto shackle = [](float x, float y) {
    const float ring = Ring(x, y, 32, 26, 11.0f, 3.5f);
    return y <= 30 ? ring : std::max(ring, std::min(std::fabs(x - 21), std::fabs(x - 43)) - 3.5f);
  };
  return Shape(
      64, 64, [&](float x, float y) { return std::min(body(x, y), y < 38 ? shackle(x, y) : 1e9f); },
      [&](float x, float y, float d) {
        // Inside the outline, lit from the top.
        Color c = Mixed(kOutline, Grey(1.0f - 0.3f * y / 64), std::clamp(-0.5f - d, 0.0f, 1.0f));
        // The keyhole: a dot over a short slot.
        const float hole = std::min(Disc(x, y, 32, 40, 3.5f), Line(x, y, 32, 40, 32, 48, 1.8f));
        if (hole < 0.5f && body(x, y) < -2) c = Mixed(c, kOutline, std::clamp(0.5f - hole, 0.0f, 1.0f));
        return c;
      },
      2.0f);  // the outline's outer edge
}

// A padlock's parts apart, for a lock whose shackle swings open: the body
// (a rounded block with a keyhole, filling its square) and the shackle (an
// arch whose legs end at its bottom edge). White-based with a dark outline.
ui::Pixels LockBody() {
  return Shape(
      64, 64, [](float x, float y) { return RoundedBox(x, y, 32, 32, 20.0f, 20.0f, 9.0f); },
      [](float x, float y, float d) {
        const Color c = Mixed(kOutline, Grey(1.05f - 0.3f * y / 64), std::clamp(-2.5f - d, 0.0f, 1.0f));
        const float hole = std::min(Disc(x, y, 32, 28, 6.0f), Line(x, y, 32, 28, 32, 44, 3.0f));
        return Mixed(c, kOutline, std::clamp(0.5f - hole, 0.0f, 1.0f));
      });
}

ui::Pixels LockShackle() {
  constexpr int kHeight = 48;
  return Shape(
      64, kHeight,
      [](float x, float y) {
        return y <= 26 ? Ring(x, y, 32, 26, 19.0f, 6.0f) : std::min(std::fabs(x - 13), std::fabs(x - 51)) - 6.0f;
      },
      [](float, float y, float d) {
        return Mixed(kOutline, Grey(0.95f - 0.25f * y / kHeight), std::clamp(-2.0f - d, 0.0f, 1.0f));
      });
}

// A medal: a disc with a raised rim and an inner ring, two ribbon tails
// below; white-based, so the image's colour makes it gold, silver or bronze.
ui::Pixels Medal() {
  auto disc = [](float x, float y) { return Disc(x, y, 32, 28, 24.0f); };
  auto tails = [](float x, float y) {
    return std::min(SegmentDistance(x, y, 24, 44, 18, 60), SegmentDistance(x, y, 40, 44, 46, 60)) - 5.0f;
  };
  return Shape(
      64, 64, [&](float x, float y) { return std::min(disc(x, y), tails(x, y)); },
      [&](float x, float y, float) {
        if (disc(x, y) < 0.5f) {
          const float r = std::hypot(x - 32, y - 28);
          const float light = 1.1f - 0.35f * (y - 4) / 48;
          const bool rim = r > 20.5f || std::fabs(r - 15.5f) < 1.2f;
          const Color c = Scaled({1, 1, 1, 1}, rim ? light * 0.72f : light);
          return disc(x, y) > -1.8f ? Mixed(c, {0.08f, 0.07f, 0.06f, 1}, 0.7f) : c;
        }
        // The ribbon, greyed by the tint, with a dark edge.
        return tails(x, y) > -1.5f ? Color{0.12f, 0.12f, 0.14f, 1} : Color{0.55f, 0.55f, 0.6f, 1};
      });
}

// A coin: a disc with a raised rim and a dark edge, lit from the top;
// white-based (tinted silver or gold).
ui::Pixels Coin() {
  return Shape(
      64, 64, [](float x, float y) { return Disc(x, y, 32, 32, 30.0f); },
      [](float x, float y, float d) {
        const float light = 1.1f - 0.4f * y / 64;
        const Color c = Scaled({1, 1, 1, 1}, std::hypot(x - 32, y - 32) > 25 ? light * 0.75f : light);
        return d > -2.0f ? Mixed(c, {0.08f, 0.07f, 0.06f, 1}, 0.75f) : c;
      });
}

// One upgrade step: a diamond with a dark edge, white-based (tinted by kind).
ui::Pixels Step() {
  constexpr int kSide = 24;
  return Shape(
      kSide, kSide, [](float x, float y) { return Diamond(x, y, kSide / 2.0f, kSide / 2.0f, kSide / 2.0f) + 0.5f; },
      [](float, float y, float d) {
        return d > -2.5f ? Color{0.1f, 0.1f, 0.12f, 1} : Grey(1.05f - 0.35f * (y - 0.5f) / kSide);
      });
}

// A count badge: a round disc with a darker rim, lit from the top;
// white-based (the badge's colour tints it).
ui::Pixels CountBadge() {
  return Shape(
      64, 64, [](float x, float y) { return Disc(x, y, 32, 32, 31.0f); },
      [](float, float y, float d) { return d > -3.0f ? Grey(0.55f) : Grey(std::min(1.0f, 1.12f - 0.3f * y / 64)); });
}

// A player's stand-in picture: a slate disc lit from the top, with a dark
// rim, and a pale bust (a head over the shoulders) inside the rim; in its
// own colours.
ui::Pixels Avatar() {
  ui::Pixels p = SignDisc({0.34f, 0.40f, 0.60f, 1});
  PaintSign(
      p,
      [](float x, float y) {
        const float shoulders = std::max(Disc(x, y, 32, 60, 20.0f), Disc(x, y, 32, 32, 26.0f));
        return std::min(Disc(x, y, 32, 24, 10.0f), shoulders);
      },
      {.ink = Color{0.86f, 0.90f, 0.97f, 1}, .edge = 1.5f, .shade = 0.6f, .shadow = std::nullopt, .strength = 1});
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
                                    {"art_mark_advert", Advert},
                                    {"art_mark_badge", CountBadge},
                                    {"art_mark_avatar", Avatar}};
  static_assert(std::size(kKinds) == static_cast<size_t>(MenuMark::Avatar) + 1);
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

void DrawAsBadge(ui::Image& image) {
  image.SetSprite(MenuMarkSprite(ui::UiSystem::Of(image.runtime()).sprites(), MenuMark::Badge));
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
  // A bare group prefix ("unit_" for a card of any unit of a rarity) asks
  // for the group's own picture: nothing is missing.
  if (id.ends_with('_') && generic == "generic_" + std::string(id.substr(0, id.size() - 1)) && sprites.Has(generic))
    return generic;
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
  constexpr std::string_view kPrefix = "avatar_";
  std::string art = icon.empty() ? std::string() : ArtSprite(icon.starts_with(kPrefix) ? icon.substr(kPrefix.size()) : icon);
  return art.empty() ? MenuMarkSprite(MenuMark::Avatar) : art;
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
