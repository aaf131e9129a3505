// The career: a fixed path of stages from the lobby configuration, each an
// ordered list of quests and a stage reward. CareerManager mirrors the
// backend's position (User.currentCareerStageIndex and kin), installs the
// current quest in the career quest tracker, builds the career screen and
// performs the two claims; the backend decides every claim and its answer
// carries the new position. One per menu scene, rebuilt after every match.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/career.h"
#include "meta/economy/menu_economy.h"
#include "meta/progression/career_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace platform::ui {
class Button;
class RectTransform;
}  // namespace platform::ui

namespace meta::progression {

class CareerManager final : public platform::engine::Behaviour {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  using FlowSource = meta::economy::FlowSource;

  // The manager of the current Runtime's menu scene; null when none.
  static CareerManager* Instance();

  // What the manager reads of the player: the career record (null: no player).
  struct Context {
    std::function<core::CareerRecord*()> player{};
    core::CareerRecord* Player() const { return player ? player() : nullptr; }
  };

  // Reads the stages and the position, installs the tracker's listeners and
  // quest, and builds `panel`.
  void InitializeCareerData(CareerPanelView& panel, FlowSource flow, Context context);

  // Claims the current quest: the quest row's claim action.
  platform::task::Task<void> CompleteQuest();
  // Claims the reward of stage `stageIndex`: the stage cards' action. Only
  // the current stage once all its quests are claimed, one claim at a time.
  void CompleteStage(int32_t stageIndex);
  // The tracker's pin listener.
  void SetCareerQuestPin(bool isActive);

  // ---- hooks the menu sets (all optional) ----
  // The quest screen's career pin (QuestPanel.SetCareerPin): told the pin's
  // state at once and on every change.
  void BindCareerPin(std::function<void(bool)> setCareerPin);
  bool careerPin() const { return careerPin_; }
  // The menu's quest button badge (UIManager.UpdateQuestMenuIndicator), which
  // adds unclaimedRewardCount.
  std::function<void()> updateQuestMenuIndicator;
  // The quest screen's themed event tab: the place the tab is built in and
  // the quest screen's opening on it (set by the quest screen).
  void SetTLOQuestPanel(platform::ui::RectTransform* tab, std::function<void()> openOnTab);
  // Null while no quest screen holds the tab.
  platform::ui::RectTransform* GetTLOQuestPanel() const { return tloQuestPanel_; }
  // Opens the quest screen on the themed event's tab (nothing without a quest screen).
  void OpenQuestPanelFromOutside();

  // ---- state ----
  std::vector<CareerStage> _careerStages;
  int32_t currentStageIndex = 0;
  int32_t currentQuestStageIndex = 0;
  int32_t currentQuestProgress = 0;
  // 1 while a quest reward or a stage reward waits to be claimed.
  int32_t unclaimedRewardCount = 0;
  bool careerComplete = false;
  bool stageClaimWaiting() const { return stageClaimWaiting_; }
  const CareerStage* currentStage() const;
  CareerPanelView* panel() const { return panel_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ReadStages();
  void Indicate();
  void SetPin(bool on);
  // Copies the answer's position into the fields and the player model.
  void CopyPosition(const nlohmann::json& career);
  // The quest under "current_quest" (none, with a log line, when it is
  // missing though a quest is current).
  std::shared_ptr<BaseQuest> NextQuest(const nlohmann::json& career) const;
  void Install(std::shared_ptr<BaseQuest> quest, const nlohmann::json& record);
  int32_t QuestCount(int32_t stage) const;
  platform::task::Task<void> ClaimStage();

  FlowSource flow_;
  Context context_;
  CareerPanelView* panel_ = nullptr;
  int evaluateSubscription_ = 0;
  bool stageClaimWaiting_ = false;
  bool careerPin_ = false;
  std::function<void(bool)> setCareerPin_;
  platform::ui::RectTransform* tloQuestPanel_ = nullptr;
  std::function<void()> openTloQuestPanel_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meta::progression
