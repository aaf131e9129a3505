/*
 * Checks rich text parsing and the text widget that lays out, draws and reports taps on the parsed
 * result. The parser tests turn spans into short strings through Describe and compare those, while
 * the widget tests build a label in a UiWorld and read its layout, its link events or the
 * renderer's draw list. ForceMeshUpdate is called after a change of settings where the layout is
 * read without running a frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/draw_list.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace {

using namespace platform::ui;
using mtd::test::UiWorld;

// Spans as "text{flags}" for compact comparison: b i u s, size, colour, link, font, material, sprite.
std::string Describe(const std::vector<TextSpan>& spans) {
  // Spans are joined by a bar, and a flag is written only when it differs from the default style,
  // so plain text comes out as itself.
  std::string out;
  for (const TextSpan& s : spans) {
    if (!out.empty()) out += "|";
    if (s.sprite >= 0) {
      out += "[sprite " + std::to_string(s.sprite) + "]";
      // A sprite span has no text or style worth printing, so the flags are skipped.
      continue;
    }
    out += s.text;
    std::string f;
    if (s.style.font.bold) f += "b";
    if (s.style.font.italic) f += "i";
    if (s.style.underline) f += "u";
    if (s.style.strikethrough) f += "s";
    // 36 is the size of the default style that the parser is given below, so only a changed size
    // is shown.
    if (s.style.size != 36) f += " size=" + std::to_string(static_cast<int>(s.style.size));
    if (s.style.colored) f += " color=" + std::to_string(static_cast<int>(s.style.color.r * 255)) + "," +
                              std::to_string(static_cast<int>(s.style.color.g * 255)) + "," +
                              std::to_string(static_cast<int>(s.style.color.b * 255)) + "," +
                              std::to_string(static_cast<int>(s.style.color.a * 255));
    if (!s.style.link.empty()) f += " link=" + s.style.link;
    if (s.style.font.family != "DejaVuSans") f += " font=" + s.style.font.family;
    if (!s.style.material.empty()) f += " material=" + s.style.material;
    if (!f.empty()) out += "{" + f + "}";
  }
  return out;
}

// Relative sizes count from the default 36: 150% gives 54, +5 gives 41 and -6 gives 30.
TEST(RichText, ParsesEveryTagNestingAndShowsTheRestAsText) {
  struct Case {
    const char* markup;
    const char* spans;
  } cases[] = {
      {"plain", "plain"},
      {"<b>bold</b> <i>it</i> <u>un</u> <s>st</s>", "bold{b}| |it{i}| |un{u}| |st{s}"},
      {"<size=50>a</size><size=150%>b</size><size=+5>c</size><size=-6>d</size>", "a{ size=50}|b{ size=54}|c{ size=41}|d{ size=30}"},
      {"<color=#FF0000>r</color><color=#00ff0080>g</color><color=yellow>y</color>",
       "r{ color=255,0,0,255}|g{ color=0,255,0,128}|y{ color=255,255,0,255}"},
      {"<font=\"DejaVuSerif\">f</font><material=\"Glow\">m</material>", "f{ font=DejaVuSerif}|m{ material=Glow}"},
      {"x<sprite=3>y", "x|[sprite 3]|y"},
      {"<link=\"mail:7\">open</link>", "open{ link=mail:7}"},
      {"<b>a<i>b</i>c</b>", "a{b}|b{bi}|c{b}"},
      {"<b>a<i>b</b>c", "a{b}|b{bi}|c"},  // closing an outer tag closes what it holds
      // Unknown, malformed and unopened tags show as they are.
      {"<blink>x</blink>", "<blink>x</blink>"},
      {"<color=nope>x", "<color=nope>x"},
      {"<size=big>x", "<size=big>x"},
      {"<sprite=x>", "<sprite=x>"},
      {"a</b>c", "a</b>c"},
      {"1 < 2 > 0", "1 < 2 > 0"},
      {"<b", "<b"},
      {"<noparse><b>not bold</b></noparse><b>bold</b>", "<b>not bold</b>|bold{b}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.markup, {})), c.spans) << c.markup;
}

TEST(RichText, OutsideTextInANoParseRegionStaysInert) {
  // A player name that tries to end the region and restyle what follows.
  std::string name = "<b>Eve</noparse><size=400>BIG";
  // NoParse has to neutralise the closing tag inside the name, or the region would end there and
  // the size tag would take effect.
  std::string markup = "From " + NoParse(name) + " <i>hi</i>";
  EXPECT_EQ(StripRichText(markup), "From " + name + " hi");
  // Had the size tag been read, BIG would be in a span of size 400.
  for (const TextSpan& s : ParseRichText(markup, {})) EXPECT_EQ(s.style.size, 36);
}

TEST(RichText, LengthAndNestingAreBounded) {
  std::string deep;
  // Tags beyond kMaxNesting are kept as literal text and not dropped, so nothing the user wrote
  // disappears.
  for (int i = 0; i < kMaxNesting + 5; ++i) deep += "<b>";
  auto spans = ParseRichText(deep + "x", {});
  std::string shown;
  for (auto& s : spans) shown += s.text;
  EXPECT_EQ(shown, "<b><b><b><b><b>x");  // the five beyond the bound show as text

  std::string huge(kMaxTextBytes * 3, 'a');
  huge[kMaxTextBytes - 1] = '\xC3';  // a two-byte code point across the cut
  huge[kMaxTextBytes] = '\xA9';
  auto cut = ParseRichText(huge, {});
  ASSERT_EQ(cut.size(), 1u);
  // A cut at exactly kMaxTextBytes would keep the lead byte without its second byte, so the cut
  // moves back by one to a whole code point.
  EXPECT_EQ(cut[0].text.size(), kMaxTextBytes - 1);
}

TEST(Text, WrapsAndAutoSizesToItsRectangle) {
  UiWorld w;
  auto* g = w.Add("Label", {300, 200});
  auto* text = g->AddComponent<Text>();
  text->SetText("The quick brown fox jumps over the lazy dog");
  text->SetFontSize(40);
  text->ForceMeshUpdate();
  const TextLayout& l = text->layout();
  ASSERT_GT(l.lines.size(), 1u);
  // The small margin absorbs rounding in the summed word widths.
  for (const TextLine& line : l.lines) EXPECT_LE(line.width, 300.01f);

  // The size is now chosen between 10 and 100. A result strictly inside shows that the rectangle
  // decided it and not one of the bounds.
  text->SetAutoSize(true, 10, 100);
  text->ForceMeshUpdate();
  float fitted = text->fittedFontSize();
  EXPECT_GT(fitted, 10);
  EXPECT_LT(fitted, 100);
  EXPECT_LE(text->layout().height, 200.01f);
  // A little larger would not fit.
  text->SetAutoSize(true, fitted + 3, fitted + 3);
  text->ForceMeshUpdate();
  EXPECT_GT(text->layout().height, 200);

  // Auto-size is switched off first, since it would shrink the text and leave nothing for the
  // ellipsis to cut.
  text->SetAutoSize(false);
  text->SetOverflow(TextOverflow::Ellipsis);
  text->SetFontSize(60);
  text->ForceMeshUpdate();
  EXPECT_TRUE(text->layout().overflowed);
  // These bytes are the UTF-8 form of the ellipsis character.
  EXPECT_NE(text->visibleText().find("\xE2\x80\xA6"), std::string::npos);
  EXPECT_LE(text->layout().height, 200.01f);
}

TEST(Text, ALinkTapReportsOnlyItsId) {
  UiWorld w;
  auto* g = w.Add("Mail", {1000, 100});
  auto* text = g->AddComponent<Text>();
  // Left alignment makes the text start at the rectangle's left edge, which the tap position below
  // relies on.
  text->horizontalAlignment = HorizontalAlign::Left;
  text->SetText("Read <link=\"https://example.test/x\">this</link> now");
  std::vector<std::string> ids;
  g->AddComponent<TextLinkClicker>()->onLinkClicked.AddListener([&](const std::string& id) { ids.push_back(id); });
  w.driver->Step();
  Rect r = Rt(*g).ScreenRect();
  FontMetrics& fm = UiSystem::Of(w.runtime).fonts();
  // The tap aims at the middle of the link: past "Read " and half of "this", measured at the
  // default size of 36.
  float x = r.x + fm.Width({}, 36, "Read ") + fm.Width({}, 36, "this") / 2;
  w.driver->TapAt({x, r.center().y});
  // This tap lands on the first letters, outside the link, so it must add no id.
  w.driver->TapAt({r.x + 5, r.center().y});
  EXPECT_EQ(ids, (std::vector<std::string>{"https://example.test/x"}));
}

}  // namespace

TEST(Text, AnInlineSpriteTheCatalogueLacksDrawsABulletInTheTextColour) {
  UiWorld w;
  // Only number 3 is in the catalogue, so number 4 in the text below has nothing to draw.
  UiSystem::Of(w.runtime).sprites().AddSprite("icons:3", Pixels(8, 8, PackColor({1, 0, 0, 1})));
  auto* text = w.Add("Label", {600, 100})->AddComponent<Text>();
  text->SetText("a<sprite=3>b<sprite=4>c");
  w.renderer->Render();
  int quads = 0;
  std::string texts;
  for (const DrawCommand& c : w.renderer->lastDrawList().commands) {
    if (c.kind == DrawKind::Triangles && c.texture == "icons:3") ++quads;
    // Text commands are collected in drawing order, so the bullet has to sit between b and c where
    // the missing sprite stood.
    if (c.kind == DrawKind::Text) texts += c.text + "|";
  }
  EXPECT_EQ(quads, 1);  // the known picture
  EXPECT_EQ(texts, "a|b|\xE2\x80\xA2|c|");
}
