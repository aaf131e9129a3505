/*
 * Works out where a tooltip's body and pointer go around a parent rectangle, applies that to the
 * widgets, and keeps the box open or closed through the event system's selection. Build or
 * BuildBattle must run first, because the Initialize methods use the labels and rectangles without
 * checking them. An Initialize method then fills the texts, settles the width and calls Place,
 * which asks PlaceTooltip for the numbers. Opening activates the object and selects it, so that
 * losing the selection later can close it.
 */
#include "battle/screen/tooltip.h"

#include "battle/screen/battle_art.h"
#include "battle/screen/screen_widgets.h"
#include "platform/base/log.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rich_text.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;
using widgets::AddImage;
using widgets::AddLabel;
using widgets::Node;

namespace {
constexpr Vector2 kLeftPointer{45, 72}, kTopPointer{62, 42}, kRightPointer{44, 70}, kBottomPointer{80, 48};
constexpr float S = Tooltip::PointerSpace;

// Pivot and both anchors share one point, so the offset runs from that point of the parent to the
// same point of the moved rectangle.
void Anchor(ui::RectTransform& rt, const std::pair<Vector2, Vector2>& at) {
  rt.SetPivot(at.first);
  rt.SetAnchors(at.first, at.first);
  rt.SetAnchoredPosition(at.second);
}
}  // namespace

// Pure arithmetic on the parent's size, with no widget touched. A bad direction returns no
// placement and no error, while a bad alignment returns an error plus a placement holding only the
// pointer's size. Left and Right know only the Middle alignment; with another one both parts keep
// their place and no error is set.
TooltipPlacementResult PlaceTooltip(int direction, int alignment, bool asChild, bool isOnEdge, bool moveEnabled,
                                    float w, float h) {
  TooltipPlacementResult r;
  if (direction < 0 || direction > 3) return r;  // places nothing
  TooltipPlacement p;
  const auto d = static_cast<PointerDirection>(direction);
  p.pointerSize = d == PointerDirection::Left    ? kLeftPointer
                  : d == PointerDirection::Top   ? kTopPointer
                  : d == PointerDirection::Right ? kRightPointer
                                                 : kBottomPointer;
  if (alignment < 0 || alignment > 2) {
    r.error = "pointerAlignment: Tooltip Pointer Direction Error";
    r.placement = p;  // the pointer's size is set before the error
    return r;
  }
  const auto a = static_cast<PointerAlignment>(alignment);
  using V = Vector2;
  switch (d) {
    case PointerDirection::Left:
      if (a == PointerAlignment::Middle) {
        // With w = 200 the body's left edge lands 200 + 29 = 229 right of the anchor, and the
        // pointer reaches 29 back into that gap.
        p.body = {{V{0, 0.5f}, V{w + S, 0}}};
        p.pointer = {{V{0, 0.5f}, V{-S, 0}}};
      }
      break;
    case PointerDirection::Right:
      if (a == PointerAlignment::Middle) {
        p.body = {{V{1, 0.5f}, V{-(w + S), 0}}};
        p.pointer = {{V{1, 0.5f}, V{S, 0}}};
      }
      break;
    case PointerDirection::Top:
      if (a == PointerAlignment::Middle) {
        // Without asChild or moveEnabled only the pointer is placed and the body stays where it
        // was. The unit and boss tooltips take this path, so their body keeps its built position.
        if (asChild || moveEnabled) p.body = {{V{0.5f, 1}, V{0, -(h + S)}}};
        p.pointer = {{V{0.5f, 1}, V{0, S}}};
      } else if (a == PointerAlignment::Left) {
        if (asChild && isOnEdge) {
          p.body = {{V{0, 1}, V{0, -(h + S)}}};
          p.pointer = {{V{0, 1}, V{S, S}}};
        } else if (asChild) {
          p.body = {{V{0, 1}, V{-(w / 2 + S), -(h + S)}}};
          p.pointer = {{V{0, 1}, V{w, S}}};
        } else {
          p.body = {{V{0, 1}, V{-S, -(h + S)}}};
          p.pointer = {{V{0, 1}, V{w, S}}};
        }
      } else {
        if (asChild && isOnEdge) {
          p.body = {{V{1, 1}, V{0, -(h + S)}}};
          // The pointer hangs from the body's right end here. With w = 200 and a pointer 62 wide
          // it moves (200 - 62) / 2 = 69 to the left.
          p.pointer = {{V{1, 1}, V{-(w - p.pointerSize.x) / 2, S}}};
        } else {
          p.body = {{V{1, 1}, V{w, -(h + S)}}};
          p.pointer = {{V{1, 1}, V{-w, S}}};
        }
      }
      break;
    case PointerDirection::Bottom:
      if (a == PointerAlignment::Left) {
        p.body = {{V{0, 0}, V{-w, h + S}}};
        p.pointer = {{V{0, 0}, V{w, -S}}};
      } else if (a == PointerAlignment::Middle) {
        p.body = {{V{0.5f, 0}, V{0, h + S}}};
        p.pointer = {{V{0.5f, 0}, V{0, -S}}};
      } else {
        p.body = {{V{1, 0}, V{w, h + S}}};
        p.pointer = {{V{1, 0}, V{-w, -S}}};
      }
      break;
  }
  r.placement = p;
  return r;
}

// ---------------------------------------------------------------- widget

void Tooltip::Build() {
  GameObject* body = Node("Body", &ui::Rt(gameObject()), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 200});
  AddImage(body, kRoundSprite, {0.96f, 0.94f, 0.86f, 1}, true);
  tooltipRect = &ui::Rt(*body);
  headerText = AddLabel(tooltipRect, "Header", "", 28, {0.1f, 0.08f, 0.05f, 1});
  ui::Rt(headerText->gameObject()).SetAnchors({0.05f, 0.72f}, {0.95f, 0.97f});
  innerText = AddLabel(tooltipRect, "Text", "", 22, {0.15f, 0.12f, 0.1f, 1});
  ui::Rt(innerText->gameObject()).SetAnchors({0.05f, 0.05f}, {0.95f, 0.72f});
  innerText->SetWordWrapping(true);
  // The pointer is a child of the body, so its offsets count from the body's edges and it follows
  // when the body moves.
  GameObject* pointer = Node("Pointer", tooltipRect, {0.5f, 1}, {0.5f, 1}, {}, kTopPointer);
  pointerImage = AddImage(pointer, kDiscSprite, {0.96f, 0.94f, 0.86f, 1});
  pointerRect = &ui::Rt(*pointer);
}

bool Tooltip::isOpen() const { return gameObject().activeSelf(); }

void Tooltip::InitializeTooltipAsChild(ui::RectTransform* parentObject, const std::string& text,
                                       PointerDirection direction, PointerAlignment alignment,
                                       const std::string& header, int width, bool isOnEdge) {
  if (parentObject) {
    ui::Rt(gameObject()).SetParent(parentObject, true);
    parentRect = parentObject;
  }
  innerText->SetText(ui::NoParse(text));
  // An empty header leaves the label as it was, whereas InitializeTooltipWithParent hides it.
  if (!header.empty()) headerText->SetText(ui::NoParse(header));
  // An explicit width wins. With 0, a text above 150 bytes gets the large width and a shorter one
  // keeps the current width. The size counts bytes, so accented letters in UTF-8 reach the limit
  // sooner.
  if (width != 0) preferredWidth = static_cast<float>(width);
  else if (text.size() > kLongText) preferredWidth = LargeWidth;
  Place(direction, alignment, true, isOnEdge, false);
}

void Tooltip::InitializeTooltipWithParent(const std::string& text, PointerDirection direction,
                                          PointerAlignment alignment, const std::string& header, bool moveEnabled) {
  innerText->SetText(ui::NoParse(text));
  if (!header.empty()) {
    headerText->SetText(ui::NoParse(header));
    headerText->gameObject().SetActive(true);
  } else {
    headerText->gameObject().SetActive(false);
  }
  // This only ever widens: a width already above LargeWidth stays, and a short text after a long
  // one keeps the wide box.
  if (text.size() > kLongText && preferredWidth < LargeWidth) preferredWidth = LargeWidth;
  Place(direction, alignment, false, false, moveEnabled);
}

void Tooltip::Place(PointerDirection d, PointerAlignment a, bool asChild, bool isOnEdge, bool moveEnabled) {
  // Only the width changes; the height stays as built, 200 for the plain box and 360 for the
  // battle one.
  tooltipRect->SetSizeDelta({preferredWidth, tooltipRect->sizeDelta().y});
  // The size comes from the parent set earlier, or is zero without one, in which case the offsets
  // shrink to the pointer space alone.
  const Vector2 size = parentRect ? parentRect->rect().size() : Vector2{0, 0};
  const TooltipPlacementResult r =
      PlaceTooltip(static_cast<int>(d), static_cast<int>(a), asChild, isOnEdge, moveEnabled, size.x, size.y);
  lastError_ = r.error;
  if (!r.placement) return;
  // Applied before the error check, so a bad alignment still resizes the pointer but moves
  // nothing.
  pointerRect->SetSizeDelta(r.placement->pointerSize);
  if (!r.error.empty()) {
    platform::log::Error("Tooltip: {}", r.error);
    return;
  }
  if (r.placement->body) Anchor(*tooltipRect, *r.placement->body);
  if (r.placement->pointer) Anchor(*pointerRect, *r.placement->pointer);
}

void Tooltip::OpenTooltip(bool autoCloseEnabled, bool) {
  // Passing true does not switch auto-close back on; only CloseTooltip does, so one opener's
  // choice lasts until the box closes.
  if (!autoCloseEnabled) isAutoCloseEnabled = false;
  gameObject().SetActive(true);
}

void Tooltip::CloseTooltip() {
  gameObject().SetActive(false);
  isAutoCloseEnabled = true;
}

void Tooltip::MoveAndClosePointerOnDemands(ui::RectTransform* parent) {
  if (!parent && pointerRect) pointerRect->gameObject().SetActive(false);
}

void Tooltip::OnEnable() {
  // Holding the selection is what makes a later tap elsewhere arrive as OnDeselect.
  if (auto* es = ui::EventSystem::Find(runtime())) es->SetSelectedGameObject(&gameObject());
}

void Tooltip::OnPointerEnter(ui::PointerEventData&) {
  // Set while the pointer is inside, so that a tap on the box itself, which may take the selection
  // away, does not close it.
  pointerIsOver = true;
  if (auto* es = ui::EventSystem::Find(runtime())) es->SetSelectedGameObject(&gameObject());
}

void Tooltip::OnPointerExit(ui::PointerEventData&) {
  pointerIsOver = false;
  // A tap inside may have cleared the selection while the box stayed open. Selecting it again lets
  // the next tap outside raise OnDeselect.
  if (auto* es = ui::EventSystem::Find(runtime())) es->SetSelectedGameObject(&gameObject());
}

void Tooltip::OnDeselect(ui::BaseEventData&) {
  if (!pointerIsOver && isAutoCloseEnabled) CloseTooltip();
}

// ---------------------------------------------------------------- battle variant

void BattleTooltip::BuildBattle() {
  // Runs the plain build first, since the lines below resize and re-anchor its parts to make room
  // for two more paragraphs.
  Build();
  tooltipRect->SetSizeDelta({preferredWidth, 360});
  ui::Rt(headerText->gameObject()).SetAnchors({0.05f, 0.85f}, {0.95f, 0.98f});
  ui::Rt(innerText->gameObject()).SetAnchors({0.05f, 0.55f}, {0.95f, 0.85f});
  // Each paragraph fills the band y0 to y1 of the body, its top 0.08 going to the header. For 0.3
  // to 0.55 the header takes 0.47 to 0.55 and the text 0.3 to 0.47.
  auto paragraph = [&](const std::string& name, float y0, float y1, ui::Text*& header, ui::Text*& text) {
    header = AddLabel(tooltipRect, name + "Header", "", 22, {0.35f, 0.2f, 0.05f, 1});
    ui::Rt(header->gameObject()).SetAnchors({0.05f, y1 - 0.08f}, {0.95f, y1});
    text = AddLabel(tooltipRect, name + "Description", "", 18, {0.15f, 0.12f, 0.1f, 1});
    ui::Rt(text->gameObject()).SetAnchors({0.05f, y0}, {0.95f, y1 - 0.08f});
    text->SetWordWrapping(true);
  };
  paragraph("Second", 0.3f, 0.55f, secondHeader, secondDescription);
  paragraph("Third", 0.03f, 0.3f, thirdHeader, thirdDescription);
}

void BattleTooltip::ActiveUnitInfoCanvas(bool active) {
  if (canvasGO) canvasGO->SetActive(active);
}

void BattleTooltip::ActivateSecondParagraph(bool on) {
  secondHeader->gameObject().SetActive(on);
  secondDescription->gameObject().SetActive(on);
}

void BattleTooltip::ActivateThirdParagraph(bool on) {
  thirdHeader->gameObject().SetActive(on);
  thirdDescription->gameObject().SetActive(on);
}

// Levels up to 8, or a unit that can't awaken, show no extra paragraph; 9 and 10 show the second,
// 11 and above both. Each branch sets both paragraphs on or off, because the same box is reused
// and would otherwise keep the last unit's. Opening comes last, once all texts are in place.
void BattleTooltip::InitializeUnitFields(int level, const units::UnitModel& m) {
  InitializeTooltipWithParent(m.battleDescription, PointerDirection::Top, PointerAlignment::Middle,
                              m.localized_name.empty() ? m.name : m.localized_name, false);
  if (m.is_awakeable && level > 8) {
    ActivateSecondParagraph(true);
    secondHeader->SetText("Level 9");
    secondDescription->SetText(ui::NoParse(m.awakeningOne.description));
    const bool third = level >= 11;
    ActivateThirdParagraph(third);
    if (third) {
      thirdHeader->SetText("Level 11");
      thirdDescription->SetText(ui::NoParse(m.awakeningTwo.description));
    }
  } else {
    ActivateSecondParagraph(false);
    ActivateThirdParagraph(false);
  }
  MoveAndClosePointerOnDemands(nullptr);
  OpenTooltip(true, false);
}

void BattleTooltip::InitializeBossFields(const std::string& bossName, const std::string& bossDescription) {
  InitializeTooltipWithParent(bossDescription, PointerDirection::Top, PointerAlignment::Middle, bossName, false);
  // Clears what an earlier awakened unit may have left showing.
  ActivateSecondParagraph(false);
  ActivateThirdParagraph(false);
  MoveAndClosePointerOnDemands(nullptr);
  OpenTooltip(true, false);
}

}  // namespace battle::screen
