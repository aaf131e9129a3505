// The local backend's game day and the player records it keeps, over real
// HTTP on loopback with its real SQLite file, the shipped lobby and starting
// player, on the backend's settable clock: the day turns at 20:00 UTC once,
// drawing new quests and deals from the player's own stored generator and
// telling the next turn; mail tokens are kept; a won match raises the mini
// tournament's score; event boards carry prize bands; a new player holds the
// beginner quests; an unknown player route is a 404.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/match_reports.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kMinute = 60'000, kHour = 60 * kMinute;
constexpr int64_t kJan2 = 1'798'848'000'000;  // 2027-01-02 00:00 UTC
constexpr int64_t kTurn = kJan2 + 20 * kHour;

class DayRoutesTest : public ::testing::Test {
 protected:
  // `questPool`: the daily quest pool's file (the shipped one when empty).
  explicit DayRoutesTest(const std::string& questPool = "") : folder_(test_support::TempFolder("day_routes")) {
    auto o = ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
    o.databasePath = folder_ + "/backend.sqlite";
    if (!questPool.empty()) o.dailyQuestPool = folder_ + "/" + questPool;
    o.accessTokenSeconds = 30 * 86'400;
    phone_ = o.phoneKeys;
    server_ = o.serverKeys;
    backend_ = std::make_unique<LocalBackend>(o);
    backend_->SetClock([this] { return now_.load(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", backend_->port());
    const std::string path = "/api/auth/account/sign-up/anonymous";
    auto r = client_->Post(path.c_str(), Signature(phone_, path, "{}"), "{}", "application/json");
    EXPECT_TRUE(r && r->status == 200);
    const json data = r ? json::parse(r->body, nullptr, false).value("data", json::object()) : json::object();
    account_ = data.value("id", "");
    token_ = data.value("access_token", "");
  }

  httplib::Headers Signature(const http::SigningKeys& keys, const std::string& path, const std::string& body) const {
    http::KeyGenerator signer;
    signer.SetKeys(keys);
    const auto& h = signer.GenerateHTTPKeys(path, body, now_);
    return {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}};
  }
  json Login() {
    const std::string body = json{{"user_id", account_}, {"login", ++logins_}}.dump();
    auto r = client_->Post("/api/login", {{"authorization", token_}}, body, "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false).value("data", json()) : json();
  }
  httplib::Result Post(const std::string& route, json body = json::object()) {
    body["user_id"] = account_;
    return client_->Post(("/api/user" + route).c_str(), {{"authorization", token_}}, body.dump(), "application/json");
  }
  // A player action's data; null for a refusal.
  json Act(const std::string& route, json body = json::object()) {
    auto r = Post(route, std::move(body));
    EXPECT_TRUE(r && r->status == 200) << route;
    const json envelope = r ? json::parse(r->body, nullptr, false) : json();
    return envelope.is_object() && !envelope.contains("message") ? envelope.value("data", json()) : json();
  }
  json Look(const std::string& target) {
    auto r = client_->Get(("/api/lobby" + target).c_str(), {{"authorization", token_}});
    EXPECT_TRUE(r && r->status == 200) << target;
    return r ? json::parse(r->body, nullptr, false).value("data", json()) : json();
  }
  json PvpEnd(bool win) {
    test_support::PvpReport report;
    report.userId = account_;
    report.win = win;
    report.at = ++reports_;
    const json data = test_support::ReportPvpMatch(backend_->port(), server_, report, now_);
    EXPECT_FALSE(data.is_null());
    return data;
  }

  std::string Sql(const std::string& sql, const std::string* bind = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open((folder_ + "/backend.sqlite").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      if (bind) sqlite3_bind_text(st, 1, bind->c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, bind ? 2 : 1, account_.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // The player as stored, read back from the file.
  json Stored() { return json::parse(Sql("SELECT player FROM accounts WHERE id=?"), nullptr, false); }
  void Store(const json& player) {
    const std::string text = player.dump();
    Sql("UPDATE accounts SET player=? WHERE id=?", &text);
  }

  std::string folder_;
  std::atomic<int64_t> now_{kTurn - kMinute};
  int64_t logins_ = 0, reports_ = 0;
  http::SigningKeys phone_, server_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<httplib::Client> client_;
  std::string account_, token_;
};

std::set<std::string> Descriptions(const json& quests) {
  std::set<std::string> out;
  for (const auto& q : quests) out.insert(q.value("description", ""));
  return out;
}

// The lobby's units the first arena opens, by rarity.
std::set<std::string> FirstArenaUnits(int rarity) {
  std::set<std::string> ids;
  std::ifstream in(test_support::SourcePath("data") + "/lobby/lobby_config.json");
  const json lobby = json::parse(in, nullptr, false);
  for (const auto& u : lobby["units"])
    if (u["rarity"] == rarity && u["arena"] == 0 && !u.value("excluded_from_chests", false)) ids.insert(u["id"]);
  return ids;
}

TEST_F(DayRoutesTest, TheDayTurnsAt20UtcOnceWithNewQuestsAndDealsAndTellsTheNextTurn) {
  const json first = Login();
  ASSERT_EQ(first["daily_shop"]["content"][0]["reward"]["card_id"], "unit_archer");
  ASSERT_FALSE(Act("/shop/daily-deals/collect", {{"shop_index", 0}}).is_null());

  // 19:59: the first day's quests and deals stand; the shop says when the day ends.
  json shop = Act("/sync/shop");
  EXPECT_EQ(shop["daily_shop_expire_date"], kTurn);
  EXPECT_EQ(shop["daily_shop"]["content"][0]["claimed"], true);
  EXPECT_EQ(Act("/sync/quests")["daily_quests"], first["daily_quests"]);

  // 20:00: one new day.
  now_ = kTurn;
  shop = Act("/sync/shop");
  EXPECT_EQ(shop["daily_shop_expire_date"], kTurn + 24 * kHour);
  EXPECT_EQ(shop["daily_shop_last_refresh_date"], 0) << "the day's advert refresh is offered again";
  const json& deal = shop["daily_shop"]["content"][0];
  EXPECT_EQ(deal["claimed"], false);
  EXPECT_NE(deal["reward"]["card_id"], "unit_archer") << "another card of the deal's rarity";
  EXPECT_TRUE(FirstArenaUnits(0).count(deal["reward"]["card_id"])) << deal;
  EXPECT_EQ(deal["price"], first["daily_shop"]["content"][0]["price"]);
  EXPECT_EQ(shop["daily_shop"]["content"][1], first["daily_shop"]["content"][1]) << "a chest deal stays";

  const json quests = Act("/sync/quests")["daily_quests"];
  ASSERT_EQ(quests.size(), first["daily_quests"].size());
  EXPECT_EQ(Descriptions(quests).size(), quests.size()) << "different quests";
  for (const auto& d : Descriptions(first["daily_quests"])) EXPECT_FALSE(Descriptions(quests).count(d)) << d;
  for (const auto& q : quests) EXPECT_EQ(q["amount"], 0);

  // Stored as answered, and drawn once: later looks that day find the same.
  EXPECT_EQ(Stored()["daily_shop"], shop["daily_shop"]);
  EXPECT_EQ(Stored()["daily_quests"], quests);
  now_ = kTurn + 3 * kHour;
  EXPECT_EQ(Act("/sync/shop"), shop);
  EXPECT_EQ(Act("/sync/quests")["daily_quests"], quests);
  const json again = Login();
  EXPECT_EQ(again["daily_shop"], shop["daily_shop"]);
  EXPECT_EQ(again["daily_quests"], quests);
}

// The pool the day's quests are drawn from is the file as it is at the turn:
// a changed file is read again (the backend keeps what it read while the
// file stays the same), and an unreadable one draws nothing new.
class DayRoutesPoolFileTest : public DayRoutesTest {
 protected:
  DayRoutesPoolFileTest() : DayRoutesTest("daily_quests.json") {}
  void WritePool(const std::string& text) {
    std::ofstream(folder_ + "/daily_quests.json", std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Pool(char name) {
    json pool = json::array();
    for (int i = 1; i <= 3; ++i)
      pool.push_back({{"type", 59}, {"description", std::string("Play ") + name + std::to_string(i)}, {"reward", 10},
                      {"required_amount", 1}, {"game_type", 0}, {"is_premium", false}});
    return pool.dump();
  }
};

TEST_F(DayRoutesPoolFileTest, TheDaysQuestsComeFromThePoolFileAsItIsAtTheTurn) {
  WritePool(Pool('A'));
  Login();
  now_ = kTurn;
  EXPECT_EQ(Descriptions(Act("/sync/quests")["daily_quests"]), (std::set<std::string>{"Play A1", "Play A2", "Play A3"}));
  WritePool(Pool('B'));  // the same size, written within the second of the last read
  now_ = kTurn + 24 * kHour;
  const json quests = Act("/sync/quests")["daily_quests"];
  EXPECT_EQ(Descriptions(quests), (std::set<std::string>{"Play B1", "Play B2", "Play B3"}));
  WritePool("[{\"type\": 59, ");
  now_ = kTurn + 48 * kHour;
  const json kept = Act("/sync/quests")["daily_quests"];
  EXPECT_EQ(Descriptions(kept), Descriptions(quests)) << "the day's quests start anew";
  for (const auto& q : kept) EXPECT_EQ(q["amount"], 0);
}

// The login rewards turn with the game day at 20:00 UTC, not at midnight:
// day 1 claimed late in a game day leaves day 2 closed past midnight and
// until the turn.
TEST_F(DayRoutesTest, TheLoginRewardsTurnWithTheGameDay) {
  struct Step {
    int64_t at;
    bool opened;  // the seven-day day 2 and the daily entry 1 claimable
  };
  const Step steps[] = {
      {kJan2 + 24 * kHour + 1'000, false},                // 00:00:01, the same game day
      {kJan2 + 24 * kHour + 19 * kHour + 59 * kMinute + 35'000, false},
      {kTurn + 24 * kHour + 1'000, true},                 // 20:00:01, the next
  };
  now_ = kJan2 + 23 * kHour + 59 * kMinute + 40'000;
  Login();
  ASSERT_FALSE(Act("/reward/seven-day-login/collect", {{"item_id", "1"}}).is_null());
  ASSERT_FALSE(Act("/reward/daily-login/collect", {{"item_index", 0}}).is_null());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    now_ = step.at;
    Login();
    EXPECT_EQ(!Act("/reward/seven-day-login/collect", {{"item_id", "2"}}).is_null(), step.opened);
    EXPECT_EQ(!Act("/reward/daily-login/collect", {{"item_index", 1}}).is_null(), step.opened);
  }
}

TEST_F(DayRoutesTest, TheLoginTurnsTheDayKeepsItsTimeAndTheStoredGeneratorFixesTheDraw) {
  EXPECT_EQ(Login()["last_login"], kTurn - kMinute) << "the phone's timers judge the turn by it";
  const json before = Stored();  // its generator's state as it stands at 19:59
  now_ = kTurn + kMinute;
  const json drawn = Login();
  EXPECT_EQ(drawn["last_login"], kTurn + kMinute);
  EXPECT_EQ(drawn["daily_shop_expire_date"], kTurn + 24 * kHour);
  EXPECT_NE(drawn["daily_quests"], before["daily_quests"]);
  EXPECT_NE(Stored()["local_menu"], before["local_menu"]) << "the generator moved on and was stored";
  // The same stored state draws the same day again.
  Store(before);
  const json redrawn = Login();
  EXPECT_EQ(redrawn["daily_quests"], drawn["daily_quests"]);
  EXPECT_EQ(redrawn["daily_shop"], drawn["daily_shop"]);
}

TEST_F(DayRoutesTest, TheAdvertsRefreshesDrawNewDealsAndQuestsForTheRestOfTheDay) {
  now_ = kJan2 + 10 * kHour;
  const json first = Login();
  const json deals = Act("/shop/daily-deals/refresh", {{"arena_update", false}});
  EXPECT_NE(deals["content"][0]["reward"]["card_id"], first["daily_shop"]["content"][0]["reward"]["card_id"]);
  EXPECT_EQ(Stored()["daily_shop"]["content"], deals["content"]);
  EXPECT_EQ(Stored()["daily_shop_last_refresh_date"], now_.load());

  const json refill = Act("/quests/daily/refresh");
  EXPECT_EQ(refill["next_daily_quest_ad_refresh_date"], kTurn);
  EXPECT_EQ(refill["quest"], refill["daily_quests"][0]);
  EXPECT_NE(Descriptions(refill["daily_quests"]), Descriptions(first["daily_quests"]));
  const json stored = Stored();
  EXPECT_EQ(stored["daily_quests"], refill["daily_quests"]);
  EXPECT_EQ(stored["daily_quest_refresh_used"], true);
  EXPECT_TRUE(Act("/shop/daily-deals/refresh", {{"arena_update", "yes"}}).is_null()) << "a flag of the wrong kind";
}

TEST_F(DayRoutesTest, AMailsTokensAreKept) {
  Login();
  json player = Stored();
  player["mails"].push_back({{"id", "tokens"}, {"type", 1}, {"rewards", {{{"type", 7}, {"amount", 12}}, {{"type", 0}, {"amount", 5}}}}});
  player["season_pass_token"] = 3;
  Store(player);
  const json grant = Act("/info/mails/collect", {{"mail_id", "tokens"}})["rewards"];
  EXPECT_EQ(grant["token"], 12);
  EXPECT_EQ(Stored()["season_pass_token"], 15);
  EXPECT_EQ(Login()["season_pass_token"], 15);
}

TEST_F(DayRoutesTest, AWonMatchRaisesTheMiniTournamentsScore) {
  now_ = kJan2 + 10 * kHour;  // the shipped "mini_first_frost" runs
  Login();
  ASSERT_EQ(Stored()["mini_tournament_data"]["id"], "mini_first_frost");
  const json won = PvpEnd(true);
  PvpEnd(false);
  EXPECT_EQ(Stored()["mini_tournament_data"]["score"], won["trophy"]) << "a loss leaves the score";
  const json board = Look("/tournament/get-mini-tournament?tournament_id=mini_first_frost");
  ASSERT_EQ(board["participants"].size(), 1u);
  EXPECT_EQ(board["participants"][0]["score"], won["trophy"]);
  now_ = 1'801'000'000'000;  // the tournament's end
  PvpEnd(true);
  EXPECT_EQ(Stored()["mini_tournament_data"]["score"], won["trophy"]) << "an ended tournament counts nothing";
}

TEST_F(DayRoutesTest, AnEventBoardTellsItsPrizeBands) {
  const json board = Look("/event/get-leaderboard?event_id=challenge");
  ASSERT_TRUE(board["rewards"].is_array());
  ASSERT_FALSE(board["rewards"].empty());
  for (const auto& band : board["rewards"]) {
    EXPECT_GE(band["rewardCount"].get<int>(), 1);
    ASSERT_TRUE(band["content"].is_array());
    EXPECT_FALSE(band["content"].empty());
  }
  EXPECT_EQ(board["rewards"][0]["rewardCount"], 1) << "the first place has its own band";
  EXPECT_TRUE(Look("/event/get-leaderboard?event_id=no_such_event")["rewards"].empty());
}

TEST_F(DayRoutesTest, ANewPlayerStartsWithTheBeginnerQuestsWhichAMatchAdvances) {
  const json quests = Login()["beginner_quests"];
  ASSERT_TRUE(quests.is_array());
  ASSERT_FALSE(quests.empty());
  for (const auto& q : quests) {
    EXPECT_EQ(q["is_completed"], false);
    EXPECT_EQ(q["amount"], 0);
    EXPECT_GT(q["required_amount"].get<int>(), 0);
  }
  EXPECT_TRUE(Act("/quests/beginner/claim", {{"index", 0}}).is_null()) << "not done yet";
  ASSERT_EQ(quests[0]["type"], 59);  // play a match
  ASSERT_EQ(quests[1]["type"], 0);   // defeat 50 enemies
  PvpEnd(true);                      // 60 enemies defeated
  const json stored = Stored()["beginner_quests"];
  EXPECT_EQ(stored[0]["amount"], 1);
  EXPECT_EQ(stored[1]["amount"], 50) << "up to what the quest asks";
  const int64_t gold = Stored()["gold"];
  ASSERT_FALSE(Act("/quests/beginner/claim", {{"index", 0}}).is_null());
  EXPECT_EQ(Stored()["gold"], gold + quests[0]["reward"]["gold"].get<int64_t>());
}

TEST_F(DayRoutesTest, AnUnknownPlayerRouteIsNotFoundAndChangesNothing) {
  Login();
  const json before = Stored();
  auto r = Post("/no/such/route", {{"gold", 99999}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  const json envelope = json::parse(r->body, nullptr, false);
  EXPECT_EQ(envelope["success"], false);
  EXPECT_TRUE(envelope["message"].is_string());
  EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace backend::local
