// The local backend under hostile requests, over real HTTP on loopback with
// its real SQLite file: bodies out of kind, range, depth or size are refused
// with nothing stored, credentials are checked before a body is read, signed
// requests age out and apply once, and a write SQLite refuses is answered as
// an error.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "platform/base/base64.h"
#include "platform/base/sha256.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/http/raw_connection.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kStart = 1'800'000'000'000;

// A second connection to the backend's store: reads it as a peer would, and
// can hold its write lock.
class Peer {
 public:
  explicit Peer(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~Peer() { sqlite3_close(db_); }
  bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  // The first column of the first row, empty when there is none.
  std::string One(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class LocalBackendTest : public ::testing::Test {
 protected:
  explicit LocalBackendTest(int busyTimeoutMs = 5000, RequestBounds bounds = {})
      : folder_(test_support::TempFolder("local_backend")) {
    auto settings = test_support::TestBackendSettings();
    auto o = ProgramOptions(settings, test_support::SourcePath("data"));
    o.databasePath = folder_ + "/backend.sqlite";
    o.busyTimeoutMs = busyTimeoutMs;
    o.requestBounds = bounds;
    phone_ = o.phoneKeys;
    server_ = o.serverKeys;
    options_ = o;
    Restart();
  }
  // A new backend on the same store, as after a crash: nothing of the last
  // one's memory is left.
  void Restart() {
    client_.reset();
    backend_.reset();
    backend_ = std::make_unique<LocalBackend>(options_);
    backend_->SetClock([this] { return now_.load(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", backend_->port());
  }

  // The three headers of a request signed with `keys` at `dateMs`.
  static httplib::Headers Signature(const http::SigningKeys& keys, const std::string& path, const std::string& body,
                                    int64_t dateMs) {
    http::KeyGenerator signer;
    signer.SetKeys(keys);
    const auto& h = signer.GenerateHTTPKeys(path, body, dateMs);
    return {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}};
  }
  httplib::Result SignedPost(const http::SigningKeys& keys, const std::string& path, const std::string& body,
                             int64_t dateMs) {
    return client_->Post(path.c_str(), Signature(keys, path, body, dateMs), body, "application/json");
  }
  // A match server's report in game session `session`, signed at the clock.
  httplib::Result SessionPost(const std::string& path, const std::string& body, const std::string& session) {
    auto headers = Signature(server_, path, body, now_);
    headers.emplace("game-session-id", session);
    return client_->Post(path.c_str(), headers, body, "application/json");
  }
  httplib::Result TokenPost(const std::string& path, const std::string& body, const std::string& token) {
    return client_->Post(path.c_str(), {{"authorization", token}}, body, "application/json");
  }
  // A player action of `account` ("/api/user" + route): its data, null for a refusal.
  json ActAs(const std::string& account, const std::string& token, const std::string& route, json body) {
    body["user_id"] = account;
    auto r = TokenPost("/api/user" + route, body.dump(), token);
    EXPECT_TRUE(r && r->status == 200) << route;
    const json answer = r ? json::parse(r->body, nullptr, false) : json();
    return answer.contains("data") ? answer["data"] : json();
  }
  // A new anonymous account: its id and access token. Each sign-up is signed
  // a millisecond later, so that none repeats another's bytes.
  std::pair<std::string, std::string> SignUp() {
    auto r = SignedPost(phone_, "/api/auth/account/sign-up/anonymous", "{}", now_ + signUps_++);
    EXPECT_TRUE(r && r->status == 200);
    const json data = r ? json::parse(r->body, nullptr, false).value("data", json::object()) : json::object();
    return {data.value("id", ""), data.value("access_token", "")};
  }
  // The account's stored player record, as a peer reads the store.
  json Stored(const std::string& account) {
    Peer peer(folder_ + "/backend.sqlite");
    return json::parse(peer.One("SELECT player FROM accounts WHERE id='" + account + "'"), nullptr, false);
  }
  // Makes the stored record the full snapshot (as the phone's login does).
  void Login(const std::string& token) {
    auto r = TokenPost("/api/login", "{}", token);
    ASSERT_TRUE(r && r->status == 200);
  }

  std::string folder_;
  LocalBackendOptions options_;
  std::atomic<int64_t> now_{kStart};
  int64_t signUps_ = 0;
  http::SigningKeys phone_, server_;
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<httplib::Client> client_;
};

// Sends `request` on a new connection and reads until the first answer's
// head has arrived or the backend closes (bounded by a receive time-out).
std::string RawExchange(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buf[4096];
    ssize_t n = 0;
    while (answer.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, n);
  }
  close(fd);
  return answer;
}

using test_support::RawConnection;

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }
std::string Nulls(int n) {
  std::string s = "null";
  for (int i = 1; i < n; ++i) s += ",null";
  return s;
}

TEST_F(LocalBackendTest, APlayerUpdateReadsEachFieldByKindAndRangeAndStoresNothingElse) {
  const auto [account, token] = SignUp();
  Login(token);
  const json before = Stored(account);
  ASSERT_TRUE(before.is_object());
  struct Case {
    const char* name;
    std::string body;
    int status;  // 200: refused in the envelope
  };
  const std::vector<Case> refused = {
      {"decks nested 100,000 deep", R"({"decks":)" + Nested(100000) + "}", 413},
      {"decks nested 30,000 deep", R"({"decks":)" + Nested(30000) + "}", 400},
      {"a deck's hero 30,000 deep", R"({"decks":[{"hero":)" + Nested(30000) + "}]}", 400},
      {"a 300 KB avatar", R"({"avatar_index":")" + std::string(300u << 10, 'x') + R"("})", 413},
      {"an object for a number", R"({"avatar_index":{"a":1}})", 200},
      {"a number out of range", R"({"avatar_index":4294967296})", 200},
      {"a fraction", R"({"selected_deck":1.5})", 200},
      {"a deck that is text", R"({"decks":["deck"]})", 200},
      {"a unit that is a number", R"({"decks":[{"hero":"h","units":[7]}]})", 200},
      {"too many decks", R"({"decks":[)" + Nulls(50) + "]}", 200},
      {"emojis that are objects", R"({"emoji_deck":[{}]})", 200},
      {"a long unit id", R"({"decks":[{"units":[")" + std::string(300, 'u') + R"("]}]})", 200},
      {"not JSON", R"({"avatar_index":)", 400},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = TokenPost("/api/user/update", c.body, token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    if (c.status == 200) {
      const json envelope = json::parse(r->body, nullptr, false);
      EXPECT_EQ(envelope.value("success", true), false) << r->body;
      EXPECT_FALSE(envelope.value("message", "").empty()) << r->body;
    }
    EXPECT_EQ(Stored(account), before);
  }
  // What the phone sends is stored as sent.
  const json deck = {{"hero", "hero_knight"}, {"units", {"unit_archer", nullptr, "unit_mage", nullptr, nullptr}}};
  const json sent = {{"id", account}, {"version_object", {{"version", "1"}}}, {"selected_deck", 1},
                     {"decks", {deck, deck, nullptr}}, {"avatar_index", 3}, {"emoji_deck", {1, 2, nullptr}}};
  auto r = TokenPost("/api/user/update", sent.dump(), token);
  ASSERT_TRUE(r && r->status == 200);
  EXPECT_EQ(json::parse(r->body).value("success", false), true) << r->body;
  const json after = Stored(account);
  EXPECT_EQ(after["decks"], sent["decks"]);
  EXPECT_EQ(after["selected_deck"], 1);
  EXPECT_EQ(after["avatar_index"], 3);
  EXPECT_EQ(after["emoji_deck"], sent["emoji_deck"]);
}

TEST_F(LocalBackendTest, CredentialsAndSizeAreCheckedBeforeABodyIsReadAndTheLogStaysBounded) {
  const auto [account, token] = SignUp();
  const std::string pvp = "/api/user/server/endgame/pvp";
  struct Case {
    const char* name;
    std::string path;
    httplib::Headers headers;
    size_t declared;  // the body's declared size, never sent
    int status;
  };
  const std::vector<Case> cases = {
      {"no token", "/api/user/update", {}, 10u << 20, 401},
      {"a forged token", "/api/user/update", {{"authorization", token + "x"}}, 100u << 20, 401},
      {"a token and a 5 MB body", "/api/user/update", {{"authorization", token}}, 5u << 20, 413},
      {"an unsigned event record", "/api/log", {}, 400u << 10, 401},
      {"a stale event record", "/api/log", Signature(phone_, "/api/log", "", now_ - 3'600'000), 400u << 10, 401},
      {"a server route with the phone's key", pvp, Signature(phone_, pvp, "", now_), 400u << 10, 401},
      {"a server route with 1 MB", pvp, Signature(server_, pvp, "", now_), 1u << 20, 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer comes from the headers alone: the body is never sent.
    std::string head = "POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    for (const auto& [k, v] : c.headers) head += k + ": " + v + "\r\n";
    head += "Content-Length: " + std::to_string(c.declared) + "\r\n\r\n";
    const std::string answer = RawExchange(backend_->port(), head);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status))) << answer;
    EXPECT_TRUE(backend_->RequestLog().back().body.empty());
  }
  // Waiting for "100 Continue" hears the refusal instead.
  const std::string expect = RawExchange(backend_->port(),
                                         "POST /api/user/update HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                         "Expect: 100-continue\r\nContent-Length: 10485760\r\n\r\n");
  EXPECT_TRUE(expect.starts_with("HTTP/1.1 401")) << expect;
  // A signed body with a wrong signature is read (within its limit) but not kept.
  auto headers = Signature(phone_, "/api/log", "{}", now_);
  auto r = client_->Post("/api/log", headers, std::string(1000, ' ') + "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_TRUE(backend_->RequestLog().back().body.empty());

  // 150 accepted 60 KB bodies: the log keeps the latest within its bound.
  const std::string body = R"({"pad":")" + std::string(60000, 'p') + R"("})";
  for (int i = 0; i < 150; ++i) ASSERT_EQ(TokenPost("/api/matchmaking/matches/active", body, token)->status, 200);
  size_t kept = 0;
  for (const auto& entry : backend_->RequestLog()) kept += entry.body.size();
  EXPECT_LE(kept, 8u << 20);
  EXPECT_EQ(backend_->RequestLog().back().body, body);
}

// Tokens signed with the backend's own secret whose claims name no account
// (as a leaked secret or an old format would make them): 401, never 500.
TEST_F(LocalBackendTest, ASignedTokenWhoseSubjectIsNoTextIsUnauthorized) {
  const auto [account, token] = SignUp();
  const std::string secret = Peer(folder_ + "/backend.sqlite").One("SELECT value FROM meta WHERE key='token_secret'");
  ASSERT_FALSE(secret.empty());
  auto base64Url = [](const std::string& text) {
    std::string out = platform::Base64Encode({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=') out.pop_back();
    return out;
  };
  auto signedToken = [&](const json& claims) {
    const std::string head = token.substr(0, token.find('.')) + "." + base64Url(claims.dump());
    return head + "." + base64Url(platform::base::HmacSha256(secret).SignHex(head));
  };
  const int64_t exp = now_ / 1000 + 3600;
  ASSERT_EQ(TokenPost("/api/login", "{}", signedToken({{"sub", account}, {"exp", exp}}))->status, 200)
      << "the forged token is made as the backend makes its own";
  for (const json& sub : {json(12345), json(-1), json(1.5), json(true), json(nullptr), json::array({account}),
                          json{{"id", account}}, json("")}) {
    SCOPED_TRACE(sub.dump());
    for (const char* path : {"/api/login", "/api/user/update"}) {
      auto r = TokenPost(path, "{}", signedToken({{"sub", sub}, {"exp", exp}}));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 401) << path << ": " << r->body;
    }
  }
  EXPECT_EQ(TokenPost("/api/login", "{}", signedToken({{"exp", exp}}))->status, 401) << "no subject";
}

TEST_F(LocalBackendTest, AMatchReportAdvancesTheQuestsItMeasuresUpToTheirTargets) {
  const auto [account, token] = SignUp();
  Login(token);
  // The fixture's daily quests: kill 100 monsters, summon 30 units, win 2 matches.
  const json before = Stored(account);
  ASSERT_EQ(before["daily_quests"][0]["type"], 0);
  ASSERT_EQ(before["daily_quests"][1]["type"], 12);
  ASSERT_EQ(before["daily_quests"][2]["type"], 4);
  const std::string path = "/api/user/server/endgame/pvp";
  const json quests = {{"mobKillCount", 40}, {"totalSummonCount", 45}, {"mergeCount", 3},
                       {"factionSummonCounts", {{"faction_ember", 5}}}};
  const std::string body = json{{"user_id", account}, {"win", true}, {"quest_data", quests}}.dump();
  auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
  ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
  const json after = Stored(account);
  EXPECT_EQ(after["daily_quests"][0]["amount"], 40);
  EXPECT_EQ(after["daily_quests"][1]["amount"], 30);  // held at its target
  EXPECT_EQ(after["daily_quests"][2]["amount"], 1);
  // A report without quest values leaves them.
  now_ += 1000;
  const std::string bare = json{{"user_id", account}, {"win", false}, {"quest_data", "garbage"}}.dump();
  r = client_->Post(path.c_str(), Signature(server_, path, bare, now_), bare, "application/json");
  ASSERT_TRUE(r && r->status == 200);
  EXPECT_EQ(Stored(account)["daily_quests"], after["daily_quests"]);
}

// A PvP report writes the profile's statistics the profile screen and the
// onboarding missions read.
TEST_F(LocalBackendTest, PvpReportsKeepTheProfilesVictoriesDefeatsAndWinRate) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string path = "/api/user/server/endgame/pvp";
  const struct {
    bool win;
    int victories, defeats, winrate;
  } kMatches[] = {{true, 1, 0, 100}, {false, 1, 1, 50}, {true, 2, 1, 66}};
  for (const auto& m : kMatches) {
    now_ += 1000;
    const std::string body = json{{"user_id", account}, {"win", m.win}, {"quest_data", json::object()}}.dump();
    auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
    const json stored = Stored(account);
    const json& profile = stored["profile"];
    EXPECT_EQ(profile.value("victories", -1), m.victories);
    EXPECT_EQ(profile.value("defeats", -1), m.defeats);
    EXPECT_EQ(profile.value("winrate", -1), m.winrate);
    EXPECT_EQ(profile.value("maximum_trophies", -1), stored.value("highest_trophy", -2));
  }
}

// A co-op report pays the keys of the waves finished (the lobby's wave
// table, as the battle sums them) and the gold of the wave's reward row,
// records the wave, and counts for the quests; a resend pays nothing more.
TEST_F(LocalBackendTest, ACoopReportPaysTheWavesKeysAndGoldOnceAndCountsForTheQuests) {
  std::ifstream in(test_support::SourcePath("data") + "/lobby/lobby_config.json");
  const json lobby = json::parse(in, nullptr, false);
  const json& waves = lobby["spawner"]["coop_data"];
  const json& golds = lobby["resources"]["coop_endgame_rewards"];
  ASSERT_EQ(waves.size(), 10u);
  auto keysOf = [&](int wave) {
    int keys = 0;
    for (int w = 0; w < wave; ++w) keys += waves[static_cast<size_t>(w)]["key_count"].get<int>();
    return keys;
  };
  const auto [account, token] = SignUp();
  Login(token);
  // Quests of the kinds a co-op match measures: a wave reached, a match played, kills.
  const json quests = json::array({
      {{"type", 5}, {"description", "Reach wave 10 in co-op"}, {"required_amount", 10}, {"game_type", 1},
       {"reward", 60}, {"is_completed", false}, {"amount", 0}},
      {{"type", 59}, {"description", "Play 3 matches"}, {"required_amount", 3}, {"reward", 20},
       {"is_completed", false}, {"amount", 0}},
      {{"type", 0}, {"enemy_type", 0}, {"description", "Kill 100 monsters"}, {"required_amount", 100},
       {"reward", 20}, {"is_completed", false}, {"amount", 0}}});
  ASSERT_TRUE(Peer(folder_ + "/backend.sqlite")
                  .Exec("UPDATE accounts SET player=json_set(player, '$.daily_quests', json('" + quests.dump() +
                        "')) WHERE id='" + account + "'"));
  const std::string path = "/api/user/server/endgame/coop";
  // Each report is a match of its own game session.
  int match = 0;
  auto report = [&](int wave, bool afk) {
    now_ += 1000;
    const std::string body = json{{"user_id", account}, {"wave_number", wave}, {"is_afk", afk}, {"final_boss_hp", 0},
                                  {"quest_data", {{"mobKillCount", 30}}}}.dump();
    auto r = SessionPost(path, body, "coop-" + std::to_string(++match));
    EXPECT_TRUE(r && r->status == 200);
    return std::pair{body, r ? json::parse(r->body, nullptr, false) : json()};
  };
  const struct {
    int wave;
    bool afk;
    int key, gold, recorded;
  } kCases[] = {
      {3, false, keysOf(3), golds[2]["gold"].get<int>(), 3},
      {0, false, 0, 0, 0},
      // The last wave's final boss beaten: every wave's keys.
      {10, false, keysOf(10), golds[9]["gold"].get<int>(), 10},
      {6, true, 0, 0, -1},
      // A wave beyond the table is the table's last.
      {99, false, keysOf(10), golds[9]["gold"].get<int>(), 10},
  };
  json results = json::array();
  int bestWave = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE("wave " + std::to_string(c.wave) + (c.afk ? " away" : ""));
    const json before = Stored(account);
    const auto [body, answer] = report(c.wave, c.afk);
    ASSERT_TRUE(answer.value("success", false)) << answer;
    EXPECT_EQ(answer["data"].value("key", -1), c.key);
    const json after = Stored(account);
    EXPECT_EQ(after["coop_key"].get<int>(), before["coop_key"].get<int>() + c.key);
    EXPECT_EQ(after["gold"].get<int>(), before["gold"].get<int>() + c.gold);
    if (c.recorded >= 0) {
      results.push_back(c.recorded);
      bestWave = std::max(bestWave, c.recorded);
    }
    EXPECT_EQ(after["coop_results"], results);
    EXPECT_EQ(after["profile"]["best_wave"], bestWave);
    // The same report again is the same match.
    now_ += 500;
    auto again = SessionPost(path, body, "coop-" + std::to_string(match));
    ASSERT_TRUE(again && again->status == 200);
    EXPECT_EQ(Stored(account)["coop_key"], after["coop_key"]);
    EXPECT_EQ(Stored(account)["coop_results"], results);
  }
  // Three matches played (the away one not) reach the wave quest's and the play quest's targets.
  const json daily = Stored(account)["daily_quests"];
  EXPECT_EQ(daily[0]["amount"], 10);
  EXPECT_EQ(daily[1]["amount"], 3);
  EXPECT_EQ(daily[2]["amount"], 100);
}

// An event match (a challenge, the random deck) counts for the quests as
// any match does.
TEST_F(LocalBackendTest, AnEventMatchReportAdvancesTheQuests) {
  const auto [account, token] = SignUp();
  Login(token);
  // The fixture's first daily quest kills 100 monsters; it plays "challenge".
  ASSERT_EQ(Stored(account)["daily_quests"][0]["type"], 0);
  const std::string path = "/api/user/server/event/update-record";
  const std::string body = json{{"user_id", account}, {"event_id", "challenge"}, {"is_win", true}, {"game_score", 3},
                                {"quest_data", {{"mobKillCount", 25}}}}.dump();
  auto r = SessionPost(path, body, "challenge-1");
  ASSERT_TRUE(r && r->status == 200);
  ASSERT_TRUE(json::parse(r->body, nullptr, false).value("success", false)) << r->body;
  EXPECT_EQ(Stored(account)["daily_quests"][0]["amount"], 25);
  // Resent, it is the same match.
  now_ += 500;
  r = SessionPost(path, body, "challenge-1");
  ASSERT_TRUE(r && r->status == 200);
  EXPECT_EQ(Stored(account)["daily_quests"][0]["amount"], 25);
}

// The match server's user data for an event match: only a run in play
// gives one (the run's deck at the event's card level); the fixture plays
// "challenge", has finished "valentines_challenge" and waits in the random deck.
// Whether a daily quest needs the premium pass is the stored quest's own
// "is_premium" (the fixture's third quest), never the body's flag.
TEST_F(LocalBackendTest, APremiumQuestIsCollectedOnlyWithThePassWhateverTheBodySays) {
  const auto [account, token] = SignUp();
  Login(token);
  const json before = Stored(account);
  ASSERT_EQ(before["daily_quests"][2]["is_premium"], true);
  ASSERT_EQ(before["daily_quests"][1]["is_premium"], false);
  ASSERT_NE(before.value("is_premium", false), true);
  const int64_t tokens = before.value("season_pass_token", int64_t{0});
  auto post = [&](const std::string& route, const json& body) {
    auto r = TokenPost("/api/user/quests/" + route, body.dump(), token);
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false) : json();
  };
  post("progress", {{"quest_type", "daily"}, {"quests", {{{"index", 2}, {"value", 2}}, {{"index", 1}, {"value", 30}}}}});
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    const json answer = post("collect", {{"quest_type", "daily"}, {"quest_index", 2}, {"is_premium_quest", flag}});
    EXPECT_EQ(answer.value("success", true), false) << answer.dump();
    EXPECT_EQ(Stored(account).value("season_pass_token", int64_t{0}), tokens);
    EXPECT_EQ(Stored(account)["daily_quests"][2]["is_completed"], false);
  }
  // A free quest is the free quest's, whatever the flag.
  json answer = post("collect", {{"quest_type", "daily"}, {"quest_index", 1}, {"is_premium_quest", true}});
  EXPECT_EQ(answer.value("success", false), true) << answer.dump();
  const int64_t withFree = tokens + before["daily_quests"][1].value("reward", int64_t{0});
  EXPECT_EQ(Stored(account).value("season_pass_token", int64_t{0}), withFree);
  // With the pass the premium quest is collected once.
  ASSERT_TRUE(Peer(folder_ + "/backend.sqlite")
                  .Exec("UPDATE accounts SET player=json_set(player, '$.is_premium', json('true')) WHERE id='" +
                        account + "'"));
  answer = post("collect", {{"quest_type", "daily"}, {"quest_index", 2}, {"is_premium_quest", false}});
  EXPECT_EQ(answer.value("success", false), true) << answer.dump();
  EXPECT_EQ(Stored(account).value("season_pass_token", int64_t{0}), withFree + before["daily_quests"][2].value("reward", int64_t{0}));
}

TEST_F(LocalBackendTest, AnEventMatchsUserDataNeedsTheRunInPlay) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string path = "/api/user/match/userdata";
  auto ask = [&](const std::string& eventId) {
    now_ += 1000;
    const std::string body = json{{"user_id", account}, {"event_id", eventId}}.dump();
    auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
    return r ? json::parse(r->body, nullptr, false) : json();
  };
  const json normal = ask("");
  ASSERT_TRUE(normal.value("success", false)) << normal;
  const json challenge = ask("challenge");
  ASSERT_TRUE(challenge.value("success", false)) << challenge;
  EXPECT_EQ(challenge["data"]["deck"]["units"][0], json({{"id", "unit_fire_dragon"}, {"level", 9}}));
  EXPECT_NE(challenge["data"]["deck"], normal["data"]["deck"]);
  for (const char* refused : {"valentines_challenge", "random_kravo", "no_such_event"}) {
    const json answer = ask(refused);
    EXPECT_FALSE(answer.value("success", true)) << refused << ": " << answer;
    EXPECT_EQ(answer.value("message", ""), "no_event_run_in_play") << refused;
  }
}

// The match server's user data carries the player's own arena (counted from 0
// by the lobby's trophy thresholds), the profile's win rate and the bot deck
// met last: the bot's deck choice reads them to keep the strong-player decks
// for strong players.
TEST_F(LocalBackendTest, TheMatchUserDataCarriesTheArenaTheWinRateAndTheLastBotDeck) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string path = "/api/user/match/userdata";
  struct Case {
    int trophy, winrate;
    const char* lastBotDeck;
    int arena;
  };
  for (const Case c : {Case{0, 0, "", 0}, Case{299, 95, "Forest Scout", 0}, Case{300, 40, "", 1},
                       Case{800, 40, "Gnome Shuffle", 2}, Case{6000, 91, "League 1_90", 11}}) {
    SCOPED_TRACE(c.trophy);
    ASSERT_TRUE(Peer(folder_ + "/backend.sqlite")
                    .Exec("UPDATE accounts SET player=json_set(player, '$.trophy', " + std::to_string(c.trophy) +
                          ", '$.profile.winrate', " + std::to_string(c.winrate) + ", '$.last_bot_deck', '" +
                          c.lastBotDeck + "') WHERE id='" + account + "'"));
    now_ += 1000;
    const std::string body = json{{"user_id", account}}.dump();
    auto r = client_->Post(path.c_str(), Signature(server_, path, body, now_), body, "application/json");
    ASSERT_TRUE(r);
    const json answer = json::parse(r->body, nullptr, false);
    ASSERT_TRUE(answer.value("success", false)) << answer;
    const json& data = answer["data"];
    EXPECT_EQ(data.value("trophy", -1), c.trophy);
    EXPECT_EQ(data.value("arena_index", -1), c.arena);
    EXPECT_EQ(data.value("winrate", -1), c.winrate);
    if (*c.lastBotDeck) EXPECT_EQ(data.value("last_bot_deck", json()), c.lastBotDeck);
    else EXPECT_FALSE(data.contains("last_bot_deck")) << data;
  }
}

// The lobby's running mini tournament takes each player at login; its
// board then lists them, the caller marked as the player.
TEST_F(LocalBackendTest, ALoginEntersThePlayerIntoTheRunningMiniTournament) {
  const auto [first, firstToken] = SignUp();
  const auto [second, secondToken] = SignUp();
  Login(firstToken);
  Login(secondToken);
  const json data = Stored(first)["mini_tournament_data"];
  EXPECT_EQ(data.value("id", json()), "mini_first_frost") << data;
  EXPECT_EQ(data.value("expire_date", json()), 1'801'000'000'000);
  auto r = client_->Get("/api/lobby/tournament/get-mini-tournament?tournament_id=mini_first_frost",
                        {{"authorization", secondToken}});
  ASSERT_TRUE(r && r->status == 200);
  const json board = json::parse(r->body, nullptr, false).value("data", json::object());
  ASSERT_EQ(board.value("participants", json::array()).size(), 2u) << board;
  std::set<std::string> ids;
  for (const auto& p : board["participants"]) {
    ids.insert(p.value("id", ""));
    EXPECT_EQ(p.value("is_player", false), p.value("id", "") == second) << p;
  }
  EXPECT_EQ(ids, (std::set<std::string>{first, second}));
  EXPECT_EQ(board["rewards"].size(), 2u);
  // A later login keeps the entry (and its score).
  now_ += 60'000;
  Login(firstToken);
  EXPECT_EQ(Stored(first)["mini_tournament_data"], data);
}

TEST_F(LocalBackendTest, SignedRequestsAgeOutAndASignedWriteAppliesOnce) {
  const auto [account, token] = SignUp();
  Login(token);
  const int64_t trophies = Stored(account).value("trophy", int64_t{0});
  const std::string path = "/api/user/server/endgame/pvp";
  const std::string body = json{{"user_id", account}, {"win", true}}.dump();
  const auto headers = Signature(server_, path, body, now_);
  auto send = [&] { return client_->Post(path.c_str(), headers, body, "application/json"); };
  auto first = send();
  ASSERT_TRUE(first && first->status == 200) << (first ? first->body : "");
  EXPECT_EQ(Stored(account)["trophy"], trophies + 30);

  // The same signed bytes later: the first answer while remembered, then
  // refused for their date; never applied again.
  for (const int64_t later : {int64_t{61'000}, int64_t{299'000}, int64_t{301'000}, int64_t{86'400'000}}) {
    SCOPED_TRACE(later);
    now_ = kStart + later;
    auto again = send();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, later < 300'000 ? 200 : 401);
    if (later < 300'000) {
      EXPECT_EQ(again->body, first->body);
    }
    EXPECT_EQ(Stored(account)["trophy"], trophies + 30);
  }
  // A sign-up's answer holds credentials: its bytes again are refused.
  now_ = kStart;
  const auto signUp = Signature(phone_, "/api/auth/account/sign-up/anonymous", "{}", kStart - 1);
  EXPECT_EQ(client_->Post("/api/auth/account/sign-up/anonymous", signUp, "{}", "application/json")->status, 200);
  EXPECT_EQ(client_->Post("/api/auth/account/sign-up/anonymous", signUp, "{}", "application/json")->status, 409);
  // The phone's nonce keeps two sign-ups' bytes apart; it is a short text.
  for (const char* body : {R"({"nonce":"a1"})", R"({"nonce":"a2"})", R"({"nonce":5})"}) {
    SCOPED_TRACE(body);
    auto r = SignedPost(phone_, "/api/auth/account/sign-up/anonymous", body, kStart - 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, std::string(body).find('5') == std::string::npos ? 200 : 400);
  }
  // A sign-up dated 30 days ago or an hour ahead, or dated in no known form.
  for (const int64_t date : {kStart - int64_t{30} * 86'400'000, kStart + 3'600'000}) {
    auto r = SignedPost(phone_, "/api/auth/account/sign-up/anonymous", "{}", date);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
  }
  auto bad = Signature(phone_, "/api/auth/account/sign-up/anonymous", "{}", kStart);
  for (auto& [k, v] : bad) {
    if (k == "req-date") v = "1.8e12";
  }
  EXPECT_EQ(client_->Post("/api/auth/account/sign-up/anonymous", bad, "{}", "application/json")->status, 401);
  // A report signed anew past the resend minute is a new write.
  now_ = kStart + 61'000;
  auto fresh = SignedPost(server_, path, body, now_);
  ASSERT_TRUE(fresh && fresh->status == 200);
  EXPECT_EQ(Stored(account)["trophy"], trophies + 60);
}

// The remembered signatures are kept in the store with the write they came
// with: a backend started again on the same store (as after kill -9) still
// answers the same signed bytes with the first answer and applies nothing.
TEST_F(LocalBackendTest, ASignedReportIsAppliedOnceAcrossARestart) {
  const auto [account, token] = SignUp();
  Login(token);
  const int64_t trophies = Stored(account).value("trophy", int64_t{0});
  const std::string path = "/api/user/server/endgame/pvp";
  const std::string body = json{{"user_id", account}, {"win", true}}.dump();
  const auto headers = Signature(server_, path, body, now_);
  auto first = client_->Post(path.c_str(), headers, body, "application/json");
  ASSERT_TRUE(first && first->status == 200) << (first ? first->body : "");
  ASSERT_EQ(Stored(account)["trophy"], trophies + 30);
  for (const int64_t later : {int64_t{120'000}, int64_t{299'000}}) {
    SCOPED_TRACE(later);
    Restart();
    now_ = kStart + later;  // past the resend minute, within the window
    auto again = client_->Post(path.c_str(), headers, body, "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(Stored(account)["trophy"], trophies + 30);
  }
  // A sign-up's bytes again after a restart are refused, not a second account.
  const auto signUp = Signature(phone_, "/api/auth/account/sign-up/anonymous", "{}", now_ - 7);
  ASSERT_EQ(client_->Post("/api/auth/account/sign-up/anonymous", signUp, "{}", "application/json")->status, 200);
  Restart();
  EXPECT_EQ(client_->Post("/api/auth/account/sign-up/anonymous", signUp, "{}", "application/json")->status, 409);
  // Past the window the remembered signatures leave the store.
  now_ = kStart + 400'000;
  SignUp();
  EXPECT_EQ(Peer(folder_ + "/backend.sqlite").One("SELECT count(*) FROM signed_writes WHERE date < " +
                                                  std::to_string(now_ - 300'000)),
            "0");
}

// The phone's login after a match repeats the bytes of its login before the
// match; within the resend minute it must still show what the match changed,
// while a resent report of the session, re-signed after a login, is still
// applied once.
TEST_F(LocalBackendTest, ALoginAfterAMatchShowsTheMatchEvenWithTheSameBytes) {
  const auto [account, token] = SignUp();
  auto login = [&] {
    auto r = TokenPost("/api/login", "{}", token);
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false)["data"] : json();
  };
  const json before = login();
  const int64_t trophies = before.value("trophy", int64_t{0});
  const int64_t gold = before.value("gold", int64_t{0});
  EXPECT_EQ(login(), before) << "a resent login gets its first answer";
  const std::string path = "/api/user/server/endgame/pvp";
  const std::string body = json{{"user_id", account}, {"win", true}}.dump();
  now_ += 5'000;
  ASSERT_EQ(SessionPost(path, body, "gs-1")->status, 200);
  now_ += 5'000;
  const json after = login();
  EXPECT_EQ(after.value("trophy", int64_t{0}), trophies + 30);
  EXPECT_EQ(after.value("gold", int64_t{0}), gold + 50);
  // The report again, signed anew after that login: the same match.
  now_ += 1'000;
  ASSERT_EQ(SessionPost(path, body, "gs-1")->status, 200);
  EXPECT_EQ(Stored(account)["trophy"], trophies + 30);
}

// A route none of the backend's is 404, whatever the credentials and the
// prefix; a report or record for a player the store does not hold is 404
// and keeps nothing.
TEST_F(LocalBackendTest, UnknownRoutesAndUnknownPlayersAre404AndKeepNothing) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string stranger = json{{"user_id", "nobody"}, {"win", true}}.dump();
  struct Case {
    std::string method, target, body;
    bool server;  // signed with the match server's key, else the player's token
  };
  const Case cases[] = {
      {"GET", "/api/nosuch", "", false},
      {"GET", "/nosuch", "", false},
      {"GET", "/api/matchmaking/nosuch", "", false},
      {"GET", "/api/lobby/nosuch?a=1&b=2", "", false},
      {"POST", "/nosuch/api/login", "{}", false},
      {"POST", "/api/user/server/nosuch", "{}", true},
      {"POST", "/x/server/y", R"({"a":1})", true},
      {"POST", "/api/user/server/endgame/nosuch", "{}", true},
      {"POST", "/api/user/server/endgame/pvp", stranger, true},
      {"POST", "/api/user/server/events/random-kravo/endgame", stranger, true},
      {"POST", "/api/user/match/userdata", stranger, true},
      {"POST", "/api/matchmaking/matches/cache/save", R"({"user_id":"nobody","host":"h","port":1})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    httplib::Headers headers = c.server ? Signature(server_, c.target, c.body, now_) : httplib::Headers{{"authorization", token}};
    auto r = c.method == "GET" ? client_->Get(c.target.c_str(), headers)
                               : client_->Post(c.target.c_str(), headers, c.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << r->body;
    EXPECT_EQ(json::parse(r->body, nullptr, false).value("success", true), false) << r->body;
    now_ += 1;  // each request its own signature
  }
  EXPECT_TRUE(backend_->RunningMatches().empty());
  EXPECT_EQ(Peer(folder_ + "/backend.sqlite").One("SELECT count(*) FROM accounts WHERE id='nobody'"), "0");
  EXPECT_EQ(Peer(folder_ + "/backend.sqlite").One("SELECT count(*) FROM session_reports"), "0");
}

// What the backend keeps of the match server's reports is bounded: the
// reports it shows the tests within a few megabytes, and the sessions a
// resend is checked against for a day, in the store.
TEST_F(LocalBackendTest, WhatTheReportsLeaveBehindIsBounded) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string path = "/api/user/server/endgame/pvp";
  const std::string padding(400 * 1024, ' ');
  for (int i = 0; i < 30; ++i) {
    const std::string body = json{{"user_id", i % 2 ? account : "nobody"}, {"win", true}}.dump() + padding;
    auto r = SessionPost(path, body, "gs-" + std::to_string(i));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, i % 2 ? 200 : 404) << r->body;
    now_ += 1'000;
  }
  size_t kept = 0;
  for (const auto& r : backend_->ServerReports()) kept += r.size();
  EXPECT_LE(kept, size_t{8} << 20);
  EXPECT_NE(backend_->ServerReports().back().find("\"" + account + "\""), std::string::npos) << "the latest is kept";
  Peer store(folder_ + "/backend.sqlite");
  EXPECT_EQ(store.One("SELECT count(*) FROM session_reports"), "15");
  EXPECT_LT(std::stoul(store.One("SELECT max(length(answer)) FROM session_reports")), 4096u) << "no body is kept";
  // A day on, the next report finds the old sessions gone.
  now_ += 86'400'000;
  ASSERT_EQ(SessionPost(path, json{{"user_id", account}, {"win", false}}.dump(), "gs-new")->status, 200);
  EXPECT_EQ(store.One("SELECT count(*) FROM session_reports"), "1");
}

// Two matches may end with the same bytes (a bot match lost the same way
// twice): a report's identity is its game session. Each session's report is
// applied, and a resend of one session, re-signed however late within the
// day, after a login or on a second backend on the store, is applied once.
TEST_F(LocalBackendTest, AMatchReportIsAppliedOncePerGameSessionWhateverItsBytes) {
  const auto [account, token] = SignUp();
  Login(token);
  json player = Stored(account);
  player["event_data"]["random_kravo"] = {{"state", 2}, {"current_record", {{"win", 0}, {"loss", 0}}}};
  ASSERT_TRUE(test_support::StorePlayer(folder_ + "/backend.sqlite", account, player));
  const std::string deck = "/api/user/server/events/random-kravo/endgame";
  const std::string pvp = "/api/user/server/endgame/pvp";
  const std::string loss = json{{"user_id", account}, {"is_win", false}}.dump();
  const std::string win = json{{"user_id", account}, {"win", true}}.dump();
  LocalBackend second(options_);
  second.SetClock([this] { return now_.load(); });
  httplib::Client secondClient("127.0.0.1", second.port());
  struct Step {
    std::string path, body, session;
    int64_t later;     // ms after the step before
    bool onSecond;     // sent to the second backend
    json record;       // the run's record after it
    int64_t trophies;  // the trophies gained so far
  };
  const json one = {{"win", 0}, {"loss", 1}}, two = {{"win", 0}, {"loss", 2}}, three = {{"win", 0}, {"loss", 3}};
  const Step steps[] = {
      {deck, loss, "gs-1", 1'000, false, one, 0},
      {deck, loss, "gs-2", 1'000, false, two, 0},
      {deck, loss, "gs-2", 1'000, true, two, 0},  // a resend to the other backend
      {deck, loss, "gs-3", 1'000, false, three, 0},
      {deck, loss, "gs-3", 120'000, false, three, 0},  // after the run ended: the first answer
      {pvp, win, "gs-4", 1'000, false, three, 30},
      {pvp, win, "gs-5", 1'000, true, three, 60},
      {pvp, win, "gs-4", 1'800'000, true, three, 60},
  };
  json firstAnswer;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path + " " + step.session);
    now_ += step.later;
    Login(token);
    auto headers = Signature(server_, step.path, step.body, now_);
    headers.emplace("game-session-id", step.session);
    auto r = (step.onSecond ? secondClient : *client_).Post(step.path.c_str(), headers, step.body, "application/json");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    const json stored = Stored(account);
    EXPECT_EQ(stored["event_data"]["random_kravo"]["current_record"], step.record);
    EXPECT_EQ(stored.value("trophy", int64_t{0}), player.value("trophy", int64_t{0}) + step.trophies);
    if (step.session == "gs-3") {
      if (firstAnswer.is_null()) firstAnswer = json::parse(r->body);
      EXPECT_EQ(json::parse(r->body), firstAnswer);
    }
  }
}

// The match-end chest: each finished match's report puts the chest cycle's
// next kind into the first free slot (a full row gets none and the cycle
// waits); the match server's precomputed results name that same chest.
TEST_F(LocalBackendTest, MatchReportsFillTheFreeChestSlotsInTurnAndAFullRowGetsNone) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string report = "/api/user/server/endgame/pvp", mock = "/api/user/server/endgame-mock/pvp";
  int match = 0;  // each report its own match (a resent one applies once)
  auto post = [&](const std::string& path, bool win) {
    now_ += 1'000;
    const json body = {{"user_id", account}, {"win", win}, {"opponent_trophy", ++match}};
    auto r = SignedPost(server_, path, body.dump(), now_);
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false)["data"] : json();
  };
  const json precomputed = post(mock, true);
  EXPECT_EQ(precomputed["win_result"]["chest_id"], "chest_wooden");
  EXPECT_EQ(precomputed["lose_result"]["chest_id"], "chest_wooden");
  EXPECT_FALSE(Stored(account).value("local_menu", json::object()).contains("chest_cycle"))
      << "the precomputed results place nothing";
  // A new player's first slot holds its silver chest; a win and a loss fill the next two.
  const json first = post(report, true);
  EXPECT_EQ(first["chest_id"], "chest_wooden");
  EXPECT_EQ(first["chest"], json({{"id", "chest_wooden"}, {"arena", 1}, {"has_chest_slot", true},
                                  {"opening_time", now_.load() + 900'000}}));
  EXPECT_EQ(post(report, false)["chest_id"], "chest_silver");
  EXPECT_EQ(post(report, true)["chest_id"], "chest_silver");
  const json full = post(report, true);
  EXPECT_EQ(full["chest_id"], "");
  EXPECT_EQ(full["chest"]["has_chest_slot"], false);
  EXPECT_EQ(post(mock, true)["win_result"]["chest"]["has_chest_slot"], false);
  const json slots = Stored(account)["local_menu"]["chest_cycle"];
  ASSERT_EQ(slots.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(slots[i]["state"], "locked") << i;
  EXPECT_EQ(slots[1]["chest_id"], "chest_wooden");
  // The login shows the slots; the backend's own records stay out of it.
  now_ += 1'000;
  auto r = TokenPost("/api/login", json{{"user_id", account}}.dump(), token);
  ASSERT_TRUE(r && r->status == 200);
  const json view = json::parse(r->body, nullptr, false)["data"];
  EXPECT_FALSE(view.contains("local_menu"));
  ASSERT_EQ(view["chest_slots"].size(), 4u);
  EXPECT_EQ(view["chest_slots"][1], json({{"chest_id", "chest_wooden"}, {"state", "locked"}, {"unlock_time", 0},
                                          {"arena", 1}}));
  // The player-level table of the lobby's experience road, every level.
  const json& levels = view["experience_requirements"];
  ASSERT_EQ(levels.size(), 40u);
  EXPECT_EQ(levels[0], json({{"level", 1}, {"min_exp", 0}, {"max_exp", 49}}));
  EXPECT_EQ(levels[1], json({{"level", 2}, {"min_exp", 50}, {"max_exp", 149}}));
  EXPECT_EQ(levels[39], json({{"level", 40}, {"min_exp", 39000}, {"max_exp", 39000}}));
}

// The slot actions go by the player's own stored slots and gems: one
// countdown at a time, an opening only when due or paid for, each chest
// opened once; the match-end advert's claim opens only the last match's
// chest. A refused or malformed request changes nothing.
TEST_F(LocalBackendTest, ChestSlotActionsAreCheckedAgainstTheStoredSlotsAndGemsAndGrantOnce) {
  const auto [account, token] = SignUp();
  Login(token);
  now_ += 1'000;
  const std::string report = "/api/user/server/endgame/pvp";
  ASSERT_EQ(SignedPost(server_, report, json{{"user_id", account}, {"win", true}}.dump(), now_)->status, 200);
  auto act = [&](const std::string& route, json body) {
    body["user_id"] = account;
    auto r = TokenPost("/api/user" + route, body.dump(), token);
    EXPECT_TRUE(r && r->status == 200);
    const json answer = r ? json::parse(r->body, nullptr, false) : json();
    return answer.contains("data") ? answer["data"] : json();
  };
  const json before = Stored(account);
  const int64_t gold = before["gold"], gems = before["gem"];
  struct Refused {
    const char* what;
    const char* route;
    json body;
  } refused[] = {
      {"an empty slot", "/chest-cycle/open/gem", {{"item_index", 2}}},
      {"a slot past the row", "/chest-cycle/start-countdown", {{"item_index", 4}}},
      {"a malformed index", "/chest-cycle/open/gem", {{"item_index", "1"}}},
      {"a locked chest by time", "/chest-cycle/open", {{"item_index", 1}}},
      {"a speed-up before the start", "/chest-cycle/accelerate", {{"item_index", 1}}},
      {"another match's chest", "/reward/matchendchest", {{"chest_id", "chest_silver"}}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(act(c.route, c.body).is_null());
  }
  EXPECT_EQ(Stored(account), before);
  // The wooden chest of the match: started, then the second countdown refused.
  EXPECT_EQ(act("/chest-cycle/start-countdown", {{"item_index", 1}})["unlock_time"], now_.load() + 900'000);
  EXPECT_TRUE(act("/chest-cycle/start-countdown", {{"item_index", 0}}).is_null());
  EXPECT_EQ(act("/chest-cycle/gemdata", {{"item_index", 1}})["gem_cost"], 2);
  // Opened at once for its gems, its gold granted once.
  const json opened = act("/chest-cycle/open/gem", {{"item_index", 1}});
  EXPECT_EQ(opened["gem"], gems - 2);
  // The wooden chest of arena 1: 20 gold, 6 common and 1 rare unit (and a
  // legendary one on its half-percent chance), stored as answered.
  const json wooden = opened["rewards"]["chests"][0];
  EXPECT_EQ(wooden["id"], "chest_wooden");
  EXPECT_EQ(wooden["gold"], 20);
  int64_t copies = 0;
  for (const auto& c : wooden["units"]) copies += c["count"].get<int64_t>();
  EXPECT_GE(copies, 7);
  EXPECT_LE(copies, 8);
  EXPECT_EQ(wooden["heroes"], json::array());
  EXPECT_TRUE(act("/chest-cycle/open/gem", {{"item_index", 1}}).is_null());
  EXPECT_TRUE(act("/reward/matchendchest", {{"chest_id", "chest_wooden"}}).is_null()) << "already opened";
  json after = Stored(account);
  EXPECT_EQ(after["gold"], gold + 20);
  EXPECT_EQ(after["gem"], gems - 2);
  for (const auto& c : wooden["units"]) {
    const std::string id = c["id"];
    const int64_t had = before["units"].contains(id) ? before["units"][id]["count"].get<int64_t>() : 0;
    EXPECT_EQ(after["units"][id]["count"].get<int64_t>() - had, c["count"].get<int64_t>()) << id;
  }
  EXPECT_TRUE(after["local_menu"]["chest_cycle"][1].is_null());
  // A silver chest's 3 h cost 18 gems: a player short of them keeps chest and gems.
  const json rich = Stored(account);
  {
    Peer peer(folder_ + "/backend.sqlite");
    json poor = rich;
    poor["gem"] = 17;
    std::string text = poor.dump();
    for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) text.insert(at, 1, '\'');
    ASSERT_TRUE(peer.Exec("UPDATE accounts SET player='" + text + "' WHERE id='" + account + "'"));
  }
  EXPECT_TRUE(act("/chest-cycle/open/gem", {{"item_index", 0}}).is_null());
  EXPECT_EQ(Stored(account)["gem"], 17);
  EXPECT_EQ(Stored(account)["local_menu"]["chest_cycle"][0]["chest_id"], "chest_silver");
  // The next match's chest (silver, into the freed slot) claimed by its advert, once.
  now_ += 1'000;
  ASSERT_EQ(SignedPost(server_, report, json{{"user_id", account}, {"win", false}}.dump(), now_)->status, 200);
  const json claim = act("/reward/matchendchest", {{"chest_id", "chest_silver"}});
  EXPECT_EQ(claim["item_index"], 1);
  EXPECT_EQ(claim["reward"]["chests"][0]["gold"], 60);
  EXPECT_TRUE(act("/reward/matchendchest", {{"chest_id", "chest_silver"}}).is_null());
  after = Stored(account);
  EXPECT_TRUE(after["local_menu"]["chest_cycle"][1].is_null());
  EXPECT_EQ(after["local_menu"]["chest_cycle"][0]["chest_id"], "chest_silver") << "the first slot's chest stays";
}

// A counting chest's speed-up takes half an hour off for the half hour's
// gems (one a started ten minutes, the price the gem data names); an advert
// takes two hours off for nothing and counts as a watched advert, and with
// two hours or less left it opens the chest free. The countdown is the
// lobby's chest time.
TEST_F(LocalBackendTest, AChestSpeedUpAndItsAdvertSkipTakeTheirTimeAndPriceAndCountTheAdvert) {
  std::ifstream in(test_support::SourcePath("data") + "/lobby/lobby_config.json");
  const json lobby = json::parse(in, nullptr, false);
  int64_t silverMs = 0;
  for (const auto& c : lobby["chests"])
    if (c["id"] == "chest_silver") silverMs = static_cast<int64_t>(c["time"].get<double>() * 1000);
  ASSERT_GT(silverMs, 7'200'000 + 1'800'000) << "the silver chest outlasts a speed-up and one advert's skip";
  const auto [account, token] = SignUp();
  Login(token);
  auto act = [&](const std::string& route, const json& body) { return ActAs(account, token, route, body); };
  const json before = Stored(account);
  // A locked chest is neither sped up nor skipped.
  EXPECT_TRUE(act("/chest-cycle/accelerate", {{"item_index", 0}, {"is_ad_watched", true}}).is_null());
  EXPECT_EQ(Stored(account), before);
  const int64_t start = now_.load();
  ASSERT_EQ(act("/chest-cycle/start-countdown", {{"item_index", 0}})["unlock_time"], start + silverMs);
  const json prices = act("/chest-cycle/gemdata", {{"item_index", 0}});
  EXPECT_EQ(prices["speed_up_gem_cost"], 3);
  const int64_t gems = Stored(account)["gem"];
  const json faster = act("/chest-cycle/accelerate", {{"item_index", 0}, {"is_ad_watched", false}});
  EXPECT_EQ(faster["unlock_time"], start + silverMs - 1'800'000);
  EXPECT_EQ(faster["gem"], gems - prices["speed_up_gem_cost"].get<int64_t>());
  const int64_t adverts = Stored(account)["local_menu"].value("adverts_watched", 0);
  const json skipped = act("/chest-cycle/accelerate", {{"item_index", 0}, {"is_ad_watched", true}});
  EXPECT_EQ(skipped["unlock_time"], start + silverMs - 1'800'000 - 7'200'000);
  EXPECT_EQ(skipped["gem"], faster["gem"]);
  EXPECT_EQ(Stored(account)["local_menu"]["adverts_watched"], adverts + 1);
  // 30 minutes left: the advert opens the chest for nothing.
  ASSERT_EQ(silverMs - 1'800'000 - 7'200'000, 1'800'000);
  const json opened = act("/chest-cycle/open/gem", {{"item_index", 0}, {"is_ad_watched", true}});
  EXPECT_EQ(opened["gem_spent"], 0);
  EXPECT_EQ(opened["gem"], faster["gem"]);
  EXPECT_EQ(opened["rewards"]["chests"][0]["id"], "chest_silver");
  const json after = Stored(account);
  EXPECT_EQ(after["local_menu"]["adverts_watched"], adverts + 2);
  EXPECT_TRUE(after["local_menu"]["chest_cycle"][0].is_null());
}

// A match against the bot on the phone is reported under the player's own
// sign-in and taken as a PvP report: a win's trophies and gold and the next
// chest into the first free slot, once per game session; another player's
// id in the body is refused.
TEST_F(LocalBackendTest, APhonesBotMatchReportPaysAsAPvpMatchOncePerSession) {
  const auto [account, token] = SignUp();
  Login(token);
  const json before = Stored(account);
  auto report = [&](const std::string& user, const std::string& session) {
    const json body = {{"user_id", user}, {"win", true}, {"opponent_trophy", 0}, {"bot_deck_name", "deck_a"}};
    auto r = client_->Post("/api/user/endgame/bot", {{"authorization", token}, {"game-session-id", session}},
                           body.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200);
    const json answer = r ? json::parse(r->body, nullptr, false) : json();
    return answer.contains("data") ? answer["data"] : json();
  };
  EXPECT_TRUE(report("someone-else", "gs-bot-0").is_null());
  EXPECT_EQ(Stored(account), before);
  const json first = report(account, "gs-bot-1");
  EXPECT_EQ(first["trophy"], 30);
  EXPECT_EQ(first["chest"]["id"], "chest_wooden");
  EXPECT_EQ(first["chest"]["has_chest_slot"], true);
  EXPECT_EQ(report(account, "gs-bot-1"), first) << "a resent report is answered as before";
  const json after = Stored(account);
  EXPECT_EQ(after["trophy"].get<int64_t>(), before["trophy"].get<int64_t>() + 30);
  EXPECT_EQ(after["gold"].get<int64_t>(), before["gold"].get<int64_t>() + first["gold"].get<int64_t>());
  EXPECT_EQ(after["local_menu"]["chest_cycle"][1]["chest_id"], "chest_wooden");
}

TEST_F(LocalBackendTest, TheEconomyRoutesHoldTheLobbysRulesUnderRepeatsAndForgedBodies) {
  const auto [account, token] = SignUp();
  Login(token);
  auto act = [&](const std::string& route, json body) {
    body["user_id"] = account;
    auto r = TokenPost("/api/user" + route, body.dump(), token);
    EXPECT_TRUE(r && r->status == 200);
    const json answer = r ? json::parse(r->body, nullptr, false) : json();
    return answer.contains("data") ? answer["data"] : json();
  };
  auto store = [&](const json& player) {
    Peer peer(folder_ + "/backend.sqlite");
    std::string text = player.dump();
    for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) text.insert(at, 1, '\'');
    ASSERT_TRUE(peer.Exec("UPDATE accounts SET player='" + text + "' WHERE id='" + account + "'"));
  };
  json player = Stored(account);
  player["gold"] = 1'000'000;
  player["units"]["unit_archer"] = {{"level", 1}, {"count", 1}};
  player["units"]["unit_bolt"] = {{"level", 13}, {"count", 100'000}};
  player["heroes"]["hero_summoner"] = {{"level", 1}, {"count", 5}, {"summoned", false}};
  store(player);
  const json before = Stored(account);
  // 60 advert-chest claims without an advert pay nothing.
  for (int i = 0; i < 60; ++i) EXPECT_TRUE(act("/reward/watchadchest", json::object()).is_null());
  // An upgrade with 1 copy, 5 upgrades from level 13 (the top), an unsummoned
  // hero short of its summon: all refused.
  EXPECT_TRUE(act("/card/unit/upgrade", {{"item_id", "unit_archer"}}).is_null());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(act("/card/unit/upgrade", {{"item_id", "unit_bolt"}}).is_null());
  EXPECT_TRUE(act("/card/hero/upgrade", {{"item_id", "hero_summoner"}}).is_null());
  EXPECT_TRUE(act("/card/unit/upgrade", {{"item_id", "unit_nobody"}}).is_null());
  EXPECT_TRUE(act("/card/unit/upgrade", {{"item_id", json::array()}}).is_null());
  const json after = Stored(account);
  EXPECT_EQ(after, before);
  EXPECT_EQ(after["units"]["unit_bolt"]["level"], 13);
  EXPECT_EQ(after["heroes"]["hero_summoner"]["level"], 1);
}

class BoundedRequestTest : public LocalBackendTest {
 protected:
  BoundedRequestTest() : LocalBackendTest(5000, RequestBounds{16 * 1024, std::chrono::milliseconds(500),
                                                               std::chrono::milliseconds(2000)}) {}
};

TEST_F(BoundedRequestTest, AnOverlongHeadIsRefusedBeforeItEndsAndASlowSenderIsCutOff) {
  struct Case {
    const char* name;
    std::string head;  // sent without its end
    const char* status;
  };
  const std::vector<Case> cases = {
      {"a 64 KB request line", "GET /" + std::string(64 * 1024, 'a'), "HTTP/1.1 414"},
      {"20 KB of headers", "GET /health HTTP/1.1\r\n" + std::string(20 * 1024, 'h') + ": x\r\n", "HTTP/1.1 431"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection raw(backend_->port());
    // A refusal may close the connection before the last bytes are taken.
    raw.Send(c.head);
    const auto answer = raw.Answer(5000);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with(c.status)) << answer->substr(0, 80);
  }
  // A byte each time 100 ms pass without an answer: the head's time runs
  // from the accept, so the sender is answered and cut off after about 500 ms
  // however steadily it sends.
  RawConnection slow(backend_->port());
  const std::string head = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(200, 'p');
  std::optional<std::string> answer;
  for (size_t i = 0; i < head.size() && !answer; ++i) {
    ASSERT_TRUE(slow.Send(head.substr(i, 1)));
    answer = slow.Answer(100);
  }
  ASSERT_TRUE(answer) << "still read after 200 bytes";
  EXPECT_TRUE(answer->starts_with("HTTP/1.1 408")) << *answer;
  // Within the bounds a request is served as before.
  RawConnection good(backend_->port());
  ASSERT_TRUE(good.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const auto ok = good.Answer(5000);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->starts_with("HTTP/1.1 200")) << *ok;
}

// Idle connections and slow heads held every worker for the head's 10 s and
// the ones behind them queued without bound: 28 made /health take 20 s.
TEST_F(LocalBackendTest, AFloodOfIdleOrSlowConnectionsLeavesHealthAnswered) {
  for (const auto& flood : test_support::kFloods) {
    SCOPED_TRACE(flood.name);
    auto held = test_support::Flood(backend_->port(), test_support::kFloodConnections, flood.head);
    RawConnection good(backend_->port());
    ASSERT_TRUE(good.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto ok = good.Answer(3000);
    ASSERT_TRUE(ok) << "no answer within 3 s";
    EXPECT_TRUE(ok->starts_with("HTTP/1.1 200")) << *ok;
  }
}

TEST(BoundedTlsTest, TheHeadsTimeHoldsFromTheAcceptThroughTheHandshake) {
  const std::string folder = test_support::TempFolder("local_backend_tls");
  const auto certificate = test_support::MakeTestCertificate(folder);
  auto o = ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
  o.databasePath = folder + "/backend.sqlite";
  o.certFile = certificate.certFile;
  o.keyFile = certificate.keyFile;
  o.requestBounds = RequestBounds{16 * 1024, std::chrono::milliseconds(500), std::chrono::milliseconds(2000)};
  LocalBackend backend(o);
  httplib::SSLClient client("127.0.0.1", backend.port());
  client.set_ca_cert_path(certificate.certFile.c_str());
  auto r = client.Get("/health");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  // A peer that never starts its handshake is closed at the head's time
  // (the library alone waited for its own 5 s read time-out).
  RawConnection silent(backend.port());
  const auto closed = silent.Answer(3000);
  ASSERT_TRUE(closed) << "still open after 3 s";
  EXPECT_TRUE(closed->empty());
}

class LockedStoreTest : public LocalBackendTest {
 protected:
  LockedStoreTest() : LocalBackendTest(100) {}
};

TEST_F(LockedStoreTest, AWriteTheStoreRefusesIsAnsweredAsAnErrorNeverAsAnAccount) {
  const auto [player, playerToken] = SignUp();
  Peer holder(folder_ + "/backend.sqlite");
  const std::string accounts = holder.One("SELECT count(*) FROM accounts");
  ASSERT_TRUE(holder.Exec("BEGIN IMMEDIATE"));  // holds the write lock
  // A login that cannot store the new player's snapshot is not applied.
  auto login = TokenPost("/api/login", "{}", playerToken);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 500);
  EXPECT_EQ(backend_->AppliedCount("/api/login"), 0);
  for (int i = 0; i < 3; ++i) {
    auto r = SignedPost(phone_, "/api/auth/account/sign-up/anonymous", "{}", now_ + 100 + i);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500) << r->body;
    EXPECT_EQ(r->body.find("access_token"), std::string::npos) << r->body;
  }
  ASSERT_TRUE(holder.Exec("COMMIT"));
  EXPECT_EQ(holder.One("SELECT count(*) FROM accounts"), accounts);
  // Once the lock is gone, a sign-up's account exists with its refresh token.
  const auto [account, token] = SignUp();
  ASSERT_FALSE(account.empty());
  EXPECT_EQ(holder.One("SELECT id FROM accounts WHERE id='" + account + "'"), account);
  EXPECT_EQ(holder.One("SELECT count(*) FROM refresh_tokens WHERE account='" + account + "'"), "1");
  // The same login resent is applied now, once.
  Login(playerToken);
  EXPECT_EQ(backend_->AppliedCount("/api/login"), 1);
}

// Two backends on one store, as two services processes on one folder: a
// login resent to one after the other took a match report shows the match,
// and a running match stored through one is offered at a login on the other.
TEST_F(LocalBackendTest, TwoBackendsOnOneStoreAnswerAResentLoginAndARunningMatchAlike) {
  LocalBackend second(options_);
  second.SetClock([this] { return now_.load(); });
  httplib::Client other("127.0.0.1", second.port());
  const auto [account, token] = SignUp();
  auto login = [&] {
    auto r = TokenPost("/api/login", "{}", token);
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false)["data"] : json();
  };
  const int64_t trophies = login().value("trophy", int64_t{0});
  now_ += 1'000;
  const std::string report = "/api/user/server/endgame/pvp", body = json{{"user_id", account}, {"win", true}}.dump();
  auto headers = Signature(server_, report, body, now_);
  headers.emplace("game-session-id", "gs-1");
  ASSERT_EQ(other.Post(report.c_str(), headers, body, "application/json")->status, 200);
  now_ += 1'000;
  EXPECT_EQ(login().value("trophy", int64_t{0}), trophies + 30) << "the resent login shows the other's match";
  const std::string save = "/api/matchmaking/matches/cache/save";
  const std::string record =
      json{{"user_id", account}, {"host", "127.0.0.1"}, {"port", 7000}, {"game_session_info", {{"match_id", "gs-2"}}}}.dump();
  ASSERT_EQ(other.Post(save.c_str(), Signature(server_, save, record, now_), record, "application/json")->status, 200);
  now_ += 1'000;
  const json match = login().value("ongoing_match", json());
  EXPECT_EQ(match.value("Port", 0), 7000) << match;
  EXPECT_EQ(backend_->RunningMatches().size(), 1u);
}

// Two backends on one store, as two services started on one folder: each
// write waits for the other's within the busy time-out and is applied,
// never refused at once because the other wrote since it began.
TEST_F(LocalBackendTest, TwoBackendsOnOneStoreApplyEveryWriteOfBoth) {
  LocalBackend second(options_);
  second.SetClock([this] { return now_.load(); });
  const auto [firstAccount, firstToken] = SignUp();
  const auto [secondAccount, secondToken] = SignUp();
  Login(firstToken);
  Login(secondToken);
  constexpr int kWrites = 60;
  std::atomic<int> refused{0};
  std::string why;
  std::mutex whyMutex;
  auto writer = [&](int port, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < kWrites; ++i) {
      const std::string body = json{{"avatar_index", i % 5}}.dump();
      auto r = client.Post("/api/user/update", {{"authorization", token}}, body, "application/json");
      if (r && r->status == 200) continue;
      ++refused;
      std::lock_guard lock(whyMutex);
      why = r ? std::to_string(r->status) + " " + r->body : "no answer";
    }
  };
  std::thread a(writer, backend_->port(), firstToken);
  std::thread b(writer, second.port(), secondToken);
  a.join();
  b.join();
  EXPECT_EQ(refused.load(), 0) << why;
  EXPECT_EQ(Stored(firstAccount).value("avatar_index", -1), (kWrites - 1) % 5);
  EXPECT_EQ(Stored(secondAccount).value("avatar_index", -1), (kWrites - 1) % 5);
}

// One player's requests from two phones and the match server's report for
// that player, sent at once, round after round: a player's own requests run
// beside other players' but one at a time for the player, and a report runs
// alone, so no write is lost to another that read the record before it.
TEST_F(LocalBackendTest, APlayersRequestsAndReportsAtOnceLoseNoWrite) {
  const auto [account, token] = SignUp();
  Login(token);
  const std::string report = "/api/user/server/endgame/pvp";
  const std::string reportBody = json{{"user_id", account}, {"win", true}}.dump();
  httplib::Client phoneA("127.0.0.1", backend_->port()), phoneB("127.0.0.1", backend_->port()),
      server("127.0.0.1", backend_->port());
  auto update = [&](httplib::Client& client, const json& body) {
    auto r = client.Post("/api/user/update", {{"authorization", token}}, body.dump(), "application/json");
    return r && r->status == 200;
  };
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE(round);
    bool a = false, b = false, c = false;
    auto headers = Signature(server_, report, reportBody, now_ + round);
    headers.emplace("game-session-id", "gs-" + std::to_string(round));
    std::thread ta([&] { a = update(phoneA, {{"avatar_index", round % 5}}); });
    std::thread tb([&] { b = update(phoneB, {{"selected_deck", round % 3}}); });
    std::thread tc([&] {
      auto r = server.Post(report.c_str(), headers, reportBody, "application/json");
      c = r && r->status == 200;
    });
    ta.join();
    tb.join();
    tc.join();
    ASSERT_TRUE(a && b && c);
    const json stored = Stored(account);
    ASSERT_EQ(stored.value("avatar_index", -1), round % 5);
    ASSERT_EQ(stored.value("selected_deck", -1), round % 3);
    ASSERT_EQ(stored["profile"].value("victories", -1), round) << "every report counts";
  }
}

}  // namespace
}  // namespace backend::local
