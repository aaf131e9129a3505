// Rich-text markup of texts: <b> <i> <u> <s>, <color=#RRGGBB[AA]|name>,
// <size=N|N%|+N|-N>, <font="Name">, <material="Name">, <sprite=N>,
// <link="id">, and <noparse>...</noparse> inside which tags are plain text.
// An unknown or malformed tag, or a closing tag without its opening, shows as
// text. Text is cut at kMaxTextBytes and tags nested deeper than
// kMaxNesting show as text, so outside text cannot blow up layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/ui/draw_list.h"

namespace platform::ui {

inline constexpr size_t kMaxTextBytes = 16384;
inline constexpr int kMaxNesting = 16;

struct SpanStyle {
  float size = 36;
  Color color = Color::white();
  bool colored = false;  // a colour tag set it (else the widget's colour shows)
  FontStyle font;
  bool underline = false;
  bool strikethrough = false;
  std::string material;
  std::string link;
  bool operator==(const SpanStyle&) const = default;
};

struct TextSpan {
  std::string text;  // empty for an inline sprite
  SpanStyle style;
  int sprite = -1;  // index of an inline sprite
};

// Splits markup into styled spans, starting from `base`.
std::vector<TextSpan> ParseRichText(std::string_view markup, const SpanStyle& base);
// Plain text: one span with the whole text (cut at kMaxTextBytes).
std::vector<TextSpan> PlainText(std::string_view text, const SpanStyle& base);
// Wraps outside text (mail, news, player names) so that its tags do nothing.
std::string NoParse(std::string_view text);
// The text without markup, as it shows.
std::string StripRichText(std::string_view markup);

}  // namespace platform::ui
