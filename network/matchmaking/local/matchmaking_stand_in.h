// A stand-in for the matchmaking service on loopback, for the tests and the
// local services program: a text websocket at "/matchmaking" with the
// phone's query ("user_id", "version", "operating_system"). It pairs random
// PvP, co-op and event searches, gives a lone player a bot match after a set
// wait, sends heartbeats, proposes matches (with or without acceptance),
// places accepted matches on a match server through an allocator (the
// supervisor's POST /allocations by default) and sends the completion. A
// connection that only sends keep-alives gets a room; joins by code pair
// with a room's creator, or wait in a room reserved for an invitation. A
// message it cannot read (not JSON, a NUL byte in it, nested too deep, a
// member of the wrong kind) is answered MATCHMAKING_FAILED (type 3) with a
// "message" saying why, and changes nothing.
//
// Time is the caller's: Tick(now) drives the bot wait, heartbeats and
// acceptance waits (a test ticks it with its stepped clock, the program
// with the steady clock). All methods are thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace network::matchmaking::local {

struct MatchmakingStandInOptions {
  double botWaitSeconds = 5;
  double heartbeatSeconds = 1;
  double acceptWaitSeconds = 10;
  // A connection that sent keep-alives and nothing else for this long gets a room.
  double roomGraceSeconds = 1;
  bool acceptanceRequired = true;
  // Versions answered with the version refusal.
  std::set<std::string> refusedVersions;
  // "http://127.0.0.1:P" of the supervisor's control port.
  std::string allocatorUrl;
  // Replaces the HTTP allocation: gets the allocation request, answers the
  // supervisor's reply object, or nothing for a failed placement. Runs on a
  // worker thread.
  std::function<std::optional<nlohmann::json>(const nlohmann::json& request)> allocate;
  // The ongoing-match object of a player who already has a running match.
  std::function<std::optional<nlohmann::json>(const std::string& userId)> runningMatch;
};

// The ongoing-match object for `userId` from the running-match records the
// match server stored in the local backend (its "cache/save" bodies).
std::optional<nlohmann::json> OngoingMatchFromRecords(const std::vector<std::string>& records,
                                                      const std::string& userId);

class MatchmakingStandIn {
 public:
  // How the next searches go wrong: Drop closes the connection without a
  // close handshake, Fail answers MATCHMAKING_FAILED, TimeOut answers
  // MATCHMAKING_TIMED_OUT, Garbage sends malformed texts first and then goes
  // on normally.
  enum class Switch { Drop, Fail, TimeOut, Garbage };

  explicit MatchmakingStandIn(MatchmakingStandInOptions options = {});
  ~MatchmakingStandIn();
  MatchmakingStandIn(const MatchmakingStandIn&) = delete;
  MatchmakingStandIn& operator=(const MatchmakingStandIn&) = delete;

  platform::Result<uint16_t> Start(uint16_t port = 0);
  void Stop();
  uint16_t port() const;
  std::string Endpoint() const;  // ws://127.0.0.1:P/matchmaking

  void Tick(double nowSeconds);
  // The next `searches` start messages take `s`.
  void SetSwitch(Switch s, int searches = 1);
  // A room for an invitation: the invited player joins it by code. With a
  // creator, that player's next room creation (keep-alives only) takes this
  // room instead of a new one, so the inviter and the invited meet in it.
  int32_t ReserveRoom(const std::string& creator = "");
  // An invitation refused or withdrawn: its room goes.
  void ReleaseRoom(int32_t roomCode);

  // Everything received, as "<user id> <text>" (keep-alives left out).
  std::vector<std::string> Received() const;
  size_t KeepAlivesReceived() const;
  // Completions sent (one per player) and allocation requests made.
  int CompletionsSent() const;
  std::vector<nlohmann::json> Allocations() const;
  size_t OpenConnections() const;
  // Searches waiting for a partner.
  size_t Waiting() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace network::matchmaking::local
