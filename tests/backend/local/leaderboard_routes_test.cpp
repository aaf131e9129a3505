// The mini tournament the local backend enters a player into at login.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/local/leaderboard_routes.h"

namespace {

using nlohmann::json;

// Every date below is an offset from this fixed instant, so window edges can be tested to the
// exact unit.
constexpr int64_t kNow = 1'000'000;

// nlohmann reads a brace list of pairs that each start with a string as an object, not an array.
json Tournament(const char* id, int64_t start, int64_t end) {
  return {{"id", id}, {"start_date", start}, {"end_date", end}};
}

TEST(EnterMiniTournament, APlayerJoinsTheFirstRunningTournamentUnlessAlreadyInOne) {
  // The first two entries pin the window's edges: an end equal to kNow is already over, and a
  // start at kNow + 1 has not begun. "cup" and "second" both run, and "cup" is listed ahead.
  const json lobby = {{"mini_tournaments", json::array({Tournament("ended", 0, kNow), Tournament("later", kNow + 1, kNow + 9),
                                                        Tournament("cup", kNow - 5, kNow + 50),
                                                        Tournament("second", kNow - 5, kNow + 60)})}};
  // A fresh entry takes its expire_date from the tournament's end_date, here kNow + 50.
  const json joined = {{"id", "cup"}, {"expire_date", kNow + 50}, {"seen", false}, {"score", 0}};
  struct Case {
    const char* name;
    json before;  // the player's "mini_tournament_data"; null: none
    json after;
  };
  // The seen flag and score differ from a fresh entry's, so joining again would show up as a
  // reset.
  const json inCup = {{"id", "cup"}, {"expire_date", kNow + 50}, {"seen", true}, {"score", 12}};
  const json inSecond = {{"id", "second"}, {"expire_date", kNow + 60}, {"seen", true}, {"score", 3}};
  // The "gone" record expires only at kNow + 99, yet is replaced: a future expiry alone does not
  // keep a record.
  const Case cases[] = {
      {"none yet", json(), joined},
      {"the fixture's empty record", {{"id", nullptr}, {"expire_date", 0}, {"seen", false}}, joined},
      {"in the running one: its score and seen flag stay", inCup, inCup},
      {"in another running one: it stays", inSecond, inSecond},
      {"in one that ended", {{"id", "ended"}, {"expire_date", kNow}, {"score", 40}}, joined},
      {"in one the lobby no longer names", {{"id", "gone"}, {"expire_date", kNow + 99}}, joined},
      {"a record of the wrong kind", "garbage", joined},
  };
  for (const auto& c : cases) {
    json player = {{"name", "p"}};
    // Skipping null leaves the key absent, rather than present with a null value.
    if (!c.before.is_null()) player["mini_tournament_data"] = c.before;
    backend::local::EnterMiniTournament(player, lobby, kNow);
    EXPECT_EQ(player["mini_tournament_data"], c.after) << c.name;
  }
}

TEST(EnterMiniTournament, NothingChangesWithoutARunningTournament) {
  // This record has itself expired, and still must survive when there is nothing to join.
  const json old = {{"id", "ended"}, {"expire_date", kNow}, {"score", 4}};
  // In the last lobby the empty and numeric ids sit in windows that include kNow, so only the id
  // can rule them out.
  const json lobbies[] = {
      json::object(),
      {{"mini_tournaments", "not a list"}},
      {{"mini_tournaments", json::array({Tournament("ended", 0, kNow), Tournament("later", kNow + 1, kNow + 9)})}},
      {{"mini_tournaments", json::array({json{{"id", ""}, {"start_date", 0}, {"end_date", kNow + 9}},
                                         json{{"id", 7}, {"start_date", 0}, {"end_date", kNow + 9}},
                                         json{{"id", "undated"}}, "not a tournament"})}},
  };
  for (const auto& lobby : lobbies) {
    json player = {{"mini_tournament_data", old}};
    backend::local::EnterMiniTournament(player, lobby, kNow);
    EXPECT_EQ(player["mini_tournament_data"], old) << lobby;
  }
}

}  // namespace
