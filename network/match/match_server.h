// The match server's program: one game session, one match. It registers the
// matched players before anyone can join, listens on its transport, plays
// the match on the real simulation (the bot on player 1's board in a bot
// match) at 30 frames a second, and returns when the match has ended and its
// end has gone out to the players.
#pragma once

#include <memory>
#include <string>

#include "battle/bot/bot_match.h"
#include "network/match/match_data.h"
#include "platform/base/result.h"
#include "platform/engine/runtime.h"
#include "platform/net/transport.h"

namespace network::match {

struct MatchServerOptions {
  uint16_t port = 7777;
  // Listening address (the port comes from `port`).
  std::string host = "0.0.0.0";
  std::string dataFolder = "data";
  // Real seconds run this many times faster (tests; at most 8).
  double speed = 1;
  // A match still running after this many match seconds ends the program.
  double timeLimit = 3600;
  // Real seconds after the end for the players to take their result.
  double lingerSeconds = 10.0;
  // Where the log file goes; {0} is the port. Empty: no file.
  std::string logPathTemplate = "serverlog-{0}.txt";
};

struct MatchServerResult {
  bool finished = false;
  int winner = -1;
  double seconds = 0;
};

// Builds the transport the server listens on (its port already set).
using TransportFactory = std::function<std::unique_ptr<platform::net::Transport>(uint16_t port)>;

// Plays the session on the calling thread.
platform::Result<MatchServerResult> RunMatchServer(const MatchServerOptions& options, MatchData matchData,
                                                   const battle::bot::BotMatchContent& content,
                                                   const TransportFactory& transport);

}  // namespace network::match
