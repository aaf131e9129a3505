// The local backend's season pass routes: what each checks against the
// lobby's season and the stored player, what a granted claim changes, and
// that a refused one changes nothing.
#include "backend/local/season_pass_routes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backend/local/player_routes.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

// Tiers at 0, 100, 250 and 450 tokens (written out of order: the totals
// order them), a grind level per 200 beyond 450, the cap at level 6.
const json kLobby = json::parse(R"({
  "units": [{"id": "unit_archer", "rarity": 0}, {"id": "unit_dragon", "rarity": 2}],
  "heroes": [{"id": "hero_freezer", "rarity": 0}],
  "chests": [{"id": "chest_wooden", "name": "Wooden Chest", "time": 900, "chest": 0, "golds": [40]}],
  "season_pass": {
    "level_cap": 6, "gem_boost_cost": 100,
    "sp_rewards": {"250": {"type": 10, "rarity": 2, "amount": 5}, "0": {"type": 0, "amount": 100},
                   "100": {"type": 2, "id": "chest_wooden"}, "450": {"type": 1, "amount": 10}},
    "spp_rewards": {"0": {"type": 1, "amount": 5}, "100": {"type": 14, "avatar_index": 2},
                    "250": {"type": 3, "rarity": 0, "amount": 4, "id": "unit_archer"}, "450": {"type": 3, "rarity": 0, "amount": 1, "id": "unit_gone"}},
    "grind": {"step": 200, "type": 0, "token_required": 450, "amount": 50}}})");

// The rest of the player comes from the data file, and later expectations rely on its values: 500
// gold, 16 copies of unit_archer and avatar 0. Changing that file means changing those sums.
json Player(int64_t tokens, bool premium, int64_t gems = 50) {
  std::ifstream in(test_support::SourcePath("data/backend/player.json"));
  // If the file can't be opened, parsing the empty stream throws, so the test fails here and not
  // in a later comparison.
  json p = json::parse(in);
  p["season_pass_token"] = tokens;
  p["is_premium"] = premium;
  p["gem"] = gems;
  return p;
}

// Changes the caller's player in place, with kLobby and one fixed time. No exception is caught, so
// a malformed field has to come back from PlayerAction as a message.
ActionAnswer Act(json& player, const std::string& route, const json& body = json::object()) {
  auto answer = PlayerAction(player, route, body, kLobby, 1'800'000'000'000);
  EXPECT_TRUE(answer) << route;
  // The missing answer is already recorded as a failure above; the default only gives this
  // function something to return without reading an empty optional.
  return answer.value_or(ActionAnswer{});
}

TEST(SeasonPassRoutes, RefusedClaimsChangeNothing) {
  struct Case {
    const char* name;
    json player;
    const char* route;
    json body;
    // Null means that any non-empty message will do, for the case whose wording this test does not
    // fix.
    const char* message;
  };
  json claimed = Player(500, true);
  // One flag per tier, counted from 0 in order of token totals. The list may be shorter than the
  // tiers: here only tier 0 is marked.
  claimed["season_pass_road"]["sp_rewards"] = {true};
  // Both stored fields have the wrong type. Text in place of the premium flag must read as not
  // premium, even though it says "yes".
  json malformed = Player(500, true);
  malformed["season_pass_road"] = "garbage";
  malformed["is_premium"] = "yes";
  // Most rows sit just past one limit with the rest in order. 99 tokens is one short of the tier
  // at 100; -1 is needed for claim-all because tier 0 is reached at 0 tokens. In the last row 500
  // gems would cover the price of 100, so the cap alone refuses it: level 4 is at 450, level 5 at
  // 650 and level 6, the cap, at 850, all below 1250.
  const Case cases[] = {
      {"below the tier", Player(99, false), "/road/season-pass/collect", {{"token", 100}}, "not reached"},
      {"no such tier", Player(500, false), "/road/season-pass/collect", {{"token", 120}}, "unknown reward"},
      {"premium track without premium", Player(500, false), "/road/season-pass/collect",
       {{"token", 0}, {"is_premium_road", true}}, "not premium"},
      {"claimed before", claimed, "/road/season-pass/collect", {{"token", 0}}, "already claimed"},
      {"a pick of another rarity", Player(500, false), "/road/season-pass/collect",
       {{"token", 250}, {"picked_card_id", "unit_archer"}}, "unknown choice"},
      {"a pick of no card", Player(500, false), "/road/season-pass/collect", {{"token", 250}}, "unknown choice"},
      {"a card the lobby does not hold", Player(500, true), "/road/season-pass/collect",
       {{"token", 450}, {"is_premium_road", true}}, "unknown card"},
      {"a token that is not a number", Player(500, false), "/road/season-pass/collect", {{"token", "0"}}, nullptr},
      {"claim-all with nothing reached", Player(-1, false), "/road/season-pass/collect-all", {}, "nothing to claim"},
      {"a stored premium flag that is no flag", malformed, "/road/season-pass/collect",
       {{"token", 0}, {"is_premium_road", true}}, "not premium"},
      {"a level beyond the cap", Player(1250, false, 500), "/road/season-pass/gem-boost", {}, "no level to buy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The action works on a copy, which keeps c.player as the reference for the comparison at the
    // end.
    json player = c.player;
    const ActionAnswer answer = Act(player, c.route, c.body);
    EXPECT_FALSE(answer.message.empty()) << answer.data.dump();
    if (c.message) {
      EXPECT_EQ(answer.message, c.message);
    }
    EXPECT_EQ(player, c.player);
  }
}

TEST(SeasonPassRoutes, AClaimGrantsItsTiersRewardOnceOnItsTrack) {
  // 300 tokens reach the tiers at 0, 100 and 250 but not the one at 450. Premium is on so that
  // both tracks can be claimed at each.
  json player = Player(300, true);
  struct Case {
    json body;
    json rewards;
  };
  // The free tier at 250 fixes only a rarity, so its body must name the card. The premium tier
  // there names unit_archer itself and needs no pick.
  const Case cases[] = {
      {{{"token", 0}}, {{"gold", 100}}},
      {{{"token", 0}, {"is_premium_road", true}}, {{"gem", 5}}},
      {{{"token", 100}}, {{"chests", {{{"id", "chest_wooden"}, {"gold", 40}, {"units", json::array()}, {"heroes", json::array()}}}}}},
      {{{"token", 100}, {"is_premium_road", true}}, {{"avatars", {2}}}},
      {{{"token", 250}, {"picked_card_id", "unit_dragon"}}, {{"units", {{{"id", "unit_dragon"}, {"count", 5}}}}}},
      {{{"token", 250}, {"is_premium_road", true}}, {{"units", {{{"id", "unit_archer"}, {"count", 4}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    const ActionAnswer answer = Act(player, "/road/season-pass/collect", c.body);
    ASSERT_TRUE(answer.message.empty()) << answer.message;
    EXPECT_EQ(answer.data["rewards"], c.rewards);
    // The same body again straight away. Each track keeps its own flags, so claiming a tier on one
    // track must not block it on the other.
    EXPECT_EQ(Act(player, "/road/season-pass/collect", c.body).message, "already claimed");
  }
  // 500 from the data file, 100 from free tier 0 and 40 from the chest at free tier 1.
  EXPECT_EQ(player["gold"], 500 + 100 + 40);
  EXPECT_EQ(player["gem"], 50 + 5);
  EXPECT_EQ(player["avatars"], json({0, 2}));
  EXPECT_EQ(player["units"]["unit_dragon"]["count"], 5);  // new to the player: unlocked at its rarity
  EXPECT_EQ(player["unlocked_units"]["2"], json({"unit_dragon"}));
  EXPECT_EQ(player["units"]["unit_archer"]["count"], 16 + 4);  // the starting copies and the four
  // Three flags for four tiers: the list has grown only as far as the highest tier claimed.
  EXPECT_EQ(player["season_pass_road"]["sp_rewards"], json({true, true, true}));
  EXPECT_EQ(player["season_pass_road"]["spp_rewards"], json({true, true, true}));
}

// In the first arena a pick may be one of the two starter units whatever
// its rarity, as the game offers them there; beyond it, only the tier's rarity.
TEST(SeasonPassRoutes, AStarterUnitIsAPickOfAnyRarityOnlyInTheFirstArena) {
  json lobby = kLobby;
  // Rarity 3, while the tier at 250 asks for rarity 2, so the pick can succeed only through the
  // first-arena exception.
  lobby["units"].push_back({{"id", "unit_blizzard"}, {"index", 44}, {"rarity", 3}});
  // The second arena starts at 400 trophies, so 399 and 400 are the two sides of the boundary.
  lobby["resources"]["arena_trophy_thresholds"] = {0, 400};
  const json body = {{"token", 250}, {"picked_card_id", "unit_blizzard"}};
  json first = Player(300, false);
  first["highest_trophy"] = 399;
  // Called directly because Act passes kLobby, which has neither this unit nor the arena
  // thresholds.
  auto answer = PlayerAction(first, "/road/season-pass/collect", body, lobby, 1'800'000'000'000);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->message.empty()) << answer->message;
  EXPECT_EQ(first["units"]["unit_blizzard"]["count"], 5);
  json second = Player(300, false);
  second["highest_trophy"] = 400;
  const json before = second;
  answer = PlayerAction(second, "/road/season-pass/collect", body, lobby, 1'800'000'000'000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->message, "unknown choice");
  EXPECT_EQ(second, before);
}

TEST(SeasonPassRoutes, ClaimAllTakesEveryReachedRewardButThePicksInTierOrder) {
  // 450 tokens reach all four tiers exactly, so a tier counts as reached when the tokens equal its
  // total.
  json player = Player(450, true);
  player["season_pass_road"]["sp_rewards"] = {true};
  const ActionAnswer answer = Act(player, "/road/season-pass/collect-all");
  ASSERT_TRUE(answer.message.empty()) << answer.message;
  // Free tier 0 was claimed and tier 2 is a pick; premium tier 3 names a card the lobby lacks.
  EXPECT_EQ(answer.data["free_indexes"], json({1, 3}));
  // The unknown card at premium tier 3 is passed over and the other claims still go through,
  // whereas claiming that tier alone is refused.
  EXPECT_EQ(answer.data["premium_indexes"], json({0, 1, 2}));
  EXPECT_EQ(answer.data["rewards"]["chests"][0]["gold"], 40);
  EXPECT_EQ(player["gold"], 500 + 40);
  // 10 from free tier 3 and 5 from premium tier 0: the answer adds up like rewards from both
  // tracks.
  EXPECT_EQ(answer.data["rewards"]["gem"], 10 + 5);
  // Tier 2 has to be written as false so that tier 3's flag lands at its own index.
  EXPECT_EQ(player["season_pass_road"]["sp_rewards"], json({true, true, false, true}));
  // The open pick and the unknown card remain unclaimed, yet neither counts as something claim-all
  // could take.
  EXPECT_EQ(Act(player, "/road/season-pass/collect-all").message, "nothing to claim");
  // The pick is still claimable on its own.
  EXPECT_TRUE(Act(player, "/road/season-pass/collect", {{"token", 250}, {"picked_card_id", "unit_dragon"}}).message.empty());
}

TEST(SeasonPassRoutes, TheGemBoostBuysTheNextLevelOrAnswersMinusOneSpendingNothing) {
  struct Case {
    int64_t tokens, gems, answer, gemsAfter;
  };
  // Each boost costs a flat 100 gems and lifts the tokens to the next level's total, not by a
  // fixed step. At 700 the player is past 650, so the next total is 650 + 200 = 850, and only 150
  // tokens are gained.
  for (const Case c : {Case{0, 150, 100, 50},      // level 1 to 2: tier 1's total
                       Case{300, 150, 450, 50},    // to the last tier
                       Case{450, 100, 650, 0},     // the first grind level
                       Case{700, 100, 850, 0},     // the next grind level
                       Case{300, 99, -1, 99}}) {   // short of gems
    SCOPED_TRACE(c.tokens);
    json player = Player(c.tokens, false, c.gems);
    const ActionAnswer answer = Act(player, "/road/season-pass/gem-boost");
    // Being short of gems is not a refusal here: the message stays empty and the answer carries -1
    // as the token total.
    ASSERT_TRUE(answer.message.empty()) << answer.message;
    EXPECT_EQ(answer.data["season_pass_token"], c.answer);
    EXPECT_EQ(player["gem"], c.gemsAfter);
    // On -1 the stored tokens must stay as they were; the -1 belongs to the answer and is not
    // saved.
    EXPECT_EQ(player["season_pass_token"], c.answer < 0 ? c.tokens : c.answer);
  }
}

}  // namespace
}  // namespace backend::local
