// The battle page: co-op rights and ban, the play buttons' attribution, the
// trophy-milestone events, and the tutorial's controls by name.
#include <gtest/gtest.h>

#include "battle/screen/tutorial_menu.h"
#include "client/client_screens.h"
#include "client/quit_popup.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/client_reporting.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/chest_slots_panel.h"
#include "menu/shell/main_menu_panel.h"
#include "menu/shell/switch_panel.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/base/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {

using menu::economy::ChestSlotsPanel;
namespace {

// The epoch time in milliseconds that the world's clock gives back, so ban ends and refill times
// can be written as offsets: kNow + 60'000 is a minute ahead, kNow + 3'600'000 an hour. Only the
// countdown test swaps the clock for one it can move.
constexpr int64_t kNow = 1'700'000'000'000;

// The path of the shown object named `name`, "" when none.
std::string ShownPath(const std::string& name) {
  // The first match wins, so a name borne by two shown objects gives the path of whichever the
  // search returns first. activeInHierarchy also drops an object whose own switch is on but whose
  // parent is hidden.
  for (auto* rt : platform::engine::Object::FindObjectsOfType<platform::ui::RectTransform>()) {
    if (rt->gameObject().name != name || !rt->gameObject().activeInHierarchy()) continue;
    std::string path;
    // Walks from the object up to the root, putting each parent in front; the empty check keeps a
    // slash off the end. For CloseButton in Page in Root the path grows as "CloseButton",
    // "Page/CloseButton", "Root/Page/CloseButton".
    for (auto* t = &rt->transform(); t; t = t->parent()) path = t->gameObject().name + (path.empty() ? "" : "/") + path;
    return path;
  }
  return "";
}

// The object a tap at the centre of `path` reaches (the hit's click handler).
platform::engine::GameObject* Answering(mtd::test::UiDriver& driver, const std::string& path) {
  // The topmost thing hit may be a label or picture rather than the button, so the click handler
  // is looked up from it. Tests compare the result with Find(path): a different object means
  // something else takes the tap at that point.
  const auto hit = driver.events().Raycast(driver.CentreOf(path));
  return platform::ui::GetEventHandler<platform::ui::IPointerClickHandler>(hit.gameObject.get());
}

// Keeps each event as one line so that a test can compare whole lists, order included. The values
// come from a std::map, so several keys are written in sorted order whatever order they were added
// in. An event with no values is just its name.
struct RecordingAttribution final : core::AttributionSdk {
  std::vector<std::string> events;  // "name key=value"
  void LogEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
    std::string line = name;
    for (const auto& [k, v] : values) line += " " + k + "=" + v;
    events.push_back(line);
  }
  void SetDebugMode(bool) override {}
  void SetCustomerUserId(const std::string&) override {}
};

// Keeps the event names in order and drops their parameters, so checks on it cover which events
// went out and when, not what they carried.
struct RecordingMobile final : core::MobileAnalyticsSdk {
  std::vector<std::string> events;
  void SendLog(const std::string& name, const std::vector<std::pair<std::string, nlohmann::json>>&) override {
    events.push_back(name);
  }
  void SetCollectionEnabled(bool) override {}
  void SetUserId(const std::string&) override {}
};

// Reports an advert as ready at all times and counts the co-op ones asked for. It does not call
// the Finished callback, so no advert ever completes here; a test that needs the reward has to
// grant it itself.
struct RecordingAds final : core::RewardedAds {
  int coopAds = 0;
  void RequestAds() override {}
  bool IsRewardedAdReady() const override { return true; }
  void SetChestID(const std::string&) override {}
  void ShowWatchAdBattleDoubleGoldAdMax(std::function<void(core::AdOutcome)>) override {}
  void ShowWatchAdBattleChestAdMax(std::function<void(core::AdOutcome)>) override {}
  void ShowWatchAdCoopAdMax(Finished) override { ++coopAds; }
};

// The shared fixture: a UI runtime with a fixed clock, a user, and recording doubles for the
// services. The constructor provides the services before any menu exists; a test then fills the
// user's co-op fields and calls Build(), which creates the shell and shows the page from them.
// Taps go through ui.driver, and their effects are read back from searches, coop and the
// recorders.
struct BattleWorld {
  BattleWorld() {
    // Values left by a run that ended before its destructor would otherwise be read by this one,
    // such as the flags of trophy milestones already sent.
    ui.runtime.settings().DeleteAll();  // the store is a file of the working folder
    ui.runtime.SetEpochClock([] { return kNow; });
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    core::Service<core::AnalyticsClient>::Provide(ui.runtime, analytics);
    core::Service<core::AttributionSdk>::Provide(ui.runtime, attribution);
    core::Service<core::MobileAnalyticsSdk>::Provide(ui.runtime, mobile);
    core::Service<core::RewardedAds>::Provide(ui.runtime, ads);
  }
  // Builds the menu with a matchmaking client that records its searches.
  void Build() {
    UIManager::BattleActions actions;
    // The callbacks read and write the world's own fields when they are called, not when they are
    // set up. A test can therefore turn `available` off after Build() and the next tap sees it.
    actions.matchmaking.newMatchmakingAvailable = [this] { return available; };
    actions.matchmaking.matchMakingConnect = [this] { ++searches; };
    actions.matchmaking.setIsCoOpGamePlay = [this](bool c) { coop = c; };
    shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build(std::move(actions));
    shell->ShowMenu(true);
    shell->EnablePvpButton(true);
    shell->EnableCoopButton(true);
    // One frame passes before a test reads positions or taps.
    ui.driver->Step();
  }
  // The driver's optional state is dereferenced unchecked, so the path must name an object that
  // exists. It may be a hidden one: Shown() is how tests ask about those.
  std::string Text(const std::string& path) { return ui.driver->State("MainMenuCanvas/" + path)->text; }
  bool Shown(const std::string& path) { return ui.driver->State("MainMenuCanvas/" + path)->active; }

  // Runs before the members are destroyed, so the runtime is still there to clear its settings for
  // the next world.
  ~BattleWorld() { ui.runtime.settings().DeleteAll(); }
  mtd::test::UiWorld ui;
  // Not owned: the component lives on a runtime object. The same holds for `shell`, which stays
  // null until Build().
  core::User* user = nullptr;
  std::shared_ptr<testing::RecordingAnalytics> analytics = std::make_shared<testing::RecordingAnalytics>();
  std::shared_ptr<RecordingAttribution> attribution = std::make_shared<RecordingAttribution>();
  std::shared_ptr<RecordingMobile> mobile = std::make_shared<RecordingMobile>();
  std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
  UIManager* shell = nullptr;
  bool available = true, coop = false;
  int searches = 0;
};

// Each row sets the user's rights, builds a new menu, taps the co-op button and checks that
// exactly one outcome follows: a search, a floating message or the ban popup. The advert button is
// then tapped where the row shows it.
TEST(BattlePageTest, CoopRightsDecideBetweenSearchMessageAdvertAndBanPopup) {
  constexpr const char* kWatch = "Watch an ad to play Co-Op.";
  constexpr const char* kWait = "Wait until your Co-Op rights are filled.";
  struct Case {
    const char* name;
    int64_t banUntil;
    int remaining, ads;
    int searches;
    const char* message;  // the floating text of a co-op tap, "" for none
    bool adButton, grey, banPopup;
    const char* count;
  };
  // Two rows hold the less obvious rules. An advert count of -1 behaves like 0, giving the wait
  // message and no advert button. A ban outranks everything else: with 2 matches and 5 adverts
  // left the tap still searches for nothing and opens the popup.
  const Case cases[] = {
      {"rights left", 0, 2, 5, 1, "", false, false, false, "2/3"},
      {"no rights, adverts left", 0, 0, 2, 0, kWatch, true, true, false, "0/3"},
      {"no rights, no adverts left", 0, 0, 0, 0, kWait, false, true, false, "0/3"},
      {"no rights, adverts not counted", 0, 0, -1, 0, kWait, false, true, false, "0/3"},
      {"banned", kNow + 60'000, 2, 5, 0, "", false, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row keeps the counters, the floating text and the popups of one row out
    // of the next.
    BattleWorld w;
    w.user->IsCoopBanSystemActive = true;
    w.user->CoopBanTime = c.banUntil;
    w.user->CoopRemainingMatches = c.remaining;
    w.user->CoopMaxJoinCount = 3;
    w.user->CoopRemainingAdCount = c.ads;
    // The refill lies an hour ahead and no row has more than 2 of its 3 rights, so the countdown
    // is expected in all five rows, the banned one included.
    w.user->CoopRefreshTime = kNow + 3'600'000;
    w.Build();
    // Tests the first character: an empty `count` means that the label must be hidden, not that it
    // shows an empty text.
    if (*c.count) {
      EXPECT_EQ(w.Text("Strip/BattlePage/CoopButton/CoopCount"), c.count);
    } else {
      EXPECT_FALSE(w.Shown("Strip/BattlePage/CoopButton/CoopCount"));
    }
    // Rights below the maximum (or a ban) show the countdown.
    EXPECT_EQ(w.Shown("Strip/BattlePage/CoopButton/RefreshGroup"), c.remaining < 3 || c.banUntil > kNow);
    EXPECT_EQ(w.Shown("Strip/BattlePage/CoopButton/CoopAdButton"), c.adButton);
    EXPECT_EQ(w.shell->mainMenuPanel().coopGrey(), c.grey);
    ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Strip/BattlePage/CoopButton"));
    EXPECT_EQ(w.searches, c.searches);
    EXPECT_EQ(w.ads->coopAds, 0) << "a co-op tap never shows an advert";
    EXPECT_EQ(meta::economy::FloatingTextManager::Of(w.ui.runtime).Message(meta::economy::FloatingTextName::CUSTOM).text,
              c.message);
    EXPECT_EQ(w.Shown("Overlays/CoopBanPopup"), c.banPopup);
    if (c.searches) {
      EXPECT_TRUE(w.coop);
      // Starting a search also locks the swipe between pages.
      EXPECT_FALSE(w.shell->MainMenuSwipeEnabled());
    }
    if (c.adButton) {
      // The ad button runs the co-op action, which shows the advert while no match is left.
      ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Strip/BattlePage/CoopButton/CoopAdButton"));
      // The advert is asked for once, and the search count stays 0 because the recording service
      // does not report the advert as finished.
      EXPECT_EQ(w.ads->coopAds, 1);
      EXPECT_EQ(w.searches, 0);
    }
    if (c.banPopup) {
      // The popup holds the page swipe while it is open; closing it must give the swipe back, or
      // the menu would stay stuck on this page.
      EXPECT_FALSE(w.shell->MainMenuSwipeEnabled());
      ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Overlays/CoopBanPopup/CloseButton"));
      EXPECT_TRUE(w.shell->MainMenuSwipeEnabled());
    }
  }
}

TEST(BattlePageTest, AnAdvertsMatchShowsOneOverTheMaximumAndOneTapSearchesOnce) {
  BattleWorld w;
  w.user->IsCoopBanSystemActive = true;
  w.user->CoopRemainingMatches = 0;
  w.user->CoopMaxJoinCount = 4;
  w.user->CoopRemainingAdCount = 2;
  w.user->CoopRefreshTime = kNow + 3'600'000;
  w.Build();
  auto* rewards = core::Service<core::CoopAdRewards>::Get(w.ui.runtime);
  ASSERT_NE(rewards, nullptr);
  // Stands in for an advert watched to its end, which RecordingAds does not report. It raises the
  // remaining matches from 0 to 1, and the label must follow at once, with no frame stepped in
  // between.
  rewards->SetCoopButtonAfterWatchingAd();
  EXPECT_EQ(w.Text("Strip/BattlePage/CoopButton/CoopCount"), "1/4");
  EXPECT_EQ(w.user->CoopRemainingMatches, 1);
  EXPECT_FALSE(w.Shown("Strip/BattlePage/CoopButton/CoopAdButton"));
  EXPECT_FALSE(w.shell->mainMenuPanel().coopGrey());
  // With one match left the tap must go straight to a single search, not to a second advert.
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Strip/BattlePage/CoopButton"));
  EXPECT_EQ(w.searches, 1);
  EXPECT_EQ(w.ads->coopAds, 0);
}

TEST(BattlePageTest, TheRefreshCountdownEndsWhenTheRightsRefill) {
  BattleWorld w;
  int64_t now = kNow;
  // Replaces the fixed clock before Build(), so the menu counts down by `now`, which the test
  // moves by hand.
  w.ui.runtime.SetEpochClock([&] { return now; });
  w.user->IsCoopBanSystemActive = true;
  w.user->CoopRemainingMatches = 1;
  w.user->CoopMaxJoinCount = 3;
  w.user->CoopRefreshTime = kNow + 1'000;
  w.Build();
  EXPECT_TRUE(w.Shown("Strip/BattlePage/CoopButton/RefreshGroup"));
  // Both conditions change before the next frame: the rights reach the maximum and the clock
  // reaches the refresh time.
  w.user->CoopRemainingMatches = 3;  // the backend refilled them
  now = kNow + 1'000;
  // Stepping does not move `now`; the frames only let the countdown look at the clock and the
  // rights again.
  w.ui.driver->Step(40);
  EXPECT_FALSE(w.Shown("Strip/BattlePage/CoopButton/RefreshGroup"));
  EXPECT_EQ(w.Text("Strip/BattlePage/CoopButton/CoopCount"), "3/3");
}

// The rights count and the refill countdown sit inside the co-op button,
// clear of the play buttons around it.
TEST(BattlePageTest, TheCoopCountAndCountdownStayInsideTheCoopButton) {
  BattleWorld w;
  w.user->IsCoopBanSystemActive = true;
  w.user->CoopRemainingMatches = 1;
  w.user->CoopMaxJoinCount = 3;
  w.user->CoopRefreshTime = kNow + 3'600'000;
  w.Build();
  const std::string page = "MainMenuCanvas/Strip/BattlePage/";
  const auto rect = [&](const std::string& path) { return w.ui.driver->State(page + path)->screenRect; };
  const platform::ui::Rect coop = rect("CoopButton");
  for (const char* part : {"CoopButton/CoopCount", "CoopButton/RefreshGroup/RefreshTime"}) {
    // The part has to be shown first, since the place of a hidden one would prove nothing.
    ASSERT_TRUE(w.Shown("Strip/BattlePage/" + std::string(part))) << part;
    const platform::ui::Rect r = rect(part);
    // Two opposite corners are enough: the rectangles are upright, so if both lie inside the
    // button the whole part does.
    EXPECT_TRUE(coop.Contains({r.x, r.y}) && coop.Contains({r.xMax(), r.yMax()})) << part << " leaves the button";
    for (const char* other : {"PvpButton", "FriendlyButton"})
      EXPECT_FALSE(r.Overlaps(rect(other))) << part << " over " << other;
  }
}

TEST(BattlePageTest, ThePlayButtonsSendTheirAttributionEvenWhenNoSearchMayStart) {
  BattleWorld w;
  w.Build();
  // Turned off after Build(), so the button itself is enabled and the refusal comes from the
  // matchmaking callback at the moment of the tap.
  w.available = false;
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Strip/BattlePage/PvpButton"));
  EXPECT_EQ(w.searches, 0);
  EXPECT_TRUE(w.shell->MainMenuSwipeEnabled());
  // One tap sends two events, battle_button_click and battle_coop_button_click, and each is
  // followed by a general button_clicked that carries the event's name as its key: four lines in
  // this order.
  EXPECT_EQ(w.attribution->events,
            (std::vector<std::string>{"battle_button_click Battle Panel=Battle button clicked",
                                      "button_clicked battle_button_click=Battle button clicked",
                                      "battle_coop_button_click Battle Panel=Battle or Coop button clicked",
                                      "button_clicked battle_coop_button_click=Battle or Coop button clicked"}));
  EXPECT_EQ(w.mobile->events, (std::vector<std::string>{"battle_button_click", "button_clicked",
                                                        "battle_coop_button_click", "button_clicked"}));
}

TEST(BattlePageTest, TrophyMilestonesAreSentOnceEachInAscendingOrder) {
  BattleWorld w;
  w.Build();
  // Below the first milestone of 50, so nothing may be sent.
  w.user->HighestTrophy = 40;
  w.shell->CheckTrophyEventsAppsFlyer();
  EXPECT_TRUE(w.attribution->events.empty());
  // A jump over several milestones at once: 50 to 600 are all passed, 1000 is not. Each of the
  // seven sends its own event and then Trophy_reached, which makes 14 lines.
  w.user->HighestTrophy = 650;
  w.shell->CheckTrophyEventsAppsFlyer();
  std::vector<std::string> expected;
  for (int n : {50, 100, 200, 300, 400, 500, 600}) {
    expected.push_back("Trophy_" + std::to_string(n) + " af_score=" + std::to_string(n));
    expected.push_back("Trophy_reached af_score=" + std::to_string(n));
  }
  EXPECT_EQ(w.attribution->events, expected);
  // Each milestone sent leaves a flag in the settings, and one not reached yet still reads 0.
  EXPECT_EQ(w.ui.runtime.settings().GetInt("Trophy600Event"), 1);
  EXPECT_EQ(w.ui.runtime.settings().GetInt("Trophy1000Event"), 0);
  // The same trophy count again must add nothing to the list.
  w.shell->CheckTrophyEventsAppsFlyer();
  EXPECT_EQ(w.attribution->events.size(), expected.size());
}

TEST(BattlePageTest, TheTutorialsControlsReachTheMenusWidgets) {
  BattleWorld w;
  w.Build();
  auto interactable = [&](const char* path) { return w.ui.driver->State(std::string("MainMenuCanvas/") + path)->interactable; };
  core::MenuTutorialMenu& menu = *core::Service<core::MenuTutorialMenu>::Get(w.ui.runtime);
  menu.SetEnabled("battleButton", false);
  // Names are matched as spelled here, and an unknown one is ignored without a word, so the
  // widgets themselves are checked afterwards. The shop tab shows that its neighbour was left
  // alone.
  menu.SetEnabled("DeckBuilidingButtonImageComponent", false);
  EXPECT_FALSE(interactable("Strip/BattlePage/PvpButton"));
  EXPECT_FALSE(interactable("SwitchPanel/DeckButton"));
  EXPECT_TRUE(interactable("SwitchPanel/ShopButton"));
  menu.SetShown("BattleButtonHighlightObject", true);
  menu.SetShown("BattleButtonHighlightObject/tutorialHand", true);
  menu.MoveTo("BattleButtonHighlightObject", "battleButton", 0);
  EXPECT_TRUE(w.Shown("TutorialLayer/BattleButtonHighlightObject"));
  // The screen positions are read after a frame, once the move has been laid out.
  w.ui.driver->Step();
  const auto highlight = w.ui.driver->State("MainMenuCanvas/TutorialLayer/BattleButtonHighlightObject")->screenRect;
  const auto button = w.ui.driver->State("MainMenuCanvas/Strip/BattlePage/PvpButton")->screenRect;
  EXPECT_NEAR(highlight.center().x, button.center().x, 1);
  EXPECT_NEAR(highlight.center().y, button.center().y, 1);
  // The hand left pointing at the battle button after the tutorial is on
  // that button, not floating over the middle of every page.
  menu.SetShown("battleTutorialHand", true);
  w.ui.driver->Step();
  const auto hand = w.ui.driver->State("MainMenuCanvas/Strip/BattlePage/PvpButton/battleTutorialHand");
  ASSERT_TRUE(hand.has_value());
  EXPECT_TRUE(hand->screenRect.Overlaps(button));
  // A drawn hand, not a plain square: its picture has skin and clear parts.
  EXPECT_EQ(hand->sprite, kTutorialHandSprite);
  EXPECT_EQ(w.ui.driver->State("MainMenuCanvas/TutorialLayer/BattleButtonHighlightObject/tutorialHand")->sprite,
            kTutorialHandSprite);
  const auto* drawn = platform::ui::UiSystem::Of(w.ui.runtime).sprites().Find(kTutorialHandSprite);
  ASSERT_NE(drawn, nullptr);
  const auto* texture = platform::ui::UiSystem::Of(w.ui.runtime).sprites().FindTexture(kTutorialHandSprite);
  ASSERT_NE(texture, nullptr);
  int clear = 0, skin = 0;
  // The low byte of a pixel is taken as its alpha: 0 counts as clear, anything else as skin. A
  // plain filled square would have no clear pixels and fail the first check below.
  for (uint32_t px : texture->pixels.rgba) (px & 0xFF) == 0 ? ++clear : ++skin;
  EXPECT_GT(clear, 500);
  EXPECT_GT(skin, 1000);
  menu.SetText("SpeechBubbleText", "Tap battle");
  EXPECT_EQ(w.Text("TutorialLayer/SpeechBubbleObject/SpeechBubbleText"), "Tap battle");
  int clicks = 0;
  menu.AddBattleButtonClick([&] { ++clicks; });
  // The button was disabled above, so it has to be enabled again before a tap can reach the added
  // click handler.
  menu.SetEnabled("battleButton", true);
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Strip/BattlePage/PvpButton"));
  EXPECT_EQ(clicks, 1);
  // A name the menu does not hold changes nothing.
  menu.SetEnabled("NoSuchButton", false);
  menu.SetShown("NoSuchObject", true);
}

// The menu tutorial's steps on the tab bar say what to do beside the tab,
// frame that tab alone, and a tap where they point lands on it.
TEST(BattlePageTest, TheMenuTutorialsTabStepsNameTheirTabAndFrameItAlone) {
  BattleWorld w;
  w.Build();
  testing::NewPlayerTutorialFlow flow;
  testing::SilentTutorialAnalytics analytics;
  // The flow and the analytics are passed by address, so both locals must stay alive as long as
  // the tutorial is used.
  auto* tutorial = w.ui.runtime.CreateGameObject("MainMenuTutorialManager")
                       ->AddComponent<battle::screen::MainMenuTutorialManager>(
                           core::Service<core::MenuTutorialMenu>::Get(w.ui.runtime), &flow, &analytics);
  tutorial->stepTexts = battle::screen::MainMenuTutorialManager::StepTextsFromTable();
  using T = battle::screen::MainMenuTutorialManager;
  const struct {
    int counter;
    const char* tab;
    T::StepText text;
  } cases[] = {{0, "SwitchPanel/DeckButton", T::OpenDeck}, {6, "SwitchPanel/BattleButton", T::BackToBattle}};
  const std::string highlight = "MainMenuCanvas/TutorialLayer/NavigationighlightObject";
  for (const auto& c : cases) {
    // Puts the tutorial straight at the wanted step instead of playing those before it. Step 0 is
    // entered through StartTutorial(), step 6 through NextStep().
    tutorial->newStateCounter = c.counter;
    tutorial->currentHighlightObject = "NavigationighlightObject";
    if (c.counter == 0) tutorial->StartTutorial();
    else tutorial->NextStep();
    w.ui.driver->Step();
    const auto bubble = w.ui.driver->State("MainMenuCanvas/TutorialLayer/SpeechBubbleObject");
    ASSERT_TRUE(bubble && bubble->active) << c.tab;
    EXPECT_EQ(w.Text("TutorialLayer/SpeechBubbleObject/SpeechBubbleText"), tutorial->stepTexts[c.text]) << c.tab;
    EXPECT_FALSE(tutorial->stepTexts[c.text].empty());
    const auto tab = w.ui.driver->State("MainMenuCanvas/" + std::string(c.tab))->screenRect;
    const auto frame = w.ui.driver->State(highlight)->screenRect;
    EXPECT_FALSE(bubble->screenRect.Overlaps(tab)) << c.tab;
    EXPECT_FALSE(bubble->screenRect.Overlaps(frame)) << c.tab;
    EXPECT_TRUE(frame.Contains(tab.center())) << c.tab;
    // The limit scales with the tab: for one 100 wide the frame must stay under 140, while a frame
    // around two such tabs would need about 200.
    EXPECT_LT(frame.width, tab.width * 1.4f) << c.tab << ": the frame spans one tab, not its neighbours";
    EXPECT_LT(frame.height, tab.height * 1.6f) << c.tab;
    std::string landed;
    ASSERT_TRUE(client::TapOn(highlight, &landed)) << client::TapRefusal();
    // `landed` is a full path, so only its end is compared: for "SwitchPanel/DeckButton" that is
    // the last 22 characters.
    EXPECT_EQ(landed.substr(landed.size() - std::string(c.tab).size()), c.tab);
  }
}

TEST(BattlePageTest, APlayerNamesTagsShowAsTheyAreWritten) {
  BattleWorld w;
  w.Build();
  // One closed tag and one left open: if the label took them as formatting, the name could
  // recolour or enlarge the text instead of being shown letter by letter.
  w.shell->SetUserName("<color=#ff0000>Bob</color><size=200>");
  EXPECT_EQ(client::TextAt("BattlePage/UserName"), "<color=#ff0000>Bob</color><size=200>");
}

// The advert-not-loaded notice flashes: each showing stands its time (a
// repeat while it shows starts the time again), then it goes by itself, so
// that it does not cover the menu until someone taps it.
TEST(BattlePageTest, TheAdvertNoticeGoesByItselfAfterEachShowing) {
  BattleWorld w;
  w.Build();
  auto notice = w.shell->adNotLoadedPopup();
  ASSERT_TRUE(notice.get());
  // Hiding the notice first makes the second call a real activation even when it is already on
  // screen, which is what starts its time again.
  auto flash = [&] {
    // As the ads service shows it: off and on again.
    notice->gameObject().SetActive(false);
    notice->gameObject().SetActive(true);
  };
  constexpr const char* kNotice = "Overlays/AdNotLoadedPopup";
  // Turns the notice's time into driver steps, at 60 frames to the second.
  constexpr int kFrames = static_cast<int>(AdNotLoadedNotice::kShownSeconds * 60);
  EXPECT_FALSE(w.Shown(kNotice));
  flash();
  w.ui.driver->Step(kFrames - 10);
  EXPECT_TRUE(w.Shown(kNotice));
  flash();
  // The second showing began kFrames - 10 frames after the first. Had the time not started again,
  // the notice would have gone 10 frames into this stretch. The 20 frames that follow bring it to
  // kFrames + 10 after the repeat, past its end.
  w.ui.driver->Step(kFrames - 10);
  EXPECT_TRUE(w.Shown(kNotice)) << "a repeat starts the notice's time again";
  w.ui.driver->Step(20);
  EXPECT_FALSE(w.Shown(kNotice));
  // Its OK button still closes it sooner.
  flash();
  w.ui.driver->Step();
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Overlays/AdNotLoadedPopup/CloseButton"));
  EXPECT_FALSE(w.Shown(kNotice));
}

// The emoji page opens over the whole menu from its battle-page button and
// is left again by its own CLOSE (the tap reaches it, nothing drawn over
// it) or by Escape; the strip holds still while it is open.
TEST(BattlePageTest, TheEmojiPageOpensOverTheMenuAndItsCloseOrEscapeLeavesIt) {
  BattleWorld w;
  w.Build();
  // Built so that Escape has a quit popup it could open; the check below that it is not shown
  // proves that the emoji page took the key.
  auto* quit = w.ui.runtime.CreateGameObject("QuitPopup")->AddComponent<client::QuitPopup>();
  quit->Build();
  auto& d = *w.ui.driver;
  // The first pass leaves by CLOSE, the second by Escape. The second also shows that the page
  // opens again after being closed.
  for (int way = 0; way < 2; ++way) {
    const std::string emojis = "MainMenuCanvas/Strip/BattlePage/EmojisButton";
    ASSERT_EQ(Answering(d, emojis), d.Find(emojis));
    d.Tap(emojis);
    const std::string page = ShownPath("EmojiDeckPage");
    ASSERT_FALSE(page.empty());
    const std::string close = page + "/CloseButton";
    auto* answering = Answering(d, close);
    EXPECT_EQ(answering, d.Find(close)) << "a tap at CLOSE reaches " << (answering ? answering->name : "nothing");
    // A 700-wide leftward drag, enough to pull the strip to another page if it still listened. The
    // frames after it let any slide play out before the position is read.
    d.DragAt({900, 1200}, {200, 1200});
    d.Step(40);
    EXPECT_EQ(w.shell->StripX(), 0) << "the pages swiped under the emoji page";
    if (way == 0) d.Tap(close);
    else EXPECT_TRUE(client::OnBackKey(quit, nullptr));
    d.Step();
    EXPECT_TRUE(ShownPath("EmojiDeckPage").empty()) << (way == 0 ? "CLOSE" : "Escape");
    EXPECT_FALSE(quit->shown());
    EXPECT_TRUE(w.shell->MainMenuSwipeEnabled());
  }
}

// The page: the panel's battle and co-op buttons, the friendly door under
// them (its PvP and co-op choices are the matchmaking panel's, not the
// page's), then the random-deck and event shortcuts side by side; each
// answers a tap at its centre and none overlaps another.
TEST(BattlePageTest, ThePageLaysOutThePanelTheFriendlyDoorAndTheEventShortcuts) {
  BattleWorld w;
  w.Build();
  const std::string page = "MainMenuCanvas/Strip/BattlePage/";
  EXPECT_EQ(ShownPath("FriendlyPvpButton"), "");
  EXPECT_EQ(ShownPath("FriendlyCoopButton"), "");
  const char* kButtons[] = {"PvpButton", "CoopButton", "FriendlyButton", "RandomKravoButton", "EventsKravoButton"};
  std::vector<platform::ui::Rect> rects;
  for (const char* name : kButtons) {
    ASSERT_TRUE(w.Shown("Strip/BattlePage/" + std::string(name))) << name;
    EXPECT_EQ(Answering(*w.ui.driver, page + name), w.ui.driver->Find(page + name)) << name;
    rects.push_back(w.ui.driver->State(page + name)->screenRect);
  }
  // Compares each pair once: five buttons give ten pairs.
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].Overlaps(rects[j])) << kButtons[i] << " " << kButtons[j];
  // The indices follow the order of kButtons, so a change to that list must be carried over here.
  const platform::ui::Rect &friendly = rects[2], &random = rects[3], &event = rects[4];
  EXPECT_FLOAT_EQ(random.y, event.y) << "one row";
  EXPECT_LT(random.x, event.x);
  // Together with the next check this keeps the two shortcuts within the left and right edges of
  // the friendly button.
  EXPECT_GE(random.x, friendly.x);
  EXPECT_LE(event.xMax(), friendly.xMax());
}

// The shop tab's "NEW OFFERS" hint stays on the tab bar and lets taps
// through: every chest slot of the row above the bar answers across its face.
TEST(BattlePageTest, TheShopHintLeavesTheChestSlotsTappable) {
  BattleWorld w;
  w.Build();
  auto* slots = w.ui.runtime.CreateGameObject("ChestSlots")->AddComponent<ChestSlotsPanel>();
  slots->Build(w.shell->PageRoot(MainMenuCanvasPanel::Battle), w.shell->OverlayRoot(), -650);  // the menu's row
  std::vector<int32_t> tapped;
  slots->onSlotClicked = [&](int32_t slot) { tapped.push_back(slot); };
  w.shell->ActivateShopBadgeToolTip(true);
  w.ui.driver->Step();
  const std::string tip = "MainMenuCanvas/SwitchPanel/ShopButton/Badges/ToolTip";
  ASSERT_TRUE(w.ui.driver->State(tip)->active);
  const auto bubble = platform::ui::Rt(*w.ui.driver->Find(tip)).ScreenRect();
  const auto bar = platform::ui::Rt(*w.ui.driver->Find("MainMenuCanvas/SwitchPanel")).ScreenRect();
  // y grows upwards, so y + height is the top edge: the hint may reach the top of the bar but not
  // pass it.
  EXPECT_LE(bubble.y + bubble.height, bar.y + bar.height) << "the hint does not reach over the page";
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string slot = "MainMenuCanvas/Strip/BattlePage/ChestSlots/Slot" + std::to_string(i);
    const auto r = platform::ui::Rt(*w.ui.driver->Find(slot)).ScreenRect();
    const platform::Vector2 centre = w.ui.driver->CentreOf(slot);
    // Six taps a slot, 24 in all, as fractions of its size from the centre. On a slot 100 by 100
    // they fall at x -40, 0 and 40 and at y -45 and 45, close to the edges where something
    // overlapping would show first.
    for (float dx : {-0.4f, 0.f, 0.4f})
      for (float dy : {-0.45f, 0.45f}) {
        w.ui.driver->TapAt({centre.x + r.width * dx, centre.y + r.height * dy});
        expected.push_back(i);
      }
  }
  // Comparing the whole sequence catches a tap that was swallowed as well as one answered by the
  // wrong slot.
  EXPECT_EQ(tapped, expected);
  // A tap on the hint itself reaches the shop tab under it.
  ASSERT_TRUE(w.ui.driver->Tap(tip));
  w.ui.driver->Step(30);
  EXPECT_EQ(w.shell->currentPanel(), MainMenuCanvasPanel::Shop);
}

// A counting chest's popup offers the advert's skip ("Skip 2h", "Open" with
// two hours or less left) and, once the backend named its price, the
// speed-up; each answers a tap with the slot, and a player short of the
// speed-up's gems is shown the not-enough popup instead.
TEST(BattlePageTest, ACountingChestsPopupSkipsByAdvertAndSpeedsUpOnATap) {
  BattleWorld w;
  w.Build();
  auto* slots = w.ui.runtime.CreateGameObject("ChestSlots")->AddComponent<ChestSlotsPanel>();
  slots->Build(w.shell->PageRoot(MainMenuCanvasPanel::Battle), w.shell->OverlayRoot(), -650);
  std::vector<std::string> acted;
  slots->onAdSkip = [&](int32_t slot) { acted.push_back("skip " + std::to_string(slot)); };
  slots->onSpeedUp = [&](int32_t slot) { acted.push_back("speed-up " + std::to_string(slot)); };
  int64_t gems = 10;
  // Read through a callback at the time of the tap, so lowering `gems` later in the test takes
  // effect without building the panel again.
  slots->gems = [&] { return gems; };
  int notEnough = 0;
  slots->popup().openNotEnoughGems = [&](std::function<void()>) { ++notEnough; };
  core::ChestSO chest;
  chest.Id = "chest_silver";
  chest.Name = "Silver Chest";
  const std::string info = "MainMenuCanvas/Overlays/ChestSlotInfo/Panel/";
  struct Case {
    float hours;
    // The two rows sit either side of the limit: 2.5 hours is more than two and gives the skip
    // text, exactly 2.0 already gives "Open".
    const char* adText;
  } cases[] = {{2.5f, "Skip 2<size=80%>h</size>"}, {2.0f, "Open"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adText);
    acted.clear();
    slots->OpenChestInfo(1, chest, 1, 10, meta::economy::ChestSlotState::Counting, false, c.hours);
    w.ui.driver->Step();
    EXPECT_EQ(slots->popup().adText(), c.adText);
    // On the second pass the slot was priced by the first, so this also shows that opening the
    // popup forgets the old price.
    EXPECT_FALSE(w.ui.driver->State(info + "SpeedUpButton")->active) << "no price named yet";
    slots->SetSpeedUpPrice(1, 3);
    w.ui.driver->Step();
    EXPECT_EQ(slots->popup().speedUpText(), "-30<size=80%>m</size> 3");
    ASSERT_TRUE(w.ui.driver->Tap(info + "SpeedUpButton"));
    // The popup must still be open after the speed-up tap for this one to land.
    ASSERT_TRUE(w.ui.driver->Tap(info + "AdButton"));
    EXPECT_EQ(acted, (std::vector<std::string>{"speed-up 1", "skip 1"}));
  }
  // One gem short of the price of 3 set below.
  gems = 2;
  slots->OpenChestInfo(1, chest, 1, 10, meta::economy::ChestSlotState::Counting, false, 3);
  slots->SetSpeedUpPrice(1, 3);
  w.ui.driver->Step();
  // The last pass of the loop left two entries, which would hide whether this tap acted.
  acted.clear();
  ASSERT_TRUE(w.ui.driver->Tap(info + "SpeedUpButton"));
  EXPECT_TRUE(acted.empty());
  EXPECT_EQ(notEnough, 1);
  // A locked chest offers neither.
  slots->OpenChestInfo(1, chest, 1, 10, meta::economy::ChestSlotState::Locked, true, 3);
  // The price is named here too, so the hidden speed-up button comes from the locked state and not
  // from a missing price.
  slots->SetSpeedUpPrice(1, 3);
  w.ui.driver->Step();
  EXPECT_FALSE(w.ui.driver->State(info + "SpeedUpButton")->active);
  EXPECT_FALSE(w.ui.driver->State(info + "AdButton")->active);
}

}  // namespace
}  // namespace menu::shell
