// The player snapshot parse: representative rows and defaults, the keys that
// stop it, the tutorial flags and the lists that only grow.
#include <gtest/gtest.h>

#include "core/user.h"
#include "platform/base/settings_store.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using nlohmann::json;

// Only the keys the parse cannot do without.
json MinimalSnapshot() {
  // The provider id is null here on purpose: the key has to be there, but it may be empty. Tests
  // add or remove one key at a time from this base.
  return json::parse(R"({
    "account": {"is_anonymous": false}, "orvane_id": null, "id": "p2",
    "avatar_index": 3, "create_date": 1, "update_date": 2, "last_login": 3, "gold": 10, "coop_key": 1,
    "gem": 4, "trophy": 7, "highest_trophy": 9, "season_pass_token": 0, "experience": 5, "level": 2,
    "skill_point": 1, "daily_quest_refresh_used": false, "daily_shop_expire_date": 0,
    "profile": {"best_wave": 0, "victories": 0, "maximum_trophies": 0, "defeats": 0, "winrate": 0},
    "arena_pack_expire_date": 0, "is_notification_reward_given": false, "event_tutorial_completed": false,
    "daily_reset_time": 0, "ad_chest_watch_count": 0, "daily_shop_last_refresh_date": 0, "selected_deck": 1, "is_premium": false, "season_pass_road": {},
    "last_news_panel_opening_time": 0, "zero_to_hero_mission_road": {}, "zero_to_hero_reward_road": [],
    "career": {"stage_index": 0, "quest_index": 0, "current_quest_progress": 0},
    "faction_changed": false, "win_streak": 0, "lose_streak": 0})");
}

// Writes the full player and then the minimal one into the same world, so the second half shows
// what a sparse snapshot keeps from the first and what it resets.
TEST(WriteUserData, FullAndMinimalSnapshots) {
  PlayerDataWorld p;
  auto& u = *p.w.user;
  ASSERT_TRUE(p.Write(PlayerFixture()));
  EXPECT_EQ(u.UserID(), "player-1");
  EXPECT_EQ(u.Gold, 500);
  EXPECT_EQ(u.CoopRemainingAdCount, 5);
  EXPECT_EQ(u.Providers.size(), 0u);
  // The mail list is wrapped in an outer array, so its size is 1 however many mails there are, and
  // the mails themselves sit in element 0.
  ASSERT_EQ(u.Mails.size(), 1u);
  EXPECT_EQ(u.Mails[0].size(), 2u);
  EXPECT_EQ(u.Mails[0][0]["id"], "m1");
  EXPECT_EQ(u.Mails[0][1]["id"], "m2");
  EXPECT_EQ(u.ZeroToHeroMissionsClaimStatus.size(), 7u);
  EXPECT_EQ(p.w.runtime.settings().GetString("systemLanguage"), "en");
  EXPECT_EQ(p.w.runtime.settings().GetString("userID"), "player-1");
  EXPECT_EQ(p.w.runtime.settings().GetInt("anonymousUser"), 1);
  // Compared as a whole, so the order counts: the latency display is set before the region.
  EXPECT_EQ(p.hooks->calls, (std::vector<std::string>{"latency off", "region eu-central-1"}));

  ASSERT_TRUE(p.Write(MinimalSnapshot()));
  EXPECT_EQ(u.CriticalDamage, 200);
  EXPECT_EQ(u.Trophy, 7);
  EXPECT_EQ(u.SelectedDeckIndex, 1);
  EXPECT_FALSE(u.Anonymous());
  EXPECT_EQ(p.w.runtime.settings().GetInt("anonymousUser"), 0);
  EXPECT_EQ(u.ConnectionDecks[0].hero, "hero_freezer");  // no "decks": kept
  EXPECT_TRUE(u.AvailablePromotions.is_null());
  // Without mails the outer array stays, holding one empty list, so reading element 0 still works.
  EXPECT_EQ(u.Mails, json::array({json::array()}));
  EXPECT_TRUE(u.ZeroToHeroMissionsClaimStatus.empty());
}

TEST(WriteUserData, RowsAndDefaults) {
  PlayerDataWorld p;
  auto& u = *p.w.user;
  auto s = MinimalSnapshot();
  // A 1 counts as a win and a 0 as a loss, while the 2 counts as neither: four results give 2 wins
  // and 1 loss.
  s["results"] = {1, 0, 1, 2};
  s["trophy_road"] = {{"3", true}, {"7", false}};
  // The roads are numbered by position, not by name: "a" becomes 0 and "b" becomes 1.
  s["zero_to_hero_mission_road"] = json::parse(R"({"a": [true], "b": [false, true]})");
  s["mails"] = json::array({{{"id", "m1"}}, {{"id", "m2"}}});
  s["linked_providers"] = {"ignored outside account"};
  s["account"]["linked_providers"] = {"google", "apple"};
  s["login_rewards"] = json::parse(R"([{"reward_id": 4, "name": "gold", "claimed": true}, {}])");
  s["coop_results"] = {3, 5};
  // An old entry that the snapshot lacks. It is gone afterwards, so a road that arrives replaces
  // the held one and is not merged into it.
  u.TrophyRoad = {{1, true}};
  ASSERT_TRUE(p.Write(s));
  EXPECT_EQ(u.MatchWinCount, 2);
  EXPECT_EQ(u.MatchLoseCount, 1);
  EXPECT_EQ(u.TrophyRoad, (std::map<int32_t, bool>{{3, true}, {7, false}}));
  EXPECT_EQ(u.ZeroToHeroMissionsClaimStatus,
            (std::map<int32_t, std::vector<bool>>{{0, {true}}, {1, {false, true}}}));
  EXPECT_EQ(u.Mails.size(), 1u);
  EXPECT_EQ(u.Mails[0].size(), 2u);
  EXPECT_EQ(u.Providers, (std::vector<std::string>{"google", "apple"}));
  ASSERT_EQ(u.SevenDayLoginRewards.size(), 2u);
  EXPECT_EQ(u.SevenDayLoginRewards[0].item_id, 4);
  EXPECT_TRUE(u.SevenDayLoginRewards[0].isClaimed);
  // An empty row is kept and gets default fields, so the positions of the login days do not shift.
  EXPECT_EQ(u.SevenDayLoginRewards[1].name, "");
  // The number of entries, not their total: 3 and 5 give 2, not 8.
  EXPECT_EQ(u.ZeroToHeroUserData.playCoOpMissionSum, 2);

  // Empty lists keep what the last snapshot set.
  s["results"] = json::array();
  // A road of the wrong type is passed over like an empty list, whereas an object with a key that
  // is no number stops the parse.
  s["trophy_road"] = "not an object";
  ASSERT_TRUE(p.Write(s));
  EXPECT_EQ(u.MatchWinCount, 2);
  EXPECT_EQ(u.TrophyRoad.size(), 2u);
}

// The parse writes into the user as it goes and does not roll back, so the order in which keys are
// read decides what a failed write leaves behind.
TEST(WriteUserData, StopsAtTheFailingKeyKeepingWhatCameBefore) {
  PlayerDataWorld p;
  auto& u = *p.w.user;
  ASSERT_TRUE(p.Write(PlayerFixture()));

  auto four = MinimalSnapshot();
  // The parse stops at these decks. The selected deck is read before them and the emoji deck
  // after, which is what the checks below rely on.
  four["decks"] = json::array({json::object(), json::object(), json::object(), json::object()});
  four["emoji_deck"] = {9, 9};
  LogLines logs;
  EXPECT_FALSE(p.Write(four));
  EXPECT_EQ(u.SelectedDeckIndex, 1);          // row 52 applied
  EXPECT_NE(u.EmojiDeck, (std::vector<int32_t>{9, 9}));  // row 54 not
  EXPECT_EQ(logs.Count("Write user data error! \"decks\""), 1u);

  auto noOrvane = MinimalSnapshot();
  // A null value passes, as in the minimal snapshot, but a missing key stops the parse. It is read
  // after the last opponent and before the gold, so the first is applied and the second is not.
  noOrvane.erase("orvane_id");
  noOrvane["last_opponent_id"] = "opp";
  noOrvane["gold"] = 77;
  EXPECT_FALSE(p.Write(noOrvane));
  EXPECT_EQ(u.LastOpponentId, "opp");
  EXPECT_NE(u.Gold, 77);
  EXPECT_EQ(logs.Count("null orvaneID from backend"), 1u);
}

// Spoils one key of a valid snapshot per case and expects a single error line that names the key
// and what is wrong with it. A nested fault gives the path, as in "units"."unit_archer"."count".
TEST(WriteUserData, BadKeysGiveOneLineNamingThem) {
  const struct {
    const char* key;
    json value;  // null json with `erase` true: the key is removed
    bool erase;
    const char* says;
  } cases[] = {
      {"gold", json(), true, "\"gold\" is missing"},
      {"gold", json(), false, "\"gold\" is null"},
      {"gold", "lots", false, "\"gold\" is string"},
      {"gold", 1e12, false, "\"gold\" is out of range"},
      {"season_pass_road", json::array(), false, "\"season_pass_road\" is array"},
      {"critical_damage", "x", false, "\"critical_damage\" is string"},
      {"trophy_road", {{"three", true}}, false, "\"trophy_road\" key \"three\""},
      {"units", {{"unit_archer", {{"level", 1}}}}, false, "\"units\".\"unit_archer\".\"count\" is missing"},
      {"account", json(), true, "\"account\" is missing"},
  };
  for (const auto& c : cases) {
    // A new world per case, because a failed write leaves its earlier keys applied.
    PlayerDataWorld p;
    p.w.runtime.settings().SetString("kept", "yes");
    auto s = MinimalSnapshot();
    // Separates a missing key from one that is null: both cases carry a null value, and the log
    // must word them differently.
    if (c.erase) {
      s.erase(c.key);
    } else {
      s[c.key] = c.value;
    }
    // Made after the world, so lines logged while setting it up are not counted.
    LogLines logs;
    EXPECT_FALSE(p.Write(s)) << c.says;
    EXPECT_EQ(logs.Count("Write user data error!"), 1u) << c.says;
    EXPECT_EQ(logs.Count(c.says), 1u) << c.says;
    // A failed write must leave settings that have nothing to do with the snapshot alone.
    EXPECT_EQ(p.w.runtime.settings().GetString("kept"), "yes");
  }
  PlayerDataWorld p;
  // A snapshot that is not an object gives false rather than an exception.
  EXPECT_FALSE(p.Write(json()));
  EXPECT_FALSE(p.Write(json::array()));
}

// The steps build on each other: a higher progress sets what the lower ones set and adds its own.
// 503 adds the archer flag to the 403 step, 504 the finished tutorial and the chest cycle, 508 the
// second tutorial and 600 the user name.
TEST(WriteUserData, TutorialProgressSetsTheLocalFlags) {
  const struct {
    int32_t progress;
    std::vector<std::string> calls;
    std::vector<const char*> keys;
  } cases[] = {
      {403, {"FirstTutorialMatchFinished"}, {}},
      {503, {"FirstTutorialMatchFinished"}, {"tutorialArcherClaimed"}},
      {504, {"FirstTutorialMatchFinished", "TutorialFinished"}, {"tutorialArcherClaimed", "tutorialChestCycleCompleted"}},
      {508,
       {"FirstTutorialMatchFinished", "TutorialFinished"},
       {"tutorialArcherClaimed", "tutorialChestCycleCompleted", "secondTutorialFinished"}},
      {600,
       {"FirstTutorialMatchFinished", "TutorialFinished", "UserNameSet"},
       {"tutorialArcherClaimed", "tutorialChestCycleCompleted", "secondTutorialFinished", "isUserNameSet"}},
  };
  const char* all[] = {"tutorialArcherClaimed", "tutorialChestCycleCompleted", "secondTutorialFinished", "isUserNameSet"};
  for (const auto& c : cases) {
    PlayerDataWorld p;
    p.api->UserTutorialState(c.progress);
    EXPECT_EQ(p.hooks->calls, c.calls) << c.progress;
    // Goes through all four keys, not just the expected ones, so a flag set too early is caught as
    // well.
    for (const char* key : all) {
      // Compares as strings, since two const char pointers would be compared by address.
      const bool set = std::find_if(c.keys.begin(), c.keys.end(), [&](const char* k) { return std::string(k) == key; }) !=
                       c.keys.end();
      EXPECT_EQ(p.w.runtime.settings().GetInt(key), set ? 1 : 0) << c.progress << " " << key;
    }
  }
  // 0: the device reports what it knows.
  PlayerDataWorld p;
  // These two flags come back as 403 and 508, the progress values that stand for the same steps in
  // the table above.
  p.w.runtime.settings().SetInt("firstTutorialMatchFinished", 1);
  p.w.runtime.settings().SetInt("secondTutorialFinished", 1);
  auto s = MinimalSnapshot();
  s["tutorial_progress"] = 0;
  ASSERT_TRUE(p.Write(s));
  // The region text is empty because the minimal snapshot names none, yet the hook is still
  // called.
  EXPECT_EQ(p.hooks->calls, (std::vector<std::string>{"latency off", "region ", "TutorialProgressLog 403",
                                                     "TutorialProgressLog 508"}));
}

TEST(WriteUserData, RunningMatchAndGrowingLists) {
  PlayerDataWorld p;
  auto& u = *p.w.user;
  auto s = PlayerFixture();
  s["ongoing_match"] = {{"IsMatchFound", false}, {"id", "m0"}};
  s["skills"] = {{"skill_a", {{"level", 1}}}};
  s["avatars"] = {0, 2};
  s["purchased_arena_packs"] = {5};
  ASSERT_TRUE(p.Write(s));
  // A match marked as not found is not handed to the hook, although the snapshot carries it.
  EXPECT_TRUE(p.hooks->match.is_null());
  s["ongoing_match"] = {{"IsMatchFound", true}, {"id", "m1"}};
  // The known skill is updated in place to level 3 and the new one is added behind it, giving two
  // entries and not three.
  s["skills"] = {{"skill_a", {{"level", 3}}}, {"skill_b", {{"level", 1}}}};
  // Merged without doubles: 0 and 2 plus 2 and 4 give 0, 2, 4. The 0 stays although this snapshot
  // no longer lists it.
  s["avatars"] = {2, 4};
  s["purchased_arena_packs"] = {5, 6};
  s["units"]["unit_archer"] = {{"level", 4}, {"count", 2}};
  // Taken between the two writes, so an equal size afterwards shows that the archer was updated
  // and not added again.
  const auto units = u.Units.size();
  ASSERT_TRUE(p.Write(s));
  EXPECT_EQ(p.hooks->match["id"], "m1");
  ASSERT_EQ(u.ConnectionSkills.size(), 2u);
  EXPECT_EQ(u.ConnectionSkills[0].level, 3);
  EXPECT_EQ(u.OwnedAvatars, (std::vector<int32_t>{0, 2, 4}));
  EXPECT_EQ(u.PurchasedArenaPack, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(u.Units.size(), units);
  EXPECT_EQ(u.GetUnitLevel("unit_archer"), 4);
  // The login's player-level table replaces the held one; an answer without it keeps it.
  s["experience"] = 60;
  s["experience_requirements"] = {{{"level", 1}, {"min_exp", 0}, {"max_exp", 49}},
                                  {{"level", 2}, {"min_exp", 50}, {"max_exp", 50}}};
  ASSERT_TRUE(p.Write(s));
  ASSERT_EQ(u.ExperienceRequirements.size(), 2u);
  EXPECT_EQ(u.ExperienceRequirements[1].minExp, 50);
  EXPECT_EQ(u.ExperienceRequirements[1].maxExp, 50);
  s.erase("experience_requirements");
  ASSERT_TRUE(p.Write(s));
  EXPECT_EQ(u.ExperienceRequirements.size(), 2u);
  // A table that is there but malformed stops the parse, unlike a missing one.
  s["experience_requirements"] = {{{"level", 1}, {"min_exp", "zero"}, {"max_exp", 49}}};
  EXPECT_FALSE(p.Write(s));
}

}  // namespace
}  // namespace backend::user
