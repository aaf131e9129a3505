/*
 * Runs the battle tutorial as a state machine over two counters, currentTutorialStep_ and
 * stateCounter_. TutorialState picks the step's method, whose switch on stateCounter_ performs the
 * entry work of one sub-state: it changes the view's objects, mana, freezing and spawning. A
 * sub-state is left through NextState or ProceedToNextMerge, reached from a button handler, a
 * summon count, a timer or a repeating look at the enemy list. The last sub-state of steps 0 to 2
 * shows a banner, after which StepCompleted clears the board, zeroes the counters and enters the
 * next step. Timed work lives in three places with different lifetimes: the sub-state's own
 * sequence, free delayed calls, and the repeating check and spawns.
 */
#include "battle/screen/tutorial_manager.h"

#include <algorithm>
#include <stdexcept>

#include "battle/bot/bot_manager.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_scene.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/assets/localization.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::screen {

using core::LocalizedStringEnum;

namespace {

// One enemy per call: the values go straight to the spawner, and how many enemies a wave has
// depends on how long RepeatSpawn runs. The name is the key Spawn compares with.
struct SpawnRoutine {
  const char* name;
  int player;
  int health;
  float manaGainFactor;
  float speedFactor;
};

// Five of the entries spawn for player 0, the side CheckEnemyListEmpty watches. The entry for
// player 1 therefore does not hold up the end of a wave.
constexpr SpawnRoutine kRoutines[] = {
    {"SummonFirstBatchOfEnemiesEasy", 0, 120, 1, 1.3f}, {"SummonEasyEnemies", 0, 280, 1, 1.5f},
    {"SummonFirstBatchOfEnemies", 0, 550, 1, 1.3f},     {"SummonSecondBatchOfEnemies", 0, 875, 1, 1.5f},
    {"SummonFourthStepEnemies", 0, 450, 1, 1.3f},       {"BotEnemySummonRoutine", 1, 650, 2, 1.3f},
};

// Greyed in Start and restored in step 3 sub-state 2, when the bot starts to play.
constexpr const char* kOpponentPanels[] = {"opponentSummonMat1", "opponentSummonMat2", "opponentSummonMat3",
                                           "opponentSummonMat4", "opponentSummonMat5"};
constexpr const char* kUpgradeButtons[] = {"upgrade1", "upgrade2", "upgrade3", "upgrade4", "upgrade5"};

// The localised text of `key`, else entry `step` of `fallbacks`.
std::string BannerText(LocalizedStringEnum key, const std::vector<std::string>& fallbacks, int step) {
  // The cast turns a negative step into a huge index, so the single upper bound check also covers
  // it and gives an empty fallback.
  const size_t i = static_cast<size_t>(step);
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, i < fallbacks.size() ? fallbacks[i] : "");
}

}  // namespace

// The view is used without a null check from Awake on, so it must exist by then and outlive this
// object. The match pointers and the report callbacks are tested before use and may be empty.
TutorialManager::TutorialManager(Match match, TutorialScript script, TutorialView* view, TutorialReports reports)
    : match_(match), script_(std::move(script)), view_(view), reports_(std::move(reports)) {}

// ---------------------------------------------------------------- start-up

void TutorialManager::Awake() {
  // The welcome bubble stays up until StepBeginning of step 0 hides it.
  Show("welcomeBubbleSpeech", true);
  view_->bubbleText = core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::TUTOWELCOME,
                                                                           script_.welcomeText);
  view_->Enable("summonButton", false);
  Funnel(53);
}

// Locks everything the tutorial unlocks later: hero spell, power-ups, merging and the opponent's
// display. The first sub-state follows 0.1 seconds later through After.
void TutorialManager::Start() {
  view_->Enable("heroSpellButton", false);
  view_->Enable("specificUpgradeButton", false);
  for (const char* b : kUpgradeButtons) view_->Enable(b, false);
  mergeInputEnabled_ = false;
  view_->isTutoManaPrevention = true;
  for (const char* p : kOpponentPanels) view_->Grey(p, true);
  view_->Grey("opponentHeroMaterial", true);
  Funnel(54);
  After(0.1f, [this] { TutorialState(); });
}

// A call made here is separate from the sub-state's sequence, so entering another sub-state does
// not cancel it. Use Seq() for work that must die with its sub-state, and After for work that must
// survive the change.
void TutorialManager::After(float seconds, std::function<void()> fn) {
  runtime().tweens().DelayedCall(seconds, std::move(fn)).SetTarget(&gameObject());
}

void TutorialManager::Funnel(int step) {
  if (reports_.funnelStep) reports_.funnelStep(step);
}

void TutorialManager::LogTutorialStep(int phase) {
  if (reports_.logPhase) reports_.logPhase(phase);
}

// ---------------------------------------------------------------- the state machine

void TutorialManager::TutorialState() {
  // Killing the old sequence drops whatever the previous sub-state had queued and not yet run. The
  // repeating check and the repeated spawns are not part of it: step 3 sub-state 2 starts two
  // spawn routines that go on until sub-state 3 calls StopSpawning.
  if (tutorialStateTween_.IsActive()) tutorialStateTween_.Kill();
  tutorialStateTween_ = runtime().tweens().NewSequence();
  tutorialStateTween_.SetTarget(&gameObject());
  // Records each entry as a step and sub-state pair, including entries that land in a default
  // case.
  history_.emplace_back(currentTutorialStep_, stateCounter_);
  switch (currentTutorialStep_) {
    case 0: FirstTutorialStep(); break;
    case 1: SecondTutorialStep(); break;
    case 2: ThirdTutorialStep(); break;
    case 3: FourthTutorialStep(); break;
    default: break;
  }
}

// The new sub-state's entry work runs inside this call, before the caller's next line. Code after
// a NextState call therefore acts on the new sub-state, and a sequence callback should call it
// last, because it kills that sequence.
void TutorialManager::NextState() {
  ++stateCounter_;
  TutorialState();
}

// The banner appears after d1, stays 3 seconds, and the deck deploys d2 later. For step 0, with
// 3.0 and 0.5, that is at 3, 6 and 6.5 seconds. deckReady then runs DECK_DEPLOYMENT_SECONDS after
// the deployment and opens the step for input.
void TutorialManager::StepBeginning(float d1, float d2, LocalizedStringEnum banner, std::function<void()> deckReady) {
  const int step = currentTutorialStep_;
  // Step 0 has no deck from an earlier step to rewind.
  if (step != 0) ++view_->deckRewinds;
  Seq().AppendInterval(d1).AppendCallback([this, step, banner] {
    // Step 0 still shows the welcome bubble from Awake; later steps lie under the full mask
    // StepCompletedBanner left behind.
    if (step == 0) Show("welcomeBubbleSpeech", false);
    else Show("fullBoardMask", false);
    view_->stepBannerText = BannerText(banner, script_.stepBannerTexts, step);
    Show("tutorialStep", true);
  });
  Seq().AppendInterval(3.0f).AppendCallback([this] {
    Show("tutorialStep", false);
    Show("fullBoardMask", true);
  });
  Seq().AppendInterval(d2).AppendCallback([this, step, deckReady = std::move(deckReady)] {
    if (step == 0) Show("welcomeBubbleSpeech", false);
    // Step 1 gets its mana and summon cost before the deck deploys, while steps 2 and 3 set theirs
    // in deckReady.
    if (step == 1) ResetManaAndSummonCost(360, true);
    ++view_->deckDeployments;
    After(DECK_DEPLOYMENT_SECONDS, deckReady);
  });
}

// The text is chosen by the current step, so this must run before StepCompleted advances it. The
// five second wait uses After, not the sequence, because CheckWaveEnd may go on entering
// sub-states meanwhile, and each entry kills the sequence.
void TutorialManager::StepCompletedBanner(LocalizedStringEnum banner) {
  HideAllMasks();
  view_->stepCompletedText = BannerText(banner, script_.stepCompletedTexts, currentTutorialStep_);
  Show("tutorialStepCompleted", true);
  After(5.0f, [this] {
    HideAllMasks();
    Show("tutorialStepCompleted", false);
    Show("fullBoardMask", true);
    StepCompleted();
  });
}

// Sub-state 0 of the next step is entered 2 seconds after the counters are set. StopCheck matters
// here: CheckWaveEnd leaves its timer running, so after the last enemy the sub-state counter
// climbs through the default cases until this point. Left running, it would advance the next step
// too.
void TutorialManager::StepCompleted() {
  HideBubbleSpeech();
  ClearCurrenStepBoard();
  ResetValues();
  StopCheck();
  platform::log::Debug("Tutorial Step {} Completed!", currentTutorialStep_);
  ++currentTutorialStep_;
  After(2.0f, [this] { TutorialState(); });
}

// The summon count restarts with each step, so milestones and grid entries are numbered from the
// step's first summon, not from its sub-states.
void TutorialManager::ResetValues() {
  tutorialSummonCount_ = 0;
  stateCounter_ = 0;
  view_->Enable("summonPanelButton", true);
}

// Summons 1, 3 and 5 end sub-states 0, 2 and 5. StartTutorial ends 1, NextStepButton ends 3, a
// timer ends 4 and an empty enemy list ends 6.
void TutorialManager::FirstTutorialStep() {
  switch (stateCounter_) {
    case 0:
      StepBeginning(3.0f, 0.5f, LocalizedStringEnum::TUTOSTEP1, [this] {
        Show("fullBoardMask", false);
        Show("enemyBoardMask", false);
        view_->Grey("userHeroSpellMaterial", true);
        view_->Enable("bossInfoButton", false);
        LogTutorialStep(100);
        ShowBubbleSpeech(BubbleType::Normal);
        SetSummonMaskingPanel(true);
        SetSummonButton(true);
        Show("summonTutorialHand", true);
      });
      break;
    case 1:
      Show("enemyBoardMask", true);
      Show("summonTutorialHand", false);
      SetSummonMaskingPanel(false);
      SetSummonButton(false);
      Seq().AppendInterval(1.0f).AppendCallback([this] {
        Show("enemyBoardMask", false);
        SetManaMaskingPanel(true);
        Show("manaTutorialHand", true);
        ShowBubbleSpeech(BubbleType::Tap);
        LogTutorialStep(101);
        Show("tutorialStartButton", true);
      });
      break;
    case 2:
      Show("manaTutorialHand", false);
      SetSummonMaskingPanel(true);
      Show("summonTutorialHand", true);
      ShowBubbleSpeech(BubbleType::Normal);
      LogTutorialStep(102);
      SetSummonButton(true);
      break;
    case 3:
      SetSummonButton(false);
      Show("enemyBoardMask", true);
      Show("summonTutorialHand", false);
      // A single enemy is spawned, and the first look at the list comes one second later.
      Spawn("SummonFirstBatchOfEnemiesEasy");
      RepeatCheck(1.0f, [this] {
        if (!CheckEnemyListEmpty()) return;
        Show("enemyBoardMask", false);
        ShowBubbleSpeech(BubbleType::Video);
        SetManaMaskingPanel(true);
        Show("usefulButton", true);
        Show("gainManaVideoPanel", true);
        view_->video = "tuto1:Mana";
        LogTutorialStep(103);
        // Ends the check from inside its own callback. Otherwise the bubble, video and log entry
        // would be repeated every second until the player taps on.
        StopCheck();
      });
      break;
    case 4:
      Show("enemyBoardMask", true);
      Show("gainManaVideoPanel", false);
      view_->video.clear();
      StopCheck();
      // One enemy every half second until the sequence stops the spawning at 6.5 seconds, so about
      // a dozen in all.
      RepeatSpawn("SummonEasyEnemies", 0.5f, 0.5f);
      SetSummonMaskingPanel(false);
      SetSummonButton(false);
      Show("summonTutorialHand", false);
      Seq().AppendInterval(6.5f).AppendCallback([this] {
        StopSpawning();
        // The wave is frozen and play paused so that the player can summon in peace in sub-state
        // 5. Summoning still works there, since SummonTutorialUnit tests IsPlaying just for the
        // step's first summon.
        Freeze(0, true);
        SetPlaying(false);
        Show("summonTutorialHand", true);
        SetSummonButton(true);
        NextState();
      });
      break;
    case 5:
      Show("enemyBoardMask", false);
      SetSummonMaskingPanel(true);
      ResetManaAndSummonCost(350, false);
      LogTutorialStep(104);
      ShowBubbleSpeech(BubbleType::Normal);
      break;
    case 6:
      // Entered by the fifth summon. It undoes the pause of sub-state 4, then looks every 0.1
      // seconds whether the wave is gone.
      SetPlaying(true);
      Show("summonTutorialHand", false);
      SetSummonButton(false);
      Freeze(0, false);
      RepeatCheck(0.1f, [this] { CheckWaveEnd(); });
      break;
    case 7:
      StepCompletedBanner(LocalizedStringEnum::TUTOSTEP1);
      break;
    default:
      break;
  }
}

// Summons 2, 8 and 11 end sub-states 0, 4 and 15. Sub-states 1 and 5 to 10 each ask for one
// scripted merge and are left through ProceedToNextMerge; 2, 3, 11 and 13 wait for a tap.
void TutorialManager::SecondTutorialStep() {
  switch (stateCounter_) {
    case 0:
      StepBeginning(0.5f, 0.5f, LocalizedStringEnum::TUTOSTEP2, [this] {
        Show("fullBoardMask", false);
        ShowBubbleSpeech(BubbleType::Normal);
        view_->Grey("userHeroSpellMaterial", true);
        view_->Enable("bossInfoButton", false);
        Show("enemyBoardMask", false);
        LogTutorialStep(200);
        SetSummonMaskingPanel(true);
        view_->Enable("summonButton", true);
        view_->Enable("summonPanelButton", true);
        Show("summonTutorialHand", true);
      });
      break;
    case 1:
      Show("enemyBoardMask", false);
      ShowBubbleSpeech(BubbleType::Normal);
      // Merging is switched on here and again in sub-state 5, and switched off in sub-state 15,
      // before the new board is summoned.
      isTutorialMergeEnabled_ = true;
      SetPlaying(true);
      LogTutorialStep(201);
      SetSummonMaskingPanel(false);
      Show("summonTutorialHand", false);
      view_->Enable("summonButton", false);
      view_->Enable("summonPanelButton", false);
      MergeProcess(1, 0, false);
      break;
    case 2:
      Show("mergeHandUI", false);
      Show("mergeHighlightSecondPos", false);
      Show("usefulButton", true);
      LogTutorialStep(202);
      // The list still holds the pair from sub-state 1. Its second entry is the merge target, so
      // the highlight marks the slot where the drag ended.
      if (mergeUnitList_.size() > 1) HighlightSpecificGrid(SlotOf(mergeUnitList_[1]));
      ShowBubbleSpeech(BubbleType::Tap);
      CloseAllArrows();
      break;
    case 3:
      ResetMergeHighlight();
      Show("usefulButton", true);
      LogTutorialStep(203);
      ShowBubbleSpeech(BubbleType::Tap);
      break;
    case 4:
      HideSpecificGrid();
      ResetManaAndSummonCost(330, false);
      ShowBubbleSpeech(BubbleType::Normal);
      LogTutorialStep(204);
      SetSummonMaskingPanel(true);
      Show("summonTutorialHand", true);
      SetSummonButton(true);
      break;
    case 5:
      Show("enemyBoardMask", false);
      isTutorialMergeEnabled_ = true;
      SetPlaying(true);
      SetSummonMaskingPanel(false);
      Show("summonTutorialHand", false);
      SetSummonButton(false);
      ShowBubbleSpeech(BubbleType::Normal);
      LogTutorialStep(205);
      MergeProcess(3, 0, false);
      break;
    // Sub-states 6 to 10 rely on the input, masks and bubble set up by sub-state 5.
    // AnimateTutorialHand takes the next arrow on each merge, so these cases must keep the order
    // of mergeArrowPoints: sub-state 1 uses arrow 0, sub-state 5 arrow 1, and sub-state 10 arrow
    // 6.
    case 6: LogTutorialStep(206); MergeProcess(0, 0, false); break;
    case 7: LogTutorialStep(207); MergeProcess(4, 0, false); break;
    case 8: LogTutorialStep(208); MergeProcess(2, 0, false); break;
    case 9: LogTutorialStep(209); MergeProcess(3, 0, false); break;
    // The pair to merge stands on slots 0 and 3. Descending order finds slot 3 first and slot 0
    // second, so the list becomes slot 0, then slot 3, which matches the last hand path {0, 3}.
    case 10: LogTutorialStep(210); MergeProcess(4, 0, true); break;
    case 11: {
      CloseAllArrows();
      ResetMergeHighlight();
      Show("mergeHandUI", false);
      ShowBubbleSpeech(BubbleType::Tap);
      Show("usefulButton", true);
      LogTutorialStep(211);
      // Eight summons less seven merges leave one unit, so the front of the list is the final
      // merged defender.
      const auto units = BoardUnits();
      if (!units.empty()) HighlightSpecificGrid(SlotOf(units.front()));
      break;
    }
    case 12:
      HideBubbleSpeech();
      Show("enemyBoardMask", true);
      HideSpecificGrid();
      Show("maskObject", false);
      RepeatSpawn("SummonEasyEnemies", 0, 0.5f);
      Seq().AppendInterval(8.5f).AppendCallback([this] { StopSpawning(); });
      // Waits until an enemy has covered at least 0.9 of its way, then points at the coming loss
      // of a life for 3.5 seconds. With no targets object the condition is never met and the
      // sub-state stays.
      RepeatCheck(0.1f, [this] {
        auto* targets = match_.scene ? match_.scene->targets() : nullptr;
        if (!targets || targets->GetEnemyCompletionPercentage(0) < 0.9f) return;
        Show("enemyBoardMask", false);
        SetLoseHealthMaskingPanel(true);
        // Needed before the delayed call: a check that kept running would queue another NextState
        // every 0.1 seconds.
        StopCheck();
        After(3.5f, [this] {
          SetLoseHealthMaskingPanel(false);
          NextState();
        });
      });
      break;
    case 13:
      LogTutorialStep(212);
      ShowBubbleSpeech(BubbleType::Tap);
      SetHealthMaskingPanel(true);
      Show("usefulButton", true);
      break;
    case 14:
      // A pass-through sub-state: it empties the board and moves on in the same call, so the three
      // summons of sub-state 15 find their slots 6, 7 and 8 free.
      ClearCurrenStepBoard();
      NextState();
      break;
    case 15:
      isTutorialMergeEnabled_ = false;
      LogTutorialStep(213);
      ResetManaAndSummonCost(1000, false);
      Show("enemyBoardMask", false);
      SetSummonMaskingPanel(true);
      ShowBubbleSpeech(BubbleType::Normal);
      SetSummonButton(true);
      Show("summonTutorialHand", true);
      break;
    case 16:
      LogTutorialStep(214);
      ShowBubbleSpeech(BubbleType::Normal);
      SetPlaying(true);
      SetSummonButton(false);
      Show("summonTutorialHand", false);
      RepeatSpawn("SummonEasyEnemies", 0, 0.5f);
      Seq().AppendInterval(6.5f).AppendCallback([this] { StopSpawning(); });
      RepeatCheck(0.1f, [this] { CheckWaveEnd(); });
      break;
    case 17:
      HideBubbleSpeech();
      StepCompletedBanner(LocalizedStringEnum::TUTOSTEP2);
      break;
    default:
      break;
  }
}

// The third summon ends sub-state 0, an empty enemy list ends 1 and 4 after a second's delay, taps
// end 2 and 5, and the power-up button ends 3.
void TutorialManager::ThirdTutorialStep() {
  switch (stateCounter_) {
    case 0:
      StepBeginning(0.5f, 1.0f, LocalizedStringEnum::TUTOSTEP3, [this] {
        Show("fullBoardMask", false);
        for (const char* p : {"upgrade1PowerUp", "upgrade3PowerUp", "upgrade4PowerUp", "upgrade5PowerUp",
                              "specificPowerUp"}) {
          view_->Grey(p, false);
        }
        if (match_.manager) match_.manager->RefillHealth(0);
        ResetManaAndSummonCost(100, true);
        Show("enemyBoardMask", false);
        SetSummonMaskingPanel(true);
        ShowBubbleSpeech(BubbleType::Normal);
        SetSummonButton(true);
        LogTutorialStep(300);
        Show("summonTutorialHand", true);
      });
      break;
    case 1:
      HideBubbleSpeech();
      SetSummonButton(false);
      Show("summonTutorialHand", false);
      // The first delay is 0 so that an enemy is out before the first check at 0.1 seconds. With a
      // first delay of 0.5 the check would find an empty list and end the wave before it began.
      RepeatSpawn("SummonSecondBatchOfEnemies", 0, 0.5f);
      Seq().AppendInterval(3.5f).AppendCallback([this] { StopSpawning(); });
      RepeatCheck(0.1f, [this] { CheckStateEnemyCount(1.0f); });
      break;
    case 2:
      HideBubbleSpeech();
      LogTutorialStep(301);
      Show("enemyBoardMask", false);
      Show("fullBoardMask", true);
      Show("usefulButton", true);
      ResetManaAndSummonCost(100, true);
      ShowBubbleSpeech(BubbleType::Tap);
      break;
    case 3:
      Show("enemyBoardMask", false);
      view_->Grey("specificPowerUp", false);
      // The permission is kept both here and in the match manager. Sub-state 4 clears the two
      // together, so change them as a pair.
      isTutorialUpgradeEnabled_ = true;
      if (match_.manager) match_.manager->isTutorialUpgradeEnabled = true;
      view_->Enable("specificUpgradeButton", true);
      ShowBubbleSpeech(BubbleType::Normal);
      SetUpgradeMaskingPanel(true);
      Show("upgradeTutorialHand", true);
      LogTutorialStep(302);
      break;
    case 4:
      HideBubbleSpeech();
      SetUpgradeMaskingPanel(false);
      Show("enemyBoardMask", true);
      isTutorialUpgradeEnabled_ = false;
      if (match_.manager) match_.manager->isTutorialUpgradeEnabled = false;
      Show("upgradeTutorialHand", false);
      SetSummonButton(false);
      Show("summonTutorialHand", false);
      RepeatSpawn("SummonFirstBatchOfEnemies", 0, 0.5f);
      Seq().AppendInterval(3.0f).AppendCallback([this] { StopSpawning(); });
      RepeatCheck(0.1f, [this] { CheckStateEnemyCount(1.0f); });
      break;
    case 5:
      LogTutorialStep(303);
      Show("enemyBoardMask", false);
      Show("fullBoardMask", true);
      Show("usefulButton", true);
      ShowBubbleSpeech(BubbleType::Tap);
      break;
    case 6:
      HideBubbleSpeech();
      StepCompletedBanner(LocalizedStringEnum::TUTOSTEP3);
      break;
    default:
      break;
  }
}

// The fourth summon ends sub-state 0, a tap ends 1, and the hero spell ends 4. Sub-states 2, 3, 5
// and 6 run on timers, and 7 is the end of the script: the step counter stays at 3 and no
// completed banner follows.
void TutorialManager::FourthTutorialStep() {
  switch (stateCounter_) {
    case 0:
      StepBeginning(0.5f, 1.0f, LocalizedStringEnum::TUTOSTEP4, [this] {
        Show("fullBoardMask", false);
        if (match_.manager) match_.manager->TutorialReducePowerUpLevel();
        Show("enemyBoardMask", false);
        if (match_.manager) match_.manager->RefillHealth(0);
        ResetManaAndSummonCost(100, true);
        view_->Enable("summonButton", true);
        SetSummonMaskingPanel(true);
        LogTutorialStep(400);
        view_->Enable("summonPanelButton", true);
        Show("summonTutorialHand", true);
        ShowBubbleSpeech(BubbleType::Normal);
      });
      break;
    case 1:
      HideBubbleSpeech();
      view_->isTutoManaPrevention = false;
      Show("summonTutorialHand", false);
      SetSummonButton(true);
      RepeatSpawn("SummonFirstBatchOfEnemiesEasy", 0, 0.5f);
      // The check starts after spawning has stopped, so a short gap between two enemies cannot be
      // taken for the end of the wave.
      Seq().AppendInterval(2.5f).AppendCallback([this] {
        StopSpawning();
        RepeatCheck(1.0f, [this] {
          if (!CheckEnemyListEmpty()) return;
          LogTutorialStep(401);
          ShowBubbleSpeech(BubbleType::Video);
          view_->video = "tuto2:DefeatedMonsters";
          Show("fullBoardMask", true);
          Show("usefulButton", true);
          StopCheck();
        });
      });
      break;
    case 2:
      HideBubbleSpeech();
      view_->video.clear();
      SetSummonButton(true);
      view_->firstMatchTutorialManaChangeRelease = true;
      mergeUnitList_.clear();
      Show("enemyBoardMask", false);
      if (match_.bot) {
        // The start comes first: it does nothing when the bot runs already,
        // and a bot not yet running would otherwise never start.
        match_.bot->StartBotGameplay(false);
        match_.bot->isBotStarted = true;
        match_.bot->isBotReadyToSummon = true;
      }
      // Lifts the grey that Start laid over the opponent's side.
      for (const char* p : kOpponentPanels) view_->Grey(p, false);
      view_->Grey("opponentHeroMaterial", false);
      Show("botNamePanel", true);
      Seq().AppendInterval(1.0f).AppendCallback([this] {
        RepeatSpawn("SummonFourthStepEnemies", 0.5f, 0.5f);
        RepeatSpawn("BotEnemySummonRoutine", 0.5f, 0.5f);
        mergeInputEnabled_ = true;
      });
      // Counts from the end of the first interval, so sub-state 3 comes 10 seconds after this one
      // began.
      Seq().AppendInterval(9.0f).AppendCallback([this] {
        HideBubbleSpeech();
        NextState();
      });
      break;
    case 3:
      StopSpawning();
      SetHeroMaskingPanel(true);
      ResetManaAndSummonCost(60, false);
      SetPlaying(false);
      ShowBubbleSpeech(BubbleType::Normal);
      Freeze(0, true);
      Freeze(1, true);
      After(3.5f, [this] {
        SetHeroMaskingPanel(false);
        HideBubbleSpeech();
        Freeze(0, false);
        Freeze(1, false);
        SetPlaying(true);
        NextState();
      });
      break;
    case 4:
      // After 6 seconds of play everything halts and the spell button opens. No timer follows: the
      // match stays paused until HeroSpellClicked moves on.
      Seq().AppendInterval(6.0f).AppendCallback([this] {
        view_->Grey("userHeroSpellMaterial", false);
        ++view_->heroCountdownRefills;
        view_->Enable("heroSpellButton", true);
        Freeze(0, true);
        Freeze(1, true);
        StopSpawning();
        SetPlaying(false);
        ShowBubbleSpeech(BubbleType::Normal);
        SetHeroMaskingPanel(true);
        ResetManaAndSummonCost(240, false);
        Show("heroSpellTutorialHand", true);
        SetUpgradeButtons(false);
      });
      break;
    case 5:
      SetUpgradeButtons(true);
      Freeze(0, false);
      Freeze(1, false);
      Show("heroSpellTutorialHand", false);
      SetHeroMaskingPanel(false);
      view_->Grey("userHeroSpellMaterial", true);
      RepeatSpawn("BotEnemySummonRoutine", 0.5f, 0.5f);
      RepeatSpawn("SummonFourthStepEnemies", 0.5f, 0.5f);
      // Play goes on for 3 seconds, pauses with the bubble for 3 more, then sub-state 6 resumes
      // it. The two spawn routines started above are not stopped until sub-state 7.
      Seq().AppendInterval(3.0f).AppendCallback([this] {
        SetPlaying(false);
        ShowBubbleSpeech(BubbleType::Normal);
        Show("fullBoardMask", true);
        Freeze(0, true);
        Freeze(1, true);
        SetUpgradeButtons(false);
      });
      Seq().AppendInterval(3.0f).AppendCallback([this] {
        SetUpgradeButtons(true);
        Show("fullBoardMask", false);
        HideBubbleSpeech();
        NextState();
      });
      break;
    case 6:
      SetPlaying(true);
      Freeze(0, false);
      Freeze(1, false);
      Seq().AppendInterval(3.5f).AppendCallback([this] { NextState(); });
      break;
    case 7:
      StopSpawning();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- buttons

void TutorialManager::SummonTutorialUnit() {
  // The tutorial's summon button. The refusals come before the count is raised, so a refused press
  // does not use up a scripted summon or reach a milestone.
  flow::BaseGameManager* m = match_.manager;
  if (!m) return;
  // Only the first summon of a step requires a running match. Later ones must pass while the
  // tutorial has paused play, as for summons 4 and 5 of step 0.
  if (tutorialSummonCount_ == 0 && !m->IsPlaying.Get()) {
    view_->RefuseSummon(SummonRefusal::NotNow);
    return;
  }
  // Reported before the mana and board checks, so presses refused by those are reported too.
  Funnel(56);
  if (m->PlayerMana.size() < 2 || m->PlayerSummonCost.size() < 2) return;
  if (m->PlayerMana[0] < m->PlayerSummonCost[0]) {
    view_->RefuseSummon(SummonRefusal::NotEnoughMana);
    return;
  }
  if (!match_.scene || match_.scene->unitManager(0).IsBoardFull()) {
    view_->RefuseSummon(SummonRefusal::BoardFull);
    return;
  }
  // n counts from 1, so grid entry n - 1 belongs to it. In step 0, n = 4 gives entry 3: kind 3 at
  // level 2 on slot 5.
  const int n = ++tutorialSummonCount_;
  if (currentTutorialStep_ <= 2) {
    // The milestone is handled before the unit is placed, so a new sub-state is already set up
    // when the unit arrives. In step 1, summon 2 enters sub-state 1 while slot 8 is still empty,
    // which is why MergeProcess postpones its search.
    if (currentTutorialStep_ == 0) FirstStepSummon(n);
    else if (currentTutorialStep_ == 1) SecondStepSummon(n);
    else ThirdStepSummon(n);
    const TutorialStateContainer* c = GetCurrentTutorialStateContainer();
    // A summon beyond the script is logged and places nothing; step 0 has five entries, so n = 6
    // would end here.
    if (!c || n > static_cast<int>(c->gridSlotContainers.size())) {
      platform::log::Warn("tutorial: step {} has no summon entry {}; the summon is skipped", currentTutorialStep_, n);
    } else {
      const TutorialGridSlotContainer& e = c->gridSlotContainers[static_cast<size_t>(n - 1)];
      m->SummonUserTutoUpdateGrid(0, 0, e.unitName, e.unitSummonGrid, e.unitLevel);
    }
  } else if (currentTutorialStep_ == 3) {
    // Step 3 has no grid entries: the kind is drawn at random, and the fourth summon starts the
    // battle.
    if (n == 4) NextState();
    m->SummonTutoUpdate(0, 0, runtime().random().Range(0, 5));
  }
  ++view_->summonPulses;
}

// With milestones 1, 3 and 5, summons 2 and 4 change no sub-state. The count alone decides and
// stateCounter_ is not compared, so the summon button has to be off in the sub-states between, or
// the two counters would drift apart.
void TutorialManager::FirstStepSummon(int n) {
  const TutorialStateContainer* c = GetCurrentTutorialStateContainer();
  if (!c || c->summonMilestones.size() < 3) {
    platform::log::Warn("tutorial: step 0 has fewer than three summon milestones");
    return;
  }
  const auto& m = c->summonMilestones;
  if (n == m[0]) {
    NextState();
  } else if (n == m[1]) {
    HideBubbleSpeech();
    view_->Enable("summonButton", false);
    NextState();
  } else if (n == m[2]) {
    HideBubbleSpeech();
    NextState();
  }
}

// With milestones 2, 8 and 11 the moves are from sub-state 0 to 1, 4 to 5 and 15 to 16. As in step
// 0, this holds because the button is disabled in between.
void TutorialManager::SecondStepSummon(int n) {
  const TutorialStateContainer* c = GetCurrentTutorialStateContainer();
  if (!c || c->summonMilestones.size() < 3) {
    platform::log::Warn("tutorial: step 1 has fewer than three summon milestones");
    return;
  }
  const auto& m = c->summonMilestones;
  if (n == m[0]) {
    Show("enemyBoardMask", true);
    NextState();
  } else if (n == m[1] || n == m[2]) {
    HideBubbleSpeech();
    view_->Enable("summonButton", false);
    NextState();
  }
}

void TutorialManager::ThirdStepSummon(int n) {
  const TutorialStateContainer* c = GetCurrentTutorialStateContainer();
  if (!c || c->summonMilestones.empty()) {
    platform::log::Warn("tutorial: step 2 has no summon milestone");
    return;
  }
  if (n == c->summonMilestones[0]) NextState();
}

// Changes the display during the sub-states that ask for a summon and does not advance the
// tutorial; NextStepButton does that for the tap sub-states.
void TutorialManager::UsefulButton() {
  const int s = stateCounter_;
  switch (currentTutorialStep_) {
    case 0:
      if (s == 2 || s == 5) {
        Show("enemyBoardMask", true);
        SetSummonMaskingPanel(false);
        Show("usefulButton", false);
      }
      break;
    case 1:
      if (s == 4) {
        Show("enemyBoardMask", true);
        SetSummonMaskingPanel(false);
        Show("usefulButton", false);
      } else if (s == 15) {
        SetSummonMaskingPanel(false);
        Show("enemyBoardMask", true);
      }
      break;
    case 2:
      if (s == 0) {
        SetSummonMaskingPanel(false);
        Show("usefulButton", false);
        Show("enemyBoardMask", true);
      }
      break;
    case 3:
      if (s == 0) SetSummonMaskingPanel(false);
      break;
    default:
      break;
  }
}

// Lists the sub-states that wait for a tap and clears what each of them had put up. A tap in
// another sub-state leaves acts false and is ignored.
void TutorialManager::NextStepButton() {
  const int step = currentTutorialStep_, s = stateCounter_;
  bool acts = false;
  if (step == 0 && s == 3) {
    HideBubbleSpeech();
    SetManaMaskingPanel(false);
    acts = true;
  } else if (step == 1 && (s == 2 || s == 3 || s == 11)) {
    acts = true;
  } else if (step == 1 && s == 13) {
    SetHealthMaskingPanel(false);
    acts = true;
  } else if ((step == 2 && (s == 2 || s == 5)) || (step == 3 && s == 1)) {
    Show("fullBoardMask", false);
    acts = true;
  }
  if (!acts) return;
  // Hidden before NextState because the next sub-state may show it again: step 1 goes from
  // sub-state 2 to 3, and both need the button.
  Show("usefulButton", false);
  NextState();
}

// Leaves step 0 sub-state 1. Only the mana highlight is removed here, since sub-state 2 at once
// uses the shared mask for the summon highlight.
void TutorialManager::StartTutorial() {
  Show("highlightManaObjectUI", false);
  NextState();
  Show("tutorialStartButton", false);
  Funnel(55);
}

// Leaves step 2 sub-state 3. Disabling the button keeps a second press from skipping a sub-state.
void TutorialManager::FireDragonUpgradeClicked() {
  ++upgradeCount_;
  view_->Grey("specificPowerUp", true);
  view_->Enable("specificUpgradeButton", false);
  NextState();
  Funnel(57);
}

void TutorialManager::HeroSpellClicked() {
  // Sub-state 4 is the one that waits for the spell. Play is resumed here because sub-state 5
  // unfreezes the enemies but does not set IsPlaying.
  if (stateCounter_ == 4) {
    HideBubbleSpeech();
    SetPlaying(true);
    LogTutorialStep(402);
    NextState();
    Funnel(58);
  } else {
    view_->Grey("userHeroSpellMaterial", true);
  }
}

// Does the work of NextState and also counts the finished merge.
void TutorialManager::ProceedToNextMerge() {
  ++currentMergeStep_;
  ++stateCounter_;
  TutorialState();
}

// The pointer leads into script_ and is null when the script has no entry for the current step, so
// callers test it.
const TutorialStateContainer* TutorialManager::GetCurrentTutorialStateContainer() const {
  const auto& c = script_.tutorialStateContainer;
  if (currentTutorialStep_ < 0 || currentTutorialStep_ >= static_cast<int>(c.size())) return nullptr;
  return &c[static_cast<size_t>(currentTutorialStep_)];
}

// ---------------------------------------------------------------- bubbles and match forms

const TextContainer* TutorialManager::GetCurrentTextContainer() const {
  // The first entry with the current sub-state wins. Sub-states need no entry if they show no
  // bubble: step 1 sub-states 6 to 10 leave the text of sub-state 5 standing.
  const auto& t = script_.tutorialTextContainer;
  if (currentTutorialStep_ < 0 || currentTutorialStep_ >= static_cast<int>(t.size())) return nullptr;
  for (const TextContainer& e : t[static_cast<size_t>(currentTutorialStep_)].textContainers)
    if (e.stateIndex == stateCounter_) return &e;
  return nullptr;
}

void TutorialManager::ShowBubbleSpeech(BubbleType type) {
  if (type != BubbleType::Normal && type != BubbleType::Video && type != BubbleType::Tap)
    throw std::out_of_range("bubbleType");
  // Clears the other bubble kinds so that one shows at a time. It also hides the hero thumbnail,
  // which is why that is shown again right after.
  HideBubbleSpeech();
  Show("heroThumbnail", true);
  const TextContainer* entry = GetCurrentTextContainer();
  // A missing text gives an empty bubble and a warning, so the words of an earlier sub-state do
  // not linger.
  if (!entry) {
    platform::log::Warn("tutorial: no text for step {} sub-state {}", currentTutorialStep_, stateCounter_);
    view_->bubbleText.clear();
  } else {
    view_->bubbleText =
        core::LocalizationManager::GetTextWithKeyWithDefault(entry->localizedStringEnum, entry->defaultText);
  }
  view_->bubbleType = type;
  switch (type) {
    case BubbleType::Tap: Show("tapAnywhereBubbleSpeech", true); break;
    case BubbleType::Video: Show("videoBubbleSpeech", true); break;
    case BubbleType::Normal: Show("speechBubbleObject", true); break;
  }
}

void TutorialManager::HideBubbleSpeech() {
  for (const char* b : {"speechBubbleObject", "videoBubbleSpeech", "tapAnywhereBubbleSpeech", "heroThumbnail"})
    Show(b, false);
}

// Without the reset, the summon cost stays where the player's earlier summons took it.
void TutorialManager::ResetManaAndSummonCost(int mana, bool resetSummonCost) {
  if (!match_.manager) return;
  if (resetSummonCost) match_.manager->ResetPlayerSummonCost(0);
  match_.manager->TutorialUpdateMana(0, mana);
}

void TutorialManager::SetPlaying(bool playing) {
  if (match_.manager) match_.manager->IsPlaying = playing;
}

void TutorialManager::Freeze(int player, bool frozen) {
  auto* targets = match_.scene ? match_.scene->targets() : nullptr;
  if (!targets) return;
  if (frozen) targets->FreezeEnemies(player, 1000.0f);
  else targets->UnFreezeEnemies(player);
}

std::vector<units::Unit*> TutorialManager::BoardUnits() const {
  if (!match_.scene) return {};
  return match_.scene->unitManager(0).board().GetActiveUnits();
}

// -1 stands for no slot, as in HighlightUpgradeUnit.
int TutorialManager::SlotOf(const units::Unit* unit) const { return unit ? unit->TowerIndex() : -1; }

void TutorialManager::ClearCurrenStepBoard() {
  if (!match_.manager) return;
  // BoardUnits returns its own vector, so deactivating units does not disturb the loop.
  for (units::Unit* u : BoardUnits()) match_.manager->DeactiveTutorialUnits(0, *u);
}

// ---------------------------------------------------------------- merges and highlights

void TutorialManager::MergeProcess(int index, float delay, bool orderByDescending) {
  // Input is off and the old hand, arrow and highlights are cleared until the new pair has been
  // searched. Even a delay of 0 goes through After, which lets the summon that triggered this
  // sub-state place its unit first; a search made here would miss it.
  mergeInputEnabled_ = false;
  ResetMergeHighlight();
  Show("mergeHandUI", false);
  CloseAllArrows();
  After(delay, [this, index, orderByDescending] {
    mergeInputEnabled_ = true;
    FindMergeableUnits(index, orderByDescending);
    AnimateTutorialHand();
  });
}

// Takes the first two units that share model and merge level, where the first has the wanted
// index. No match leaves the list empty, which AnimateTutorialHand reports.
void TutorialManager::FindMergeableUnits(int unitIndex, bool orderByDescending) {
  mergeUnitList_.clear();
  std::vector<units::Unit*> list = BoardUnits();
  if (list.empty()) return;
  if (orderByDescending) {
    std::stable_sort(list.begin(), list.end(),
                     [](const units::Unit* a, const units::Unit* b) { return a->TowerIndex() > b->TowerIndex(); });
  }
  for (size_t i = 0; i < list.size(); ++i) {
    units::Unit* a = list[i];
    if (a->Index() != unitIndex) continue;
    // Starting after i keeps a unit from pairing with itself and looks at each pair once.
    for (size_t j = i + 1; j < list.size(); ++j) {
      units::Unit* b = list[j];
      if (b->model.id != a->model.id || b->MergeLevel() != a->MergeLevel()) continue;
      // The first entry is the unit to drag and the second its target. With the default 0 the
      // later unit in the list is dragged onto the earlier one: units found on slots 6 and then 8
      // give the drag 8 to 6, the script's first path.
      const int k = script_.mergeIndexCount;
      if (k == 0 || k == 3 || k == 4 || k == 5) mergeUnitList_ = {b, a};
      else mergeUnitList_ = {a, b};
      return;
    }
  }
}

void TutorialManager::AnimateTutorialHand() {
  if (mergeUnitList_.size() < 2) {
    platform::log::Warn("tutorial: no pair to merge in step {} sub-state {}; no hand", currentTutorialStep_,
                        stateCounter_);
    return;
  }
  // The highlights follow the pair found on the board, while the hand follows the script's path.
  // The grid entries, the merge order and mergeArrowPoints must therefore agree, or the hand would
  // point elsewhere than the highlights.
  view_->highlightSlots[0] = SlotOf(mergeUnitList_[0]);
  view_->highlightSlots[1] = SlotOf(mergeUnitList_[1]);
  Show("mergeHighlightFirstPos", true);
  Show("mergeHighlightSecondPos", true);
  Show("maskObject", true);
  // The counter moves on just when a pair was found, since a missing pair returns earlier.
  const int arrow = mergeArrowCounter_++;
  // Both limits are tested, so a script may hold fewer paths than mergeArrowCount says.
  if (arrow >= script_.mergeArrowCount || arrow >= static_cast<int>(script_.mergeArrowPoints.size())) {
    platform::log::Warn("tutorial: no merge arrow {}; no hand", arrow);
    return;
  }
  view_->mergeArrow = arrow;
  const MergeArrowPoints& path = script_.mergeArrowPoints[static_cast<size_t>(arrow)];
  view_->handPath = {path.firstPoint, path.secondPoint};
  Show("mergeHandUI", true);
}

void TutorialManager::HighlightUpgradeUnit() {
  std::vector<units::Unit*> found;
  for (units::Unit* u : BoardUnits())
    if (u->Index() == HIGHLIGHTED_UNIT_INDEX) found.push_back(u);
  if (found.size() < 3) platform::log::Warn("tutorial: {} units to highlight for the power-up, not 3", found.size());
  // Fills exactly three slots: further units are ignored and missing ones become -1.
  for (size_t i = 0; i < 3; ++i) view_->highlightSlots[i] = i < found.size() ? SlotOf(found[i]) : -1;
  Show("mergeHighlightFirstPos", true);
  Show("mergeHighlightSecondPos", true);
  Show("mergeHighlightThirdPos", true);
  Show("maskObject", true);
}

void TutorialManager::HighlightSpecificGrid(int slot) {
  view_->highlightSlots[0] = slot;
  Show("mergeHighlightFirstPos", true);
  Show("maskObject", true);
}

void TutorialManager::HideSpecificGrid() {
  Show("mergeHighlightFirstPos", false);
  Show("maskObject", false);
}

// Leaves the mask and the third highlight alone; HideGridHighlightObjects clears those too.
void TutorialManager::ResetMergeHighlight() {
  Show("mergeHighlightFirstPos", false);
  Show("mergeHighlightSecondPos", false);
}

void TutorialManager::HideGridHighlightObjects() {
  Show("mergeHighlightFirstPos", false);
  Show("mergeHighlightSecondPos", false);
  Show("mergeHighlightThirdPos", false);
  Show("maskObject", false);
}

void TutorialManager::CloseAllArrows() { view_->mergeArrow = -1; }

// ---------------------------------------------------------------- waves and spawns

bool TutorialManager::CheckEnemyListEmpty() const {
  // No scene or no targets object counts as an empty list, so the wave checks pass instead of
  // waiting forever.
  auto* targets = match_.scene ? match_.scene->targets() : nullptr;
  return !targets || !targets->TargetExist(0);
}

// Does not stop the timer, unlike CheckStateEnemyCount. It is used where the step's last sub-state
// comes next, so the further advances fall into default cases until StepCompleted.
void TutorialManager::CheckWaveEnd() {
  if (CheckEnemyListEmpty()) NextState();
}

void TutorialManager::CheckStateEnemyCount(float delay) {
  if (!CheckEnemyListEmpty()) return;
  // Must come before the delayed call. With a check every 0.1 seconds and a delay of 1 second,
  // about ten NextState calls would otherwise be queued.
  StopCheck();
  After(delay, [this] { NextState(); });
}

void TutorialManager::RepeatCheck(float period, std::function<void()> check) {
  // One check exists at a time: starting a new one replaces the old. It repeats until it is
  // replaced or StopCheck is called, and its first run comes after one full period.
  checkWaveEndTween_.Kill();
  checkWaveEndTween_ = runtime().tweens().DelayedCall(period, std::move(check)).SetLoops(-1).SetTarget(&gameObject());
}

void TutorialManager::StopCheck() { checkWaveEndTween_.Kill(); }

void TutorialManager::RepeatSpawn(const std::string& routine, float first, float period) {
  // The callback keeps its own copy of the name, because it runs long after the caller's string is
  // gone.
  InvokeRepeating(routine, first, period, [this, routine] { Spawn(routine); });
}

// Names no routine, so it ends both of the spawn routines that step 3 runs side by side.
void TutorialManager::StopSpawning() { CancelInvoke(); }

void TutorialManager::Spawn(const std::string& routine) {
  enemies::Spawner* spawner = match_.scene ? match_.scene->spawner() : nullptr;
  if (!spawner) return;
  // A name that is not in the table spawns nothing and gives no warning, so a new wave needs its
  // entry in kRoutines.
  for (const SpawnRoutine& r : kRoutines) {
    if (routine != r.name) continue;
    spawner->SpawnMobForTutorial(r.player, r.health, r.manaGainFactor, r.speedFactor, true, false, 0);
    return;
  }
}

// ---------------------------------------------------------------- display groups

void TutorialManager::SetSummonMaskingPanel(bool active) {
  // The mask is shared by the panel setters below, and the last call decides it. When changing
  // panels, switch the old one off first, as step 0 sub-state 1 does with summon and then mana;
  // the other order would leave the new panel without a mask.
  Show("maskObject", active);
  Show("highlightSummonObjectUI", active);
}

void TutorialManager::SetManaMaskingPanel(bool active) {
  Show("maskObject", active);
  Show("highlightManaObjectUI", active);
}

void TutorialManager::SetHealthMaskingPanel(bool active) {
  Show("maskObject", active);
  Show("healthMaskingPanel", active);
  Show("healthHandUI", active);
}

void TutorialManager::SetHeroMaskingPanel(bool active) {
  Show("heroMaskingPanel", active);
  Show("maskObject", active);
}

void TutorialManager::SetLoseHealthMaskingPanel(bool active) {
  Show("loseHealthMaskPanel", active);
  Show("maskObject", active);
}

void TutorialManager::SetUpgradeMaskingPanel(bool active) {
  // Picks the three units on the board at the moment of the call, so the step's summons must have
  // been placed already.
  if (active) HighlightUpgradeUnit();
  else HideGridHighlightObjects();
  Show("maskObject", active);
  Show("highlightUpgradeObjectUI", active);
}

void TutorialManager::HideAllMasks() {
  // fullBoardMask is not in this list, so StepCompletedBanner sets it itself after calling this.
  for (const char* m : {"enemyBoardMask", "maskObject", "highlightManaObjectUI", "highlightSummonObjectUI",
                        "highlightUpgradeObjectUI", "healthMaskingPanel", "heroMaskingPanel", "loseHealthMaskPanel"})
    Show(m, false);
}

void TutorialManager::SetSummonButton(bool active) {
  view_->Enable("summonButton", active);
  view_->Enable("summonPanelButton", active);
}

void TutorialManager::SetUpgradeButtons(bool active) {
  // Covers the highlighted power-up button as well as the five regular ones, so step 3 can lock
  // and reopen them together around its pauses.
  view_->Enable("specificUpgradeButton", active);
  for (const char* b : kUpgradeButtons) view_->Enable(b, active);
}

}  // namespace battle::screen
