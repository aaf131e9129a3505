// CoopRewardManager: turns co-op keys (User.CoopKey) into co-op chests. The
// menu button shows the keys against one chest's price; the claim popup
// chooses how many chests to open at once (at most MAX_CHEST), previews one
// chest's contents and claims them from the backend, whose answer goes to
// the reward grant. One object of the menu scene; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/assets/art_records.h"
#include "meta/economy/economy_context.h"
#include "meta/economy/floating_text.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace meta::economy {

// The passive views the manager drives: the claim popup
// (CoopChestClaimPopup), the menu button (CoopMainMenuButton), the chest
// preview (ChestInfoPopup). Its short messages (MAXCOOPCHEST, NOTENOUGHKEY)
// go to the Runtime's FloatingTextManager.
// The popup's plus, minus, maximum, information and claim buttons call the
// manager's operations of those names.
class CoopChestViews {
 public:
  virtual ~CoopChestViews() = default;
  virtual void OpenPopup() = 0;
  virtual void UpdateChestCount(int32_t currentKeys, int32_t costPerChest, int32_t count) = 0;
  // Plus, minus, maximum, claim, information and close.
  virtual void SetButtonsClickable(bool clickable) = 0;
  virtual void SetArenaText(int32_t arena) = 0;
  virtual void SetChestNameText(const std::string& name) = 0;
  virtual void SetButtonGFX(int32_t currentKeys, int32_t costPerChest) = 0;
  virtual void OpenChestInfo(const core::ChestSO& chest, int32_t highestArena, int32_t leagueArenaIndex,
                             int32_t count) = 0;
};

class CoopRewardManager final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t MAX_CHEST = 10;

  // Links the views and the flow (the scene's set-up), then draws the button.
  void Initialize(CoopChestViews* views, EconomyContext context);

  void OpenChestClaimPopup();
  void UpdateChestCount(int32_t count);
  void Plus();
  void Minus();
  void Maximum();
  void Information();
  // The claim button; nobody awaits it. While it runs the popup's buttons
  // are unclickable, so no second claim starts.
  platform::task::Task<void> ClaimChest();

  int32_t currentChestCount = 0;
  int32_t costPerChest = 40;
  core::ChestSO coopChestSO;  // the Coop chest record; empty when the lobby has none

 private:
  void ShowText(FloatingTextName name);
  // The player's co-op keys; 0 without a player.
  int32_t Keys() const;

  CoopChestViews* views_ = nullptr;
  EconomyContext context_;
};

}  // namespace meta::economy
