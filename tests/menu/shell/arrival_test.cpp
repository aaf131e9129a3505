// The arrival in the main menu: the order of the feature starts, the new
// milestone's trophy-road timeline, the rate-us prompt and the player's
// menu set-up once per menu scene.
#include <gtest/gtest.h>

#include "battle/screen/tutorial_menu.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/economy_manager.h"
#include "platform/base/settings_store.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using Gains = UIManager::MatchGains;

// Stands in for a currency animation: it logs the call and keeps the end callback without running
// it, so a fly-in lasts until a test calls the entry in `ends`.
struct RecordingFlyIn final : meta::economy::CurrencyFlyIn {
  explicit RecordingFlyIn(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void AnimateGoldAndTrophy(int32_t gold, int32_t trophy, int32_t, int32_t key, std::function<void()> onEnd,
                            bool) override {
    // The three amounts are logged as one sum, so 5 trophies and 2 keys passed in one call read
    // "trophy 7".
    log.push_back(name + " " + std::to_string(gold + trophy + key));
    ends.push_back(std::move(onEnd));
  }
  std::string name;
  // A reference to the log shared with the arrival hooks, which puts fly-ins and feature starts in
  // one sequence. The log must outlive this object.
  std::vector<std::string>& log;
  std::vector<std::function<void()>> ends;
};

// Counts how often the ad popup is bound, which shows how many times the player's menu set-up ran.
struct CountingAds final : core::AdsServices {
  int bindings = 0;
  void SetAdNotLoadedPopup(platform::engine::Ref<platform::engine::Behaviour>) override { ++bindings; }
};

// A main menu whose arrival hooks write to one log, so a test can compare the whole order of an
// arrival as a list of strings. Settings, gains and the milestone result are changed after
// construction and before Arrive().
struct ArrivalWorld {
  ArrivalWorld() {
    ui.runtime.settings().DeleteAll();  // the store is a file of the working folder
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    // Any count but 3 will do as the default, because the third match takes a shorter path through
    // the arrival.
    user->MatchWinCount = 5;
    core::Service<core::AnalyticsClient>::Provide(ui.runtime, analytics);
    economy = ui.runtime.CreateGameObject("EconomyManager")->AddComponent<meta::economy::EconomyManager>();
    economy->Bind(&core::User::Instance);
    economy->goldTrophyGainEffect = &goldFly;
    economy->TrophyTrophyGainEffect = &trophyFly;
    economy->KeyGainEffect = &keyFly;
    shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build();
    ui.driver->Step();
    auto& a = shell->arrival;
    // Hands out the address, not a copy: the shell clears the gains it has spent, and the tests
    // read what is left.
    a.gains = [this] { return &gains; };
    a.isTutorialFinished = [] { return true; };
    auto note = [this](const char* name) { return [this, name] { log.push_back(name); }; };
    a.setAvatars = note("avatars");
    a.initializeSeasonPassUI = note("season pass");
    a.calculateEpicSunday = note("epic sunday");
    a.initializeSevenDayLogin = note("seven-day");
    a.initializePassiveEvents = note("passive events");
    a.initializePromotionsUI = note("promotions");
    a.initializeMiniTournament = note("mini tournament");
    a.initializeRobustEvent = note("treasure hunt");
    // The milestone is read when the hook runs, so a test can still set it after the world is
    // built.
    a.startLastReachedMileStoneProcess = [this] {
      log.push_back("milestone check");
      return milestone;
    };
    a.initializeMiniIcons = note("mini icons");
    a.initializeRobustTutorialStatement = note("treasure-hunt tutorial");
    a.lockReturnButtons = [this](bool locked) { log.push_back(locked ? "return locked" : "return unlocked"); };
    a.moveToLastReached = note("move to last reached");
    a.showArenaProgressPopUp = [this](int32_t) { log.push_back("arena popup"); };
    // Only switching the dimmer on is logged; switching it off leaves no entry.
    a.arenaPopupDimmer = [this](bool on) {
      if (on) log.push_back("arena popup dismissible");
    };
    // A queued popup shows when the queue starts.
    shell->popups().features.openSevenDay = note("seven-day popup");
  }
  // Clears the store again so that flags such as IsRatingSet don't reach the next test. The body
  // runs before the members are destroyed, so the runtime is still there.
  ~ArrivalWorld() { ui.runtime.settings().DeleteAll(); }
  // The seven-day popup is queued before the menu is activated, so its entry in the log tells
  // whether and when the arrival started the queue.
  void Arrive(const std::string& eventMatch = {}) {
    shell->popups().AddPopupToQueue(PopUpType::SevenDay, nullptr, nullptr, -102);
    shell->Initialize();
    shell->ActivateMainMenuCanvas(eventMatch);
  }
  // The log from `from` on, up to the first `n` entries.
  std::vector<std::string> Log(size_t n) const { return {log.begin(), log.begin() + std::min(n, log.size())}; }

  mtd::test::UiWorld ui;
  core::User* user = nullptr;
  std::shared_ptr<testing::RecordingAnalytics> analytics = std::make_shared<testing::RecordingAnalytics>();
  meta::economy::EconomyManager* economy = nullptr;
  // Declared before the three fly-ins, which bind a reference to it in their constructors.
  std::vector<std::string> log;
  RecordingFlyIn goldFly{"gold", log}, trophyFly{"trophy", log}, keyFly{"key", log};
  UIManager* shell = nullptr;
  Gains gains;
  UIManager::MilestoneCheck milestone;
};

TEST(ArrivalTest, TheFeaturesStartInOrderAndTheQueueRunsWhenNoMilestoneWasReached) {
  struct Case {
    const char* name;
    int secondTutorial, matches;
    std::string eventMatch;
    std::vector<std::string> log;
    bool swipe;
  };
  // Common to every case: the gold flies in and these four features start before the paths part.
  const std::vector<std::string> head = {"gold 25", "avatars", "season pass", "epic sunday", "seven-day"};
  auto with = [&](std::vector<std::string> tail) {
    auto all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // The full path runs the queue after the key fly-in. Coming back from an event match drops only
  // the queued popup. The third match and an unfinished second tutorial skip everything from the
  // passive events to the keys, and the latter also skips the treasure-hunt tutorial.
  const Case cases[] = {
      {"second tutorial done", 1, 5, "",
       with({"passive events", "promotions", "mini tournament", "treasure hunt", "milestone check", "trophy 7",
             "key 2", "seven-day popup", "mini icons", "treasure-hunt tutorial"}),
       false},
      {"back from an event match", 1, 5, "challenge",
       with({"passive events", "promotions", "mini tournament", "treasure hunt", "milestone check", "trophy 7",
             "key 2", "mini icons", "treasure-hunt tutorial"}),
       true},
      {"third match", 1, 3, "", with({"mini icons", "treasure-hunt tutorial"}), false},
      {"second tutorial not done", 0, 5, "", with({"mini icons"}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArrivalWorld w;
    // Has to follow the world's construction, which wipes the settings.
    w.ui.runtime.settings().SetInt("secondTutorialFinished", c.secondTutorial);
    w.user->MatchWinCount = c.matches;
    w.gains = {25, 5, 2};
    // Swiping starts off, so a case that expects it on proves that the arrival itself enabled it.
    w.shell->EnableMainMenuSwipe(false);
    w.Arrive(c.eventMatch);
    EXPECT_EQ(w.log, c.log);
    EXPECT_EQ(w.shell->LastGameModeMatchIDToLink(), c.eventMatch);
    // The third match keeps swiping off; a shown popup keeps it off too.
    EXPECT_EQ(w.shell->MainMenuSwipeEnabled(), c.swipe);
    // The keys are spent only where they fly in, with the milestone check.
    EXPECT_EQ(w.gains.goldGain + w.gains.trophyGain, 0);
    EXPECT_EQ(w.gains.keyGain, c.secondTutorial == 1 && c.matches != 3 ? 0 : 2);
  }
}

// Back from the tutorial match a player arrives with the menu in tutorial
// gameplay and no name yet. With no menu tutorial in the scene nothing holds
// the strip: a swipe across the battle page (a drag through the hit test)
// moves to the next page, and so does the battle page's own switch; only a
// running menu tutorial keeps the strip still.
TEST(ArrivalTest, AfterTheTutorialMatchTheStripSwipesUnlessTheMenuTutorialRuns) {
  // The doubles are passed by pointer to the tutorial manager, so they are declared outside the
  // loop and outlive each world.
  testing::IdleTutorialMenu menu;
  testing::NewPlayerTutorialFlow flow;
  testing::SilentTutorialAnalytics tutorialAnalytics;
  for (bool tutorialRuns : {false, true}) {
    SCOPED_TRACE(tutorialRuns ? "menu tutorial runs" : "no menu tutorial");
    ArrivalWorld w;
    w.shell->arrival.isUserNameSet = [] { return false; };
    w.shell->SetTutorialGameplay(true);
    if (tutorialRuns)
      w.ui.runtime.CreateGameObject("MainMenuTutorialManager")
          ->AddComponent<battle::screen::MainMenuTutorialManager>(&menu, &flow, &tutorialAnalytics);
    w.Arrive();
    w.ui.driver->Step();
    EXPECT_EQ(w.shell->MainMenuSwipeEnabled(), !tutorialRuns);
    // A drag of 600 to the left at a constant height, enough to turn one page.
    w.ui.driver->DragAt({900, 1200}, {300, 1200});
    w.ui.driver->Step(40);
    // The strip moves left by one page width of 1080 when it turns to the next page, and stays at
    // 0 when it is held.
    EXPECT_EQ(w.shell->StripX(), tutorialRuns ? 0 : -1080);
    w.shell->SwitchToBattlePanel(true);
    w.ui.driver->Step(40);
    EXPECT_EQ(w.shell->MainMenuSwipeEnabled(), !tutorialRuns);
  }
}

// Losses are not animated: with gains of -40 and -3 the gold fly-in is still called, but with a
// total of 0.
TEST(ArrivalTest, ANegativeGoldGainFliesNothingAndRefreshesTheCounterAtOnce) {
  ArrivalWorld w;
  w.user->Gold = 125;
  w.gains = {-40, -3, 0};
  w.Arrive();
  EXPECT_EQ(w.log.front(), "gold 0");
  // The end callback was never run here, so the counter didn't wait for it. It shows the user's
  // gold as it stands, 125, without taking off the 40 again.
  EXPECT_EQ(w.ui.driver->State("MainMenuCanvas/Strip/BattlePage/Gold")->text, "125");
}

TEST(ArrivalTest, ANewMilestoneOpensTheTrophyRoadWithTheArenaPopupUpTo4300Trophies) {
  // The limit is inclusive: 4300 still gets the arena popup, 4301 is the first count without it.
  for (int32_t highest : {4300, 4301}) {
    SCOPED_TRACE(highest);
    ArrivalWorld w;
    w.ui.runtime.settings().SetInt("secondTutorialFinished", 1);
    w.user->HighestTrophy = highest;
    w.milestone = {true, true};
    w.gains = {0, 30, 0};
    w.Arrive();
    // The menu stays locked until the trophy fly-in ends; the queue waits.
    EXPECT_FALSE(w.shell->MainMenuSwipeEnabled());
    EXPECT_FALSE(w.shell->isTrophyRoadOpen);
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "seven-day popup"), 0);
    // An assertion that stops the test, because the callback at index 0 is called below.
    ASSERT_EQ(w.trophyFly.ends.size(), 1u);
    w.log.clear();
    // Ends the trophy fly-in by hand; the trophy road opens within this call, before another frame
    // runs.
    w.trophyFly.ends[0]();
    EXPECT_TRUE(w.shell->isTrophyRoadOpen);
    EXPECT_TRUE(w.ui.driver->State("MainMenuCanvas/TrophyPanel")->active);
    EXPECT_EQ(w.analytics->page, core::CurrentPage::TrophyRoad);
    std::vector<std::string> timeline;
    // Four seconds at 60 frames a second, enough to pass the last expected entry at 3100 ms.
    for (int frame = 1; frame <= 60 * 4; ++frame) {
      // Only entries added by this frame's step are taken, so anything logged directly by the end
      // callback stays out of the timeline.
      const size_t before = w.log.size();
      w.ui.driver->Step();
      // Six frames make 100 ms, and adding 3 before the integer division rounds to the nearest
      // step. Frame 96 gives 99 / 6 = 16, so 1600; frames 9 to 14 all give 200.
      for (size_t i = before; i < w.log.size(); ++i)
        timeline.push_back(w.log[i] + " at " + std::to_string((frame + 3) / 6 * 100));  // to 0.1 s
    }
    // Without the arena popup the remaining steps keep their times: the return buttons still
    // unlock at 2200.
    std::vector<std::string> expected = {"move to last reached at 200"};
    if (highest <= 4300) expected.push_back("arena popup at 1600");
    expected.push_back("return unlocked at 2200");
    if (highest <= 4300) expected.push_back("arena popup dismissible at 3100");
    EXPECT_EQ(timeline, expected);
  }
}

TEST(ArrivalTest, RateUsIsQueuedOnceAt400AndOnceAt1000UnlessTheRatingIsSet) {
  struct Case {
    int32_t highest;
    bool first, second, ratingSet;
    int queued;
  };
  // Reaching 1000 without an earlier prompt queues both, hence 2. With a rating already set
  // nothing is queued, yet both flags are still expected to be 1.
  const Case cases[] = {
      {399, false, false, false, 0}, {400, true, false, false, 1}, {999, true, false, false, 1},
      {1000, true, true, false, 2},  {1000, true, true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highest);
    ArrivalWorld w;
    w.user->HighestTrophy = c.highest;
    if (c.ratingSet) w.ui.runtime.settings().SetInt("IsRatingSet", 1);
    int queued = 0;
    // Three visits with the same trophies: the stored flags must keep the second and third from
    // queuing anything.
    for (int visit = 0; visit < 3; ++visit) {
      w.shell->RateUsShow();
      // The queue is emptied after each visit, so a prompt queued again later would be counted
      // again.
      while (!w.shell->popups().PopupQueueEmpty()) {
        EXPECT_EQ(w.shell->popups().popupsToShow.Pop().popUpType, PopUpType::FakeRateUs);
        ++queued;
      }
    }
    EXPECT_EQ(queued, c.queued);
    // This flag belongs to the prompt at 400 trophies, the one below to the prompt at 1000.
    EXPECT_EQ(w.ui.runtime.settings().GetInt("is600RateUsShown"), c.first ? 1 : 0);
    EXPECT_EQ(w.ui.runtime.settings().GetInt("is1200RateUsShown"), c.second ? 1 : 0);
  }
}

TEST(ArrivalTest, AcceptingRateUsAsksTheStoreAndEndsThePrompts) {
  ArrivalWorld w;
  int reviews = 0;
  w.shell->arrival.requestStoreReview = [&] { ++reviews; };
  // Between the two limits, so exactly one prompt is queued and a single tap deals with it.
  w.user->HighestTrophy = 500;
  w.shell->ShowMenu(true);
  w.shell->RateUsShow();
  // RateUsShow() only queues the prompt; this call brings it up, so it has to come before the tap.
  w.shell->popups().CheckNextPopup();
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Overlays/RateUsLocalPopUp/RateButton"));
  EXPECT_EQ(reviews, 1);
  EXPECT_EQ(w.ui.runtime.settings().GetInt("IsRatingSet"), 1);
  EXPECT_FALSE(w.ui.driver->State("MainMenuCanvas/Overlays/RateUsLocalPopUp")->active);
}

TEST(ArrivalTest, ThePlayersMenuSetUpRunsOnceOverTheScenesOneHub) {
  ArrivalWorld w;
  auto ads = std::make_shared<CountingAds>();
  // The counter is provided before the first Initialize(), so a binding made by either call is
  // counted.
  core::Service<core::AdsServices>::Provide(w.ui.runtime, ads);
  w.shell->Initialize();
  w.shell->Initialize();
  EXPECT_EQ(ads->bindings, 1);
  EXPECT_TRUE(w.shell->menuDependenciesSet());
  // The second Initialize() must find the hub already in the scene and not add another.
  EXPECT_EQ(platform::engine::Object::FindObjectsOfType<core::ManagerReferenceHub>().size(), 1u);
}

}  // namespace
}  // namespace menu::shell
