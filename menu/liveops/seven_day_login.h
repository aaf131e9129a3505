// The seven-day login: seven day panels filled from the lobby's calendar,
// each marked claimed or claimable from the player's list (one entry per day
// the backend has opened), a claim through the backend, the popup the menu's
// queue shows at arrival (priority -102) and the side mini icon while the
// feature runs. All seven days claimed ends the feature: the icon is
// released and nothing is queued any more.
//
// Object names: "SevenDayPopup" (under the overlay, hidden) with "Backdrop",
// "Window" holding "CloseButton", "TabDot" and "Day1" .. "Day7", each with
// "Background" (its shine), "RewardImage", "Amount", "DayText", "Shadow",
// "LegendaryEffect", "ClaimButton" and, on day 7, "ChestButton"; the claim
// pin "ClaimPin" sits on the first unclaimed day.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/login_rewards.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_types.h"

namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace platform::ui {
class Button;
class Image;
class Material;
class RectTransform;
class Text;
}  // namespace platform::ui
namespace core::lobby {
struct SevenDayLoginReward;
}
namespace menu::progression {
class SeasonPassClaimIndicator;
}
namespace menu::economy {
class ChestInfoPopup;
}  // namespace menu::economy

namespace menu::shell {
class SevenDayMiniIcon;
}  // namespace menu::shell

namespace menu::liveops {

inline constexpr int32_t kSevenDayPopupPriority = -102;
inline constexpr int kSevenDays = 7;

class SevenDayContent final : public platform::engine::Behaviour {
 public:
  // The background takes `shineMaterial` or none.
  void ToggleShine(bool active);
  // Writes `t` into "_ShineLocation" while the background has a material.
  void SetClaimableShine(float t);

  std::shared_ptr<platform::ui::Material> shineMaterial;
  platform::ui::Text *rewardAmountText = nullptr, *dayText = nullptr;
  platform::engine::GameObject *mainClaimedShadow = nullptr, *dayTabClaimedShadow = nullptr,
                               *cardLegendaryEffect = nullptr;
  platform::ui::Button* claimButton = nullptr;
  platform::ui::Image *rewardImage = nullptr, *rewardBackgroundImage = nullptr, *rewardDayFrameImage = nullptr;
  // The emoji a reward shows (-1: none).
  int32_t shownEmoji = -1;
  // Day seven's large chest: a button whose first child's image shows it.
  platform::ui::Button* seventhDayChestRewardObject = nullptr;
  bool isSeventhReward = false;
  platform::ui::RectTransform* positionReference = nullptr;
};

class SevenDayPopup final : public platform::engine::Behaviour {
 public:
  void AddPopupToPopupManagerQueue();
  // `isClaimableReward` does not change the popup.
  void OpenSevenDayPopup(bool isClaimableReward, bool isPopupQueue);
  void CloseSevenDayPopup(bool isClaimableReward);
  // Binds `action` to the close button (click, then the action) in place of
  // the one this bound before, the button's other listeners kept; the
  // popup's own backdrop gets `action` alone.
  void SetCloseButtonsOnClick(std::function<void()> action);
  void SetNegativeSpaceInteractable(bool interactable);
  void SetCloseButtonInteractable(bool interactable);

  platform::engine::GameObject* sevenDayPopupGameObject = nullptr;
  platform::ui::RectTransform* sevenDayPopupRectTransform = nullptr;
  // The queue's dimmer (may be missing) and the popup's own backdrop.
  platform::ui::Button *negativeSpaceButton = nullptr, *sevenDayPopupNegativeSpaceButton = nullptr,
                       *closeButton = nullptr;

 private:
  platform::ui::ListenerHandle closeAction_{};
  platform::tween::Tween pop_;
};

class SevenDayLoginManager final : public platform::engine::Behaviour, public core::SevenDayLoginRefresh {
 public:
  struct Hooks {
    // The card information of a unit (true) or hero (false) by index.
    std::function<void(int32_t index, bool isUnit)> openCardInfo;
  };
  static SevenDayLoginManager* Instance();

  void InitializeSevenDayLogin();
  void LoadFirstLogin();
  void OpenSevenDayIcon();
  void HandleSevenDayLoginRefresh() override;
  void OpenSevenDayPopup(bool isPopupQueue);
  void CloseSevenDayPopup();
  // Claims day `itemId` (1 to 7) through the backend.
  platform::task::Task<void> OnSevenDayContentClaimButtonClicked(int32_t itemId);
  void SetSevenDayContent();
  void SetSevenDayContentUnlockStatus();
  void SetNotificationStatus();
  void SetClaimableReward();
  void SetRewardShineForChildren(float t);

  meta::economy::FlowSource flow;
  Hooks hooks;
  menu::shell::SevenDayMiniIcon* sevenDayMiniIcon = nullptr;
  SevenDayPopup* sevenDayPopup = nullptr;
  menu::economy::ChestInfoPopup* chestInfoPopup = nullptr;
  std::vector<platform::engine::GameObject*> sevenDayContentPanels;
  menu::progression::SeasonPassClaimIndicator* seasonPassClaimIndicator = nullptr;
  platform::engine::GameObject* sevenDayTabNotification = nullptr;
  std::vector<SevenDayContent*> sevenDayContents;
  bool claimableReward = false, sevenDayActive = false, isTutorialFinished = false;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void BindClaimButtons();
  void FillPanel(SevenDayContent& content, const core::lobby::SevenDayLoginReward& reward);
  void OpenChestInfo(const std::string& chestId);
  platform::tween::Tween shine_;
  // A claim is waiting for its answer.
  bool claiming_ = false;
};

// Builds the feature's popup under `overlay` (above the queue's dimmer) and
// its manager on `holder` (an object under the menu's EventManager); the
// mini icon comes from the shell's icon manager when there is one.
SevenDayLoginManager& BuildSevenDayLogin(platform::engine::Runtime& runtime, meta::economy::FlowSource flow,
                                         platform::engine::GameObject& holder, platform::ui::RectTransform& overlay,
                                         SevenDayLoginManager::Hooks hooks);

}  // namespace menu::liveops
