// Small widgets of the reward screens and the season pass:
//   LockedChestRewardPopup   what a locked chest reward holds, with the
//                            locked or premium-only warning
//   ResourceCardAnimator     one highlight sweep across a resource card
//   InitialEffectFire        swaps two sets of objects for 8 s
//   DummyAnimationScript     slides a panel down while it fades in
//   GoldBankGoldClaimNotificationPanel  the ended season's gold waiting to
//                            be claimed: one claim per tap, inert while the
//                            claim runs, the latest binding only
//   NotificationTextPopup    a hint that fades out while it drifts up
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/enums.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_types.h"

namespace menu::progression {
class SeasonPassPanel;
}
namespace platform::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {

class LockedChestRewardPopup final : public platform::engine::Behaviour {
 public:
  static LockedChestRewardPopup* Create(platform::ui::RectTransform& parent);

  platform::ui::Image* chestImage = nullptr;
  platform::ui::Text *chestName = nullptr, *arenaName = nullptr, *goldText = nullptr, *gemText = nullptr;
  platform::engine::GameObject *lockedRewardParent = nullptr, *premiumRewardParent = nullptr, *goldParent = nullptr,
                               *gemParent = nullptr;
  // Common .. Legendary, units then heroes.
  platform::engine::GameObject *cardParents[4] = {}, *heroCardParents[4] = {};
  platform::ui::Text *cardAmountTexts[4] = {}, *heroCardAmountTexts[4] = {};
  int32_t cardAmount = 0;

  void SetChestImage(const std::string& icon);
  // "ARENA n" below 8, else "LEAGUE n-6".
  void SetChestName(const std::string& name, int32_t arenaNo);
  void SetGoldText(int32_t amount);
  void SetGemText(int32_t amount);
  void SetCardAmount(core::Rarity rarity, int32_t amount);
  void SetHeroCardAmount(core::Rarity rarity, int32_t amount);
  void SetWarning(bool isPremiumReward, bool isUserPremium);
  void ClosePanel();
};

class ResourceCardAnimator final : public platform::engine::Behaviour {
 public:
  platform::ui::Image* highLightTransform = nullptr;
  platform::Vector2 startPosition, endPosition;
  float time = 0.5f;
  void Launch();

 protected:
  void OnDestroy() override;
};

class InitialEffectFire final : public platform::engine::Behaviour {
 public:
  static constexpr float kSeconds = 8;
  std::vector<platform::engine::GameObject*> objectsToActivate, objectsToDeactivate;
  // The effect's own canvas object (none: nothing to switch).
  platform::engine::GameObject* canvas = nullptr;
  void InitialFire();

 protected:
  void OnDestroy() override;
};

class DummyAnimationScript final : public platform::engine::Behaviour {
 public:
  platform::ui::RectTransform* dummyPanel = nullptr;
  platform::ui::CanvasGroup* dummyCanvasGroup = nullptr;
  platform::tween::Sequence sequence;
  void CoolAnimation(std::function<void()> onComplete);

 protected:
  void OnDestroy() override;
};

class GoldBankGoldClaimNotificationPanel final : public platform::engine::Behaviour {
 public:
  static GoldBankGoldClaimNotificationPanel* Create(platform::ui::RectTransform& parent);

  platform::ui::Text* goldText = nullptr;
  platform::ui::Button* claimButton = nullptr;
  platform::ui::RectTransform* panelTransform = nullptr;

  // 9999 as it is; from 10000 on, groups of three ("10 000").
  void SetGoldAmountText(int32_t gold);
  // The claim replaces the one bound before; a tap while it runs does nothing.
  void SetButtonOnClick(std::function<platform::task::Task<void>()> onClick);
  void SetPanelActive(bool active);
  bool claiming() const { return claiming_; }

 protected:
  void OnDestroy() override;

 private:
  platform::task::Task<void> Claim(std::function<platform::task::Task<void>()> onClick);
  platform::ui::ListenerHandle claimHandle_;
  bool claiming_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The season pass screen's last-season gold bank shown in `notice`: the
// amount, the screen's claim on its button, the notice opened.
void ConnectGoldBankNotice(menu::progression::SeasonPassPanel& panel, GoldBankGoldClaimNotificationPanel& notice);

class NotificationTextPopup final : public platform::engine::Behaviour {
 public:
  static constexpr float kSeconds = 1, kRiseTo = 150;
  static NotificationTextPopup* Create(platform::ui::RectTransform& parent, const std::string& text);

  platform::ui::Text* text = nullptr;
  platform::Vector2 initPos;
  platform::tween::Sequence animationTween;
  // Full opacity at the start place, then a 1 s fade while it rises to y 150.
  void ShowPopup();

 protected:
  void OnDestroy() override;
};

}  // namespace menu::economy
