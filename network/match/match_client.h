// A phone's match without its screens: connects to the match server through
// the network manager's session (the 30 s first-connection guard, the rejoin
// after a drop, the give-up), goes through the join (or, when the match runs
// already, the rejoin), mirrors the match and returns when the match's
// result arrives, the server sends it away or the session gives up. It
// plays no moves (an idle player) unless told to play a simple script:
// summon, merge a same-kind pair and power a deck slot up, once a second;
// after a rejoin the script waits until the rebuilt boards were checked.
#pragma once

#include <functional>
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
  // Lines about the match as they happen: checkpoints of both boards, the
  // script's switches, the rejoin and its board check, resynchronisations.
  std::function<void(const std::string&)> report;
  // Polled each frame: true once the app came back from the background.
  std::function<bool()> resumed;
  // Every this many real seconds after the join, a "traffic" line: the bytes
  // received by message kind and the script's merge latencies (0: none),
  // and one more for the whole match when the client ends.
  double trafficEvery = 0;
};

// Every 20 seconds of the wave timer scripted players stay still for four
// (timer 5 down to 2 modulo 20), and both boards are compared when the timer
// shows 2 modulo 20 (the server logs its boards at the same point). A
// checkpoint is named wave * 1000 + timer.
inline bool QuietWaveTimer(int waveTimer) { return waveTimer % 20 >= 2 && waveTimer % 20 <= 5; }
inline bool CheckpointWaveTimer(int waveTimer) { return waveTimer % 20 == 2; }
inline int CheckpointName(int wave, int waveTimer) { return wave * 1000 + waveTimer; }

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
  // Switches of a switchero the script asked for.
  int switches = 0;
  // Unit-state resynchronisations applied after the app came back.
  int resyncs = 0;
  // A rejoin: from the start of the connection to the restored match, and
  // the restore of the reconnection record alone (milliseconds).
  double rejoinMs = -1, restoreMs = -1;
};

using ClientTransportFactory = std::function<std::unique_ptr<platform::net::Transport>()>;

class GameNetworkManager;

// The phone's spawn handlers of a match from a match server: the managers,
// the player objects, the connection and latency objects, the time manager,
// the boards (seen from `manager`'s local player) and the game manager,
// which takes `options` and shows on `screen`.
void RegisterPhoneSpawnHandlers(platform::net::NetworkClient& client, battle::flow::MatchScene& scene,
                                GameNetworkManager& manager, const battle::flow::MatchOptions& options,
                                battle::flow::MatchScreenPort* screen);

platform::Result<MatchClientResult> RunMatchClient(const MatchClientOptions& options,
                                                   const battle::flow::MatchContent& content,
                                                   const ClientTransportFactory& transport);

}  // namespace network::match
