// Converters of the lobby configuration's two text formats into the markup of
// the app's rich-text renderer: the news bodies (a small subset of HTML) and
// the knowledge articles (rich-text operations: {"ops": [{"insert": text,
// "attributes": {...}}, ...]}).
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace core::lobby {

// "#RRGGBB" of three channels, each clamped to 0..255.
std::string RGBToHex(int32_t r, int32_t g, int32_t b);

// The news body as renderer markup. Only the parts between "<" and ">" are
// tags; a text run is never read as one (its "&gt;", "&amp;" and "&lt;" are
// replaced, in that order). Recognised tags: p, ul, br (nothing), /p and /li
// (a line break), li (a bullet sprite), u, em, strong, s, h1, h2 and their
// closing tags, a span whose colour is rgb(r, g, b), /span, and an emoji
// label (its text dropped up to /label). Any other tag is written out
// without its brackets. A colour tag without three integers or an emoji the
// emoji map does not know drops that tag, logged once.
std::string ParseNewsHTMLContent(std::string_view htmlString);

// The pieces the news conversion is made of, for the other HTML bodies (the
// mail reader's): the text split into tags (between "<" and the next ">")
// and text runs, the entity replacement of text runs, an rgb(r, g, b)
// colour tag's "#RRGGBB" (none without three integers), and an emoji
// label's sprite (none without a data-name the emoji map knows).
struct MarkupPart {
  std::string_view text;
  bool tag = false;
};
std::vector<MarkupPart> SplitMarkup(std::string_view html);
std::string UnescapeEntities(std::string_view text);
std::optional<std::string> RgbTagColour(std::string_view tag);
std::optional<int32_t> EmojiLabelSprite(std::string_view tag);

// The operations of one rich-text object as renderer markup; empty when the
// object has no "ops" array.
std::string ParseContent(const nlohmann::ordered_json& contentObject);

}  // namespace core::lobby
