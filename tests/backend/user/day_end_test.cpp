// The day-end syncs and their two runs against the local backend.
#include <gtest/gtest.h>

#include "core/player_records.h"
#include "core/user.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using backend::local::TestMode;
using nlohmann::json;

// Signs up but does not log in, so u starts without a login snapshot. p must stay declared before
// u, which refers to the user inside it.
struct DayEnd : ::testing::Test {
  DayEnd() { p.SignUp(); }
  PlayerDataWorld p;
  core::User& u = *p.w.user;
  // Two syncs have a /user segment of their own after this prefix, which is why SetMode, taking
  // the full path, spells /api/user/user.
  void Reply(const std::string& route, const std::string& envelope) { p.w.backend->SetCannedReply("/api/user" + route, envelope); }
  void Refuse(const std::string& route) { Reply(route, R"({"success":false,"message":"x"})"); }
  size_t Sent(const std::string& route) const { return p.w.backend->CountRequests("/api/user" + route); }
  // Steps until no request is in flight and the runs have nothing left to send.
  void Settle() {
    // A run may send its next request only after handling the last reply, so one idle moment does
    // not mean it is finished. Each round drains the transfers, then steps once to let the run go
    // on.
    for (int i = 0; i < 40; ++i) {
      p.w.Wait([] { return platform::http::ActiveTransfers() == 0; });
      p.w.runtime.Step(0.05f);
    }
  }
};

TEST_F(DayEnd, RunSendsAllThreeAndRaisesOnce) {
  struct Case {
    bool eventsFail, rewardsFail, promotionsFail;
    size_t events;
  } cases[] = {{true, false, true, 1}, {true, true, true, 0}, {false, false, false, 1}};
  for (const auto& c : cases) {
    p.services->calls.clear();
    // The request count runs on across the rows while calls is cleared, so the check below is
    // relative.
    const size_t before = Sent("/sync/promotions");
    // Normal mode lifts the refusal an earlier row left on the shared backend.
    if (c.eventsFail) Refuse("/user/sync/events"); else p.w.backend->SetMode("/api/user/user/sync/events", TestMode::Normal);
    if (c.rewardsFail) Refuse("/user/sync/rewards"); else p.w.backend->SetMode("/api/user/user/sync/rewards", TestMode::Normal);
    if (c.promotionsFail) Refuse("/sync/promotions"); else Reply("/sync/promotions", R"({"success":true,"data":{"available_promotions":[{"id":"n"}]}})");
    p.api->HandleDayEndRefresh();
    Settle();
    // Promotions are sent even when everything is refused: a refusal does not end the run. One
    // success, rewards in the first row, is enough for the event, and three still raise it once.
    EXPECT_EQ(Sent("/sync/promotions"), before + 1);
    EXPECT_EQ(p.services->Count("DayEndRefreshEvent"), c.events);
  }
}

TEST_F(DayEnd, AnArrayOfRewardsStopsTheRun) {
  // Unlike a refusal, a successful reply whose data is an array ends the run here, so neither
  // promotions nor the event follows.
  Reply("/user/sync/rewards", R"({"success":true,"data":[1]})");
  p.api->HandleDayEndRefresh();
  Settle();
  EXPECT_EQ(Sent("/user/sync/events"), 1u);
  EXPECT_EQ(Sent("/sync/promotions"), 0u);
  EXPECT_EQ(p.services->Count("DayEndRefreshEvent"), 0u);
}

TEST_F(DayEnd, PromotionsReplaceADifferingList) {
  const json held = json::parse(R"([{"id":"a","claimed":false},{"id":"b"}])");
  struct Case {
    // The result says whether the held list was replaced. A changed order counts as a difference,
    // and a reply without the list leaves null.
    const char* data;
    bool result;
    json after;
  } cases[] = {
      {R"({"available_promotions":[{"id":"a","claimed":false},{"id":"b"}]})", false, held},
      {R"({"available_promotions":[{"id":"a","claimed":true},{"id":"b"}]})", true, json::parse(R"([{"id":"a","claimed":true},{"id":"b"}])")},
      {R"({"available_promotions":[{"id":"b"},{"id":"a","claimed":false}]})", true, json::parse(R"([{"id":"b"},{"id":"a","claimed":false}])")},
      {R"({"available_promotions":[{"id":"a"}]})", true, json::parse(R"([{"id":"a"}])")},
      {R"({})", true, json()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    u.AvailablePromotions = held;
    Reply("/sync/promotions", std::string(R"({"success":true,"data":)") + c.data + "}");
    EXPECT_EQ(p.w.Await(p.api->UserPromotionsDayEndRefresh()), c.result);
    EXPECT_EQ(u.AvailablePromotions, c.after);
  }
  // Null and an empty array compare unequal, so this counts as a change; the refusal below returns
  // false and keeps the empty array.
  u.AvailablePromotions = json();
  Reply("/sync/promotions", R"({"success":true,"data":{"available_promotions":[]}})");
  EXPECT_TRUE(p.w.Await(p.api->UserPromotionsDayEndRefresh()));  // an absent list is replaced
  Refuse("/sync/promotions");
  EXPECT_FALSE(p.w.Await(p.api->UserPromotionsDayEndRefresh()));
  EXPECT_EQ(u.AvailablePromotions, json::array());
}

TEST_F(DayEnd, SevenDayRecords) {
  u.SevenDayLoginRewards.assign(7, {9, "old", true});
  json days = json::array();
  for (int i = 0; i < 8; ++i) days.push_back({{"reward_id", i}, {"name", std::string("d").append(std::to_string(i))}});
  p.api->SevenDayRefresh({{"login_rewards", json::array()}});
  EXPECT_EQ(u.SevenDayLoginRewards.size(), 7u);
  // The empty list above changed nothing, but eight rows replace the seven: reward_id 7 lands in
  // item_id at index 7, and rows without a claim flag clear the old true.
  p.api->SevenDayRefresh({{"login_rewards", days}});
  ASSERT_EQ(u.SevenDayLoginRewards.size(), 8u);
  EXPECT_EQ(u.SevenDayLoginRewards[7].item_id, 7);
  EXPECT_FALSE(u.SevenDayLoginRewards[0].isClaimed);
}

TEST_F(DayEnd, QuestSyncAndRefill) {
  auto& quests = core::PlayerLists().DailyQuests;
  quests.assign(2, core::QuestSO{});
  // Without daily_quests the refill still succeeds and stores the date, but both quests stay and
  // no event is raised.
  Reply("/quests/daily/refresh", R"({"success":true,"data":{"next_daily_quest_ad_refresh_date":123}})");
  EXPECT_TRUE(p.w.Await(p.api->UserDailyQuestsRefill()));
  EXPECT_EQ(u.NextDailyQuestADRefreshDate, 123);
  EXPECT_EQ(quests.size(), 2u);
  EXPECT_EQ(p.services->Count("DailyRefreshUsedEvent"), 0u);
  Reply("/quests/daily/refresh", R"({"success":true,"data":{"next_daily_quest_ad_refresh_date":5,"daily_quests":[{}]}})");
  EXPECT_TRUE(p.w.Await(p.api->UserDailyQuestsRefill()));
  EXPECT_EQ(quests.size(), 1u);
  EXPECT_EQ(p.services->Count("DailyRefreshUsedEvent"), 1u);

  // An array as data keeps the held quest, yet this run still raises its event, unlike the day-end
  // run.
  Reply("/sync/quests", R"({"success":true,"data":[1]})");
  p.api->HandleDailyQuestsRefresh();
  Settle();
  EXPECT_EQ(quests.size(), 1u);
  EXPECT_EQ(p.services->Count("DayEndQuestRefreshEvent"), 1u);
  // The local backend's own quests.
  p.w.backend->SetMode("/api/user/sync/quests", TestMode::Normal);
  EXPECT_TRUE(p.w.Await(p.api->UserQuestsDayEndRefresh()));
  EXPECT_EQ(quests.size(), 3u);
}

TEST_F(DayEnd, ShopAndMailSyncs) {
  Refuse("/sync/shop");
  EXPECT_FALSE(p.w.Await(p.api->UserShopRefresh()));
  EXPECT_EQ(p.services->calls, std::vector<std::string>{});
  p.w.backend->SetMode("/api/user/sync/shop", TestMode::Normal);
  EXPECT_TRUE(p.w.Await(p.api->UserShopRefresh()));
  EXPECT_EQ(u.UserDailyShopData.size(), 2u);
  // Order matters here: the data is refreshed before the deals are instantiated.
  EXPECT_EQ(p.services->calls, (std::vector<std::string>{"RefreshDailyShopData", "InstantiateDailyDeals", "Refreshing off"}));
  Reply("/sync/mails", R"({"success":true,"data":{"mails":[{"id":"m1"}]}})");
  p.w.Await(p.api->UserMailRefresh());
  // The synced mails become the single inner list of Mails, hence the double brackets.
  EXPECT_EQ(u.Mails, json::parse(R"([[{"id":"m1"}]])"));
}

}  // namespace
}  // namespace backend::user
