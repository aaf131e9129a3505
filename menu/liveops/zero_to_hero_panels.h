// The zero-to-hero tab's views: one mission row, one reward of the point
// road and one day tab. They hold no rules of the event: ZeroToHeroManager
// fills them, binds their buttons and decides their states.
//
// Object names: a mission row "Mission<k>" with "Inner" holding "Background",
// "Name", "ProgressBox" (with "Fill" and "Progress"), "CompleteText",
// "Points", "CurrencyIcon", "CurrencyAmount", "StatusImage" and the claim
// button "ClaimButton" (with its "Shine"); a reward "Reward<i>" with "Frame",
// "Icon", "ClaimedImage", "Amount", "RequiredPoints", "PinPlace" and the
// button "ClaimButton"; a day tab "Day<i>" (itself the button) with "DayText",
// "DayTabText" and "Notification". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

// Pictures of the mission rows and rewards by state.
inline constexpr const char* kZeroToHeroMissionClaimableBg = "zeroToHeroMissionClaimableBg";
inline constexpr const char* kZeroToHeroMissionDefaultBg = "zeroToHeroMissionDefaultBg";
inline constexpr const char* kZeroToHeroMissionClaimedBg = "zeroToHeroMissionClaimedBg";
inline constexpr const char* kZeroToHeroMissionClaimableStatus = "zeroToHeroMissionClaimableStatusSprite";
inline constexpr const char* kZeroToHeroMissionDefaultStatus = "zeroToHeroMissionDefaultStatusSprite";
inline constexpr const char* kGemPouch = "GemPouch";
inline constexpr const char* kGoldPouch = "GoldPouch";

class ZeroToHeroMissionPanel final : public platform::engine::Behaviour {
 public:
  static constexpr float BAR_LENGHT = 682.0f;
  static constexpr float INITIAL_BAR_LENGHT = 0.0f;
  static constexpr float kWidth = 960, kHeight = 170;

  // Makes the row's parts on its own object.
  void Build();

  void SetMissionNameText(const std::string& text);
  void SetMissionRewardPointsText(const std::string& text);
  void SetMissionProgressText(const std::string& text);
  // The gem pouch for any non-zero type, the gold pouch for 0.
  void SetCurrencyRewardText(int32_t currencyType, const std::string& amount);
  // BAR_LENGHT / total x min(total, current), never below 0; a total of 0
  // fills for any positive amount.
  void SetProgressBarFillImage(int32_t currentAmount, int32_t totalAmount);
  // Claimable (unclaimed and met), in progress (unclaimed, not met) or
  // claimed (first flag false).
  void SetClaimButtonInteractable(bool isUnclaimed, bool isConditionMet);
  void ActivateShineSequence(bool active);
  void SetQuestClaimableShine(float t);
  void SetGrayScale(bool active);
  // The claim's slide-out; `onComplete` is awaited once the row is back.
  void QuestCompleteAnimation(std::function<platform::task::Task<void>()> onComplete);

  platform::ui::Text *missionNameText = nullptr, *missionProgressText = nullptr, *missionRewardPointsText = nullptr,
                     *missionCurrencyRewardText = nullptr, *completeText = nullptr;
  platform::ui::Image *missionBgImage = nullptr, *statusButtonImage = nullptr, *progressBarFillClaimableImage = nullptr,
                      *currencyIconImage = nullptr, *buttonShineImage = nullptr;
  std::vector<platform::ui::Image*> grayScaleList;
  platform::ui::Button* claimButton = nullptr;
  platform::ui::RectTransform *innerParentTransform = nullptr, *fillTransform = nullptr;
  platform::engine::GameObject* questProgressParent = nullptr;
  bool isClaimable = false;
  platform::tween::Sequence completeAnimSequence;
  std::function<void()> QuestCompleteEvent;

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ZeroToHeroRewardPanel final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Vector2 kSize{150, 190};

  void Build();
  // The button interactable unless claimed; the frame green with the shine
  // material when `active` (unclaimed and within reach).
  void SetClaimButtonInteractable(bool active, bool isClaimed);
  void ToggleClaimedImage(bool claimed);
  void SetRewardAmountText(int32_t amount);
  void SetRewardRequiredPointsText(int32_t points);
  void SetRewardIcon(const std::string& sprite);
  void SetRewardShine(float t);

  platform::ui::Text *rewardAmountText = nullptr, *requiredPointsText = nullptr;
  platform::ui::Image *rewardIcon = nullptr, *claimedImage = nullptr, *rewardFrameImage = nullptr;
  platform::ui::Button* claimButton = nullptr;
  platform::ui::RectTransform* positionReference = nullptr;
};

class ZeroToHeroDayPanel final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Vector2 kSize{130, 90};

  void Build();

  platform::engine::GameObject* dayTabNotif = nullptr;
  platform::ui::Image* dayTabImage = nullptr;
  platform::ui::Button* dayTabButton = nullptr;
  platform::ui::Text *dayTabText = nullptr, *dayText = nullptr;
};

}  // namespace menu::liveops
