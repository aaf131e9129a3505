// The match server's program: one game session, one match. It registers the
// matched players before anyone can join, listens on its transport, plays
// the match on the real simulation (the bot on player 1's board in a bot
// match) at 30 frames a second, and returns when the match has ended and its
// end has gone out to the players.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "battle/bot/bot_match.h"
#include "battle/bot/leader_bot.h"
#include "battle/flow/match_types.h"
#include "core/lobby/bot_sections.h"
#include "network/match/match_data.h"
#include "platform/base/result.h"
#include "platform/engine/runtime.h"
#include "platform/net/transport.h"

namespace platform::net {
class IoLoop;
}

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
  // The KCP socket's acknowledgements alone are read only at frame times
  // (one wake-up a frame); a peer's data, a handshake and a goodbye are
  // read as they come (see bench/net/README.md).
  bool readsAtFrames = true;
};

struct MatchServerResult {
  bool finished = false;
  int winner = -1;
  double seconds = 0;
  // The 99th percentile of the frame intervals once the match was built
  // (unscaled seconds; a frame that overruns its 1/30 s shows here).
  double frameP99 = 0;
  double frameMax = 0;
  // Each frame's own work and how late it started against its schedule
  // (99th percentile, seconds): a frame interval is the frame period plus
  // the timer's jitter even on an idle machine, these show a full one.
  double workP99 = 0;
  double lateP99 = 0;
};

// Builds the transport the server listens on (its port already set). Its
// sockets run on `loop` (SocketTransportOptions::loop), which the server's
// frame loop runs between frames: frames, sockets and their timers share
// the server's one thread.
using TransportFactory = std::function<std::unique_ptr<platform::net::Transport>(
    uint16_t port, const std::shared_ptr<platform::net::IoLoop>& loop)>;

class GameNetworkManager;

// The hosting side of a hosted match server: it learns the matched players
// after the server listens, reports the match's start and end, and says
// when the process ends.
class MatchServerHost {
 public:
  virtual ~MatchServerHost() = default;
  // Once, right after the server listens.
  virtual void OnListening(platform::engine::Runtime& runtime, GameNetworkManager& manager) = 0;
  // The matched players once the session is ready to play; nothing before.
  virtual std::optional<MatchData> TakeMatchData() = 0;
  virtual int ArenaIndex() const = 0;
  virtual std::string BotName() const = 0;
  // The match's kind the session decided (friendly, event id, rule and
  // critical values), set on the options the match is built with.
  virtual void ApplyMatchKind(battle::flow::MatchOptions& options) const {}
  // The match manager as it is made (its end-of-match backend is set here).
  virtual void OnGameManager(battle::flow::BaseGameManager& manager) = 0;
  virtual void OnBattleStarted() = 0;
  // The session is over: the program returns.
  virtual bool Ended() const = 0;
  // What the match plays, asked for once when the match is built; null: the
  // content the program was given. It lives as long as the host.
  virtual const battle::bot::BotMatchContent* Content() { return nullptr; }
  // The bot decks and leader-bot conditions the bot plays by; null: the
  // data files' (`content.bots`).
  virtual const core::lobby::BotSections* BotDecks() const { return nullptr; }
  // Where a leader bot is asked for; null: the bot never plays one.
  virtual battle::bot::LeaderBotBackend* LeaderBots() { return nullptr; }
  // The server is being torn down (inside its Runtime): drop what lives on it.
  virtual void OnStopping() {}
};

// Plays the session on the calling thread.
platform::Result<MatchServerResult> RunMatchServer(const MatchServerOptions& options, MatchData matchData,
                                                   const battle::bot::BotMatchContent& content,
                                                   const TransportFactory& transport);
// The same for a session the host delivers after the server listens.
platform::Result<MatchServerResult> RunHostedMatchServer(const MatchServerOptions& options,
                                                         const battle::bot::BotMatchContent& content,
                                                         const TransportFactory& transport, MatchServerHost& host);

}  // namespace network::match
