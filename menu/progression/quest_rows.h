// The quest row of the career and beginner lists (CareerQuestItem): one
// quest with its description, progress box, reward and claim text, a lock
// look for later quests, and its own animations -- the claim slide-out, the
// claim strobe and the shine. The row is passive: its owner decides the state
// and calls the setters; tap handlers are added, never replaced, so owners
// call RemoveButtonListeners first when a row changes state.
//
// Object names under the row: "Inner/Description", "Inner/ProgressBox/Fill",
// "Inner/ProgressBox/Progress", "Inner/ClaimText", "Inner/Reward/RewardText",
// "Inner/DoneMark", "Inner/Lock", "Inner/LockedDescription"; the row itself is the
// button. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "meta/progression/career_views.h"
#include "meta/progression/quest_records.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class LayoutElement;
class Material;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::QuestCategory;
using meta::progression::QuestImageBundle;

// The material every claimable row's shine shares; its float "_power" is the
// shine's strength.
const std::shared_ptr<platform::ui::Material>& QuestParentShineMaterial();

// A row bar's fill width: `length` / required x min(required, amount); a
// required amount of 0 is full for any positive amount and empty for none.
float QuestBarWidth(int32_t amount, int32_t requiredAmount, float length);
// The claimable shine's overlay alpha for a shine strength t (-0.6 to 0.6).
float ShineAlpha(float t);
// The drawn colour of a row's background for a bundle's category.
platform::Color QuestCategoryColour(QuestCategory category);

// The progress box every quest row has ("ProgressBox" with its "Fill" and
// "Progress" text): the career, composite and sub-quest rows share its parts
// and its arithmetic.
struct QuestProgressBox {
  static constexpr float BAR_LENGHT = 682;
  static constexpr float INITIAL_BAR_LENGHT = 0;

  platform::engine::GameObject* box = nullptr;
  platform::ui::Image* bar = nullptr;
  platform::ui::RectTransform* fill = nullptr;
  platform::ui::Text* text = nullptr;

  // Builds the box at (-100, -40) of `parent`, BAR_LENGHT wide, empty.
  static QuestProgressBox Build(platform::ui::RectTransform& parent);
  // Fill BAR_LENGHT / required x min(required, amount) wide; a required
  // amount of 0 fills for any positive amount; nothing without a fill.
  void SetFill(int32_t amount, int32_t requiredAmount) const;
  // The bar and the text "progress/required" as given (unclamped); true
  // when the quest counts as complete (0 of 0 does not).
  template <class Quest>
  bool Show(const Quest& quest, int32_t progress) const {
    SetFill(progress, quest.requiredAmount);
    if (text) SetText(quest.GetProgressText(progress));
    return quest.requiredAmount > 0 ? progress >= quest.requiredAmount : progress > 0;
  }
  // The same with the progress clamped to 0..required.
  template <class Quest>
  void ShowClamped(const Quest& quest, int32_t progress) const {
    Show(quest, ClampProgress(progress, quest.requiredAmount));
  }

 private:
  void SetText(const std::string& value) const;
  static int32_t ClampProgress(int32_t progress, int32_t requiredAmount);
};

// The reward display of a quest row under `parent`: "Reward" (its icon and
// "RewardText" amount) and the hidden "DoneMark" beside it.
void BuildQuestReward(platform::ui::RectTransform& parent, platform::engine::GameObject*& reward,
                      platform::ui::Image*& icon, platform::ui::Text*& amount, platform::engine::GameObject*& done);

// What the career row and an event's composite row share: the row's frame
// (its tap target, "Inner" box and pattern), the description, the progress
// box, the claim text, the reward with its done mark, the shine and the
// press response, and the setters over these parts.
class QuestRow : public platform::engine::Behaviour {
 public:
  static constexpr float BAR_LENGHT = QuestProgressBox::BAR_LENGHT;
  static constexpr float INITIAL_BAR_LENGHT = QuestProgressBox::INITIAL_BAR_LENGHT;
  static constexpr float kWidth = 980, kHeight = 170;
  using EventClaimTask = std::function<platform::task::Task<void>(const std::string&, const std::string&)>;

  // Fill 682 / required x min(required, amount) wide; a required amount of
  // 0 fills for any positive amount.
  void SetAdChestFillBarr(int32_t amount, int32_t requiredAmount);
  void SetQuestProgressParent(bool on);
  void SetQuestClaimTexts(bool on);
  void SetButtonResponseActive(bool on) { buttonResponse = on; }
  void SetInteractable(bool on);
  void RemoveButtonListeners();
  void SetQuestImage(const QuestImageBundle& bundle);
  void SetRewardImage(const std::string& sprite);
  void SetRewardText(const std::string& text);
  void UseIconDimensions(platform::Vector2 size);
  void ResizeIcon(float resizeAmount, bool isSizeIncrease);
  void MoveIcon(float dx, float dy);
  void ActivatePattern(bool on);
  void SetQuestDescriptionColorForEvents(bool premium);
  bool GetQuestClaimTextActive() const;
  // Complete: a tap plays the row's claim animation, then awaits
  // `onClick(index, subIndex)`. Not complete: the error sound, then
  // `onClick` at once.
  void SetButtonOnClickEvent(EventClaimTask onClick, bool isComplete, std::string index, std::string subIndex);
  virtual void EventQuestCompleteAnimation(platform::ui::Button& questParentButton, EventClaimTask onComplete,
                                           std::string index, std::string subIndex) = 0;
  platform::ui::LayoutElement* LayoutElement() const { return layoutElement; }
  // The claim animation is running or its claim has no answer yet.
  bool claiming() const { return claiming_; }
  QuestProgressBox Progress() const { return {questProgressParent, progressBar, fillTransform, questProgressAmount}; }

  // ---- parts ----
  platform::ui::Button* button = nullptr;
  bool buttonResponse = true;  // the press shrinks the row a little
  platform::ui::Image* progressBar = nullptr;
  platform::ui::Image* questParentBackground = nullptr;
  platform::ui::RectTransform* innerParentTransform = nullptr;
  platform::ui::Text* questDescription = nullptr;
  platform::ui::Text* questProgressAmount = nullptr;
  platform::engine::GameObject* questProgressParent = nullptr;
  platform::ui::Text* completeText = nullptr;
  platform::ui::Text* rewardAmount = nullptr;
  platform::ui::Image* rewardIcon = nullptr;
  platform::ui::LayoutElement* layoutElement = nullptr;
  platform::engine::GameObject *rewardObject = nullptr, *completedObject = nullptr;
  platform::engine::GameObject* pattern = nullptr;
  platform::Vector2 rewardIconInitPos, rewardIconInitSize;
  platform::ui::RectTransform* fillTransform = nullptr;
  platform::ui::Image* buttonShineImage = nullptr;
  std::function<void()> PlayShineEffectEvent;
  platform::tween::Sequence sequence;

 protected:
  void OnDestroy() override;
  // The row's own object sized and made the tap target, then under "Inner"
  // the pattern, the description, the progress box and the hidden claim text.
  void BuildFrame();
  void BuildReward() { BuildQuestReward(*innerParentTransform, rewardObject, rewardIcon, rewardAmount, completedObject); }
  // The hidden shine over the row; records the reward icon's place and size.
  void BuildShine();
  // The press response: the row gives a little under the finger.
  void AddPressResponse();

  // Starts a claim: the button off for good (a second tap cannot claim
  // again), the shine event, the row's own animations stopped and its scale
  // back to 1. Returns where the row stands across.
  float BeginClaim(platform::ui::Button& questParentButton);
  // What else a claim stops on the row (the career row's strobe).
  virtual void StopForClaim() {}
  // An event row's claim slide: a squash with a nudge to the left, then out to the right.
  void PlayEventSlide();
  // Awaits the claim, then puts the row back at `x`, no longer claiming.
  void FinishClaim(std::function<platform::task::Task<void>()> claim, float x);

  bool claiming_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class CareerQuestItem final : public QuestRow {
 public:
  static constexpr int32_t ANY_RARITY = 4;
  // The claim animation's steps, in seconds.
  static constexpr float kSquashSeconds = 0.03f, kSlideSeconds = 0.8f;
  static constexpr float kEventSquashSeconds = 0.06f;

  using ClaimTask = std::function<platform::task::Task<void>()>;

  // Makes the row's parts on its own object and records the reward icon's
  // place and size.
  void Build();

  void InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest);
  // Progress clamped to 0..required; the bar and text from it.
  void SetQuestProgress(const BaseQuest& questData, int32_t progress);
  // true: the lock icon and locked description off, the progress box on; false the reverse.
  void ActivateQuest(bool activate);
  void SetQuestDescription(bool on);
  void SetQuestAmountTexts(bool on);
  void SetProgressTextActive(bool on);
  // The completed mark instead of the reward when true.
  void SetRewardCompleteIcon(bool complete);
  void SetProgressBarLocked(bool complete) { SetRewardCompleteIcon(complete); }
  void ActivateShineSequence(bool active);
  void SetQuestClaimableShine(float t);
  void ResetRewardIcon();
  void ActivateGetPassButton(bool on);
  void ActivateLock(bool on);
  void SetGetPassButtonListener(std::function<void()> action);
  platform::ui::RectTransform& GetParentRectTransform() const { return *innerParentTransform; }
  // Scale pulses 1.05, 0.95, 1 on `target` for ever; off puts the scale back to 1.
  void SetClaimStrobeAnimationActive(bool active, platform::ui::RectTransform& target);

  // Complete: a tap plays the claim animation, then awaits `onClick`.
  // Not complete: a tap plays the error sound, then calls `onClick` when given.
  void SetButtonOnClick(ClaimTask onClick, bool isComplete);
  void SetButtonOnClick(std::function<void()> onClick);
  // Complete only: a tap claims at once and shows the row as done; else no handler.
  void SetSubButtonOnClickEvent(EventClaimTask onClick, bool isComplete, std::string index, std::string subIndex);
  void QuestCompleteAnimation(platform::ui::Button& questParentButton, ClaimTask onComplete);
  void EventQuestCompleteAnimation(platform::ui::Button& questParentButton, EventClaimTask onComplete,
                                   std::string index, std::string subIndex) override;

  // The reward of a quest: the first of gold, gems, tokens, units, heroes and
  // chests it holds; a reward with none of them keeps the previous picture.
  void DrawReward(const nlohmann::json& reward);

  // ---- parts ----
  platform::engine::GameObject* lockedQuestIconObject = nullptr;
  platform::ui::Button* getPassButton = nullptr;
  platform::engine::GameObject* lockedObj = nullptr;
  platform::ui::Text* lockedDescription = nullptr;
  platform::tween::Sequence claimPinStrobeAnimation;

  // The owner's bookkeeping: the look index it gave the row and its quest.
  int32_t state = 0;
  std::shared_ptr<BaseQuest> quest;

 protected:
  void OnDestroy() override;

 private:
  void StopForClaim() override;
};

}  // namespace menu::progression
