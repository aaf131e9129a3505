/*
 * Measures UTF-8 text by stepping from lead byte to lead byte, without decoding or checking the
 * bytes that follow.
 */
#include "platform/ui/font.h"

namespace platform::ui {

namespace {
size_t CodePointLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}
}  // namespace

int CodePointCount(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++n) i += CodePointLength(static_cast<unsigned char>(s[i]));
  return n;
}

size_t CodePointPrefix(std::string_view s, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < s.size(); ++n) i += CodePointLength(static_cast<unsigned char>(s[i]));
  // A sequence cut off at the end steps past the last byte, so the offset is held to the text's
  // length.
  return i < s.size() ? i : s.size();
}

float FixedAdvanceMetrics::Width(const FontStyle& font, float size, std::string_view text) {
  return CodePointCount(text) * size * 0.6f;
}

}  // namespace platform::ui
