// ChestSlotManager: the player's chest slots in the menu. Each slot holds a
// chest won in a match (User.ChestSlots, from the login): locked until its
// countdown is started (one chest counts down at a time), then opening by
// itself when the countdown ends, or at once for gems. The slot buttons and
// the chest information popup are passive views; the backend decides each
// start and opening against the player's stored slots and gems, and an
// opened chest's contents go to the reward grant (its chest popups). One
// object of the menu scene; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/assets/art_records.h"
#include "core/user.h"
#include "meta/economy/economy_context.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace meta::economy {

enum class ChestSlotState { Empty, Locked, Counting, Ready };

// The views the manager drives: the slot buttons and the chest information
// popup with its slot buttons (start, open, gem open after a confirmation,
// speed-up for gems, skip by advert).
class ChestSlotViews {
 public:
  virtual ~ChestSlotViews() = default;
  // `chestId` and `chestName`: the slot's chest (empty for an empty slot);
  // `timer`: the countdown text while counting, the unlock time while
  // locked, empty otherwise.
  virtual void SetSlot(int32_t slot, ChestSlotState state, const std::string& chestId, const std::string& chestName,
                       const std::string& timer) = 0;
  // Opens the popup on a slot's chest; `startable`: a locked chest whose
  // countdown may start now; `hours`: the countdown left (its whole length
  // while locked).
  virtual void OpenChestInfo(int32_t slot, const core::ChestSO& chest, int32_t arena, int32_t leagueArenaIndex,
                             ChestSlotState state, bool startable, float hours) = 0;
  // The gem price of opening at once, once the backend has named it.
  virtual void SetGemPrice(int32_t slot, int32_t gems) = 0;
  // The speed-up's gem price, named with the opening's.
  virtual void SetSpeedUpPrice(int32_t slot, int32_t gems) {}
  virtual void CloseChestInfo() = 0;
};

class ChestSlotManager final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t SLOT_COUNT = 4;

  // Links the views and the flow (the scene's set-up), then draws the slots.
  void Initialize(ChestSlotViews* views, EconomyContext context);

  // Redraws every slot from User.ChestSlots at the Runtime's epoch time.
  void Refresh();
  ChestSlotState StateOf(int32_t slot) const;
  // A slot's tap: the popup on its chest (nothing for an empty slot), and
  // the backend asked for the gem price.
  void SlotClicked(int32_t slot);

  // The popup's buttons; nobody awaits them. A refused action changes
  // nothing here; only one runs at a time.
  platform::task::Task<void> StartChest(int32_t slot);
  platform::task::Task<void> OpenChest(int32_t slot);
  platform::task::Task<void> GemOpenChest(int32_t slot);
  // A counting chest's speed-up: half an hour off its countdown for the
  // gems the backend named.
  platform::task::Task<void> SpeedUpChest(int32_t slot);
  // A counting chest's advert (the "chest_open" placement): once watched,
  // two hours off its countdown, or the chest opened when no more is left.
  platform::task::Task<void> AdSkipChest(int32_t slot);
  // What the advert does for the slot's chest now.
  static constexpr int64_t kAdSkipMs = 7'200'000;
  bool AdOpens(int32_t slot) const;

  bool busy() const { return busy_; }
  // The gem price the backend last named for the popup's slot (-1: not yet).
  int32_t gemPrice() const { return gemPrice_; }

 protected:
  void Start() override;

 private:
  const core::UserChestSlot* SlotAt(int32_t slot) const;
  const core::ChestSO* ChestOf(const std::string& id) const;
  platform::task::Task<void> AskGemPrice(int32_t slot);
  // Applies an opening's answer: the slot emptied, the gems the backend
  // holds, the chest to the reward grant.
  void Opened(int32_t slot, const nlohmann::json& data, const std::string& how);
  // Applies a speed-up's answer: the slot's new unlock time and the gems.
  void Shortened(int32_t slot, const nlohmann::json& data);

  ChestSlotViews* views_ = nullptr;
  EconomyContext context_;
  bool busy_ = false;
  int32_t gemPrice_ = -1;
};

}  // namespace meta::economy
