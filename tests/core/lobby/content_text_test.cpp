// The news HTML and knowledge rich-text converters.
#include <gtest/gtest.h>

#include "core/emoji_index_map.h"
#include "core/lobby/content_text.h"

namespace core::lobby {
namespace {

const std::string kOpen = "<material=Domotika-Heavy - Dark Blue>";
const std::string kClose = "</material>";

TEST(NewsHtmlTest, ConvertsTagsAndEntities) {
  EmojiIndexMap::Clear();
  EmojiIndexMap::SetEmojiIndexMapFromText(R"({"smile": 12})");
  struct Case {
    const char* html;
    std::string expected;  // between the opening and closing material
  };
  const std::vector<Case> cases = {
      {"<p>Hello &amp; welcome</p>", "Hello & welcome\n"},
      // "&gt;" goes first, "&lt;" last.
      {"<p>a &amp;lt; b &amp;gt; c</p>", "a < b &gt; c\n"},
      {"<ul><li>One</li></ul>", "<sprite=900> One\n"},
      {"<strong>b</strong><em>i</em><u>u</u><s>s</s><br>", "<b>b</b><i>i</i><u>u</u><s>s</s>"},
      {"<h1>T</h1><h2>t</h2>", "<size=120>T</size><size=110>t</size>"},
      {R"(<span style="color: rgb(255, 0, 0);">red</span>)",
       "<material=Domotika-Heavy - White><color=#FF0000>red</color></material>"},
      // A colour given in hex is no rgb tag: written out without brackets.
      {R"(<span style="color: #ff0000;">red</span>)", R"(span style="color: #ff0000;"red</color></material>)"},
      {R"(<label class="emoji" data-name="arrow_right">arrow</label>after)", "<sprite=941>after"},
      {R"(<label class="emoji" data-name="smile">:)</label>)", "<sprite=12>"},
      {R"(<label for="x">dropped</label>kept)", "kept"},
      {"<div>x</div>", "divx/div"},
      // Text runs are never tags, whatever they contain.
      {"<p>the label and /span and color rgb stay text</p>", "the label and /span and color rgb stay text\n"},
      // A bad colour or an unknown emoji drops that tag only.
      {R"(<span style="color: rgb(1, 2);">x</span>)", "x</color></material>"},
      {R"(<span style="color: rgb(a, b, c);">x</span>)", "x</color></material>"},
      {R"(<label class="emoji" data-name="nope">n</label>ok)", "ok"},
      {"a < b", "a < b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNewsHTMLContent(c.html), kOpen + c.expected + kClose) << c.html;
  EmojiIndexMap::Clear();
}

TEST(RichTextTest, WrapsInTheFixedOrder) {
  const nlohmann::json content = {{"ops",
                                   {{{"insert", "A"}, {"attributes", {{"bold", true}, {"italic", true}, {"header", 2}}}},
                                    {{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}},
                                    {{"insert", "c"}, {"attributes", {{"color", "#112233"}, {"underline", true}}}},
                                    {{"insert", "plain"}}}}};
  EXPECT_EQ(ParseContent(content), "<size=120><i><b>A</b></i></size>\n-<color=#112233><u>c</u></color>plain");
  EXPECT_EQ(ParseContent(nlohmann::json::object()), "");
  EXPECT_EQ(ParseContent(nlohmann::json{{"ops", "x"}}), "");
}

}  // namespace
}  // namespace core::lobby
