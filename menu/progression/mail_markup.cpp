/*
 * Turns a mail body into rich-text markup in one pass over the parts that SplitMarkup yields. Text
 * parts go through AsText, which keeps them from acting as markup, and tags go through Tag, which
 * maps them one at a time and keeps no record of what is open. Emoji labels are handled in the
 * loop itself, because they must also swallow the text up to their closing tag. The result sits
 * inside one body material, opened before the loop and closed after it.
 */
#include "menu/progression/mail_markup.h"

#include <cctype>
#include <optional>

#include "core/emoji_index_map.h"
#include "core/lobby/content_text.h"
#include "platform/base/log.h"
#include "platform/ui/rich_text.h"

namespace menu::progression {
namespace {

bool Has(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// Text as it shows: anything that would open a tag is kept literal.
std::string AsText(std::string_view raw) {
  std::string text = core::lobby::UnescapeEntities(raw);
  // The test runs after the entities are replaced, so an escaped "<" has already become a real one
  // here and gets the text wrapped.
  return text.find('<') == std::string::npos ? text : platform::ui::NoParse(text);
}

// "#" and 3, 6 or 8 hexadecimal digits after the first '#', or nothing.
std::optional<std::string> HexColour(std::string_view tag) {
  // The tag must contain a '#', which Tag checks before calling. For "color: #1a2b3c;" the scan
  // stops at the ';' after 6 digits and "#1a2b3c" comes back, while "#12345" has 5 digits and
  // gives nothing.
  const size_t hash = tag.find('#');
  size_t end = hash + 1;
  while (end < tag.size() && std::isxdigit(static_cast<unsigned char>(tag[end]))) ++end;
  const size_t digits = end - hash - 1;
  if (digits != 3 && digits != 6 && digits != 8) return std::nullopt;
  return std::string(tag.substr(hash, end - hash));
}

// The address of href="..." (or an unquoted one up to a blank), quoted.
std::optional<std::string> LinkAddress(std::string_view tag) {
  std::string_view rest = tag.substr(tag.find("href=") + 5);
  std::string_view address;
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    const size_t close = rest.find(rest[0], 1);
    if (close == std::string_view::npos) return std::nullopt;
    address = rest.substr(1, close - 1);
  } else {
    address = rest.substr(0, rest.find(' '));
  }
  // The address is put between double quotes below, so one inside it would end the value early.
  if (address.empty() || Has(address, "\"")) return std::nullopt;
  return "\"" + std::string(address) + "\"";
}

std::string Tag(std::string_view p) {
  if (p.empty() || p == "p" || p == "ul" || p == "/ul" || p == "br") return {};
  if (p == "/p" || p == "/li") return "\n";
  if (p == "li") return "<sprite=" + std::to_string(core::EmojiIndexMap::GetEmojiIndex("arrow_right").value_or(941)) + "> ";
  if (p == "u") return "<u>";
  if (p == "/u") return "</u>";
  if (p == "em") return "<i>";
  if (p == "/em") return "</i>";
  if (p == "strong") return "<b>";
  if (p == "/strong") return "</b>";
  if (p == "s") return "<s>";
  if (p == "/s") return "</s>";
  if (p == "h1") return "<size=120>";
  if (p == "h2") return "<size=110>";
  if (p == "/h1" || p == "/h2") return "</size>";
  // A colour opens two tags, the material and then the colour. The closing branch further down
  // ends them in reverse order so that they nest.
  const std::string white = std::string("<material=") + kMailColourMaterial + ">";
  if (Has(p, "color") && Has(p, "rgb")) {
    if (auto colour = core::lobby::RgbTagColour(p)) return white + "<color=" + *colour + ">";
    platform::log::Warn("mail: colour tag <{}> has no rgb(r, g, b); the tag is dropped", p.substr(0, 80));
    return {};
  }
  if (Has(p, "color") && Has(p, "#")) {
    if (auto colour = HexColour(p)) return white + "<color=" + *colour + ">";
    platform::log::Warn("mail: colour tag <{}> has no #RRGGBB; the tag is dropped", p.substr(0, 80));
    return {};
  }
  if (Has(p, "a") && Has(p, "href")) {
    if (auto address = LinkAddress(p)) return "<link=" + *address + ">";
    platform::log::Warn("mail: link tag <{}> has no address; the tag is dropped", p.substr(0, 80));
    return {};
  }
  if (p == "/a") return "</link>";
  if (Has(p, "/color") || Has(p, "/span")) return "</color></material>";
  return AsText(p);
}

}  // namespace

std::string ParseHTMLContent(std::string_view htmlString) {
  std::string out = std::string("<material=") + kMailBodyMaterial + ">";
  bool skip = false;
  for (const auto& part : core::lobby::SplitMarkup(htmlString)) {
    const std::string_view p = part.text;
    if (skip) {
      // Tags inside a label are dropped along with its text until a tag that is exactly "/label".
      if (part.tag && p == "/label") skip = false;
      continue;
    }
    if (!part.tag) {
      out += AsText(p);
      continue;
    }
    if (Has(p, "label") && !Has(p, "/label")) {
      // The label's own text (the emoji's name) never shows.
      skip = true;
      // A label that is not an emoji adds nothing, but its text is still skipped.
      if (!Has(p, "class") || !Has(p, "emoji")) continue;
      if (auto sprite = core::lobby::EmojiLabelSprite(p))
        out += "<sprite=" + std::to_string(*sprite) + ">";
      else
        platform::log::Warn("mail: emoji label <{}> names no known emoji; the tag is dropped", p.substr(0, 80));
      continue;
    }
    out += Tag(p);
  }
  out += "</material>";
  return out;
}

}  // namespace menu::progression
