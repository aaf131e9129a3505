// The DejaVu fonts through SDL2_ttf: metrics for layout (measured at one
// size and scaled linearly, so layout does not depend on the window's scale)
// and fonts opened at pixel sizes for drawing. Families map to DejaVu files
// ("DejaVuSans", "DejaVuSerif", "DejaVuSansMono"; others fall back to
// DejaVuSans), with their bold and oblique faces. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/ui/font.h"
#include "platform/ui/sprites.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::render {

class TtfFonts final : public ui::FontMetrics {
 public:
  // `directory` holds the DejaVu files (empty: the system's DejaVu folder,
  // or MTD_FONT_DIR when set).
  explicit TtfFonts(std::filesystem::path directory = {});
  ~TtfFonts() override;
  TtfFonts(const TtfFonts&) = delete;
  TtfFonts& operator=(const TtfFonts&) = delete;

  float Width(const ui::FontStyle& font, float size, std::string_view text) override;
  float LineHeight(const ui::FontStyle& font, float size) override;
  float Ascent(const ui::FontStyle& font, float size) override;

  // The face at a pixel size (at least 1), opened on first use; null (logged
  // once) when the font file cannot be opened.
  TTF_Font* Open(const ui::FontStyle& font, int pixelSize);
  std::filesystem::path FileOf(const ui::FontStyle& font) const;

 private:
  static constexpr int kMeasureSize = 64;
  std::filesystem::path directory_;
  std::map<std::tuple<std::string, int>, TTF_Font*> open_;
  std::unordered_map<std::string, int> widths_;
  bool warned_ = false;
};

// Renders a text into straight-alpha RGBA pixels (white text tinted by
// `color`), for sprites baked at run time; empty pixels when it cannot.
ui::Pixels RenderTextPixels(TtfFonts& fonts, const ui::FontStyle& font, int pixelSize, const std::string& text,
                            Color color);
// Bakes a text into a catalogue sprite named `name`.
const ui::Sprite& BakeTextSprite(ui::SpriteCatalog& catalog, TtfFonts& fonts, std::string name, const std::string& text,
                                 const ui::FontStyle& font, int pixelSize, Color color);

}  // namespace platform::render
