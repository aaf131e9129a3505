// The passive rows of the career, beginner and themed-event quest lists: the
// general row CareerQuestItem, CompositeQuestItem for a quest of sub-quests
// and the button-less SubQuestItem. Their owners decide the state and call
// the setters; the rows own only their look, tap handlers and animations
// (the claim slide, the claim strobe, the shine). Main thread only.
//
// Children of a row "<name>": "Inner" (moves in the claim animation) with
// "Description", "LockedDescription", "Progress" (bar "Fill" and "Amount"),
// "CompleteText", "Reward" ("RewardAmount", "RewardIcon"), "Completed",
// "LockIcon", "Shine", "Lock", "Pattern", the tap target "Button" over them
// (hidden after a claim) and "GetPassButton".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "meta/progression/quest_records.h"
#include "platform/base/math.h"
#include "platform/tween/tween.h"
#include "platform/task/task.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace meta::progression {

// Fill width of a row's bar: 682 / required x min(required, amount); full
// for a required amount of 0 or less, empty for a negative amount.
float QuestBarWidth(int32_t amount, int32_t requiredAmount);

// What the rows share: the look of progress, reward and states.
class QuestRowBase {
 public:
  static constexpr float BAR_LENGHT = 682, INITIAL_BAR_LENGHT = 0;

  QuestRowBase(platform::ui::RectTransform& parent, const std::string& name, bool withButton);
  virtual ~QuestRowBase();
  QuestRowBase(const QuestRowBase&) = delete;
  QuestRowBase& operator=(const QuestRowBase&) = delete;

  void SetAdChestFillBarr(int32_t amount, int32_t requiredAmount);
  void SetQuestProgressParent(bool active);
  void SetQuestClaimTexts(bool active);
  void SetQuestDescription(bool active);
  void SetRewardCompleteIcon(bool complete);
  void SetProgressBarLocked(bool complete) { SetRewardCompleteIcon(complete); }
  void SetRewardText(const std::string& text);
  void SetRewardImage(const std::string& sprite);
  void ActivatePattern(bool active);
  bool GetQuestClaimTextActive() const;
  void SetButtonResponseActive(bool active) { buttonResponse_ = active; }
  void SetInteractable(bool interactable);
  void RemoveButtonListeners();
  void ActivateShineSequence(bool active);
  void SetQuestClaimableShine(float t) { shinePower = t; }
  void UseIconDimensions(platform::Vector2 size);
  void ResizeIcon(float resizeAmount, bool isSizeIncrease);
  void MoveIcon(float dx, float dy);
  void ResetRewardIcon();
  void SetQuestDescriptionColorForEvents(bool premium);
  // The claim strobe on `target` (1.05, 0.95, 1 in 0.2, 0.4, 0.3 s, for ever).
  void SetClaimStrobeAnimationActive(bool active, platform::ui::RectTransform& target);
  platform::ui::RectTransform& GetParentRectTransform() const { return *inner_; }
  platform::engine::GameObject& gameObject() const { return *root_; }
  platform::ui::Button* button() const { return button_; }

  // Read by tests and owners.
  std::string descriptionText() const;
  std::string progressText() const;
  float fillWidth() const;
  bool completedShown() const;
  float shinePower = 0;
  std::function<void()> PlayShineEffectEvent;

 protected:
  void SetBar(int32_t amount, int32_t required);
  // The claim slide: `event` picks the event variant. `onSlid` runs when the
  // row is out, then `onComplete` is awaited before the inner part returns.
  void Slide(bool event, std::function<void()> onSlid, std::function<platform::task::Task<void>()> onComplete);

  platform::engine::GameObject* root_ = nullptr;
  platform::ui::RectTransform* inner_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  platform::ui::Text *questDescription_ = nullptr, *lockedDescription_ = nullptr, *questProgressAmount_ = nullptr,
                     *completeText_ = nullptr, *rewardAmount_ = nullptr, *rewardIcon_ = nullptr;
  platform::ui::RectTransform* fillTransform_ = nullptr;
  platform::engine::GameObject *questProgressParent_ = nullptr, *rewardObject_ = nullptr, *completedObject_ = nullptr,
                               *lockedQuestIconObject_ = nullptr, *shine_ = nullptr, *lockedObj_ = nullptr,
                               *pattern_ = nullptr, *getPassButton_ = nullptr;
  platform::Vector2 rewardIconInitPos{}, rewardIconInitSize{};
  bool buttonResponse_ = true;
  platform::tween::Sequence claimPinStrobeAnimation, sequence;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CareerQuestItem : public QuestRowBase {
 public:
  static constexpr int32_t ANY_RARITY = 4;
  CareerQuestItem(platform::ui::RectTransform& parent, const std::string& name);

  void InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest);
  // Progress clamped to 0..required.
  void SetQuestProgress(const BaseQuest& questData, int32_t progress);
  void ActivateQuest(bool activate);
  void SetQuestAmountTexts(bool active);
  void SetProgressTextActive(bool active);
  void ActivateGetPassButton(bool active);
  void ActivateLock(bool active);
  void SetGetPassButtonListener(std::function<void()> action);

  // Tap handlers are added, never replaced.
  void SetButtonOnClick(std::function<platform::task::Task<void>()> onClick, bool isComplete);
  void SetButtonOnClick(std::function<void()> onClick);
  using EventClaim = std::function<platform::task::Task<void>(std::string, std::string)>;
  void SetButtonOnClickEvent(EventClaim onClick, bool isComplete, std::string index, std::string subIndex);
  void SetSubButtonOnClickEvent(EventClaim onClick, bool isComplete, std::string index, std::string subIndex);

  void QuestCompleteAnimation(std::function<platform::task::Task<void>()> onComplete);
  void EventQuestCompleteAnimation(EventClaim onComplete, std::string index, std::string subIndex);
};

class CompositeQuestItem : public QuestRowBase {
 public:
  CompositeQuestItem(platform::ui::RectTransform& parent, const std::string& name);

  void InitializeQuestPrefab(const CompositeQuest& questData, int32_t progress, bool isCurrentQuest);
  void SetQuestProgress(const CompositeQuest& questData, int32_t progress);
  void ActivateQuest(bool activate);
  void SetButtonOnClickEvent(CareerQuestItem::EventClaim onClick, bool isComplete, std::string index,
                             std::string subIndex);
  void EventQuestCompleteAnimation(CareerQuestItem::EventClaim onComplete, std::string index, std::string subIndex);
};

// A sub-quest line: no button, no animations.
class SubQuestItem : public QuestRowBase {
 public:
  SubQuestItem(platform::ui::RectTransform& parent, const std::string& name);

  void InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest);
  void SetQuestProgress(const BaseQuest& questData, int32_t progress);
  void ActivateQuest(bool activate) { SetQuestProgressParent(activate); }
};

}  // namespace meta::progression
