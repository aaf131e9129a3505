/*
 * Measures text for layout and renders it to pixels through SDL2_ttf. Measuring and drawing both
 * go through Open, which keeps one font per face and pixel size, so a file is opened once for each
 * size asked for. Metrics use the one measuring size and are then scaled, with fixed ratios
 * standing in when a font cannot be opened. The constructor starts SDL2_ttf and the destructor
 * stops it, so the fonts handed out live no longer than this object.
 */
#include "platform/render/ttf_fonts.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>

#include "platform/base/log.h"
#include "platform/ui/sprites.h"

namespace platform::render {

namespace {
constexpr const char* kSystemDir = "/usr/share/fonts/truetype/dejavu";

// The bar is always present: "DejaVuSans" bold italic gives "DejaVuSans|bi", plain gives
// "DejaVuSans|". The family is the requested one, before FileOf's fallback.
std::string FaceKey(const ui::FontStyle& f) {
  return f.family + (f.bold ? "|b" : "|") + (f.italic ? "i" : "");
}
}  // namespace

TtfFonts::TtfFonts(std::filesystem::path directory) : directory_(std::move(directory)) {
  if (directory_.empty()) {
    const char* env = std::getenv("MTD_FONT_DIR");
    // A variable that is set but blank counts as unset.
    directory_ = env && *env ? env : kSystemDir;
  }
  if (TTF_Init() != 0) log::Error("fonts: TTF_Init failed: {}", TTF_GetError());
}

TtfFonts::~TtfFonts() {
  // Fonts must be closed before TTF_Quit. Failed opens are stored as null and skipped.
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  TTF_Quit();
}

std::filesystem::path TtfFonts::FileOf(const ui::FontStyle& f) const {
  std::string family = f.family;
  if (family != "DejaVuSans" && family != "DejaVuSerif" && family != "DejaVuSansMono") family = "DejaVuSans";
  bool serif = family == "DejaVuSerif";
  std::string suffix;
  // The serif family names its slanted files Italic, the sans ones Oblique: bold italic
  // DejaVuSansMono gives DejaVuSansMono-BoldOblique.ttf.
  if (f.bold && f.italic) suffix = serif ? "-BoldItalic" : "-BoldOblique";
  else if (f.bold) suffix = "-Bold";
  else if (f.italic) suffix = serif ? "-Italic" : "-Oblique";
  return directory_ / (family + suffix + ".ttf");
}

TTF_Font* TtfFonts::Open(const ui::FontStyle& f, int px) {
  // Clamped before the key is built, so 0 and 1 share one entry.
  px = std::max(1, px);
  auto key = std::make_tuple(FaceKey(f), px);
  auto it = open_.find(key);
  if (it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(FileOf(f).string().c_str(), px);
  // One flag serves all faces, so only the first failure is logged.
  if (!font && !warned_) {
    warned_ = true;
    log::Error("fonts: cannot open {}: {}", FileOf(f).string(), TTF_GetError());
  }
  if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // A null is stored too, so a missing file is not tried again on every call.
  open_.emplace(key, font);
  return font;
}

float TtfFonts::Width(const ui::FontStyle& f, float size, std::string_view text) {
  if (text.empty()) return 0;
  std::string key = FaceKey(f);
  // Keeps face and text apart in the key. Size is left out because the stored width is always at
  // kMeasureSize.
  key += '\n';
  key.append(text);
  auto it = widths_.find(key);
  int w = 0;
  if (it != widths_.end()) {
    w = it->second;
  } else {
    TTF_Font* font = Open(f, kMeasureSize);
    std::string s(text);
    int h = 0;
    // The estimate is 0.6 of the size per code point: 5 code points store 192, which at size 20
    // returns 60.
    if (!font || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) w = static_cast<int>(ui::CodePointCount(text) * kMeasureSize * 0.6f);
    if (widths_.size() > 50000) widths_.clear();  // a bound for texts that keep changing
    widths_.emplace(std::move(key), w);
  }
  return w * size / kMeasureSize;
}

float TtfFonts::LineHeight(const ui::FontStyle& f, float size) {
  TTF_Font* font = Open(f, kMeasureSize);
  return (font ? TTF_FontLineSkip(font) : kMeasureSize * 1.2f) * size / kMeasureSize;
}

float TtfFonts::Ascent(const ui::FontStyle& f, float size) {
  TTF_Font* font = Open(f, kMeasureSize);
  return (font ? TTF_FontAscent(font) : kMeasureSize * 0.95f) * size / kMeasureSize;
}

ui::Pixels RenderTextPixels(TtfFonts& fonts, const ui::FontStyle& f, int px, const std::string& text, Color color) {
  TTF_Font* font = fonts.Open(f, px);
  if (!font || text.empty()) return {};
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return {};
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(s);
  if (!c) return {};
  ui::Pixels out(c->w, c->h);
  for (int y = 0; y < c->h; ++y) {
    // The pitch is in bytes and may exceed the row's pixels, so rows are stepped as bytes.
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
    for (int x = 0; x < c->w; ++x) {
      Color p = ui::UnpackColor(row[x]);
      // The glyphs are white with their coverage in alpha, so this yields the tint colour with
      // alpha scaled by coverage.
      out.at(x, y) = ui::PackColor({p.r * color.r, p.g * color.g, p.b * color.b, p.a * color.a});
    }
  }
  SDL_FreeSurface(c);
  return out;
}

const ui::Sprite& BakeTextSprite(ui::SpriteCatalog& catalog, TtfFonts& fonts, std::string name, const std::string& text,
                                 const ui::FontStyle& font, int pixelSize, Color color) {
  ui::Pixels p = RenderTextPixels(fonts, font, pixelSize, text, color);
  // Empty text or a failed render still gets a sprite, of one transparent pixel.
  if (p.width == 0) p = ui::Pixels(1, 1, 0);
  return catalog.AddSprite(std::move(name), std::move(p));
}

}  // namespace platform::render
