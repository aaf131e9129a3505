/*
 * Feeds match documents built in memory to ParseMatchData and checks the records that come out or
 * the refusal. Player builds one complete entry, which the refusal cases then damage. The unit and
 * hero lists are passed in beside the text, because the parser turns the ids of a deck into
 * positions in them.
 */
#include "network/match/match_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace network::match {
namespace {

// The order matters: the expected deck indexes are positions in these lists, so "h1" becomes 1 and
// "ua" to "ue" become 0 to 4.
const std::vector<std::string> kUnits{"ua", "ub", "uc", "ud", "ue"};
const std::vector<std::string> kHeroes{"h0", "h1"};

nlohmann::json Player(const std::string& id) {
  nlohmann::json units = nlohmann::json::array();
  for (const auto& u : kUnits) units.push_back({{"id", u}, {"level", 2}});
  return {{"user_id", id},
          {"player_session_id", "ps-" + id},
          {"data",
           {{"username", "name-" + id}, {"avatar_index", 3}, {"trophy", 120}, {"arena_index", 1}, {"winrate", 55},
            {"critical_damage", 150}, {"bot_critical_damage", 140}, {"default_deck_index", 0}, {"win_streak", 2},
            {"segment", 1}, {"deck", {{"hero", {{"id", "h1"}, {"level", 4}}}, {"units", units}}}}}};
}

TEST(MatchDataTest, ReadsPlayersInMatchedOrder) {
  nlohmann::json doc{{"game_session_id", "gs"}, {"players", {Player("a"), Player("b")}}};
  auto m = ParseMatchData(doc.dump(), kUnits, kHeroes);
  // Stops the test here on a failed parse, before value() is read below.
  ASSERT_TRUE(m.ok()) << m.error().message;
  ASSERT_EQ(m.value().players.size(), 2u);
  const auto& b = m.value().players[1].record;
  EXPECT_EQ(b.UserId, "b");
  EXPECT_EQ(b.PlayerIndex, 1);
  EXPECT_EQ(b.Deck.HeroIndex, 1);
  EXPECT_EQ(b.Deck.UnitIndexes, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(b.Deck.UnitLevels, (std::vector<int>{2, 2, 2, 2, 2}));
  EXPECT_EQ(b.LoseStreak, 0);  // optional, absent
  EXPECT_FALSE(m.value().IsBotMatch());
  // The session must be the user's own: another player's session is refused, and so is a user who
  // is not in the match, even with a session id of the right form.
  EXPECT_TRUE(m.value().SessionBelongsTo("b", "ps-b"));
  EXPECT_FALSE(m.value().SessionBelongsTo("b", "ps-a"));
  EXPECT_FALSE(m.value().SessionBelongsTo("c", "ps-c"));
}

TEST(MatchDataTest, RefusesBadFiles) {
  // Removes a key inside "data", not at the player's top level, from a fresh entry, so no case
  // affects another.
  auto without = [](const char* key) {
    auto p = Player("a");
    p["data"].erase(key);
    return p;
  };
  auto badUnit = Player("a");
  badUnit["data"]["deck"]["units"][0]["id"] = "nope";
  // In turn: no players, three players, one user twice, two missing data keys, and a unit id that
  // is not in kUnits.
  const std::vector<nlohmann::json> bad{
      {{"players", nlohmann::json::array()}},
      {{"players", {Player("a"), Player("b"), Player("c")}}},
      {{"players", {Player("a"), Player("a")}}},
      {{"players", {without("winrate")}}},
      {{"players", {without("deck")}}},
      {{"players", {badUnit}}},
  };
  for (const auto& doc : bad) EXPECT_FALSE(ParseMatchData(doc.dump(), kUnits, kHeroes).ok()) << doc.dump();
  EXPECT_FALSE(ParseMatchData("not json", kUnits, kHeroes).ok());
}

}  // namespace
}  // namespace network::match
