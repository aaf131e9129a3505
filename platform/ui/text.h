// Text: a graphic that lays out (rich) text in its rectangle: wrapping,
// alignment, overflow modes, auto-size between two font sizes, inline
// sprites, links and a reveal count of visible characters. Layout is done on
// demand and kept until something that changes it is set; the fitted size of
// an auto-sized text is readable after ForceMeshUpdate().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/event_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rich_text.h"

namespace platform::ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
enum class TextOverflow { Overflow, Truncate, Ellipsis };

struct TextRun {
  std::string text;
  SpanStyle style;
  int sprite = -1;
  float x = 0;       // from the line's left edge
  float width = 0;
  int firstChar = 0;  // index of its first visible character in the whole text
  int charCount = 0;
};

struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;
  float ascent = 0;
  float height = 0;  // line advance
  float top = 0;     // distance from the text block's top
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // all lines
  float fontSize = 0;
  int characterCount = 0;
  bool overflowed = false;  // lines or characters were cut
};

// Add to a text with links: a tap on a link raises onLinkClicked with its id
// only; opening it (and checking the address) is the listener's business.
class TextLinkClicker final : public engine::Behaviour, public IPointerClickHandler {
 public:
  UiEvent<const std::string&> onLinkClicked;
  void OnPointerClick(PointerEventData& data) override;
};

class Text : public Graphic, public ILayoutElement {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // Each setter re-lays the text on next use.
  float fontSize() const { return fontSize_; }
  void SetFontSize(float s);
  FontStyle font() const { return font_; }
  void SetFont(FontStyle f);
  bool richText() const { return richText_; }
  void SetRichText(bool on);
  bool wordWrapping() const { return wrap_; }
  void SetWordWrapping(bool on);
  TextOverflow overflow() const { return overflow_; }
  void SetOverflow(TextOverflow o);
  HorizontalAlign horizontalAlignment = HorizontalAlign::Center;
  VerticalAlign verticalAlignment = VerticalAlign::Middle;
  float lineSpacing = 0;  // extra, in canvas units
  // Auto-size: the largest size in [min, max] at which the text fits.
  bool autoSize() const { return autoSize_; }
  void SetAutoSize(bool on, float minSize = 18, float maxSize = 72);
  // Inline sprites <sprite=N> draw the catalogue sprite "<spriteAsset>:<N>".
  std::string spriteAsset = "icons";
  // Characters drawn (the text reveal); -1 shows all.
  int maxVisibleCharacters() const { return maxVisible_; }
  void SetMaxVisibleCharacters(int n);

  // Lays out now for the current rectangle.
  void ForceMeshUpdate();
  const TextLayout& layout();
  // Font size used after auto-size (the font size without it).
  float fittedFontSize() { return layout().fontSize; }
  // Unconstrained width and the height at the current width.
  float preferredWidth();
  float preferredHeight();
  // Link id under a screen point, empty when none.
  std::string LinkAt(Vector2 screenPoint);
  std::string visibleText();

  void Populate(MeshWriter& out, const Rect& local) override;
  float PreferredSize(int axis) override { return axis == 0 ? preferredWidth() : preferredHeight(); }

 private:
  TextLayout Layout(float width, float height, float size, bool wrap) const;
  void Invalidate();
  std::vector<TextSpan> Spans(float size) const;
  Vector2 BlockOrigin(const Rect& local, const TextLayout& l) const;
  float LineX(const Rect& local, const TextLine& line) const;

  std::string text_;
  float fontSize_ = 36;
  FontStyle font_;
  bool richText_ = true;
  bool wrap_ = true;
  TextOverflow overflow_ = TextOverflow::Overflow;
  bool autoSize_ = false;
  float minSize_ = 18, maxSize_ = 72;
  int maxVisible_ = -1;
  bool valid_ = false;
  Vector2 laidFor_;
  unsigned laidFonts_ = 0;
  TextLayout layout_;
  float preferredWidth_ = -1;
  float preferredHeightFor_ = -1;
  float preferredHeight_ = 0;
  unsigned preferredFonts_ = 0;
  unsigned preferredWidthFonts_ = 0;
};

}  // namespace platform::ui
