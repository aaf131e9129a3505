// The main-menu tutorial and the terms panel against recording stand-ins of
// the menu, the flow controller and analytics, on the stepped clock with a
// real settings store.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/screen/tutorial_menu.h"
#include "platform/base/settings_store.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::screen {
namespace {

// Keeps the last value set per name and appends list entries in call order, so a test can check
// both the final state and a sequence. The empty overrides accept their calls without leaving a
// trace.
struct RecordingMenu : core::MenuTutorialMenu {
  // The transparent comparator lets On look up a plain C string without building a std::string.
  // Reading shown with operator[] inserts false for a name that was never set, so a missing
  // highlight reads as hidden.
  std::map<std::string, bool, std::less<>> enabled, shown;
  bool swipe = true, menuTutorial = true;
  std::vector<core::DeckTutorialAction> deck;
  std::vector<core::TrophyRoadTutorialAction> trophyRoad;
  std::vector<std::function<void()>> battleClicks;
  // Holds the completion callback instead of running it, so the test decides when the scroll has
  // ended. A second request would replace the first.
  std::function<void()> scrolled;
  int firstClickCleared = 0, sevenDayOpened = 0;
  void SetEnabled(std::string_view c, bool on) override { enabled[std::string(c)] = on; }
  void SetShown(std::string_view o, bool on) override { shown[std::string(o)] = on; }
  void MoveTo(std::string_view, std::string_view, float) override {}
  void ShiftByHeightOf(std::string_view, std::string_view, int) override {}
  void SetText(std::string_view, const std::string&) override {}
  void SetPageSwipe(bool on) override { swipe = on; }
  void SetMenuTutorialGameplay(bool on) override { menuTutorial = on; }
  void ClearFirstClickAfterTutorial() override { ++firstClickCleared; }
  void AddBattleButtonClick(std::function<void()> f) override { battleClicks.push_back(std::move(f)); }
  void HideSideMiniIconsExceptSevenDay() override {}
  void HidePromotionOffers() override {}
  void UnlockSettingsPanel() override {}
  void ShowSeasonPassOpenButton() override {}
  void OpenSevenDayLoginIcon() override { ++sevenDayOpened; }
  void Deck(core::DeckTutorialAction a) override { deck.push_back(a); }
  void ScrollCollectionToStart(std::function<void()> done) override { scrolled = std::move(done); }
  void TrophyRoad(core::TrophyRoadTutorialAction a) override { trophyRoad.push_back(a); }
  // False covers both a control that was switched off and one that was never touched, so a
  // negative check on its own does not prove a SetEnabled call.
  bool On(const char* name) const {
    auto it = enabled.find(name);
    return it != enabled.end() && it->second;
  }
};

struct RecordingFlow : core::MenuTutorialFlow {
  bool userNameSet = false, tutorialFinished = false, beforeMaintenance = false, tutorialGameplay = false;
  int trophy = 0, matches = 0, userNamePanels = 0;
  // One mode is off while the others are on, so the unlock check can tell a button that follows
  // the configuration from one that is simply enabled with the rest.
  std::map<std::string, bool, std::less<>> modes{{"pvpActiveConfig", true}, {"coopActiveConfig", false},
                                                 {"friendlyPvpActiveConfig", true}, {"friendlyCoopActiveConfig", true}};
  std::vector<int> reported;
  bool IsUserNameSet() const override { return userNameSet; }
  bool IsTutorialFinished() const override { return tutorialFinished; }
  // Writes the field that IsTutorialFinished reads, so the manager sees its own change on a later
  // query, and a test can preset the field and then read the outcome from it.
  void SetTutorialFinished(bool f) override { tutorialFinished = f; }
  bool BeforeMaintenance() const override { return beforeMaintenance; }
  // The name has to be one of the four keys of modes, because the lookup result is dereferenced
  // directly.
  bool ModeActive(std::string_view s) const override { return modes.find(s)->second; }
  void TutorialProgressLog(int32_t phase) override { reported.push_back(phase); }
  void OpenUserNamePanel() override { ++userNamePanels; }
  void SetIsTutorialGameplay(bool on) override { tutorialGameplay = on; }
  int32_t HighestTrophy() const override { return trophy; }
  int32_t TotalMatchCount() const override { return matches; }
};

// Joins the parts of an event with a bar, so one string comparison covers name, key and value,
// including any trailing space. The EXPECT checks in LogEventNow are not fatal, so a phase is
// recorded even when its event name is wrong.
struct RecordingAnalytics : core::MenuTutorialAnalytics {
  std::vector<int> phases;
  std::vector<std::string> attribution, logs;
  void LogEventNow(const std::string& e, const std::string& p, int32_t v) override {
    EXPECT_EQ(e, "tutorial_phase_2");
    EXPECT_EQ(p, "phase");
    phases.push_back(v);
  }
  void Attribution(const std::string& e, const std::string& k, const std::string& v) override {
    attribution.push_back(e + "|" + k + "|" + v);
  }
  void MobileLog(const std::string& e, const std::string& k, const std::string& v) override {
    logs.push_back(e + "|" + k + "|" + v);
  }
};

class MenuTutorialTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep parallel runs and different tests out of the
  // same folder. The directory has to exist before Open builds a runtime over it.
  MenuTutorialTest()
      : folder(std::filesystem::temp_directory_path() /
               ("mtd-menu-tutorial-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::create_directories(folder);
    Open();
  }
  // The scope refers to the runtime and so goes first; the folder is removed when no runtime is
  // left over it. The recorders are members and are still alive during this body, which matters
  // because components were given their addresses.
  ~MenuTutorialTest() override {
    scope.reset();
    runtime.reset();
    std::filesystem::remove_all(folder);
  }
  // A new Runtime (an app start) over the same data folder.
  void Open() {
    // Releasing the old pair first means two runtimes never exist over the same folder. Assigning
    // the new runtime directly would construct it before the old one was destroyed.
    scope.reset();
    runtime.reset();
    platform::engine::RuntimeOptions o;
    o.dataPath = folder;
    runtime = std::make_unique<platform::engine::Runtime>(o);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
  }
  // The component receives the addresses of the fixture's recorders, so a test may change their
  // contents before or after creation. The returned reference must not be used once its game
  // object is destroyed or Open has replaced the runtime.
  MainMenuTutorialManager& Create() {
    return *platform::engine::GameObject::Create("MainMenuTutorialManager")
                ->AddComponent<MainMenuTutorialManager>(&menu, &flow, &analytics);
  }
  // Advances the clock in steps of 0.05 and rounds a partial step up: Wait(0.1f) makes two steps,
  // Wait(0.12f) three. Zero or a negative time makes none.
  void Wait(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) runtime->Step(0.05f);
  }
  // Asks the current runtime on each call, since a reference kept across Open would point into the
  // destroyed one.
  platform::SettingsStore& Settings() { return runtime->settings(); }

  std::filesystem::path folder;
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  RecordingMenu menu;
  RecordingFlow flow;
  RecordingAnalytics analytics;
};

TEST_F(MenuTutorialTest, CreationPicksTheSequenceFromKeysTrophiesAndMatches) {
  // The first seven values after the name are the input, stored keys and flow state; the last four
  // are what creation has to leave behind.
  struct Case {
    const char* name;
    bool archer, nameSetFlow, finished, secondKey, nameKey;
    int trophy, matches;
    int counter;
    bool trophyTutorial, nameTutorial, finishedAfter;
  };
  // Neighbouring rows pin the limits: 49 trophies start nothing and 50 start the trophy road, 2
  // matches start nothing and 3 ask for a name. Other rows show that a stored key, or an
  // unfinished tutorial, holds a sequence back although its limit is reached.
  const Case cases[] = {
      {"fresh", false, false, false, false, false, 0, 0, 0, false, false, false},
      {"archer claimed", true, false, false, false, false, 0, 0, 11, false, false, false},
      {"name set", false, true, false, false, false, 0, 5, 15, false, false, true},
      {"49 trophies", false, false, true, false, false, 49, 0, 0, false, false, true},
      {"50 trophies", false, false, true, false, false, 50, 0, 15, true, false, true},
      {"50, road done", false, false, true, true, false, 50, 0, 0, false, false, true},
      {"50, not finished", false, false, false, false, false, 50, 0, 0, false, false, false},
      {"3 matches", false, false, true, false, false, 0, 3, 0, false, true, true},
      {"2 matches", false, false, true, false, false, 0, 2, 0, false, false, true},
      {"3 matches, name key", false, false, true, false, true, 0, 3, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one runtime and one store, so keys written by the previous row must go before
    // this row sets its own.
    Settings().DeleteAll();
    if (c.archer) Settings().SetInt(MainMenuTutorialManager::TUTORIAL_ARCHER_CLAIMED, 1);
    if (c.secondKey) Settings().SetInt(MainMenuTutorialManager::SECOND_TUTORIAL_FINISHED, 1);
    if (c.nameKey) Settings().SetInt(MainMenuTutorialManager::IS_USER_NAME_SET, 1);
    // Assigns into the same object rather than making a new one, so the address handed to the
    // manager stays that of the fixture's member.
    flow = RecordingFlow{};
    flow.userNameSet = c.nameSetFlow;
    flow.tutorialFinished = c.finished;
    flow.trophy = c.trophy;
    flow.matches = c.matches;
    MainMenuTutorialManager& m = Create();
    EXPECT_EQ(m.newStateCounter, c.counter);
    EXPECT_EQ(m.trophyTutorialStarted, c.trophyTutorial);
    EXPECT_EQ(m.usernameTutorialStarted, c.nameTutorial);
    EXPECT_EQ(flow.userNamePanels, c.nameTutorial ? 1 : 0);
    EXPECT_EQ(flow.tutorialFinished, c.finishedAfter);
    // The sequences that start keep the root object's switch on.
    EXPECT_EQ(flow.tutorialGameplay, c.trophyTutorial || c.nameTutorial);
    platform::engine::Object::Destroy(&m.gameObject());
    runtime->Step(0.05f);
  }
}

// The new-player tutorial from the deck page to the battle button, moved on
// by the menu's events as the player uses each control.
TEST_F(MenuTutorialTest, NewPlayerStepsReportTheirPhasesAndUnlockTheMenu) {
  MainMenuTutorialManager& m = Create();
  EXPECT_TRUE(m.firstClickHook);
  m.StartTutorial();
  EXPECT_FALSE(menu.swipe);
  EXPECT_FALSE(menu.On("ShopButton"));
  EXPECT_TRUE(menu.shown["NavigationighlightObject/tutorialHand"]);
  m.NextStep();  // the deck page opened: the collection scrolls back first
  // Has to be fatal, because calling an empty std::function below would throw.
  ASSERT_TRUE(menu.scrolled);
  // The step is not complete yet: the counter stays at 1 until the scroll callback runs and moves
  // it to 2.
  EXPECT_EQ(m.newStateCounter, 1);
  menu.scrolled();
  EXPECT_EQ(m.newStateCounter, 2);
  EXPECT_TRUE(menu.shown["CardHighlightObject"]);
  m.NextStep();  // the archer card
  Wait(0.6f);
  EXPECT_TRUE(menu.shown["TallCardHighlightObject"]);
  m.NextStep();  // its information panel
  Wait(0.4f);
  EXPECT_TRUE(menu.shown["UpgradeHighlightObject"]);
  m.NextStep();  // upgraded: straight on to the close highlight
  // The key is stored while the information panel is still open, so a restart from here resumes at
  // counter 11 instead of repeating the upgrade.
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::TUTORIAL_ARCHER_CLAIMED), 1);
  EXPECT_TRUE(menu.shown["CloseHighlightObject"]);
  m.NextStep();  // panel closed
  m.NextStep();  // back on the battle page
  // Six NextStep calls have been made by now, and the same six phases must have reached both
  // receivers, in order and without repeats.
  EXPECT_EQ(flow.reported, (std::vector<int>{500, 501, 502, 503, 504, 505}));
  EXPECT_EQ(analytics.phases, (std::vector<int>{500, 501, 502, 503, 504, 505}));
  EXPECT_EQ(analytics.attribution,
            (std::vector<std::string>{"tutorial_3_card_upgrade_complete|Tutorial State |card upgrade phase ",
                                      "tutorial_completed|af_content|card upgrade phase "}));
  // The key differs from the attribution one: "TutorialState " here, "Tutorial State " there. The
  // trailing spaces belong to the expected text, as the comparison is exact.
  EXPECT_EQ(analytics.logs.front(), "tutorial_3_card_upgrade_complete|TutorialState |card upgrade phase ");
  // Unlocked: the buttons, the modes by configuration, the stored key, the hand on battle.
  EXPECT_TRUE(menu.On("ShopButton"));
  EXPECT_TRUE(menu.On("PvpButton"));
  EXPECT_FALSE(menu.On("CoopButton"));
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::TUTORIAL_CHEST_CYCLE_COMPLETED), 1);
  EXPECT_FALSE(flow.tutorialGameplay);
  EXPECT_FALSE(menu.menuTutorial);
  EXPECT_TRUE(menu.shown["battleTutorialHand"]);
  // Each battle press logs 506; the counter rests at 7.
  ASSERT_EQ(menu.battleClicks.size(), 1u);
  // The handler is not used up by the first press: two presses add two entries of 506, and the
  // hand is hidden again.
  menu.battleClicks[0]();
  menu.battleClicks[0]();
  EXPECT_EQ(std::count(analytics.phases.begin(), analytics.phases.end(), 506), 2);
  EXPECT_FALSE(menu.shown["battleTutorialHand"]);
  m.NextStep();
  EXPECT_EQ(m.newStateCounter, 7);
}

// A load after the archer's power-up (stored key, counter 11) goes on with
// the panel-closing step and reaches the unlock.
TEST_F(MenuTutorialTest, AfterTheArcherPowerUpTheTutorialGoesOnInsteadOfLockingTheMenu) {
  // Must be stored before Create, because the starting counter is chosen during creation.
  Settings().SetInt(MainMenuTutorialManager::TUTORIAL_ARCHER_CLAIMED, 1);
  MainMenuTutorialManager& m = Create();
  ASSERT_EQ(m.newStateCounter, 11);
  m.StartTutorial();
  EXPECT_TRUE(menu.shown["CloseHighlightObject"]);
  m.NextStep();
  m.NextStep();
  // Phases 500 to 503 are absent, which shows that the resumed tutorial does not report the
  // finished steps a second time.
  EXPECT_EQ(flow.reported, (std::vector<int>{504, 505}));
  EXPECT_TRUE(menu.On("BattleButtonComponent"));
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::TUTORIAL_CHEST_CYCLE_COMPLETED), 1);
}

TEST_F(MenuTutorialTest, TrophyRoadWaitsForEachReleaseAndIsNotStartedAgain) {
  flow.tutorialFinished = true;
  flow.trophy = 50;
  MainMenuTutorialManager& m = Create();
  // StartTutorial is not called here: creation alone sets this sequence going, and the highlight
  // comes with the passing of time.
  Wait(1.0f);
  EXPECT_TRUE(menu.shown["TrophyHighlightObject"]);
  EXPECT_TRUE(menu.On("TrophyRoadButtonComponent"));
  EXPECT_FALSE(menu.On("ShopButton"));
  EXPECT_EQ(m.TrophyStateCounter, 0);
  m.Release();  // the trophy road opened
  Wait(0.2f);
  EXPECT_EQ(m.TrophyStateCounter, 1);
  EXPECT_EQ(menu.trophyRoad, std::vector<core::TrophyRoadTutorialAction>{core::TrophyRoadTutorialAction::TutorialStart});
  // A full second without Release must not move the counter, so progress depends on the player's
  // action and not on a timer.
  Wait(1.0f);
  EXPECT_EQ(m.TrophyStateCounter, 1);  // still waiting for the claim
  m.Release();  // a reward claimed
  Wait(0.2f);
  // One Release takes the counter from 1 to 3, so no further release is needed between the claim
  // and the end of the sequence.
  EXPECT_EQ(m.TrophyStateCounter, 3);
  // Analytics receives 507 and 508, while the flow controller is told of 508 alone.
  EXPECT_EQ(analytics.phases, (std::vector<int>{507, 508}));
  EXPECT_EQ(flow.reported, std::vector<int>{508});
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::TROPHY_REWARD_CLAIMED), 1);
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::SECOND_TUTORIAL_FINISHED), 1);
  EXPECT_TRUE(menu.On("ShopButton"));
  platform::engine::Object::Destroy(&m.gameObject());
  Wait(0.1f);
  // The flow still reports a finished tutorial and 50 trophies, so the stored key is what keeps
  // the second manager from starting again.
  EXPECT_FALSE(Create().trophyTutorialStarted);
}

// The manager is created with the menu scene, and the menu's load stops
// every running tween right after the scene is in: the tutorial's first
// step still shows its highlight instead of leaving the menu locked.
TEST_F(MenuTutorialTest, TheTrophyRoadsFirstStepOutlivesTheMenuLoadStoppingTheTweens) {
  flow.tutorialFinished = true;
  flow.trophy = 60;
  MainMenuTutorialManager& m = Create();
  // Runs before the first clock step, so a first step that depended on a tween started at creation
  // would be lost and the highlight below would never show.
  runtime->tweens().KillAll();
  Wait(1.0f);
  EXPECT_TRUE(menu.shown["TrophyHighlightObject"]);
  EXPECT_TRUE(menu.On("TrophyRoadButtonComponent"));
  m.Release();  // the trophy road opened
  Wait(0.2f);
  EXPECT_EQ(m.TrophyStateCounter, 1);
}

TEST_F(MenuTutorialTest, UserNameTutorialEndsWhenTheNameIsAccepted) {
  flow.tutorialFinished = true;
  flow.matches = 3;
  MainMenuTutorialManager& m = Create();
  ASSERT_EQ(flow.userNamePanels, 1);
  // The caller raises the counter before running the state machine, which then acts on the new
  // value and leaves it at 2.
  ++m.UsernameSetCounter;  // the flow controller accepted a name
  m.UsernameSetTutorialStateMachine();
  EXPECT_EQ(m.UsernameSetCounter, 2);
  EXPECT_EQ(flow.reported, std::vector<int>{600});
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::IS_USER_NAME_SET), 1);
  EXPECT_EQ(Settings().GetInt(MainMenuTutorialManager::TUTORIAL_CHEST_CYCLE_COMPLETED), 1);
  EXPECT_TRUE(menu.swipe);
  EXPECT_TRUE(menu.On("SettingsButton"));
  EXPECT_EQ(analytics.attribution.size(), 4u);
}

// The funnel, sound and link calls share one list, so their order relative to each other is
// checked too. The agreement goes to its own flag and does not appear in that list.
struct RecordingTermsFlow : core::TermsFlow {
  bool agreed = false;
  std::vector<std::string> calls;
  void SetEulaAgreed(bool a) override { agreed = a; }
  void FunnelStep(int32_t s) override { calls.push_back("funnel " + std::to_string(s)); }
  // std::to_string writes six decimals, so 0.2 becomes "0.200000" and the first three characters
  // give "0.2".
  void PlayMenuSound(const std::string& s, float v) override { calls.push_back(s + " " + std::to_string(v).substr(0, 3)); }
  void OpenExternalUrl(const std::string& url) override { calls.push_back("open " + url); }
};

TEST_F(MenuTutorialTest, TermsAreStoredOnceAndAskedAgainOnlyAfterTheStoreIsCleared) {
  ASSERT_TRUE(TermsAndConditions::MustAsk(*runtime));
  RecordingTermsFlow terms;
  auto* panel = platform::engine::GameObject::Create("TermsPanel")->AddComponent<TermsAndConditions>(&terms);
  panel->OpenWebSite("https://example.org/terms");
  panel->AgreeToEULA();
  EXPECT_TRUE(terms.agreed);
  EXPECT_EQ(terms.calls, (std::vector<std::string>{"open https://example.org/terms", "funnel 8", "click 0.2"}));
  EXPECT_FALSE(panel->gameObject().activeSelf());
  // Replaces the runtime over the same folder, so the answer below has to come from stored data.
  // The panel pointer belongs to the earlier runtime and is not used after this.
  Open();  // a later start
  EXPECT_FALSE(TermsAndConditions::MustAsk(*runtime));
  Settings().DeleteAll();
  EXPECT_TRUE(TermsAndConditions::MustAsk(*runtime));
  // The user-name panel's copy stores the same key and sets the same flag.
  RecordingTermsFlow second;
  // The store was just cleared, so the final check can pass only through the key written by this
  // second panel.
  platform::engine::GameObject::Create("UsernameTerms")->AddComponent<TermsAndConditions>(&second)->AgreeToEULA();
  EXPECT_TRUE(second.agreed);
  EXPECT_FALSE(TermsAndConditions::MustAsk(*runtime));
}

}  // namespace
}  // namespace battle::screen
