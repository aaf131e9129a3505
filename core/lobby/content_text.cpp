/*
 * Rewrites two text formats as the renderer's markup. For news, Split cuts the body into tags and
 * text runs, and ParseNewsHTMLContent translates them in order, carrying just one piece of state
 * from part to part: whether it is inside a label. For articles, ParseContent wraps each
 * operation's text by its own attributes and joins the results. The pieces Split and SplitMarkup
 * return are views into the caller's string, which must outlive them.
 */
#include "core/lobby/content_text.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "core/emoji_index_map.h"
#include "platform/base/log.h"

namespace core::lobby {
namespace {

struct Part {
  std::string_view text;
  bool tag = false;
};

// Tags are the text between a "<" and the next ">"; a "<" without a closing
// ">" starts plain text.
std::vector<Part> Split(std::string_view html) {
  // "a<b>c" gives the text "a", the tag "b" and the text "c". Empty text runs are left out, but
  // "<>" does give an empty tag. When no closing ">" is left, the whole rest, "<" included, is one
  // text run.
  std::vector<Part> parts;
  size_t i = 0;
  while (i < html.size()) {
    const size_t open = html.find('<', i);
    const size_t close = open == std::string_view::npos ? std::string_view::npos : html.find('>', open + 1);
    if (open == std::string_view::npos || close == std::string_view::npos) {
      parts.push_back({html.substr(i), false});
      break;
    }
    if (open > i) parts.push_back({html.substr(i, open - i), false});
    parts.push_back({html.substr(open + 1, close - open - 1), true});
    i = close + 1;
  }
  return parts;
}

// The search resumes behind the inserted text, so a replacement is not itself replaced again.
// `from` must not be empty: an empty string is found at every position and the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s = s.substr(0, at).append(to).append(s, at + from.size());
}

std::string Unescaped(std::string_view text) {
  std::string s(text);
  // The order shows in doubly escaped text: "&amp;lt;" becomes "&lt;" and then "<", while
  // "&amp;gt;" stops at "&gt;" because that step has already run.
  ReplaceAll(s, "&gt;", ">");
  ReplaceAll(s, "&amp;", "&");
  ReplaceAll(s, "&lt;", "<");
  return s;
}

bool Has(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// The colour of an rgb(r, g, b) tag, or nothing.
std::optional<std::string> RgbColour(std::string_view tag) {
  // The tag must contain "rgb", which both callers test first. Without it find returns npos, and
  // npos + 3 wraps round to 2.
  std::string_view rest = tag.substr(tag.find("rgb") + 3);
  std::vector<int32_t> numbers;
  size_t i = 0;
  while (i < rest.size()) {
    // Cuts at brackets, commas, semicolons, spaces and quotes, so "(12, 34, 56);" yields 12, 34
    // and 56; the empty pieces between neighbouring separators are skipped.
    const size_t end = rest.find_first_of("(,); \"", i);
    const std::string_view piece = rest.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (!piece.empty()) {
      int32_t v = 0;
      auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
      // One piece that is not wholly an integer rejects the tag, even after three good numbers. In
      // "rgba(1, 2, 3)" the leftover "a" does so.
      if (ec != std::errc() || ptr != piece.data() + piece.size()) return std::nullopt;
      numbers.push_back(v);
    }
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  // Numbers after the third are ignored.
  if (numbers.size() < 3) return std::nullopt;
  return RGBToHex(numbers[0], numbers[1], numbers[2]);
}

// The sprite of an emoji label (data-name="..."), or nothing.
std::optional<int32_t> EmojiSprite(std::string_view tag) {
  const size_t name = tag.find("data-name");
  if (name == std::string_view::npos) return std::nullopt;
  // 9 is the length of "data-name". Spaces around the "=" are allowed, but the value must stand in
  // double quotes.
  size_t at = name + 9;
  while (at < tag.size() && tag[at] == ' ') ++at;
  if (at >= tag.size() || tag[at] != '=') return std::nullopt;
  ++at;
  while (at < tag.size() && tag[at] == ' ') ++at;
  if (at >= tag.size() || tag[at] != '"') return std::nullopt;
  const size_t end = tag.find('"', at + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return EmojiIndexMap::GetEmojiIndex(tag.substr(at + 1, end - at - 1));
}

}  // namespace

std::vector<MarkupPart> SplitMarkup(std::string_view html) {
  std::vector<MarkupPart> out;
  for (const Part& p : Split(html)) out.push_back({p.text, p.tag});
  return out;
}
std::string UnescapeEntities(std::string_view text) { return Unescaped(text); }
std::optional<std::string> RgbTagColour(std::string_view tag) {
  return tag.find("rgb") == std::string_view::npos ? std::nullopt : RgbColour(tag);
}
std::optional<int32_t> EmojiLabelSprite(std::string_view tag) { return EmojiSprite(tag); }

std::string RGBToHex(int32_t r, int32_t g, int32_t b) {
  // Clamping keeps each channel at two digits: 300, -5, 16 gives "#FF0010", where an unclamped 300
  // would print as "12C".
  auto c = [](int32_t v) { return std::clamp(v, 0, 255); };
  return fmt::format("#{:02X}{:02X}{:02X}", c(r), c(g), c(b));
}

std::string ParseNewsHTMLContent(std::string_view htmlString) {
  std::string out = "<material=Domotika-Heavy - Dark Blue>";
  bool inLabel = false;
  for (const Part& part : Split(htmlString)) {
    const std::string_view p = part.text;
    // Comes before all other cases, so tags inside a label are dropped along with its text until a
    // tag that is exactly "/label".
    if (inLabel) {
      if (part.tag && p == "/label") inLabel = false;
      continue;
    }
    // Text is handled before the tag names are compared, so a run reading just "p" or "li" is
    // printed and not taken for a tag.
    if (!part.tag) {
      out += Unescaped(p);
      continue;
    }
    if (p == "p" || p.empty() || p == "ul" || p == "/ul" || p == "br") continue;
    // Exact names are tried before the substring tests further down. "<ul><li>A</li></ul>" becomes
    // "<sprite=900> A" and a line break.
    if (p == "/p" || p == "/li") out += '\n';
    else if (p == "li") out += "<sprite=900> ";
    else if (p == "u") out += "<u>";
    else if (p == "/u") out += "</u>";
    else if (p == "em") out += "<i>";
    else if (p == "/em") out += "</i>";
    else if (p == "strong") out += "<b>";
    else if (p == "/strong") out += "</b>";
    else if (p == "s") out += "<s>";
    else if (p == "/s") out += "</s>";
    else if (p == "h1") out += "<size=120>";
    else if (p == "h2") out += "<size=110>";
    else if (p == "/h1" || p == "/h2") out += "</size>";
    else if (Has(p, "color") && Has(p, "rgb")) {
      // The colour sits inside its own material: rgb(255, 0, 0) opens the white material and then
      // "<color=#FF0000>". The "/span" case closes the two in reverse order.
      if (auto colour = RgbColour(p))
        out += "<material=Domotika-Heavy - White><color=" + *colour + ">";
      else
        platform::log::Warn("news: colour tag <{}> has no rgb(r, g, b); the tag is dropped", p);
    } else if (Has(p, "label") && !Has(p, "/label")) {
      if (Has(p, "class") && Has(p, "emoji")) {
        if (auto sprite = EmojiSprite(p))
          out += "<sprite=" + std::to_string(*sprite) + ">";
        else
          platform::log::Warn("news: emoji label <{}> names no known emoji; the tag is dropped", p);
      }
      // Set for every label, with or without a sprite, so the text of an unknown emoji or of a
      // plain label is left out as well.
      inLabel = true;
    } else if (Has(p, "/span")) {
      out += "</color></material>";
    } else {
      out += Unescaped(p);
    }
  }
  out += "</material>";
  return out;
}

// Parts of the wrong type are passed over without a log entry. An operation whose "insert" is no
// string counts as empty text, though its attributes are still applied.
std::string ParseContent(const nlohmann::ordered_json& contentObject) {
  std::string out;
  if (!contentObject.is_object()) return out;
  auto ops = contentObject.find("ops");
  if (ops == contentObject.end() || !ops->is_array()) return out;
  for (const auto& op : *ops) {
    if (!op.is_object()) continue;
    std::string t;
    if (auto insert = op.find("insert"); insert != op.end() && insert->is_string()) t = insert->get<std::string>();
    auto attributes = op.find("attributes");
    if (attributes != op.end() && attributes->is_object()) {
      const auto& a = *attributes;
      auto flag = [&](const char* key) {
        auto it = a.find(key);
        // Only a JSON true counts; 1 or "true" leaves the style off. The type test also keeps get
        // from throwing.
        return it != a.end() && it->is_boolean() && it->get<bool>();
      };
      auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = a.find(key);
        if (it == a.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
      };
      int64_t header = 0;
      if (auto it = a.find("header"); it != a.end() && it->is_number_integer()) header = it->get<int64_t>();
      // The dash goes behind the text, so an insert of "\n" gives "\n-" and the dash leads what
      // the next operation writes. Added before the wrapping, it lies inside the style tags.
      if (text("list") == "bullet") t += "-";
      // Each step wraps the result of the one before, so bold is innermost and size outermost: a
      // bold italic "x" becomes "<i><b>x</b></i>". Every operation closes its own tags, which
      // keeps the joined text properly nested.
      if (flag("bold")) t = "<b>" + t + "</b>";
      if (flag("underline")) t = "<u>" + t + "</u>";
      if (flag("italic")) t = "<i>" + t + "</i>";
      if (auto colour = text("color")) t = "<color=" + *colour + ">" + t + "</color>";
      // Header 1 gives size 110 and header 2 gives 120; 0, or a header that is no integer, adds no
      // size tag.
      if (header != 0) t = "<size=" + std::to_string(header * 10 + 100) + ">" + t + "</size>";
    }
    out += t;
  }
  return out;
}

}  // namespace core::lobby
