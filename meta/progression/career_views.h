// What the career and beginner quest managers need of their screens: the
// career stages, the reward and row-picture records, and the two passive
// views the managers drive (menu/shell implements them: CareerPanel and
// BeginnerQuestSection). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/progression/quest_records.h"
#include "platform/task/task.h"

namespace meta::progression {

// One career stage: its quests in order and its reward as the configuration gives it.
struct CareerStage {
  std::vector<std::shared_ptr<BaseQuest>> quests;
  nlohmann::json rewardData;
};

// What a reward object shows on a card or a row: the first of gold, gems,
// tokens, units, heroes and chests that it holds (a missing list reads as
// empty). `found` is false when it holds none of them.
struct RewardLook {
  bool found = false;
  std::string sprite;
  int32_t amount = 0;
  std::string chestId;  // set for a chest reward
  // The content id whose picture the atlas holds for it ("gold", "gems",
  // "tokens", the chest's id; a card of a rarity shows its kind's picture).
  std::string art;
};
RewardLook ReadRewardLook(const nlohmann::json& reward);

// The row pictures of one row state: a category and its background, reward
// background and bar pictures (empty: the row keeps its drawn look).
struct QuestImageBundle {
  QuestCategory category = QuestCategory::Daily;
  std::string Background, RewardBackground, ProgressBar;
};

// The bundles in QuestCategory order: 0 in progress, 3 ready to claim, 4 claimed, 5 later.
std::vector<QuestImageBundle> DefaultQuestImageBundles();

using ClaimAction = std::function<platform::task::Task<void>()>;
using StageAction = std::function<void(int32_t)>;

// The career screen: the ring of chapter cards and the current stage's rows.
class CareerPanelView {
 public:
  virtual ~CareerPanelView() = default;
  virtual void InitializeCareerPanel(const std::vector<CareerStage>& stages, int32_t currentStageIndex,
                                     int32_t currentQuestIndex, StageAction onStageComplete, ClaimAction onClick) = 0;
  // Nothing without a stage.
  virtual void PopulateQuestPanel(const CareerStage* currentStage, int32_t currentQuestIndex) = 0;
  virtual void ClearQuestDictionary() = 0;
  virtual void SetStageProgressItemContent(int32_t id, const CareerStage& stage, int32_t currentStageIndex,
                                           int32_t currentQuestIndex, StageAction onStageComplete) = 0;
  virtual void SetStageProgressBar(int32_t id, int32_t current, int32_t max, bool completed) = 0;
  // The tracker's progress listener.
  virtual void SetQuestProgress(const BaseQuest& quest, int32_t progress) = 0;
  virtual void SetQuestClaimed(int32_t questIndex) = 0;
  virtual void SetQuestInProgress(const BaseQuest& quest, int32_t questIndex, bool interactable) = 0;
  virtual void RemoveQuestListeners(int32_t questIndex) = 0;
  virtual void SnapToStage(int32_t stageIndex, float duration) = 0;
  virtual void OpenPanel(bool isComplete) = 0;
  virtual void SetCurrentStageIndex(int32_t index) = 0;
  // -1 stores the default (1.2) / the screen width.
  virtual void SetSideScrollSensitivity(float value) = 0;
  virtual void SetScreenSizeRatio(float value) = 0;
  // Told when the current quest becomes claimable through the tracker.
  virtual void SetOnQuestClaimable(std::function<void()> action) = 0;
};

// The quest screen's beginner section: the beginner rows, the stage reward
// button and bar, the career pin and the lock of the daily and seasonal lists.
class BeginnerQuestView {
 public:
  virtual ~BeginnerQuestView() = default;
  virtual void InitializeBeginnerQuests(const std::vector<std::shared_ptr<BaseQuest>>& quests,
                                        int32_t currentQuestIndex, ClaimAction claim,
                                        const std::vector<QuestImageBundle>& bundles) = 0;
  // The stage reward button's only action becomes `claim`.
  virtual void CompleteBeginnerStageAction(ClaimAction claim) = 0;
  virtual void SetQuestItemCompleted(int32_t index, const BaseQuest& quest, const QuestImageBundle& bundle) = 0;
  virtual void SetQuestItemInProgress(int32_t index, const BaseQuest& quest, ClaimAction claim,
                                      const QuestImageBundle& bundle) = 0;
  virtual void SetQuestItemReadyToTurnIn(int32_t index, const BaseQuest& quest, ClaimAction claim,
                                         const QuestImageBundle& bundle) = 0;
  // true: the beginner stage is over and the daily and seasonal lists open.
  virtual void SetQuestsAvailable(bool active) = 0;
  virtual void SetBeginnerFillBarr(int32_t amount, int32_t requiredAmount) = 0;
  // The career pin shows `count` ready beginner quests (0 hides it).
  virtual void SetBeginnerPin(int32_t count) = 0;
  virtual void SetCareerPin(bool on) = 0;
};

}  // namespace meta::progression
