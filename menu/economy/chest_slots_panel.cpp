#include "menu/economy/chest_slots_panel.h"

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "menu/economy/chest_info_popup.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace menu::economy {

namespace ui = platform::ui;
using meta::economy::ChestSlotState;

namespace {
// Two slots on each side of the play buttons, one above the other.
constexpr float kSlotWidth = 230, kSlotHeight = 100, kSlotX = 415, kRowPitch = 105;
// The chest's picture on the slot's left, its name and timer to the right.
constexpr float kPictureSide = 64, kPictureX = -kSlotWidth / 2 + 6 + kPictureSide / 2;
constexpr float kTextWidth = kSlotWidth - kPictureSide - 16, kTextX = kSlotWidth / 2 - 4 - kTextWidth / 2;
// An empty slot shows a faint chest: the place a chest won will take.
constexpr const char* kEmptySlotArt = "chest_wooden";
constexpr platform::Color kEmptySlotTint{1, 1, 1, 0.28f};
}  // namespace

void ChestSlotsPanel::Build(ui::RectTransform& page, ui::RectTransform& overlay, float y) {
  auto* row = ui::CreateUiObject("ChestSlots", &page);
  auto& rowRt = ui::Rt(*row);
  rowRt.SetSizeDelta({2 * kSlotX + kSlotWidth, kRowPitch + kSlotHeight});
  rowRt.SetAnchoredPosition({0, y + kRowPitch / 2});
  for (int32_t i = 0; i < kSlots; ++i) {
    auto* button = gui::parts::MakeButton("Slot" + std::to_string(i), rowRt, "", 0, [this, i] {
      if (onSlotClicked) onSlotClicked(i);
    });
    auto& rt = ui::Rt(button->gameObject());
    rt.SetSizeDelta({kSlotWidth, kSlotHeight});
    // The button's own (empty) label is wider and taller than the slot: kept
    // inside it, so that a slot never takes its neighbour's taps.
    if (auto* label = button->gameObject().GetComponentInChildren<ui::Text>(true)) {
      ui::Rt(label->gameObject()).SetSizeDelta({kSlotWidth, kSlotHeight});
      label->raycastTarget = false;
    }
    // 0 and 1 on the left, 2 and 3 on the right, the first of each on top.
    rt.SetAnchoredPosition({i < 2 ? -kSlotX : kSlotX, i % 2 == 0 ? kRowPitch / 2 : -kRowPitch / 2});
    auto& slot = slots_[static_cast<size_t>(i)];
    slot.button = button;
    auto* picture = gui::parts::Box("Picture", rt, {kPictureSide, kPictureSide}, 0, platform::Color::white());
    ui::Rt(*picture).SetAnchoredPosition({kPictureX, 0});
    slot.picture = picture->GetComponent<ui::Image>();
    slot.picture->raycastTarget = false;
    gui::parts::Show(picture, false);
    slot.name = gui::parts::Label("Name", rt, "", 24, {kTextWidth, 45}, 22);
    slot.timer = gui::parts::Label("Timer", rt, "", 20, {kTextWidth, 40}, -25);
    // One line each beside the picture, smaller for a long name or time.
    for (auto* text : {slot.name, slot.timer}) {
      ui::Rt(text->gameObject()).SetAnchoredPosition({kTextX, ui::Rt(text->gameObject()).anchoredPosition().y});
      text->SetWordWrapping(false);
    }
    slot.name->SetAutoSize(true, 12, 24);
    slot.timer->SetAutoSize(true, 10, 20);
  }
  popup_ = ChestInfoPopup::Create(overlay, "ChestSlotInfo");
  popup_->gems = [this] { return gems ? gems() : 0; };
  popup_->SetStartButton([this](int32_t slot) {
    if (onStart) onStart(slot);
  });
  popup_->SetOpenButton([this](int32_t slot) {
    if (onOpen) onOpen(slot);
  });
  popup_->SetGemOpenButtonOnClick([this](int32_t) {
    // Until the backend has named the price the button waits.
    if (gemPrice_ >= 0) popup_->GemButtonOnClick((gems ? gems() : 0) >= gemPrice_);
  });
  popup_->SetGemOpenButton([this](int32_t slot, bool) {
    if (onGemOpen) onGemOpen(slot);
  });
  popup_->SetSpeedUpButton([this](int32_t slot) {
    if (speedUpPrice_ < 0) return;
    // Short of gems: the not-enough popup, as the gem button shows it.
    if ((gems ? gems() : 0) < speedUpPrice_) popup_->GemButtonOnClick(false);
    else if (onSpeedUp) onSpeedUp(slot);
  });
  popup_->SetAdWatchButton([this](int32_t slot) {
    if (onAdSkip) onAdSkip(slot);
  });
}

void ChestSlotsPanel::SetSlot(int32_t slot, ChestSlotState state, const std::string& chestId, const std::string& chestName,
                              const std::string& timer) {
  if (slot < 0 || slot >= kSlots) return;
  auto& view = slots_[static_cast<size_t>(slot)];
  view.name->SetText(state == ChestSlotState::Empty ? "EMPTY" : chestName);
  // Without the art the slot keeps its words alone.
  const bool empty = state == ChestSlotState::Empty || chestId.empty();
  const std::string picture = battle::screen::ArtSprite(empty ? kEmptySlotArt : chestId);
  view.picture->SetSprite(picture);
  view.picture->SetColor(empty ? kEmptySlotTint : platform::Color::white());
  gui::parts::Show(&view.picture->gameObject(), !picture.empty());
  switch (state) {
    case ChestSlotState::Empty: view.timer->SetText(""); break;
    case ChestSlotState::Locked: view.timer->SetText("LOCKED " + timer); break;
    case ChestSlotState::Counting: view.timer->SetText(timer); break;
    case ChestSlotState::Ready: view.timer->SetText("OPEN"); break;
  }
  gui::parts::SetButton(view.button, state != ChestSlotState::Empty);
}

void ChestSlotsPanel::OpenChestInfo(int32_t slot, const core::ChestSO& chest, int32_t arena, int32_t leagueArenaIndex,
                                    ChestSlotState state, bool startable, float hours) {
  gemPrice_ = speedUpPrice_ = -1;
  counting_ = state == ChestSlotState::Counting;
  popup_->Initialize(chest, arena, leagueArenaIndex, 1);
  popup_->SetCurrentChestSlot(slot);
  if (state == ChestSlotState::Ready) {
    popup_->SetOpenButtonActive(true);
    return;
  }
  if (state == ChestSlotState::Locked && startable) {
    popup_->SetStartButtonAmount(hours);
    popup_->SetStartButtonActive(true);
  }
  popup_->SetGemAmount(0);
  popup_->SetGemOpenButtonActive(true);
  if (state == ChestSlotState::Counting) {
    // The advert opens a chest with two hours or less left, else skips two hours.
    popup_->SetAdButtonText(hours <= static_cast<float>(meta::economy::ChestSlotManager::kAdSkipMs) / 3'600'000.0f);
    popup_->SetAdWatchButtonActive(true);
    // Its price comes with the opening's.
    popup_->SetSpeedUpButtonActive(false);
  }
}

void ChestSlotsPanel::SetSpeedUpPrice(int32_t slot, int32_t gems) {
  if (slot != popup_->currentChestSlot || !popup_->open() || !counting_) return;
  speedUpPrice_ = gems;
  popup_->SetSpeedUpAmount(gems);
  popup_->SetSpeedUpButtonActive(true);
}

void ChestSlotsPanel::SetGemPrice(int32_t slot, int32_t gems) {
  if (slot != popup_->currentChestSlot || !popup_->open()) return;
  gemPrice_ = gems;
  popup_->SetGemAmount(gems);
}

void ChestSlotsPanel::CloseChestInfo() {
  if (popup_->open()) popup_->ClosePanel(true);
}

std::string ChestSlotsPanel::slotText(int32_t slot) const {
  if (slot < 0 || slot >= kSlots) return {};
  const auto& view = slots_[static_cast<size_t>(slot)];
  return view.name->text() + ", " + view.timer->text();
}

}  // namespace menu::economy
