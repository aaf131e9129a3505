// The mail reader's body conversion: the backend's small HTML subset
// (paragraphs, lists, headings, emphasis, colours, links, emoji labels) into
// the rich-text label's markup. Only tags become markup: a text run is
// always text (one that would read as markup after its entities are
// replaced is shown literally), and a colour, link or emoji tag that does
// not name a valid value is dropped. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace menu::progression {

inline constexpr const char* kMailBodyMaterial = "Domotika-Heavy - Dark Blue";
inline constexpr const char* kMailColourMaterial = "Domotika-Heavy - White";

std::string ParseHTMLContent(std::string_view htmlString);

}  // namespace menu::progression
