/*
 * Turns a string into positioned runs and draws them. Layout parses the text into styled spans,
 * cuts those into tokens, wraps the tokens into lines and merges neighbours of equal style into
 * runs. layout() keeps the result for the current rectangle size and fonts version, searching for
 * a size first when auto-size is on. Populate, LinkAt and visibleText read that kept result, and
 * alignment is applied only when positions are needed. Setters that affect the layout drop it
 * through Invalidate.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

namespace {

// The unit of wrapping: a word, a stretch of blanks, an inline sprite or a newline. The style
// points into the span list, so that list must outlive the tokens.
struct Token {
  std::string text;
  const SpanStyle* style = nullptr;
  int sprite = -1;
  float width = 0;
  bool space = false;
  bool newline = false;
  int chars = 0;
};

// Byte length of a UTF-8 sequence, from its first byte. A stray continuation byte counts as 1, so
// scans keep advancing on malformed text.
size_t CpLen(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

std::vector<Token> Tokenize(const std::vector<TextSpan>& spans, FontMetrics& fm) {
  std::vector<Token> out;
  for (const TextSpan& s : spans) {
    if (s.sprite >= 0) {
      // A sprite is as wide as the font size and counts as one character in the reveal.
      out.push_back({"", &s.style, s.sprite, s.style.size, false, false, 1});
      continue;
    }
    const std::string& t = s.text;
    size_t i = 0;
    while (i < t.size()) {
      char c = t[i];
      if (c == '\n') {
        out.push_back({"", &s.style, -1, 0, false, true, 0});
        ++i;
        continue;
      }
      bool space = c == ' ' || c == '\t';
      // Extends over characters of one kind, blank or not: "ab  c" gives "ab", two spaces
      // together, and "c".
      size_t j = i;
      while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space)) j += CpLen(static_cast<unsigned char>(t[j]));
      // A multi-byte sequence cut off at the end of the text would carry j past the end.
      j = std::min(j, t.size());
      Token tok{t.substr(i, j - i), &s.style, -1, 0, space, false, 0};
      tok.chars = CodePointCount(tok.text);
      tok.width = fm.Width(s.style.font, s.style.size, tok.text);
      out.push_back(std::move(tok));
      i = j;
    }
  }
  return out;
}

// Splits a word wider than `width` into pieces that fit (at least one code point each).
std::vector<Token> BreakWord(const Token& w, float width, FontMetrics& fm) {
  std::vector<Token> out;
  std::string_view rest = w.text;
  while (!rest.empty()) {
    // The first code point is taken without measuring, so the loop ends even when the width is
    // less than one glyph.
    size_t take = CpLen(static_cast<unsigned char>(rest[0]));
    while (take < rest.size()) {
      size_t next = take + CpLen(static_cast<unsigned char>(rest[take]));
      // Measures the whole prefix rather than adding up single glyph widths.
      if (fm.Width(w.style->font, w.style->size, rest.substr(0, std::min(next, rest.size()))) > width) break;
      take = std::min(next, rest.size());
    }
    Token t = w;
    t.text = std::string(rest.substr(0, take));
    t.chars = CodePointCount(t.text);
    t.width = fm.Width(w.style->font, w.style->size, t.text);
    out.push_back(std::move(t));
    rest.remove_prefix(take);
  }
  return out;
}

}  // namespace

void TextLinkClicker::OnPointerClick(PointerEventData& data) {
  auto* t = gameObject().GetComponent<Text>();
  if (!t) return;
  std::string id = t->LinkAt(data.position);
  if (!id.empty()) onLinkClicked.Invoke(id);
}

// Negative values mark the preferred sizes as unknown; the next query measures again.
void Text::Invalidate() {
  valid_ = false;
  preferredWidth_ = -1;
  preferredHeightFor_ = -1;
  MarkLayoutDirty();
}

void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  Invalidate();
}
void Text::SetFontSize(float s) { if (s != fontSize_) { fontSize_ = s; Invalidate(); } }
void Text::SetFont(FontStyle f) { if (!(f == font_)) { font_ = std::move(f); Invalidate(); } }
void Text::SetRichText(bool on) { if (on != richText_) { richText_ = on; Invalidate(); } }
void Text::SetWordWrapping(bool on) { if (on != wrap_) { wrap_ = on; Invalidate(); } }
void Text::SetOverflow(TextOverflow o) { if (o != overflow_) { overflow_ = o; Invalidate(); } }
void Text::SetAutoSize(bool on, float minSize, float maxSize) {
  autoSize_ = on;
  // Bounds given in reverse are put in order, as the size search needs lo <= hi.
  minSize_ = std::min(minSize, maxSize);
  maxSize_ = std::max(minSize, maxSize);
  Invalidate();
}
// The layout is kept, because the count matters only when runs are drawn or read; a reveal can
// step it without laying out again.
void Text::SetMaxVisibleCharacters(int n) { maxVisible_ = n; }

std::vector<TextSpan> Text::Spans(float size) const {
  SpanStyle base;
  base.size = size;
  base.font = font_;
  return richText_ ? ParseRichText(text_, base) : PlainText(text_, base);
}

// A negative height means no height limit, and an infinite width means no limit across. The size
// replaces fontSize_, so auto-size can try candidates without changing the object.
TextLayout Text::Layout(float width, float height, float size, bool wrap) const {
  FontMetrics& fm = UiSystem::Of(runtime()).fonts();
  std::vector<TextSpan> spans = Spans(size);
  std::vector<Token> tokens = Tokenize(spans, fm);
  TextLayout out;
  out.fontSize = size;
  // Starts with one line, so an empty text still has the height of one line.
  std::vector<std::vector<Token>> lines(1);
  float x = 0;
  auto newLine = [&] { lines.emplace_back(); x = 0; };
  for (const Token& t : tokens) {
    if (t.newline) { newLine(); continue; }
    // Tests for the start of any line but the first, so with wrapping on, blanks after an explicit
    // newline are dropped too.
    if (t.space && x == 0 && lines.size() > 1 && wrap) continue;  // no leading space on a wrapped line
    // Blanks never start a new line themselves. The x > 0 test avoids leaving an empty line before
    // a word that is too wide for any line.
    if (wrap && !t.space && x > 0 && x + t.width > width) newLine();
    if (wrap && !t.space && t.sprite < 0 && t.width > width && width > 0) {
      // x stays at the end of the last piece, so the text after a broken word continues on that
      // line.
      for (Token& piece : BreakWord(t, width, fm)) {
        if (x > 0 && x + piece.width > width) newLine();
        x += piece.width;
        lines.back().push_back(std::move(piece));
      }
      continue;
    }
    x += t.width;
    lines.back().push_back(t);
  }
  float top = 0;
  int chars = 0;
  // Used for lines without tokens, such as the gap between two newlines.
  float baseHeight = fm.LineHeight(font_, size), baseAscent = fm.Ascent(font_, size);
  for (auto& toks : lines) {
    TextLine line;
    line.top = top;
    line.height = baseHeight;
    line.ascent = baseAscent;
    bool first = true;
    for (Token& t : toks) {
      float lh = fm.LineHeight(t.style->font, t.style->size), asc = fm.Ascent(t.style->font, t.style->size);
      // The first token replaces the base height, so a line of small text only is lower than a
      // base line; later tokens can only raise it.
      line.height = first ? lh : std::max(line.height, lh);
      line.ascent = first ? asc : std::max(line.ascent, asc);
      first = false;
      // Merging gives fewer draw calls to the mesh writer. Sprites keep runs of their own.
      bool joins = !line.runs.empty() && t.sprite < 0 && line.runs.back().sprite < 0 && line.runs.back().style == *t.style;
      if (joins) {
        line.runs.back().text += t.text;
        line.runs.back().width += t.width;
        line.runs.back().charCount += t.chars;
      } else {
        TextRun r;
        r.text = t.text;
        r.style = *t.style;
        r.sprite = t.sprite;
        r.x = line.width;
        r.width = t.width;
        r.firstChar = chars;
        r.charCount = t.chars;
        line.runs.push_back(std::move(r));
      }
      line.width += t.width;
      chars += t.chars;
    }
    // Trailing spaces do not count for alignment.
    float trailing = 0;
    // Only the line's width shrinks; the blanks stay in their run. A word of 20 followed by a
    // space of 5 aligns as 20.
    for (auto it = toks.rbegin(); it != toks.rend() && it->space; ++it) trailing += it->width;
    line.width -= trailing;
    top += line.height + lineSpacing;
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
  }
  // Each line added spacing after itself, so the last one is taken off: two lines of 40 with
  // spacing 10 give 100 - 10 = 90.
  out.height = out.lines.empty() ? 0 : top - lineSpacing;
  out.characterCount = chars;
  if (overflow_ != TextOverflow::Overflow && height >= 0) {
    // Keeps whole lines only, with 0.01 of slack for rounding. Of two lines of 40 with spacing 10,
    // a height of 90 keeps both and 85 keeps one.
    size_t keep = 0;
    while (keep < out.lines.size() && out.lines[keep].top + out.lines[keep].height <= height + 0.01f) ++keep;
    if (keep < out.lines.size()) {
      out.overflowed = true;
      out.lines.resize(keep);
      out.height = keep ? out.lines.back().top + out.lines.back().height : 0;
      if (overflow_ == TextOverflow::Ellipsis && keep > 0) {
        TextLine& last = out.lines.back();
        TextRun& r = last.runs.empty() ? last.runs.emplace_back() : last.runs.back();
        // A run just added to an empty line has no font or size yet, and the ellipsis is measured
        // with them.
        if (last.runs.size() == 1 && r.text.empty() && r.sprite < 0) r.style.font = font_, r.style.size = size;
        const std::string ell = "\xE2\x80\xA6";
        float ew = fm.Width(r.style.font, r.style.size, ell);
        while (!r.text.empty() && last.width + ew > width) {
          // Steps back over continuation bytes (10xxxxxx), so a code point is removed whole and
          // the text stays valid UTF-8.
          size_t cut = r.text.size() - 1;
          while (cut > 0 && (static_cast<unsigned char>(r.text[cut]) & 0xC0) == 0x80) --cut;
          r.text.resize(cut);
          float w = fm.Width(r.style.font, r.style.size, r.text);
          last.width -= r.width - w;
          r.width = w;
        }
        r.text += ell;
        r.width += ew;
        last.width += ew;
      }
      // Counted again because lines were dropped and an ellipsis may have replaced some
      // characters.
      out.characterCount = 0;
      for (auto& l : out.lines)
        for (auto& r : l.runs) out.characterCount += CodePointCount(r.text) + (r.sprite >= 0 ? 1 : 0);
    }
  }
  return out;
}

void Text::ForceMeshUpdate() {
  valid_ = false;
  layout();
}

// The reference is to the kept layout, whose contents are replaced by the next call that has to
// lay out again.
const TextLayout& Text::layout() {
  Rect r = rectTransform().rect();
  unsigned fv = UiSystem::Of(runtime()).fontsVersion();
  if (valid_ && laidFor_ == r.size() && laidFonts_ == fv) return layout_;
  float w = wrap_ ? r.width : std::numeric_limits<float>::infinity();
  if (autoSize_) {
    float lo = minSize_, hi = maxSize_, best = minSize_;
    auto fits = [&](float s) {
      TextLayout l = Layout(w, r.height, s, wrap_);
      // The height is compared as well as the flag, since Overflow mode cuts no lines and so never
      // sets overflowed.
      return !l.overflowed && l.height <= r.height + 0.01f && l.width <= r.width + 0.01f;
    };
    if (fits(hi)) best = hi;
    else {
      // Halves the range until it is within 0.05, in 12 steps at most; 18 to 72 takes 11. Each
      // step is a full layout. If no size fits, best stays at the minimum.
      for (int i = 0; i < 12 && hi - lo > 0.05f; ++i) {
        float mid = (lo + hi) * 0.5f;
        if (fits(mid)) { best = mid; lo = mid; } else hi = mid;
      }
      best = std::floor(best * 10) / 10;  // a stable size, not the search's last digits
      // Rounding down can go below the minimum: 18.05 would become 18.0.
      if (best < minSize_) best = minSize_;
    }
    layout_ = Layout(w, r.height, best, wrap_);
  } else {
    layout_ = Layout(w, r.height, fontSize_, wrap_);
  }
  laidFor_ = r.size();
  laidFonts_ = fv;
  valid_ = true;
  return layout_;
}

float Text::preferredWidth() {
  unsigned fv = UiSystem::Of(runtime()).fontsVersion();
  if (preferredWidth_ < 0 || preferredWidthFonts_ != fv) {
    preferredWidthFonts_ = fv;
    // Measured at the largest size when auto-sizing, so the answer does not depend on the current
    // rectangle.
    TextLayout l = Layout(std::numeric_limits<float>::infinity(), -1, autoSize_ ? maxSize_ : fontSize_, false);
    preferredWidth_ = l.width;
  }
  return preferredWidth_;
}

float Text::preferredHeight() {
  Rect r = rectTransform().rect();
  unsigned fv = UiSystem::Of(runtime()).fontsVersion();
  // The width alone is no sufficient key with auto-size, where the fitted size also depends on the
  // rectangle's height.
  if (preferredHeightFor_ == r.width && !autoSize_ && preferredFonts_ == fv) return preferredHeight_;
  float w = wrap_ ? r.width : std::numeric_limits<float>::infinity();
  preferredHeight_ = Layout(w, -1, autoSize_ ? layout().fontSize : fontSize_, wrap_).height;
  preferredHeightFor_ = r.width;
  preferredFonts_ = fv;
  return preferredHeight_;
}

// Local y grows upwards, so lines go down from this top. In a rectangle centred on 0, a
// middle-aligned block of height 40 starts at y = 20.
Vector2 Text::BlockOrigin(const Rect& local, const TextLayout& l) const {
  // The top-left of the text block.
  float top = local.yMax();
  if (verticalAlignment == VerticalAlign::Middle) top = local.center().y + l.height * 0.5f;
  else if (verticalAlignment == VerticalAlign::Bottom) top = local.yMin() + l.height;
  return {local.xMin(), top};
}

float Text::LineX(const Rect& local, const TextLine& line) const {
  if (horizontalAlignment == HorizontalAlign::Center) return local.center().x - line.width * 0.5f;
  if (horizontalAlignment == HorizontalAlign::Right) return local.xMax() - line.width;
  return local.xMin();
}

std::string Text::visibleText() {
  std::string out;
  int shown = 0;
  for (auto& line : layout().lines) {
    if (!out.empty()) out += '\n';
    for (auto& r : line.runs) {
      if (r.sprite >= 0) continue;
      int n = CodePointCount(r.text);
      int allow = maxVisible_ < 0 ? n : std::clamp(maxVisible_ - shown, 0, n);
      out += r.text.substr(0, CodePointPrefix(r.text, allow));
      shown += n;
    }
  }
  return out;
}

void Text::Populate(MeshWriter& out, const Rect& local) {
  const TextLayout& l = layout();
  FontMetrics& fm = UiSystem::Of(runtime()).fonts();
  Vector2 origin = BlockOrigin(local, l);
  int shown = 0;
  for (const TextLine& line : l.lines) {
    float lx = LineX(local, line);
    float baseline = origin.y - line.top - line.ascent;
    for (const TextRun& r : line.runs) {
      int n = r.sprite >= 0 ? 1 : CodePointCount(r.text);
      // What is left of the reveal for this run: with a limit of 5 and runs of 3 and 4 characters,
      // the second shows 2.
      int allow = maxVisible_ < 0 ? n : std::clamp(maxVisible_ - shown, 0, n);
      shown += n;
      if (allow <= 0) continue;
      // A span's own colour replaces the graphic's, but its alpha is multiplied by the graphic's,
      // so fading the text fades coloured spans too.
      Color c = r.style.colored ? Color{r.style.color.r, r.style.color.g, r.style.color.b, r.style.color.a * drawColor().a}
                                : drawColor();
      float asc = fm.Ascent(r.style.font, r.style.size), h = fm.LineHeight(r.style.font, r.style.size);
      if (r.sprite >= 0) {
        const SpriteCatalog& cat = UiSystem::Of(runtime()).sprites();
        const std::string name = spriteAsset + ":" + std::to_string(r.sprite);
        // Checked first because Resolve would return the white sprite for an unknown name.
        if (!cat.Has(name)) {
          // No picture of that index: a bullet in the text's colour, not a
          // blank square.
          out.Text("\u2022", r.style.font, r.style.size, {lx + r.x, baseline + asc - h, r.width, h}, c, false, false);
          continue;
        }
        const Sprite& s = cat.Resolve(name);
        const Texture* tex = cat.FindTexture(s.texture);
        float tw = tex ? static_cast<float>(tex->pixels.width) : 1, th = tex ? static_cast<float>(tex->pixels.height) : 1;
        // A square that reaches below the baseline by a fifth of the font size: 8 units at size
        // 40.
        Rect q{lx + r.x, baseline - r.style.size * 0.2f, r.width, r.width};
        out.Quad(s.texture, q, {s.pixelRect.x / tw, s.pixelRect.y / th, s.pixelRect.width / tw, s.pixelRect.height / th},
                 Color{1, 1, 1, drawColor().a});
        continue;
      }
      std::string text = allow < n ? r.text.substr(0, CodePointPrefix(r.text, allow)) : r.text;
      // A partly revealed run is measured again, so its rectangle, and with it any underline,
      // covers only the shown part.
      float w = allow < n ? fm.Width(r.style.font, r.style.size, text) : r.width;
      // The box is placed by the run's own ascent, so runs of different sizes share one baseline.
      out.Text(text, r.style.font, r.style.size, {lx + r.x, baseline + asc - h, w, h}, c, r.style.underline,
               r.style.strikethrough);
    }
  }
}

std::string Text::LinkAt(Vector2 screenPoint) {
  Rect local = rectTransform().rect();
  Vector2 p = rectTransform().ScreenToLocal(screenPoint);
  const TextLayout& l = layout();
  Vector2 origin = BlockOrigin(local, l);
  for (const TextLine& line : l.lines) {
    float lx = LineX(local, line);
    float top = origin.y - line.top;
    for (const TextRun& r : line.runs)
      if (!r.style.link.empty() && Rect(lx + r.x, top - line.height, r.width, line.height).Contains(p)) return r.style.link;
  }
  return {};
}

}  // namespace platform::ui
