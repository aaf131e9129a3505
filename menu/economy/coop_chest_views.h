// The co-op chest's two views: the menu button with the key progress toward
// the next chest and a badge with the chests that can be opened now, and the
// claim popup where the player picks how many chests (up to 10) to open.
// Both are passive: the co-op reward manager binds their buttons, keeps the
// count, checks the keys, claims, and calls the update operations.
//
// Objects: "CoopChestButton" on the battle page ("ChestImage",
// "ChestAmount", "Slider", "ClaimReward", "RedBadge/Text"); the popup
// "CoopChestClaimPopup" under the overlay root ("PopupRect" with "Bar/Fill",
// "AddButton", "SubtractButton", "MaxOutButton", "ClaimButton",
// "InfoButton", "CloseButton", the texts "ArenaText", "KeyAmount",
// "ChestAmount", "CurrentChestCount", "ChestName"; "NegativeSpace").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "meta/economy/coop_reward_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class CoopChestClaimPopup final : public platform::engine::Behaviour {
 public:
  static constexpr int kMaxChest = 10;

  // Builds the popup (closed) under `overlays`.
  void Build(platform::ui::RectTransform& overlays);
  // The canvas on and the menu's page swipe off, and back.
  void OpenPopup();
  void ClosePopup();
  // The count bar and texts for `count` chests (priced as 1 to 10 of them).
  void UpdateChestCount(int32_t currentKeys, int32_t costPerChest, int32_t count);
  void SetChestCountButtons(std::function<void()> additionActn, std::function<void()> subtractionActn,
                            std::function<void()> maxOutAction);
  void SetInfoButtonOnClick(std::function<void()> onClick);
  void SetChestClaimOnClick(std::function<void()> claimActn);
  void SetButtonsClickable(bool clickable);
  // "Arena n" below the league arena index, "League " from it on.
  void SetArenaText(int32_t arena);
  void SetChestNameText(const std::string& localizedName);

  std::function<void(bool enabled)> enableMainMenuSwipe;
  std::function<int32_t()> leagueArenaIndex;
  bool isOpen() const;

  platform::engine::GameObject* canvas = nullptr;
  platform::ui::RectTransform *popupRect = nullptr, *fillRectParent = nullptr, *fillRect = nullptr;
  platform::ui::Image* coopChestImage = nullptr;
  platform::ui::Button *addButton = nullptr, *subtractButton = nullptr, *maxOutButton = nullptr, *claimButton = nullptr,
                       *infoButton = nullptr, *closeButton = nullptr, *negativeSpaceButton = nullptr;
  platform::ui::Text *arenaText = nullptr, *keyAmountText = nullptr, *chestAmountText = nullptr,
                     *currentChestCountText = nullptr, *chestNameText = nullptr;

 private:
  // One binding per button: a new one replaces the earlier.
  void Bind(platform::ui::Button* button, platform::ui::ListenerHandle& handle, std::function<void()> action);
  platform::ui::ListenerHandle add_, subtract_, max_, info_, claim_;
};

class CoopMainMenuButton final : public platform::engine::Behaviour {
 public:
  static constexpr float CHEST_INITIAL_Y = 35.09f;

  // Builds the button on `page` at `position`.
  void Build(platform::ui::RectTransform& page, float x, float y);
  void SetOpenButton(std::function<void()> openAction);
  // The keys against the price; the badge counts the chests affordable now.
  void SetButtonGFX(int32_t currentKeys, int32_t costPerChest);

  int32_t availableChestCount = 0;
  platform::ui::Image* chestImage = nullptr;
  platform::ui::Text* chestAmountText = nullptr;
  platform::ui::Slider* slider = nullptr;
  platform::engine::GameObject *claimReward = nullptr, *RedBadgeObject = nullptr;
  platform::ui::Text* RedBadgeText = nullptr;
  platform::ui::Button* openButton = nullptr;
  // The chest's bounce while a chest is ready.
  bool chestAnimating = false;

 private:
  platform::ui::ListenerHandle open_;
};

// The manager's views over the popup and the button; the chest preview goes
// to `openChestInfo` (none: not shown).
class CoopChestViewSet final : public meta::economy::CoopChestViews {
 public:
  CoopChestViewSet(CoopChestClaimPopup& popup, CoopMainMenuButton& button) : popup_(popup), button_(button) {}
  void OpenPopup() override { popup_.OpenPopup(); }
  void UpdateChestCount(int32_t currentKeys, int32_t costPerChest, int32_t count) override {
    popup_.UpdateChestCount(currentKeys, costPerChest, count);
  }
  void SetButtonsClickable(bool clickable) override { popup_.SetButtonsClickable(clickable); }
  void SetArenaText(int32_t arena) override { popup_.SetArenaText(arena); }
  void SetChestNameText(const std::string& name) override { popup_.SetChestNameText(name); }
  void SetButtonGFX(int32_t currentKeys, int32_t costPerChest) override { button_.SetButtonGFX(currentKeys, costPerChest); }
  void OpenChestInfo(const core::ChestSO& chest, int32_t highestArena, int32_t leagueArenaIndex, int32_t count) override {
    if (openChestInfo) openChestInfo(chest, highestArena, leagueArenaIndex, count);
  }
  std::function<void(const core::ChestSO&, int32_t, int32_t, int32_t)> openChestInfo;

 private:
  CoopChestClaimPopup& popup_;
  CoopMainMenuButton& button_;
};

}  // namespace menu::economy
