// The local backend's shop and live-ops rules over real HTTP on loopback with
// its real SQLite file and the shipped lobby and starting player, on the
// backend's settable clock: a locked deal is refused, a running gold rush
// doubles won PvP gold up to its threshold, gold spent and cards obtained
// advance the treasure hunt's quests, which start anew at 20:00 UTC, and the
// themed event's advert tokens are taken once per refresh period.
#include <gtest/gtest.h>


#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kHour = 3'600'000;
// 2027-01-02 10:00 UTC: the shipped gold rush, treasure hunt and themed event run.
constexpr int64_t kDuringEvents = 1'798'848'000'000 + 10 * kHour;

class LiveOpsHttpTest : public ::testing::Test {
 protected:
  LiveOpsHttpTest() : folder_(test_support::TempFolder("live_ops_http")) {
    auto o = ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
    o.databasePath = folder_ + "/backend.sqlite";
    o.accessTokenSeconds = 30 * 86'400;  // the tests move the clock by days
    phone_ = o.phoneKeys;
    server_ = o.serverKeys;
    backend_ = std::make_unique<LocalBackend>(o);
    backend_->SetClock([this] { return now_.load(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", backend_->port());
    SignUpAndLogin();
  }

  static httplib::Headers Signature(const http::SigningKeys& keys, const std::string& path, const std::string& body,
                                    int64_t dateMs) {
    http::KeyGenerator signer;
    signer.SetKeys(keys);
    const auto& h = signer.GenerateHTTPKeys(path, body, dateMs);
    return {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}};
  }

  void SignUpAndLogin() {
    const std::string path = "/api/auth/account/sign-up/anonymous";
    auto r = client_->Post(path.c_str(), Signature(phone_, path, "{}", now_), "{}", "application/json");
    EXPECT_TRUE(r && r->status == 200);
    if (!r) return;
    const json data = json::parse(r->body, nullptr, false).value("data", json::object());
    account_ = data.value("id", "");
    token_ = data.value("access_token", "");
    Login();
  }
  // The login's data (it refreshes the player's events on the clock).
  json Login() {
    const std::string body = json{{"user_id", account_}, {"at", now_.load()}, {"login", ++logins_}}.dump();
    auto r = client_->Post("/api/login", {{"authorization", token_}}, body, "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false).value("data", json()) : json();
  }
  // A player action's data; null for a refusal ("message").
  json Act(const std::string& route, json body = json::object()) {
    body["user_id"] = account_;
    auto r = client_->Post(("/api/user" + route).c_str(), {{"authorization", token_}}, body.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200) << route;
    const json envelope = r ? json::parse(r->body, nullptr, false) : json();
    return envelope.is_object() && !envelope.contains("message") ? envelope.value("data", json()) : json();
  }
  // A PvP match's end as the match server reports it; the answer's data.
  json PvpEnd(bool win) {
    const std::string path = "/api/user/server/endgame/pvp";
    const std::string body = json{{"user_id", account_}, {"win", win}, {"at", ++reports_}}.dump();
    auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false).value("data", json()) : json();
  }

  // The results the match server shows before its report is answered.
  json PvpPreview() {
    const std::string path = "/api/user/server/endgame-mock/pvp";
    const std::string body = json{{"user_id", account_}, {"at", ++reports_}}.dump();
    auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false).value("data", json()) : json();
  }

  json Stored() { return test_support::StoredPlayer(folder_ + "/backend.sqlite", account_); }
  void Store(const json& player) { ASSERT_TRUE(test_support::StorePlayer(folder_ + "/backend.sqlite", account_, player)); }
  std::string Sql(const std::string& sql) { return test_support::StoreQuery(folder_ + "/backend.sqlite", sql); }
  json Hunt() { return Stored()["event_data"]["treasure-hunt"]; }

  std::string folder_;
  std::atomic<int64_t> now_{kDuringEvents};
  int64_t reports_ = 0, logins_ = 0;
  http::SigningKeys phone_, server_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<httplib::Client> client_;
  std::string account_, token_;
};

TEST_F(LiveOpsHttpTest, ADealFromTheFourthOnIsRefusedBelowItsArena) {
  json player = Stored();
  json& content = player["daily_shop"]["content"];
  const json goldDeal = {{"reward", {{"type", 0}, {"amount", 100}}}, {"price", {{"gem", 1}}}, {"claimed", false}};
  while (content.size() < 5) content.push_back(goldDeal);
  player["highest_trophy"] = 299;  // arena 1 by the lobby's thresholds (0, 300, 600, ...)
  Store(player);
  const json before = Stored();
  EXPECT_TRUE(Act("/shop/daily-deals/collect", {{"shop_index", 3}}).is_null()) << "deal 3 opens at arena 2";
  EXPECT_EQ(Stored(), before) << "a locked deal changes nothing";
  ASSERT_FALSE(Act("/shop/daily-deals/collect", {{"shop_index", 2}}).is_null()) << "the first three are open";

  player = Stored();
  player["highest_trophy"] = 300;  // arena 2: deal 3 opens, deal 4 waits for arena 3
  Store(player);
  const int64_t gems = player["gem"];
  ASSERT_FALSE(Act("/shop/daily-deals/collect", {{"shop_index", 3}}).is_null());
  EXPECT_TRUE(Act("/shop/daily-deals/collect", {{"shop_index", 4}}).is_null());
  const json after = Stored();
  EXPECT_EQ(after["gem"], gems - 1);
  EXPECT_EQ(after["daily_shop"]["content"][4]["claimed"], false);
}

TEST_F(LiveOpsHttpTest, AGoldRushDoublesWonPvpGoldUntilItsThreshold) {
  // The shipped rush ("gold_rush", threshold 3) runs now.
  ASSERT_EQ(Stored()["event_data"]["gold_rush"]["user_threshold"], 0);
  EXPECT_EQ(PvpPreview()["win_result"]["gold"], 100) << "the match server's shown result agrees";
  EXPECT_EQ(Stored()["event_data"]["gold_rush"]["user_threshold"], 0) << "a preview counts nothing";
  EXPECT_EQ(PvpEnd(false)["gold"], 10) << "a loss is not doubled";
  for (int win = 1; win <= 3; ++win) {
    EXPECT_EQ(PvpEnd(true)["gold"], 100) << "win " << win;
    EXPECT_EQ(Stored()["event_data"]["gold_rush"]["user_threshold"], win);
  }
  const int64_t gold = Stored()["gold"];
  EXPECT_EQ(PvpPreview()["win_result"]["gold"], 50);
  EXPECT_EQ(PvpEnd(true)["gold"], 50) << "the threshold is reached";
  EXPECT_EQ(Stored()["gold"], gold + 50);
  EXPECT_EQ(Login()["event_data"]["gold_rush"]["user_threshold"], 3) << "the phone reads the progress";

  now_ = 1'799'000'000'000;  // the rush's end: it leaves the player, plain gold again
  EXPECT_EQ(PvpEnd(true)["gold"], 50);
  EXPECT_FALSE(Stored()["event_data"].contains("gold_rush"));
}

TEST_F(LiveOpsHttpTest, SpendingAndObtainingCardsAdvanceTheHuntsQuestsWhichStartAnewAt20Utc) {
  // Quests due at yesterday's 20:00 (the win quest done): the login starts them anew until today's.
  json player = Stored();
  player["event_data"]["treasure-hunt"]["quest_refresh_date"] = 1'798'848'000'000 - 4 * kHour;
  player["event_data"]["treasure-hunt"]["quests"][1]["amount"] = 3;
  // An archer at level 3 with copies for two steps (250 and 425 gold by the table).
  player["gold"] = 5000;
  player["units"]["unit_archer"] = {{"level", 3}, {"count", 100}};
  Store(player);
  Login();
  json hunt = Hunt();
  EXPECT_EQ(hunt["quest_refresh_date"], 1'798'848'000'000 + 20 * kHour);
  ASSERT_EQ(hunt["quests"][1]["type"], 4);
  EXPECT_EQ(hunt["quests"][1]["amount"], 0) << "the win quest starts anew";
  ASSERT_EQ(hunt["quests"][2]["type"], 46);  // spend 500 gold
  ASSERT_EQ(hunt["quests"][3]["type"], 32);  // obtain 10 cards (premium)

  ASSERT_FALSE(Act("/shop/daily-deals/collect", {{"shop_index", 0}}).is_null());  // 10 archers for 200 gold
  ASSERT_FALSE(Act("/card/unit/upgrade", {{"item_id", "unit_archer"}}).is_null());  // 250 gold
  EXPECT_TRUE(Act("/card/unit/upgrade", {{"item_id", "unit_nobody"}}).is_null());   // refused: counts nothing
  hunt = Hunt();
  EXPECT_EQ(hunt["quests"][2]["amount"], 450);
  EXPECT_EQ(hunt["quests"][3]["amount"], 10);
  EXPECT_TRUE(Act("/events/treasure-hunt/claim-quest", {{"quest_index", 2}}).is_null()) << "450 of 500";
  ASSERT_FALSE(Act("/card/unit/upgrade", {{"item_id", "unit_archer"}}).is_null());  // 425 gold
  const json claim = Act("/events/treasure-hunt/claim-quest", {{"quest_index", 2}});
  ASSERT_FALSE(claim.is_null());
  EXPECT_EQ(claim["soft_currency"], 6);  // 3 held + 3

  now_ = 1'798'848'000'000 + 20 * kHour - 1;
  ASSERT_FALSE(Act("/events/treasure-hunt/close-popup").is_null());
  EXPECT_EQ(Hunt()["quests"][2]["is_completed"], true) << "19:59:59 keeps them";
  now_ += 1;
  ASSERT_FALSE(Act("/events/treasure-hunt/close-popup").is_null());
  hunt = Hunt();
  EXPECT_EQ(hunt["quests"][2]["is_completed"], false);
  EXPECT_EQ(hunt["quests"][2]["amount"], 0);
  EXPECT_EQ(hunt["quests"][3]["amount"], 0);
  EXPECT_EQ(hunt["quest_refresh_date"], 1'798'848'000'000 + 44 * kHour);
}

TEST_F(LiveOpsHttpTest, TheThemedAdvertsTokensAreTakenOncePerRefreshPeriod) {
  const std::string route = "/events/thematic-liveops/roulette/ad-currency";
  const int64_t tokens = Stored()["event_data"]["winter_festival"].value("soft_currency", int64_t{0});
  ASSERT_FALSE(Act(route).is_null());
  EXPECT_TRUE(Act(route).is_null()) << "the same period";
  const json player = Stored();
  EXPECT_EQ(player["event_data"]["winter_festival"]["soft_currency"], tokens + 3);
  EXPECT_EQ(player["daily_reset_time"], 1'798'848'000'000 + 20 * kHour);

  now_ = 1'798'848'000'000 + 20 * kHour;  // the next period
  EXPECT_EQ(Login()["event_data"]["winter_festival"]["is_currency_ad_watched"], false);
  ASSERT_FALSE(Act(route).is_null());
  EXPECT_TRUE(Act(route).is_null());
  EXPECT_EQ(Stored()["event_data"]["winter_festival"]["soft_currency"], tokens + 6);
}

// The themed event's quests are the lobby's: the login lists them with the
// player's progress, the routes that make progress count it (spins on the
// roulette, matches played from their reports), and a claim pays the
// lobby's reward once its target is met, whatever the stored copy says.
TEST_F(LiveOpsHttpTest, TheThemedQuestsCountTheirRoutesProgressAndPayTheLobbysRewards) {
  std::ifstream in(test_support::SourcePath("data") + "/lobby/lobby_config.json");
  const json lobby = json::parse(in, nullptr, false);
  json definitions;
  for (const auto& e : lobby["events"])
    if (e["type"] == 5) definitions = e["quests"];
  auto lobbyQuest = [&](const std::string& id) {
    for (const auto& q : definitions)
      if (q["id"] == id) return q;
    return json();
  };
  const json spin = lobbyQuest("tq_spin"), match = lobbyQuest("tq_match");
  ASSERT_EQ(spin["type"], 62);
  ASSERT_EQ(match["type"], 59);
  auto stored = [&](const std::string& id) {
    const json player = Stored();
    for (const auto& q : player["event_data"]["winter_festival"]["quests"])
      if (q["id"] == id) return q;
    return json();
  };
  auto shown = [&](const json& login, const std::string& id) {
    for (const auto& q : login["event_data"]["winter_festival"]["quests"])
      if (q["id"] == id) return q;
    return json();
  };
  const json login = Login();
  EXPECT_EQ(shown(login, "tq_match")["required_amount"], match["required_amount"]);
  EXPECT_EQ(shown(login, "tq_match")["amount"], 0);
  // A forged copy of the reward in the stored state pays nothing more.
  json player = Stored();
  for (auto& q : player["event_data"]["winter_festival"]["quests"])
    if (q["id"] == "tq_spin") q["reward"] = {{"gold", 99'999}};
  Store(player);
  const int64_t target = spin["required_amount"];
  const int64_t before = stored("tq_spin")["amount"];
  ASSERT_LT(before, target);
  ASSERT_FALSE(Act("/events/thematic-liveops/roulette/spin", {{"spin_count", target - before - 1}}).is_null());
  EXPECT_EQ(stored("tq_spin")["amount"], target - 1);
  const json claim = {{"quest_id", "tq_spin"}, {"subquest_id", ""}};
  EXPECT_TRUE(Act("/events/thematic-liveops/quests/claim", claim).is_null()) << "one spin short";
  ASSERT_FALSE(Act("/events/thematic-liveops/roulette/spin", {{"spin_count", 1}}).is_null());
  const int64_t gold = Stored()["gold"];
  const json paid = Act("/events/thematic-liveops/quests/claim", claim);
  EXPECT_EQ(paid["rewards"]["gold"], spin["reward"]["gold"]);
  EXPECT_EQ(Stored()["gold"].get<int64_t>(), gold + spin["reward"]["gold"].get<int64_t>());
  EXPECT_TRUE(Act("/events/thematic-liveops/quests/claim", claim).is_null()) << "once";
  // Matches count from their reports, a loss too.
  const int64_t matches = match["required_amount"];
  for (int64_t i = 0; i < matches; ++i) PvpEnd(i % 2 == 0);
  EXPECT_EQ(stored("tq_match")["amount"], matches);
  const int64_t gems = Stored()["gem"];
  EXPECT_EQ(Act("/events/thematic-liveops/quests/claim", {{"quest_id", "tq_match"}, {"subquest_id", ""}})["rewards"],
            match["reward"]);
  EXPECT_EQ(Stored()["gem"].get<int64_t>(), gems + match["reward"]["gem"].get<int64_t>());
}

}  // namespace
}  // namespace backend::local
