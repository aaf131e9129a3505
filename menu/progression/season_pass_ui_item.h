// One tier row of the season pass road: a level label, a free reward and a
// premium reward (icon, emoji or pick-a-card look, amount, lock, claimed
// check, valuable effect), the row's token mark, its threshold marker (where
// the road fill and the boost button attach), separators and the premium
// back glow. Passive: the season pass screen sets it.
//
// Object names: "Row<i>/FreeRewardButton", "Row<i>/PremiumRewardButton",
// each with "Icon", "Emoji", "PickACard", "AmountText", "CardText",
// "LockPin", "ClaimedCheck"; "Row<i>/Level", "Row<i>/TokenPin", "Row<i>/Token".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::IPassItem;
using meta::progression::RewardState;

class SeasonPassUIItem final : public platform::engine::Behaviour, public IPassItem {
 public:
  // Half the width of the road's progress bar, which the separators leave free.
  static constexpr float SLIDER_HALF_WIDTH = 25.5f;
  static constexpr float kWidth = 1000, kHeight = 220;

  // Builds the row's look under `parent` (its canvas included).
  void Build(platform::ui::RectTransform& parent, int32_t index);

  // IPassItem
  void SetButtonsOnClick(std::function<void()> freeButtonAction, std::function<void()> premiumButtonAction) override;
  void SetRewardButtonGFX(const std::string& icon, bool isPremium, bool isValuable) override;
  void SetRewardState(RewardState state, bool isPremium, SeasonPassClaimIndicator* claimIndicator,
                      bool isAnimated) override;
  void SetLockGFX(bool active, bool isPremium, bool isAnimated) override;
  void MoveIcon(bool isPremium, float dx, float dy) override;
  void SetIconDimensions(bool isPremium, platform::Vector2 dimensions) override;
  void SetRewardAmountText(int32_t amount, bool isPremium) override;
  void SetRewardLevel(int32_t level) override;
  void SetButtonsClickable(bool clickable) override;
  void AdjustSeparators() override;
  void CloseSeparators() override;
  void SetCanvasActive(bool active) override;
  bool IsCanvasActive() const override;
  platform::ui::RectTransform& GetThreshold() override { return *nextRewardThreshold; }

  void SetEmojiButtonGFX(const std::string& emojiSprite, bool isPremium);
  void SetPickACardGFx(const std::string& icon, int32_t amount, bool isPremium, bool isValuable);
  void SetPickOneAmountText(int32_t amount, bool isPremium);
  void SetPickTextActive(bool active, bool isPremium);
  // Placement of a chest icon by chest kind (ChestName); other kinds keep it.
  void SetChestRewardPosition(int32_t chestName, bool isPremium);
  static void SetIconPos(float x, float y, platform::ui::RectTransform& rectTransform);
  static void SetIconSize(float x, float y, platform::ui::RectTransform& rectTransform);
  void ToggleToken(bool isGold);
  // One more copy of the side's valuable effect behind the reward.
  void SetVFX(bool isPremium);
  // After 0.1 s the screen's stage glow moves onto this row.
  void SetCurrentStageGlowActive(platform::ui::RectTransform& stageShineParent);
  void SetBackGlowSizeDelta(platform::Vector2 sizeDelta);
  platform::ui::RectTransform& ButtonPosition(bool isPremium);
  platform::ui::RectTransform& rectTransform() const { return *rectTransform_; }

  // One side of the row.
  struct Side {
    platform::ui::Button* button = nullptr;
    platform::ui::Image *icon = nullptr, *emoji = nullptr;
    platform::engine::GameObject* pickACardParent = nullptr;
    platform::ui::Image* pickACardIcons[2] = {};
    platform::ui::Text *amountText = nullptr, *cardText = nullptr, *pickCardText = nullptr;
    platform::ui::RectTransform *lockPin = nullptr, *lockTop = nullptr;
    platform::engine::GameObject* claimedCheck = nullptr;
    platform::ui::RectTransform *vfxTemplate = nullptr, *vfxParent = nullptr, *positionReference = nullptr;
    platform::ui::RectTransform* separator = nullptr;
  };
  Side& side(bool isPremium) { return isPremium ? premium_ : free_; }
  const Side& side(bool isPremium) const { return isPremium ? premium_ : free_; }

  platform::ui::Text* rewardLevel = nullptr;
  platform::engine::GameObject* tokenPin = nullptr;
  platform::ui::Image* tokenImage = nullptr;
  std::string goldTokenSprite = "SeasonPassTokenGold", silverTokenSprite = "SeasonPassTokenSilver";
  platform::ui::RectTransform *nextRewardThreshold = nullptr, *premiumBackGlow = nullptr;
  platform::anim::ParticleEffect *premiumLockParticle = nullptr, *premiumLockParticleBG = nullptr;
  platform::tween::Sequence lockGFXSequence;

 private:
  void BuildSide(Side& s, bool isPremium);
  platform::ui::RectTransform* rectTransform_ = nullptr;
  platform::ui::Canvas* canvas_ = nullptr;
  Side free_, premium_;
  platform::tween::Tween sparkleStart_, sparkleEnd_, glowMove_;
};

}  // namespace menu::progression
