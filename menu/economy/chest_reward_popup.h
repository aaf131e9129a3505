// The opening of one chest of a grant: the chest drops in and lands, each tap
// reveals its next reward (the gold, then the unit cards, then the hero
// cards) flying out of the chest while a counter shows how many are left;
// after the last one a tap shows them all in a grid and the next tap closes.
// Show-all jumps to the grid at once. The grant is already credited.
//
// The chest's look and timing come from its animator: the "Drop" clip
// frees the chest's hit area with its SetClickableActive event at landing,
// and the "click" trigger plays the lid's frames through SetSheetIndex.
// Taps before landing are ignored.
//
// Object names under "ChestRewardClaimPopup": "Overlay", "Chest/HitArea",
// "RewardTotal/Text" (the counter), "ShowAllButton", "GoldCard", "VFXCard",
// "Grid/FirstRow", "Grid/SecondRow", "CardRewardLayout". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/art_records.h"
#include "menu/economy/reward_claim_popup.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::anim {
class Animator;
class AnimatorController;
}  // namespace platform::anim
namespace platform::ui {
class Button;
class Image;
class RawImage;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class CardRewardUI;
class VFXCardRewardUI;

// The pictures of one chest kind: its base behind and in front of the
// contents, the lid's frames, the glow and the rays.
struct ChestIconHolder {
  std::string chestBase, chestBaseFront, glow, particleGlow, ray;
  std::vector<std::string> chestCover;
  // The set of a chest picture: the picture is the base; the lid has four
  // clear frames (the chest art has no separate lid).
  static ChestIconHolder ForIcon(const std::string& icon);
};

// The chest's clips: "Idle" (default), "Drop" (landing near its end, which
// fires ChestLanded and then SetClickableActive:1), "Open" (the "click"
// trigger; SetSheetIndex:1..3 then back to "Idle").
std::shared_ptr<const platform::anim::AnimatorController> ChestAnimatorController();

class ChestAnimationSpriteSetter final : public platform::engine::Behaviour {
 public:
  platform::ui::Image *image = nullptr, *backImage = nullptr;
  std::vector<std::string> spriteSheet;
  // Frame i of the sheet on both lid images; outside the sheet: nothing.
  void SetSheetIndex(int32_t i);
};

class ChestAnimationHandler final : public platform::engine::Behaviour {
 public:
  platform::ui::Image* negativeSpace = nullptr;
  platform::ui::Image *baseImage = nullptr, *baseFrontImage = nullptr, *topImageFront = nullptr,
                      *topImageBack = nullptr, *glowImage = nullptr, *ray1Image = nullptr, *ray2Image = nullptr,
                      *ray3Image = nullptr;
  ChestAnimationSpriteSetter* chestAnimationSpriteSetter = nullptr;
  platform::anim::Animator* animator = nullptr;
  platform::engine::GameObject* chestLandParticle = nullptr;
  // Raised when the hit area's state changes (the popup frees its overlay with it).
  std::function<void(bool)> onClickable;

  void SetChestImage(const ChestIconHolder& chestIconHolder);
  // 1: the chest's hit area takes taps; any other value: it does not.
  void SetClickableActive(int32_t active);
  void ChestLanded();
  // Binds the animator's events to the three calls above.
  void ListenToAnimator();
  bool landed() const { return landed_; }

 private:
  bool landed_ = false;
};

class ChestRewardClaimPopup final : public RewardPopupBase {
 public:
  static constexpr float kFlySeconds = 0.5f, kGridBlockSeconds = 0.1f;
  static constexpr platform::Vector2 kFlyFrom{100, 200};
  // The popup under `parent`, hidden.
  static ChestRewardClaimPopup* Create(platform::ui::RectTransform& parent);

  // Runs on closing while the first-time tutorial is not finished.
  std::function<void()> TutorialRelease;
  std::function<void()> NextPopup;
  // Whether the first-time tutorial is finished (none: finished).
  std::function<bool()> tutorialFinished;
  bool destroyOnFinish = false;

  void SetGoldAmount(int32_t amount);
  void SetAnimationHandler(const ChestIconHolder& chestIconHolder);
  void InitializeChestRewardPopup(std::vector<core::UnitCardSO> unitRewards, std::vector<core::HeroCardSO> heroRewards,
                                  std::vector<int32_t> unitRewardCounts, std::vector<int32_t> heroRewardCounts,
                                  bool isSeasonPassItem);
  // One reveal step: a tap on the chest or on the overlay.
  void ShowNextUnit();
  // The show-all button.
  void OnClaimAll();
  void ShowAllCards();
  void ClosePanel();
  void DestroyOnFinish(bool destroy) { destroyOnFinish = destroy; }

  // ---- what shows, for tests and the autoplay ----
  bool open() const;
  bool counterShown() const;
  std::string counterText() const;
  bool gridShown() const;
  bool overlayTappable() const;
  bool chestTappable() const;
  int32_t rewardIndex() const { return rewardIndex_; }
  std::vector<std::vector<std::string>> rows() const;
  ChestAnimationHandler& handler() const { return *chestAnimationHandler_; }
  VFXCardRewardUI& vfxCard() const { return *vfxCardRewardUI_; }
  platform::ui::Button& showAllButton() const { return *showAllButton_; }
  platform::ui::Button& overlayButton() const { return *overlayButton_; }
  platform::ui::Button& chestButton() const { return *chestButton_; }

 private:
  void Build() override;
  int32_t Total() const;
  void ChestOnClickAnimation(bool isLastClick);
  void AnimateGoldCard();
  void AnimateCardUI(bool controlOverlay);
  void FlyOut(platform::ui::RectTransform& reward, std::function<void()> done);
  void UpdateText();
  void SetCardLayout(int32_t cardAmount);
  void SetSparks(bool playing);
  void RevealCard(bool unit, size_t k);

  platform::engine::GameObject *chestGFX_ = nullptr, *rewardTotalParent_ = nullptr,
                               *openedChestGlow_ = nullptr, *chestParticleCam_ = nullptr, *chestSpark_ = nullptr;
  platform::ui::Text* rewardTotalText_ = nullptr;
  platform::ui::RawImage* rawImage_ = nullptr;
  platform::ui::Button *showAllButton_ = nullptr, *chestButton_ = nullptr;
  ChestAnimationHandler* chestAnimationHandler_ = nullptr;
  platform::ui::RectTransform *firstRow_ = nullptr, *secondRow_ = nullptr,
                              *chestRect_ = nullptr;
  ResourceCard *goldAmountLayout_ = nullptr, *goldResourceCard_ = nullptr;

  platform::Vector2 chestInitialPosition_, cardRewardFinalPosition_;
  int32_t rewardIndex_ = 0, gold_ = 0;
  bool sparksPlaying_ = false;
  platform::tween::Sequence sequence_;
  platform::tween::Tween block_;
};

}  // namespace menu::economy
