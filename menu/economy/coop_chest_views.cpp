/*
 * Builds and refreshes two views of the co-op chest: a menu button showing the keys held against
 * one chest's price, and a popup where a number of chests is chosen and claimed. Build makes a
 * view's objects and has to run before its setters, which use the pointers it stores. Keys, price
 * and count arrive as arguments on each refresh, while taps leave through callbacks that the
 * caller binds, a new one replacing the last. Both views ask for the chest's art again on each
 * refresh, so art that arrives late still appears.
 */
#include "menu/economy/coop_chest_views.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "platform/base/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace menu::economy {

namespace ui = platform::ui;
using namespace gui::parts;
using core::LocalizedStringEnum;

namespace {

// The menu button's title spans its width but for the count badge's corner
// (the badge's left edge at x 67 of the button's 220).
constexpr float kTitleWidth = 166, kTitleX = -104 + kTitleWidth / 2;

// The button is made without an action; listeners are added to its onClick later. Its label gets
// the button's own size and takes no taps, so the label never widens the area that can be tapped.
ui::Button* Small(const std::string& name, ui::RectTransform& parent, const std::string& label, platform::Vector2 at,
                  platform::Vector2 size) {
  auto* button = MakeButton(name, parent, label, at.y, nullptr);
  auto& rt = ui::Rt(button->gameObject());
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(at);
  if (auto* text = button->gameObject().GetComponentInChildren<ui::Text>(true)) {
    // The font follows the height up to a cap: 80 high gives 36, while 120 would give 54 and is
    // held at 48.
    text->SetFontSize(std::min(48.0f, size.y * 0.45f));
    text->raycastTarget = false;
    ui::Rt(text->gameObject()).SetSizeDelta(size);
  }
  return button;
}

// Label takes only a height, so the full position is set afterwards to bring in x. The text starts
// empty and lets taps through.
ui::Text* TextAt(const std::string& name, ui::RectTransform& parent, float size, platform::Vector2 box,
                 platform::Vector2 at) {
  auto* text = Label(name, parent, "", size, box, at.y);
  ui::Rt(text->gameObject()).SetAnchoredPosition(at);
  text->raycastTarget = false;
  return text;
}

// The co-op chest's picture once the game's art is loaded (the content
// download may bring it after the menu is built); the green box until then.
void DrawCoopChest(ui::Image& image) {
  const std::string art = battle::screen::ArtSprite("chest_coop");
  // Without art the placeholder stays as it is; with the same art already set there is nothing to
  // do, so this can be called on every refresh.
  if (art.empty() || image.sprite() == art) return;
  image.SetSprite(art);
  // The placeholder's green would otherwise tint the picture.
  image.SetColor(platform::Color::white());
  image.preserveAspect = true;
}

}  // namespace

// ---- The claim popup ----

void CoopChestClaimPopup::Build(ui::RectTransform& overlays) {
  canvas = ui::CreateUiObject("CoopChestClaimPopup", &overlays);
  auto& root = ui::Rt(*canvas);
  root.Stretch();
  auto* dimmer = Box("NegativeSpace", root, {0, 0}, 0, {0, 0, 0, 0.5f});
  ui::Rt(*dimmer).Stretch();
  negativeSpaceButton = dimmer->AddComponent<ui::Button>();
  auto* panel = Box("PopupRect", root, {900, 1000}, 0, kPanel);
  popupRect = &ui::Rt(*panel);
  chestNameText = TextAt("ChestName", *popupRect, 56, {820, 90}, {0, 420});
  arenaText = TextAt("ArenaText", *popupRect, 40, {820, 60}, {0, 350});
  auto* chest = Box("ChestImage", *popupRect, {220, 220}, 190, {0.55f, 0.85f, 0.45f, 1});
  coopChestImage = chest->GetComponent<ui::Image>();
  chestAmountText = TextAt("ChestAmount", *popupRect, 60, {300, 80}, {0, 30});
  auto* bar = Box("Bar", *popupRect, {600, 40}, -60, {0.05f, 0.06f, 0.12f, 1});
  fillRectParent = &ui::Rt(*bar);
  auto* fill = Box("Fill", *fillRectParent, {0, 0}, 0, {0.35f, 0.8f, 1, 1});
  fillRect = &ui::Rt(*fill);
  // The fill is anchored to both ends of the bar, so its size delta is the width left uncovered,
  // as a negative number: -600 is an empty bar and 0 a full one. The pivot on the left keeps that
  // edge in place while the right one moves.
  fillRect->SetAnchors({0, 0}, {1, 1});
  fillRect->SetPivot({0, 0.5f});
  fillRect->SetAnchoredPosition({0, 0});
  fillRect->SetSizeDelta({-600, 0});
  currentChestCountText = TextAt("CurrentChestCount", *popupRect, 36, {200, 50}, {0, -110});
  keyAmountText = TextAt("KeyAmount", *popupRect, 44, {400, 60}, {0, -180});
  subtractButton = Small("SubtractButton", *popupRect, "-", {-380, -60}, {90, 90});
  addButton = Small("AddButton", *popupRect, "+", {380, -60}, {90, 90});
  maxOutButton = Small("MaxOutButton", *popupRect, "MAX", {0, -270}, {220, 90});
  claimButton = Small("ClaimButton", *popupRect, "OPEN", {0, -400}, {400, 120});
  infoButton = Small("InfoButton", *popupRect, "i", {380, 420}, {80, 80});
  battle::screen::DrawAsMark(*infoButton, battle::screen::MenuMark::Info);
  closeButton = Small("CloseButton", *popupRect, "X", {-380, 420}, {80, 80});
  // These two listeners stay for good; the other buttons get theirs through Bind.
  closeButton->onClick.AddListener([this] { ClosePopup(); });
  negativeSpaceButton->onClick.AddListener([this] { ClosePopup(); });
  canvas->SetActive(false);
}

bool CoopChestClaimPopup::isOpen() const { return canvas && canvas->activeSelf(); }

// The menu's swipe is off while the popup shows, and ClosePopup turns it on again. The callback is
// optional.
void CoopChestClaimPopup::OpenPopup() {
  Show(canvas, true);
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
}

void CoopChestClaimPopup::ClosePopup() {
  if (enableMainMenuSwipe) enableMainMenuSwipe(true);
  Show(canvas, false);
}

// Only shows the count it is given; keeping and changing it is the caller's part. A count of 0
// empties the bar but still shows the price of one chest.
void CoopChestClaimPopup::UpdateChestCount(int32_t currentKeys, int32_t costPerChest, int32_t count) {
  const float w = fillRectParent->rect().width;
  const float shown = static_cast<float>(std::clamp(count, 0, kMaxChest));
  // With a bar 600 wide and 3 chests of 10, the delta is -(600 - 180) = -420, which leaves 180
  // filled.
  fillRect->SetSizeDelta({-(w - w * shown / kMaxChest), fillRect->sizeDelta().y});
  // The price is never below one chest's nor above ten chests'.
  const int64_t n = std::clamp(count, 1, kMaxChest);
  // Widened before multiplying, so a large price cannot overflow 32 bits.
  const int64_t price = int64_t{costPerChest} * n;
  // Red when the keys fall short, cyan when they suffice, an exact match included: 50 keys for 3
  // chests at 20 each reads "50/60" with the 50 in red.
  const std::string keys = currentKeys < price ? fmt::format("<color=#ff0000>{0}</color>", currentKeys)
                                               : fmt::format("<color=#00FFFF>{0}</color>", currentKeys);
  keyAmountText->SetText(fmt::format("{0}/{1}", keys, price));
  chestAmountText->SetText(fmt::format("<size=46>x</size>{0}", count));
  DrawCoopChest(*coopChestImage);
  currentChestCountText->SetText(fmt::format("{0}/10", count));
}

// Removes the listener added last time before adding the new one, so setting an action again never
// makes one tap run two. An empty action leaves the button without one.
void CoopChestClaimPopup::Bind(ui::Button* button, ui::ListenerHandle& handle, std::function<void()> action) {
  button->onClick.RemoveListener(handle);
  // Cleared so that, with no new action, the handle does not keep pointing at the removed
  // listener.
  handle = {};
  if (action) handle = button->onClick.AddListener(std::move(action));
}

void CoopChestClaimPopup::SetChestCountButtons(std::function<void()> additionActn, std::function<void()> subtractionActn,
                                               std::function<void()> maxOutAction) {
  Bind(addButton, add_, std::move(additionActn));
  Bind(subtractButton, subtract_, std::move(subtractionActn));
  Bind(maxOutButton, max_, std::move(maxOutAction));
}

void CoopChestClaimPopup::SetInfoButtonOnClick(std::function<void()> onClick) { Bind(infoButton, info_, std::move(onClick)); }

void CoopChestClaimPopup::SetChestClaimOnClick(std::function<void()> claimActn) {
  Bind(claimButton, claim_, std::move(claimActn));
}

void CoopChestClaimPopup::SetButtonsClickable(bool clickable) {
  for (auto* b : {addButton, subtractButton, maxOutButton, claimButton, infoButton, closeButton})
    b->SetInteractable(clickable);
}

// Arenas below the league's index show their number, the rest the word for league: with the index
// at 10, arena 3 reads "Arena 3" and arena 10 reads as the league. Without the callback the index
// is 0, so arena 0 already counts as league.
void CoopChestClaimPopup::SetArenaText(int32_t arena) {
  const int32_t league = leagueArenaIndex ? leagueArenaIndex() : 0;
  if (arena < league) {
    arenaText->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::ARENA, "Arena",
                                                                            core::CaseType::TitleCase) +
                       " " + std::to_string(arena));
  } else {
    arenaText->SetText(core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::LEAGUE, "League") +
                       " ");
  }
}

void CoopChestClaimPopup::SetChestNameText(const std::string& localizedName) { chestNameText->SetText(localizedName); }

// ---- The menu button ----

void CoopMainMenuButton::Build(ui::RectTransform& page, float x, float y) {
  openButton = Small("CoopChestButton", page, "", {x, y}, {220, 240});
  auto& rt = ui::Rt(openButton->gameObject());
  openButton->gameObject().GetComponent<ui::Image>()->SetColor({0.16f, 0.3f, 0.22f, 1});
  auto* chest = Box("ChestImage", rt, {140, 120}, CHEST_INITIAL_Y, {0.55f, 0.85f, 0.45f, 1});
  chestImage = chest->GetComponent<ui::Image>();
  DrawCoopChest(*chestImage);
  chestImage->preserveAspect = true;
  // Taps on the picture go to the button beneath it.
  chestImage->raycastTarget = false;
  // The title left of the count badge on the top right corner.
  auto* title = Label("Title", rt, "CO-OP CHEST", 22, {kTitleWidth, 40}, 100);
  title->raycastTarget = false;
  // The title runs from x -104 to 62, which stops 5 short of the badge.
  ui::Rt(title->gameObject()).SetAnchoredPosition({kTitleX, 100});
  chestAmountText = TextAt("ChestAmount", rt, 32, {200, 44}, {0, -62});
  auto* bar = Box("Slider", rt, {190, 18}, -96, {0.05f, 0.06f, 0.12f, 1});
  auto* fill = Box("Fill", ui::Rt(*bar), {0, 0}, 0, {0.35f, 0.8f, 1, 1});
  auto& fillRt = ui::Rt(*fill);
  fillRt.SetAnchors({0, 0}, {0, 1});
  fillRt.SetSizeDelta({0, 0});
  slider = bar->AddComponent<ui::Slider>();
  slider->fillRect = platform::engine::Ref<ui::RectTransform>(&fillRt);
  // The slider only displays progress; the player cannot drag it.
  slider->SetInteractable(false);
  // Lies over the place of the bar and the key count, so SetButtonGFX shows either this or those
  // two.
  claimReward = Box("ClaimReward", rt, {200, 50}, -80, {0.25f, 0.85f, 0.35f, 1});
  Label("Text", ui::Rt(*claimReward), "OPEN!", 34, {200, 50})->raycastTarget = false;
  claimReward->SetActive(false);
  RedBadgeObject = Box("RedBadge", rt, {56, 56}, 105, {0.86f, 0.16f, 0.18f, 1});
  battle::screen::DrawAsBadge(*RedBadgeObject->GetComponent<ui::Image>());
  ui::Rt(*RedBadgeObject).SetAnchoredPosition({95, 105});
  RedBadgeText = Label("Text", ui::Rt(*RedBadgeObject), "", 34, {56, 56});
  RedBadgeObject->SetActive(false);
}

// Replaces the former action, as the popup's Bind does; an empty one leaves the button without
// any.
void CoopMainMenuButton::SetOpenButton(std::function<void()> openAction) {
  openButton->onClick.RemoveListener(open_);
  open_ = {};
  if (openAction) open_ = openButton->onClick.AddListener(std::move(openAction));
}

// At a price of 20, 50 keys give a badge of 2 and the "OPEN!" strip; 15 keys hide the badge and
// show "15/20" with the bar three quarters full.
void CoopMainMenuButton::SetButtonGFX(int32_t currentKeys, int32_t costPerChest) {
  chestAmountText->SetText(fmt::format("{0}/{1}", currentKeys, costPerChest));
  DrawCoopChest(*chestImage);
  if (costPerChest > 0) {
    // Whole chests only, as the division drops the remainder; the check above keeps a price of 0
    // from being divided by.
    availableChestCount = currentKeys / costPerChest;
  } else {
    platform::log::Warn("co-op chest button: a chest price of {} buys no chest", costPerChest);
    availableChestCount = 0;
  }
  Show(RedBadgeObject, availableChestCount > 0);
  RedBadgeText->SetText(std::to_string(availableChestCount));
  // At least 1, so the slider's range never collapses to nothing.
  slider->maxValue = static_cast<float>(std::max(costPerChest, 1));
  slider->SetValue(static_cast<float>(currentKeys));
  auto& chest = ui::Rt(chestImage->gameObject());
  // Each refresh puts the chest back at its starting height and keeps its x, so an offset left by
  // movement does not build up.
  chest.SetAnchoredPosition({chest.anchoredPosition().x, CHEST_INITIAL_Y});
  const bool ready = currentKeys >= costPerChest;
  chestAnimating = ready;
  Show(claimReward, ready);
  Show(&slider->gameObject(), !ready);
  Show(&chestAmountText->gameObject(), !ready);
}

}  // namespace menu::economy
