// The themed event's collection screen: three gift boxes (silver 0, golden
// 1, diamond 2), each with its ornaments (six make a set), the number of full
// sets, the pass tokens an exchange gives and the exchange button; and the
// small popup that announces a completed set.
//
// Passive: ThematicLiveOpsCollectionManager fills it through
// IThematicLiveOpsCollectionPanel and hands it the exchange actions. Opening
// (SetCanvasEnabled(true)) plays the boxes' flight once per event scene
// (settings key "CollectionOpenAnim", back to 0 when the screen goes) and the
// ornament flight of every box that gained ornaments since the last open.
// Every operation taking a rarity ignores a value outside 0..2.
//
// Object names under the parent: "ThematicLiveOpsCollectionPanel" with
// "BackButton", "InfoButton", "TimerText", "{Silver,Gold,Diamond}GiftBox"
// (each with "ExchangeButton", "RemainingText", "PassTokenText",
// "Ornaments/Ornament<k>"); "CollectionCompletedPopup" with "OpenButton",
// "CloseButton" and "NegativeSpace". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "meta/liveops/thematic_liveops_views.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class Tooltip;
}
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

namespace menu::liveops {

class CollectionGiftBoxItem final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kOrnaments = 6;

  // The box "<name>" of the items of `rarity` at `x` of `parent`; the box and
  // its ornaments draw that rarity's collection item picture.
  void Build(platform::ui::RectTransform& parent, const std::string& name, float x, int32_t rarity);
  // The sprites the box and its ornaments draw.
  const std::string& giftSprite() const;
  const std::string& ornamentSprite() const;

  void SetGiftTokenCount(int32_t tokenCount);
  // Replaces every listener of the exchange button.
  void SetButtonListener(std::function<void()> buttonAction);
  void RemoveButtonListener();
  // "x" and the number.
  void SetRemainingItemText(const std::string& countText);
  void SetButtonsInteractable(bool interactable);
  // min(max(n, 0), 6) ornaments shown; "x" n / 6 (the full sets).
  void UpdateOrnamentCollection(int32_t currentAmount);
  void ResetOrnamentCollection();
  void OpenCanvasAnimation();
  void NewOrnamentAnimations();
  void CloseCanvasAnimation();
  void CloseCanvasOrnamnetAnimation();
  // Each enable starts the idle animation from its beginning.
  void SetAnimationEnabled(bool enable);
  // Grey button (true) or coloured (false).
  void SetGrayScale(bool enabled);

  platform::ui::Button& exchangeButton() const { return *exchangeButton_; }
  platform::ui::RectTransform& RectTransform() const { return *rectTransform_; }
  const std::string& remainingText() const;
  const std::string& passTokenText() const;
  int32_t ornamentsShown() const;
  int exchangeListeners() const;
  bool grayScaled() const { return grayScaled_; }
  bool animationEnabled() const { return animationEnabled_; }
  // The ornament group's and the gift picture's anchored places.
  platform::Vector2 ornamentPosition() const;
  platform::Vector2 giftPosition() const;
  // How often each flight started (the tests' count of plays).
  int giftFlights = 0, ornamentFlights = 0;

  float initialX = 0, initialY = 0, completeX = 0, completeY = 0;
  platform::Vector2 initialGiftRect, completeGiftRect;

 private:
  platform::ui::RectTransform *rectTransform_ = nullptr, *ornamentCollection_ = nullptr, *giftBoxImage_ = nullptr;
  platform::ui::Text *passTokenText_ = nullptr, *remainingText_ = nullptr;
  platform::ui::Button* exchangeButton_ = nullptr;
  platform::ui::Image* buttonImage_ = nullptr;
  std::array<platform::ui::Image*, kOrnaments> ornaments_{};
  platform::anim::ParticleEffect* particles_ = nullptr;
  platform::tween::Sequence sequence, sequence1;
  platform::tween::Tween idle_;
  bool grayScaled_ = true, animationEnabled_ = false;
};

class ThematicLiveOpsCollectionPanel final : public platform::engine::Behaviour,
                                             public meta::liveops::IThematicLiveOpsCollectionPanel {
 public:
  static constexpr const char* kOpenAnimKey = "CollectionOpenAnim";

  // Builds the screen under `parent` (stretched), hidden.
  static ThematicLiveOpsCollectionPanel* Create(platform::ui::RectTransform& parent);

  // IThematicLiveOpsCollectionPanel
  void SetCanvasEnabled(bool enabled) override;
  void SetGiftBoxToken(int32_t rarity, int32_t token) override;
  void SetOrnamentAmount(int32_t rarity, int32_t currentAmount) override;
  void CompleteOrnamentSetState(int32_t rarity, std::function<void()> onClaim) override;
  void InCompleteOrnamentSetState(int32_t rarity) override;
  void SetNewOrnamentAnimAmount(int32_t rarity, int32_t currentAmount) override;
  void SetButtonsClickable(bool clickable) override;
  void SetTimerText(const std::string& text) override;

  void SetExchangeButtonAction(int32_t rarity, std::function<void()> onClaim);
  void RemoveButtonListener(int32_t rarity);
  void GiftBoxAnimateSetState(int32_t rarity, bool enable);
  void OpenCanvasAnimations();
  void OpenCanvasNewCollectionItemAnimations();
  void InfoButtonClicked(platform::ui::RectTransform& rt, const std::string& info);

  // Null for a rarity outside 0..2.
  CollectionGiftBoxItem* Box(int32_t rarity) const;
  bool shown() const;
  bool complete(int32_t rarity) const;
  platform::ui::Button& backButtonWidget() const { return *backButton; }
  platform::ui::Button& infoButtonWidget() const { return *infoButton; }
  battle::screen::Tooltip& tooltipWidget() const { return *resourceBarTooltip; }

 protected:
  void OnDestroy() override;

 private:
  void Build(platform::ui::RectTransform& root);

  platform::ui::Canvas* canvas = nullptr;
  CollectionGiftBoxItem *silverGiftBox = nullptr, *goldGiftBox = nullptr, *diamondGiftBox = nullptr;
  platform::ui::Text* timerText = nullptr;
  platform::ui::Button *backButton = nullptr, *infoButton = nullptr;
  battle::screen::Tooltip* resourceBarTooltip = nullptr;
  platform::ui::RectTransform* tooltipRT = nullptr;
  std::array<bool, 3> completeCollection_{}, newCollection_{};
};

// The notice of a completed set over the menu.
class CollectionCompletedPopup final : public platform::engine::Behaviour {
 public:
  static CollectionCompletedPopup* Create(platform::ui::RectTransform& parent);
  void SetPanelEnabled(bool enabled);
  void SetPanelEnabled() { SetPanelEnabled(true); }
  void SetBannerImage(const std::string& sprite);
  // The open button's action; a later call replaces the earlier action.
  void SetButtonOnClick(std::function<void()> action);
  bool shown() const;
  platform::ui::Button& openButtonWidget() const { return *openButton; }
  platform::ui::Button& closeButtonWidget() const { return *closeButton; }

 private:
  platform::ui::Canvas* canvas = nullptr;
  platform::ui::Button *negativeSpace = nullptr, *closeButton = nullptr, *openButton = nullptr;
  platform::ui::Image* collectionImage = nullptr;
};

}  // namespace menu::liveops
