/*
 * Markup is cut to the size limit and then read by Parser in one pass from left to right. Plain
 * characters gather in literal_, and Flush turns them into a span in the current style, so a tag
 * that takes effect must flush before it changes the style. The open_ stack keeps the style from
 * before each tag, and the closing tag restores it. StripRichText uses the same pass, so its text
 * agrees with what is shown.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/ui/font.h"

namespace platform::ui {

namespace {

// Works byte by byte, so the result has the same length and offsets as the input; NoParse relies
// on that. The cast to unsigned char is needed because tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Copies the view because strtof needs a terminated string. The number must fill the whole text,
// so 12px fails, as do infinity and NaN.
bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  std::string tmp(s);
  char* end = nullptr;
  out = std::strtof(tmp.c_str(), &end);
  return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Names are matched in any case, then # with 3, 4, 6 or 8 hex digits. Without alpha digits the
// colour is opaque, and on failure out is left untouched.
bool ParseColor(std::string_view v, Color& out) {
  static const struct { const char* name; Color c; } kNamed[] = {
      {"black", {0, 0, 0, 1}},  {"blue", {0, 0, 1, 1}},   {"green", {0, 1, 0, 1}},
      {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"red", {1, 0, 0, 1}},
      {"white", {1, 1, 1, 1}},  {"yellow", {1, 1, 0, 1}}};
  std::string lv = Lower(v);
  for (auto& n : kNamed)
    if (lv == n.name) { out = n.c; return true; }
  if (v.size() < 2 || v[0] != '#') return false;
  std::string_view h = v.substr(1);
  std::vector<int> d;
  for (char c : h) {
    int x = Hex(c);
    if (x < 0) return false;
    d.push_back(x);
  }
  // Times 17 doubles a hex digit: 8 becomes 136, the same as 88 in the long form.
  auto ch = [&](int i, bool shortForm) { return shortForm ? (d[i] * 17) / 255.0f : (d[2 * i] * 16 + d[2 * i + 1]) / 255.0f; };
  if (d.size() == 3 || d.size() == 4) {
    out = {ch(0, true), ch(1, true), ch(2, true), d.size() == 4 ? ch(3, true) : 1.0f};
    return true;
  }
  if (d.size() == 6 || d.size() == 8) {
    out = {ch(0, false), ch(1, false), ch(2, false), d.size() == 8 ? ch(3, false) : 1.0f};
    return true;
  }
  return false;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

struct Open {
  std::string name;
  SpanStyle before;
};

// Good for one Run, which moves the spans out. It holds only a view of the text, so the text must
// outlive it.
class Parser {
 public:
  Parser(std::string_view text, const SpanStyle& base) : text_(text), style_(base) {}

  std::vector<TextSpan> Run() {
    size_t i = 0;
    while (i < text_.size()) {
      if (text_[i] != '<') { literal_ += text_[i++]; continue; }
      size_t close = text_.find('>', i + 1);
      size_t nextOpen = text_.find('<', i + 1);
      // An opening bracket with no closing one, or with another opening one before it, is plain
      // text. Only that one character is consumed, so a real tag later in the text is still found.
      if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
        literal_ += text_[i++];
        continue;
      }
      std::string_view tag = text_.substr(i + 1, close - i - 1);
      if (noparse_) {
        // Inside the region only its own closing tag counts. The region is a flag and not an entry
        // in open_, so style tags opened before it stay open.
        if (Lower(tag) == "/noparse") { noparse_ = false; i = close + 1; continue; }
        literal_ += text_[i++];
        continue;
      }
      if (Apply(tag)) i = close + 1;
      else literal_ += text_[i++];
    }
    Flush();
    return std::move(spans_);
  }

 private:
  void Flush() {
    if (literal_.empty()) return;
    // Text in an unchanged style joins the previous span, so an empty bold pair between two
    // letters still yields one span. Sprite spans are never joined.
    if (!spans_.empty() && spans_.back().sprite < 0 && spans_.back().style == style_) spans_.back().text += literal_;
    else spans_.push_back({literal_, style_, -1});
    literal_.clear();
  }

  // Applies a tag; false when it is not one we know (it then shows as text).
  bool Apply(std::string_view tag) {
    if (tag.empty()) return false;
    if (tag[0] == '/') return Close(Lower(tag.substr(1)));
    size_t eq = tag.find('=');
    std::string name = Lower(tag.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : Unquote(tag.substr(eq + 1));
    bool hasValue = eq != std::string_view::npos;
    if (name == "noparse" && !hasValue) { Flush(); noparse_ = true; return true; }
    // The whole value must be a number of 0 or more. A sprite takes no closing tag, so it is not
    // pushed on open_.
    if (name == "sprite") {
      int n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (!hasValue || ec != std::errc() || p != value.data() + value.size() || n < 0) return false;
      Flush();
      spans_.push_back({"", style_, n});
      return true;
    }
    // Edited as a copy, so a tag rejected further down leaves the current style as it was.
    SpanStyle next = style_;
    if (name == "b" && !hasValue) next.font.bold = true;
    else if (name == "i" && !hasValue) next.font.italic = true;
    else if (name == "u" && !hasValue) next.underline = true;
    else if (name == "s" && !hasValue) next.strikethrough = true;
    else if (name == "color" && hasValue) { if (!ParseColor(value, next.color)) return false; next.colored = true; }
    else if (name == "size" && hasValue) { if (!ParseSize(value, next.size)) return false; }
    else if (name == "font" && hasValue && !value.empty()) next.font.family = std::string(value);
    else if (name == "material" && hasValue && !value.empty()) next.material = std::string(value);
    else if (name == "link" && hasValue) next.link = std::string(value);
    else return false;
    if (static_cast<int>(open_.size()) >= kMaxNesting) return false;
    Flush();
    open_.push_back({name, style_});
    style_ = next;
    return true;
  }

  // On entry size holds the enclosing size, which relative forms build on: from 36, 50% gives 18,
  // +4 gives 40 and a bare 10 gives 10. A leading minus is therefore a step down, not a negative
  // size.
  bool ParseSize(std::string_view v, float& size) {
    float n = 0;
    if (!v.empty() && v.back() == '%') {
      if (!ParseFloat(v.substr(0, v.size() - 1), n) || n < 0) return false;
      size = size * n / 100.0f;
    } else if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
      if (!ParseFloat(v.substr(1), n)) return false;
      size = size + (v[0] == '+' ? n : -n);
    } else {
      if (!ParseFloat(v, n)) return false;
      size = n;
    }
    size = std::clamp(size, 1.0f, 512.0f);
    return true;
  }

  // Closes the nearest open tag of that name together with any opened inside it. If bold is closed
  // while an inner italic is still open, both end, and a later italic closing tag shows as text.
  bool Close(const std::string& name) {
    for (size_t k = open_.size(); k-- > 0;) {
      if (open_[k].name != name) continue;
      Flush();
      style_ = open_[k].before;
      open_.resize(k);
      return true;
    }
    return false;
  }

  std::string_view text_;
  SpanStyle style_;
  std::string literal_;
  std::vector<TextSpan> spans_;
  std::vector<Open> open_;
  bool noparse_ = false;
};

std::string_view Cut(std::string_view s) {
  if (s.size() <= kMaxTextBytes) return s;
  // If a three-byte character starts at byte 16383, byte 16384 is a continuation byte, so n steps
  // back to 16383 and the character is dropped whole.
  size_t n = kMaxTextBytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // not inside a code point
  return s.substr(0, n);
}

}  // namespace

// The cut comes before parsing, so tags count towards the limit too.
std::vector<TextSpan> ParseRichText(std::string_view markup, const SpanStyle& base) {
  return Parser(Cut(markup), base).Run();
}

// Empty text gives no span at all.
std::vector<TextSpan> PlainText(std::string_view text, const SpanStyle& base) {
  std::vector<TextSpan> out;
  std::string_view t = Cut(text);
  if (!t.empty()) out.push_back({std::string(t), base, -1});
  return out;
}

std::string NoParse(std::string_view text) {
  // A closing tag inside would end the region early: split it so it shows.
  std::string out = "<noparse>";
  std::string lower = Lower(text);
  size_t i = 0;
  // The split tag shows whole again: its first half meets another opening bracket before any
  // closing one and so reads as text, then the region ends and reopens, and the second half
  // follows as text. The 10 is the length of the closing tag.
  for (size_t at; (at = lower.find("</noparse>", i)) != std::string::npos; i = at + 10) {
    out.append(text.substr(i, at - i));
    out += "</no</noparse><noparse>parse>";
  }
  out.append(text.substr(i));
  out += "</noparse>";
  return out;
}

// Inline sprites have empty text, so they leave nothing behind.
std::string StripRichText(std::string_view markup) {
  std::string out;
  for (const TextSpan& s : ParseRichText(markup, {})) out += s.text;
  return out;
}

}  // namespace platform::ui
