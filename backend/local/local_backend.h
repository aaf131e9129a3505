// LocalBackend: a stand-in for the game's backend on this machine, for the
// apps and the tests only. It speaks the backend's routes, headers and reply
// envelope over cpp-httplib, keeps accounts, hashed refresh tokens, linked
// providers and player data in an SQLite file, and checks every request as
// the real service must: the request signature (its own code), JWT-shaped
// access tokens with `exp` on its settable clock, and that a body's user id
// is the token's account. The match server's routes take only the match
// server's credential. Player and lobby payloads are minimal.
//
// A request's head is read within bounds before cpp-httplib parses it
// (RequestBounds, platform/net/bounded_http_server.h). Each route takes a body of at most
// its own size, refused from the headers
// (the size, the signature's key and date, the access token) before the body
// is read. A signed request is good for a few minutes around its "req-date",
// and a signed write is applied once: the same signed bytes again are
// refused, across a restart too (the signatures are stored with the write). Bodies are read by kind and range, nested at most as deep as the
// other JSON readers allow. A match server's report is applied once per game
// session (its "game-session-id" header); what a resend is checked against
// is kept in the store, so backends sharing one store answer alike. A route
// none of its own, and a player it does not keep, is answered 404.
//
// Test modes make chosen routes hold or trickle their reply, answer a status
// (401, 426, 428, 500), a non-JSON 200 or a dropped connection; the latest
// requests are logged, within a bounded size.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/backend_settings.h"
#include "backend/http/key_generator.h"
#include "backend/local/analytics_collector.h"
#include "backend/local/request_bounds.h"

namespace backend::local {

struct LocalBackendOptions {
  std::string databasePath;                  // the SQLite file (made when missing)
  backend::http::SigningKeys phoneKeys;      // the phone client's signing keys
  backend::http::SigningKeys serverKeys;     // the match server's credential
  std::string certFile, keyFile;             // both set: HTTPS
  std::string host = "127.0.0.1";
  int port = 0;                              // 0: a free port
  int64_t accessTokenSeconds = 3600;
  std::string playerFixture;                 // a new account's snapshot (data/backend/player.json)
  std::string dailyQuestPool;                // the day's quests are drawn from (data/backend/daily_quests.json)
  std::string lobbyDocumentFile = "data/lobby/lobby_config.json";  // see SetLobbyDocumentFile
  int busyTimeoutMs = 5000;                  // how long a write waits for a store another process locks
  int64_t requestWindowMs = 300'000;         // how far a signed request's "req-date" may be from the clock
  // The analytics gateway's stand-in on the same server ("/log/android" and
  // its kin): the analytics key, and a line per batch (the services log).
  std::string orvaneApiKey;
  std::function<void(const std::string&)> printAnalyticsBatch;
  // How large and how slow a request's head and whole may be.
  RequestBounds requestBounds;
};

// The options the programs start a local backend with: the TEST environment's
// phone and match-server keys from `settings`, and the player fixture and
// lobby document of the data folder `dataFolder`.
LocalBackendOptions ProgramOptions(const backend::http::BackendSettings& settings, const std::string& dataFolder);

struct LoggedRequest {
  std::string method, target, body;
  std::map<std::string, std::string> headers;
};

enum class TestMode { Normal, Hold, Trickle, Status401, Status426, Status428, Status500, NotJson, Drop, Canned };

class LocalBackend {
 public:
  explicit LocalBackend(LocalBackendOptions options);
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  int port() const { return port_; }
  std::string base() const;

  // The clock tokens are checked against (epoch ms); the system clock by default.
  void SetClock(std::function<int64_t()> nowMilliseconds);
  int64_t NowMilliseconds() const;

  // Requests whose target starts with `prefix` take `mode` (Normal clears it).
  void SetMode(const std::string& prefix, TestMode mode);
  // Requests whose target starts with `prefix` get `body` as a 200 reply.
  void SetCannedReply(const std::string& prefix, std::string body);
  // The lobby configuration served on "/api/lobby/all"
  // (data/lobby/lobby_config.json under the working folder by default).
  void SetLobbyDocumentFile(std::string path);
  void ReleaseHeld();   // ends every held or trickled reply
  void TrickleStep();   // lets every trickled reply send one more chunk

  // The answer of the match server's "/match/userdata" for `userId` (a JSON
  // object's text); the player's account is made when missing, so that the
  // match server's reports for them are taken.
  void SetUserMatchData(const std::string& userId, const std::string& dataJson);
  // The leader-bot profiles "/lbmatchmaking/match/deck" offers (a JSON
  // array's text of objects with "id", "name", "trophy", "avatar_index",
  // "attacker_deck_ref" and "counter_deck_ref"); none by default.
  void SetLeaderBots(const std::string& profilesJson);
  // The match server's latest end-of-match reports ({"route", "body"}
  // texts, at most a thousand or so within a few megabytes, oldest first)
  // and the running-match records it stored, one per player (kept in the
  // store, as every backend on it sees them).
  std::vector<std::string> ServerReports() const;
  std::vector<std::string> RunningMatches() const;

  // The latest requests (at most a few thousand, a few megabytes), oldest
  // first; a request refused before its body was read is logged without it.
  std::vector<LoggedRequest> RequestLog() const;
  size_t CountRequests(const std::string& targetPrefix) const;
  // The event records posted to "/api/log", as JSON texts.
  std::vector<std::string> EventLogs() const;
  // What the analytics gateway's stand-in received.
  const AnalyticsCollector& analytics() const;
  // How many times a resendable operation took effect.
  int AppliedCount(const std::string& route) const;

  // The account a social access token was issued to ("/token/social-api"),
  // empty for a token it never issued. Any thread.
  std::string SocialTokenAccount(const std::string& token) const;

  // An access token for `accountId` expiring at `expSeconds` (tests).
  std::string MakeAccessToken(const std::string& accountId, int64_t expSeconds) const;
  std::string ProviderToken(const std::string& provider, const std::string& identity) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace backend::local
