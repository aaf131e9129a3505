#include "backend/local/local_backend.h"

#include <algorithm>
#include <fstream>

#include "backend/local/action_handlers.h"
#include "backend/local/bounded_http_server.h"
#include "backend/local/chest_cycle_routes.h"
#include "backend/local/day_routes.h"
#include "backend/local/event_routes.h"
#include "backend/local/file_cache.h"
#include "backend/local/leaderboard_routes.h"
#include "backend/local/lobby_routes.h"
#include "backend/local/lobby_rules.h"
#include "backend/local/login_reward_routes.h"
#include "backend/local/menu_routes.h"
#include "backend/local/passive_event_routes.h"
#include "backend/local/player_routes.h"
#include "backend/local/player_store.h"
#include "backend/local/random_deck_routes.h"
#include "backend/local/route_helpers.h"
#include "backend/local/running_match.h"
#include "backend/local/themed_event_routes.h"
#include "backend/local/treasure_hunt_routes.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include "backend/local/sqlite_db.h"
#include "backend/local/store_locks.h"
#include "backend/local/zero_to_hero_routes.h"

#include <chrono>
#include <deque>
#include <shared_mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/sha256.h"

namespace backend::local {

namespace {

using nlohmann::json;

using platform::base::ToHex;

// The text as the signer hashes it: every character outside ASCII is "?".
std::string Ascii(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    out += len == 4 ? "??" : "?";
    i += len;
  }
  return out;
}

std::string Hmac(const std::string& key, const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  const std::string k = Ascii(key), t = Ascii(text);
  HMAC(EVP_sha256(), k.data(), static_cast<int>(k.size()), reinterpret_cast<const unsigned char*>(t.data()), t.size(), out, &n);
  return ToHex(out, n);
}

std::string Sha256(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr);
  return ToHex(out, n);
}

std::string Random(size_t bytes) {
  std::vector<unsigned char> b(bytes);
  RAND_bytes(b.data(), static_cast<int>(b.size()));
  return ToHex(b.data(), b.size());
}

std::string Base64Url(const std::string& in) {
  std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  out.resize(static_cast<size_t>(n));
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::string Base64UrlDecode(std::string in) {
  for (char& c : in) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (in.size() % 4) in += '=';
  std::string out(in.size(), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return {};
  out.resize(static_cast<size_t>(n));
  while (!in.empty() && in.back() == '=') { in.pop_back(); if (!out.empty()) out.pop_back(); }
  return out;
}

// The backend's store and its tables.
class Db : public backend::local::SqliteDb {
 public:
  Db(const std::string& path, int busyTimeoutMs) : SqliteDb(path, busyTimeoutMs) {
    Exec("PRAGMA journal_mode=WAL");
    Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT)");
    Exec("CREATE TABLE IF NOT EXISTS accounts(id TEXT PRIMARY KEY, anonymous INTEGER, created INTEGER, player TEXT)");
    Exec("CREATE TABLE IF NOT EXISTS providers(provider TEXT, identity TEXT, account TEXT, PRIMARY KEY(provider, identity))");
    Exec("CREATE TABLE IF NOT EXISTS refresh_tokens(hash TEXT PRIMARY KEY, account TEXT)");
    Exec("CREATE TABLE IF NOT EXISTS social_tokens(hash TEXT PRIMARY KEY, account TEXT)");
    // The signed writes applied within the window (see SignedWrite); "kept"
    // says whether "answer" is the answer a resend gets.
    Exec("CREATE TABLE IF NOT EXISTS signed_writes(signature TEXT PRIMARY KEY, date INTEGER, kept INTEGER, answer TEXT)");
    Exec("CREATE INDEX IF NOT EXISTS signed_writes_by_date ON signed_writes(date)");
    // The resendable operations' last answers (see Once), one per caller and
    // route: the hash of the body, when, the hash of the caller's record after
    // it and the answer.
    Exec("CREATE TABLE IF NOT EXISTS resends(key TEXT PRIMARY KEY, body TEXT, time INTEGER, record TEXT, answer TEXT)");
    // The match reports applied, by game session (see OncePerSession).
    Exec("CREATE TABLE IF NOT EXISTS session_reports(session TEXT, route TEXT, user TEXT, time INTEGER, answer TEXT, "
         "PRIMARY KEY(session, route, user))");
    Exec("CREATE INDEX IF NOT EXISTS session_reports_by_time ON session_reports(time)");
    // The running match the match server stored for each player.
    Exec("CREATE TABLE IF NOT EXISTS running_matches(user TEXT PRIMARY KEY, record TEXT)");
  }
};

const char* const kServerRoutes[] = {"/server/", "/match/userdata", "/matches/cache/", "/lbmatchmaking/", "/all/server",
                                     "/api/log/orvane"};
const char* const kProviders[] = {"apple", "facebook", "google"};
// The login, which a resend must not apply twice either (the rows that must
// not are marked in their handler rows).
constexpr const char* kLogin = "/api/login";

// The largest body a route takes: event records and the match server's
// reports and running-match records are the large ones.
constexpr size_t kBodyLimit = 64 * 1024;
constexpr size_t kLargeBodyLimit = 512 * 1024;
size_t BodyLimit(const std::string& path) {
  if (AnalyticsCollector::Handles(path)) return kLargeBodyLimit;
  if (path == "/api/log" || path == "/api/log/orvane" || path.starts_with("/api/user/server/") ||
      path.starts_with("/api/matchmaking/matches/cache/"))
    return kLargeBodyLimit;
  return kBodyLimit;
}
// The request log keeps the latest requests within both bounds; the event
// records and the match reports likewise.
constexpr size_t kLogEntries = 4096;
constexpr size_t kLogBytes = 8u << 20;
constexpr size_t kEventLogBytes = 4u << 20;
constexpr size_t kReportEntries = 1024;
constexpr size_t kReportBytes = 8u << 20;
// How long a resend gets the first answer, and how long a game session's
// reports are remembered (far longer than the match server retries one).
constexpr int64_t kResendMs = 60'000;
constexpr int64_t kSessionReportMs = 86'400'000;
// The header the match server names its game session in.
constexpr const char* kGameSessionHeader = "game-session-id";

// The stored text of an account the store does not hold (a reference, so
// that choosing between it and a stored record copies neither).
const std::string kNoRecord;

// What a request must show before its body is read.
enum class Gate { Open, Server, Log, Phone, Refresh, Token };
Gate GateOf(const std::string& path) {
  // The analytics stand-in checks its own signature once the body is read.
  if (path == "/health" || path == "/config/android" || AnalyticsCollector::Handles(path)) return Gate::Open;
  for (const char* r : kServerRoutes) {
    if (path.find(r) != std::string::npos) return Gate::Server;
  }
  if (path == "/api/log") return Gate::Log;
  if (path.starts_with("/api/auth/account/sign-up/") || path.starts_with("/api/lobby/version/check") ||
      path.starts_with("/api/lobby/addressable/version") || path.starts_with("/api/lobby/file-sync"))
    return Gate::Phone;
  if (path == "/api/auth/token/refresh") return Gate::Refresh;
  return Gate::Token;
}

size_t EntryBytes(const LoggedRequest& r) {
  size_t n = r.method.size() + r.target.size() + r.body.size();
  for (const auto& [k, v] : r.headers) n += k.size() + v.size();
  return n;
}

}  // namespace

struct LocalBackend::Impl {
  LocalBackendOptions options;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  // Guards everything below but the marked members; a request other than a
  // player's own holds it throughout (see Serve).
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::unique_ptr<StoreConnections> db;
  // A player's own requests run beside each other, each holding its
  // player's lock; any other request runs alone.
  RequestGate gate;
  PlayerLocks playerLocks;
  // The members a player's own request reads besides the store: the clock,
  // the lobby document's copies and the applied counts, each under its own lock.
  mutable std::mutex clockMutex, documentsMutex, countsMutex;
  std::unique_ptr<AnalyticsCollector> analytics;
  std::string tokenSecret;
  std::function<int64_t()> clock;
  std::map<std::string, TestMode> modes;
  std::map<std::string, std::string> canned;
  std::string lobbyDocumentFile;  // under documentsMutex too
  // Its parsed document (guarded by its own lock: the match server's copy is
  // answered outside `mutex`).
  LobbyDocumentCache lobbyCache;
  // The document as its file holds it now; none while it cannot be read.
  std::shared_ptr<const nlohmann::ordered_json> CurrentLobby() {
    std::string file;
    {
      std::lock_guard lock(documentsMutex);
      file = lobbyDocumentFile;
    }
    try {
      return lobbyCache.Get(file);
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  // The game's rules read from that document, again when it changes; none
  // while it cannot be read (every priced action is then refused).
  std::shared_ptr<const nlohmann::ordered_json> rulesDocument;
  std::shared_ptr<const LobbyRules> rules;
  // The daily quest pool, read again when its file changes.
  FileCache<json> questPoolCache;
  std::shared_ptr<const json> QuestPool() { return questPoolCache.Get(options.dailyQuestPool, QuestPoolOf); }
  std::shared_ptr<const LobbyRules> Rules() {
    auto document = CurrentLobby();
    if (!document) document = std::make_shared<const nlohmann::ordered_json>();
    std::lock_guard lock(documentsMutex);
    if (!rules || document != rulesDocument) {
      rules = LobbyRules::Read(*document);
      rulesDocument = std::move(document);
    }
    return rules;
  }
  bool released = false;
  int trickles = 0;
  std::deque<LoggedRequest> log;
  size_t logBytes = 0;
  std::deque<std::string> eventLogs;
  size_t eventLogBytes = 0;
  std::map<std::string, int> applied;  // under countsMutex
  void CountApplied(const std::string& route) {
    std::lock_guard lock(countsMutex);
    ++applied[route];
  }

  int64_t Now() const {
    std::lock_guard lock(clockMutex);
    return clock ? clock()
                 : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  static void Reply(httplib::Response& res, const json& envelope, int status = 200) {
    res.status = status;
    res.set_content(envelope.dump(), "application/json");
  }
  static void Data(httplib::Response& res, const json& data) { Reply(res, json{{"success", true}, {"data", data}}); }
  // The envelope around a document whose member order matters.
  // A success whose data is JSON text already written.
  static void DataText(httplib::Response& res, const std::string& data) {
    res.status = 200;
    res.set_content("{\"success\":true,\"data\":" + data + "}", "application/json");
  }
  static void Message(httplib::Response& res, const std::string& message) {
    Reply(res, json{{"success", false}, {"message", message}});
  }
  static void Refuse(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain");
  }
  // A route none of the backend's, and a player it does not keep.
  static void NotFound(httplib::Response& res) { Reply(res, json{{"success", false}, {"message", "Not Found"}}, 404); }
  static void UnknownPlayer(httplib::Response& res) {
    Reply(res, json{{"success", false}, {"message", "user_not_found"}}, 404);
  }

  // The epoch ms of a "req-date" within the window around the clock.
  std::optional<int64_t> DateWithin(const std::string& date) const {
    if (date.empty() || date.size() > 18 || !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const int64_t at = std::stoll(date);
    const int64_t now = Now();
    if (at < now - options.requestWindowMs || at > now + options.requestWindowMs) return std::nullopt;
    return at;
  }
  // What the headers of a signed request show before the body is read: the
  // key, a date within the window and a signature.
  bool SignedHeaders(const httplib::Request& req, const http::SigningKeys& keys) const {
    return !keys.apiKey.empty() && req.get_header_value("api-key") == keys.apiKey &&
           DateWithin(req.get_header_value("req-date")) && !req.get_header_value("authorization").empty();
  }
  // `pathOnly`: the signature covers the path without its query (the match
  // server's configuration request).
  bool Signed(const httplib::Request& req, const http::SigningKeys& keys, bool pathOnly = false) const {
    const std::string auth = req.get_header_value("authorization");
    const std::string date = req.get_header_value("req-date");
    if (!SignedHeaders(req, keys)) return false;
    std::string text = keys.apiKey + "_" + date + "_" + (pathOnly ? req.path : req.target);
    if (!req.body.empty()) text = req.body + "_" + text;
    return Hmac(keys.hmacsha256Key, text) == auth;
  }

  std::string MakeToken(const std::string& account, int64_t exp) const {
    const std::string head = Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." +
                             Base64Url(json{{"sub", account}, {"exp", exp}}.dump());
    return head + "." + Base64Url(Hmac(tokenSecret, head));
  }
  // The account of a valid access token, empty otherwise.
  std::string TokenAccount(const std::string& token) const {
    const auto a = token.find('.'), b = token.rfind('.');
    if (a == std::string::npos || a == b) return {};
    const std::string head = token.substr(0, b);
    if (Base64Url(Hmac(tokenSecret, head)) != token.substr(b + 1)) return {};
    const auto claims = json::parse(Base64UrlDecode(token.substr(a + 1, b - a - 1)), nullptr, false);
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()) return {};
    if (claims["exp"].get<int64_t>() <= Now() / 1000) return {};  // (no overflow for a huge "exp")
    // Only a text account id names an account (a number or an object is no one's).
    const auto sub = claims.find("sub");
    return sub != claims.end() && sub->is_string() ? sub->get<std::string>() : std::string();
  }

  json Identity(const std::string& account) {
    const std::string refresh = Random(32);
    db->Query("INSERT INTO refresh_tokens(hash, account) VALUES(?, ?)", {Sha256(refresh), account});
    return json{{"id", account},
                {"access_token", MakeToken(account, Now() / 1000 + options.accessTokenSeconds)},
                {"refresh_token", refresh}};
  }
  std::string NewAccount(bool anonymous) {
    const std::string id = Random(12);
    MakeAccount(id, anonymous, "INSERT");
    return id;
  }
  // `verb` is "INSERT" or "INSERT OR IGNORE".
  void MakeAccount(const std::string& id, bool anonymous, const std::string& verb) {
    db->Query(verb + " INTO accounts(id, anonymous, created, player) VALUES(?, ?, ?, ?)",
              {id, anonymous ? "1" : "0", std::to_string(Now()), json{{"name", "Player"}, {"level", 1}, {"trophy", 0}, {"gold", 0}, {"gem", 0}}.dump()});
  }
  // The identity a provider token stands for: "test:<provider>:<identity>".
  static std::string ProviderIdentity(const std::string& provider, const std::string& token) {
    const std::string prefix = "test:" + provider + ":";
    return token.starts_with(prefix) && token.size() > prefix.size() ? token.substr(prefix.size()) : std::string();
  }
  static std::string TokenField(const std::string& provider) {
    return provider == "apple" ? "apple_id_token" : provider == "facebook" ? "facebook_access_token" : "google_id_token";
  }

  // Stores an account's player record (or its text).
  void StorePlayer(const std::string& account, const json& player) { StoreRecord(account, player.dump()); }
  void StoreRecord(const std::string& account, const std::string& text) {
    db->Query("UPDATE accounts SET player=? WHERE id=?", {text, account});
  }
  // A digest of `account`'s stored record; empty for no account.
  std::string RecordDigest(const std::string& account) const {
    if (account.empty()) return {};
    const auto rows = db->Query("SELECT player FROM accounts WHERE id=?", {account});
    return rows.empty() ? std::string() : Sha256(rows[0][0]);
  }

  // Applies a resendable operation once: a resend of the same body within a
  // minute gets the first answer again, unless `account`'s record changed
  // since (a login after a match must show the match, not the login before).
  // What it remembers is in the store, written in the request's transaction,
  // so every backend on the store answers a resend alike.
  template <class Apply>
  void Once(const std::string& who, const std::string& route, const std::string& body, httplib::Response& res,
            const std::string& account, Apply apply) {
    const std::string key = who + " " + route;
    const std::string digest = Sha256(body);
    // Read before anything is written, so that a player's own request
    // computes its answer before it takes the store's write lock.
    const auto last = db->Query("SELECT body, record, answer FROM resends WHERE key=? AND time > ?",
                                {key, std::to_string(Now() - kResendMs)});
    if (!last.empty() && last[0][0] == digest && last[0][1] == RecordDigest(account)) {
      res.set_content(last[0][2], "application/json");
      return;
    }
    // Recorded only once it has taken effect: a failed write is no answer to resend.
    json envelope{{"success", true}};
    envelope["data"] = apply();
    std::string answer = envelope.dump();
    CountApplied(route);
    db->Query("DELETE FROM resends WHERE time <= ?", {std::to_string(Now() - kResendMs)});
    db->Query("INSERT OR REPLACE INTO resends(key, body, time, record, answer) VALUES(?, ?, ?, ?, ?)",
              {key, digest, std::to_string(Now()), RecordDigest(account), answer});
    res.set_content(std::move(answer), "application/json");
  }

  // Applies a match server's report of `user` once per game session (the
  // request's game-session header): the session's report again, however
  // late within a day and whatever changed since, gets the first answer.
  // Two matches may send the same bytes, so a report naming no session is
  // applied each time. `apply` answers an ActionAnswer; a refusal is
  // answered as such and not remembered.
  template <class Apply>
  void OncePerSession(const httplib::Request& req, const std::string& user, httplib::Response& res, Apply apply) {
    const std::string session = req.get_header_value(kGameSessionHeader);
    db->Query("DELETE FROM session_reports WHERE time <= ?", {std::to_string(Now() - kSessionReportMs)});
    if (!session.empty()) {
      const auto first =
          db->Query("SELECT answer FROM session_reports WHERE session=? AND route=? AND user=?", {session, req.path, user});
      if (!first.empty()) return res.set_content(first[0][0], "application/json");
    }
    const ActionAnswer outcome = apply();
    if (!outcome.message.empty()) return Message(res, outcome.message);
    std::string answer = json{{"success", true}, {"data", outcome.data}}.dump();
    CountApplied(req.path);
    if (!session.empty())
      db->Query("INSERT INTO session_reports(session, route, user, time, answer) VALUES(?, ?, ?, ?, ?)",
                {session, req.path, user, std::to_string(Now()), answer});
    res.set_content(std::move(answer), "application/json");
  }

  // The lobby document the prices and rewards come from; null when unreadable.
  // The document the routes read, copied from the cache's once per text of
  // its file (null while the file cannot be read): a request reads the
  // shared copy, never a parse of its own.
  std::shared_ptr<const nlohmann::ordered_json> routesDocument;
  std::shared_ptr<const json> routesLobby;
  std::shared_ptr<const json> LobbyDocument() {
    auto document = CurrentLobby();
    if (!document) return std::make_shared<const json>();
    std::lock_guard lock(documentsMutex);
    if (document != routesDocument) {
      routesLobby = std::make_shared<const json>(json(*document));
      routesDocument = std::move(document);
    }
    return routesLobby;
  }

  void Handle(const httplib::Request& req, httplib::Response& res);
  // Before the body is read: its size, and what the route's gate asks of the headers.
  bool Admit(const httplib::Request& req, httplib::Response& res);
  // The test mode of a target and the prefix that chose it.
  TestMode ModeOf(const std::string& target, std::string* matched = nullptr) const;
  void Log(const httplib::Request& req, const std::string& body);
  // A signed write is applied once: its key (the signature) when the
  // request is one, empty otherwise. The key of an applied write is stored
  // (table signed_writes, in the write's own transaction, so a restart
  // forgets none) until the write's date leaves the window, past which the
  // date alone refuses the same bytes again.
  std::string SignedWrite(const httplib::Request& req) const;
  // Whether `signature`'s write was applied; then the answer a resend gets
  // (none for a sign-up, whose answer holds credentials).
  std::optional<std::optional<std::string>> Applied(const std::string& signature);
  void Remember(const std::string& signature, const httplib::Request& req, const httplib::Response& res);
  void Serve(const httplib::Request& req, httplib::Response& res);
  // The account whose own request `req` is (a player's route under the
  // token's account, on a store with a connection a thread); empty for any
  // other request.
  std::string OwnRequestOf(const httplib::Request& req) const;
  // The request's store work in one transaction, its errors answered.
  void StoreWork(const httplib::Request& req, httplib::Response& res, const std::string& signature, bool writeFirst);
  void ServerLobby(const httplib::Request& req, httplib::Response& res);
  void ServerRoute(const httplib::Request& req, httplib::Response& res, const std::string& path, const json& body);
  ActionAnswer PvpReport(const std::string& user, const std::string& stored, const json& body);
  std::map<std::string, json> matchData;           // user id -> "/match/userdata" answer
  // The latest end-of-match reports, in arrival order, within both bounds.
  std::deque<std::pair<json, size_t>> reports;
  size_t reportBytes = 0;
  void KeepReport(const std::string& path, const json& body, size_t bytes) {
    reports.emplace_back(json{{"route", path}, {"body", body}}, bytes);
    reportBytes += bytes;
    while (!reports.empty() && (reports.size() > kReportEntries || reportBytes > kReportBytes)) {
      reportBytes -= reports.front().second;
      reports.pop_front();
    }
  }
  void EndRunningMatch(const std::string& user) { db->Query("DELETE FROM running_matches WHERE user=?", {user}); }
  json leaderBots = json::array();                 // the leader-bot profiles offered
  void Auth(const httplib::Request& req, httplib::Response& res, const std::string& route, const json& body);
  // The lobby's look-ups over the stored players; nothing for other routes.
  std::optional<ActionAnswer> LookUp(const std::string& route, const std::multimap<std::string, std::string>& query,
                                     const std::string& caller);
  std::vector<std::pair<std::string, json>> Players();
  // The running match of `account` from the match server's stored record,
  // as the login and the active-match answer carry it.
  json OngoingMatchOf(const std::string& account) const;
  void Player(const httplib::Request& req, httplib::Response& res, const std::string& account, const json& body);
};

void LocalBackend::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
  const std::string target = req.target;
  const std::string path = req.path;
  if (path == "/health") {
    res.set_content("ok", "text/plain");
    return;
  }
  // The analytics configuration service's device categories: no experiment
  // runs here unless a test cans a reply.
  if (path == "/config/android") return Reply(res, json{{"payload", json::object()}});
  json body = json::object();
  if (!req.body.empty()) {
    auto parsed = platform::json::Parse(req.body);
    if (!parsed.ok()) return Refuse(res, 400, "the body is not JSON: " + parsed.error().message);
    body = std::move(parsed).value();
  }
  if (!body.is_object()) return Refuse(res, 400, "the body is not a JSON object");
  bool serverRoute = false;
  for (const char* r : kServerRoutes) serverRoute = serverRoute || path.find(r) != std::string::npos;
  if (serverRoute) {
    // Answered for the match server's own credential only.
    const bool lobbyCopy = path == "/api/lobby/all/server";
    if (!Signed(req, options.serverKeys) && !(lobbyCopy && Signed(req, options.serverKeys, true)))
      return Refuse(res, 401, "Unauthorized");
    if (path == "/api/log/orvane") return Data(res, json::object());
    if (lobbyCopy) return ServerLobby(req, res);
    if (path == "/api/user/server/get-opponent-name") {
      return Once("server", "/server/get-opponent-name", req.body, res, std::string(),
                  [] { return json{{"opponent_name", "Bot"}}; });
    }
    return ServerRoute(req, res, path, body);
  }
  if (path == "/api/log") {
    if (!Signed(req, options.phoneKeys) && !Signed(req, options.serverKeys)) return Refuse(res, 401, "Unauthorized");
    eventLogs.push_back(req.body);
    eventLogBytes += req.body.size();
    while (eventLogBytes > kEventLogBytes && !eventLogs.empty()) {
      eventLogBytes -= eventLogs.front().size();
      eventLogs.pop_front();
    }
    return Data(res, json::object());
  }
  if (path.starts_with("/api/auth/")) return Auth(req, res, path.substr(9), body);
  if (path.starts_with("/api/lobby/version/check") || path.starts_with("/api/lobby/addressable/version") ||
      path.starts_with("/api/lobby/file-sync")) {
    if (!Signed(req, options.phoneKeys)) return Refuse(res, 401, "Unauthorized");
    if (path == "/api/lobby/version/check") return Data(res, LobbyVersionCheck());
    if (path == "/api/lobby/file-sync") {
      // The signed query the remote bundles and catalogs are fetched with, good for an hour.
      const std::string expires = std::to_string(Now() / 1000 + 3600);
      return Data(res, json{{"query", "?expires=" + expires + "&signature=" +
                                          Base64Url(Hmac(tokenSecret, "content_" + expires))}});
    }
    if (path == "/api/lobby/addressable/version") {
      // The remote asset groups go with the configuration: its version.
      const auto document = LobbyDocument();
      const json version = document->is_object() ? document->value("version", json()) : json();
      return Data(res, json{{"version", version.is_string() ? version : json("")}});
    }
    return Data(res, json::object());
  }
  const std::string account = TokenAccount(req.get_header_value("authorization"));
  if (account.empty()) return Refuse(res, 401, "Unauthorized");
  if (path.starts_with("/api/lobby/")) {
    if (auto look = LookUp(path.substr(10), req.params, account)) {
      if (!look->message.empty()) return Message(res, look->message);
      return Data(res, look->data);
    }
    std::optional<std::string> lobby;
    try {
      const std::string route = path.substr(10);
      if (route == "/config" || route == "/all" || route == "/all/server")
        lobby = lobbyCache.RouteText(lobbyDocumentFile, route, req.params, Now());
    } catch (const std::exception& e) {
      return Message(res, e.what());
    }
    if (lobby) return DataText(res, *lobby);
    return NotFound(res);
  }
  Player(req, res, account, body);
}

json LocalBackend::Impl::OngoingMatchOf(const std::string& account) const {
  const auto rows = db->Query("SELECT record FROM running_matches WHERE user=?", {account});
  if (rows.empty()) return json{{"IsMatchFound", false}};
  return RunningMatchAnswer(json::parse(rows[0][0], nullptr, false)).value_or(json{{"IsMatchFound", false}});
}

std::vector<std::pair<std::string, json>> LocalBackend::Impl::Players() {
  std::vector<std::pair<std::string, json>> out;
  for (const auto& row : db->Query("SELECT id, player FROM accounts", {})) {
    json player = json::parse(row[1], nullptr, false);
    if (player.is_object()) out.emplace_back(row[0], std::move(player));
  }
  return out;
}

std::optional<ActionAnswer> LocalBackend::Impl::LookUp(const std::string& route,
                                                       const std::multimap<std::string, std::string>& query,
                                                       const std::string& caller) {
  return LeaderboardLookUp(route, query, caller, [this] { return Players(); }, [this] { return *LobbyDocument(); });
}

void LocalBackend::Impl::ServerLobby(const httplib::Request& req, httplib::Response& res) {
  try {
    return DataText(res, *lobbyCache.RouteText(lobbyDocumentFile, "/all/server", req.params, Now()));
  } catch (const std::exception& e) {
    return Message(res, e.what());
  }
}

// A PvP match's result for `user` (stored snapshot `stored`): the trophies
// and gold of a win or a loss, a running gold rush, the tournaments, the
// quests of the report's "quest_data", the chest into a free slot and the
// career's match counts; stored, and answered as the match server reads it.
ActionAnswer LocalBackend::Impl::PvpReport(const std::string& user, const std::string& stored, const json& body) {
  const bool win = routes::FlagField(body, "win");
  const json result{{"trophy", win ? 30 : -20}, {"gold", win ? 50 : 10}, {"win_rate", 50.0},
                    {"opponent_trophy_change", win ? -20 : 30}};
  json player = PlayerSnapshot(stored, options.playerFixture, user);
  const auto lobbyDocument = LobbyDocument();
  const json& lobby = *lobbyDocument;
  const CareerCounts career = CountForCareer(player, *Rules());
  json credited = result;
  ApplyGoldRush(player, lobby, Now(), win, credited);
  ApplyMatchResult(player, win, credited);
  // The bot deck met is the one the next bot match's deck choice leaves
  // out; a match against a person leaves the last one as it was.
  const std::string botDeck = routes::TextField(body, "bot_deck_name");
  if (!botDeck.empty()) player["last_bot_deck"] = botDeck;
  RecordMatchEndGold(player, routes::Number(credited.value("gold", json(0))));
  RecordMiniTournamentMatch(player, lobby, Now(), credited);
  ApplyQuestData(player, body.value("quest_data", json()), win);
  RecordZeroToHeroMatch(player, body.value("quest_data", json()), Now());
  credited.update(MatchEndChest(player, lobby, Now()));
  // Only the match played (and won) counts for the career's quest: the
  // phone takes its gold and chest from the next login, which its
  // career tracker never sees as a gain.
  CareerCounts played = career;
  const CareerCounts now = CountForCareer(player, *Rules());
  played.matches = now.matches;
  played.pvpWins = now.pvpWins;
  AdvanceCareer(player, lobby, career, played);
  ThemedQuestProgress themed;
  themed.matches = 1;
  themed.wins = win ? 1 : 0;
  AdvanceThemedQuests(player, lobby, Now(), themed);
  StorePlayer(user, player);
  return routes::Data(credited);
}

void LocalBackend::Impl::ServerRoute(const httplib::Request& req, httplib::Response& res, const std::string& path,
                                     const json& body) {
  const std::string user = routes::TextField(body, "user_id");
  if (path == "/api/user/match/userdata") {
    if (auto it = matchData.find(user); it != matchData.end()) return Data(res, it->second);
    const auto acc = db->Query("SELECT player FROM accounts WHERE id=?", {user});
    if (user.empty() || acc.empty()) return UnknownPlayer(res);
    const json player = PlayerSnapshot(acc[0][0], options.playerFixture, user);
    json data = MatchUserData(player, *LobbyDocument());
    // An event match plays the run's deck: a challenge's at the event's card
    // level, a random-deck run's drafted one. Without a run in play the
    // player has no event match to play, so the session gets no data.
    const std::string eventId = routes::Text(body, "event_id");
    if (eventId == "random_kravo") {
      auto deck = RandomDeckMatchDeck(player, *LobbyDocument());
      if (!deck) return Message(res, "no_event_run_in_play");
      data["deck"] = std::move(*deck);
    } else if (!eventId.empty()) {
      json deck = ChallengeMatchDeck(player, eventId, *LobbyDocument());
      if (deck.is_null()) return Message(res, "no_event_run_in_play");
      data["deck"] = std::move(deck);
    }
    return Data(res, data);
  }
  if (path == "/api/matchmaking/lbmatchmaking/match/deck") {
    // The first profile other than the one this player met last; the
    // empty object when there is none.
    const std::string last = routes::TextField(body, "last_leaderbot_opponent_id");
    for (const auto& profile : leaderBots) {
      if (!profile.is_object() || (!last.empty() && profile.value("id", json()) == json(last))) continue;
      json answer = profile;
      answer["is_counter_deck"] = routes::FlagField(body, "prioritize_counter_deck");
      return Data(res, answer);
    }
    return Data(res, json::object());
  }
  const bool report = path == "/api/user/server/endgame/pvp" || path == "/api/user/server/endgame/coop" ||
                      path == "/api/user/server/events/random-kravo/endgame" ||
                      path == "/api/user/server/event/update-record";
  const bool known = report || path == "/api/matchmaking/matches/cache/save" ||
                     path == "/api/matchmaking/matches/cache/remove" || path == "/api/user/server/endgame-mock/pvp";
  if (!known) return NotFound(res);
  // Every report is kept for the tests, a refused one too.
  if (report) KeepReport(path, body, req.body.size());
  const auto acc = db->Query("SELECT player FROM accounts WHERE id=?", {user});
  if (user.empty() || acc.empty()) return UnknownPlayer(res);
  if (path == "/api/matchmaking/matches/cache/save") {
    db->Query("INSERT OR REPLACE INTO running_matches(user, record) VALUES(?, ?)", {user, body.dump()});
    return Data(res, json::object());
  }
  if (path == "/api/matchmaking/matches/cache/remove") {
    EndRunningMatch(user);
    return Data(res, json::object());
  }
  // A player's end-game report closes the running match stored for them, so
  // a later login offers no rejoin into a match that has ended (a phone that
  // was away at the end would otherwise relog into it for ever).
  if (report) EndRunningMatch(user);
  if (path == "/api/user/server/endgame/pvp") {
    // The player takes the match's result; a resent report is applied once.
    return OncePerSession(req, user, res, [&] { return PvpReport(user, acc[0][0], body); });
  }
  if (path == "/api/user/server/event/update-record" || path == "/api/user/server/events/random-kravo/endgame") {
    // A resent report is applied once: its session is looked up before the
    // run is checked (the run a report ended takes no report after it).
    return OncePerSession(req, user, res, [&] {
      json player = PlayerSnapshot(acc[0][0], options.playerFixture, user);
      ActionAnswer check = path == "/api/user/server/event/update-record"
                               ? ChallengeMatchReport(player, body, *LobbyDocument())
                               : RecordRandomDeckMatch(player, body, *LobbyDocument());
      if (check.message.empty()) {
        // An event match counts for the quests as any match the player plays.
        ApplyQuestData(player, body.value("quest_data", json()), routes::FlagField(body, "is_win"));
        StorePlayer(user, player);
      }
      return check;
    });
  }
  if (path == "/api/user/server/endgame/coop") {
    // A resent report is applied once.
    return OncePerSession(req, user, res, [&] {
      json player = PlayerSnapshot(acc[0][0], options.playerFixture, user);
      const bool afk = routes::FlagField(body, "is_afk");
      const json credited = ApplyCoopResult(player, routes::IntField(body, "wave_number"), afk, *LobbyDocument());
      if (!afk) ApplyQuestData(player, body.value("quest_data", json()), false, credited["wave"].get<int64_t>());
      StorePlayer(user, player);
      return routes::Data(json{{"key", credited["key"]}, {"is_afk", afk}, {"gold", credited["gold"]}});
    });
  }
  if (path == "/api/user/server/endgame-mock/pvp") {
    // The chest either outcome will place, as the report will place it.
    json chest = NextMatchEndChest(PlayerSnapshot(acc[0][0], options.playerFixture, user), *LobbyDocument(), Now());
    auto result = [&chest](bool win) {
      json r{{"trophy", win ? 30 : -20}, {"gold", win ? 50 : 10}, {"win_rate", 50.0},
             {"opponent_trophy_change", win ? -20 : 30}};
      r.update(chest);
      return r;
    };
    // The match server shows these before its report is answered: a win
    // shows what a running gold rush would pay (the report credits it).
    json win = result(true);
    json player = PlayerSnapshot(acc[0][0], options.playerFixture, user);
    ApplyGoldRush(player, *LobbyDocument(), Now(), true, win);
    return Data(res, json{{"win_result", std::move(win)}, {"lose_result", result(false)}});
  }
  return NotFound(res);
}

void LocalBackend::Impl::Auth(const httplib::Request& req, httplib::Response& res, const std::string& route,
                              const json& body) {
  if (route.starts_with("/account/sign-up/")) {
    if (!Signed(req, options.phoneKeys)) return Refuse(res, 401, "Unauthorized");
    const std::string provider = route.substr(17);
    // The phone's nonce makes each sign-up's signed bytes its own; a text, when sent.
    if (provider == "anonymous") {
      (void)routes::TextField(body, "nonce", 64);
      return Data(res, Identity(NewAccount(true)));
    }
    const std::string identity = ProviderIdentity(provider, routes::TextField(body, TokenField(provider).c_str(), 4096));
    if (identity.empty()) return Message(res, "invalid_token");
    const auto rows = db->Query("SELECT account FROM providers WHERE provider=? AND identity=?", {provider, identity});
    std::string account = rows.empty() ? NewAccount(false) : rows[0][0];
    if (rows.empty()) db->Query("INSERT INTO providers VALUES(?, ?, ?)", {provider, identity, account});
    return Data(res, Identity(account));
  }
  if (route == "/token/refresh") {
    const std::string token = req.get_header_value("authorization");
    const auto rows = db->Query("SELECT account FROM refresh_tokens WHERE hash=?", {Sha256(token)});
    if (token.empty() || rows.empty()) return Refuse(res, 401, "Unauthorized");
    const std::string account = rows[0][0];
    db->Query("DELETE FROM refresh_tokens WHERE hash=?", {Sha256(token)});  // each refresh token renews once
    if (db->Query("SELECT id FROM accounts WHERE id=?", {account}).empty()) return Message(res, "user_not_found");
    return Data(res, Identity(account));
  }
  const std::string account = TokenAccount(req.get_header_value("authorization"));
  if (account.empty()) return Refuse(res, 401, "Unauthorized");
  if (route == "/token/social-api") {
    // Kept hashed so the social stand-in can tell whose token it is shown.
    const std::string token = Random(16);
    db->Query("INSERT INTO social_tokens(hash, account) VALUES(?, ?)", {Sha256(token), account});
    return Data(res, json{{"token", token}});
  }
  if (routes::TextField(body, "user_id") != account) return Message(res, "user_mismatch");
  for (const std::string provider : kProviders) {
    const std::string identityKey = provider + "_identifier";
    if (route == "/account/disconnect/" + provider) {
      db->Query("DELETE FROM providers WHERE provider=? AND account=?", {provider, account});
      return Data(res, json::object());
    }
    const bool link = route == "/account/link/" + provider, transfer = route == "/account/transfer/" + provider;
    if (!link && !transfer) continue;
    const std::string identity = ProviderIdentity(provider, routes::TextField(body, TokenField(provider).c_str(), 4096));
    if (identity.empty()) return Message(res, "invalid_token");
    const auto rows = db->Query("SELECT account FROM providers WHERE provider=? AND identity=?", {provider, identity});
    if (link && !rows.empty() && rows[0][0] != account) {
      const auto other = db->Query("SELECT player, created FROM accounts WHERE id=?", {rows[0][0]});
      json summary = other.empty() ? json::object() : json::parse(other[0][0], nullptr, false);
      if (!summary.is_object()) summary = json::object();
      summary["last_login"] = other.empty() ? 0 : std::stoll(other[0][1]);
      return Data(res, json{{"existing_account", summary}});
    }
    db->Query("DELETE FROM providers WHERE provider=? AND identity=?", {provider, identity});
    db->Query("INSERT INTO providers VALUES(?, ?, ?)", {provider, identity, account});
    db->Query("UPDATE accounts SET anonymous=0 WHERE id=?", {account});
    return Data(res, json{{identityKey, identity}});
  }
  Refuse(res, 404, "Not Found");
}

void LocalBackend::Impl::Player(const httplib::Request& req, httplib::Response& res, const std::string& account,
                                const json& body) {
  // A body names its player by "user_id" (or "id"); it must be the token's.
  const auto who = body.contains("user_id") ? body["user_id"] : body.contains("id") ? body["id"] : json();
  if (!who.is_null() && (!who.is_string() || who.get<std::string>() != account)) return Message(res, "user_mismatch");
  const std::string route = req.path;
  // A player action is the row of its path after "/api/user" (action_handlers.h).
  const std::string prefix = "/api/user";
  const HandlerRow* row = route.starts_with(prefix) ? HandlerOf(std::string_view(route).substr(prefix.size())) : nullptr;
  // A player action on the stored snapshot, saved when it succeeds.
  auto act = [&]() -> std::optional<ActionAnswer> {
    if (!row) return std::nullopt;
    const auto acc = db->Query("SELECT player FROM accounts WHERE id=?", {account});
    json player = PlayerSnapshot(acc.empty() ? kNoRecord : acc[0][0], options.playerFixture, account);
    const auto lobbyDocument = LobbyDocument();
    const json& lobby = *lobbyDocument;
    auto answer = ServeAction(*row, player, route.substr(prefix.size()), body, lobby, *Rules(),
                              *QuestPool(), Now());
    if (answer && answer->message.empty()) StorePlayer(account, player);
    return answer;
  };
  if (route == "/api/matchmaking/matches/active") return Data(res, OngoingMatchOf(account));
  if (row && row->kind == HandlerKind::MatchReport) {
    // A match against the bot on the phone, its own match server: reported
    // under the player's own sign-in and taken as a PvP match's report,
    // once per game session.
    KeepReport(route, body, req.body.size());
    const auto acc = db->Query("SELECT player FROM accounts WHERE id=?", {account});
    if (acc.empty()) return UnknownPlayer(res);
    return OncePerSession(req, account, res, [&] { return PvpReport(account, acc[0][0], body); });
  }
  // The login and the rows a resend must not apply twice, by the key their
  // first answer is kept under.
  const std::string once = route == kLogin ? route : row && row->once ? std::string(routes::Path(row->action)) : "";
  if (!once.empty()) {
    Once(account, once, req.body, res, account, [&] {
      json data = json::object();
      if (route == kLogin) {
        const auto acc = db->Query("SELECT anonymous, player FROM accounts WHERE id=?", {account});
        json providers = json::array();
        for (const auto& linked : db->Query("SELECT provider FROM providers WHERE account=?", {account})) providers.push_back(linked[0]);
        json player = PlayerSnapshot(acc.empty() ? kNoRecord : acc[0][1], options.playerFixture, account);
        // One copy of the document for the whole login.
        const auto lobbyDocument = LobbyDocument();
        const json& lobby = *lobbyDocument;
        FillCareerQuest(player, lobby);
        TurnTheDay(player, lobby, *QuestPool(), Now());
        AdvanceLoginRewards(player, lobby, Now());
        AdvanceZeroToHero(player, Now());
        RefreshPassiveEvents(player, lobby, Now());
        EnterMiniTournament(player, lobby, Now());
        RefreshTreasureHuntQuests(player, Now());
        RefreshThemedAdTokens(player, lobby, Now());
        RefreshThemedQuests(player, lobby);
        RefreshAdvertDay(player, Now());
        // The answer is made before the record is written, which takes the
        // store's write lock until the request ends.
        const std::string stored = player.dump();
        data = LoginView(std::move(player));
        // The phone's day and quest timers judge a turn against the data's
        // time. Told, not stored: a stored change would count as a new
        // revision and let a resent match report apply twice.
        data["last_login"] = Now();
        data["experience_requirements"] = ExperienceRequirements(lobby);
        data["account"] = json{{"id", account}, {"is_anonymous", !acc.empty() && acc[0][0] == "1"}, {"linked_providers", providers}};
        StoreRecord(account, stored);
      } else if (auto answer = act(); answer && answer->message.empty()) {
        data = std::move(answer->data);
      }
      return data;
    });
    // A match the player still plays is told at every login, a resent one too.
    if (route == kLogin) {
      const json match = OngoingMatchOf(account);
      if (!match.value("IsMatchFound", false)) return;
      json envelope = json::parse(res.body, nullptr, false);
      if (envelope.is_object() && envelope["data"].is_object()) {
        envelope["data"]["ongoing_match"] = match;
        res.set_content(envelope.dump(), "application/json");
      }
    }
    return;
  }
  if (auto answer = act()) {
    if (!answer->message.empty()) return Message(res, answer->message);
    return Data(res, answer->data);
  }
  // A route no action answers is not one of the game's.
  NotFound(res);
}

TestMode LocalBackend::Impl::ModeOf(const std::string& target, std::string* matched) const {
  TestMode mode = TestMode::Normal;
  std::string best;
  for (const auto& [prefix, m] : modes) {
    if (target.starts_with(prefix) && prefix.size() >= best.size()) {
      mode = m;
      best = prefix;
    }
  }
  if (matched) *matched = best;
  return mode;
}

void LocalBackend::Impl::Log(const httplib::Request& req, const std::string& body) {
  LoggedRequest entry{req.method, req.target, body, {}};
  for (const auto& [k, v] : req.headers) entry.headers[k] = v;
  // One entry larger than the whole log keeps its line and headers only.
  if (EntryBytes(entry) > kLogBytes) entry.body.clear();
  if (EntryBytes(entry) > kLogBytes) entry.headers.clear();
  logBytes += EntryBytes(entry);
  log.push_back(std::move(entry));
  while (!log.empty() && (log.size() > kLogEntries || logBytes > kLogBytes)) {
    logBytes -= EntryBytes(log.front());
    log.pop_front();
  }
}

bool LocalBackend::Impl::Admit(const httplib::Request& req, httplib::Response& res) {
  bool normal = false;
  {
    std::lock_guard lock(mutex);
    normal = ModeOf(req.target) == TestMode::Normal;
  }
  const std::string length = req.get_header_value("Content-Length");
  const bool chunked = req.has_header("Transfer-Encoding");
  const bool digits = !length.empty() && length.size() <= 18 &&
                      std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
  const uint64_t declared = digits ? std::stoull(length) : 0;
  int status = 0;
  std::string why;
  if (!length.empty() && !digits) {
    status = 400, why = "a bad Content-Length";
  } else if ((req.method == "GET" || req.method == "HEAD") && (declared > 0 || chunked)) {
    status = 400, why = "a GET request carries no body";
  } else if (req.get_header_value("Content-Type").starts_with("multipart/")) {
    status = 415, why = "Unsupported Media Type";
  } else if (normal) {
    // Test modes answer without looking at the request's credentials.
    bool shown = true;
    switch (GateOf(req.path)) {
      case Gate::Open: break;
      case Gate::Server: shown = SignedHeaders(req, options.serverKeys); break;
      case Gate::Log: shown = SignedHeaders(req, options.phoneKeys) || SignedHeaders(req, options.serverKeys); break;
      case Gate::Phone: shown = SignedHeaders(req, options.phoneKeys); break;
      case Gate::Refresh: shown = !req.get_header_value("authorization").empty(); break;
      case Gate::Token: shown = !TokenAccount(req.get_header_value("authorization")).empty(); break;
    }
    if (!shown) status = 401, why = "Unauthorized";
  }
  if (status == 0 && declared > BodyLimit(req.path)) status = 413, why = "Payload Too Large";
  if (status == 0) return true;
  std::lock_guard lock(mutex);
  Log(req, {});
  Refuse(res, status, why);
  return false;
}

std::string LocalBackend::Impl::SignedWrite(const httplib::Request& req) const {
  const std::string& path = req.path;
  const bool write = path.starts_with("/api/auth/account/sign-up/") || path == "/api/log" || path == "/api/log/orvane" ||
                     path.find("/server/") != std::string::npos || path.find("/matches/cache/") != std::string::npos;
  if (!write || !(Signed(req, options.phoneKeys) || Signed(req, options.serverKeys))) return {};
  return req.get_header_value("api-key") + " " + req.get_header_value("authorization");
}

std::optional<std::optional<std::string>> LocalBackend::Impl::Applied(const std::string& signature) {
  db->Query("DELETE FROM signed_writes WHERE date < ?", {std::to_string(Now() - options.requestWindowMs)});
  const auto rows = db->Query("SELECT kept, answer FROM signed_writes WHERE signature=?", {signature});
  if (rows.empty()) return std::nullopt;
  return rows[0][0] == "1" ? std::optional<std::string>(rows[0][1]) : std::nullopt;
}

void LocalBackend::Impl::Remember(const std::string& signature, const httplib::Request& req,
                                  const httplib::Response& res) {
  const int64_t at = DateWithin(req.get_header_value("req-date")).value_or(Now());
  const bool kept = !req.path.starts_with("/api/auth/");
  db->Query("INSERT OR IGNORE INTO signed_writes(signature, date, kept, answer) VALUES(?, ?, ?, ?)",
            {signature, std::to_string(at), kept ? "1" : "0", kept ? res.body : std::string()});
}

void LocalBackend::Impl::Serve(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex);
  std::string matched;
  const TestMode mode = ModeOf(req.target, &matched);
  if (mode != TestMode::Normal) Log(req, req.body);
  switch (mode) {
    case TestMode::Normal: break;
    case TestMode::Hold:
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
      res.set_content(R"({"success":true,"data":{}})", "application/json");
      return;
    case TestMode::Trickle:
      res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock l(mutex);
        if (!changed.wait_for(l, std::chrono::seconds(30), [&] { return trickles > 0 || released; })) return false;
        if (released) {
          const std::string rest = R"({"success":true,"data":{}})";
          sink.write(rest.data(), rest.size());
          sink.done();
          return true;
        }
        --trickles;
        sink.write(" ", 1);  // whitespace keeps the final reply a valid envelope
        return true;
      });
      return;
    case TestMode::Status401: Refuse(res, 401, "Unauthorized"); return;
    case TestMode::Status426: Refuse(res, 426, "Upgrade Required"); return;
    case TestMode::Status428: Refuse(res, 428, "Precondition Required"); return;
    case TestMode::Status500: Refuse(res, 500, "Internal Server Error"); return;
    case TestMode::NotJson: res.set_content("<html>busy</html>", "text/html"); return;
    case TestMode::Canned: res.set_content(canned[matched], "application/json"); return;
    case TestMode::Drop:
      res.set_content_provider(100, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write(R"({"succ)", 6);
        return offset == 0;  // then the connection is cut
      });
      return;
  }
  if (AnalyticsCollector::Handles(req.path)) {
    const auto answer = analytics->Receive(req.path, req.get_header_value("authorization"), req.get_header_value("rs"),
                                           req.get_header_value("ts"), req.body);
    res.status = answer.status;
    res.set_content(answer.text, answer.status == 200 ? "application/json" : "text/plain");
    Log(req, req.body);
    return;
  }
  if (req.path == "/api/lobby/all/server" && req.method == "GET" && req.body.empty()) {
    // The match server's configuration copy reads the document only, so it
    // is built and written out of the lock: a warm server's full download
    // does not hold up a session start's player data and logs.
    if (!Signed(req, options.serverKeys) && !Signed(req, options.serverKeys, true)) {
      Refuse(res, 401, "Unauthorized");
      Log(req, {});
      return;
    }
    Log(req, req.body);
    const std::string file = lobbyDocumentFile;
    const int64_t now = Now();
    lock.unlock();
    try {
      return DataText(res, *lobbyCache.RouteText(file, "/all/server", req.params, now));
    } catch (const std::exception& e) {
      return Message(res, e.what());
    }
  }
  const std::string signature = SignedWrite(req);
  const std::string player = OwnRequestOf(req);
  lock.unlock();
  if (player.empty()) {
    // Alone: the request may read and write anything, in one transaction
    // from its start.
    std::lock_guard alone(gate);
    std::lock_guard state(mutex);
    StoreWork(req, res, signature, true);
  } else {
    // Beside other players' requests, holding this player's lock: what it
    // reads of the player stays the player's until its transaction ends.
    std::shared_lock beside(gate);
    const auto own = playerLocks.Of(player);
    std::lock_guard held(*own);
    StoreWork(req, res, signature, false);
  }
  lock.lock();
  // A request its credentials did not admit keeps no body here either.
  Log(req, res.status == 401 ? std::string() : req.body);
}

std::string LocalBackend::Impl::OwnRequestOf(const httplib::Request& req) const {
  const std::string& path = req.path;
  if (!db->PerThread() || GateOf(path) != Gate::Token || path.starts_with("/api/auth/") || path.starts_with("/api/lobby/"))
    return {};
  return TokenAccount(req.get_header_value("authorization"));
}

void LocalBackend::Impl::StoreWork(const httplib::Request& req, httplib::Response& res, const std::string& signature,
                                   bool writeFirst) {
  try {
    // The check, the write and its remembered signature in one transaction.
    db->Request(writeFirst, [&] {
      if (const auto applied = signature.empty() ? std::nullopt : Applied(signature)) {
        // The same signed bytes again: the first answer, the write not applied twice.
        if (*applied) return res.set_content(**applied, "application/json");
        return Refuse(res, 409, "the request was already applied");
      }
      Handle(req, res);
      if (!signature.empty() && (res.status == -1 || res.status == 200)) Remember(signature, req, res);
    });
  } catch (const routes::BadField& e) {
    Refuse(res, 400, e.what());
  } catch (const std::exception& e) {
    // Nothing of the request was kept: its writes are rolled back. The
    // operator's log says why; the caller learns only that it failed.
    platform::log::Error("{} {} failed: {}", req.method, req.path, e.what());
    Refuse(res, 500, "Internal Server Error");
  }
}

LocalBackend::LocalBackend(LocalBackendOptions options) : impl_(std::make_unique<Impl>()) {
  auto& im = *impl_;
  im.options = std::move(options);
  im.db = std::make_unique<StoreConnections>(
      std::make_unique<Db>(im.options.databasePath.empty() ? ":memory:" : im.options.databasePath,
                           im.options.busyTimeoutMs),
      im.options.databasePath, im.options.busyTimeoutMs);
  im.lobbyDocumentFile = im.options.lobbyDocumentFile;
  im.analytics = std::make_unique<AnalyticsCollector>(AnalyticsCollector::Options{
      im.options.orvaneApiKey, im.options.phoneKeys.orvanePrivateKey, im.options.printAnalyticsBatch});
  auto secret = im.db->Query("SELECT value FROM meta WHERE key='token_secret'", {});
  if (secret.empty()) {
    im.tokenSecret = Random(32);
    im.db->Query("INSERT INTO meta(key, value) VALUES('token_secret', ?)", {im.tokenSecret});
  } else {
    im.tokenSecret = secret[0][0];
  }
  std::function<bool()> deepenBacklog;
  if (!im.options.certFile.empty()) {
    auto tls = std::make_unique<BoundedServer<httplib::SSLServer>>(im.options.requestBounds, im.options.certFile.c_str(),
                                                                   im.options.keyFile.c_str());
    deepenBacklog = [s = tls.get()] { return s->DeepenBacklog(); };
    im.server = std::move(tls);
  } else {
    auto plain = std::make_unique<BoundedServer<httplib::Server>>(im.options.requestBounds);
    deepenBacklog = [s = plain.get()] { return s->DeepenBacklog(); };
    im.server = std::move(plain);
  }
  // Every route through one gate before its body is read, then one handler.
  im.server->set_payload_max_length(kLargeBodyLimit);
  // One request per connection: after a refusal the unread body must not be
  // read as the connection's next request (buffered whole as one long line).
  im.server->set_keep_alive_max_count(1);
  im.server->set_pre_routing_handler([&im](const httplib::Request& req, httplib::Response& res) {
    return im.Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
  });
  // A client that waits for "100 Continue" hears the refusal before it sends the body.
  im.server->set_expect_100_continue_handler([&im](const httplib::Request& req, httplib::Response& res) {
    return im.Admit(req, res) ? 100 : res.status;
  });
  auto handler = [&im](const httplib::Request& req, httplib::Response& res) { im.Serve(req, res); };
  // A body is read up to its route's limit, then handled as if read whole.
  auto reading = [&im](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    const size_t limit = BodyLimit(req.path);
    std::string body;
    bool tooLarge = false;
    const bool read = reader([&](const char* data, size_t n) {
      if (body.size() + n > limit) {
        tooLarge = true;
        return false;
      }
      body.append(data, n);
      return true;
    });
    if (tooLarge || !read) {
      Impl::Refuse(res, tooLarge ? 413 : 400, tooLarge ? "Payload Too Large" : "the body could not be read");
      return;
    }
    httplib::Request whole = req;
    whole.body = std::move(body);
    im.Serve(whole, res);
  };
  im.server->Get(".*", handler);
  im.server->Post(".*", reading);
  im.server->Put(".*", reading);
  port_ = im.options.port > 0 ? (im.server->bind_to_port(im.options.host, im.options.port) ? im.options.port : -1)
                              : im.server->bind_to_any_port(im.options.host);
  if (port_ <= 0) throw std::runtime_error("the local backend cannot listen on " + im.options.host);
  // A match server's start connects a score of times at once.
  if (!deepenBacklog()) throw std::runtime_error("the local backend cannot deepen its accept queue");
  im.thread = std::thread([&im] { im.server->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!im.server->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

LocalBackend::~LocalBackend() {
  ReleaseHeld();
  impl_->server->stop();
  impl_->thread.join();
}

const AnalyticsCollector& LocalBackend::analytics() const { return *impl_->analytics; }

std::string LocalBackend::base() const {
  return std::string(impl_->options.certFile.empty() ? "http" : "https") + "://" + impl_->options.host + ":" +
         std::to_string(port_);
}

void LocalBackend::SetClock(std::function<int64_t()> now) {
  std::lock_guard lock(impl_->clockMutex);
  impl_->clock = std::move(now);
}
int64_t LocalBackend::NowMilliseconds() const { return impl_->Now(); }
void LocalBackend::SetMode(const std::string& prefix, TestMode mode) {
  std::lock_guard lock(impl_->mutex);
  if (mode == TestMode::Normal) {
    impl_->modes.erase(prefix);
  } else {
    impl_->modes[prefix] = mode;
  }
}
void LocalBackend::SetLobbyDocumentFile(std::string path) {
  std::lock_guard lock(impl_->mutex);
  std::lock_guard file(impl_->documentsMutex);
  impl_->lobbyDocumentFile = std::move(path);
}

void LocalBackend::SetCannedReply(const std::string& prefix, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->modes[prefix] = TestMode::Canned;
  impl_->canned[prefix] = std::move(body);
}
void LocalBackend::ReleaseHeld() {
  std::lock_guard lock(impl_->mutex);
  impl_->released = true;
  impl_->changed.notify_all();
}
void LocalBackend::TrickleStep() {
  std::lock_guard lock(impl_->mutex);
  ++impl_->trickles;
  impl_->changed.notify_all();
}
void LocalBackend::SetUserMatchData(const std::string& userId, const std::string& dataJson) {
  std::lock_guard lock(impl_->mutex);
  impl_->matchData[userId] = json::parse(dataJson, nullptr, false);
  impl_->MakeAccount(userId, true, "INSERT OR IGNORE");
}

void LocalBackend::SetLeaderBots(const std::string& profilesJson) {
  std::lock_guard lock(impl_->mutex);
  json profiles = json::parse(profilesJson, nullptr, false);
  impl_->leaderBots = profiles.is_array() ? std::move(profiles) : json::array();
}

std::vector<std::string> LocalBackend::ServerReports() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> out;
  for (const auto& r : impl_->reports) out.push_back(r.first.dump());
  return out;
}

std::vector<std::string> LocalBackend::RunningMatches() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> out;
  for (const auto& row : impl_->db->Query("SELECT record FROM running_matches ORDER BY user", {})) out.push_back(row[0]);
  return out;
}

std::vector<LoggedRequest> LocalBackend::RequestLog() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->log.begin(), impl_->log.end()};
}
size_t LocalBackend::CountRequests(const std::string& prefix) const {
  std::lock_guard lock(impl_->mutex);
  size_t n = 0;
  for (const auto& r : impl_->log) n += r.target.starts_with(prefix) ? 1 : 0;
  return n;
}
std::vector<std::string> LocalBackend::EventLogs() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->eventLogs.begin(), impl_->eventLogs.end()};
}
int LocalBackend::AppliedCount(const std::string& route) const {
  std::lock_guard lock(impl_->countsMutex);
  auto it = impl_->applied.find(route);
  return it == impl_->applied.end() ? 0 : it->second;
}
std::string LocalBackend::SocialTokenAccount(const std::string& token) const {
  std::lock_guard lock(impl_->mutex);
  if (token.empty()) return {};
  const auto rows = impl_->db->Query("SELECT account FROM social_tokens WHERE hash=?", {Sha256(token)});
  return rows.empty() ? std::string() : rows[0][0];
}
std::string LocalBackend::MakeAccessToken(const std::string& accountId, int64_t expSeconds) const {
  return impl_->MakeToken(accountId, expSeconds);
}
std::string LocalBackend::ProviderToken(const std::string& provider, const std::string& identity) const {
  return "test:" + provider + ":" + identity;
}

LocalBackendOptions ProgramOptions(const backend::http::BackendSettings& settings, const std::string& dataFolder) {
  LocalBackendOptions options;
  const auto& test = settings.environments[static_cast<size_t>(core::KZEnvironment::TEST)];
  options.phoneKeys = test.phoneKeys;
  options.serverKeys = test.serverKeys;
  options.orvaneApiKey = settings.orvaneApiKey;
  options.playerFixture = dataFolder + "/backend/player.json";
  options.dailyQuestPool = dataFolder + "/backend/daily_quests.json";
  options.lobbyDocumentFile = dataFolder + "/lobby/lobby_config.json";
  return options;
}

}  // namespace backend::local
