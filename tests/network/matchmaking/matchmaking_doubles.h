// Doubles for the matchmaking client's tests: a recording port (the flow
// controller, screens and match flags), a fixed latency source, scripted
// pings on the stepped clock and a socket the test drives by hand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "network/matchmaking/gamelift_client.h"
#include "platform/engine/runtime.h"

namespace mm_test {

using network::matchmaking::GameliftClientPort;

// Public fields hold the answers a test sets up, and setters write into the same fields, so what
// the client stores comes back from the matching getter. Screen and connection calls append a line
// to `calls` in the order they happen. Setters leave no line there, so check their effect through
// the fields.
class RecordingPort final : public GameliftClientPort {
 public:
  std::string userId = "u1", lastOpponent, zone = "eu-central-1", version = "1.0.0";
  int32_t randomArena = 3, currentArena = 3;
  bool friendly = false, coop = false, bot = false;
  std::string gameModeId, matchId, opponentId;
  // Both keep these starting values until their setter runs, which lets a test tell "never set"
  // from a real arena 0.
  int32_t matchArena = -100, modifier = -1;
  bool flowExists = true;
  float loadDelay = 1.5f;
  bool ongoingAnswer = false;  // what the running-match check reports
  int scene = network::matchmaking::kMainMenuSceneIndex;
  bool menuExists = true, panelActive = true;
  std::vector<std::string> calls;

  // Compares the whole text, arguments included: after `ConnectToGameSession(3)` is recorded,
  // asking for "ConnectToGameSession(3)" gives 1 and "ConnectToGameSession" gives 0. `Saw` follows
  // the same rule.
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  bool Saw(const std::string& call) const { return Count(call) > 0; }

  std::string UserId() const override { return userId; }
  std::string LastOpponentId() const override { return lastOpponent; }
  std::string DefaultAwsZone() const override { return zone; }
  std::string Version() const override { return version; }
  core::KZEnvironment Environment() const override { return core::KZEnvironment::TEST; }
  // Both arena answers start at 3, so a test that must tell which one the client used has to give
  // them different values first.
  int32_t GetUserRandomArenaForMatchmaking() override { return randomArena; }
  int32_t GetUserCurrentArenaForMatchMaking() override { return currentArena; }
  // The event id is ignored here and in the next method: 4 wins and modifier 2 come back whatever
  // event is asked for.
  int32_t EventWinCount(const std::string&) override { return 4; }
  int32_t EventModifierType(const std::string&) override { return 2; }
  bool IsFriendlyGamePlay() const override { return friendly; }
  void SetIsFriendlyGamePlay(bool on) override { friendly = on; }
  bool IsCoOpGamePlay() const override { return coop; }
  void SetIsCoOpGamePlay(bool on) override { coop = on; }
  void SetIsBotGamePlay(bool on) override { bot = on; }
  std::string GameModeId() const override { return gameModeId; }
  void SetGameModeId(const std::string& id) override { gameModeId = id; }
  std::string MatchID() const override { return matchId; }
  void SetMatchID(const std::string& id) override { matchId = id; }
  void SetOpponentId(const std::string& id) override { opponentId = id; }
  void SetMatchArena(int32_t arena) override { matchArena = arena; }
  void SetEventModifierType(int32_t type) override { modifier = type; }
  bool FlowControllerExists() const override { return flowExists; }
  float MatchmakingMatchLoadDelay() const override { return loadDelay; }
  void ConnectToGameSession(int32_t arena) override { calls.push_back("ConnectToGameSession(" + std::to_string(arena) + ")"); }
  void CheckSceneLoadAndConnectToGameSession(bool reconnect) override {
    calls.push_back(std::string("CheckSceneLoadAndConnectToGameSession(") + (reconnect ? "true" : "false") + ")");
  }
  // The answer is read when the coroutine body runs, so set `ongoingAnswer` before the client
  // makes this check.
  platform::task::Task<bool> CheckOngoingMatchAndReconnect() override {
    calls.push_back("CheckOngoingMatchAndReconnect");
    co_return ongoingAnswer;
  }
  // Only the action and `loadFromStart` reach the record; the error type and the last flag are
  // dropped. Relog with `loadFromStart` true gives "Popup(Relog,fromStart)", and with false
  // "Popup(Relog)".
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes, core::PredefinedActionTypes action, bool loadFromStart,
                                          bool) override {
    // An action other than the two compared here is recorded as "ErrorRelog", so that name does
    // not prove which action was passed.
    const char* name = action == core::PredefinedActionTypes::Relog                         ? "Relog"
                       : action == core::PredefinedActionTypes::InternetConnectionLostRelog ? "InternetConnectionLostRelog"
                                                                                            : "ErrorRelog";
    calls.push_back(std::string("Popup(") + name + (loadFromStart ? ",fromStart)" : ")"));
  }
  void DropReconnectionMatchData() override { calls.push_back("DropReconnectionMatchData"); }
  int ActiveSceneIndex() const override { return scene; }
  bool MainMenuExists() const override { return menuExists; }
  void CloseMatchMakingSearchPanel() override { calls.push_back("CloseMatchMakingSearchPanel"); }
  void DisableMatchmakingCancelButton() override { calls.push_back("DisableMatchmakingCancelButton"); }
  // The flag is not recorded, so switching the button on and off leaves the same line;
  // `EnableMatchMakingPanel` does likewise.
  void SetMatchmakingSearchButtonActive(bool) override { calls.push_back("SetMatchmakingSearchButtonActive"); }
  void FriendlyBattleCode(int32_t code) override { calls.push_back("FriendlyBattleCode(" + std::to_string(code) + ")"); }
  void SetFriendlyJoinMessage() override { calls.push_back("SetFriendlyJoinMessage"); }
  void EnableMatchMakingPanel(bool) override { calls.push_back("EnableMatchMakingPanel"); }
  bool CheckIfMatchmakingPanelIsActive() const override { return panelActive; }
  void ShowMatchFound() override { calls.push_back("ShowMatchFound"); }
  void ClearCancelButtonClicked() override {}
};

// Answers at once with a fixed list.
class FixedLatencies final : public network::matchmaking::IServerRegionHandler {
 public:
  // The asked zone comes first with 50 ms, then us-east-1 with 120. Asking for us-east-1 itself
  // therefore lists that region twice. The zone is taken by value so the coroutine frame holds its
  // own copy.
  platform::task::Task<network::matchmaking::LatencyResponse> GetRegionListForPlayer(std::string zone) override {
    network::matchmaking::LatencyResponse r;
    r.Ok({{zone, 50}, {"us-east-1", 120}});
    co_return r;
  }
};

// A ping that finishes `ms` stepped milliseconds after it started (never when negative).
class SteppedPing final : public platform::ws::HostPing {
 public:
  // Timing starts at construction. The runtime is kept by reference and must outlive the ping.
  SteppedPing(platform::engine::Runtime& rt, int64_t ms) : rt_(rt), start_(rt.time().unscaledTime()), ms_(ms) {}
  // The clock counts seconds, hence the factor 1000. The small tolerance absorbs floating-point
  // rounding, which could otherwise delay the end by a step: with `ms` 40 and steps of 0.02 s, the
  // ping is done after the second step. A ping of 0 is done at once.
  bool isDone() const override { return ms_ >= 0 && (rt_.time().unscaledTime() - start_) * 1000 >= ms_ - 1e-6; }
  // Gives the scripted value even before the ping is done, and a negative one unchanged, so it
  // says nothing about completion.
  int64_t time() const override { return ms_; }

 private:
  platform::engine::Runtime& rt_;
  double start_;
  int64_t ms_;
};

// A socket whose events the test raises; what the client sends is recorded.
struct HandSocketWorld {
  // Holds a plain pointer back to the world and uses it even in its destructor, so the world must
  // outlive every socket it made.
  struct Socket final : platform::ws::TextSocket {
    HandSocketWorld* world;
    platform::ws::TextSocketEvents events;
    bool open = false;
    explicit Socket(HandSocketWorld* w, platform::ws::TextSocketEvents e) : world(w), events(std::move(e)) {}
    ~Socket() override {
      // A newer socket may already have taken this place before the old one is destroyed; clearing
      // without the check would cut the test off from the live socket.
      if (world->current == this) world->current = nullptr;
    }
    // Only notes the address. The socket stays closed until the test calls `Open`.
    void Connect(const std::string& url) override { world->urls.push_back(url); }
    void Send(std::string text) override {
      // The text is recorded before the outcome is decided, so `sent` also holds texts whose send
      // was reported as failed.
      world->sent.push_back(text);
      // Reports from inside `Send`, before it returns. Success needs both an open socket and
      // `sendsSucceed`; clearing the latter plays a failing send on an open connection.
      if (events.on_sent) events.on_sent(world->sendsSucceed && open);
    }
    // Counts the request but neither clears `open` nor raises `on_close`; the test plays the
    // closing itself with `CloseFromService`.
    void Close() override { world->closes++; }
    bool IsOpen() const override { return open; }
  };
  std::vector<std::string> urls, sent;
  int closes = 0;
  bool sendsSucceed = true;
  Socket* current = nullptr;

  // The returned function captures this world by address, so the world must not be moved or
  // destroyed while the client can still make sockets. The socket options are ignored.
  auto Factory() {
    return [this](platform::ws::TextSocketEvents e, platform::ws::TextSocketOptions) {
      auto s = std::make_unique<Socket>(this, std::move(e));
      // The caller owns the socket; `current` only watches the newest one. The pointer has to be
      // taken before `s` is moved from, as it would be null afterwards.
      current = s.get();
      return std::unique_ptr<platform::ws::TextSocket>(std::move(s));
    };
  }
  // Needs a live `current`, as do `Message` and `CloseFromService`: a socket must have been made
  // and not yet destroyed.
  void Open() {
    // Set before the callback, so that a text the client sends from within `on_open` is reported
    // as sent.
    current->open = true;
    current->events.on_open();
  }
  void Message(const std::string& text) { current->events.on_message(text); }
  void CloseFromService(int code = 1000) {
    // Cleared before the callback, so a client that looks at `IsOpen` or sends while handling the
    // close finds the socket closed.
    current->open = false;
    current->events.on_close(code, "");
  }
};

}  // namespace mm_test
