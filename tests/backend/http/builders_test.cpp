// The match server's report bodies and its signed opponent-name request.
#include <gtest/gtest.h>

#include "backend/http/server_builders.h"
#include "core/service.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/core/doubles.h"

namespace backend::http {
namespace {

// Each getter works the record number i into its value, so a body built from the wrong player's
// record shows it at once: record 1 gives hero1, units u1 and v1, and kill counts 11, 21, 31 and
// 41. Only ids and leaderBot are rewritten by the tests.
struct FakeReport : MatchReportSource {
  std::vector<std::string> ids{"p0", "p1"};
  std::optional<std::string> leaderBot;
  std::vector<std::string> PlayerUserIds() const override { return ids; }
  std::string PlayerHeroId(int i) const override { return "hero" + std::to_string(i); }
  std::vector<std::string> PlayerDeck(int i) const override { return {"u" + std::to_string(i), "v" + std::to_string(i)}; }
  MissionProgress Kills(int i) const override { return {10 + i, 20 + i, 30 + i, 40 + i}; }
  nlohmann::ordered_json QuestValues(int i) const override { return {{"ServerMergeCount", 5 + i}}; }
  std::optional<std::string> LeaderBotOpponentId() const override { return leaderBot; }
  std::string ServerIp() const override { return "10.0.0.5"; }
  int32_t ServerPort() const override { return 7777; }
  int32_t ArenaFor(const std::string&) const override { return 4; }
};

class BuildersTest : public ::testing::Test {
 protected:
  BuildersTest() {
    // The builders get the address of the fixture's own report, so a test that changes report.ids
    // or report.leaderBot changes the next body it asks for.
    w.http->matchReport = &report;
    core::Service<core::AppRoleServices>::Provide(w.runtime, role);
    role->isServerClient = true;
    role->matchID = "match-9";
  }
  test_support::BackendWorld w;
  FakeReport report;
  std::shared_ptr<core::testing::FakeAppRole> role = std::make_shared<core::testing::FakeAppRole>();
};

constexpr const char* kV = R"({"version":"1.0.0","operating_system":"android"})";
std::string V(std::string text) {
  // The replacement text does not contain "{v}" itself, so each pass removes one placeholder and
  // the loop ends.
  for (size_t at; (at = text.find("{v}")) != std::string::npos;) text.replace(at, 3, kV);
  return text;
}

TEST_F(BuildersTest, EachCoopReportCarriesItsOwnPlayersCounts) {
  auto& h = *w.http;
  // "p1" is entry 1 of ids, so every count is its base plus one: 10 + 1 mobs, 5 + 1 merges. The
  // bodies are compared as text, so the order of the fields counts as well.
  EXPECT_EQ(h.UserGetCoopEndGameServer(12, 300, "p1", true),
            V(R"({"version_object":{v},"is_afk":true,"user_id":"p1","wave_number":12,"final_boss_hp":300,)"
              R"("mission_progress":{"mobs_killed":11,"small_mobs_killed":21,"mini_bosses_killed":31,"bosses_killed":41},)"
              R"("quest_data":{"ServerMergeCount":6},"deck":{"hero_id":"hero1","units":["u1","v1"]}})"));
  EXPECT_NE(h.UserGetCoopEndGameServer(12, 300, "p0", false).find(R"("mobs_killed":10)"), std::string::npos);
}

TEST_F(BuildersTest, EndGameBodies) {
  auto& h = *w.http;
  report.leaderBot = "lb-3";
  // The opponent is the other entry of ids, and a missing bot deck name is written as null instead
  // of being left out.
  EXPECT_EQ(h.UserGetEndGameServer(true, 1200, 0, "p0", std::nullopt),
            V(R"({"version_object":{v},"user_id":"p0","opponent_id":"p1","opponent_trophy":1200,"win":true,)"
              R"("mission_progress":{"mobs_killed":10,"small_mobs_killed":20,"mini_bosses_killed":30,"bosses_killed":40},)"
              R"("quest_data":{"ServerMergeCount":5},"deck":{"hero_id":"hero0","units":["u0","v0"]},)"
              R"("bot_deck_name":null,"leaderbot_id":"lb-3"})"));
  // The mock of an unknown player fills record 0 and keeps what it does not set.
  (void)h.UserGetEndGameServer(false, 900, 0, "p0", std::string("bot-deck"));
  const auto mock = nlohmann::json::parse(h.UserGetEndGameServerMock("stranger"));
  // The deck name is left over from the call just before, so the order of the two calls matters.
  // That call sent win as false, so the true below is set by the mock itself.
  EXPECT_EQ(mock["bot_deck_name"], "bot-deck");
  EXPECT_EQ(mock["win"], true);
  EXPECT_EQ(mock["opponent_id"], "p0");
  // Record 0 of the fake would give 40 here, so the mock does not take its kill counts from the
  // report.
  EXPECT_EQ(mock["mission_progress"]["bosses_killed"], 0);
  // A bot match has one player: no opponent anywhere.
  report.ids = {"p0"};
  EXPECT_TRUE(nlohmann::json::parse(h.UserGetEndGameServer(true, 0, 0, "p0", std::nullopt))["opponent_id"].is_null());
  EXPECT_TRUE(nlohmann::json::parse(h.RandomKravoMatchEndServer(true, "p0", 0))["opponent_id"].is_null());
  // The user id is in the list, yet a third argument of 2 with a single player makes the builder
  // throw.
  EXPECT_THROW((void)h.UserGetEndGameServer(true, 0, 2, "p0", std::nullopt), std::out_of_range);
}

TEST_F(BuildersTest, EventCacheAndLeaderBotBodies) {
  auto& h = *w.http;
  w.user->SetUserID("local-player");
  // An empty user id falls back to the local account's id, not to an entry of ids.
  EXPECT_EQ(nlohmann::json::parse(h.RandomKravoMatchEndServer(false, "", 1))["user_id"], "local-player");
  EXPECT_EQ(h.GameModeEventUpdateChallengeWinCountServer("ev", true, 77, "p1", 1),
            V(R"({"version_object":{v},"user_id":"p1","event_id":"ev","is_win":true,"game_score":77,)"
              R"("quest_data":{"ServerMergeCount":6},"deck":{"hero_id":"hero1","units":["u1","v1"]},"opponent_id":"p0"})"));
  // The body takes its arena from the last argument, 3, and not from the report, whose ArenaFor
  // answers 4.
  EXPECT_EQ(h.UserGetMatchDataServerSerializable("p0", "ev", 0, 3),
            V(R"({"version_object":{v},"user_id":"p0","event_id":"ev","arena":3})"));
  report.leaderBot = "lb-3";
  EXPECT_EQ(h.DeleteCachedOngoingMatch("p0"), V(R"({"version_object":{v},"user_id":"p0","leaderbot_id":"lb-3"})"));
  // In coop the leader bot id is written as null although the report still holds "lb-3". The flag
  // stays on, which is why the cached match below has the game mode "coop".
  role->coop = true;
  EXPECT_EQ(h.DeleteCachedOngoingMatch("p0"), V(R"({"version_object":{v},"user_id":"p0","leaderbot_id":null})"));
  EXPECT_EQ(h.CacheOngoingMatchSerializable("p0"),
            R"({"user_id":"p0","host":"10.0.0.5","port":7777,"game_session_info":{"match_id":"match-9","game_mode":"coop",)"
            R"("is_friendly":false,"is_bot_match":false,"arena":4,"event_id":""}})");
  EXPECT_EQ(h.GetLeaderBotOpponent("p0", {"a", "b"}, true, std::nullopt),
            R"({"user_id":"p0","deck":["a","b"],"prioritize_counter_deck":true,"last_leaderbot_opponent_id":null})");
}

TEST_F(BuildersTest, TheOpponentNameTakesOnlyTheMatchServersCredential) {
  const std::string path = "/api/user/server/get-opponent-name";
  // Signed with the phone's keys: refused.
  EXPECT_EQ(w.Await(w.http->UserGetOpponentRequestServer(w.http->BaseAddress(), path)), std::nullopt);
  auto settings = w.http->settings;
  // settings is a copy, so w.http stays a phone client while the second manager signs as the
  // server.
  settings.isServer = true;
  HTTPManager server(w.runtime, settings);
  for (int i = 0; i < 2; ++i) {
    // Both rounds must get the full answer, so a repeated request is still answered with the name
    // even though it is applied once.
    EXPECT_EQ(w.Await(server.UserGetOpponentRequestServer(server.BaseAddress(), path)),
              (JsonProperty{"data", {{"opponent_name", "Bot"}}}));
  }
  EXPECT_EQ(w.backend->AppliedCount("/server/get-opponent-name"), 1);  // the same request again is applied once
  // The server's own log records are taken too.
  EXPECT_TRUE(w.Await(server.EventLog(server.BaseAddress(), "/api/log", core::EventLogLevel::Info, core::EventLogType::None,
                                      "m", "e", "", "", "g", std::string("p0"))));
}

}  // namespace
}  // namespace backend::http
