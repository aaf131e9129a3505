// A phone's match without its screens: connects to the match server through
// the network manager's session (the 30 s first-connection guard, the rejoin
// after a drop, the give-up), goes through the join (or, when the match runs
// already, the rejoin), mirrors the match and returns when the match's
// result arrives, the server sends it away or the session gives up. It
// plays no moves (an idle player) unless told to play a simple script:
// summon, merge a same-kind pair and power a deck slot up, once a second.
#pragma once

#include <string>

#include "battle/flow/match_scene.h"
#include "core/enums.h"
#include "network/match/match_server.h"
#include "platform/base/result.h"

namespace network::match {

struct MatchClientOptions {
  // The match server's host and base port, as matchmaking names them.
  std::string host = "127.0.0.1";
  uint16_t port = 7777;
  core::ClientMatchConnectionMode connectionMode = core::ClientMatchConnectionMode::KCP;
  std::string userId;
  std::string playerSessionId;
  std::string deviceId = "device-1";
  std::string dataFolder = "data";
  double speed = 1;
  // Real seconds before the client gives up.
  double timeLimit = 3600;
  // Play the script instead of idling.
  bool play = false;
};

struct MatchClientResult {
  bool joined = false;
  bool rejoined = false;
  bool resultShown = false;
  bool sentAway = false;
  int localPlayerIndex = -1;
  int outcome = -1;  // the result screen's outcome value
  // The match's round-trip times in milliseconds (the latency checker's).
  float averageLatency = 0, maxLatency = 0;
  // A reconnection record that did not decode: the client gave up.
  bool relogged = false;
  // Requests the script sent.
  int requests = 0;
};

using ClientTransportFactory = std::function<std::unique_ptr<platform::net::Transport>()>;

platform::Result<MatchClientResult> RunMatchClient(const MatchClientOptions& options,
                                                   const battle::flow::MatchContent& content,
                                                   const ClientTransportFactory& transport);

}  // namespace network::match
