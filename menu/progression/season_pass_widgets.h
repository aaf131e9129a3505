// The small widgets of the season pass: the claim pin, the pass activate
// button, the level boost button, the menu's season pass button, the premium
// offer panel, the grind cards, the next-reward banner and the celebration
// animation. Each builds its own look under a parent (Build) and is driven by
// the season pass screen on the main thread; durations are seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::PassReward;

// A particle emitter of the screen's decorations, hidden until it plays.
platform::anim::ParticleEffect* MakeEmitter(const std::string& name, platform::ui::RectTransform& parent,
                                            platform::Color colour);

// A celebration animation of `seconds`. The art's skeletal animation is a
// timed stand-in here: playing "animation" completes after `seconds`, and
// every completion listener hears each run.
class PassCelebration final : public platform::engine::Behaviour {
 public:
  float seconds = 1.6f;
  void Play(const std::string& animation);
  void AddCompletionListener(std::function<void()> fn) { completion_.push_back(std::move(fn)); }
  // Back to the setup pose with no track playing.
  void ResetToSetupPose();
  void ClearTracks();
  bool playing() const { return run_.IsActive(); }
  const std::string& current() const { return current_; }

 private:
  std::vector<std::function<void()>> completion_;
  platform::tween::Tween run_;
  std::string current_;
};

// The claim pin: sits on the reward that can be claimed now.
class SeasonPassClaimIndicator final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  // Adds a listener called with the aimed side and row; earlier ones stay.
  void SetOnClick(std::function<void(bool isPremium, int32_t rewardIndex)> claimAction);
  // Replaces every listener.
  void SetOnClick(std::function<void()> claimAction);
  void SetOnClickPopup(std::function<void(const std::string&)> claimAction, std::string rewardId);
  void SetIndicatorState(bool isCurrentlyOnPremium, int32_t currentRewardIndex);
  // The first time only: the pop-in after 0.5 s.
  void InitialAnimationPlay();
  void SetPinInteractable(bool interactable);
  // Places the pin on a reward (null parent with active false: hides it).
  void SetClaimPinActive(bool active, platform::ui::RectTransform* currentParent);
  void SetClaimPinActivePopup(bool active, platform::ui::RectTransform* currentParent);
  void SetClaimPinStrobeAnimationActive(bool active);

  platform::ui::Button* button = nullptr;
  platform::ui::RectTransform* rectTransform = nullptr;
  bool initialPlayDone = false;
  bool isCurrentlyOnPremium = false;
  int32_t currentRewardIndex = 0;
  platform::tween::Sequence claimPinStrobeAnimation, intialAnimationSequence;

 private:
  void CreateInitialAnimationSequence();
  platform::tween::Tween firstPlay_;
};

// A pass button with a free look and a bought (premium) look.
class SeasonPassActivateButton final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, platform::Vector2 position);
  void SetButtonState(bool isPremium, bool isAnimated);
  void SetButtonInteractable(bool interactable);
  void SetButtonOnClick(std::function<void()> onClick);

  platform::ui::RectTransform* transform_ = nullptr;
  platform::ui::CanvasGroup* buttonCG = nullptr;
  platform::ui::Image* tickImage = nullptr;
  platform::engine::GameObject *freeState = nullptr, *premiumState = nullptr;
  platform::ui::Button* button = nullptr;
  platform::tween::Sequence seq;
  platform::tween::Tween seq2, seq3;

 private:
  void AnimateFreeState();
};

// The level boost button riding on the road at the player's level.
class SeasonPassBoostButton final : public platform::engine::Behaviour {
 public:
  // It rides kLift above a row's threshold marker (the row's lower edge).
  // The button and its two line halves stand kDrop below that, in the
  // road's column between the row's token and its lower edge, the lines
  // reaching out toward the reward tiles' inner edges: nothing of the row
  // (token, tiles, amounts) is under them.
  static constexpr float kLift = 37, kDrop = -4.5f, kButtonSide = 60, kLineGap = 4, kLineLength = 50,
                         kLineThickness = 10;

  void Build(platform::ui::RectTransform& parent);
  void SetBoostButtonOnClick(std::function<void()> onClick);
  // Size (0, 0) and anchored position (0, kLift) inside its parent.
  void SetPosition();
  void SplittingAnimation(std::function<void()> onSplitAction);
  void JoinAnimation(std::function<void()> onJoinedAction);

  platform::ui::Button* button_ = nullptr;
  platform::ui::RectTransform *buttonTransform = nullptr, *rightLine = nullptr, *leftLine = nullptr,
                              *rectTransform_ = nullptr;
  float duration = 1;
  float rightLineInitPos = 0, leftLineInitPos = 0;
  platform::tween::Sequence seq, seq2;
};

// The season pass entry of the main menu.
class SeasonPassHUDButton final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, platform::Vector2 position);
  // `difference` 0..1 is the bar; `progress` its text.
  void SetSlider(float difference, const std::string& progress);
  void SetLevelText(const std::string& level);
  void SetSliderEnabled(bool enabled);
  void EnableSlider(bool enabled) { SetSliderEnabled(enabled); }
  void SetBanner(const std::string& sprite);
  void SetSliderBackground(const std::string& sprite);
  void EnableRewardBanner(bool enabled);
  void EnableTicket(bool enabled);

  platform::ui::RectTransform* rectTransform_ = nullptr;
  platform::ui::Button* button = nullptr;
  bool buttonResponse = true;  // the menu's press response
  platform::ui::Slider* slider_ = nullptr;
  platform::ui::Image *sliderBackground = nullptr, *banner = nullptr;
  platform::ui::Text *levelText = nullptr, *sliderText = nullptr;
  platform::engine::GameObject *rewardBanner = nullptr, *ticket = nullptr;
  platform::anim::ParticleEffect* claimParticle = nullptr;
};

// What the premium track of a season holds, as the offer panel sums it up.
struct PremiumSummary {
  int64_t gold = 0;
  // [unit = 0, hero = 1][rarity Common..Legendary]
  int64_t cards[2][4] = {};
};
// Chests count with their last arena's gold and cards; a pick of a unit adds
// one legendary unit; `chestOf` gives the chest record (null when unknown).
PremiumSummary SummarisePremiumTrack(const std::vector<PassReward>& rewards,
                                     const std::function<const core::ChestSO*(const std::string&)>& chestOf);

// The premium pass offer panel.
class SeasonPassBuyPanel final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  void SetActive(bool active);
  void SetBuyButtonActive(bool isPremium);
  void ToggleInfoPanel(bool active);
  void SetTimerText(const std::string& time);
  void SetRewardInfo(const std::vector<PassReward>& rewards, const std::string& emojiSprite,
                     const std::function<const core::ChestSO*(const std::string&)>& chestOf);
  bool shown() const;

  platform::ui::Canvas* canvas = nullptr;
  platform::ui::RectTransform* panelRectTransform = nullptr;
  platform::ui::Button *buyButton = nullptr, *premiumBuyButton = nullptr, *closeButton = nullptr;
  platform::engine::GameObject *tick = nullptr, *premiumTick = nullptr, *buyLabel = nullptr, *premiumBuyLabel = nullptr;
  platform::ui::Image *strobeImage = nullptr, *infoEmojiImage = nullptr, *outerEmojiImage = nullptr;
  platform::ui::Text *timerText = nullptr, *goldAmountText = nullptr;
  // [unit = 0, hero = 1][rarity]
  platform::ui::Text* cardTexts[2][4] = {};
  platform::ui::Image* cardIcons[2][4] = {};
  platform::ui::Image* goldIcon = nullptr;
  platform::engine::GameObject* infoPanel = nullptr;
  platform::tween::Sequence strobeTween_;
};

// A card beyond the end of the road: the free one opens the offer panel,
// the premium one shows the gold earned on the grind.
class SeasonPassGrindItem final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, bool withBuyButton);
  void SetButtonOnClick(std::function<void()> onClick);
  void StartShine();
  void StopShine();
  void ShowGrindRewards(bool isPremium);
  void SetNotificationObjectActive(bool active);
  void SetNonComplete(bool nonComplete);
  void SetMaxGoldText(int32_t amount);
  void SetCurrentGoldText(int32_t amount);
  const std::vector<platform::ui::Canvas*>& Canvases() const { return canvases_; }

  platform::ui::Text *currentGoldText = nullptr, *maxGoldText = nullptr;
  platform::engine::GameObject *notificationObject = nullptr, *goldHeader = nullptr, *goldPanel = nullptr,
                               *completeParent = nullptr, *nonCompletePanel = nullptr;
  platform::ui::Button* kravoPassButton = nullptr;
  platform::ui::RectTransform* transform_ = nullptr;
  platform::Vector2 initSizeDelta;
  platform::ui::Image* bonusBankFrame = nullptr;
  platform::anim::ParticleEffect *upperGlint = nullptr, *lowerGlint = nullptr;
  platform::tween::Sequence shineSeq;

 private:
  std::vector<platform::ui::Canvas*> canvases_;
};

// One banner of the pool announcing the next highlighted reward.
class SeasonPassNextRewardIndicator final : public platform::engine::Behaviour {
 public:
  // How far the banner rises above the road's bottom edge when shown.
  static constexpr float kHeight = 150;
  void Build(platform::ui::RectTransform& parent, const std::string& name);
  void SetRewardImage(const std::string& sprite);
  void SetPickACardImage(const std::string& sprite);
  void SetRewardText(const std::string& rewardName, const std::string& rewardAt);
  void SetIconPos(float dx, float dy);
  void NarrowIcon(float narrowAmount);
  void UseIconDimensions(platform::Vector2 dimensions);
  platform::ui::RectTransform& MyRectTransform() const { return *myRectTransform_; }
  platform::ui::Button& Button() const { return *button_; }

  platform::ui::Image* rewardImage = nullptr;
  platform::ui::Text *rewardText = nullptr, *rewardAtText = nullptr;
  platform::engine::GameObject* pickACardParent = nullptr;
  platform::ui::Image* pickACardIcons[2] = {};
  platform::tween::Tween slide;

 private:
  platform::ui::RectTransform* myRectTransform_ = nullptr;
  platform::ui::Button* button_ = nullptr;
};

}  // namespace menu::progression
