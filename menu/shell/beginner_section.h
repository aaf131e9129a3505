// The quest screen's beginner section: until a new player has claimed every
// beginner quest and the beginner stage reward, the quest screen's career
// tab shows these rows instead of the career, and the daily and seasonal
// tabs show a notice instead of their lists. The beginner quest manager
// drives it; the quest screen hosts it (it reparents the section into its
// career tab and sets the hooks below, which stand for its own lists, season
// name and tabs).
//
// Object names: "BeginnerQuests/Rows/Row0", "BeginnerQuests/StageCard/RewardButton",
// "BeginnerQuests/DailyNotice", "BeginnerQuests/SeasonalNotice". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu/shell/career_panel.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace meta::progression {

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
  void LockedSeasonalQuests(bool locked);
  void SetBeginnerFillBarr(int32_t amount, int32_t requiredAmount) override;
  // The career pin shows `count` ready beginner quests (0 hides it).
  void SetBeginnerPin(int32_t count) override;
  void SetCareerPin(bool on) override;

  // ---- hooks of the hosting quest screen (all optional) ----
  std::function<void(bool shown)> setListsShown;  // the daily and seasonal parents and separators
  std::function<void(const std::string&)> setSeasonNameText;
  std::function<std::string()> seasonName;
  std::function<void()> openCareerTab;
  std::function<void(bool)> setCountQuest;  // the quest manager's countQuest
  std::function<void(const std::string&)> showFloatingText;  // COMPLETEPRIORQUEST
  std::function<void()> playShineParticles;                  // a row's claim celebration

  // ---- state ----
  bool BeginnerQuestsComplete = false;
  bool locked() const;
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
  std::string lastFloatingText;

 private:
  void SetLook(CareerQuestItem& row, const QuestImageBundle& bundle);
  void Arm(CareerQuestItem& row, ClaimAction claim);
  platform::task::Task<void> Claim(CareerQuestItem* row, ClaimAction claim);

  std::vector<CareerQuestItem*> rows_;
  StageProgressItem* stageCard_ = nullptr;
  platform::engine::GameObject *dailyNotice_ = nullptr, *seasonalNotice_ = nullptr, *pin_ = nullptr;
  platform::ui::Text* pinText_ = nullptr;
  bool careerPin_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 protected:
  void OnDestroy() override { *alive_ = false; }
};

}  // namespace meta::progression
