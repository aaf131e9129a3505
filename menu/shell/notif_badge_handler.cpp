/*
 * Draws counters and hints on a menu element as child objects that are built hidden and then
 * switched on and off. AddNotifBadgeHandler makes the carrier object and calls Build, which fills
 * the pointers the setters work on. The count setters write a number and switch badge and text
 * together, while the bool setters leave the number's string alone. The red label and the green
 * badge share a corner, so turning the label on turns that badge off.
 */
#include "menu/shell/notif_badge_handler.h"

#include <algorithm>
#include <string>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace menu::shell {

namespace ui = platform::ui;
using namespace gui::parts;

namespace {

constexpr platform::Color kPurple{0.55f, 0.25f, 0.8f, 1};
constexpr float kToolTipHeight = 44;

platform::engine::GameObject* Badge(const char* name, ui::RectTransform& parent, platform::Color color,
                                    platform::Vector2 at, ui::Text** text) {
  auto* badge = Box(name, parent, {56, 56}, 0, color);
  battle::screen::DrawAsBadge(*badge->GetComponent<ui::Image>());
  ui::Rt(*badge).SetAnchoredPosition(at);
  if (text) {
    *text = Label("Text", ui::Rt(*badge), "", 34, {56, 56});
    (*text)->gameObject().SetActive(false);
  }
  badge->SetActive(false);
  return badge;
}

// The text has its own active flag, cleared in Badge, so showing the box alone would leave the
// number hidden. A count of 0 or -2 hides both and keeps the old string; 3 shows both and writes
// "3".
void SetCount(platform::engine::GameObject* badge, ui::Text* text, int count) {
  const bool shown = count >= 1;
  Show(badge, shown);
  if (!text) return;
  Show(&text->gameObject(), shown);
  if (shown) text->SetText(std::to_string(count));
}

void Place(platform::engine::GameObject* badge, platform::Vector2 position) {
  if (badge) ui::Rt(*badge).SetAnchoredPosition(position);
}

}  // namespace

void NotifBadgeHandler::Build(platform::Vector2 size) {
  auto& rt = ui::Rt(gameObject());
  // Offsets run from the centre of the box: a 200 by 100 size gives {82, 32}, so green sits top
  // right, red top left and purple bottom right.
  const platform::Vector2 corner{size.x / 2 - 18, size.y / 2 - 18};
  GreenBadge = Badge("GreenBadge", rt, {0.15f, 0.7f, 0.25f, 1}, corner, &greenBadgeText);
  RedBadge = Badge("RedBadge", rt, {0.86f, 0.16f, 0.18f, 1}, {-corner.x, corner.y}, &redBadgeText);
  PurpleBadge = Badge("PurpleBadge", rt, kPurple, {corner.x, -corner.y}, &purpleBadgeText);
  RedLabel = Box("RedLabel", rt, {96, 40}, 0, {0.86f, 0.16f, 0.18f, 1});
  // The label is 40 wider than a badge, so moving it 20 left lines its right edge up with the
  // green badge's.
  ui::Rt(*RedLabel).SetAnchoredPosition({corner.x - 20, corner.y});
  Label("Text", ui::Rt(*RedLabel), "NEW", 28, {96, 40});
  RedLabel->SetActive(false);
  // The hint bubble hangs from the carrier's top edge inside it, so it never
  // reaches over the page above (a tab's bubble would cover the chest slots),
  // and it lets taps through to what is under it.
  toolTip = Box("ToolTip", rt, {std::min(size.x, 190.0f), kToolTipHeight}, size.y / 2 - kToolTipHeight / 2,
                {0.98f, 0.95f, 0.85f, 1});
  toolTip->GetComponent<ui::Image>()->raycastTarget = false;
  toolTipText = Label("Text", ui::Rt(*toolTip), "NEW!", 24, {std::min(size.x, 190.0f) - 8, kToolTipHeight});
  toolTipText->SetColor({0.12f, 0.1f, 0.08f, 1});
  toolTipText->raycastTarget = false;
  toolTip->SetActive(false);
}

void NotifBadgeHandler::SetGreenBadge(int count) { SetCount(GreenBadge, greenBadgeText, count); }
void NotifBadgeHandler::SetRedBadge(int count) { SetCount(RedBadge, redBadgeText, count); }

void NotifBadgeHandler::SetPurpleBadge(int count) {
  // Its text only ever shows with the badge, on the plain purple badge.
  if (auto* image = PurpleBadge ? PurpleBadge->GetComponent<ui::Image>() : nullptr) {
    // A bool call may have left the advert sprite and white tint on this image, so both are set
    // back before the number shows.
    battle::screen::DrawAsBadge(*image);
    image->SetColor(kPurple);
  }
  SetCount(PurpleBadge, purpleBadgeText, count);
}

void NotifBadgeHandler::SetRedLabel(int count) {
  // Hiding the label later does not bring the green badge back; the caller has to set it again.
  if (count > 0) Show(GreenBadge, false);
  Show(RedLabel, count > 0);
}

// The argument's type picks the overload: SetGreenBadge(1) writes "1" and shows the text, while
// SetGreenBadge(true) shows the box with whatever text state the last count left.
void NotifBadgeHandler::SetGreenBadge(bool active) { Show(GreenBadge, active); }
void NotifBadgeHandler::SetRedBadge(bool active) { Show(RedBadge, active); }
void NotifBadgeHandler::SetPurpleBadge(bool active) {
  // Without a count the purple badge tells of an advert to watch: the advert mark.
  if (auto* image = active && PurpleBadge ? PurpleBadge->GetComponent<ui::Image>() : nullptr) {
    image->SetSprite(battle::screen::MenuMarkSprite(ui::UiSystem::Of(runtime()).sprites(), battle::screen::MenuMark::Advert));
    image->SetColor(platform::Color::white());
  }
  if (purpleBadgeText) Show(&purpleBadgeText->gameObject(), false);
  Show(PurpleBadge, active);
}

void NotifBadgeHandler::SetRedLabel(bool isActive) {
  if (isActive) Show(GreenBadge, false);
  Show(RedLabel, isActive);
}

bool NotifBadgeHandler::isNewLabelActive() const { return RedLabel && RedLabel->activeSelf(); }

void NotifBadgeHandler::SetGreenBadgePosition(platform::Vector2 position) { Place(GreenBadge, position); }
void NotifBadgeHandler::SetRedBadgePosition(platform::Vector2 position) { Place(RedBadge, position); }
void NotifBadgeHandler::SetPurpleBadgePosition(platform::Vector2 position) { Place(PurpleBadge, position); }
void NotifBadgeHandler::SetRedLabelPosition(platform::Vector2 position) { Place(RedLabel, position); }
void NotifBadgeHandler::ActivateToolTip(bool isActive) { Show(toolTip, isActive); }
void NotifBadgeHandler::SetToolTipText(const std::string& text) {
  if (toolTipText) toolTipText->SetText(text);
}

NotifBadgeHandler& AddNotifBadgeHandler(ui::RectTransform& parent, platform::Vector2 size) {
  // The child stretches with its parent, but the badges are placed from `size` alone, so a size
  // unlike the parent's rect puts them off its corners.
  auto* object = ui::CreateUiObject("Badges", &parent);
  ui::Rt(*object).Stretch();
  auto* handler = object->AddComponent<NotifBadgeHandler>();
  handler->Build(size);
  return *handler;
}

}  // namespace menu::shell
