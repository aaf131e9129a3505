// The rows of an event's quest list beside the general row (quest_rows.h):
// CompositeQuestItem shows a quest made of sub-quests with the pool of
// sub-quest rows its owner fills, and claims through the event claim
// animation; SubQuestItem is a reduced row without a button or animations.
// Both are passive like the general row.
//
// Object names under a composite row: "Inner/Description", "Inner/ProgressBox/Progress",
// "Inner/ClaimText", "Inner/Reward/RewardText", "Inner/DoneMark", "SubQuests/Row<i>".
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/progression/quest_rows.h"

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::CompositeQuest;

class CompositeQuestItem final : public QuestRow {
 public:
  // Makes the row's parts and a pool of `subQuestRows` hidden sub-quest rows.
  void Build(int32_t subQuestRows);

  // The description as it is; "progress/required" unclamped; the box hidden
  // once complete and current.
  void InitializeQuestPrefab(const CompositeQuest& questData, int32_t progress, bool isCurrentQuest);
  void SetQuestProgress(const CompositeQuest& questData, int32_t progress);
  // The progress box on or off (a composite row has no lock look).
  void ActivateQuest(bool activate) { SetQuestProgressParent(activate); }
  void SetProgressBarLocked(bool complete);
  void SetQuestClaimableShine(float t);
  void ActivateShineSequence(bool active);
  // A complete row's tap slides the row out, hides its reward, shows the
  // claim text and then awaits the claim.
  void EventQuestCompleteAnimation(platform::ui::Button& questParentButton, EventClaimTask onComplete,
                                   std::string index, std::string subIndex) override;

  // The sub-quest rows, for the owner to fill.
  std::vector<CareerQuestItem*> _eventSubQuestPool;
};

class SubQuestItem final : public platform::engine::Behaviour {
 public:
  static constexpr float BAR_LENGHT = QuestProgressBox::BAR_LENGHT;
  static constexpr float INITIAL_BAR_LENGHT = QuestProgressBox::INITIAL_BAR_LENGHT;

  void Build();

  // The description as it is, the bar and the unclamped progress text; the
  // progress box shows when complete or current.
  void InitializeQuestPrefab(const BaseQuest& questData, int32_t progress, bool isCurrentQuest);
  void ActivateQuest(bool activate) { SetQuestProgressParent(activate); }
  void SetAdChestFillBarr(int32_t amount, int32_t requiredAmount);
  void SetProgressBarLocked(bool complete);
  void SetQuestDescription(bool on);
  void SetQuestProgressParent(bool on);
  void SetQuestProgress(const BaseQuest& questData, int32_t progress);
  void SetRewardText(const std::string& text);
  void SetRewardImage(const std::string& sprite);
  platform::ui::LayoutElement* LayoutElement() const { return layoutElement; }
  QuestProgressBox Progress() const { return {questProgressParent, progressBar, fillTransform, questProgressAmount}; }

  platform::ui::LayoutElement* layoutElement = nullptr;
  platform::ui::Text *lockedDescription = nullptr, *questDescription = nullptr, *completeText = nullptr,
                     *questProgressAmount = nullptr, *rewardAmount = nullptr;
  platform::ui::RectTransform* fillTransform = nullptr;
  platform::engine::GameObject *questProgressParent = nullptr, *rewardObject = nullptr, *completedObject = nullptr,
                               *lockedQuestIconObject = nullptr;
  platform::ui::Image *progressBar = nullptr, *rewardIcon = nullptr;
};

}  // namespace menu::progression
