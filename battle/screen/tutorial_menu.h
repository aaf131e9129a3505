// The main-menu tutorial after the tutorial match: the new-player sequence
// (deck page, the archer card, its information panel, its power-up, back to
// battle), the trophy-road sequence from 50 trophies, and the user-name
// sequence from the third match. Each step locks the menu's buttons, shows a
// highlight with a hand over the control to use, and moves on when the menu
// reports that control's use. Progress is kept in the settings store and
// reported to the backend through the flow controller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/services/menu_tutorial.h"
#include "platform/engine/behaviour.h"

namespace battle::screen {

enum class HighlightShape {
  Battle = 0,
  Navigation = 1,
  Card = 2,
  TallCard = 3,
  Upgrade = 4,
  Close = 5,
  TrophyButton = 6,
  TrophyReward = 7,
  Settings = 8,
  SettingsButton = 9,
};

class MainMenuTutorialManager : public platform::engine::Behaviour, public core::MenuTutorialHold {
 public:
  // Stored keys.
  static constexpr const char* TUTORIAL_ARCHER_CLAIMED = "tutorialArcherClaimed";
  static constexpr const char* TUTORIAL_CHEST_CYCLE_COMPLETED = "tutorialChestCycleCompleted";
  static constexpr const char* SECOND_TUTORIAL_FINISHED = "secondTutorialFinished";
  static constexpr const char* TROPHY_REWARD_CLAIMED = "trophyRewardClaimed";
  static constexpr const char* IS_USER_NAME_SET = "isUserNameSet";

  MainMenuTutorialManager(core::MenuTutorialMenu* menu, core::MenuTutorialFlow* flow,
                          core::MenuTutorialAnalytics* analytics, std::vector<std::string> tutorialTexts = {});

  // The scene's manager; null when none.
  static MainMenuTutorialManager* Instance();

  void SetButtonsClickable(bool clickable, bool excludeTrophy, bool excludeSettings);
  // The menu's events: the tutorial start at the end of the menu's entry,
  // the deck and menu releases, the trophy-road and settings releases, and
  // the first match search after the tutorial (true for PvP).
  void StartTutorial();
  void NextStep();
  void Release() override { holdState = false; }
  void Lock() { holdState = true; }
  void OnFirstClickAfterTutorial(bool isPvp);
  // After the flow controller accepted a name (it raises the counter first).
  void UsernameSetTutorialStateMachine();
  void DisableTutoHandAfterFirstClick(bool isBattleButtonClick);

  // The root object's switch goes off first, then the stored flag is read.
  bool TrophyTutorialFinished();
  bool UsernameSetTutorialFinished();

  // The highlight object's name of a shape (another value: the general one).
  static std::string HighlightName(int shape);
  std::string HighlightSpecificButton(const std::string& buttonToHighlight, HighlightShape shape, bool isHandShown,
                                      bool showBubbleSpeech);
  void ShowBubbleSpeech(const std::string& text);
  void CloseBubbleSpeech();
  void HideBubbleSpeech();
  void LogTutorialStep(int phase);

  int newStateCounter = 0;
  int TrophyStateCounter = 0;
  int UsernameSetCounter = 0;
  int tutorialTextCounter = 0;
  bool holdState = false;
  bool tutorialArcherUpgraded = false;
  bool trophyTutorialStarted = false;
  bool usernameTutorialStarted = false;
  // The shown highlight's object name ("" none).
  std::string currentHighlightObject;
  // The menu's first-click hook is set.
  bool firstClickHook = false;
  // The words each step shows beside the control it highlights: opening
  // the deck page, the archer card, its information, its power-up, closing
  // its panel, going back to battle, and the trophy road. A step without
  // words shows none.
  enum StepText : size_t { OpenDeck, TapArcher, OpenInfo, PowerUp, ClosePanel, BackToBattle, OpenTrophyRoad, kStepTexts };
  std::vector<std::string> stepTexts;
  // Those words from the text table in the current language.
  static std::vector<std::string> StepTextsFromTable();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void NewTutorialStateMachine();
  void TrophyTutorialStateMachine();
  // Polls every 0.1 s while `holdState`, then runs `then`.
  void WhileHeld(std::function<void()> then);
  void Unlock();
  void EnableModeButtons();
  void SendAttribution(const std::string& event, const std::string& attributionKey, const std::string& logKey,
                       const std::string& value);
  void Report(int phase);
  void Later(float seconds, std::function<void()> fn);
  void HideCurrentHighlight();
  void ShowStepText(StepText text, const char* beside);
  void Store(const char* key);
  bool Stored(const char* key) const;

  core::MenuTutorialMenu* menu_;
  core::MenuTutorialFlow* flow_;
  core::MenuTutorialAnalytics* analytics_;
  std::vector<std::string> tutorialTexts_;
};

// The terms panel: the player accepts the licence agreement and the terms
// of use once; the acceptance is stored and not asked again.
class TermsAndConditions : public platform::engine::Behaviour {
 public:
  static constexpr const char* AGREED_KEY = "agreedToTermsAndConditions";
  explicit TermsAndConditions(core::TermsFlow* flow) : flow_(flow) {}
  // Whether the start-up still has to show the panel.
  static bool MustAsk(platform::engine::Runtime& runtime);
  void AgreeToEULA();
  void OpenWebSite(const std::string& url);

 private:
  core::TermsFlow* flow_;
};

}  // namespace battle::screen
