// The quest screen's rows, order, counters and refill, its texts and the ad
// chest, on a headless canvas over the client's quest manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/notifications.h"
#include "core/user.h"
#include "menu/progression/quest_panel.h"
#include "menu/progression/beginner_section.h"
#include "menu/progression/quest_rows.h"
#include "meta/progression/beginner_quest_manager.h"
#include "platform/base/settings_store.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace meta::progression {

using menu::progression::AdChestProgress;
using menu::progression::BarFill;
using menu::progression::BeginnerQuestSection;
using menu::progression::BuildQuestScreen;
using menu::progression::ExpiryText;
using menu::progression::QuestCanvasTabPrefab;
using menu::progression::QuestPanel;
using menu::progression::QuestParentShineMaterial;
using menu::progression::RefillTimerText;
using menu::progression::UnlocksInText;
namespace {

using core::QuestTypes;

// Refill times are given as hour and minute of the day. The cases count to 20:00, 2:00 and 8:00.
// The minutes are 60 less the current minute, so at 2:00 sharp the text reads 5h 60m and not 6h
// 0m; at 20:10 it is 60 - 10 = 50 minutes and 5 hours to 2:00.
TEST(QuestScreenTextTest, RefillCountdownExpiryBarsAndUnlockTexts) {
  const std::pair<std::pair<int, int>, const char*> refill[] = {
      {{19, 30}, "2 Quests Refill in: 0h 30m"}, {{20, 10}, "2 Quests Refill in: 5h 50m"},
      {{0, 0}, "2 Quests Refill in: 1h 60m"},   {{2, 0}, "2 Quests Refill in: 5h 60m"}};
  for (const auto& [at, text] : refill) EXPECT_EQ(RefillTimerText(at.first, at.second), text) << at.first;

  // The time left is in milliseconds and the text uses the largest units that apply: 25 hours
  // become a day and an hour, and under a minute the seconds are shown. Minutes after an hour take
  // two digits, hence 7h 05m.
  const std::pair<int64_t, const char*> expiry[] = {
      {25 * 3'600'000LL, "1d 1h"}, {59'000, "59s"}, {7 * 3'600'000LL + 5 * 60'000, "7h 05m"}, {0, ""}, {-5, ""}};
  for (const auto& [left, text] : expiry) EXPECT_EQ(ExpiryText(left), text) << left;

  // The arguments are the amount, the required amount and the full width. The share is held
  // between 0 and 1, so 12 of 10 stays at 682, 5 of 10 gives 341 and a negative amount gives 0.
  EXPECT_FLOAT_EQ(BarFill(12, 10, 682), 682);
  EXPECT_FLOAT_EQ(BarFill(5, 10, 682), 341);
  EXPECT_FLOAT_EQ(BarFill(0, 0, 682), 682);  // nothing to do: full, never a division by zero
  EXPECT_FLOAT_EQ(BarFill(-3, 10, 682), 0);

  // The plural starts at two, so both 0 and 1 read "Day".
  EXPECT_EQ(UnlocksInText(0), "Unlocks In: 0 Day");
  EXPECT_EQ(UnlocksInText(1), "Unlocks In: 1 Day");
  EXPECT_EQ(UnlocksInText(3), "Unlocks In: 3 Days");
}

// The bar grows by 50 for each ad, so nine ads give 9 * 50 = 450 and ten give the full 500.
// Further ads change nothing: 12 would be 600 but stays at 500. Reaching ten also swaps the count
// for the ready text and makes the chest claimable.
TEST(QuestScreenTextTest, AdChestFillsFiftyAnAdUpToTen) {
  struct Case {
    int ads;
    float width;
    const char* text;
    bool claims;
  } cases[] = {{0, 0, "0/10", false},
               {9, 450, "9/10", false},
               {10, 500, "<size=38>Chest Is Ready!</size>", true},
               {12, 500, "<size=38>Chest Is Ready!</size>", true}};
  for (const Case& c : cases) {
    const auto v = AdChestProgress::For(c.ads);
    EXPECT_FLOAT_EQ(v.width, c.width) << c.ads;
    EXPECT_EQ(v.text, c.text) << c.ads;
    EXPECT_EQ(v.claims, c.claims) << c.ads;
  }
}

// The premium, locked and completed flags are left at their defaults and set by the tests that
// need them. With those untouched, amount equal to requiredAmount makes a quest claimable and a
// smaller amount leaves it in progress.
core::QuestSO Quest(QuestTypes type, int32_t index, int32_t amount, int32_t required, std::string text) {
  core::QuestSO q;
  q.questType = type;
  q.questIndex = index;
  q.amount = amount;
  q.requiredAmount = required;
  q.description = std::move(text);
  return q;
}

// The quest screen needs a user and a quest manager, so both are made in the constructor, before a
// test calls Build. Tests fill the player's lists in between, because Build makes the rows from
// them. The ui member is declared first and so is destroyed last, after the manager that was given
// its runtime.
struct PanelWorld {
  PanelWorld() {
    user = ui.runtime.CreateGameObject("User")->AddComponent<core::User>();
    manager = std::make_unique<QuestManager>(ui.runtime, nullptr);
  }
  // One frame is run after building so that the tests look at a screen that has been updated once.
  void Build() {
    panel = BuildQuestScreen(ui.runtime, nullptr, *ui.root, ui.root);
    ui.driver->Step();
  }
  std::vector<std::string> Seasonal() const {
    std::vector<std::string> out;
    // A row's description is what it displays, not the quest's own text: a locked row reads
    // "Unlocks In: 1 Day" here, where the quest says "lock1".
    for (auto* row : panel->SeasonalRowsShown()) out.push_back(row->description());
    return out;
  }
  std::vector<std::string> Daily() const {
    std::vector<std::string> out;
    for (auto* row : panel->DailyRowsShown()) out.push_back(row->description());
    return out;
  }
  // This hands on the reference from core::PlayerLists(), so a test that writes through it changes
  // the very lists the manager and the panel read. A written change shows on the screen only after
  // a refill or a redraw.
  core::PlayerDataLists& lists() { return core::PlayerLists(); }

  mtd::test::UiWorld ui;
  core::User* user = nullptr;
  std::unique_ptr<QuestManager> manager;
  QuestPanel* panel = nullptr;
};

TEST(QuestPanelTest, RowsSortClaimableThenInProgressThenLockedByDaysThenClaimed) {
  PanelWorld w;
  auto locked1 = Quest(QuestTypes::GainExp, 0, 0, 5, "lock1");
  locked1.isLocked = true;
  locked1.remainingDayToUnlock = 1;
  // Copied from locked1, so the two locked quests differ just in index and days, and the days
  // alone can explain their order.
  auto locked3 = locked1;
  locked3.questIndex = 1;
  locked3.remainingDayToUnlock = 3;
  auto claimed = Quest(QuestTypes::GainGold, 2, 5, 5, "claimed");
  claimed.isCompleted = true;
  // The list is deliberately out of order: a locked quest first, a claimed one second and the
  // claimable one last. Quest "ready" has 5 of 5 and is not completed, while "claimed" has the
  // same amounts and is completed, so the flag and not the amount tells them apart.
  w.lists().FreeSeasonalQuests = {locked3, claimed, Quest(QuestTypes::GainGold, 3, 1, 5, "progress"), locked1,
                                  Quest(QuestTypes::GainExp, 4, 5, 5, "ready")};
  auto premium = Quest(QuestTypes::SpendGem, 0, 0, 5, "premium");
  premium.isPremium = true;
  w.lists().PremiumSeasonalQuests = {premium};
  w.Build();
  const std::vector<std::string> order = {"ready", "progress", "Unlocks In: 1 Day", "Unlocks In: 3 Days",
                                          "premium", "claimed"};
  EXPECT_EQ(w.Seasonal().front(), "ready");
  EXPECT_EQ(w.Seasonal()[1], "progress");
  EXPECT_EQ(w.Seasonal().back(), "claimed");
  // The locked ones, fewest days first; the premium quest without the pass is locked too.
  auto shown = w.Seasonal();
  // The places of the locked rows are compared with each other and not with fixed positions,
  // because the premium quest is in the locked group as well.
  EXPECT_LT(std::find(shown.begin(), shown.end(), order[2]), std::find(shown.begin(), shown.end(), order[3]));
  EXPECT_EQ(w.manager->premiumQuests.size(), 1u);
  // The pin counts what can be claimed now, which is "ready" alone. The claimed quest also has 5
  // of 5 but no longer counts.
  EXPECT_EQ(w.panel->SeasonalPinText(), "1");
}

// The counter shows the quests not yet claimed against the total. A claimed quest leaves an empty
// slot, and refilling needs two of those: with six open quests the button answers with a message,
// with four it opens the popup.
TEST(QuestPanelTest, DailyCounterRefillAndComeBackNotice) {
  PanelWorld w;
  for (int i = 0; i < 6; ++i) w.lists().DailyQuests.push_back(Quest(QuestTypes::Kill, i, 0, 10, "kill"));
  w.Build();
  w.panel->OpenQuestPanel();
  EXPECT_EQ(w.panel->DailyCounterText(), "6/6");
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/RefillButton"));
  EXPECT_EQ(w.ui.driver->State("Canvas/QuestPanel/DailyContent/RefillMessage")->text,
            "You need at least 2 Empty Quest Slots in order to Refill Now.");

  // Two completed quests are the smallest number that allows a refill. The lists are changed
  // behind the panel's back, so the refresh must follow before the counter can read 4/6.
  w.lists().DailyQuests[0].isCompleted = w.lists().DailyQuests[1].isCompleted = true;
  w.panel->DayEndRefreshForQuest();
  EXPECT_EQ(w.panel->DailyCounterText(), "4/6");
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/RefillButton"));
  EXPECT_TRUE(w.ui.driver->State("Canvas/QuestPanel/RefillPopup")->active);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/RefillPopup/Window/CloseButton"));
  EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel/RefillPopup")->active);

  // With nothing left to do, the notice to come back takes over and the counter reads 0/6.
  for (auto& q : w.lists().DailyQuests) q.isCompleted = true;
  w.panel->DayEndRefreshForQuest();
  EXPECT_EQ(w.panel->DailyCounterText(), "0/6");
  EXPECT_TRUE(w.ui.driver->State("Canvas/QuestPanel/DailyContent/ComeBackForDaily")->active);
}

// A refresh fills the manager's counters and lists again from the same quests. If one of them were
// added to without being cleared first, its number would grow with each refresh, for example from
// 3 active quests to 6 and then 9.
TEST(QuestPanelTest, TheRefreshRebuildsWithoutDoublingCountersOrRowLists) {
  PanelWorld w;
  w.lists().DailyQuests = {Quest(QuestTypes::GainGold, 0, 10, 10, "gold"), Quest(QuestTypes::StayOnline, 1, 0, 1, "on")};
  w.lists().FreeSeasonalQuests = {Quest(QuestTypes::GainGold, 0, 0, 10, "sgold")};
  w.Build();
  auto counts = [&] {
    const QuestManager& m = *w.manager;
    return std::vector<size_t>{static_cast<size_t>(m.unclaimedQuestCount), static_cast<size_t>(m.dailyReadyToTurnInCount),
                               static_cast<size_t>(m.activeQuestAmount), m.dailyGainGoldQuests.size(),
                               m.gainGoldQuests.size(), m.onlineMinuteQuests.size(),
                               w.panel->readyToTurnInDailyQuests.size(), w.panel->inProgressDailylQuests.size()};
  };
  const auto first = counts();
  // The daily "gold" quest has 10 of 10, so it is the one unclaimed and ready quest. Three quests
  // are active in total. The next three lists hold the daily gold quest, the seasonal gold quest
  // and the online quest, and the panel has one ready and one running daily row.
  EXPECT_EQ(first, (std::vector<size_t>{1, 1, 3, 1, 1, 1, 1, 1}));
  w.panel->DayEndRefreshForQuest();
  w.panel->DayEndRefreshForQuest();
  EXPECT_EQ(counts(), first);
  EXPECT_EQ(w.panel->DailyPinText(), "1");
}

TEST(QuestPanelTest, AGoldGainRedrawsTheGoldRowsOnly) {
  PanelWorld w;
  w.lists().DailyQuests = {Quest(QuestTypes::GainGold, 0, 0, 500, "gold"), Quest(QuestTypes::Kill, 1, 0, 100, "kill")};
  w.lists().FreeSeasonalQuests = {Quest(QuestTypes::GainGold, 0, 0, 500, "sgold")};
  w.Build();
  // The data now says 7 while the row was drawn with 0. If the row still reads 0/100 at the end,
  // it was not redrawn.
  w.lists().DailyQuests[1].amount = 7;  // changed elsewhere, not redrawn by a gold gain
  // The order of the three calls matters: the tally notes the gain of 120, PassQuestData moves it
  // into the quests, and the event tells the rows of that type to redraw. Raised earlier, the
  // event would redraw the gold rows with their old amounts.
  w.manager->AddQuestTally(QuestTypes::GainGold, 120);
  w.manager->PassQuestData(false);
  w.manager->InvokeQuestChangeEvent(QuestTypes::GainGold);
  EXPECT_EQ(w.panel->DailyRowsShown().size(), 2u);
  // Rows are collected by description, because their position depends on sorting. A row that is
  // missing gives an entry without text, which fails the comparisons below.
  std::map<std::string, std::string> progress;
  for (auto* row : w.panel->DailyRowsShown()) progress[row->description()] = row->progressText();
  for (auto* row : w.panel->SeasonalRowsShown()) progress[row->description()] = row->progressText();
  EXPECT_EQ(progress["gold"], "120/500");
  EXPECT_EQ(progress["sgold"], "120/500");
  EXPECT_EQ(progress["kill"], "0/100");
}

// A quest row's reward (season tokens) draws the art's token beside its
// amount where the art is loaded, and no picture without it.
TEST(QuestPanelTest, QuestRowsDrawTheTokensPictureBesideTheReward) {
  for (const bool art : {false, true}) {
    SCOPED_TRACE(art ? "with the art" : "without the art");
    PanelWorld w;
    // The art must be in the sprite catalogue before Build makes the rows. Without it a row still
    // appears, just with no picture name.
    if (art) {
      ASSERT_TRUE(platform::render::LoadAtlasFile(
          platform::ui::UiSystem::Of(w.ui.runtime).sprites(),
          test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
    }
    w.lists().DailyQuests = {Quest(QuestTypes::Kill, 0, 0, 100, "kill")};
    w.lists().FreeSeasonalQuests = {Quest(QuestTypes::GainGold, 0, 0, 500, "sgold")};
    w.Build();
    ASSERT_EQ(w.panel->DailyRowsShown().size(), 1u);
    ASSERT_EQ(w.panel->SeasonalRowsShown().size(), 1u);
    EXPECT_EQ(w.panel->DailyRowsShown().front()->rewardPicture(), art ? "tokens" : "");
    EXPECT_EQ(w.panel->SeasonalRowsShown().front()->rewardPicture(), art ? "tokens" : "");
  }
}

// Tapping the claim button starts an animation, and the manager's count falls once that has ended.
// The row then drops its button, but the quest's data is marked completed by a confirmation alone,
// so a claim that never gets one is not lost to the player.
TEST(QuestPanelTest, AClaimWithoutConfirmationLeavesTheQuestClaimable) {
  PanelWorld w;
  w.lists().DailyQuests = {Quest(QuestTypes::Kill, 0, 10, 10, "ready")};
  w.Build();
  w.panel->OpenQuestPanel();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/Viewport/Rows/DailyQuest0/Inner/ClaimButton"));
  EXPECT_EQ(w.manager->unclaimedQuestCount, 1);  // the animation runs first
  // A single step of one second takes the runtime past the whole animation, and the driver's frame
  // after it lets the screen catch up.
  w.ui.runtime.Step(1.0f);
  w.ui.driver->Step();
  EXPECT_EQ(w.manager->unclaimedQuestCount, 0);
  EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel/DailyContent/Viewport/Rows/DailyQuest0/Inner/ClaimButton")->active);
  // No backend confirmed it: the quest is claimable again at the next fill.
  EXPECT_FALSE(w.lists().DailyQuests[0].isCompleted);
}

TEST(QuestPanelTest, QuestButtonOpensAndCloseButtonCloses) {
  PanelWorld w;
  w.Build();
  EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel")->active);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestButton"));
  EXPECT_TRUE(w.panel->isOpen());
  // Opening the panel also stores the time of the last quest check in the settings; a value above
  // 0 shows it was written.
  EXPECT_GT(ReadQuestRefreshCheck(w.ui.runtime.settings()), 0);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/CloseButton"));
  EXPECT_FALSE(w.panel->isOpen());
  // The career button opens it straight on the career tab, showing the career.
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CareerButton"));
  EXPECT_TRUE(w.panel->isOpen());
  // The tab button and the content are separate objects, so the test checks that the career tab is
  // active, its panel is on show and the daily list is not.
  EXPECT_TRUE(w.panel->tab(QuestPanel::CareerTab).active());
  EXPECT_TRUE(w.ui.driver->State("Canvas/QuestPanel/CareerContent/CareerPanel")->active);
  EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel/DailyContent")->active);
}

TEST(QuestPanelTest, TheCareerTabHostsTheBeginnerSectionAndItsLockUntilTheStageIsClaimed) {
  PanelWorld w;
  // The beginner quests are set on the user before the screen is built and the beginner manager
  // initialized. The first has 1 of 1 and can be claimed, the second has 0 of 2, so the career pin
  // should count exactly one.
  w.user->beginnerQuests = nlohmann::json::array(
      {{{"type", 17}, {"amount", 1}, {"required_amount", 1}, {"description", "First"}, {"reward", {{"gold", 10}}}},
       {{"type", 17}, {"amount", 0}, {"required_amount", 2}, {"description", "Second"}, {"reward", {{"gem", 2}}}}});
  w.lists().DailyQuests = {Quest(QuestTypes::Kill, 0, 10, 10, "ready")};
  w.Build();
  // The menu's set-up reaches the beginner manager, which the screen built in its career tab.
  auto* beginner = BeginnerQuestManager::Instance();
  ASSERT_NE(beginner, nullptr);
  // The beginner section replaces the career once its manager has been initialized, so this has to
  // come before the panel is opened.
  beginner->Initialize();
  w.panel->OpenQuestPanel();
  // The paths below start under the quest panel. The result of State is used unchecked, so a path
  // must name an object that exists, hidden or not.
  auto active = [&](const std::string& path) { return w.ui.driver->State("Canvas/QuestPanel/" + path)->active; };
  // It opens on the career tab, which shows the beginner rows instead of the career.
  EXPECT_TRUE(active("CareerContent"));
  EXPECT_TRUE(active("CareerContent/BeginnerQuests"));
  EXPECT_FALSE(active("CareerContent/CareerPanel"));
  EXPECT_TRUE(active("CareerContent/BeginnerQuests/Rows/Viewport/Content/Row0"));
  const auto second =
      w.ui.driver->State("Canvas/QuestPanel/CareerContent/BeginnerQuests/Rows/Viewport/Content/Row1/Inner/Description");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "Second");
  EXPECT_EQ(w.panel->CareerPinText(), "1");  // the first beginner quest is ready
  EXPECT_FALSE(active("DailyContent"));
  // Until the beginner stage is claimed, the daily tab can be opened but shows a notice in place
  // of its list. The season name reads "Locked", and the manager's countQuest is off, which keeps
  // the ready daily quest out of the pins.
  w.panel->OpenDailyQuests();
  EXPECT_TRUE(active("DailyContent/BeginnerNotice"));
  EXPECT_FALSE(active("DailyContent/Viewport"));
  EXPECT_EQ(w.ui.driver->State("Canvas/QuestPanel/SeasonName")->text, "Locked");
  EXPECT_EQ(w.panel->DailyPinText(), "");  // a ready daily quest shows no pin yet
  EXPECT_FALSE(w.manager->countQuest);

  // The career's own claimable quest waits behind the beginner count.
  w.panel->SetCareerPin(true);
  EXPECT_EQ(w.panel->CareerPinText(), "1");

  // The stage reward claimed: the lists open and the career tab shows the career, with its pin.
  beginner->SetQuestsAvailable(true);
  // The section is hidden by now, so the search has to include inactive children.
  auto* section = w.panel->careerContent().gameObject().GetComponentInChildren<BeginnerQuestSection>(true);
  ASSERT_NE(section, nullptr);
  // Clearing the section's pin frees the place for the career's pin set earlier. It was never set
  // again, so seeing it now proves that the panel remembered it.
  section->SetCareerPin(false);
  EXPECT_TRUE(w.panel->careerPinShown());
  EXPECT_EQ(w.panel->CareerPinText(), "");
  EXPECT_TRUE(active("CareerContent/CareerPanel"));
  EXPECT_FALSE(active("CareerContent/BeginnerQuests"));
  EXPECT_FALSE(active("DailyContent/BeginnerNotice"));
  w.panel->OpenDailyQuests();
  EXPECT_TRUE(active("DailyContent/Viewport"));
  // The daily quest was ready from the start. It is counted now because countQuest has been
  // switched on together with the lists.
  EXPECT_EQ(w.panel->DailyPinText(), "1");
  EXPECT_TRUE(w.manager->countQuest);
}

// The themed event's tab button stays hidden until the event's quests open
// (before or after the screen is built); a tap on it shows the content the
// event's quest list is hosted in, and another tab hides it again.
TEST(QuestPanelTest, TheEventTabShowsOnceTheThemedQuestsOpenAndATapShowsTheirList) {
  const std::string tab = "Canvas/QuestPanel/Tabs/EventTabButton", list = "Canvas/QuestPanel/ThemedContent/ThemedList";
  for (const bool openFirst : {false, true}) {
    SCOPED_TRACE(openFirst ? "opened before the screen" : "opened after the screen");
    PanelWorld w;
    // Here the event opens before there is a screen to hear it, so the manager has to remember it
    // and the new screen has to ask. In the other round the screen exists and must react to the
    // event as it happens.
    if (openFirst) w.manager->InvokeLiveOpsEvent(true);
    w.Build();
    // An empty object serves as the hosted list. It lies under the themed content, so its shown
    // state follows the tab without any quest rows being made.
    platform::ui::CreateUiObject("ThemedList", &w.panel->themedContent());
    w.panel->OpenQuestPanel();
    w.ui.driver->Step();
    EXPECT_EQ(w.ui.driver->State(tab)->active, openFirst);
    if (!openFirst) {
      w.manager->InvokeLiveOpsEvent(true);
      w.ui.driver->Step();
    }
    ASSERT_TRUE(w.ui.driver->Tap(tab));
    EXPECT_TRUE(w.panel->tab(QuestPanel::ThemedTab).active());
    EXPECT_TRUE(w.ui.driver->State(list)->active);
    EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel/DailyContent")->active);
    // Going to another tab has to hide the themed content as well, or its list would lie over the
    // daily one.
    ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/Tabs/DailyTabButton"));
    EXPECT_FALSE(w.ui.driver->State(list)->active);
    EXPECT_FALSE(w.panel->tab(QuestPanel::ThemedTab).active());
  }
}

TEST(QuestPanelTest, TabsWidenLiftAndPunchTheOpenOneAndTintsFollowTheList) {
  PanelWorld w;
  for (int i = 0; i < 8; ++i) w.lists().DailyQuests.push_back(Quest(QuestTypes::Kill, i, 0, 10, "q"));
  w.Build();
  w.panel->OpenQuestPanel();
  auto& daily = w.panel->tab(QuestPanel::DailyTab);
  auto& career = w.panel->tab(QuestPanel::CareerTab);
  EXPECT_TRUE(daily.active());
  // Widths are weights and not sizes: the open tab takes three shares of the row where a closed
  // one takes a single share. Its label shows while it is open.
  EXPECT_FLOAT_EQ(daily.widthWeight(), 3);
  EXPECT_FLOAT_EQ(career.widthWeight(), 1);
  EXPECT_TRUE(daily.labelShown());
  EXPECT_FALSE(career.labelShown());
  w.ui.driver->Step(30);  // half a second: the punch and the lift are over
  // The icon of the open tab ends raised and at 1.2 times its size, while the punch on the tab
  // itself returns to a scale of 1. Checking before the animations end would read values in
  // between.
  EXPECT_FLOAT_EQ(daily.iconPosition().y, QuestCanvasTabPrefab::kIconUp.y);
  EXPECT_FLOAT_EQ(daily.iconScale(), 1.2f);
  EXPECT_FLOAT_EQ(daily.rect().localScale().y, 1);

  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/Tabs/CareerTabButton"));
  EXPECT_TRUE(career.active());
  EXPECT_FALSE(daily.active());
  // Closing a tab puts its width, icon place and icon scale back without a frame being run, unlike
  // opening, which takes time.
  EXPECT_FLOAT_EQ(daily.widthWeight(), 1);
  EXPECT_FLOAT_EQ(daily.iconPosition().y, 0);  // at once, no animation
  EXPECT_FLOAT_EQ(daily.iconScale(), 1);
  // The punch swells the career tab for a moment, then leaves it at scale 1.
  w.ui.driver->Step(3);
  EXPECT_GT(career.rect().localScale().y, 1);
  w.ui.driver->Step(30);
  EXPECT_FLOAT_EQ(career.rect().localScale().y, 1);
  EXPECT_FALSE(w.panel->topTintShown());  // no list on the career screen
  // The season's name and time head the seasonal tab alone, not every tab.
  auto headed = [&] {
    return w.ui.driver->State("Canvas/QuestPanel/SeasonName")->active &&
           w.ui.driver->State("Canvas/QuestPanel/PassExpiry")->active;
  };
  EXPECT_FALSE(headed()) << "career";
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/Tabs/SeasonalTabButton"));
  EXPECT_TRUE(headed()) << "seasonal";
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/Tabs/DailyTabButton"));
  EXPECT_FALSE(headed()) << "daily";

  // Eight rows overflow the daily window: only the bottom tint until scrolled down.
  w.panel->OpenDailyQuests();
  w.ui.driver->Step();
  // The tints are worked out from the scroll position when this is called, so it must be called
  // again after the rows have been moved. A tint marks the side on which rows are hidden.
  w.panel->ActivateTint();
  EXPECT_FALSE(w.panel->topTintShown());
  EXPECT_TRUE(w.panel->bottomTintShown());
  // The parent of a row is the scrolled content. Moving it up by its whole height goes beyond the
  // last row, so nothing is left below and the tints change places.
  auto& rows = platform::ui::Rt(w.panel->DailyRowsShown().front()->gameObject().transform().parent()->gameObject());
  rows.SetAnchoredPosition({rows.anchoredPosition().x, rows.rect().height});
  w.panel->ActivateTint();
  EXPECT_TRUE(w.panel->topTintShown());
  EXPECT_FALSE(w.panel->bottomTintShown());
}

TEST(QuestPanelTest, InfoButtonsOpenTheirTooltipAndClaimableRowsShineBackAndForth) {
  PanelWorld w;
  w.lists().DailyQuests = {Quest(QuestTypes::Kill, 0, 10, 10, "ready")};
  w.Build();
  w.panel->OpenQuestPanel();
  const std::pair<const char*, const char*> infos[] = {
      {"DailyContent/AdChest/WatchAdInfoButton", "Watch an ad anywhere in the game and get a reward."},
      {"SeasonalContent/SeasonalInfoButton", "Complete the seasonal quests and earn Season Tokens!"}};
  // The seasonal tab is opened first so that its info button can be tapped later. The ad chest's
  // button belongs to the daily content, which is hidden now, so that tooltip is opened by a
  // direct call.
  w.panel->OpenSeasonalQuests();
  w.panel->OpenInfo(QuestPanel::Info::WatchAd);
  EXPECT_NE(w.panel->InfoText().find(infos[0].second), std::string::npos) << w.panel->InfoText();
  // The tooltip is closed by a tap on the area around it, and the text must be gone before the
  // second one is opened, or the next check could find a leftover.
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/TooltipNegativeSpace"));
  EXPECT_EQ(w.panel->InfoText(), "");
  ASSERT_TRUE(w.ui.driver->Tap(std::string("Canvas/QuestPanel/") + infos[1].first));
  EXPECT_NE(w.panel->InfoText().find(infos[1].second), std::string::npos) << w.panel->InfoText();

  // The shine runs from -0.6 to 0.6 in a second and back, on the claimable row.
  auto* row = w.panel->DailyRowsShown().front();
  EXPECT_TRUE(row->shineShown());
  // The starting values lie outside the shine's range on the wrong side, so the first frame
  // replaces both.
  float lowest = 1, highest = -1;
  // 150 frames at 60 a second are 2.5 seconds, longer than the 2 seconds of one run there and
  // back, so both ends are passed wherever the shine starts. It covers 1.2 in 60 frames, about
  // 0.02 a frame, which is why a tolerance of 0.05 is enough.
  for (int frame = 0; frame < 150; ++frame) {
    w.ui.driver->Step();
    lowest = std::min(lowest, w.panel->shineValue());
    highest = std::max(highest, w.panel->shineValue());
  }
  EXPECT_NEAR(lowest, -0.6f, 0.05f);
  EXPECT_NEAR(highest, 0.6f, 0.05f);
  // The value is written to one material shared by the rows, so claimable rows shine in step.
  EXPECT_FLOAT_EQ(QuestParentShineMaterial()->GetFloat("_power"), w.panel->shineValue());
}

// The three popup calls are noted as words in the order they come, and the other methods do
// nothing or return a neutral value. It writes no settings either, so a test that depends on the
// prompt being remembered has to store that itself.
struct RecordingNotifications final : core::NotificationServices {
  void CreateAndSchedulePromotionNotification(int64_t, bool, const std::string&, const std::string&,
                                              const std::string&, bool, core::ABTestSection, int32_t) override {}
  void CancelNotification(int32_t) override {}
  int64_t GetABHoursInMilliSeconds(core::ABTestSection) const override { return 0; }
  std::string GetABTestTexts(core::ABTestSection, const std::string&) const override { return {}; }
  void ShowChestLocalNotificationPopUp() override { calls.push_back("show"); }
  void CloseChestLocalNotificationPopUp() override { calls.push_back("close"); }
  void ShowRealChestLocalNotificationRequest() override { calls.push_back("request"); }
  std::vector<std::string> calls;
};

TEST(QuestPanelTest, TheNotificationPromptAsksOnceOnTheDailyListAndEitherAnswerFreesTheSwipe) {
  PanelWorld w;
  auto notifications = std::make_shared<RecordingNotifications>();
  core::Service<core::NotificationServices>::Provide(w.ui.runtime, notifications);
  std::vector<bool> swipe;
  // Built here and not through Build, because the test passes its own callback for turning the
  // swipe on and off. The notification service is provided beforehand, so the screen finds it from
  // the start.
  w.panel = BuildQuestScreen(w.ui.runtime, nullptr, *w.ui.root, w.ui.root,
                             {[&](bool on) { swipe.push_back(on); }, {}, {}});
  w.ui.driver->Step();
  const char* prompt = "Canvas/QuestPanel/AllowNotificationPopup";
  w.panel->OpenSeasonalQuests();  // closed: nothing asked
  EXPECT_TRUE(notifications->calls.empty());
  w.panel->OpenQuestPanel();
  // Opening the panel brings up the daily list, and that is what asks. The earlier switch to the
  // seasonal tab happened while the panel was closed and had to stay silent.
  EXPECT_EQ(notifications->calls, std::vector<std::string>{"show"});
  EXPECT_TRUE(w.ui.driver->State(prompt)->active);
  // The swipe is held off while the prompt is up, so a sideways drag cannot change the page under
  // it. Either answer must turn it on again, as the check after the accept tap shows.
  EXPECT_EQ(swipe, (std::vector<bool>{false, false}));
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/AllowNotificationPopup/Window/AcceptButton"));
  EXPECT_EQ(notifications->calls, (std::vector<std::string>{"show", "request"}));
  EXPECT_FALSE(w.ui.driver->State(prompt)->active);
  EXPECT_EQ(swipe.back(), true);

  // The service remembers the prompt was shown: no second prompt.
  w.ui.runtime.settings().SetInt("DailyQuestTabShown", 1);
  w.panel->OpenDailyQuests();
  EXPECT_FALSE(w.ui.driver->State(prompt)->active);

  // Declining closes it through the service too.
  w.ui.runtime.settings().SetInt("DailyQuestTabShown", 0);
  w.panel->OpenDailyQuests();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/AllowNotificationPopup/Window/DeclineButton"));
  EXPECT_EQ(notifications->calls.back(), "close");
  EXPECT_FALSE(w.ui.driver->State(prompt)->active);
  // The service is withdrawn while the runtime is still alive, since the recorder belongs to this
  // test alone.
  core::Service<core::NotificationServices>::Withdraw(w.ui.runtime, notifications.get());
}

// An ad is always ready and nothing is ever played: the two quest adverts are noted by name and
// their Finished callback is dropped. A watched ad therefore has no effect until the test raises
// AdWatched itself.
struct RecordingAds final : core::RewardedAds {
  void RequestAds() override {}
  bool IsRewardedAdReady() const override { return true; }
  void SetChestID(const std::string&) override {}
  void ShowWatchAdBattleDoubleGoldAdMax(Finished) override {}
  void ShowWatchAdBattleChestAdMax(Finished) override {}
  void ShowQuestRewardedAdMax(Finished) override { shown.push_back("quest_change"); }
  void ShowWatchAdQuestAdMax(Finished) override { shown.push_back("watch_ad_quest"); }
  std::vector<std::string> shown;
};

TEST(QuestPanelTest, RefillAndWatchAdQuestShowTheirAdvertsAndAWatchedAdRedrawsTheChest) {
  PanelWorld w;
  auto ads = std::make_shared<RecordingAds>();
  core::Service<core::RewardedAds>::Provide(w.ui.runtime, ads);
  // Two daily quests leave enough empty slots for a refill, so the button opens the popup instead
  // of the message about missing slots. The WatchAd quest comes first and gets the row with an ad
  // button.
  w.lists().DailyQuests = {Quest(QuestTypes::WatchAd, 0, 0, 1, "watch"), Quest(QuestTypes::Kill, 1, 0, 5, "kill")};
  w.Build();
  w.panel->OpenQuestPanel();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/RefillButton"));
  EXPECT_TRUE(ads->shown.empty());  // the popup asks first
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/RefillPopup/Window/WatchButton"));
  EXPECT_EQ(ads->shown, std::vector<std::string>{"quest_change"});
  // Asking for the advert does not close the popup. It closes on the event for a used refill,
  // which the test raises because its ads never finish.
  w.manager->InvokeDailyRefreshUsedEvent();  // the refill's new quests close it
  EXPECT_FALSE(w.ui.driver->State("Canvas/QuestPanel/RefillPopup")->active);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/Viewport/Rows/DailyQuest0/Inner/AdButton"));
  EXPECT_EQ(ads->shown.back(), "watch_ad_quest");

  // The count is set before the event is raised, because the redraw reads it from the user at that
  // moment. Ten ads fill the chest, so the bar switches from the count to the ready text.
  w.user->DailyQuestWatchedADCount = 10;
  ads->AdWatched.Raise();
  EXPECT_EQ(w.ui.driver->State("Canvas/QuestPanel/DailyContent/AdChest/Bar/Count")->text,
            "<size=38>Chest Is Ready!</size>");
  core::Service<core::RewardedAds>::Withdraw(w.ui.runtime, ads.get());
}

TEST(QuestPanelTest, BelowTenAdsTheChestButtonOpensTheQuestAdChestsInformation) {
  PanelWorld w;
  // The tables are passed to the resource manager and declared before it, so they are destroyed
  // after it.
  backend::lobby::LobbyTables tables;
  core::ChestSO chest;
  chest.Id = "chest_quest_ad";
  chest.Name = "Quest Chest";
  // The chest is marked by this kind as the one for quest ads, and the popup must then show its
  // name.
  chest.ChestName = static_cast<int32_t>(core::ChestName::QuestAd);
  chest.GoldReward = {40, 50, 60};
  tables.Chests[chest.Id] = chest;
  backend::lobby::ResourceManager hub(w.ui.runtime, tables);
  // The highest arena reached is set before the screen is built, and the popup names it as "Arena
  // 2".
  backend::lobby::ArenaManager::Of(w.ui.runtime).currentHighestArena = 2;
  // Three ads are fewer than the ten needed, so a tap on the chest gives information and not a
  // claim.
  w.user->DailyQuestWatchedADCount = 3;
  w.Build();
  w.panel->OpenQuestPanel();
  const std::string popup = "Canvas/QuestPanel/AdChestInfoPopup";
  // The popup is built along with the screen and stays hidden, so the test first makes sure that
  // it exists and that the tap is what shows it.
  ASSERT_TRUE(w.ui.driver->Find(popup));
  EXPECT_FALSE(w.ui.driver->State(popup)->active);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/QuestPanel/DailyContent/AdChest/ChestButton"));
  w.ui.driver->Step(20);
  ASSERT_TRUE(w.ui.driver->State(popup)->active) << "the chest's information, not a line of text";
  EXPECT_EQ(w.ui.driver->State(popup + "/Panel/ChestName")->text, "Quest Chest");
  EXPECT_EQ(w.ui.driver->State(popup + "/Panel/ArenaName")->text, "Arena 2");
  EXPECT_TRUE(w.ui.driver->State(popup + "/Panel/AdChestProgress")->active) << "with the ad-watch bar";
}

}  // namespace
}  // namespace meta::progression
