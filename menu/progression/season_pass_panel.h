// The season pass screen: the season's reward road (one SeasonPassUIItem per
// level with a free and a premium reward), the token bar, the boost button,
// two grind cards beyond the road, the claim pin and claim-all, the premium
// offer panel, the remaining-time text and the menu's season pass button;
// scrolling a row to the centre, culling rows out of view, the next-reward
// banner and the level-up and premium celebrations.
//
// Passive: the pass manager fills it through IPassPanel and the operations
// below and hands it the claim callbacks; it never calls the backend and
// reads only the gem balance of the player (when the boost popup opens).
// Main thread only; durations are seconds, times UTC epoch milliseconds.
//
// Object names under the parent: "SeasonPassPanel" with "Road/Viewport/
// Content/Row<i>", "TopPanel/CloseButton", "TopPanel/ClaimAllButton",
// "TopPanel/LevelText", "TopPanel/SliderText", "TopPanel/ExpirationDateText",
// "Banner/NextRewardIndicator<k>", "BoostPopup", "SeasonEndPopup",
// "SeasonPassBuyPanel".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "meta/progression/pass_interfaces.h"
#include "meta/progression/season_pass_view.h"
#include "meta/liveops/season_pass_manager.h"
#include "menu/progression/season_pass_road_parts.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class Tooltip;
}
namespace client {
class ConnectionManager;
}
namespace platform::anim {
class ParticleEffect;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::PassClaimAction;
using meta::progression::PassClaimAllAction;
using meta::progression::PassReward;
using meta::progression::RewardState;
using meta::progression::SeasonPassView;

using meta::liveops::PassReward;
using meta::liveops::RewardState;
using meta::liveops::SeasonPassManager;

class PassCelebration;
class SeasonPassActivateButton;
class SeasonPassBoostButton;
class SeasonPassBuyPanel;
class SeasonPassClaimIndicator;
class SeasonPassGrindItem;
class SeasonPassHUDButton;
class SeasonPassNextRewardIndicator;
class SeasonPassUIItem;

// The remaining-time text for `remainingMs`: "" below 1 ms, then "42s",
// "5h 07m", "3d 4h".
std::string SeasonPassRemainingText(int64_t remainingMs);

class SeasonPassPanel final : public platform::engine::Behaviour, public SeasonPassView {
 public:
  // What the screen needs of the menu around it; each may be empty.
  struct Hooks {
    std::function<void(bool)> enableMainMenuSwipe;
    std::function<bool()> isTutorialFinished;
    std::function<const core::ChestSO*(const std::string&)> chestOf;
    std::function<void(const std::string&)> logPageView;
    // The card pick popup of a pick reward: (row, rarity, amount, claim,
    // token count, is premium, is hero, called once when it closes).
    std::function<void(int32_t, int32_t, int32_t, PassClaimAction, int32_t, bool, bool, std::function<void()>)>
        openCardPick;
    // The boost confirmation: the manager's gem boost.
    std::function<void()> confirmBoost;
  };

  static constexpr int kRowCount = 40;

  // Builds the screen under `parent` (stretched) and the menu button under
  // `hudParent`, closed; binds the scroll listeners and the celebrations.
  void Build(platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent, Hooks hooks);

  // IPassPanel
  void SetCanvasesActive(bool enabled) override;
  void InitializeButtons(const std::vector<PassReward>& freeRewards, const std::vector<PassReward>& premiumRewards,
                         PassClaimAction onClaimedClick, PassClaimAllAction claimAll) override;
  void SetSeasonName(const std::string& name) override;
  void SetSeasonId(const std::string& id) override { seasonId_ = id; }
  void SetButtonStates(const std::vector<PassReward>& freeRewards,
                       const std::vector<PassReward>& premiumRewards) override;
  void SetButtonState(int32_t index, RewardState state, bool isPremium, bool isAnimated) override;
  void SetUIItemsClickable(bool clickable) override;
  void SetInnerBannerImage(const std::string& sprite) override;
  void SetSeasonPassTopPanelBackgroundImage(const std::string& sprite) override;
  void SetSeasonPassTopPanelSliderBackgroundImage(const std::string& sprite) override;
  void SetDateText(int64_t expirationDate) override;
  void SetSlider(int32_t min, int32_t max, int32_t tokens) override;
  void SetMainSlider(int32_t rewardIndex) override;
  void SetSliderMax(int32_t maxLevel) override;
  void SetLevelText(int32_t level) override;
  void SetUnclaimedRewards(int32_t amount, bool seasonPassActive) override;
  void ClosePanel() override;
  void OpenPanel(bool isShop) override;
  void SetIsShowcaseAnimationRunning(bool running) override { showcaseAnimationRunning = running; }

  // What the menu entry does (replaces the earlier action).
  void SetOpenButtonOnClick(std::function<void()> action) override;
  // The menu's page swipe, switched off while the screen or the offer shows.
  void SetMainMenuSwipe(std::function<void(bool)> enable) { hooks_.enableMainMenuSwipe = std::move(enable); }
  void SetCardPick(decltype(Hooks::openCardPick) open) { hooks_.openCardPick = std::move(open); }
  // What the boost popup's confirmation does (replaces the earlier action).
  void SetConfirmBoost(std::function<void()> confirm) override { hooks_.confirmBoost = std::move(confirm); }

  // Further operations of the pass manager.
  void SetBoostBars(const std::vector<PassReward>& freeRewards, int32_t tokens) override;
  void SetNextLevelBar(int32_t min, int32_t max, int32_t tokens, int32_t index);
  void SetNextLevelBarActive(int32_t index, bool shown);
  void EnableSeasonPassOpenButton(int32_t unclaimed, bool enabled) override;
  void SetSeasonPassButtonAnimation(bool active);
  void SetClaimAllButtonActive(bool shown) override;
  void SetCloseButtonEnable(bool enabled) override;
  void SetSkipTierPopupButtonsClickable(bool clickable) override;
  void SetGemBoostCost(int32_t gems) override;
  void SetGrindNotification(bool isPremium, bool isOnGrind) override;
  void SetGrindMaxGold(int32_t gold) override;
  void SetGrindCurrentGold(int32_t gold) override;
  void SetGrindDescription(int32_t, int32_t, int32_t) override {}
  void ShowCardPickInfoPopup(int32_t rewardIndex, bool isPremium) override;
  void SetChestRewardCantClaimPopup(const PassReward& reward, bool isPremiumReward, bool isUserPremium, int32_t arenaNo) override;
  void DisableClaimIndicator() override;
  void DisableStageShine() override;
  void OpenKravoPassPanel(bool isOutsideOfSeasonPass, bool isOnSecondLevel) override;
  void DeactivateSeasonPassBuyPanel();
  void CloseSeasonPassBuyPanel() override;
  void SetHighlightList(std::vector<int32_t> indexes) override { highlightRewardIndexes = std::move(indexes); }
  void SetHighlightRewards(std::map<int32_t, PassReward> rewards) override { highlightRewards = std::move(rewards); }
  void SetOuterBannerImage(const std::string& sprite) override;
  void SetSeasonPassButtonSliderBackgroundImage(const std::string& sprite) override;
  void OpenGemBoostPanel();
  void CloseGemBoostPanel() override;
  void ShowNotEnoughTokenPopup();
  void ShowClaimEarlierPopup();
  void ShowBuyPremiumPopup();
  // The last season's gold waiting in its end mail: the notice with the
  // amount and a claim button that runs `claim` once (hidden when it ends).
  void SetSeasonEndPopup(int32_t goldToClaim, std::function<platform::task::Task<void>()> claim) override;
  // The menu's gold bank notice, shown in place of the screen's own popup
  // when set (amount, claim).
  std::function<void(int32_t, std::function<platform::task::Task<void>()>)> goldBankNotice;
  bool seasonEndPopupShown() const;
  platform::ui::Button& seasonEndClaimButton() const { return *seasonEndClaimButton_; }
  void SetRewardOnClaim(std::function<void(int32_t, bool)> action) override { SetRewardOnClaimAction = std::move(action); }

  // Scrolling and celebrations.
  void SnapToIndex(int32_t index, float duration, float delay, platform::tween::Ease ease, float extraOffset,
                   std::function<void()> onComplete) override;
  void AnimateNextLevelBar(int32_t rewardIndex, std::function<void()> openAction, std::function<void()> closeAction) override;
  void AnimateNextLevelBarSingle(int32_t rewardIndex, std::function<void()> openAction,
                                 std::function<void()> closeAction) override;
  void InvokeTapToContinue();
  void SetSeasonPassPanelButtonActive(bool isPremium, bool isAnimated) override;
  void PlayPremiumBoughtSkeletonAnimation() override;
  void StartPremiumBackGlow() override;

  // The rows that hold rewards (the road's length).
  int32_t rowsInUse() const { return rowsInUse_; }
  SeasonPassUIItem& row(int32_t i) const { return *uiItems[static_cast<size_t>(i)]; }
  // The row the boost button sits on (-1: hidden).
  int32_t boostRow() const;
  SeasonPassBoostButton& boostButton() const { return *seasonPassBoostButton_; }
  bool rowsClickable() const { return rowsClickable_; }
  platform::ui::ScrollRect& scroll() const { return *scrollRect; }
  SeasonPassHUDButton& hudButton() const { return *hudButton_; }
  SeasonPassBuyPanel& buyPanel() const { return *seasonPassBuyPanel_; }
  SeasonPassActivateButton& activateButton() const { return *seasonPassPanelActivateButton; }
  SeasonPassClaimIndicator& claimIndicator() const { return *seasonPassClaimIndicator; }
  SeasonPassNextRewardIndicator* currentIndicator() const { return currentRewardIndicator; }
  platform::ui::Button& closeButtonWidget() const { return *top_.closeButton; }
  platform::ui::Button& claimAllButtonWidget() const { return *claimAllButton; }
  platform::ui::Button& openButtonWidget() const { return *openButton; }
  platform::ui::Image& sliderFill() const { return *sliderFill_; }
  platform::ui::Slider& tokenSliderWidget() const { return *top_.tokenSlider; }
  PassCelebration& tierAnimation() const { return *tierUnlockedAnimation; }
  const std::string& notificationShown() const { return notificationShown_; }
  int claimAllListeners() const;
  int grindCardCount() const;

  std::vector<SeasonPassUIItem*> uiItems;
  std::vector<platform::ui::Canvas*> canvases;
  std::vector<int32_t> highlightRewardIndexes;
  std::map<int32_t, PassReward> highlightRewards;
  SeasonPassNextRewardIndicator *currentRewardIndicator = nullptr, *prevRewardIndicator = nullptr;
  int32_t currentRewardIndicatorIndex = 0;
  int32_t currentHighlightedRewardIndex = -1;
  bool panelOpen = false;
  bool showcaseAnimationRunning = false;
  bool seasonPassBuyPanelOpenedOutsideSeasonPass = false;
  bool isOnSecondLevel = false;
  // The pass offer as the analytics name it: the season's id and name.
  std::string seasonId_, seasonName_;
  bool seperatorsAdjusted = false;
  bool isSeasonPassOpenedThroughEvents = false;
  platform::engine::Object& viewObject() override { return *this; }
  bool openedThroughEvents() const override { return isSeasonPassOpenedThroughEvents; }
  int32_t gemBoostCost = 0;
  std::string emojiSprite;
  std::function<void(int32_t, bool)> SetRewardOnClaimAction;
  std::function<void()> AnimatonOnComplete;
  platform::tween::Sequence seq;

 private:
  void BuildTopPanel(platform::ui::RectTransform& panel);
  void BuildRoad(platform::ui::RectTransform& panel);
  void BuildOverlays(platform::ui::RectTransform& panel);
  void SetRewardGFX(SeasonPassUIItem& item, const PassReward& reward, bool isPremium);
  void Claim(int32_t index, bool isPremium);
  void SetGrindItems();
  void PlaceBoost(int32_t index);
  void CullRows();
  void UpdateNextRewardIndicator();
  void SetNextRewardGFX(int32_t rewardTier);
  void SlideIn(SeasonPassNextRewardIndicator& indicator);
  void SlideOut(SeasonPassNextRewardIndicator& indicator);
  void SetSkeletonAnimationComponentsActive(bool active);
  void AnimationBlockerFadeInOut();
  void PlayParticleCanvasEffect(bool isKravoPassUnlocked);
  void Notify(const std::string& text);
  void PlayClick();
  void Swipe(bool on);

  Hooks hooks_;
  std::vector<PassReward> free_, premium_;
  PassClaimAction onClaimedClick_;
  int32_t rowsInUse_ = 0;
  bool rowsClickable_ = true;
  bool buttonsInitialized_ = false;

  platform::engine::GameObject* panel_ = nullptr;
  PassTop top_;
  platform::ui::Canvas *canvas = nullptr, *bottomPanelCanvas = nullptr,
                       *bannerCanvas = nullptr, *rewardInformationCanvas = nullptr, *animationBlockerCanvas = nullptr;
  platform::ui::Image* animationBlockerImage = nullptr;
  platform::ui::ScrollRect* scrollRect = nullptr;
  platform::ui::RectTransform *scrollViewContent = nullptr, *centerPoint = nullptr, *upperThreshold = nullptr,
                              *lowerThreshold = nullptr, *nextRewardThreshold = nullptr, *sliderBottom = nullptr,
                              *stageShineParent = nullptr;
  std::vector<SeasonPassNextRewardIndicator*> nextRewardIndicators;
  SeasonPassGrindItem *seasonPassGrindObjectFree = nullptr, *seasonPassGrindObjectPremium = nullptr;
  platform::ui::Text *gemBoostText = nullptr, *notificationText = nullptr;
  platform::ui::Image *sliderFill_ = nullptr, *emojiShopImage = nullptr;
  platform::ui::Button *openButton = nullptr, *headerItemBuyButton = nullptr,
                       *kravoPassPopup = nullptr, *claimAllButton = nullptr, *confirmSkipYesButton = nullptr,
                       *confirmSkipNoButton = nullptr;
  SeasonPassHUDButton* hudButton_ = nullptr;
  SeasonPassBuyPanel* seasonPassBuyPanel_ = nullptr;
  SeasonPassActivateButton *seasonPassPanelActivateButton = nullptr, *newsContentPanelActivateButton = nullptr;
  SeasonPassBoostButton* seasonPassBoostButton_ = nullptr;
  SeasonPassClaimIndicator* seasonPassClaimIndicator = nullptr;
  platform::engine::GameObject *seasonPassBoostPopUpPanel = nullptr, *particleCanvasParent = nullptr,
                               *tapToContinue = nullptr, *premiumGlowObject = nullptr, *topParticleCanvas = nullptr;
  platform::ui::RectTransform* seasonPassBoostPopUp = nullptr;
  platform::engine::GameObject* seasonEndPopup_ = nullptr;
  platform::ui::Text* seasonEndGoldText_ = nullptr;
  platform::ui::Button* seasonEndClaimButton_ = nullptr;
  std::function<platform::task::Task<void>()> seasonEndClaim_;
  platform::ui::Image* seasonPassBoostPopUpNegativeSpace = nullptr;
  battle::screen::Tooltip* tooltip = nullptr;
  platform::engine::GameObject* tooltipNegativeSpace = nullptr;
  PassCelebration *tierUnlockedAnimation = nullptr, *kravoPassUnlockedAnimation = nullptr;
  platform::anim::ParticleEffect *confettiOne = nullptr, *confettiTwo = nullptr, *ray = nullptr, *glow = nullptr,
                                 *shinePool = nullptr;
  std::string notificationShown_;
  platform::tween::Tween mainSlider_, snap_, snapDelay_, blocker_, notification_, separators_, rayStart_,
      confettiStart_;
};

// Builds the season pass screen under `parent` (the menu's overlay root) and
// its menu button under `hudParent`, closed; a pass manager fills it.
SeasonPassPanel& BuildSeasonPassPanel(platform::engine::Runtime& runtime,
                                      std::function<client::ConnectionManager*()> flow,
                                      platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent);

}  // namespace menu::progression

namespace menu::progression {

// Builds the season pass screen under `parent` (the menu's overlay root), its
// menu button under `hudParent`, and the pass that drives them.
SeasonPassManager& BuildSeasonPass(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                   platform::ui::RectTransform& parent, platform::ui::RectTransform& hudParent,
                                   SeasonPassManager::Hooks hooks = {});

// The season pass screen `pass` drives (the one BuildSeasonPass built).
menu::progression::SeasonPassPanel& SeasonPassScreen(const SeasonPassManager& pass);

}  // namespace menu::progression
