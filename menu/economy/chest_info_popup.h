// What a kind of chest holds for an arena: its picture and name (" x<n>"
// for several), the arena or league it is rolled for, its gold and the unit
// and hero cards of each rarity with the chance of a legendary unit. Most
// screens open it as information; some add an action (buy with gems, watch
// an ad, continue) or the chest-slot buttons (open, start unlocking, open
// with gems after a confirmation, skip by ad).
//
// Each binder of a granting, paying or claiming button replaces the action
// it bound before (one tap, one ad, one claim); the popup's own actions
// (close, the dimmer) stay.
//
// Object names under "ChestInfoPopup": "Dimmer", "Panel" with "ChestIcon",
// "ChestName", "ArenaName", "Inner/Grid/<Entry>" (Gold with "GoldAmount",
// CommonUnit ... LegendaryUnit with "Count" and "Chance", CommonHero ...
// LegendaryHero), "OpenButton", "StartButton", "GemButton", "AdButton",
// "CloseButton", "ShopPurchaseButton", "WatchAdButton", "ContinueButton",
// "AdChestProgress"; "GemSurePanel" with "YesButton" and "NoButton".
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/assets/art_records.h"
#include "core/services/chest_info_popup.h"
#include "menu/economy/reward_claim_popup.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace battle::screen {
class Tooltip;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class GridLayoutGroup;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

// The start button's remaining time for `remaniningHour` hours: whole hours,
// hours and minutes (seconds rounded up), or below an hour minutes and
// seconds in steps of 10 s (halves to even).
std::string StartButtonTimeText(float remaniningHour);

class ChestInfoPopup final : public platform::engine::Behaviour {
 public:
  // An entry's scale and the grid's horizontal spacing.
  struct Sizing {
    float scale, spacing;
  };
  static constexpr Sizing oneToThreeDimensions{1, 20}, fourDimsensions{0.9772223f, 7},
      fiveDimensions{0.8883839f, -13}, sixDimensions{0.72f, -44}, eightDimensions{1, 0};
  static constexpr platform::Color kPriceShort{1, 0, 0, 1};
  enum Entry { Gold, CommonUnit, RareUnit, EpicUnit, LegendaryUnit, CommonHero, RareHero, EpicHero, LegendaryHero };
  static constexpr int kEntries = 9;

  // The popup "name" under `parent`, hidden.
  static ChestInfoPopup* Create(platform::ui::RectTransform& parent, const std::string& name = "ChestInfoPopup");

  float popupScale = 1;
  RewardSound sound;
  // The menu's page swipe while the popup is open in the menu (none: not
  // in the menu, the swipe is left alone).
  std::function<bool()> menuSwipeEnabled;
  std::function<void(bool)> enableMenuSwipe;
  // Whether the first-time tutorial is finished (none: finished).
  std::function<bool()> tutorialFinished;
  // The player's gems (none: 0).
  std::function<int64_t()> gems;
  // The not-enough popup for gems; `onClosed` runs when it closes.
  std::function<void(std::function<void()> onClosed)> openNotEnoughGems;
  // Runs with whether the player holds enough gems (the gem button).
  std::function<void(bool)> GemButtonClickAction;

  // Fills and opens the popup for a chest rolled in `arenaNo`.
  void Initialize(const core::ChestSO& chestObject, int32_t arenaNo, int32_t leagueArena, int32_t chestCount);

  // ---- the callers' extras ----
  void SetWatchAdButtonOnClick(std::function<void()> method, bool active);
  void SetWatchAdButtonActive(bool active);
  void SetWatchAdButtonInteractable(bool active);
  void SetContinueButtonOnClick(std::function<void()> method, bool active);
  void SetContinueButtonActive(bool active);
  void SetShopPurchaseButtonOnClick(std::function<void()> onClick);
  void SetShopPurchaseButtonActive(bool active);
  // White when the player's gems reach the price, red when not.
  void SetShopPurchasePriceText(int64_t amount);
  void SetAdWatchProgressBarActive(bool active);
  void SetAdWatchProgressBar(platform::Vector2 size);
  void SetAdChestText(const std::string& text);
  void SetCloseButton(bool isActive);
  void SetClaimActive(bool active);
  void SetButtonsActive(bool active);
  void SetChestInfoPopupClosable(bool active);
  void SetStartButtonActive(bool active);
  void SetGemOpenButtonActive(bool active);
  void SetAdWatchButtonActive(bool active);
  // While the tutorial is not finished, hiding the open button hides the close button too.
  void SetOpenButtonActive(bool active);

  // ---- the chest-slot flow ----
  void SetCurrentChestSlot(int32_t slotNo) { currentChestSlot = slotNo; }
  void SetOpenButton(std::function<void(int32_t)> openChestAction);
  void SetStartButton(std::function<void(int32_t)> startChestAction);
  // The confirmation's yes: the action (slot, false), then both close.
  void SetGemOpenButton(std::function<void(int32_t, bool)> openChestAction);
  void SetGemOpenButtonOnClick(std::function<void(int32_t)> onClick);
  void SetAdWatchButton(std::function<void(int32_t)> watchAdAction);
  // A counting chest's speed-up for gems ("SpeedUpButton"): the action with
  // the slot (the popup stays until its caller closes it).
  void SetSpeedUpButton(std::function<void(int32_t)> speedUpAction);
  void SetSpeedUpButtonActive(bool active);
  void SetSpeedUpAmount(int32_t gemAmount);
  void SetGemAmount(int32_t gemAmount);
  void SetAdButtonText(bool canOpenChest);
  void SetStartButtonAmount(float remaniningHour);
  void GemButtonOnClick(bool enoughGem);
  void OpenGemSurePanel();
  void CloseGemSurePanel();
  void ShowLegendaryProbability();

  // With `closeCanvas` false the popup's canvas stays on.
  void ClosePanel(bool closeCanvas);
  void ClosePanel();

  int32_t currentChestSlot = 0;

  // ---- what shows ----
  bool open() const;
  int32_t entryCount() const { return entryCount_; }
  bool bigLayout() const { return big_; }
  float entryScale() const { return entryScale_; }
  platform::Vector2 gridSpacing() const;
  bool entryShown(Entry e) const;
  std::string entryText(Entry e) const;
  std::string entryPicture(Entry e) const;
  bool chanceMarkerShown() const;
  std::string chestNameText() const;
  std::string arenaNameText() const;
  std::string startText() const;
  std::string adText() const;
  std::string speedUpText() const;
  platform::Color priceColor() const;
  float legendaryProbability() const { return legendaryProbability_; }
  bool gemSurePanelShown() const;
  battle::screen::Tooltip& legendaryChance() const { return *legendaryChance_; }
  platform::ui::Button& button(const std::string& name) const;
  platform::engine::GameObject& goldParent() const { return *entries_[Gold].parent; }
  // Expires (or turns false) when the popup is destroyed.
  std::weak_ptr<bool> lifetime() const { return alive_; }

 protected:
  void OnDestroy() override;

 private:
  struct EntryView {
    platform::engine::GameObject* parent = nullptr;
    platform::ui::Text* count = nullptr;
    platform::ui::Image* icon = nullptr;
  };
  void Build(const std::string& name);
  // Replaces what `button` last ran for its caller with `fn`.
  void Bind(platform::ui::Button& button, platform::ui::ListenerHandle& handle, std::function<void()> fn);
  void ApplySizing(int32_t entries);
  void Sound(std::string_view clip, float volume) const;

  platform::engine::GameObject *root_ = nullptr, *panel_ = nullptr, *gemSurePanel_ = nullptr,
                               *secondNegativeSpace_ = nullptr, *adChestProgressBarParent_ = nullptr,
                               *legendaryUnitProbObject_ = nullptr;
  platform::ui::Image *negativeSpace_ = nullptr, *chestIcon_ = nullptr, *panelBackgroundImage_ = nullptr,
                      *innerPanelImage_ = nullptr;
  platform::ui::RectTransform *panelBackgroundRT_ = nullptr, *innerPanelRT_ = nullptr, *fillTransform_ = nullptr;
  platform::ui::Text *chestName_ = nullptr, *arenaName_ = nullptr, *startText_ = nullptr, *gemText_ = nullptr,
                     *adText_ = nullptr, *shopChestPriceText_ = nullptr, *watchAdCount_ = nullptr;
  platform::ui::GridLayoutGroup* cardLayoutGroup_ = nullptr;
  battle::screen::Tooltip* legendaryChance_ = nullptr;
  std::array<EntryView, kEntries> entries_{};
  platform::ui::Button *openButton_ = nullptr, *startButton_ = nullptr, *gemButton_ = nullptr, *adButton_ = nullptr,
                       *closeButton_ = nullptr, *shopChestPurchaseButton_ = nullptr, *watchAdButton_ = nullptr,
                       *continueButton_ = nullptr, *yesButton_ = nullptr, *noButton_ = nullptr,
                       *dimmerButton_ = nullptr, *speedUpButton_ = nullptr;
  platform::ui::Text* speedUpText_ = nullptr;
  platform::ui::ListenerHandle watchAdHandle_, continueHandle_, shopHandle_, openHandle_, startHandle_, yesHandle_,
      gemHandle_, adHandle_, speedUpHandle_;
  bool menuScrollCurrentStatus_ = false, big_ = false;
  int32_t entryCount_ = 0;
  float entryScale_ = 1, legendaryProbability_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The popup for the screens below the menu (the match's result panel): each
// one built under the caller's parent, read for the player's arena standing.
class ChestInfoPopupFactory final : public core::ChestInfoPopups {
 public:
  explicit ChestInfoPopupFactory(platform::engine::Runtime& runtime) : runtime_(runtime) {}
  std::unique_ptr<core::ChestInfoView> Create(platform::ui::RectTransform& parent) override;
  int32_t HighestArena() const override;
  int32_t LeagueArenaIndex() const override;

 private:
  platform::engine::Runtime& runtime_;
};

}  // namespace menu::economy
