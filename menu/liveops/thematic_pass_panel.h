// The themed event's pass road, the event screen's home: one tier row
// (ThematicLiveOpsPassUIItem) per tier of the event pass with its free and
// premium reward, the grind tile (LiveOpsGrindItem) above the last tier, the
// progress fill beside the road, the token bar and level, the time left, the
// premium button, the claim pin, the rules and token buttons and the
// highlight band behind the current tier.
//
// Passive: ThematicLiveOpsPassManager fills it through IPassPanel and the
// operations below and hands it the claim action; the screen never calls the
// backend. A tap on a reward always reaches the claim action (the manager
// refuses what cannot be claimed); currency rewards still locked first show
// their tooltip. The row pool grows when a road is longer than it.
//
// Opening: the manager's first open of a new pass raises the showcase flag,
// on which the road goes back to the top and, after 0.5 s, scrolls to tier 0
// over 2 s; any other open jumps at once to the tier the manager's fill
// reaches (SetMainSlider during the open).
//
// Object names under the parent: "ThematicLiveOpsPassPanel" with
// "Road/Viewport/Content/Row<i>" (each with "FreeRewardButton" and
// "PremiumRewardButton"), "Road/Viewport/Content/GrindItem",
// "TopPanel/{CloseButton,RulesButton,TokenButton,ClaimAllButton,LevelText,
// SliderText,ExpirationDateText,NameText}", "BottomPanel/ActivateButton".
// Main thread only; durations in seconds, times UTC epoch milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "meta/progression/pass_interfaces.h"
#include "menu/progression/season_pass_road_parts.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class Tooltip;
}
namespace menu::progression {
class SeasonPassActivateButton;
class SeasonPassClaimIndicator;
class SeasonPassUIItem;
}  // namespace menu::progression
namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

using meta::progression::PassReward;
using meta::progression::RewardState;

// The time-left text of the pass: "" below 1 ms, "59s", "3h 07m", "5d 3h".
std::string ThemedPassTimeLeftText(int64_t remainingMs);

// One tier row. Its look is the season pass row's; what differs is written
// here: the level shown is the tier's number (index + 1), amounts may carry
// an "x", and the amount text can be moved.
class ThematicLiveOpsPassUIItem final : public platform::engine::Behaviour, public meta::progression::IPassItem {
 public:
  void Build(platform::ui::RectTransform& parent, int32_t index);

  void SetButtonsOnClick(std::function<void()> freeButtonAction, std::function<void()> premiumButtonAction) override;
  void SetRewardButtonGFX(const std::string& icon, bool isPremium, bool isValuable) override;
  void SetRewardState(RewardState state, bool isPremium, menu::progression::SeasonPassClaimIndicator* claimIndicator,
                      bool isAnimated) override;
  void SetLockGFX(bool active, bool isPremium, bool isAnimated) override;
  void MoveIcon(bool isPremium, float dx, float dy) override;
  void SetIconDimensions(bool isPremium, platform::Vector2 dimensions) override;
  // "<size=46>x</size>" before the amount when AmountHasX(true) came first.
  void SetRewardAmountText(int32_t amount, bool isPremium) override;
  // Writes level + 1.
  void SetRewardLevel(int32_t level) override;
  void SetButtonsClickable(bool clickable) override;
  void AdjustSeparators() override;
  void CloseSeparators() override;
  void SetCanvasActive(bool active) override;
  bool IsCanvasActive() const override;
  platform::ui::RectTransform& GetThreshold() override;

  void OffsetRewardAmountText(float dx, float dy, bool isPremium);
  void AmountHasX(bool hasX) { amountHasX = hasX; }
  void ToggleToken(bool isGold);
  void SetVFX(bool isPremium);
  void SetCurrentStageGlowActive(platform::ui::RectTransform& stageShineParent);
  platform::ui::RectTransform& GetIconTransform(bool isPremium) const;
  platform::ui::RectTransform& rectTransform() const;
  platform::ui::Button& rewardButton(bool isPremium) const;
  platform::ui::Text& amountText(bool isPremium) const;
  platform::ui::Text& levelText() const;
  bool lockShown(bool isPremium) const;
  bool claimedShown(bool isPremium) const;
  bool separatorsShown() const;
  bool tokenIsGold() const;

  bool amountHasX = false;

 private:
  menu::progression::SeasonPassUIItem* look_ = nullptr;
};

// The grind tile: shown by SetGrindItem; its button claims one grind level.
class LiveOpsGrindItem final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  void SetCanvasEnabled(bool enabled);
  // Replaces the earlier action.
  void SetButtonOnClick(std::function<void()> onClick);
  platform::ui::Button& button() const { return *button_; }
  platform::ui::RectTransform& rectTransform() const;
  bool shown() const;

 private:
  platform::ui::Canvas* canvas_ = nullptr;
  platform::ui::Button* button_ = nullptr;
};

class ThematicLiveOpsPassPanel final : public platform::engine::Behaviour, public meta::progression::IPassPanel {
 public:
  static constexpr int32_t kPoolSize = 10;
  static constexpr float kLastRowGrowth = 60;
  // The top bar's height down to its token row, and with the claim-all band
  // under it while that button shows; the bottom bar's height.
  static constexpr float kTopHeight = 370, kTopHeightWithClaimAll = 520, kBottomHeight = 240;

  struct Hooks {
    std::function<void(bool)> enableMainMenuSwipe;
    // The rules button (the event's rules popup).
    std::function<void()> openRules;
    // The token tooltip's and the currency tooltips' texts.
    std::function<std::string()> passTokenTooltip, hardCurrencyTooltip, softCurrencyTooltip;
  };

  // Builds the screen under `parent` (stretched), closed.
  static ThematicLiveOpsPassPanel* Create(platform::ui::RectTransform& parent, Hooks hooks);

  // IPassPanel
  void SetCanvasesActive(bool active) override;
  void InitializeButtons(const std::vector<PassReward>& freeRewards, const std::vector<PassReward>& premiumRewards,
                         meta::progression::PassClaimAction onClaimedClick,
                         meta::progression::PassClaimAllAction claimAll) override;
  void SetSeasonName(const std::string& name) override;
  void SetButtonStates(const std::vector<PassReward>& freeRewards,
                       const std::vector<PassReward>& premiumRewards) override;
  void SetButtonState(int32_t index, RewardState state, bool isPremium, bool isAnimated) override;
  void SetUIItemsClickable(bool clickable) override;
  void SetInnerBannerImage(const std::string& sprite) override;
  void SetSeasonPassTopPanelBackgroundImage(const std::string& sprite) override;
  void SetSeasonPassTopPanelSliderBackgroundImage(const std::string& sprite) override;
  void SetDateText(int64_t expirationDate) override;
  void SetSlider(int32_t minValue, int32_t maxValue, int32_t userTokens) override;
  void SetMainSlider(int32_t rewardIndex) override;
  void SetSliderMax(int32_t maxLevel) override;
  void SetLevelText(int32_t level) override;
  void SetUnclaimedRewards(int32_t, bool) override {}
  void ClosePanel() override;
  void OpenPanel(bool isShop) override;
  void SetIsShowcaseAnimationRunning(bool value) override;

  void SetUIItemGFX(ThematicLiveOpsPassUIItem& uiItem, const PassReward& freeReward, const PassReward& premiumReward);
  void SetGrindItem(const PassReward& grindReward, std::function<void()> onClick);
  void SetTimerText(const std::string& text);
  void ResetScroll();
  void SnapToIndex(int32_t index, float duration, float delay, platform::tween::Ease ease, float extraOffset,
                   std::function<void()> onComplete);
  void SetCloseButtonEnable(bool active);
  // Adds `onClick` to the close button.
  void SetCloseButtonAction(std::function<void()> onClick);
  void SetSeasonPassPanelButtonActive(bool isPremium, bool isAnimated);
  void SetPassBuyButtonInteractable(bool interactable);
  void SetPassBuyButtonOnClick(std::function<void()> onClick);
  void SetClaimAllButtonActive(bool active);
  void DisableStageShine();
  void DisableClaimIndicator();
  void SetStageShineParent(int32_t index);
  // Rows scrolled out of view switch their canvas off (and back on in view).
  void CullRows();

  // ---- what tests and the journey read ----
  ThematicLiveOpsPassUIItem& row(int32_t i) const { return *uiItems[static_cast<size_t>(i)]; }
  LiveOpsGrindItem& grind() const { return *grindItem; }
  menu::progression::SeasonPassClaimIndicator& claimIndicator() const { return *seasonPassClaimIndicator; }
  battle::screen::Tooltip& tooltipWidget() const { return *tooltip; }
  platform::ui::Button& closeButtonWidget() const { return *top_.closeButton; }
  platform::ui::Button& claimAllButtonWidget() const { return *claimAllButton; }
  platform::ui::Button& buyButtonWidget() const;
  platform::ui::RectTransform& content() const { return *contentObject; }
  const std::string& sliderTextValue() const;
  float sliderValue() const;
  const std::string& levelTextValue() const;
  const std::string& dateTextValue() const;
  float fillHeight() const;
  bool shown() const;
  bool snapping() const { return snap_.IsActive() || snapDelay_.IsActive(); }
  // The claim pin's place: (is premium, row), or row -1 when hidden.
  std::pair<bool, int32_t> claimPinAt() const;

  std::vector<ThematicLiveOpsPassUIItem*> uiItems;
  std::vector<meta::progression::IPassItem*> passItems;
  std::vector<platform::ui::Canvas*> canvases;
  LiveOpsGrindItem* grindItem = nullptr;
  bool panelOpen = false, showcaseAnimationRunning = false, seperatorsAdjusted = false;
  int32_t rewardCount = 0;

 private:
  void Build(platform::ui::RectTransform& parent);
  void BuildRoad(platform::ui::RectTransform& panel);
  void BuildTop(platform::ui::RectTransform& panel);
  ThematicLiveOpsPassUIItem& AddRow();
  void SetUIItemGFXHelper(ThematicLiveOpsPassUIItem& item, const PassReward& reward, bool isPremium);
  void TapReward(int32_t index, bool isPremium);
  void Claim(int32_t index, bool isPremium);
  const PassReward* RewardAt(int32_t index, bool isPremium) const;
  void SetAllInteractable(bool on);
  void Swipe(bool on);

  Hooks hooks_;
  std::vector<PassReward> free_, premium_;
  meta::progression::PassClaimAction onClaimedClick_;
  platform::engine::GameObject* panel = nullptr;
  platform::engine::GameObject* particleEffectCanvasParent = nullptr;
  menu::progression::PassTop top_;
  platform::ui::Canvas *canvas = nullptr, *bottomPanelCanvas = nullptr, *bannerCanvas = nullptr;
  platform::ui::ScrollRect* scrollRect = nullptr;
  platform::ui::RectTransform *contentObject = nullptr, *centerPoint = nullptr, *firstItemThreshold = nullptr,
                              *sliderBottom = nullptr, *stageShineParent = nullptr,
                              *upperThreshold = nullptr, *lowerThreshold = nullptr;
  platform::ui::Image* sliderFill = nullptr;
  menu::progression::SeasonPassActivateButton* seasonPassPanelActivateButton = nullptr;
  menu::progression::SeasonPassClaimIndicator* seasonPassClaimIndicator = nullptr;
  platform::ui::Button *claimAllButton = nullptr, *tokenButton = nullptr, *rulesButton = nullptr;
  battle::screen::Tooltip* tooltip = nullptr;
  platform::tween::Tween snap_, snapDelay_, mainSlider_, separators_, openWindow_;
  bool snapOnOpen_ = false;
  int32_t grownRow_ = -1;
  int32_t pinRow_ = -1;
  bool pinPremium_ = false;
};

}  // namespace menu::liveops
