// The quest screen's beginner section: until a new player has claimed every
// beginner quest and the beginner stage reward, the quest screen's career
// tab shows these rows instead of the career, and the daily and seasonal
// tabs show a notice instead of their lists. The beginner quest manager
// drives it; the quest screen hosts it in its career tab and sets the hooks
// below, through which the section locks and unlocks the screen's lists and
// sets the career tab's pin.
//
// Object names: "BeginnerQuests/Rows/Viewport/Content/Row0",
// "BeginnerQuests/StageCard/RewardButton". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu/progression/career_panel.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::progression {

using meta::progression::BaseQuest;
using meta::progression::BeginnerQuestView;
using meta::progression::ClaimAction;
using meta::progression::QuestImageBundle;

class BeginnerQuestSection final : public platform::engine::Behaviour, public BeginnerQuestView {
 public:

  // Builds the section on its own UI object with `rows` rows (hidden until
  // the manager lays them out).
  void Build(int32_t rows);

  // ---- driven by the beginner quest manager ----
  void InitializeBeginnerQuests(const std::vector<std::shared_ptr<BaseQuest>>& quests, int32_t currentQuestIndex,
                                ClaimAction claim, const std::vector<QuestImageBundle>& bundles) override;
  void SetQuestRewardVisuals(const nlohmann::json& reward, int32_t row);
  // The stage reward button's only action becomes `claim`.
  void CompleteBeginnerStageAction(ClaimAction claim) override;
  void SetQuestItemCompleted(int32_t index, const BaseQuest& quest, const QuestImageBundle& bundle) override;
  void SetQuestItemInProgress(int32_t index, const BaseQuest& quest, ClaimAction claim, const QuestImageBundle& bundle) override;
  void SetQuestItemReadyToTurnIn(int32_t index, const BaseQuest& quest, ClaimAction claim,
                                 const QuestImageBundle& bundle) override;
  // true: the beginner stage is over and the daily and seasonal lists open.
  void SetQuestsAvailable(bool active) override;
  void SetBeginnerFillBarr(int32_t amount, int32_t requiredAmount) override;
  // The career pin shows `count` ready beginner quests (0 hides it).
  void SetBeginnerPin(int32_t count) override;
  void SetCareerPin(bool on) override;

  // ---- hooks of the hosting quest screen (all optional) ----
  // The screen's SetQuestsAvailable: its lists, notices, season name, the
  // quest manager's countQuest and the career tab.
  std::function<void(bool active)> setQuestsAvailable;
  // The career tab's pin: a count of ready beginner quests (0 hides it), or
  // shown without a count while the stage reward waits.
  std::function<void(int32_t count)> setBeginnerPin;
  std::function<void(bool on)> setCareerPin;
  std::function<void(const std::string&)> showFloatingText;  // COMPLETEPRIORQUEST
  std::function<void()> playShineParticles;                  // a row's claim celebration

  // ---- state ----
  bool BeginnerQuestsComplete = false;
  bool locked() const { return locked_; }
  bool pinShown() const;
  std::string pinText() const;
  bool careerPin() const { return careerPin_; }
  // Row i: shown, its text of progress, whether a tap claims.
  bool RowShown(int32_t i) const;
  std::string RowProgressText(int32_t i) const;
  std::string RowRewardText(int32_t i) const;
  int32_t RowLook(int32_t i) const;
  std::string StageBarText() const;
  // Row i (null past the pool).
  CareerQuestItem* RowAt(int32_t i) const;
  // The rows' scroll view.
  platform::ui::RectTransform& rowsContent() const { return *content_; }
  std::string lastFloatingText;

 private:
  void SetLook(CareerQuestItem& row, const QuestImageBundle& bundle);
  void Arm(CareerQuestItem& row, ClaimAction claim);
  platform::task::Task<void> Claim(CareerQuestItem* row, ClaimAction claim);

  std::vector<CareerQuestItem*> rows_;
  StageProgressItem* stageCard_ = nullptr;
  platform::ui::RectTransform* content_ = nullptr;
  int32_t pinCount_ = 0;
  bool careerPin_ = false, locked_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 protected:
  void OnDestroy() override { *alive_ = false; }
};

}  // namespace menu::progression
