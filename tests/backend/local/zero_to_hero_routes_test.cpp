// The local backend's zero-to-hero event on a stored player: the event
// started at the first login with a day opening at each 20:00 UTC turn, the
// login of each day marked, mission and reward claims granted once when the
// player's own counters reach them, every refusal leaving the player as it
// was, and the PvP counters kept from the match reports.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/route_helpers.h"
#include "backend/local/zero_to_hero_routes.h"

namespace backend::local {
namespace {

using nlohmann::json;

// Times are in milliseconds, as in the stored dates.
constexpr int64_t kHour = 3'600'000, kDay = 24 * kHour;
// 10:00 UTC; the game day turns at 20:00.
constexpr int64_t kBegin = 20'000 * kDay + 10 * kHour;
constexpr const char* kMission = "/reward/zero-to-hero/mission/collect";
constexpr const char* kReward = "/reward/zero-to-hero/reward/collect";

// Builds a mission as the player's data stores it. The extra fields carry what some types need
// besides an amount, such as a rarity or a card id. An empty {} in a case table arrives as null,
// not as an object, and update() would throw on it, hence the check.
json Mission(int type, int amount, json reward, json extra = json::object()) {
  json m = {{"type", type}, {"description", "m"}, {"amount", amount}, {"reward", std::move(reward)}};
  if (extra.is_object()) m.update(extra);
  return m;
}

// A player whose event has not started: the begin date is 0 and both claim roads are empty until
// AdvanceZeroToHero fills them. Day 1 has two missions and day 2 has one. The reward road is keyed
// by the points needed, 10 for 300 gold and 20 for a chest.
json Player() {
  // Reward type 12 is paid as event points and type 0 as gold, so this grants 10 points and 100
  // gold.
  const json points10 = {{{"type", 12}, {"amount", 10}}, {{"type", 0}, {"amount", 100}}};
  return {{"gold", 0},
          {"gem", 0},
          {"highest_trophy", 0},
          {"profile", {{"victories", 0}, {"defeats", 0}, {"best_wave", 0}}},
          {"units", {{"unit_a", {{"level", 1}, {"count", 1}}}}},
          {"zero_to_hero_points", 0},
          {"zero_to_hero_begin_date", 0},
          {"zero_to_hero_mission_data",
           {{"rewards",
             {{"10", {{"type", 0}, {"amount", 300}}}, {"20", {{"type", 2}, {"amount", 1}, {"chest_id", "chest_silver"}}}}},
            {"missions",
             {{"1", {Mission(0, 1, points10), Mission(3, 5, {{{"type", 12}, {"amount", 5}}, {{"type", 1}, {"amount", 7}}})}},
              {"2", {Mission(0, 1, points10)}}}}}},
          {"mission_data", {{"pvp_mobs_killed", 0}}},
          {"zero_to_hero_mission_road", json::object()},
          {"zero_to_hero_reward_road", json::array()}};
}

// The chest on the reward road holds 40 gold, a sum that stands out from the 100 and 300 paid
// elsewhere.
json Lobby() { return {{"chests", {{{"id", "chest_silver"}, {"chest", 1}, {"time", 60}, {"golds", {40}}}}}}; }

struct Backend {
  json lobby = Lobby();
  json player = Player();
  // The clock for claims only; the login and match functions are given their own times.
  int64_t now = kBegin;
  // The answer's rewards, or null for a refusal (which must leave the player as it was).
  json Claim(const char* route, const json& body, std::string* refusal = nullptr) {
    const json before = player;
    std::optional<ActionAnswer> answer;
    try {
      answer = ZeroToHeroAction(player, route, body, lobby, now);
    } catch (const routes::BadField&) {
      // Gives the exception a reason of its own, so a test can tell a malformed body from a rule
      // that refused it.
      answer = ActionAnswer{json(), "bad field"};
    }
    EXPECT_TRUE(answer.has_value()) << route;
    if (!answer || !answer->message.empty()) {
      EXPECT_EQ(player, before) << route << " " << body << " was refused but changed the player";
      // Hands out the reason only when there is an answer to take it from.
      if (refusal && answer) *refusal = answer->message;
      return json();
    }
    // at() throws if a granted answer lacks its rewards, so such an answer cannot be mistaken for
    // a refusal.
    return answer->data.at("rewards");
  }
  json MissionClaim(int day, int index, std::string* refusal = nullptr) {
    return Claim(kMission, {{"day", day}, {"item_index", index}}, refusal);
  }
  // Starts from "granted" because Claim writes the reason only on a refusal; a claim that wrongly
  // succeeds then shows as "granted" in the failed comparison.
  std::string Refusal(const char* route, const json& body) {
    std::string why = "granted";
    Claim(route, body, &why);
    return why;
  }
  // Call this only after AdvanceZeroToHero has created the list: on a const json, operator[] must
  // not be used with a missing key.
  json Logins() const { return player["mission_data"]["claimable_login_missions"]; }
};

TEST(ZeroToHeroRoutesTest, TheFirstLoginStartsTheEventAndEachGameDayMarksItsLogin) {
  Backend b;
  AdvanceZeroToHero(b.player, kBegin);
  EXPECT_EQ(b.player["zero_to_hero_begin_date"], kBegin);
  // The road takes its shape from the missions, one flag for each, two on day 1 and one on day 2.
  // The login list below has one entry per day instead.
  EXPECT_EQ(b.player["zero_to_hero_mission_road"], json({{"1", {false, false}}, {"2", {false}}}));
  EXPECT_EQ(b.player["zero_to_hero_reward_road"], json({false, false}));
  EXPECT_EQ(b.Logins(), json({true, false}));
  // 19:59 the same day is still day 1; 20:00 has turned to day 2.
  EXPECT_EQ(ZeroToHeroDayIndex(b.player, kBegin + 9 * kHour + 59 * 60'000), 0);
  // The index starts at 0. Barely ten hours have passed since the start, so days follow the 20:00
  // turn and not full 24-hour spans from the first login.
  EXPECT_EQ(ZeroToHeroDayIndex(b.player, kBegin + 10 * kHour + 1), 1);
  AdvanceZeroToHero(b.player, kBegin + 11 * kHour);
  EXPECT_EQ(b.Logins(), json({true, true}));
  EXPECT_EQ(b.player["zero_to_hero_begin_date"], kBegin) << "a later login keeps the start";
  // After the ten days nothing is marked any more.
  Backend late;
  AdvanceZeroToHero(late.player, kBegin);
  // The end is exclusive: exactly at the full duration the event is already over. Day 2 stays
  // unmarked because this player did not log in on that day.
  AdvanceZeroToHero(late.player, kBegin + kZeroToHeroDurationMs);
  EXPECT_EQ(late.Logins(), json({true, false}));
}

TEST(ZeroToHeroRoutesTest, AMissionClaimGrantsItsPointsAndCurrencyOnce) {
  Backend b;
  AdvanceZeroToHero(b.player, kBegin);
  // The answer lists what was granted, and the lines below check that the stored balances and the
  // day's flag agree with it.
  EXPECT_EQ(b.MissionClaim(1, 0), json({{"zero_to_hero_points", 10}, {"gold", 100}}));
  EXPECT_EQ(b.player["zero_to_hero_points"], 10);
  EXPECT_EQ(b.player["gold"], 100);
  EXPECT_EQ(b.player["zero_to_hero_mission_road"]["1"], json({true, false}));
  std::string why;
  EXPECT_TRUE(b.MissionClaim(1, 0, &why).is_null());
  EXPECT_EQ(why, "already claimed");
  // The kill mission once the match reports reached it.
  EXPECT_EQ(b.Refusal(kMission, {{"day", 1}, {"item_index", 1}}), "not reached");
  // Reports add up: 3 + 2 kills reach the mission's target of 5. The second report leaves out the
  // fast kills, which count as 0, so that counter stays at 2.
  RecordZeroToHeroMatch(b.player, {{"mobKillCount", 3}, {"fastMonsterKillCount", 2}, {"spellUsed", 1}}, kBegin + kHour);
  RecordZeroToHeroMatch(b.player, {{"mobKillCount", 2}}, kBegin + 2 * kHour);
  EXPECT_EQ(b.player["mission_data"]["pvp_fast_monster_killed"], 2);
  EXPECT_EQ(b.MissionClaim(1, 1), json({{"zero_to_hero_points", 5}, {"gem", 7}}));
  // 10 points from the login mission and 5 from the kill mission.
  EXPECT_EQ(b.player["zero_to_hero_points"], 15);
}

TEST(ZeroToHeroRoutesTest, RefusedMissionClaimsChangeNothing) {
  // Day 2 exists but has not opened at the start time, so its reason differs from that of day 3,
  // which has no missions at all. Index 2 lies just past day 1's two missions.
  struct Case {
    json body;
    const char* why;
  } cases[] = {
      {{{"day", 0}, {"item_index", 0}}, "unknown mission"},
      {{{"day", 3}, {"item_index", 0}}, "unknown mission"},
      {{{"day", 1}, {"item_index", 2}}, "unknown mission"},
      {{{"day", 1}, {"item_index", -1}}, "unknown mission"},
      {{{"day", 2}, {"item_index", 0}}, "day locked"},
      {{{"day", "1"}, {"item_index", 0}}, "bad field"},
  };
  for (const auto& c : cases) {
    Backend b;
    AdvanceZeroToHero(b.player, kBegin);
    EXPECT_EQ(b.Refusal(kMission, c.body), c.why) << c.body;
  }
  // Not started, and over.
  Backend idle;
  // An event that never started gets the same answer as one that has ended.
  EXPECT_EQ(idle.Refusal(kMission, {{"day", 1}, {"item_index", 0}}), "event over");
  Backend over;
  AdvanceZeroToHero(over.player, kBegin);
  over.now = kBegin + kZeroToHeroDurationMs;
  EXPECT_EQ(over.Refusal(kMission, {{"day", 1}, {"item_index", 0}}), "event over");
}

// What the backend measures each mission type on, below and at its target.
TEST(ZeroToHeroRoutesTest, EachMissionTypeIsMeasuredOnThePlayersOwnRecord) {
  // The target is 2 for each type. Matches played add wins and losses. Arena 2 is reached with 500
  // trophies, past the threshold of 400. For type 10 a card above the asked level counts too, so
  // levels 3 and 4 make two cards. For types 12 and 13 a card at level 3 counts as two upgrades,
  // since cards start at level 1. Types 0 and 3 have no row, as the login and kill missions are
  // claimed above.
  struct Case {
    int type;
    json extra;
    // Edits the stored player directly to bring it to the target, in place of playing the matches
    // or buying the upgrades.
    std::function<void(json&)> reach;
  } cases[] = {
      {1, {}, [](json& p) {
         p["profile"]["victories"] = 1;
         p["profile"]["defeats"] = 1;
       }},
      {2, {}, [](json& p) { p["profile"]["victories"] = 2; }},
      {4, {}, [](json& p) { p["mission_data"]["pvp_mini_bosses_killed"] = 2; }},
      {5, {}, [](json& p) { p["mission_data"]["pvp_bosses_killed"] = 2; }},
      {6, {}, [](json& p) { p["coop_results"] = {1, 1}; }},
      {7, {}, [](json& p) { p["profile"]["best_wave"] = 2; }},
      {8, {}, [](json& p) { p["highest_trophy"] = 500; }},
      {9, {{"card_type", 0}}, [](json& p) { p["units"]["unit_b"] = {{"level", 1}}; }},
      {10, {{"level", 3}}, [](json& p) { p["units"] = {{"unit_a", {{"level", 3}}}, {"unit_b", {{"level", 4}}}}; }},
      {11, {{"rarity", 1}}, [](json& p) { p["units"] = {{"unit_b", {{"level", 1}}}, {"unit_c", {{"level", 1}}}}; }},
      {12, {}, [](json& p) { p["units"]["unit_a"]["level"] = 3; }},
      {13, {{"card_id", "unit_a"}}, [](json& p) { p["units"]["unit_a"]["level"] = 3; }},
      {14, {}, [](json& p) { p["silver_chests_opened"] = 2; }},
      {15, {}, [](json& p) { p["gold_spent"] = 2; }},
      {16, {}, [](json& p) { p["mission_data"]["pvp_fast_monster_killed"] = 2; }},
      {17, {}, [](json& p) { p["mission_data"]["pvp_hero_spell_used"] = 2; }},
  };
  for (const auto& c : cases) {
    Backend b;
    b.lobby["resources"] = {{"arena_trophy_thresholds", {0, 400}}};
    // Two cards of rarity 1 let type 11 reach its target, and the starting unit_a has rarity 0, so
    // it does not count there.
    b.lobby["units"] = {{{"id", "unit_a"}, {"rarity", 0}}, {{"id", "unit_b"}, {"rarity", 1}}, {{"id", "unit_c"}, {"rarity", 1}}};
    // Must come before the advance, which sizes the claim road by the missions it finds.
    b.player["zero_to_hero_mission_data"]["missions"]["1"] = {Mission(c.type, 2, {{{"type", 12}, {"amount", 1}}}, c.extra)};
    AdvanceZeroToHero(b.player, kBegin);
    // The starting player must fall short for each type; otherwise the grant below would not show
    // that the edited field is the one measured.
    EXPECT_EQ(b.Refusal(kMission, {{"day", 1}, {"item_index", 0}}), "not reached") << "type " << c.type;
    c.reach(b.player);
    EXPECT_EQ(b.MissionClaim(1, 0), json({{"zero_to_hero_points", 1}})) << "type " << c.type;
  }
}

TEST(ZeroToHeroRoutesTest, ARoadRewardIsGrantedOnceWithinReach) {
  Backend b;
  AdvanceZeroToHero(b.player, kBegin);
  EXPECT_EQ(b.Refusal(kReward, {{"item_id", "10"}}), "not reached");
  EXPECT_EQ(b.Refusal(kReward, {{"item_id", "15"}}), "unknown reward");
  // The item id is the road's key and must be text; the number 10 is refused even though "10"
  // exists.
  EXPECT_EQ(b.Refusal(kReward, {{"item_id", 10}}), "bad field");
  // Pays the 100 gold counted in the final sum and brings the player to 10 points; the next line
  // then sets the points to the 20 that the chest needs.
  b.MissionClaim(1, 0);
  b.player["zero_to_hero_points"] = 20;
  EXPECT_EQ(b.Claim(kReward, {{"item_id", "10"}}), json({{"gold", 300}}));
  EXPECT_EQ(b.Refusal(kReward, {{"item_id", "10"}}), "already claimed");
  const json chest = b.Claim(kReward, {{"item_id", "20"}});
  ASSERT_TRUE(chest.contains("chests")) << chest;
  EXPECT_EQ(chest["chests"][0]["id"], "chest_silver");
  EXPECT_EQ(b.player["zero_to_hero_reward_road"], json({true, true}));
  // The mission's 100, the road's 300 and the chest's 40, with nothing added by the refused
  // repeat.
  EXPECT_EQ(b.player["gold"], 100 + 300 + 40);
}

}  // namespace
}  // namespace backend::local
