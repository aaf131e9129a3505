/*
 * Runs a player's search for a match over a text web socket, from the request with its region
 * latencies through acceptance to the game server's address. InitializeSocket starts a search and
 * CreateSocket wires the socket: open, close and failed-send events are posted to the main thread,
 * while texts wait in a queue that a frame hook empties one per frame into the response methods.
 * Socket numbers tie events to the current socket, and alive_ stops posts and coroutines that
 * outlast the client. An ordinary close ends in OnClosed and a cooldown, after which a new search
 * may start.
 */
#include "network/matchmaking/gamelift_client.h"

#include "core/event_logger.h"
#include "platform/base/log.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace network::matchmaking {

using core::EventLogLevel;
using platform::task::Task;

namespace {
// One slot per runtime names the client in charge. Instance reads it and returns null before the
// first client registers and after that client is destroyed.
struct InstanceSlot {
  GameliftClient* client = nullptr;
};
}  // namespace

GameliftClient::GameliftClient(platform::engine::Runtime& runtime, GameliftClientPort& port,
                               GameliftClientOptions options)
    : runtime_(runtime), port_(port), options_(std::move(options)) {
  auto& slot = runtime_.OwnedSlot<InstanceSlot>();
  // A second client on the same runtime stays unregistered: it gets no frame hook and no latency
  // service, and duplicate_ makes its destructor leave the first client's slot alone.
  if (slot.client) {
    duplicate_ = true;
    return;
  }
  slot.client = this;
  latencyService_ = options_.latencyService ? options_.latencyService : std::make_shared<LatencyBasedRegionHandler>();
  onlineJson_ = ToText(OnlineSerializable{});
  defaultLatencyArray_ = {LatencyItem{kDefaultRegion, MATCHMAKING_DEFAULT_ACCEPTABLE_LATENCY}};
  frameHook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { ProcessNextMessage(); });
}

// The order matters. alive_ turns false first, so posts and coroutines that resume later leave
// before they touch a member. The frame hook and the tweens capture this without such a check, so
// they have to be removed here.
GameliftClient::~GameliftClient() {
  *alive_ = false;
  if (duplicate_) return;
  runtime_.RemoveFrameHook(frameHook_);
  for (auto* t : {&keepAlive_, &delayedLoadTween_, &availableTween_, &checkIfUserBuggedAfterMatchedTween_,
                  &checkIfUserBuggedOnMatchmakingDisconnect_})
    t->Kill();
  socket_.reset();  // no event of it runs after this
  if (auto* slot = runtime_.GetSlot<InstanceSlot>(); slot && slot->client == this) slot->client = nullptr;
}

GameliftClient* GameliftClient::Instance(platform::engine::Runtime& runtime) {
  auto* slot = runtime.GetSlot<InstanceSlot>();
  return slot ? slot->client : nullptr;
}

void GameliftClient::Log(EventLogLevel level, std::string_view module, std::string_view message,
                         std::string_view second) {
  core::KZEventLogger::EventLog(level, core::EventLogType::None, module, message, second);
}

// ---- starting ----

void GameliftClient::MatchMakingConnect() {
  Log(EventLogLevel::Info, "GameliftMatchmakingConnect", "Default Region: " + port_.DefaultAwsZone());
  InitializeSocket(false, 0);
}

void GameliftClient::FriendlyMatchmakingConnect(int32_t code) {
  Log(EventLogLevel::Info, "FriendlyMatchmakingConnect", "Roomcode: " + std::to_string(code),
      "Default Region: " + port_.DefaultAwsZone());
  InitializeSocket(true, code);
}

Task<void> GameliftClient::CheckRunningSearch(std::shared_ptr<bool> alive) {
  co_await port_.CheckOngoingMatchAndReconnect();
}

// availableAt_ is -1 while no cooldown runs. With a cooldown of 2 seconds begun at unscaled time
// 100 it holds 102: the answer is false at 101 and true from 102 on, even if the tween that sets
// the flag never fires.
bool GameliftClient::NewMatchmakingAvailable() const {
  return newMatchmakingAvailable || (availableAt_ >= 0 && runtime_.time().unscaledTime() >= availableAt_);
}

void GameliftClient::InitializeSocket(bool isFriendly, int32_t code) {
  // A cooldown whose tween a scene change killed is over all the same.
  if (!newMatchmakingAvailable && NewMatchmakingAvailable()) SetNewMatchmakingAvailable();
  // newMatchmakingAvailable works as the lock on starting: it is cleared below and comes back
  // through SetNewMatchmakingAvailable, after a cooldown or a forced close. A refused start asks
  // instead whether the player has a match still running.
  if (!newMatchmakingAvailable) {
    Log(EventLogLevel::Warning, "MatchmakingInitializeSocketNotAvailable");
    platform::task::Forget(CheckRunningSearch(alive_));
    return;
  }
  // A measurement still running is shared instead of started twice, and a finished one is replaced
  // so that a new search measures again. Starting it before the socket connects lets the two waits
  // overlap.
  if (!latencyTaskLazy_ || latencyTaskLazy_->IsCompleted()) latencyTaskLazy_ = GetAwsRegionalLatencies();
  StopCheckTimers();
  gameliftClientWillBeCleared = false;
  forceCloseSocket = false;
  newMatchmakingAvailable = false;
  availableAt_ = -1;
  cancelClickedBeforeConnection = false;
  matchIsAccepted = false;
  cancelClickedBeforeAccept = false;
  StopDelayedLoad();
  availableTween_.Kill();
  port_.SetIsFriendlyGamePlay(isFriendly);
  loadingMatch = false;
  matchLoadedWaitingMatchmaking = false;
  roomCode = code;
  // Both texts carry the user id, so they are built at the first search instead of in the
  // constructor, and kept for later ones.
  if (cancelJson_.empty()) cancelJson_ = ToText(MakeCancel(port_.UserId()));
  if (acceptJson_.empty()) acceptJson_ = ToText(MakeAccept(port_.UserId()));
  // A wrong room code leaves the socket open, so the next code can go over the same connection. No
  // second open event will come for it, hence the join is started here directly.
  if (code != 0 && websocketConnected) {
    Log(EventLogLevel::Info, "MatchMakingConnectToRoom");
    openMode_ = OpenMode::JoinRoom;
    if (!CheckIfMatchmakingCancelled()) platform::task::Forget(MatchmakingConnectedFriendlyJoinMainThread(alive_));
    return;
  }
  // A call with (false, 0) searches, (true, 0) creates a room and (true, 4321) joins room 4321.
  CreateSocket(!isFriendly ? OpenMode::Search : code != 0 ? OpenMode::JoinRoom : OpenMode::CreateRoom);
}

void GameliftClient::CreateSocket(OpenMode mode) {
  // The endpoint is chosen once and then kept. If none can be chosen, the cooldown is what allows
  // another try, since InitializeSocket has already cleared newMatchmakingAvailable.
  if (endpoint.empty()) {
    auto chosen = EndpointFor(port_.Environment(), options_.endpoints);
    if (!chosen.ok()) {
      Log(EventLogLevel::Fatal, "MatchmakingEndpoint", chosen.error().message);
      return SetNewMatchmakingAvailableAfterCooldown();
    }
    endpoint = chosen.value();
  }
  const std::string address = MatchmakingAddress(endpoint, port_.UserId(), port_.Version(), options_.operating_system);
  openMode_ = mode;
  // The socket's events capture this number. Once a later socket takes over, a late event of the
  // old one still carries the old number and is dropped by the checks in the handlers.
  const uint64_t id = ++socketId_;
  subscribedSocket_ = id;
  // The socket's thread only enqueues: dispatcher posts that check the
  // client is alive, and the message queue the frame hook drains.
  auto dispatcher = runtime_.dispatcher();
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Queue> queue = messageQueue_;
  platform::ws::TextSocketEvents events;
  events.on_open = [this, dispatcher, alive, id] {
    dispatcher.Post([this, alive, id] {
      if (auto a = alive.lock(); a && *a) OnOpened(id);
    });
  };
  // This event captures the queue and not the client, so a text that arrives after the queue is
  // gone is dropped. The lock is needed because ProcessNextMessage pops on the main thread.
  events.on_message = [queue, id](std::string text) {
    if (auto q = queue.lock()) {
      std::lock_guard lock(q->mutex);
      q->texts.emplace_back(id, std::move(text));
    }
  };
  events.on_close = [this, dispatcher, alive, id](int code, std::string) {
    dispatcher.Post([this, alive, id, code] {
      if (auto a = alive.lock(); a && *a) OnClosed(id, code);
    });
  };
  events.on_sent = [this, dispatcher, alive, id](bool sent) {
    if (sent) return;
    dispatcher.Post([this, alive, id] {
      if (auto a = alive.lock(); a && *a) OnSendCompleted(id, false);
    });
  };
  events.on_error = [](std::string message) { platform::log::Info("matchmaking socket: {}", message); };
  platform::ws::TextSocketOptions socketOptions;
  socketOptions.wait_time = options_.webSocketWaitTime;
  socket_ = options_.socketFactory ? options_.socketFactory(std::move(events), socketOptions)
                                   : platform::ws::MakeTextSocket(std::move(events), socketOptions);
  socket_->Connect(address);
}

// ---- socket events (main thread) ----

void GameliftClient::OnOpened(uint64_t id) {
  // Both numbers have to match: subscribedSocket_ drops to 0 on unsubscribing, while socketId_
  // stays at the newest socket's number.
  if (id != subscribedSocket_ || id != socketId_) return;
  switch (openMode_) {
    case OpenMode::Search:
      // A forced close requested while the socket was still connecting is carried out now, before
      // a search request goes out.
      if (forceCloseSocket) return ForceCloseSocket();
      websocketConnected = true;
      platform::log::Info("Connected to Matchmaking Servers!");
      return MatchmakingConnectMainThread();
    case OpenMode::CreateRoom:
      websocketConnected = true;
      if (!CheckIfMatchmakingCancelled()) SendOnlineForCreateRoom();
      return;
    case OpenMode::JoinRoom:
      websocketConnected = true;
      if (!CheckIfMatchmakingCancelled()) platform::task::Forget(MatchmakingConnectedFriendlyJoinMainThread(alive_));
      return;
  }
}

// Returns true when the caller has to stop because the player cancelled. A cancel clicked before
// the connection could not be sent at that time, so MatchmakingCancel is posted to run again with
// the socket open; posting lets the caller return before the socket is closed.
bool GameliftClient::CheckIfMatchmakingCancelled() {
  if (cancelClickedBeforeConnection) {
    runtime_.dispatcher().Post([this, alive = std::weak_ptr<bool>(alive_)] {
      if (auto a = alive.lock(); a && *a) MatchmakingCancel();
    });
    return true;
  }
  return cancelClickedBeforeAccept;
}

void GameliftClient::OnClosed(uint64_t id, int code) {
  if (id != subscribedSocket_ || id != socketId_) return;
  platform::log::Info("MatchMaking Server Close Code: {}", code);
  // Unsubscribing first makes texts of this socket that are still queued fail the number check in
  // ProcessNextMessage.
  SocketUnsubscribe();
  platform::task::Forget(MainThreadCloseMatchmakingSearchPanel(alive_));
}

void GameliftClient::OnSendCompleted(uint64_t id, bool sent) {
  if (id != subscribedSocket_ || id != socketId_) return;
  CloseSocketForEdgeCases(sent);
}

// ---- searching ----

void GameliftClient::MatchmakingConnectMainThread() {
  if (gameliftClientWillBeCleared) return;
  Log(EventLogLevel::Info, "MatchmakingConnectMainThread");
  // This method also runs again on an open socket, after a declined or timed-out match, so a
  // cancel is checked on each pass before a new request is sent.
  if (CheckIfMatchmakingCancelled()) {
    Log(EventLogLevel::Info, "MatchmakingConnectMainThreadMMCancel");
    return;
  }
  StopKeepAlive();
  // -1 means that no arena was drawn; event and co-op searches keep it.
  int32_t arenaIndex = -1;
  const bool event = !port_.GameModeId().empty();
  if (event) {
    platform::task::Forget(EventMatchmakingStart(alive_));
  } else {
    arenaIndex = port_.IsCoOpGamePlay() ? -1 : port_.GetUserRandomArenaForMatchmaking();
    platform::task::Forget(MatchMakingStart(alive_, arenaIndex));
  }
  StartKeepAlive();
  StopDelayedLoad();
  // A drawn arena 0 outside an event gives a delay of 0. Arena 3, a co-op search or an event (both
  // -1) waits for the port's load delay. The tween is unscaled, so a paused game clock does not
  // hold it up.
  const float delay = (arenaIndex != 0 || event) ? port_.MatchmakingMatchLoadDelay() : 0.0f;
  delayedLoadTween_ = runtime_.tweens()
                          .DelayedCall(delay, [this, arenaIndex] { ConnectToGameSessionDelayed(arenaIndex); })
                          .SetUnscaled();
}

Task<void> GameliftClient::MatchMakingStart(std::shared_ptr<bool> alive, int32_t arenaIndex) {
  Log(EventLogLevel::Info, "MatchMakingStart");
  port_.SetIsFriendlyGamePlay(false);
  port_.SetEventModifierType(0);
  const bool coop = port_.IsCoOpGamePlay();
  // The current arena and the drawn arenaIndex are separate values; the co-op request leaves the
  // drawn one out. The mode and both arenas are fixed before the wait below, so a change during it
  // does not alter this request.
  const int32_t arena = port_.GetUserCurrentArenaForMatchMaking();
  auto latencies = latencyTaskLazy_ ? *latencyTaskLazy_ : GetAwsRegionalLatencies();
  std::vector<LatencyItem> list = co_await latencies;
  // The client may have been destroyed during the wait. The coroutine holds its own share of the
  // flag, so the flag can still be read when the members cannot.
  if (!*alive) co_return;
  const std::string text =
      coop ? ToText(MakeCoopStart(port_.UserId(), arena, port_.LastOpponentId(), std::move(list)))
           : ToText(MakePvpStart(port_.UserId(), arena, arenaIndex, port_.LastOpponentId(), std::move(list)));
  SendSocketMessage(text);
}

Task<void> GameliftClient::EventMatchmakingStart(std::shared_ptr<bool> alive) {
  Log(EventLogLevel::Info, "EventMatchmakingStart");
  port_.SetIsFriendlyGamePlay(false);
  const std::string eventId = port_.GameModeId();
  // The modifier type and the win count are looked up by event id before the latencies are
  // awaited, so they belong to the same event as the request.
  port_.SetEventModifierType(port_.EventModifierType(eventId));
  const int32_t winCount = port_.EventWinCount(eventId);
  auto latencies = latencyTaskLazy_ ? *latencyTaskLazy_ : GetAwsRegionalLatencies();
  std::vector<LatencyItem> list = co_await latencies;
  if (!*alive) co_return;
  SendSocketMessage(ToText(MakeEventStart(port_.UserId(), eventId, winCount, port_.LastOpponentId(), std::move(list))));
}

void GameliftClient::ConnectToGameSessionDelayed(int32_t arenaIndex) {
  port_.DisableMatchmakingCancelButton();
  port_.ConnectToGameSession(arenaIndex);
  // From now on a closed socket does not end the search: the close handling leaves the panel
  // alone, and SetNewMatchmakingAvailable opens a new socket once the cooldown is over.
  matchLoadedWaitingMatchmaking = true;
}

void GameliftClient::SendOnlineForCreateRoom() {
  if (gameliftClientWillBeCleared) return;
  // No latencies and no start request are sent for a new room; this step just starts the repeated
  // online message. The room's code arrives later in ProcessRoomCreatedResponse.
  port_.SetIsFriendlyGamePlay(true);
  StopKeepAlive();
  StartKeepAlive();
}

Task<void> GameliftClient::MatchmakingConnectedFriendlyJoinMainThread(std::shared_ptr<bool> alive) {
  if (gameliftClientWillBeCleared) co_return;
  port_.SetIsFriendlyGamePlay(true);
  const bool coop = port_.IsCoOpGamePlay();
  const int32_t randomArena = port_.GetUserRandomArenaForMatchmaking();
  // Copied before the wait, so a later InitializeSocket that changes roomCode does not redirect
  // this join.
  const int32_t code = roomCode;
  auto latencies = latencyTaskLazy_ ? *latencyTaskLazy_ : GetAwsRegionalLatencies();
  std::vector<LatencyItem> list = co_await latencies;
  if (!*alive) co_return;
  SendSocketMessage(ToText(MakeRoomJoin(port_.UserId(), coop, randomArena, code, std::move(list))));
  StopKeepAlive();
  StartKeepAlive();
}

void GameliftClient::SendSocketMessage(const std::string& text) {
  // A text for a missing or closed socket is dropped without a word to the caller, so callers
  // cannot take a return from here as proof of sending.
  if (gameliftClientWillBeCleared || !socket_ || !socket_->IsOpen()) return;
  socket_->Send(text);
}

void GameliftClient::SendOnline() {
  if (socket_) socket_->Send(onlineJson_);
}

void GameliftClient::StartKeepAlive() {
  keepAlive_.Kill();
  // Repeats until killed, with the first message one full sendOnlineTimer after the start.
  // Unscaled time keeps the messages going while the game clock is paused.
  keepAlive_ = runtime_.tweens().DelayedCall(sendOnlineTimer, [this] { SendOnline(); }).SetLoops(-1).SetUnscaled();
}

void GameliftClient::StopKeepAlive() { keepAlive_.Kill(); }

void GameliftClient::AcceptMatch() {
  if (CheckIfMatchmakingCancelled()) {
    Log(EventLogLevel::Warning, "AcceptMatch", "Matchmaking already cancelled.");
    return;
  }
  // Set before the text is sent: from here on MatchmakingCancel refuses, so the player cannot
  // leave a match already accepted unless a later response clears the flag.
  matchIsAccepted = true;
  SendSocketMessage(acceptJson_);
  Log(EventLogLevel::Info, "AcceptMatch");
}

// ---- receiving ----

void GameliftClient::ProcessNextMessage() {
  std::pair<uint64_t, std::string> next;
  {
    // The lock covers just the pop. The response runs outside it, so the socket's thread can go on
    // adding texts while a handler works.
    std::lock_guard lock(messageQueue_->mutex);
    if (messageQueue_->texts.empty()) return;
    next = std::move(messageQueue_->texts.front());
    messageQueue_->texts.pop_front();
  }
  // A text of a socket whose handlers were detached is dropped.
  if (next.first != subscribedSocket_) return;
  // Once the player has cancelled, a text already taken from the queue is discarded, so a late
  // match message cannot load a match.
  if (CheckIfMatchmakingCancelled()) return;
  if (forceCloseSocket) return ForceCloseSocket();
  ProcessSocketResponse(next.second);
}

// Passes what Dispatch finds in a message on to the client's own response methods. It lives on the
// stack for one message and holds a plain reference.
struct GameliftClient::Incoming final : MatchmakingHandlers {
  explicit Incoming(GameliftClient& c) : c(c) {}
  GameliftClient& c;
  void MatchCreatedResponse(bool acceptanceRequired) override { c.MatchCreatedResponse(acceptanceRequired); }
  void AcceptanceCompletedResponse(bool accepted) override { c.AcceptanceCompletedResponse(accepted); }
  void MatchmakingCompletedResponse(bool success, const std::optional<MatchmakingCompletedData>& data) override {
    c.MatchmakingCompletedResponse(success, data);
  }
  void MatchmakingFailedResponse() override { c.MatchmakingFailedResponse(); }
  void MatchmakingTimedOutResponse() override { c.MatchmakingTimedOutResponse(); }
  // Nothing is left to do for this answer: MatchmakingCancel closes the panel and the socket
  // itself without waiting for it.
  void MatchmakingCancelledResponse() override {}
  void ProcessRoomCreatedResponse(bool success, std::optional<int32_t> code) override {
    c.ProcessRoomCreatedResponse(success, code);
  }
  void InvalidRoomCodeResponse() override { c.InvalidRoomCodeResponse(); }
  void MatchmakingVersionCheckFailResponse(bool forceUpdate, bool maintenance, bool fail) override {
    c.MatchmakingVersionCheckFailResponse(forceUpdate, maintenance, fail);
  }
  void AlreadyHasMatchResponse(const std::optional<OngoingMatch>& data) override { c.AlreadyHasMatchResponse(data); }
};

void GameliftClient::ProcessSocketResponse(const std::string& text) {
  auto decoded = DecodeMatchmakingMessage(text);
  // A message that does not decode is logged and skipped; the socket and the search go on.
  if (!decoded.ok()) {
    platform::log::Warn("matchmaking message dropped: {}", decoded.error().message);
    return;
  }
  Incoming handlers(*this);
  Dispatch(decoded.value(), handlers);
  // Only the code: a completion carries the player's session, which stays out of the logs.
  if (decoded.value().type != MatchmakingResponse::HEARTBEAT)
    platform::log::Debug("MatchMaking Message {}", static_cast<int>(decoded.value().type));
}

void GameliftClient::MatchCreatedResponse(bool acceptanceRequired) {
  if (gameliftClientWillBeCleared) return;
  // When acceptance is required, the match-found display waits for AcceptanceCompletedResponse,
  // because the other player may still decline. Otherwise it is shown at once.
  if (acceptanceRequired) {
    AcceptMatch();
  } else {
    Log(EventLogLevel::Warning, "MatchCreatedMainThread", "Acceptance required false.");
    port_.ClearCancelButtonClicked();
    if (port_.IsFriendlyGamePlay()) port_.EnableMatchMakingPanel(true);
    port_.ShowMatchFound();
  }
  // The delayed load is stopped before the direct call, or its tween would ask for the game
  // session a second time.
  StopDelayedLoad();
  port_.ConnectToGameSession(-1);
}

void GameliftClient::AcceptanceCompletedResponse(bool accepted) {
  if (gameliftClientWillBeCleared) return;
  if (!accepted) {
    // Cleared before the search restarts, so that the player can cancel again. The restart uses
    // the same socket and sends a new start request.
    matchIsAccepted = false;
    Log(EventLogLevel::Warning, "AcceptanceCompletedMainThread", "Match not accepted!");
    if (websocketConnected) MatchmakingConnectMainThread();
    return;
  }
  Log(EventLogLevel::Info, "AcceptanceCompletedMainThread");
  port_.ClearCancelButtonClicked();
  port_.ShowMatchFound();
}

void GameliftClient::MatchmakingCompletedResponse(bool success, const std::optional<MatchmakingCompletedData>& data) {
  if (gameliftClientWillBeCleared) return;
  if (success) {
    port_.ClearCancelButtonClicked();
    // A false result covers missing data, a player list without this user and a match that is
    // already loading. Those cases, like an unsuccessful completion, go to the check below, which
    // asks whether a match is running.
    if (ParseAndProcessSuccessfulMatchmakingResponse(data)) {
      Log(EventLogLevel::Info, "MatchmakingSuccessfullyFinished");
      CloseWebSocket(false);
      return;
    }
  }
  platform::task::Forget(MatchmakingCompletedEdgeCaseCheck(alive_));
}

bool GameliftClient::ParseAndProcessSuccessfulMatchmakingResponse(const std::optional<MatchmakingCompletedData>& data) {
  if (!data || loadingMatch) return false;
  const std::string me = port_.UserId();
  const MatchedPlayer* local = nullptr;
  for (const auto& p : data->players)
    if (p.playerId == me) {
      local = &p;
      break;
    }
  if (!local) return false;
  // Two players make a real match, such as [me, X] with X as the opponent. A list of just [me] is
  // a bot match, and the opponent id is emptied so that none stays from an earlier match.
  const bool bot = data->players.size() != 2;
  port_.SetIsBotGamePlay(bot);
  if (bot) {
    port_.SetOpponentId("");
  } else {
    for (const auto& p : data->players)
      if (p.playerId != me) {
        port_.SetOpponentId(p.playerId);
        break;
      }
  }
  if (port_.GameModeId().empty() && !port_.IsCoOpGamePlay()) port_.SetMatchArena(data->arena);
  host = data->ipAddress;
  port = data->port;
  playerSessionId = local->playerSessionId;
  port_.SetMatchID(data->gameSessionArn);
  platform::log::Info("Will connect to the match! Host: {} Port: {}", host, port);
  // Both flags are set before the caller closes the socket. loadingMatch refuses a second
  // completion and keeps the close handling from touching the panel; the cleared waiting flag
  // prevents a new search after the cooldown.
  loadingMatch = true;
  matchLoadedWaitingMatchmaking = false;
  StopDelayedLoad();
  port_.CheckSceneLoadAndConnectToGameSession(false);
  return true;
}

Task<void> GameliftClient::MatchmakingCompletedEdgeCaseCheck(std::shared_ptr<bool> alive) {
  Log(EventLogLevel::Info, "MatchmakingCompletedEdgeCaseCheck", "Data is empty on backend MATCHMAKING_COMPLETED message!");
  const bool running = co_await port_.CheckOngoingMatchAndReconnect();
  if (!*alive) co_return;
  if (running) {
    Log(EventLogLevel::Fatal, "MatchmakingCompletedEdgeCaseCheck",
        "Match exists but data is empty on backend MATCHMAKING_COMPLETED message!");
    Log(EventLogLevel::Info, "MatchmakingSuccessfullyFinished");
  } else {
    platform::log::Info("Matchmaking failed.");
    Log(EventLogLevel::Warning, "MatchmakingFailed");
  }
  // The socket is closed whether or not a match was found, and the close event then starts the
  // cooldown.
  CloseWebSocket(false);
}

void GameliftClient::MatchmakingFailedResponse() {
  if (gameliftClientWillBeCleared) return;
  StopDelayedLoad();
  port_.ClearCancelButtonClicked();
  if (websocketConnected) {
    port_.SetMatchmakingSearchButtonActive(true);
    Log(EventLogLevel::Fatal, "MatchmakingFailedMainThread",
        "Matchmaking timed out, probably server issue! Will be searching again.");
    CheckMatchmakingCancelOrRelog();
  } else {
    matchIsAccepted = false;
    Log(EventLogLevel::Warning, "MatchmakingFailedMainThread",
        "Matchmaking timed out, probably server issue! Connection closed, closing panels if still open.");
    CloseMatchmakingSearchPanelOnBugged();
    Clear();
  }
}

void GameliftClient::MatchmakingTimedOutResponse() {
  if (gameliftClientWillBeCleared) return;
  StopDelayedLoad();
  matchIsAccepted = false;
  port_.ClearCancelButtonClicked();
  if (websocketConnected) {
    port_.SetMatchmakingSearchButtonActive(true);
    port_.EnableMatchMakingPanel(true);
    Log(EventLogLevel::Important, "MatchmakingTimedOutMainThread",
        "Matchmaking timed out, probably other user cancelled! Will be searching again.");
    // The socket is still good, so a new request goes over it with no reconnect and no cooldown.
    MatchmakingConnectMainThread();
  } else {
    Log(EventLogLevel::Warning, "MatchmakingTimedOutMainThread",
        "Matchmaking timed out, probably other user cancelled! Connection closed, closing panels if still open.");
    CloseMatchmakingSearchPanelOnBugged();
    Clear();
  }
}

void GameliftClient::ProcessRoomCreatedResponse(bool success, std::optional<int32_t> code) {
  if (gameliftClientWillBeCleared) return;
  if (success && code) {
    port_.FriendlyBattleCode(*code);
  } else {
    platform::log::Info("Matchmaking failed.");
  }
}

void GameliftClient::InvalidRoomCodeResponse() {
  if (gameliftClientWillBeCleared) return;
  // The socket stays open here. After the cooldown the next room code is sent over it by
  // InitializeSocket.
  SetNewMatchmakingAvailableAfterCooldown();
  port_.SetFriendlyJoinMessage();
}

void GameliftClient::MatchmakingVersionCheckFailResponse(bool forceUpdate, bool maintenance, bool fail) {
  Log(EventLogLevel::Fatal, "MatchmakingVersionCheckFail");
  matchIsAccepted = false;
  port_.CloseMatchMakingSearchPanel();
  SetNewMatchmakingAvailableAfterCooldown();
  if (!port_.FlowControllerExists()) return;
  auto flag = [](bool b) { return b ? "True" : "False"; };
  Log(EventLogLevel::Fatal, "MatchmakingVersionCheckFail",
      std::string("Relogging user with popup! ForceUpdate: ") + flag(forceUpdate) + " Maintenance: " +
          flag(maintenance) + " Fail: " + flag(fail));
  port_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                           core::PredefinedActionTypes::InternetConnectionLostRelog, false, false);
}

void GameliftClient::AlreadyHasMatchResponse(const std::optional<OngoingMatch>& data) {
  Log(EventLogLevel::Info, "MatchmakingSuccessfullyFinished");
  CloseWebSocket(false);
  if (!SetMatchData(data, false)) {
    port_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError, core::PredefinedActionTypes::Relog,
                                             true, false);
    return;
  }
  Log(EventLogLevel::Warning, "AlreadyHasMatchResponse", "Match exists, trying to connect!");
  // The close event is posted to the main thread and handled after this method, so clearing the
  // flag here is early enough to keep it from starting another search under the loaded scene.
  matchLoadedWaitingMatchmaking = false;
  StopDelayedLoad();
  port_.CheckSceneLoadAndConnectToGameSession(true);
}

// Takes over the server's description of a running match. Without data it changes no match setting
// and returns false. onStart marks a reconnection from the start of the game and drops the port's
// stored match data.
bool GameliftClient::SetMatchData(const std::optional<OngoingMatch>& data, bool onStart) {
  if (!data) {
    ReconnectionFromStart = false;
    return false;
  }
  port_.SetMatchID(data->MatchId);
  port_.SetIsCoOpGamePlay(data->IsCoOp);
  port_.SetIsFriendlyGamePlay(data->IsFriendly);
  port_.SetIsBotGamePlay(data->IsBotMatch);
  port_.SetGameModeId(data->EventId);
  port_.SetMatchArena(data->Arena);
  host = data->Host;
  port = data->Port;
  if (onStart) {
    port_.DropReconnectionMatchData();
    ReconnectionFromStart = true;
  }
  return true;
}

// ---- cancelling and closing ----

void GameliftClient::MatchmakingCancel() {
  if (matchIsAccepted) {
    Log(EventLogLevel::Warning, "MatchmakingCancel", "Cancel clicked after match is accepted.");
    return;
  }
  StopDelayedLoad();
  // Set before the socket closes, so that texts still waiting in the queue are discarded by
  // CheckIfMatchmakingCancelled.
  cancelClickedBeforeAccept = true;
  if (!loadingMatch) port_.CloseMatchMakingSearchPanel();
  if (websocketConnected) {
    // The cancel has to go out before the close, since SendSocketMessage drops texts once the
    // socket is not open.
    SendSocketMessage(cancelJson_);
    Log(EventLogLevel::Info, "MatchmakingCancel");
    CloseWebSocket(false);
  } else {
    Log(EventLogLevel::Info, "MatchmakingCancel", "Cancel clicked before connection.");
    // Without a connection there is nothing to send on, so the click is remembered and
    // CheckIfMatchmakingCancelled repeats the cancel after the socket opens.
    cancelClickedBeforeConnection = true;
  }
}

void GameliftClient::CheckMatchmakingCancelOrRelog() {
  // After acceptance MatchmakingCancel would return without doing anything, so an accepted player
  // takes the other path.
  if (!matchIsAccepted) return MatchmakingCancel();
  Log(EventLogLevel::Fatal, "ReloggingMatchAcceptedUserAfterMatchmakingIssue", "Matchmaking bugged, relog popup!");
  CloseMatchmakingSearchPanelOnBugged();
}

void GameliftClient::CloseWebSocket(bool forceClose) {
  StopDelayedLoad();
  Log(EventLogLevel::Info, "CloseWebSocket");
  StopKeepAlive();
  // An ordinary close stays subscribed, and OnClosed does the rest with a cooldown. A forced close
  // of a connected socket unsubscribes, so its close event is ignored and availability has to be
  // restored right here.
  if (forceClose) {
    // Pending in both cases, so that a search waiting under a pre-loaded
    // scene is not started again by the forced close itself.
    forceCloseSocket = true;
    if (websocketConnected) {
      SendSocketMessage(cancelJson_);
      SocketUnsubscribe();
      SetNewMatchmakingAvailable();
    }
  }
  if (socket_) socket_->Close();
}

void GameliftClient::ForceCloseSocket() {
  StopDelayedLoad();
  SendSocketMessage(cancelJson_);
  SocketUnsubscribe();
  // SocketUnsubscribe returns early when websocketConnected is false, as it is when OnOpened comes
  // here, so the number is cleared separately.
  subscribedSocket_ = 0;
  if (socket_) socket_->Close();
  DropSocket();
  SetNewMatchmakingAvailable();
}

void GameliftClient::SocketUnsubscribe() {
  if (!websocketConnected) return;
  websocketConnected = false;
  subscribedSocket_ = 0;
}

void GameliftClient::DropSocket() {
  // Closing first lets the service see the close handshake; the socket's
  // events are detached by the number check and by its destruction.
  socket_.reset();
}

void GameliftClient::Clear() { ClearSearch(false); }

void GameliftClient::ForceClear() { ClearSearch(true); }

void GameliftClient::ClearSearch(bool forceClose) {
  StopDelayedLoad();
  cancelClickedBeforeConnection = false;
  loadingMatch = false;
  matchIsAccepted = false;
  cancelClickedBeforeAccept = false;
  StopCheckTimers();
  CloseWebSocket(forceClose);
}

void GameliftClient::SetNewMatchmakingAvailable() {
  StopDelayedLoad();
  // Has to be set before the restart below, because InitializeSocket refuses to start while it is
  // false.
  newMatchmakingAvailable = true;
  availableAt_ = -1;
  cancelClickedBeforeConnection = false;
  cancelClickedBeforeAccept = false;
  StopKeepAlive();
  // Restarts the search for a player who already waits in a pre-loaded scene, with the same mode
  // and room code. InitializeSocket clears the waiting flag, so one load leads to one restart.
  if (matchLoadedWaitingMatchmaking && !forceCloseSocket) InitializeSocket(port_.IsFriendlyGamePlay(), roomCode);
}

void GameliftClient::SetNewMatchmakingAvailableAfterCooldown() {
  // A repeated call replaces the running cooldown and counts from now. The end time is kept beside
  // the tween so that NewMatchmakingAvailable can tell the end without it.
  availableTween_.Kill();
  availableAt_ = runtime_.time().unscaledTime() + connectCooldown;
  availableTween_ = runtime_.tweens().DelayedCall(connectCooldown, [this] { SetNewMatchmakingAvailable(); }).SetUnscaled();
}

Task<void> GameliftClient::MainThreadCloseMatchmakingSearchPanel(std::shared_ptr<bool> alive) {
  StopDelayedLoad();
  Log(EventLogLevel::Info, "MainThreadCloseMatchmakingSearchPanel");
  StopCheckTimers();
  DropSocket();
  // With no match loading and the menu present, the server is asked first whether a match is
  // running, since the socket may have closed after one was made. The panel closes just when the
  // answer is no.
  if (!matchLoadedWaitingMatchmaking && !loadingMatch && port_.MainMenuExists()) {
    const bool running = co_await port_.CheckOngoingMatchAndReconnect();
    if (!*alive) co_return;
    if (running)
      Log(EventLogLevel::Fatal, "MainThreadCloseMatchmakingSearchPanelMatchExists");
    else
      port_.CloseMatchMakingSearchPanel();
  }
  StopKeepAlive();
  SetNewMatchmakingAvailableAfterCooldown();
}

// ---- region latency ----

void GameliftClient::SetDefaultRegion() {
  const std::string zone = port_.DefaultAwsZone();
  // An empty zone leaves the region already in defaultLatencyArray_, which is kDefaultRegion until
  // a zone has been set.
  if (zone.empty()) {
    Log(EventLogLevel::Fatal, "SetDefaultRegion", "Default Region is empty, user will be matchmaking on EU!");
    return;
  }
  Log(EventLogLevel::Info, "SetDefaultRegion", "Default Region is " + zone);
  defaultLatencyArray_[0].region = zone;
}

Task<std::vector<LatencyItem>> GameliftClient::GetAwsRegionalLatencies() {
  // Local copies keep the flag and the latency service alive through the wait, even if the client
  // is destroyed meanwhile. In that case an empty list is returned and no member is read.
  auto alive = alive_;
  auto service = latencyService_;
  const int64_t start = runtime_.EpochMilliseconds();
  SetDefaultRegion();
  const std::string zone = port_.DefaultAwsZone();
  Log(EventLogLevel::Info, "GetAwsRegionalLatencies", "Default Region: " + zone);
  LatencyResponse response = co_await service->GetRegionListForPlayer(zone);
  if (!*alive) co_return std::vector<LatencyItem>{};
  co_return ChooseLatencies(response, defaultLatencyArray_, latencyArray_, zone,
                            runtime_.EpochMilliseconds() - start);
}

}  // namespace network::matchmaking
