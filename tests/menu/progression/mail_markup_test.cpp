// The mail body conversion: the mapped tags, entities, colours, links and
// emoji labels, and the tags that name no valid value being dropped.
#include "menu/progression/mail_markup.h"

#include <gtest/gtest.h>

#include "core/emoji_index_map.h"
#include "platform/ui/rich_text.h"

namespace menu::progression {

using menu::progression::ParseHTMLContent;
namespace {

// Expected outputs begin with M and finish with E, even for empty input, so each row spells out
// only what the conversion puts between them.
const std::string M = "<material=Domotika-Heavy - Dark Blue>", E = "</material>";
// A valid colour opens this second material inside M, just ahead of its color tag. A closing span
// emits both closers whether or not a colour was opened, so a lone one still yields
// "</color></material>".
const std::string White = "<material=Domotika-Heavy - White>";

TEST(MailMarkupTest, ConversionTable) {
  // The emoji map is static state, so it is emptied and filled before any conversion: "smile" then
  // resolves to sprite 12, while "nope" has no entry and its label is dropped.
  core::EmojiIndexMap::Clear();
  core::EmojiIndexMap::SetEmojiIndexMapFromText(R"({"smile": 12})");
  struct Case {
    const char* name;
    std::string html, out;
  };
  // An rgb value becomes two upper-case hex digits per channel: 224, 62, 45 gives E0, 3E, 2D, and
  // 5 is padded to 05. A hash colour keeps its own spelling, and a tag left open in the input gets
  // no closer of its own before E.
  const std::vector<Case> cases = {
      {"paragraph and entity", "<p>Gold &amp; gems</p>", M + "Gold & gems\n" + E},
      {"escaped entity is unescaped once", "&amp;lt;", M + platform::ui::NoParse("<") + E},
      {"br gives nothing", "a<br>b", M + "ab" + E},
      {"list item", "<ul><li>One</li></ul>", M + "<sprite=941> One\n" + E},
      {"emphasis", "<u>u</u><em>i</em><strong>b</strong><s>s</s>", M + "<u>u</u><i>i</i><b>b</b><s>s</s>" + E},
      {"headings", "<h1>A</h1><h2>B</h2>", M + "<size=120>A</size><size=110>B</size>" + E},
      {"rgb colour", "<span style=\"color: rgb(224, 62, 45);\">Hot</span>",
       M + White + "<color=#E03E2D>Hot</color></material>" + E},
      {"rgb colour padded", "<span style=\"color: rgb(5, 0, 255);\">x</span>", M + White + "<color=#0500FF>x</color></material>" + E},
      {"hash colour", "<color=#ff8800>x", M + White + "<color=#ff8800>x" + E},
      {"emoji label", "<label class=\"emoji\" data-name=\"smile\">smile</label>!", M + "<sprite=12>!" + E},
      {"link keeps its quotes", "<a href=\"https://x.example/p\">site</a>", M + "<link=\"https://x.example/p\">site</link>" + E},
      {"closing span without colour", "</span>", M + "</color></material>" + E},
      {"empty", "", M + E},
      // Text runs stay text, whatever they spell.
      {"text equal to a tag name", "<p>u</p>", M + "u\n" + E},
      {"text with a and href", "a href=x", M + "a href=x" + E},
      {"text that would read as markup", "&lt;b&gt;bold", M + platform::ui::NoParse("<b>bold") + E},
      // A tag without a valid value is dropped (a label's text with it).
      {"unknown emoji", "<label class=\"emoji\" data-name=\"nope\">nope</label>after", M + "after" + E},
      {"label without data-name", "<label class=\"emoji\">x</label>after", M + "after" + E},
      {"rgb with two numbers", "<span style=\"color: rgb(1, 2)\">t</span>", M + "t</color></material>" + E},
      {"hash colour that is no colour", "<span style=\"color: #zz\">t", M + "t" + E},
      {"link without address", "<a href=>t</a>", M + "t</link>" + E},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch and still reaches the
  // Clear below.
  for (const auto& c : cases) EXPECT_EQ(ParseHTMLContent(c.html), c.out) << c.name;
  // Leaves no "smile" entry behind for later tests in the same process.
  core::EmojiIndexMap::Clear();
}

}  // namespace
}  // namespace menu::progression
