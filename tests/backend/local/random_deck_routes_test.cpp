// The local backend's random-deck runs on a stored player: the join for the
// ticket, the draft in its order out of the drawn offers, the match reports,
// the claims granting the real rewards, the two ways a run is cleared, and
// refusals (and an unreadable stored run) that change nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/random_deck_routes.h"
#include "backend/local/route_helpers.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kNow = 1'800'000'000'000;

json Lobby() {
  json units = json::array(), heroes = json::array();
  for (int i = 0; i < 16; ++i) units.push_back({{"id", "unit_" + std::to_string(i)}, {"rarity", i % 2}, {"status", 1}});
  units.push_back({{"id", "unit_retired"}, {"status", 0}});
  for (int i = 0; i < 4; ++i) heroes.push_back({{"id", "hero_" + std::to_string(i)}, {"rarity", 0}});
  json rewards = {
      {"r00", {{{"type", 0}, {"amount", 100}}}},        {"r01", {{{"type", 1}, {"amount", 5}}}},
      {"r02", {{{"type", 2}, {"id", "chest_silver"}}}}, {"r03", {{{"type", 3}, {"rarity", 1}, {"amount", 4}}}},
      {"r04", {{{"type", 6}, {"emoji_index", 7}}}},     {"r05", {{{"type", 14}, {"avatar_index", 3}}}}};
  for (int i = 6; i < 12; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "r%02d", i);
    rewards[key] = {{{"type", 0}, {"amount", 10}}};
  }
  return {{"units", units},
          {"heroes", heroes},
          {"chests", {{{"id", "chest_silver"}, {"chest", 1}, {"time", 60}, {"golds", {300}}}}},
          {"events",
           {{{"id", "challenge"}, {"type", 1}},
            {{"id", "random_kravo"}, {"type", 2}, {"card_level", 8}, {"rewards", rewards}}}}};
}

json Player() { return {{"id", "p1"}, {"gem", 25}, {"gold", 0}, {"avatars", {0}}, {"units", json::object()}}; }

json StoredRun(const json& player) { return player["event_data"]["random_kravo"]; }

struct Backend {
  json lobby = Lobby();
  json player = Player();
  // The answer's data, or null for a refusal (which must leave the player as it was).
  json Act(const std::string& route, const json& body = json::object()) {
    const json before = player;
    std::optional<ActionAnswer> answer;
    try {
      answer = RandomDeckAction(player, "/events/random-kravo/" + route, body, lobby, kNow);
    } catch (const routes::BadField&) {
      answer = ActionAnswer{json(), "bad field"};  // the backend answers it as a refusal
    }
    EXPECT_TRUE(answer.has_value()) << route;
    if (!answer || !answer->message.empty()) {
      EXPECT_EQ(player, before) << route << " was refused but changed the player";
      return json();
    }
    return answer->data;
  }
  json Pick(bool hero, int slot, int index) {
    return Act("deck-selection", {{"is_hero", hero}, {"deck_index", slot}, {"selection_index", index}});
  }
  void Draft() {
    ASSERT_FALSE(Pick(true, -1, 0).is_null());
    for (int s = 0; s < 5; ++s) ASSERT_FALSE(Pick(false, s, s % 3).is_null()) << s;
  }
  void Report(bool win) {
    const json before = player;
    const ActionAnswer answer = RecordRandomDeckMatch(player, {{"is_win", win}}, lobby);
    if (!answer.message.empty()) {
      EXPECT_EQ(player, before);
    }
  }
};

TEST(RandomDeckRoutes, JoinSpendsTheTicketAndDrawsDistinctOffersOfActiveCards) {
  Backend b;
  b.player["gem"] = 9;
  EXPECT_TRUE(b.Act("start").is_null());  // the ticket is 10 gems
  b.player["gem"] = 25;
  const json pool = b.Act("start")["pool"];
  EXPECT_EQ(b.player["gem"], 15);
  EXPECT_EQ(b.player["gem_spent"], 10);
  const json run = StoredRun(b.player);
  EXPECT_EQ(run["state"], 1);
  EXPECT_EQ(run["pool"], pool);
  EXPECT_EQ(run["deck"], json({{"hero", "-1"}, {"units", {"-1", "-1", "-1", "-1", "-1"}}}));
  EXPECT_EQ(run["claimed_rewards"], json(std::vector<bool>(12, false)));
  ASSERT_EQ(pool["hero"].size(), 3u);
  std::set<std::string> offered;
  for (int s = 0; s < 5; ++s) {
    ASSERT_EQ(pool["units"][std::to_string(s)].size(), 3u) << s;
    for (const auto& id : pool["units"][std::to_string(s)]) offered.insert(id.get<std::string>());
  }
  EXPECT_EQ(offered.size(), 15u);  // no slot offers another's unit
  EXPECT_FALSE(offered.count("unit_retired"));
  EXPECT_TRUE(b.Act("start").is_null());  // one run at a time

  Backend none;
  none.lobby["events"] = json::array();
  EXPECT_TRUE(none.Act("start").is_null());

  // The event opens from its "unlocked_arena" (arena 2 from 300 trophies here).
  Backend locked;
  locked.lobby["resources"] = {{"arena_trophy_thresholds", {0, 300, 600}}};
  locked.lobby["events"][1]["unlocked_arena"] = 2;
  locked.player["highest_trophy"] = 299;
  EXPECT_TRUE(locked.Act("start").is_null());
  locked.player["highest_trophy"] = 300;
  EXPECT_FALSE(locked.Act("start").is_null());
}

TEST(RandomDeckRoutes, PicksGoHeroFirstThenSlotByOutOfTheOffers) {
  Backend b;
  const json pool = b.Act("start")["pool"];
  struct Case {
    bool hero;
    int slot, index;
    const char* why;
  };
  for (const Case& c : {Case{false, 0, 0, "a unit before the hero"}, Case{true, 0, 0, "a hero pick for a unit slot"},
                        Case{true, -1, 3, "beyond the offers"}, Case{false, -1, 0, "the hero slot without is_hero"}})
    EXPECT_TRUE(b.Pick(c.hero, c.slot, c.index).is_null()) << c.why;
  EXPECT_EQ(b.Pick(true, -1, 2)["pool"], pool);  // the answer keeps the drafted slot's offers
  for (const Case& c : {Case{true, -1, 0, "the hero twice"}, Case{false, 1, 0, "slot 1 before slot 0"}})
    EXPECT_TRUE(b.Pick(c.hero, c.slot, c.index).is_null()) << c.why;
  for (int s = 0; s < 5; ++s) ASSERT_EQ(b.Pick(false, s, 1)["pool"], pool) << s;
  const json run = StoredRun(b.player);
  EXPECT_EQ(run["state"], 2);
  EXPECT_EQ(run["deck"]["hero"], pool["hero"][2]);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(run["deck"]["units"][s], pool["units"][std::to_string(s)][1]);
  EXPECT_TRUE(b.Pick(false, 4, 0).is_null());  // the draft is over
  const auto deck = RandomDeckMatchDeck(b.player, b.lobby);
  ASSERT_TRUE(deck.has_value());
  EXPECT_EQ((*deck)["hero"], json({{"id", pool["hero"][2]}, {"level", 8}}));
  EXPECT_EQ((*deck)["units"][4], json({{"id", pool["units"]["4"][1]}, {"level", 8}}));
}

TEST(RandomDeckRoutes, WinsUnlockClaimsThatGrantTheRewardsOnce) {
  Backend b;
  b.Act("start");
  b.Report(true);  // no deck yet: refused
  EXPECT_EQ(StoredRun(b.player)["current_record"]["win"], 0);
  b.Draft();
  for (int i = 0; i < 6; ++i) b.Report(true);
  EXPECT_TRUE(b.Act("claim-reward", {{"reward_index", 6}}).is_null());  // win 7 not reached
  EXPECT_TRUE(b.Act("claim-reward", {{"reward_index", -1}}).is_null());
  struct Case {
    int index;
    json rewards;
    const char* key;
    json stored;
  };
  const std::string card = [&] {
    b.Act("claim-reward", {{"reward_index", 3}});
    return b.player["units"].begin().key();
  }();
  EXPECT_EQ(b.player["units"][card]["count"], 4);
  for (const Case& c : {Case{0, {{"gold", 100}}, "gold", 100}, Case{1, {{"gem", 5}}, "gem", 15 + 5},
                        Case{4, {{"emojis", {7}}}, "emojis", {0, 0, 0, 0, 0, 0, 0, 1}},
                        Case{5, {{"avatars", {3}}}, "avatars", {0, 3}}}) {
    EXPECT_EQ(b.Act("claim-reward", {{"reward_index", c.index}})["rewards"], c.rewards) << c.index;
    EXPECT_EQ(b.player[c.key], c.stored) << c.index;
  }
  EXPECT_EQ(b.Act("claim-reward", {{"reward_index", 2}})["rewards"]["chests"][0]["gold"], 300);
  EXPECT_EQ(b.player["gold"], 400);
  EXPECT_TRUE(b.Act("claim-reward", {{"reward_index", 0}}).is_null());  // once
  EXPECT_EQ(StoredRun(b.player)["claimed_rewards"],
            json({true, true, true, true, true, true, false, false, false, false, false, false}));
}

TEST(RandomDeckRoutes, AnEndedRunWaitsForItsClaimsAndSurrenderClearsARunInPlay) {
  Backend b;
  b.Act("start");
  b.Draft();
  b.Report(true);
  for (int i = 0; i < 3; ++i) b.Report(false);
  b.Report(true);  // after the third loss: refused
  json run = StoredRun(b.player);
  EXPECT_EQ(run["state"], 0);
  EXPECT_EQ(run["current_record"], json({{"win", 1}, {"loss", 3}}));
  EXPECT_TRUE(b.Act("surrender").is_null());  // nothing in play
  EXPECT_TRUE(b.Act("start").is_null());      // reward 0 still to claim
  ASSERT_FALSE(b.Act("claim-reward", {{"reward_index", 0}}).is_null());
  run = StoredRun(b.player);  // the last claim cleared the run
  EXPECT_EQ(run["current_record"], json({{"win", 0}, {"loss", 0}}));
  EXPECT_EQ(run["deck"]["hero"], "-1");
  EXPECT_EQ(run["claimed_rewards"], json(std::vector<bool>(12, false)));
  ASSERT_FALSE(b.Act("start").is_null());
  EXPECT_TRUE(b.Act("surrender").is_null());  // drafting, not playing
  b.Draft();
  for (int i = 0; i < 4; ++i) b.Report(true);
  b.Report(false);
  ASSERT_FALSE(b.Act("surrender").is_null());
  run = StoredRun(b.player);
  EXPECT_EQ(run["state"], 0);
  EXPECT_EQ(run["current_record"], json({{"win", 0}, {"loss", 0}}));
  EXPECT_FALSE(RandomDeckMatchDeck(b.player, b.lobby).has_value());
}

TEST(RandomDeckRoutes, AnUnreadableStoredRunIsRefusedUntilAJoinReplacesIt) {
  Backend b;
  b.player["event_data"] = {{"random_kravo", "{not json"}};
  EXPECT_TRUE(b.Pick(true, -1, 0).is_null());
  EXPECT_TRUE(b.Act("claim-reward", {{"reward_index", 0}}).is_null());
  EXPECT_EQ(RecordRandomDeckMatch(b.player, {{"is_win", true}}, b.lobby).message, "the stored run is unreadable");
  EXPECT_EQ(b.player["event_data"]["random_kravo"], "{not json");
  ASSERT_FALSE(b.Act("start").is_null());
  EXPECT_EQ(StoredRun(b.player)["state"], 1);
  // A stored text that holds a run reads as the run.
  Backend text;
  text.player["event_data"] = {
      {"random_kravo",
       R"({"state": 2, "deck": {"hero": "hero_0", "units": ["unit_0", "unit_1", "unit_2", "unit_3", "unit_4"]}})"}};
  text.Report(true);
  EXPECT_EQ(StoredRun(text.player)["current_record"]["win"], 1);
}

// An event's card reward (the treasure hunt's and random deck's) of a card
// the player has none of: a hero must carry its summoned flag, or the phone
// refuses the whole player data; the card starts at its rarity's starting
// level and is unlocked at its rarity once.
TEST(RandomDeckRoutes, AGrantedNewCardIsWholeAndUnlockedOnce) {
  const json lobby = Lobby();
  json player = Player();
  std::mt19937_64 random(7);
  const json hero = GrantEventReward(player, lobby, {{"type", 4}, {"rarity", 0}, {"amount", 2}}, random);
  ASSERT_TRUE(hero.contains("heroes")) << hero;
  const std::string id = hero["heroes"][0]["id"];
  EXPECT_EQ(player["heroes"][id], (json{{"level", 1}, {"count", 2}, {"summoned", false}}));
  EXPECT_EQ(player["unlocked_heroes"]["0"], json::array({id}));
  const json unit = GrantEventReward(player, lobby, {{"type", 3}, {"rarity", 1}, {"amount", 4}}, random);
  const std::string unitId = unit["units"][0]["id"];
  EXPECT_EQ(player["units"][unitId], (json{{"level", 3}, {"count", 4}})) << "a rare card starts at rank 2";
  EXPECT_EQ(player["unlocked_units"]["1"], json::array({unitId}));
  // Again: the count grows, the flag and the unlocked list stay as they were.
  player["heroes"][id]["summoned"] = true;
  routes::GrantCard(player, true, id, 0, 3);
  EXPECT_EQ(player["heroes"][id], (json{{"level", 1}, {"count", 5}, {"summoned", true}}));
  EXPECT_EQ(player["unlocked_heroes"]["0"], json::array({id}));
}

}  // namespace
}  // namespace backend::local
