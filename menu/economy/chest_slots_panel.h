// The battle page's chest slots and the chest information popup
// they open: each slot button shows its chest's name and its state (locked
// with its unlock time, the countdown, "OPEN"); a tap opens the popup on
// that chest with the buttons the state allows (start the countdown, open
// for gems after the confirmation, open; while counting also the speed-up
// for gems and the advert's skip, "Skip 2h", or "Open" once two hours or
// less are left). It holds no game state: the
// ChestSlotManager fills it and runs its buttons' actions.
//
// Object names: "ChestSlots/Slot<i>" (i from 0) with "Name" and "Timer";
// the popup "ChestSlotInfo" under the overlay (ChestInfoPopup's names).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "meta/economy/chest_slots.h"
#include "platform/engine/behaviour.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class ChestInfoPopup;

class ChestSlotsPanel final : public platform::engine::Behaviour, public meta::economy::ChestSlotViews {
 public:
  static constexpr int32_t kSlots = meta::economy::ChestSlotManager::SLOT_COUNT;

  // The slots beside the play buttons on `page`, the lower pair's centre at
  // `y`; the popup under `overlay`.
  void Build(platform::ui::RectTransform& page, platform::ui::RectTransform& overlay, float y);

  // The buttons' actions (the slot, for the manager).
  std::function<void(int32_t)> onSlotClicked, onStart, onOpen, onGemOpen, onSpeedUp, onAdSkip;
  // The player's gems, for the gem button's check (none: 0).
  std::function<int64_t()> gems;

  void SetSlot(int32_t slot, meta::economy::ChestSlotState state, const std::string& chestId,
               const std::string& chestName, const std::string& timer) override;
  void OpenChestInfo(int32_t slot, const core::ChestSO& chest, int32_t arena, int32_t leagueArenaIndex,
                     meta::economy::ChestSlotState state, bool startable, float hours) override;
  void SetGemPrice(int32_t slot, int32_t gems) override;
  void SetSpeedUpPrice(int32_t slot, int32_t gems) override;
  void CloseChestInfo() override;

  ChestInfoPopup& popup() const { return *popup_; }
  std::string slotText(int32_t slot) const;

 private:
  struct SlotView {
    platform::ui::Button* button = nullptr;
    platform::ui::Text *name = nullptr, *timer = nullptr;
    platform::ui::Image* picture = nullptr;
  };
  std::array<SlotView, kSlots> slots_{};
  ChestInfoPopup* popup_ = nullptr;
  int32_t gemPrice_ = -1, speedUpPrice_ = -1;
  bool counting_ = false;
};

}  // namespace menu::economy
