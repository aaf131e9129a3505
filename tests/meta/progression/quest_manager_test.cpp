// The quest manager against the local backend: local tallies from the
// economy, the online-time report, claims that the backend refuses, and the
// stored refresh check.
#include <gtest/gtest.h>

#include <memory>

#include "backend/local/sqlite_db.h"
#include "core/user.h"
#include "meta/economy/economy_manager.h"
#include "meta/progression/quest_manager.h"
#include "platform/base/settings_store.h"
#include "tests/client/flow_world.h"

namespace meta::progression {
namespace {

using core::QuestTypes;

// The high default target keeps the small gains in these tests from completing a quest. The index
// is what the progress report sends to the backend, so it should match the quest's place in the
// list.
core::QuestSO Quest(QuestTypes type, int32_t index, int32_t required = 1000) {
  core::QuestSO q;
  q.questType = type;
  q.questIndex = index;
  q.requiredAmount = required;
  return q;
}

// A signed-in player in the main menu with the quest manager of the client.
struct QuestWorld {
  // The manager is made and subscribed to before the sign-up, so it is there when the main menu
  // scene loads. It asks for the flow through a callback, because w.flow can change later, as when
  // a test makes a new controller.
  QuestWorld() {
    client::AddEmptyScenes(w.world.runtime);
    quests = std::make_unique<QuestManager>(w.world.runtime, [this] { return w.flow.get(); });
    changes = quests->QuestsUpdated.Subscribe([this](QuestTypes t) { events.push_back(t); });
    w.SignUp();
    w.world.runtime.scenes().LoadScene(client::kMainMenuScene);
    w.Run(0.1);
  }
  core::PlayerDataLists& lists() { return core::PlayerLists(); }
  // The daily progress reports the backend received, as {index, value} texts.
  std::vector<std::string> ProgressReports() const {
    std::vector<std::string> out;
    for (const auto& r : w.world.backend->RequestLog())
      if (r.target.find("/quests/progress") != std::string::npos) out.push_back(nlohmann::json::parse(r.body)["quests"].dump());
    return out;
  }

  // Declared before the manager, which refers to this world's runtime and flow, so the manager is
  // destroyed first.
  client::FlowWorld w;
  std::unique_ptr<QuestManager> quests;
  std::vector<QuestTypes> events;
  // What Subscribe returned, not a number of changes; the events themselves are counted in events.
  int changes = 0;
};

TEST(QuestManagerTest, GoldGainRaisesDailyAndSeasonalGoldQuestsOnceAndOnlyByTheNewAmount) {
  QuestWorld q;
  q.lists().DailyQuests = {Quest(QuestTypes::Kill, 0), Quest(QuestTypes::GainGold, 1)};
  q.lists().FreeSeasonalQuests = {Quest(QuestTypes::GainGold, 0)};
  q.lists().PremiumSeasonalQuests = {Quest(QuestTypes::SpendGold, 0)};
  auto* economy = q.w.world.runtime.CreateGameObject("EconomyManager")->AddComponent<meta::economy::EconomyManager>();
  economy->Bind(&core::User::Instance);
  // Drops whatever the login and the menu load announced, so the comparison below sees the gold
  // gain alone.
  q.events.clear();

  economy->GainGold(120, "Shop", "test", true);
  EXPECT_EQ(q.lists().DailyQuests[1].amount, 120);
  EXPECT_EQ(q.lists().FreeSeasonalQuests[0].amount, 120);
  EXPECT_EQ(q.lists().DailyQuests[0].amount, 0);
  EXPECT_EQ(q.lists().PremiumSeasonalQuests[0].amount, 0);
  // Two lists changed but there is one event, as listeners are told once per kind and not once per
  // quest.
  EXPECT_EQ(q.events, std::vector<QuestTypes>{QuestTypes::GainGold});

  // The second gain must add 30 and not the running total: 120 + 30 = 150. Were the first tally
  // still standing, it would be counted twice and give 270.
  economy->GainGold(30, "Shop", "test", true);
  EXPECT_EQ(q.lists().DailyQuests[1].amount, 150);
  EXPECT_EQ(q.lists().FreeSeasonalQuests[0].amount, 150);
}

TEST(QuestManagerTest, SpecificChestQuestsGainOnlyFromTheirOwnChest) {
  QuestWorld q;
  auto silver = Quest(QuestTypes::OpenSpecificChest, 0), gold = Quest(QuestTypes::OpenSpecificChest, 1),
       other = Quest(QuestTypes::OpenSpecificChest, 2);
  silver.chestID = kSilverChestId;
  gold.chestID = kGoldChestId;
  other.chestID = "unknown";
  q.lists().DailyQuests = {silver, gold, other};
  // The tallies are set by hand and PassQuestData then hands them to the lists. Three chests were
  // opened in all, yet the quest with the unknown id stays at 0, because a chest counts by its id
  // and not as a chest in general.
  q.quests->tallies.SilverChestCount = 2;
  q.quests->tallies.GoldChestCount = 1;
  q.quests->PassQuestData(false);
  EXPECT_EQ(q.lists().DailyQuests[0].amount, 2);
  EXPECT_EQ(q.lists().DailyQuests[1].amount, 1);
  EXPECT_EQ(q.lists().DailyQuests[2].amount, 0);
}

TEST(QuestManagerTest, FifteenMinutesInTheMenuReportEachOnlineQuestOnceAndReentryDoesNotReportAgain) {
  QuestWorld q;
  q.lists().DailyQuests = {Quest(QuestTypes::Kill, 0), Quest(QuestTypes::StayOnline, 1, 1), Quest(QuestTypes::Kill, 2),
                           Quest(QuestTypes::Kill, 3), Quest(QuestTypes::StayOnline, 4, 1)};
  q.events.clear();
  // Stops at 14 minutes 30 seconds, just short of the mark; the next 60 seconds carry it over 15
  // minutes.
  q.w.Run(14 * 60.0 + 30, 0.5f);
  EXPECT_TRUE(q.events.empty());
  q.w.Run(60, 0.5f);
  // The report goes over HTTP, so the flow has to be idle before the backend's log is read.
  q.w.Wait([&] { return !q.w.flow->busy(); });
  EXPECT_EQ(q.events, std::vector<QuestTypes>{QuestTypes::StayOnline});
  // One request carries both online quests, at their indexes 1 and 4, and leaves out the Kill
  // quests between them.
  EXPECT_EQ(q.ProgressReports(), std::vector<std::string>{R"([{"index":1,"value":1},{"index":4,"value":1}])"});
  EXPECT_EQ(q.lists().DailyQuests[0].amount, 0);

  // A menu reload initialises the manager again: one timer, no second report.
  q.quests->Initialize();
  q.w.Run(2 * 60.0, 0.5f);
  EXPECT_EQ(q.events.size(), 1u);
  EXPECT_EQ(q.ProgressReports().size(), 1u);
}

TEST(QuestManagerTest, OnlineTimeOutsideTheMenuIsCountedAndReportedBackInTheMenu) {
  QuestWorld q;
  q.lists().DailyQuests = {Quest(QuestTypes::StayOnline, 0, 1)};
  q.w.world.runtime.scenes().LoadScene(client::kPvpScene);
  // Cleared after the scene change, so an event of the menu's own load is not taken for a report
  // made during the match.
  q.events.clear();
  q.w.Run(16 * 60.0, 1.0f);
  EXPECT_TRUE(q.events.empty());
  // The minutes go on counting in the match while the report is held back, since it belongs to the
  // menu.
  EXPECT_GE(q.quests->OnlineMinuteCount, 15);
  q.w.world.runtime.scenes().LoadScene(client::kMainMenuScene);
  // Just over a minute is enough: the 15 minutes are already there, and back in the menu the next
  // check reports them instead of starting a new count.
  q.w.Run(61, 1.0f);
  EXPECT_EQ(q.events, std::vector<QuestTypes>{QuestTypes::StayOnline});
  EXPECT_EQ(q.lists().DailyQuests[0].amount, 1);
}

TEST(QuestManagerTest, ARefusedDailyClaimReturnsTheQuestToClaimableAndAConfirmedOneCounts) {
  QuestWorld q;
  ASSERT_GE(q.lists().DailyQuests.size(), 1u);
  const int32_t tokens = core::User::Instance()->SeasonPassToken();
  // The backend's quest 0 is not done: the claim is refused.
  auto refused = q.quests->AttemptDailyQuestComplete(0);
  EXPECT_TRUE(q.lists().DailyQuests[0].isCompleted);  // shown completed while the claim runs
  q.w.world.Await(std::move(refused));
  EXPECT_FALSE(q.lists().DailyQuests[0].isCompleted);
  EXPECT_EQ(core::User::Instance()->SeasonPassToken(), tokens);

  // A confirmation marks it and counts one completed daily quest.
  auto complete = Quest(QuestTypes::CompleteDailyQuest, 1);
  // Goes at the end of the list so that index 0 stays the quest being completed, and this one can
  // show that completing it counts as progress.
  q.lists().DailyQuests.push_back(complete);
  q.events.clear();
  q.quests->CompleteDailyQuest(0);
  EXPECT_TRUE(q.lists().DailyQuests[0].isCompleted);
  EXPECT_EQ(q.lists().DailyQuests.back().amount, 1);
  EXPECT_EQ(q.events, std::vector<QuestTypes>{QuestTypes::CompleteDailyQuest});

  // Indexes outside the lists claim nothing.
  q.w.world.Await(q.quests->AttemptDailyQuestComplete(99));
  // Nothing is compared after these calls: coming back from a negative and a too large index is
  // the whole check.
  q.quests->CompleteSeasonalQuest(-1);
  q.quests->CompletePremiumQuest(99);
}

TEST(QuestManagerTest, AnAcceptedDailyClaimAddsTheQuestsPassTokensToThePlayer) {
  QuestWorld q;
  {
    // Changes the stored player directly, so that the backend itself finds quest 0 done and
    // accepts the claim. The block closes the database before the client logs in again.
    backend::local::SqliteDb db(q.w.world.folder + "/backend.sqlite");
    db.Exec("UPDATE accounts SET player=json_set(player, '$.daily_quests[0].amount', 100, '$.season_pass_token', 7)");
  }
  q.w.world.nowMs += 61'000;
  // The client still holds the lists of its first login. A new controller signs in again and reads
  // the edited player, and the wait for a menu load makes sure the lists are filled before they
  // are used.
  q.w.NewController();
  q.w.flow->Start();
  q.w.Wait([&] { return q.w.flow->menuFlow().menuLoads > 0; });
  q.w.Run(0.1);
  ASSERT_GE(q.lists().DailyQuests.size(), 1u);
  const int32_t reward = q.lists().DailyQuests[0].questReward;
  // With a reward of zero the token comparison at the end would pass without proving anything.
  ASSERT_GT(reward, 0);
  // Read after the second login, so it already includes the stored token count set above.
  const int32_t before = core::User::Instance()->SeasonPassToken();

  q.w.world.Await(q.quests->AttemptDailyQuestComplete(0));
  q.w.Run(0.5);
  EXPECT_TRUE(q.lists().DailyQuests[0].isCompleted);
  EXPECT_EQ(core::User::Instance()->SeasonPassToken(), before + reward);
}

TEST(QuestManagerTest, TheRefreshCheckKeepsSixtyFourBitMillisecondsAndReadsBadValuesAsZero) {
  platform::SettingsStore store(test_support::TempFolder("quest_check") + "/settings.json");
  EXPECT_EQ(ReadQuestRefreshCheck(store), 0);
  // Too large for 32 bits, so any narrowing on the way in or out would change the number.
  StoreQuestRefreshCheck(store, 1'800'000'123'456);
  EXPECT_EQ(ReadQuestRefreshCheck(store), 1'800'000'123'456);
  store.SetInt("Daily Quest Refresh Check", 5);  // an old int value
  EXPECT_EQ(ReadQuestRefreshCheck(store), 0);
  // Digits followed by letters must not be read as 12: the whole text has to be a number, or the
  // result is 0.
  store.SetString("Daily Quest Refresh Check", "12ab");
  EXPECT_EQ(ReadQuestRefreshCheck(store), 0);
}

TEST(QuestManagerTest, IconsFollowTheKillCodeAndStayInBounds) {
  QuestWorld q;
  // Nine names that all differ, so a wrong index shows up as a wrong name. Codes 6 and 11 take b1
  // and b6, five below the code, but 3, 4 and 12 take b5, b0 and b8, so no single offset covers
  // them all.
  q.quests->bossQuestIcons = {"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"};
  struct Case {
    int code;
    const char* icon;
  } cases[] = {{0, "General_Quest_Monsters_v5"}, {2, "General_Quest_MiniBoss_v5"}, {9, "General_Quest_Bosses_v5"},
               {3, "b5"}, {4, "b0"}, {6, "b1"}, {11, "b6"}, {12, "b8"}, {-1, "General_Quest_CardsIcon_v5"},
               {14, "General_Quest_CardsIcon_v5"}};
  for (const Case& c : cases) {
    auto kill = Quest(QuestTypes::Kill, 0);
    kill.killType = c.code;
    EXPECT_EQ(q.quests->QuestDescriptionBuilder(kill), c.icon) << c.code;
  }
  // With no icons loaded, code 12 would still ask for entry 8; it has to fall back to the cards
  // icon and not read past the end.
  q.quests->bossQuestIcons.clear();
  auto boss = Quest(QuestTypes::Kill, 0);
  boss.killType = 12;
  EXPECT_EQ(q.quests->QuestDescriptionBuilder(boss), "General_Quest_CardsIcon_v5");
  auto hero = Quest(QuestTypes::PlayWithHero, 0);
  // An index far outside the hero list gets the same fallback icon as an unknown kill code.
  hero.heroIndex = 100000;
  EXPECT_EQ(q.quests->QuestDescriptionBuilder(hero), "General_Quest_CardsIcon_v5");
}

}  // namespace
}  // namespace meta::progression
