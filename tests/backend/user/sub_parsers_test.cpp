// The snapshot's sub-parsers: quests, the shop, login rewards, zero-to-hero
// and the event standings, each on the smallest object that shows the rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/log.h"

#include "backend/user/snapshot_reader.h"
#include "core/player_records.h"
#include "core/user.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using nlohmann::json;

// gtest builds a new fixture for each test, so each test starts with its own PlayerDataWorld.
// Parsed results land in two places, and the tests check both: the user `u` and the lists behind
// core::PlayerLists().
struct SubParsers : ::testing::Test {
  PlayerDataWorld p;
  // Bound through `p`, so `p` has to stay declared above it: members are initialised in
  // declaration order.
  core::User& u = *p.w.user;
  core::PlayerDataLists& lists = core::PlayerLists();
};

TEST_F(SubParsers, QuestsByPositionWithForcedPremium) {
  // The three daily entries are a full object, a bare number and an object whose only field is
  // null. The "is_premium" flags in the seasonal lists contradict the list they sit in, to show
  // which of the two wins.
  p.api->WriteQuest(json::parse(R"({
    "daily_quests": [{"type": 4, "category": "Win", "description": "d", "is_premium": true}, 5, {"unit_id": null}],
    "seasonal_quests": {"free": [{"classification": "weekly", "is_premium": true, "unlockDay": 2}],
                        "premium": [{"is_premium": false, "is_locked": true, "classification": "x"}]},
    "ad_chest_watch_count": 3, "daily_reset_time": 99})"));
  ASSERT_EQ(lists.DailyQuests.size(), 3u);
  // questIndex is the position in the array and is given even to the entry that is not an object.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lists.DailyQuests[i].questIndex, i);
  EXPECT_EQ(lists.DailyQuests[0].questType, core::QuestTypes::WinPvP);
  EXPECT_EQ(lists.DailyQuests[0].questDescription, "Win");  // the category, not the description
  EXPECT_EQ(lists.DailyQuests[0].description, "d");
  EXPECT_TRUE(lists.DailyQuests[0].isPremium);
  EXPECT_EQ(lists.DailyQuests[1].requiredAmount, 0);  // not an object: every default
  // An explicit null reads like an absent field, as an empty string.
  EXPECT_EQ(lists.DailyQuests[2].unitID, "");
  ASSERT_EQ(lists.FreeSeasonalQuests.size(), 1u);
  // The entry says "is_premium": true, but the list it came in decides. The premium entry below is
  // turned from false to true in the same way.
  EXPECT_FALSE(lists.FreeSeasonalQuests[0].isPremium);
  EXPECT_EQ(lists.FreeSeasonalQuests[0].classification, "weekly");
  EXPECT_EQ(lists.FreeSeasonalQuests[0].remainingDayToUnlock, 2);
  ASSERT_EQ(lists.PremiumSeasonalQuests.size(), 1u);
  EXPECT_TRUE(lists.PremiumSeasonalQuests[0].isPremium);
  EXPECT_TRUE(lists.PremiumSeasonalQuests[0].isLocked);
  // Unlike "weekly" above, the classification "x" is not carried over and ends up empty.
  EXPECT_EQ(lists.PremiumSeasonalQuests[0].classification, "");
  EXPECT_EQ(u.DailyQuestWatchedADCount, 3);
  EXPECT_EQ(u.AdRefreshTime, 99);

  // No "seasonal_quests": both seasonal lists empty, the daily list rebuilt.
  p.api->WriteQuest(json::parse(R"({"daily_quests": [{}], "ad_chest_watch_count": 0, "daily_reset_time": 0})"));
  // One entry, not four: each write replaces the list and does not append to it.
  EXPECT_EQ(lists.DailyQuests.size(), 1u);
  EXPECT_TRUE(lists.FreeSeasonalQuests.empty());
  EXPECT_TRUE(lists.PremiumSeasonalQuests.empty());
  // The required counters are read after the lists.
  EXPECT_THROW(p.api->WriteQuest(json::parse(R"({"daily_quests": [{}, {}]})")), SnapshotError);
  // These two entries come from the call that has just thrown. A failed write is not rolled back,
  // so the lists keep what was read before the error.
  EXPECT_EQ(lists.DailyQuests.size(), 2u);
  EXPECT_THROW(p.api->WriteQuest(json::parse(R"({"daily_quests": [{"reward": "x"}]})")), SnapshotError);
}

TEST_F(SubParsers, ShopOffersRouletteAndGemPurchases) {
  // The 7 is a marker: it differs from the 9 in the JSON, so a roulette that was read after all
  // would show.
  u.ShopRouletteData = core::ShopRouletteData{.gemCost = 7};
  json shop = json::parse(R"({"gem_purchases": [true, false], "daily_shop_last_refresh_date": 5,
                               "shop_roulette": {"gem_cost": 9}})");
  p.api->ShopWrite(shop);  // no "daily_shop": the roulette is not read
  // Each flag is stored negated, so [true, false] becomes [false, true]: a gem pack already bought
  // no longer has its double offer.
  EXPECT_EQ(u.ShopDoubleGemAvailability, (std::vector<bool>{false, true}));
  EXPECT_EQ(u.dailyShopLastRefreshDate, 5);
  EXPECT_TRUE(u.UserDailyShopData.empty());
  EXPECT_EQ(u.ShopRouletteData->gemCost, 7);

  // The offers carry more ids than their type uses. Type 3 takes "card_id" as a unit card, type 4
  // takes it as a hero card, and type 2 takes "chest_id". An id that does not belong to the type
  // is dropped.
  shop["daily_shop"] = json::parse(R"({"arena": 4, "content": [
      {"reward": {"type": 3, "amount": 10, "card_id": "u1", "chest_id": "c"}, "price": {"gold": 200}},
      {"reward": {"type": 4, "card_id": "h2"}, "price": 3, "claimed": true},
      {"reward": {"type": 2, "card_id": "u1", "chest_id": "c9"}, "price": {"gem": 30}}]})");
  shop["shop_roulette"] = json::parse(R"({"gem_cost_scale_group": 1, "gem_cost": 9, "ad_refresh_group": 2,
                                          "spin_count": 3, "ad_refresh_expire_date": 4})");
  p.api->ShopWrite(shop);
  ASSERT_EQ(u.UserDailyShopData.size(), 3u);
  const auto& a = u.UserDailyShopData[0];
  // The arena number 4 is given once for the whole shop and copied into the offer. The chest id
  // "c" is gone because this offer is a unit card.
  EXPECT_EQ(std::tie(a.ArenaNumber, a.RewardAmount, a.UnitCardID, a.HeroCardID, a.ChestID, a.GoldPrice),
            std::make_tuple(4, 10, std::string("u1"), std::string(), std::string(), 200));
  EXPECT_EQ(u.UserDailyShopData[1].HeroCardID, "h2");
  EXPECT_EQ(u.UserDailyShopData[1].GemPrice, 0);  // "price" not an object
  EXPECT_TRUE(u.UserDailyShopData[1].isClaimed);
  EXPECT_EQ(u.UserDailyShopData[2].ChestID, "c9");
  EXPECT_EQ(u.UserDailyShopData[2].UnitCardID, "");
  EXPECT_EQ(u.ShopRouletteData->spinCount, 3);
  // The group sent as 1 is held as 0.
  EXPECT_EQ(u.ShopRouletteData->gemCostGroup, 0);

  // Once "daily_shop" is present the roulette is required. Without "daily_shop", as in the first
  // call, it is not even looked at.
  shop.erase("shop_roulette");
  EXPECT_THROW(p.api->ShopWrite(shop), SnapshotError);
  shop["daily_shop"]["content"][1] = "offer";
  EXPECT_THROW(p.api->ShopWrite(shop), SnapshotError);
  // The roulette is still missing, so the throw alone would not tell which error came first. The
  // size does: 1 and not 3 means the old offers were cleared and reading stopped at the second
  // one.
  EXPECT_EQ(u.UserDailyShopData.size(), 1u);  // the offer before the bad one stays
}

TEST_F(SubParsers, DailyLoginRewardsByPosition) {
  json days = json::array();
  // The amount equals the position, so a reward stored in the wrong place would be noticed. Only
  // the first is claimed.
  for (int i = 0; i < 7; ++i) days.push_back({{"reward", {{"type", 2}, {"chest_id", "c"}, {"amount", i}}}, {"claimed", i == 0}});
  days[6] = 3;  // not an object: defaults
  p.api->DailyLoginWrite({{"daily_login_rewards", days}});
  ASSERT_EQ(u.DailyLoginRewards.size(), 7u);
  // No id is sent; item_id is the position in the array, also for the last entry, which is only a
  // number.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(u.DailyLoginRewards[i].item_id, i);
  EXPECT_TRUE(u.DailyLoginRewards[0].isClaimed);
  EXPECT_EQ(u.DailyLoginRewards[5].amount, 5);
  EXPECT_EQ(u.DailyLoginRewards[5].chest_id, "c");
  EXPECT_EQ(u.DailyLoginRewards[6].amount, 0);
  p.api->DailyLoginWrite({{"daily_login_rewards", json::array()}});
  EXPECT_EQ(u.DailyLoginRewards.size(), 7u);  // an empty list changes nothing
}

TEST_F(SubParsers, ZeroToHeroRoadAndMissions) {
  // The keys under "rewards" are the points needed and must be numbers. The keys under "missions"
  // may be any text, since the day is counted by position.
  p.api->WriteZeroToHeroData(json::parse(R"({
    "rewards": {"100": {"type": 0, "amount": 500}, "250": {"type": 2, "chest_id": "c"}},
    "missions": {"a": [{"type": 3, "reward": [{"type": 12, "amount": 5}, {"type": 1, "amount": 20}]}],
                 "b": [{"reward": []}, {"description": "d", "reward": [{"amount": 2}]}]}})"));
  ASSERT_EQ(lists.ZeroToHeroRewards.size(), 2u);
  EXPECT_EQ(lists.ZeroToHeroRewards[0].requiredPoint, 100);
  EXPECT_EQ(lists.ZeroToHeroRewards[1].requiredPoint, 250);
  EXPECT_EQ(lists.ZeroToHeroRewards[1].chestId, "c");
  ASSERT_EQ(lists.ZeroToHeroMissions.size(), 2u);
  // One reward list is split in two: the type 12 entry gives the 5 points, the other entry gives
  // the currency, type 1 and amount 20.
  const auto& first = lists.ZeroToHeroMissions[0].dayMissions[0];
  EXPECT_EQ(std::tie(first.pointRewardAmount, first.currencyRewardType, first.currencyRewardAmount),
            std::make_tuple(5, 1, 20));
  // Day "b" is the second key, so missionDay is 1. Its reward has no type, which reads as 0.
  const auto& m = lists.ZeroToHeroMissions[1].dayMissions[1];
  EXPECT_EQ(std::tie(m.missionDay, m.missionIndex, m.currencyRewardType, m.currencyRewardAmount),
            std::make_tuple(1, 1, 0, 2));

  // In turn: a point key that is no number, a mission without "reward", a reward without "amount",
  // and a mission that is not an object.
  const char* bad[] = {R"({"rewards": {"first": {}}})", R"({"missions": {"1": [{"type": 1}]}})",
                       R"({"missions": {"1": [{"reward": [{"type": 1}]}]}})", R"({"missions": {"1": [7]}})"};
  for (const char* text : bad) EXPECT_THROW(p.api->WriteZeroToHeroData(json::parse(text)), SnapshotError) << text;
  // A null document is accepted and leaves the road empty.
  p.api->WriteZeroToHeroData(json());
  EXPECT_TRUE(lists.ZeroToHeroRewards.empty());

  p.api->ZeroToHeroMissionDataWrite(json::parse(R"({"mission_data": {"pvp_mobs_killed": 4, "pvp_bosses_killed": 2,
                                                  "claimable_login_missions": [true, false]}})"));
  EXPECT_EQ(u.ZeroToHeroUserData.pvpMobsKilledMissionSum, 4);
  EXPECT_EQ(u.ZeroToHeroUserData.pvpBossesKilledMissionSum, 2);
  EXPECT_EQ(u.ZeroToHeroUserData.claimableLoginMissions, (std::vector<bool>{true, false}));
  p.api->ZeroToHeroMissionDataWrite(json::parse(R"({"mission_data": {}})"));
  EXPECT_EQ(u.ZeroToHeroUserData.claimableLoginMissions.size(), 2u);  // missing: kept
}

TEST_F(SubParsers, EventEntriesByKind) {
  const json challenge = json::parse(R"({"type": 1, "start_date": 10, "end_date": 20, "state": 2,
      "current_record": {"win": 3}, "highest_win": 5, "claimed_rewards": [true], "deck": {"hero": "h"},
      "rewards": {"1": [{"type": 0, "amount": 100}], "2": [{"type": 2}], "3": [{"type": 14, "avatar_index": 4}], "4": ["x"]}})");
  json events = json::object();
  events["c1"] = challenge.dump();  // JSON text reads as the object
  events["random_kravo"] = json::parse(R"({"type": 1, "pool": {"hero": ["h1"], "units": {"0": ["u0"], "1": ["u1"]}}})");
  events["p"] = json::parse(R"({"type": 3, "passive_event_type": 2, "user_threshold": 40})");
  events["t"] = json::parse(R"({"type": 4, "treasure_states": [{"reward_index": 2, "claimed": true}, {}]})");
  events["live"] = json::parse(R"({"type": 5, "end_date": 30})");
  // A type with no handling and an empty text must not keep the other events from loading.
  events["skip"] = json::parse(R"({"type": 7})");
  events["empty"] = "";
  const json data = {{"event_data", events}};
  p.api->EventWriteData(data);
  // Checked with count() first, because operator[] on the next line would insert a default event
  // and hide a missing one.
  ASSERT_EQ(u.ChallengeGameModeEvents.count("c1"), 1u);
  const auto& c = u.ChallengeGameModeEvents["c1"];
  // The record has no loss count, which reads as 0.
  EXPECT_EQ(std::tie(c.BaseData.StartDate, c.BaseData.EndDate, c.currentState, c.winCount, c.lossCount, c.highestWinCount),
            std::make_tuple(int64_t{10}, int64_t{20}, 2, 3, 0, 5));
  EXPECT_EQ(c.eventDeck.hero, "h");
  // A deck without units leaves the optional unset, which is different from an empty list.
  EXPECT_FALSE(c.eventDeck.units.has_value());
  ASSERT_EQ(c.rewards.size(), 4u);
  EXPECT_EQ(c.rewards[0].amount, 100);
  EXPECT_FALSE(c.rewards[1].chestId.has_value());
  EXPECT_EQ(c.rewards[2].avatarIndex, 4);
  // A reward that is not an object keeps its place as a default one, so the later positions do not
  // shift.
  EXPECT_EQ(c.rewards[3], core::GameModeEventReward{});
  ASSERT_EQ(u.RandomKravoGameModeEvents.count("random_kravo"), 1u);  // type 1, still the random-deck event
  const auto& pool = u.RandomKravoGameModeEvents["random_kravo"].randomKravoPool;
  // The keys "0" and "1" are slots of the pool; slots nobody sent stay unset.
  EXPECT_EQ(pool.unitPool[1], (std::vector<std::string>{"u1"}));
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(pool.unitPool[i].has_value());
  EXPECT_EQ(u.passiveEventUserData["p"].eventCurrentAmount, 40);
  ASSERT_TRUE(u.RobustEvents["t"].canonBallGameRewardStates.has_value());
  EXPECT_EQ((*u.RobustEvents["t"].canonBallGameRewardStates)[0].reward_index, 2);
  EXPECT_FALSE(u.RobustEvents["t"].RoadRewardStates.has_value());
  EXPECT_TRUE(lists.IsLiveOpsActive);
  EXPECT_EQ(u.ThematicLiveOpsId, "live");
  EXPECT_EQ(u.ThematicLiveOpsBaseUserData.EndDate, 30);

  // A plain card, an empty reward list or a text that is no JSON object: that event is
  // skipped with a log line naming it, and the events around it load.
  for (const char* reward : {R"([{"type": 5}])", "[]", "text"}) {
    std::vector<std::string> lines;
    // The listener writes into `lines` by reference, so it has to be removed before this round's
    // vector goes out of scope.
    const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view m) { lines.emplace_back(m); });
    json bad = json::parse(R"({"event_data": {"p": {"type": 3}, "x": {"type": 1, "rewards": {}}, "c2": {"type": 1}}})");
    if (std::string_view(reward) == "text") bad["event_data"]["x"] = "not json";
    else bad["event_data"]["x"]["rewards"]["1"] = json::parse(reward);
    EXPECT_NO_THROW(p.api->EventWriteData(bad)) << reward;
    platform::log::RemoveListener(listener);
    EXPECT_EQ(u.passiveEventUserData.size(), 1u);
    EXPECT_EQ(u.ChallengeGameModeEvents.count("c2"), 1u) << reward;
    EXPECT_EQ(u.ChallengeGameModeEvents.count("x"), 0u) << reward;
    // The quotes are part of the search, so another word with an x in it does not count as naming
    // the event.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("\"x\"") != std::string::npos; }))
        << reward;
  }
  p.api->EventWriteData(json::object());
  EXPECT_TRUE(u.ChallengeGameModeEvents.empty() && u.RandomKravoGameModeEvents.empty() &&
              u.passiveEventUserData.empty() && u.RobustEvents.empty());
  EXPECT_FALSE(lists.IsLiveOpsActive);
  EXPECT_EQ(u.ThematicLiveOpsId, "live");  // kept; only the flag says it is over
}

TEST_F(SubParsers, TheSnapshotRunsThemInItsOrder) {
  ASSERT_TRUE(p.Write(PlayerFixture()));
  EXPECT_EQ(lists.DailyQuests.size(), 3u);
  EXPECT_EQ(lists.PremiumSeasonalQuests.size(), 1u);
  EXPECT_EQ(u.UserDailyShopData.size(), 2u);
  EXPECT_EQ(u.DailyLoginRewards.size(), 3u);
  EXPECT_EQ(lists.ZeroToHeroRewards.size(), 5u);
  EXPECT_EQ(u.RandomKravoGameModeEvents.size(), 1u);
  // A bad quest stops the parse before the shop is read.
  auto s = PlayerFixture();
  // Three changes show where the parse stops: the quest fails, the new gem value is read before
  // it, and the emptied shop would show as size 0 if it were reached.
  s["daily_quests"][0]["reward"] = "many";
  s["gem"] = 1;
  s["daily_shop"]["content"] = json::array();
  EXPECT_FALSE(p.Write(s));
  // The gem value stays although the write as a whole reports failure.
  EXPECT_EQ(u.Gem, 1);
  EXPECT_EQ(u.UserDailyShopData.size(), 2u);
}

}  // namespace
}  // namespace backend::user
