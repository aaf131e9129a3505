// The battle tutorial: the player's first match, a scripted match against
// the bot on the phone's own match server. Four steps (summoning and mana,
// merging and lives, the power-up, the opponent and the hero spell), each a
// small state machine over `StateCounter`; every sub-state sets the masks,
// hands, bubbles and buttons of the `TutorialView` and moves on by the
// player's presses or by timers. Enemies come only from the script's spawn
// routines; the bot summons only once step 3 releases it.
//
// It lives on the match server's Runtime (its timers and spawn routines run
// on the match's clock) and acts through the match manager's tutorial
// forms, the spawner and the target lists of the server's scene.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/screen/tutorial_data.h"
#include "battle/screen/tutorial_view.h"
#include "battle/units/battle_services.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::bot {
class BotManager;
}
namespace battle::flow {
class BaseGameManager;
class MatchScene;
}  // namespace battle::flow
namespace battle::units {
class Unit;
}

namespace battle::screen {

// Where the tutorial's progress goes: onboarding funnel steps, and the
// phases (reported to the backend and sent as "tutorial_phase_1").
struct TutorialReports {
  std::function<void(int step)> funnelStep;
  std::function<void(int phase)> logPhase;
};

class TutorialManager : public platform::engine::Behaviour, public units::TutorialMergeScript {
 public:
  // Seconds of the screen's deck deployment; the step's deck-ready action
  // runs when it is over.
  static constexpr float DECK_DEPLOYMENT_SECONDS = 1.5f;
  // Deck slot of the highlighted power-up button (the kind the power-up
  // step highlights).
  static constexpr int SPECIFIC_UPGRADE_SLOT = 3;
  static constexpr int HIGHLIGHTED_UNIT_INDEX = 3;

  struct Match {
    flow::BaseGameManager* manager = nullptr;
    flow::MatchScene* scene = nullptr;
    bot::BotManager* bot = nullptr;
  };

  TutorialManager(Match match, TutorialScript script, TutorialView* view, TutorialReports reports = {});

  // ---- buttons of the screen ----
  // The summon button (its side rule `UsefulButton` runs after it).
  void SummonTutorialUnit();
  void UsefulButton();
  void StartTutorial();
  void NextStepButton();
  void FireDragonUpgradeClicked();
  void HeroSpellClicked();

  // ---- read by the board and the match ----
  bool CheckIfLastStep() const { return currentTutorialStep_ == 3; }
  // Null when the script has no entry for the step.
  const TutorialStateContainer* GetCurrentTutorialStateContainer() const;
  int CurrentMergeStep() const override { return currentMergeStep_; }
  void ProceedToNextMerge() override;
  int StateCounter() const { return stateCounter_; }
  int CurrentTutorialStep() const { return currentTutorialStep_; }
  bool IsTutorialMergeEnabled() const { return isTutorialMergeEnabled_; }
  bool IsTutorialUpgradeEnabled() const { return isTutorialUpgradeEnabled_; }
  // The pair of the current scripted merge: entry 0 is dragged onto entry 1.
  const std::vector<units::Unit*>& MergeUnitList() const { return mergeUnitList_; }
  // The merge input component's switch.
  bool MergeInputEnabled() const { return mergeInputEnabled_; }
  int upgradeCount() const { return upgradeCount_; }
  TutorialView& view() { return *view_; }
  const TutorialScript& script() const { return script_; }

  // Every (step, sub-state) the script has entered, in order.
  const std::vector<std::pair<int, int>>& history() const { return history_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void TutorialState();
  void NextState();
  void FirstTutorialStep();
  void SecondTutorialStep();
  void ThirdTutorialStep();
  void FourthTutorialStep();
  void StepBeginning(float d1, float d2, core::LocalizedStringEnum banner, std::function<void()> deckReady);
  void StepCompletedBanner(core::LocalizedStringEnum banner);
  void StepCompleted();
  void ResetValues();
  void FirstStepSummon(int n);
  void SecondStepSummon(int n);
  void ThirdStepSummon(int n);

  void ShowBubbleSpeech(BubbleType type);
  void HideBubbleSpeech();
  const TextContainer* GetCurrentTextContainer() const;
  void LogTutorialStep(int phase);
  void Funnel(int step);
  void ResetManaAndSummonCost(int mana, bool resetSummonCost);
  void SetPlaying(bool playing);
  void Freeze(int player, bool frozen);
  void ClearCurrenStepBoard();

  void MergeProcess(int index, float delay, bool orderByDescending);
  void FindMergeableUnits(int unitIndex, bool orderByDescending);
  void AnimateTutorialHand();
  void HighlightUpgradeUnit();
  void HighlightSpecificGrid(int slot);
  void HideSpecificGrid();
  void ResetMergeHighlight();
  void HideGridHighlightObjects();
  void CloseAllArrows();

  bool CheckEnemyListEmpty() const;
  void CheckWaveEnd();
  void CheckStateEnemyCount(float delay);
  // An endless check every `period` s in `checkWaveEndTween_`.
  void RepeatCheck(float period, std::function<void()> check);
  void StopCheck();
  // Repeats a spawn routine every `period` s, the first after `first`.
  void RepeatSpawn(const std::string& routine, float first, float period);
  void StopSpawning();
  void Spawn(const std::string& routine);
  platform::tween::Sequence& Seq() { return tutorialStateTween_; }
  void After(float seconds, std::function<void()> fn);

  // Display groups.
  void SetSummonMaskingPanel(bool active);
  void SetManaMaskingPanel(bool active);
  void SetHealthMaskingPanel(bool active);
  void SetHeroMaskingPanel(bool active);
  void SetLoseHealthMaskingPanel(bool active);
  void SetUpgradeMaskingPanel(bool active);
  void HideAllMasks();
  void SetSummonButton(bool active);
  void SetUpgradeButtons(bool active);
  void Show(const char* name, bool shown) { view_->Show(name, shown); }

  int SlotOf(const units::Unit* unit) const;
  std::vector<units::Unit*> BoardUnits() const;

  Match match_;
  TutorialScript script_;
  TutorialView* view_;
  TutorialReports reports_;

  int currentTutorialStep_ = 0;
  int stateCounter_ = 0;
  int tutorialSummonCount_ = 0;
  int currentMergeStep_ = 0;
  bool isTutorialMergeEnabled_ = false;
  bool isTutorialUpgradeEnabled_ = false;
  bool mergeInputEnabled_ = true;
  std::vector<units::Unit*> mergeUnitList_;
  int mergeArrowCounter_ = 0;
  int upgradeCount_ = 0;
  platform::tween::Tween checkWaveEndTween_;
  platform::tween::Sequence tutorialStateTween_;
  std::vector<std::pair<int, int>> history_;
};

}  // namespace battle::screen
