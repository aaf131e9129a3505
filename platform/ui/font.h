// Text measuring. The renderer installs metrics read from the real fonts
// (SDL2_ttf, DejaVu) so that headless layout equals what the window shows;
// without one, a fixed advance per character stands in (servers and tools).
// Sizes and results are in canvas units; measurements scale linearly with
// the size.
#pragma once

#include <string_view>

#include "platform/ui/draw_list.h"

namespace platform::ui {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Advance width of the UTF-8 text on one line.
  virtual float Width(const FontStyle& font, float size, std::string_view text) = 0;
  // Distance between baselines of two lines.
  virtual float LineHeight(const FontStyle& font, float size) = 0;
  // Height above the baseline.
  virtual float Ascent(const FontStyle& font, float size) = 0;
};

// 0.6 em per code point, lines of 1.2 em.
class FixedAdvanceMetrics final : public FontMetrics {
 public:
  float Width(const FontStyle& font, float size, std::string_view text) override;
  float LineHeight(const FontStyle& font, float size) override { return size * 1.2f; }
  float Ascent(const FontStyle& font, float size) override { return size * 0.95f; }
};

// Number of code points in UTF-8 text (a broken byte counts as one).
int CodePointCount(std::string_view utf8);
// Byte length of the first `count` code points.
size_t CodePointPrefix(std::string_view utf8, int count);

}  // namespace platform::ui
