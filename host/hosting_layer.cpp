/*
 * Turns the sidecar's JSON replies into typed session state and drives this process's conversation
 * with it. The parsers check untrusted text without throwing and return an error naming what they
 * could not read. Start launches one coroutine that allocates a given session, reports ready, sets
 * the health loop going and then polls until a session is placed, a shutdown is announced or a
 * reply is unreadable. The coroutines share stopped_, which ends their loops, and alive_, which
 * outlives the object and must be tested before a member is touched after a wait.
 */
#include "host/hosting_layer.h"

#include <algorithm>
#include <cstdlib>

#include "core/event_logger.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "platform/task/awaitables.h"

namespace host {

using nlohmann::json;
using platform::task::Task;

namespace {

constexpr const char* kSidecar = "sidecar";

platform::Error Bad(const std::string& what) { return platform::Fail(kSidecar, what); }

// An absent key and a value of another type both give an empty string, so a caller that must tell
// them apart checks the type first.
std::string Text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The match is exact and case-sensitive; an unknown status becomes NOT_SET and does not fail the
// parse.
PlayerSessionStatus StatusOf(const std::string& s) {
  if (s == "RESERVED") return PlayerSessionStatus::RESERVED;
  if (s == "ACTIVE") return PlayerSessionStatus::ACTIVE;
  if (s == "COMPLETED") return PlayerSessionStatus::COMPLETED;
  if (s == "TIMEDOUT") return PlayerSessionStatus::TIMEDOUT;
  return PlayerSessionStatus::NOT_SET;
}

}  // namespace

// Empty text means no sessions and succeeds with an empty list. One bad entry fails the whole
// list, so a caller never gets part of it.
platform::Result<std::vector<PlayerSession>> ParsePlayerSessions(const std::string& text) {
  if (text.empty()) return std::vector<PlayerSession>{};
  // With the last argument false, malformed text gives a discarded value instead of an exception,
  // hence the is_discarded test here and in the other parsers.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return Bad("session.player_sessions is not a JSON array");
  std::vector<PlayerSession> out;
  for (const auto& e : doc) {
    if (!e.is_object()) return Bad("a player session is not an object");
    PlayerSession s;
    s.PlayerSessionId = Text(e, "player_session_id");
    s.PlayerId = Text(e, "player_id");
    s.Status = StatusOf(Text(e, "status"));
    if (s.PlayerSessionId.empty() || s.PlayerId.empty()) return Bad("a player session lacks its id or player id");
    out.push_back(std::move(s));
  }
  return out;
}

platform::Result<GameSession> ParseSessionAnnotations(const json& a) {
  if (!a.is_object()) return Bad("the annotations are not an object");
  // Text would turn a wrongly typed annotation into an empty one, so the types are checked before
  // any value is read. A missing key is allowed.
  for (const char* key : {"session.id", "session.matchmaker_data", "session.game_properties", "session.player_sessions"}) {
    auto it = a.find(key);
    if (it != a.end() && !it->is_string()) return Bad(std::string(key) + " is not a text");
  }
  GameSession s;
  s.GameSessionId = Text(a, "session.id");
  s.MatchmakerData = Text(a, "session.matchmaker_data");
  const std::string props = Text(a, "session.game_properties");
  if (!props.empty()) {
    const json p = json::parse(props, nullptr, false);
    if (p.is_discarded() || !p.is_object()) return Bad("session.game_properties is not a JSON object");
    for (const auto& [k, v] : p.items()) {
      if (!v.is_string()) return Bad("the game property " + k + " is not a text");
      s.GameProperties.emplace_back(k, v.get<std::string>());
    }
  }
  // GameSession has no place for the player sessions; they are parsed here so that a bad list
  // fails the document, and the caller parses them again to keep them.
  auto sessions = ParsePlayerSessions(Text(a, "session.player_sessions"));
  if (!sessions.ok()) return sessions.error();
  return s;
}

// Address and port are optional, a missing port staying 0, but an "Allocated" state must carry
// annotations that parse. The session takes its address and port from the top level of the reply,
// not from the annotations.
platform::Result<GameServerState> ParseGameServerState(const std::string& text) {
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Bad("the game server state is not a JSON object");
  GameServerState st;
  st.state = Text(doc, "state");
  if (st.state != "Ready" && st.state != "Allocated" && st.state != "Shutdown")
    return Bad("unknown game server state '" + st.state.substr(0, 32) + "'");
  st.address = Text(doc, "address");
  if (auto p = doc.find("port"); p != doc.end()) {
    if (!p->is_number_integer() || p->get<int64_t>() < 0 || p->get<int64_t>() > 65535) return Bad("bad port");
    st.port = p->get<int>();
  }
  if (st.state == "Allocated") {
    auto a = doc.find("annotations");
    if (a == doc.end()) return Bad("an allocated game server without annotations");
    auto session = ParseSessionAnnotations(*a);
    if (!session.ok()) return session.error();
    session.value().IpAddress = st.address;
    session.value().Port = st.port;
    auto players = ParsePlayerSessions(Text(*a, "session.player_sessions"));
    if (!players.ok()) return players.error();
    st.playerSessions = std::move(players.value());
    st.session = std::move(session.value());
  }
  return st;
}

// The whole text must be a number from 1 to 65535: "9000" gives 9000, while "9000x", "0" and
// "70000" give the default.
int SidecarHostingLayer::PortFromEnvironment() {
  const char* v = std::getenv("HOST_SDK_HTTP_PORT");
  if (!v || !*v) return kDefaultPort;
  char* end = nullptr;
  const long p = std::strtol(v, &end, 10);
  return *end == '\0' && p > 0 && p <= 65535 ? static_cast<int>(p) : kDefaultPort;
}

SidecarHostingLayer::SidecarHostingLayer(platform::engine::Runtime& runtime, int sidecarPort)
    : runtime_(runtime), base_("http://127.0.0.1:" + std::to_string(sidecarPort)) {}

SidecarHostingLayer::~SidecarHostingLayer() {
  // Both flags are set before the abort, so a coroutine that resumes because of it finds the layer
  // gone and leaves without touching a member.
  stopped_ = true;
  *alive_ = false;
  if (held_) held_->Abort();
}

void SidecarHostingLayer::Start(int listenPort, std::optional<std::string> sessionDocument) {
  platform::task::Forget(Run(listenPort, std::move(sessionDocument)));
}

// The arguments are taken by value because the coroutine may outlive the caller's temporaries.
// After the wait it uses only its own request, so it can finish after the layer is destroyed.
Task<SidecarHostingLayer::Answer> SidecarHostingLayer::Call(std::string method, std::string path, std::string body,
                                                            int timeoutSeconds) {
  auto request = method == "GET" ? platform::http::WebRequest::Get(base_ + path)
                                 : platform::http::WebRequest::Put(base_ + path, body);
  // Put is used for its body; this line then sets the real verb, such as POST.
  request->SetMethod(method);
  if (method != "GET") request->SetRequestHeader("Content-Type", "application/json");
  request->SetTimeout(timeoutSeconds);
  auto sent = request->Send();
  co_await sent;
  co_return Answer{request->result() == platform::http::Result::Success, request->text()};
}

// Only the first failure reaches onFailure. stopped_ also ends the health loop, so the sidecar
// gets no more health reports from then on.
void SidecarHostingLayer::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  stopped_ = true;
  if (held_) held_->Abort();
  if (onFailure) onFailure(why);
}

Task<void> SidecarHostingLayer::Run(int listenPort, std::optional<std::string> sessionDocument) {
  // A copy of the shared flag stays in the coroutine's frame, readable even when the layer itself
  // has gone.
  auto alive = alive_;
  const double start = runtime_.time().unscaledTime();
  // The clock starts once for both loops below: if /allocate takes 20 of the 30 seconds, /ready
  // has 10 left. It is tested only after a failed call, so a call under way is not cut short.
  auto silent = [&] { return runtime_.time().unscaledTime() - start > kSilentStartSeconds; };
  if (sessionDocument) {
    while (true) {
      auto call = Call("POST", "/allocate", *sessionDocument, 2);
      Answer a = co_await call;
      if (!*alive || stopped_) co_return;
      if (a.ok) break;
      if (silent()) {
        if (onSilentAtStart) onSilentAtStart();
        co_return;
      }
      auto pause = platform::task::Delay(kPollSeconds, platform::task::DelayKind::Unscaled);
      co_await pause;
    }
  }
  while (true) {
    auto call = Call("POST", "/ready", json{{"port", listenPort}}.dump(), 2);
    Answer a = co_await call;
    if (!*alive || stopped_) co_return;
    if (a.ok) break;
    if (silent()) {
      if (onSilentAtStart) onSilentAtStart();
      co_return;
    }
    auto pause = platform::task::Delay(kPollSeconds, platform::task::DelayKind::Unscaled);
    co_await pause;
  }
  platform::log::Info("the sidecar has the process ready");
  platform::task::Forget(HealthLoop());
  while (!stopped_ && !sessionStarted_) {
    // A sidecar that holds the call until the state changes hands a session
    // over the moment it is placed; one that answers at once is asked again
    // kPollSeconds after the last call began.
    const double asked = runtime_.time().unscaledTime();
    auto request = platform::http::WebRequest::Get(base_ + "/gameserver?wait=" + std::to_string(kHoldSeconds));
    // The request must outlast the sidecar's hold: 10 seconds of holding plus 2 for the answer to
    // arrive.
    request->SetTimeout(kHoldSeconds + 2);
    // held_ does not own the request, which lives in this frame. It is set only while the call is
    // in flight, so that ProcessEnding, Fail and the destructor can abort it.
    held_ = request.get();
    auto sent = request->Send();
    co_await sent;
    if (!*alive) co_return;
    held_ = nullptr;
    if (stopped_) co_return;
    const Answer a{request->result() == platform::http::Result::Success, request->text()};
    // A call that fails or times out is simply asked again; only an answer that arrives and cannot
    // be read ends the session.
    if (a.ok) {
      auto state = ParseGameServerState(a.text);
      if (!state.ok()) {
        Fail(state.error().message);
        co_return;
      }
      if (state.value().state == "Allocated" && state.value().session) {
        // The flag and the placement are stored before the callback, so a DescribePlayerSessions
        // made from inside it is already answered locally. Polling ends here, but the health loop
        // goes on.
        sessionStarted_ = true;
        placed_ = Placed{state.value().session->GameSessionId, state.value().playerSessions};
        if (onStartGameSession) onStartGameSession(*state.value().session);
        co_return;
      }
      if (state.value().state == "Shutdown") {
        if (onProcessTerminate) onProcessTerminate();
        co_return;
      }
    }
    // An answer after 0.1 s leaves 0.4 s to wait; one held for 10 s leaves a negative rest, and
    // the next call goes out at once.
    const double left = kPollSeconds - (runtime_.time().unscaledTime() - asked);
    if (left > 0) {
      auto pause = platform::task::Delay(left, platform::task::DelayKind::Unscaled);
      co_await pause;
    }
  }
}

// The first report goes out at once, and the 2 second pause begins after each answer. A failed
// report is not counted and waits for the next turn like any other.
Task<void> SidecarHostingLayer::HealthLoop() {
  auto alive = alive_;
  while (*alive && !stopped_) {
    auto call = Call("POST", "/health", "{}", 2);
    Answer a = co_await call;
    if (!*alive || stopped_) co_return;
    if (a.ok) ++healthReports_;
    auto pause = platform::task::Delay(kHealthSeconds, platform::task::DelayKind::Unscaled);
    co_await pause;
  }
}

Task<std::optional<std::vector<PlayerSession>>> SidecarHostingLayer::DescribePlayerSessions(std::string gameSessionId) {
  if (placed_) {
    // The placement's answer listed them, and only this process's accepts
    // change them since: no second round trip to the sidecar.
    if (placed_->gameSessionId != gameSessionId) co_return std::nullopt;
    // The statuses are changed on a copy, so placed_ keeps the list as the sidecar gave it.
    std::vector<PlayerSession> sessions = placed_->playerSessions;
    for (auto& s : sessions)
      if (std::find(accepted_.begin(), accepted_.end(), s.PlayerSessionId) != accepted_.end())
        s.Status = PlayerSessionStatus::ACTIVE;
    co_return sessions;
  }
  auto alive = alive_;
  auto call = Call("GET", "/gameserver", {}, 2);
  Answer a = co_await call;
  if (!*alive || !a.ok) co_return std::nullopt;
  auto state = ParseGameServerState(a.text);
  if (!state.ok() || !state.value().session || state.value().session->GameSessionId != gameSessionId)
    co_return std::nullopt;
  co_return state.value().playerSessions;
}

// A repeated id is ignored, so each session is posted once. It is recorded before the post and
// whatever the sidecar answers, and so shows as ACTIVE from this moment.
void SidecarHostingLayer::AcceptPlayerSession(const std::string& playerSessionId) {
  for (const auto& s : accepted_)
    if (s == playerSessionId) return;
  accepted_.push_back(playerSessionId);
  // The fleet manager hands the player its connection once the session is taken.
  platform::task::Forget(Call("POST", "/accept", json{{"player_session_id", playerSessionId}}.dump(), 2));
}

Task<void> SidecarHostingLayer::ProcessEnding() {
  stopped_ = true;
  // A held /gameserver call would keep the process from leaving.
  if (held_) held_->Abort();
  auto alive = alive_;
  // Call does not look at stopped_, so this last message still goes out, and its 2 second timeout
  // bounds how long the ending can take.
  auto call = Call("POST", "/shutdown", "{}", 2);
  (void)co_await call;
}

}  // namespace host
