// The local backend's login rewards on a stored player: the seven-day days
// opened one per game day (seven at most), the daily list's next day opened
// on a new day once none waits, each claim granting the entry's own reward
// once, and refusals that change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/login_reward_routes.h"
#include "backend/local/passive_event_routes.h"
#include "backend/local/route_helpers.h"

namespace backend::local {
namespace {

using nlohmann::json;

// Times here are milliseconds. kNow lies one hour past a whole multiple of kDay, so the one-hour
// and one-minute steps the tests add stay in the same 24-hour block, while each added kDay moves
// into the next one.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kNow = 20'000 * kDay + 3'600'000;

json Lobby() {
  json days = json::object();
  // Every row is an array of reward objects, so a row with a single reward still needs the extra
  // pair of braces. The fifth row holds two rewards, so one claim must pay both gold and gems.
  const json rewards[] = {{{{"type", 0}, {"amount", 200}}},
                          {{{"type", 1}, {"amount", 10}}},
                          {{{"type", 2}, {"chest_id", "chest_silver"}}},
                          {{{"type", 3}, {"amount", 20}, {"rarity", 1}}},
                          {{{"type", 0}, {"amount", 500}}, {{"type", 1}, {"amount", 20}}},
                          {{{"type", 6}, {"emoji_index", 12}}},
                          {{{"type", 4}, {"amount", 3}, {"id", "hero_b"}, {"selection_type", 1}}}};
  for (int d = 0; d < 7; ++d)
    days["day_" + std::to_string(d + 1)] = {{"name", "Day " + std::to_string(d + 1)}, {"rewards", rewards[d]}};
  // unit_b is the one unit of rarity 1, which makes day 4's reward by rarity predictable. hero_b
  // stands second on purpose: day 7 must find it by its id, not by its place in the list.
  return {{"seven_day_rewards", days},
          {"chests", {{{"id", "chest_silver"}, {"name", "Silver Chest"}, {"time", 10800}, {"chest", 1}, {"golds", {40, 50}}}}},
          {"units", {{{"id", "unit_a"}, {"rarity", 0}, {"status", 1}}, {{"id", "unit_b"}, {"rarity", 1}, {"status", 1}}}},
          {"heroes", {{{"id", "hero_a"}, {"rarity", 0}}, {{"id", "hero_b"}, {"rarity", 1}}}}};
}

// login_rewards starts empty, so the first advance opens day 1. The daily list starts with its
// first entry claimable already. There are no units or heroes, so any card count seen later came
// from a claim.
json Player() {
  return {{"gold", 0},
          {"gem", 0},
          {"login_rewards", json::array()},
          {"daily_login_rewards",
           {{{"reward", {{"type", 0}, {"amount", 100}}}, {"is_claimable", true}, {"claimed", false}},
            {{"reward", {{"type", 1}, {"amount", 10}}}, {"is_claimable", false}, {"claimed", false}},
            {{"reward", {{"type", 2}, {"chest_id", "chest_silver"}}}, {"is_claimable", false}, {"claimed", false}}}}};
}

struct Backend {
  json lobby = Lobby();
  json player = Player();
  // The answer's rewards, or null for a refusal (which must leave the player as it was).
  json Claim(const std::string& route, const json& body) {
    // A deep copy of the whole player, so a refusal that touches any field is noticed, not just
    // one that moves gold or gems.
    const json before = player;
    std::optional<ActionAnswer> answer;
    try {
      answer = LoginRewardAction(player, route, body, lobby);
    } catch (const routes::BadField&) {
      // A malformed field arrives as an exception. Turning it into an answer with a message sends
      // it through the same unchanged-player check as an ordinary refusal.
      answer = ActionAnswer{json(), "bad field"};
    }
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value. The next condition therefore tests the optional again before reading it.
    EXPECT_TRUE(answer.has_value()) << route;
    if (!answer || !answer->message.empty()) {
      EXPECT_EQ(player, before) << route << " was refused but changed the player";
      return json();
    }
    // at() throws when the key is absent, so a granted claim whose answer carries no rewards fails
    // the test instead of passing for a refusal.
    return answer->data.at("rewards");
  }
  json SevenDay(const std::string& day) { return Claim("/reward/seven-day-login/collect", {{"item_id", day}}); }
  json Daily(int index) { return Claim("/reward/daily-login/collect", {{"item_index", index}}); }
  // The const operator[] needs the key to exist, which Player() ensures by seeding an empty array.
  size_t DaysReached() const { return player["login_rewards"].size(); }
};

TEST(LoginRewardRoutesTest, EachNewGameDayOpensOneSevenDayDayUpToSeven) {
  Backend b;
  AdvanceLoginRewards(b.player, b.lobby, kNow);
  ASSERT_EQ(b.DaysReached(), 1u);
  EXPECT_EQ(b.player["login_rewards"][0], json({{"reward_id", 1}, {"name", "Day 1"}, {"claimed", false}}));
  // The same day again, a later login of it: nothing more.
  AdvanceLoginRewards(b.player, b.lobby, kNow + 3'600'000);
  EXPECT_EQ(b.DaysReached(), 1u);
  // Steps 1 to 6 open days 2 to 7; steps 7 to 11 are five more new days that must add nothing.
  for (int d = 1; d < 12; ++d) AdvanceLoginRewards(b.player, b.lobby, kNow + d * kDay);
  ASSERT_EQ(b.DaysReached(), 7u);
  EXPECT_EQ(b.player["login_rewards"][6]["reward_id"], 7);
}

TEST(LoginRewardRoutesTest, ASevenDayClaimGrantsItsDaysRewardsOnce) {
  Backend b;
  // All seven days are opened before the first claim: an unclaimed day does not hold back the next
  // one here, unlike in the daily list.
  for (int d = 0; d < 7; ++d) AdvanceLoginRewards(b.player, b.lobby, kNow + d * kDay);
  struct Case {
    std::string day;
    json rewards;
  };
  const Case cases[] = {
      {"1", {{"gold", 200}}},
      {"2", {{"gem", 10}}},
      {"3", {{"chests", {{{"id", "chest_silver"}, {"gold", 40}, {"units", json::array()}, {"heroes", json::array()}}}}}},
      {"4", {{"units", {{{"id", "unit_b"}, {"count", 20}}}}}},
      {"5", {{"gold", 500}, {"gem", 20}}},
      {"6", {{"emojis", {12}}}},
      // The named card, not the first of its rarity.
      {"7", {{"heroes", {{{"id", "hero_b"}, {"count", 3}}}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.SevenDay(c.day), c.rewards) << "day " << c.day;
    // The repeat must be refused, and Claim also checks that it left the player untouched.
    EXPECT_TRUE(b.SevenDay(c.day).is_null()) << "day " << c.day << " granted twice";
  }
  // Day 1 pays 200, day 3's chest 40 and day 5 500, so 740 in all. A double grant anywhere would
  // raise this sum.
  EXPECT_EQ(b.player["gold"], 200 + 40 + 500);
  EXPECT_EQ(b.player["gem"], 30);
  EXPECT_EQ(b.player["units"]["unit_b"]["count"], 20);
  EXPECT_EQ(b.player["heroes"]["hero_b"]["count"], 3);
  for (const auto& day : b.player["login_rewards"]) EXPECT_TRUE(day["claimed"].get<bool>());
}

TEST(LoginRewardRoutesTest, DaysNotReachedAndBadIdsAreRefused) {
  Backend b;
  AdvanceLoginRewards(b.player, b.lobby, kNow);
  // Only day 1 is open, so "2" is too early, while "0" and "x" name no day. The number 1 would
  // match the open day if it were text, so it is refused for its type alone.
  for (const json& body : {json{{"item_id", "2"}}, json{{"item_id", "0"}}, json{{"item_id", "x"}}, json::object(),
                           json{{"item_id", 1}}})
    EXPECT_TRUE(b.Claim("/reward/seven-day-login/collect", body).is_null()) << body;
  // Index 1 exists but is not claimable yet; -1 and 3 fall outside the three entries. The text "0"
  // names the claimable entry but has the wrong type.
  for (const json& body : {json{{"item_index", 1}}, json{{"item_index", -1}}, json{{"item_index", 3}},
                           json{{"item_index", "0"}}})
    EXPECT_TRUE(b.Claim("/reward/daily-login/collect", body).is_null()) << body;
  EXPECT_EQ(b.player["gold"], 0);
}

TEST(LoginRewardRoutesTest, TheDailyListOpensItsNextDayOnANewDayOnceTheWaitingOneIsTaken) {
  Backend b;
  AdvanceLoginRewards(b.player, b.lobby, kNow);
  // A new day while day 1 still waits opens nothing.
  AdvanceLoginRewards(b.player, b.lobby, kNow + kDay);
  EXPECT_FALSE(b.player["daily_login_rewards"][1]["is_claimable"].get<bool>());
  EXPECT_EQ(b.Daily(0), json({{"gold", 100}}));
  EXPECT_TRUE(b.Daily(0).is_null());
  // The same day: still nothing; the next: day 2.
  AdvanceLoginRewards(b.player, b.lobby, kNow + kDay + 60'000);
  // The advance at kNow + kDay used up that game day although it opened nothing. Claiming day 1
  // afterwards doesn't bring it back, so day 2 needs a further new day.
  EXPECT_TRUE(b.Daily(1).is_null());
  AdvanceLoginRewards(b.player, b.lobby, kNow + 2 * kDay);
  EXPECT_EQ(b.Daily(1), json({{"gem", 10}}));
  AdvanceLoginRewards(b.player, b.lobby, kNow + 3 * kDay);
  EXPECT_EQ(b.Daily(2)["chests"][0]["id"], "chest_silver");
  const auto& days = b.player["daily_login_rewards"];
  for (const auto& d : days) EXPECT_EQ(d["claimed"], true);
  // 100 from the first entry plus 40 from the chest in the third.
  EXPECT_EQ(b.player["gold"], 140);
  EXPECT_EQ(b.player["gem"], 10);
}

TEST(LoginRewardRoutesTest, RunningPassiveEventsAreListedAndEndedOnesLeave) {
  // gold_rush ends at the very instant slash starts, which lets one refresh at kNow + kDay test
  // both edges.
  const json lobby = {{"passive_events",
                       {{{"id", "gold_rush"}, {"passive_event_type", 0}, {"start_date", kNow - kDay}, {"end_date", kNow + kDay}},
                        {{"id", "slash"}, {"passive_event_type", 2}, {"start_date", kNow + kDay}, {"end_date", kNow + 2 * kDay}}}}};
  // An event the lobby's passive list doesn't name; the refreshes must leave it in place.
  json player = {{"event_data", {{"challenge", {{"type", 1}, {"status", 1}}}}}};
  RefreshPassiveEvents(player, lobby, kNow);
  EXPECT_EQ(player["event_data"]["gold_rush"], json({{"type", 3}, {"passive_event_type", 0}, {"user_threshold", 0}}));
  EXPECT_FALSE(player["event_data"].contains("slash"));
  // Progress kept while it runs; the gold rush ends, slash cash starts; other events stay.
  player["event_data"]["gold_rush"]["user_threshold"] = 2;
  RefreshPassiveEvents(player, lobby, kNow + 1);
  EXPECT_EQ(player["event_data"]["gold_rush"]["user_threshold"], 2);
  // At exactly kNow + kDay the end date counts as over and the start date as begun, so a window
  // includes its start and excludes its end.
  RefreshPassiveEvents(player, lobby, kNow + kDay);
  EXPECT_FALSE(player["event_data"].contains("gold_rush"));
  EXPECT_EQ(player["event_data"]["slash"]["passive_event_type"], 2);
  EXPECT_TRUE(player["event_data"].contains("challenge"));
}

}  // namespace
}  // namespace backend::local
