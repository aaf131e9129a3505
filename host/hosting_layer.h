// The hosting layer: the fleet manager's calls and callbacks behind one
// interface, every callback on the main thread. SidecarHostingLayer speaks
// the fleet manager's local SDK over HTTP to a sidecar on localhost:
//
//   POST /ready        {"port": N}            once prepared and listening
//   POST /health       {}                     every 2 s from the frame loop
//   GET  /gameserver[?wait=S] -> {"state": "Ready" | "Allocated" | "Shutdown",
//                          "address": "...", "port": N,
//                          "annotations": {"session.id": "...",
//                                          "session.matchmaker_data": "<JSON text>",
//                                          "session.game_properties": "<JSON object text>",
//                                          "session.player_sessions": "<JSON array text>"}}
//                      asked while ready with wait=S: the sidecar may hold
//                      the answer up to S seconds until the state is no
//                      longer "Ready"; calls begin at least 0.5 s apart
//   POST /allocate     <session JSON>          when started holding its session
//   POST /accept       {"player_session_id": "..."}  for each player session taken
//   POST /shutdown     {}                      at termination
//
// A player session is {"player_session_id", "player_id", "status"} with the
// status "RESERVED", "ACTIVE", "COMPLETED" or "TIMEDOUT".
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/task/task.h"

namespace platform::engine {
class Runtime;
}
namespace platform::http {
class WebRequest;
}

namespace host {

struct GameSession {
  std::string GameSessionId;
  std::string IpAddress;
  int Port = 0;
  std::string MatchmakerData;
  std::vector<std::pair<std::string, std::string>> GameProperties;
};

enum class PlayerSessionStatus { NOT_SET = 0, RESERVED = 1, ACTIVE = 2, COMPLETED = 3, TIMEDOUT = 4 };

struct PlayerSession {
  std::string PlayerSessionId;
  std::string PlayerId;
  PlayerSessionStatus Status = PlayerSessionStatus::NOT_SET;
};

// The sidecar's view of this process; fails naming what is unreadable.
struct GameServerState {
  std::string state;
  std::string address;
  int port = 0;
  std::optional<GameSession> session;  // when allocated
  std::vector<PlayerSession> playerSessions;
};
platform::Result<GameServerState> ParseGameServerState(const std::string& text);
// The session annotations of a session document ({"session.id": ..., ...}).
platform::Result<GameSession> ParseSessionAnnotations(const nlohmann::json& annotations);
platform::Result<std::vector<PlayerSession>> ParsePlayerSessions(const std::string& text);

class HostingLayer {
 public:
  virtual ~HostingLayer() = default;
  // Callbacks, on the main thread.
  std::function<void(GameSession)> onStartGameSession;
  std::function<void()> onProcessTerminate;
  // The layer cannot go on (an unreadable reply): the session must end.
  std::function<void(const std::string& why)> onFailure;

  virtual void ActivateGameSession() = 0;
  virtual platform::task::Task<std::optional<std::vector<PlayerSession>>> DescribePlayerSessions(
      std::string gameSessionId) = 0;
  virtual void AcceptPlayerSession(const std::string& playerSessionId) = 0;
  // Tells the fleet manager the process ends; completes when it answered or gave up.
  virtual platform::task::Task<void> ProcessEnding() = 0;
};

class SidecarHostingLayer final : public HostingLayer {
 public:
  static constexpr int kDefaultPort = 9358;
  static constexpr double kHealthSeconds = 2.0;
  static constexpr double kPollSeconds = 0.5;
  // How long a sidecar may hold a /gameserver call while nothing changes.
  static constexpr int kHoldSeconds = 10;
  // A sidecar that has not answered /ready after this long ends the process.
  static constexpr double kSilentStartSeconds = 30.0;

  // The sidecar's port from the environment variable HOST_SDK_HTTP_PORT, else the default.
  static int PortFromEnvironment();

  SidecarHostingLayer(platform::engine::Runtime& runtime, int sidecarPort);
  ~SidecarHostingLayer() override;

  // Allocates `sessionDocument` first when given, then reports ready for
  // `listenPort`, then keeps health and polling going.
  void Start(int listenPort, std::optional<std::string> sessionDocument = std::nullopt);
  // The sidecar never answered at start.
  std::function<void()> onSilentAtStart;

  void ActivateGameSession() override {}
  // Answered from the placement's state once placed (with the sessions this
  // process accepted since as ACTIVE); before that, asked of the sidecar.
  platform::task::Task<std::optional<std::vector<PlayerSession>>> DescribePlayerSessions(
      std::string gameSessionId) override;
  void AcceptPlayerSession(const std::string& playerSessionId) override;
  platform::task::Task<void> ProcessEnding() override;

  int healthReports() const { return healthReports_; }
  const std::vector<std::string>& acceptedSessions() const { return accepted_; }

 private:
  struct Answer {
    bool ok = false;
    std::string text;
  };
  platform::task::Task<Answer> Call(std::string method, std::string path, std::string body, int timeoutSeconds);
  platform::task::Task<void> Run(int listenPort, std::optional<std::string> sessionDocument);
  platform::task::Task<void> HealthLoop();
  void Fail(const std::string& why);

  platform::engine::Runtime& runtime_;
  std::string base_;
  bool stopped_ = false;
  bool sessionStarted_ = false;
  bool failed_ = false;
  int healthReports_ = 0;
  std::vector<std::string> accepted_;
  // The session the sidecar placed here and its player sessions then.
  struct Placed {
    std::string gameSessionId;
    std::vector<PlayerSession> playerSessions;
  };
  std::optional<Placed> placed_;
  platform::http::WebRequest* held_ = nullptr;  // the /gameserver call in flight
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
