/*
 * Keeps one websocket to the social service open, sends the player's social actions over it and
 * hands what arrives to the host. Start opens the socket through a coroutine that waits for a
 * token; once open, the client reports its page and starts a ping loop. The open and close events
 * are posted to the main thread, while texts go into a locked inbox that Update empties one at a
 * time. A missing pong, a lost socket or a resume leads back to OpenSocket, and counters limit how
 * long it keeps trying. Each socket has its own Link, so late events from a dropped one are
 * ignored.
 */
#include "network/social/social_client.h"

#include <atomic>
#include <utility>

#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/tween_manager.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace network::social {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using core::TweenManager;

// Shared by one socket's callbacks and the client. The flag is atomic because the callbacks read
// it outside the main thread while DropSocket clears it. The inbox is shared too, so a late text
// never needs the client itself.
struct SocialClient::Link {
  std::atomic<bool> attached{true};
  std::shared_ptr<Inbox> inbox;
};

namespace {
constexpr const char* kPage = "MainMenu";
}

// Must run before Start, since OpenSocket quits without a host. The host is kept as a plain
// pointer and has to stay valid while the client is in use.
void SocialClient::Configure(SocialClientHost* host, SocialClientOptions options) {
  host_ = host;
  options_ = std::move(options);
}

void SocialClient::Awake() {
  GenericSingletonClass<SocialClient>::Awake();
  // A second instance only marks itself. Start and Update then return at once, so it opens no
  // socket and never replaces the registered service.
  if (IsSingletonDuplicate()) {
    duplicate_ = true;
    return;
  }
  // The ping text never changes, so it is built once and reused.
  pingJson = ToText(MakePing());
  _syncSerializable = SyncSerializable{};
  core::Service<core::SocialSyncClient>::Provide(runtime(), this, &gameObject());
}

void SocialClient::Start() {
  if (duplicate_) return;
  InitializeSocket(currentPage);
}

void SocialClient::OnDestroy() {
  *alive_ = false;
  // Expires the weak pointers held by a waiting OpenSocket, by posted socket events and by the
  // waiting panel's callback, so none of them touches the client afterwards. This comes before the
  // duplicate test and so holds for every instance.
  alive_.reset();
  if (duplicate_) return;
  DropSocket();
  StopPingLoop();
  StopPongCheck();
}

size_t SocialClient::QueuedMessages() const {
  // The socket's callback may add a text at the same moment.
  std::lock_guard<std::mutex> g(messageQueue->lock);
  return messageQueue->texts.size();
}

void SocialClient::PostToMainThread(std::function<void()> action) {
  if (options_.mainThreadCall) options_.mainThreadCall(std::move(action));
  else runtime().dispatcher().Post(std::move(action));
}

// ---- opening ----

void SocialClient::InitializeSocket(ClientPages page) { platform::task::Forget(OpenSocket(page)); }

platform::task::Task<void> SocialClient::OpenSocket(ClientPages page) {
  if (socialClientWillBeDestroyed || !host_) co_return;
  // A ping tick or resume while an opening waits for its token adds nothing.
  if (openingInFlight_) co_return;
  // Marks the time spent waiting for the token, when there is no new socket yet that other callers
  // could notice.
  openingInFlight_ = true;
  std::weak_ptr<bool> alive = alive_;
  std::optional<std::string> token = co_await host_->GetSocialApiAccessToken();
  // The client may have been destroyed during the wait, so this test must come before any member
  // is touched.
  if (alive.expired()) co_return;
  // Has to be cleared before HandleTokenGetFailed, whose retry comes back into this method and
  // would otherwise return at once.
  openingInFlight_ = false;
  if (socialClientWillBeDestroyed) co_return;
  if (!token || token->empty()) {
    HandleTokenGetFailed(page);
    co_return;
  }
  // Counts openings since the last usable message; ProcessSocketResponse sets it back to 0. The
  // opening that reaches the limit makes no socket but removes the client, so a service that never
  // answers is not tried forever.
  if (++initializeSocketBlockCount >= kMaxSilentOpenings) {
    ClearAndDestroy();
    co_return;
  }
  // Looked up on the first opening and reused for later ones.
  if (endpoint.empty()) {
    auto e = EndpointFor(options_.environment, options_.endpoints);
    if (!e.ok()) throw std::out_of_range(e.error().message);
    endpoint = e.value();
  }
  // A check left from the previous socket could otherwise fire and close the new one.
  StopPongCheck();
  isForceClosed = false;
  // An earlier opening may still own a socket: one live socket at a time.
  DropSocket();

  auto link = std::make_shared<Link>();
  link->inbox = messageQueue;
  // The hook and the dispatcher are copied so that the callbacks can post without reading the
  // client's members from another thread.
  auto post = options_.mainThreadCall;
  platform::engine::Dispatcher dispatcher = runtime().dispatcher();
  auto toMain = [post, dispatcher](std::function<void()> action) {
    if (post) post(std::move(action));
    else dispatcher.Post(std::move(action));
  };
  platform::ws::TextSocketEvents events;
  // The link is tested twice: here to save a useless post, and again on the main thread, because
  // the socket may have been dropped or replaced while the action was queued.
  events.on_open = [link, toMain, alive, this] {
    if (!link->attached) return;
    toMain([link, alive, this] {
      if (!alive.expired() && link->attached && link == link_) {
        socketOpen_ = true;
        SocialConnectMainThread(false);
      }
    });
  };
  events.on_close = [link, toMain, alive, this](int, std::string) {
    if (!link->attached) return;
    toMain([link, alive, this] {
      if (!alive.expired() && link->attached && link == link_) {
        socketClosed_ = true;
        SocialDisconnectedMainThread();
      }
    });
  };
  // Texts skip the dispatcher and go straight into the inbox. Those already queued outlive a
  // socket change and are still processed, in the order they came.
  events.on_message = [link](std::string text) {
    if (!link->attached) return;
    std::lock_guard<std::mutex> g(link->inbox->lock);
    link->inbox->texts.push_back(std::move(text));
  };
  platform::ws::TextSocketOptions socketOptions;
  socketOptions.wait_time = webSocketWaitTime;
  _webSocket = options_.makeSocket ? options_.makeSocket(std::move(events), socketOptions)
                                   : platform::ws::MakeTextSocket(std::move(events), socketOptions);
  link_ = link;
  // Both flags false means "still connecting", which SendPing relies on. They and link_ are set
  // before Connect, so an early open event finds its link current and its flag is not wiped.
  socketOpen_ = socketClosed_ = false;
  _webSocket->Connect(SocialAddress(endpoint, host_->CurrentUser().id, page, *token));
}

// Retries at once, without a delay. With a limit of 10, as the log text has it, failures 1 to 9
// start another opening and the tenth only logs. The count returns to 0 when a socket opens.
void SocialClient::HandleTokenGetFailed(ClientPages page) {
  platform::log::Error("Social Api Token get failed");
  if (++initializeSocketRetryCount < kMaxTokenTries) {
    InitializeSocket(page);
    return;
  }
  KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "SocialClientInitializeSocket",
                          "Cannot get token after 10 tries");
}

// Runs after a socket opens and, with fromPause true, after a resume on the same socket. It
// reports the current page again, since a new connection knows nothing of earlier updates, and
// restarts the pings.
void SocialClient::SocialConnectMainThread(bool fromPause) {
  if (socialClientWillBeDestroyed) return;
  if (!fromPause) initializeSocketRetryCount = 0;
  isSocialSocketAlive = true;
  try {
    SetPage(currentPage);
    KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::Warning, "SocialConnectedMainThread");
    StopPongCheck();
    StopPingLoop();
    InitializePingSendTween();
  } catch (const std::exception& e) {
    // Closes the half-prepared socket before a new opening is asked for.
    CloseWebSocket();
    InitializeSocket(currentPage);
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "SocialConnectedMainThreadFailed", e.what());
  }
}

// Only records the loss. The next ping tick or a resume finds the socket closed and opens a new
// one.
void SocialClient::SocialDisconnectedMainThread() {
  if (socialClientWillBeDestroyed || isForceClosed) return;
  KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::Warning, "SocialDisconnectedMainThread");
  isSocialSocketAlive = false;
}

// ---- sockets ----

void SocialClient::DropSocket() {
  if (link_) link_->attached = false;
  link_.reset();
  _webSocket.reset();
  socketOpen_ = socketClosed_ = false;
}

// Detaching before Close keeps a deliberate close from being handled as a lost connection.
// isForceClosed stays set until the next opening gets past its token.
void SocialClient::CloseWebSocket() {
  if (!_webSocket) return;
  if (link_) link_->attached = false;
  isForceClosed = true;
  _webSocket->Close();
  DropSocket();
}

void SocialClient::ReconnectToWebSocket() {
  DropSocket();
  InitializeSocket(currentPage);
}

void SocialClient::ClearAndDestroy() {
  KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SocialClientClearAndDestroy",
                          "Retry count is: " + std::to_string(initializeSocketBlockCount));
  CloseWebSocket();
  StopPingLoop();
  StopPongCheck();
  // Withdrawn before the object is destroyed, so other code can no longer look up a client that is
  // about to go.
  core::Service<core::SocialSyncClient>::Withdraw(runtime(), this);
  platform::engine::Object::Destroy(&gameObject());
}

// A text is dropped, not queued, while the socket is not open. The page is sent again on
// connecting, but other requests made in that time are lost.
void SocialClient::SendSocketMessage(const std::string& text) {
  if (socialClientWillBeDestroyed) return;
  if (_webSocket && _webSocket->IsOpen()) _webSocket->Send(text);
}

// ---- ping and pong ----

void SocialClient::InitializePingSendTween() {
  SendPing();
  StopPingLoop();
  pingSendTween = runtime().tweens().NewSequence();
  pingSendTween.AppendInterval(static_cast<float>(pingTimer)).AppendCallback([this] { SendPing(); });
  pingSendTween.SetLoops(-1).SetId(TweenManager::EXCLUDED_ID_ZERO).SetTarget(this);
  pingSendTween.OnComplete([this] { TweenManager::RemoveTweenFromExcludedList(pingSendTween); });
  // The loop is registered on the excluded list, so StopPingLoop has to end it with the matching
  // call for that list and not with the plain kill used for the pong check.
  TweenManager::AddTweenToExcludedList(pingSendTween);
}

void SocialClient::StopPingLoop() {
  if (pingSendTween.valid()) TweenManager::CheckAndKillTweenOnExcludedList(pingSendTween);
  pingSendTween = {};
}

void SocialClient::StopPongCheck() {
  if (pongCheckTween.valid()) TweenManager::CheckAndKillTween(pongCheckTween);
  pongCheckTween = {};
}

// Has three outcomes: an open socket gets a ping and a fresh pong check, a socket still connecting
// is left alone, and a missing or closed one is replaced.
void SocialClient::SendPing() {
  if (socialClientWillBeDestroyed) return;
  if (_webSocket && _webSocket->IsOpen()) {
    _webSocket->Send(pingJson);
    // Clearing this after the send loses no pong, since answers are read only in Update, on this
    // same thread.
    isPongReceived = false;
    // Each ping cancels the check of the one before, so pongCheckTimer must run out before the
    // next ping or the check never fires. Unscaled time keeps it running when the game's time is
    // slowed or stopped.
    StopPongCheck();
    pongCheckTween = runtime()
                         .tweens()
                         .DelayedCall(static_cast<float>(pongCheckTimer),
                                      [this] { KillSocketAndReconnectIfNoPongReceived(); })
                         .SetUnscaled(true)
                         .SetTarget(this);
    return;
  }
  if (_webSocket && !socketOpen_ && !socketClosed_) return;  // still connecting
  DropSocket();
  InitializeSocket(currentPage);
}

// A socket can look open although the other side is gone; the missing pong is what reveals it. The
// replacement still counts towards the silent openings limit.
void SocialClient::KillSocketAndReconnectIfNoPongReceived() {
  if (socialClientWillBeDestroyed || isPongReceived) return;
  if (_webSocket && _webSocket->IsOpen()) _webSocket->Close();
  DropSocket();
  InitializeSocket(currentPage);
}

// ---- receiving ----

void SocialClient::Update() {
  if (duplicate_) return;
  std::string text;
  {
    std::lock_guard<std::mutex> g(messageQueue->lock);
    if (messageQueue->texts.empty()) return;
    text = std::move(messageQueue->texts.front());
    messageQueue->texts.pop_front();
  }
  ProcessSocketResponse(text);
}

bool SocialClient::PopupPage() const {
  return currentPage == ClientPages::MAIN_MENU || currentPage == ClientPages::FRIEND_LIST;
}

// Decodes a text, drops what cannot be used and routes the rest by type. Friend list updates
// always reach the host, while pop-ups and panels need a page that shows them and mostly the menu
// shell as well.
void SocialClient::ProcessSocketResponse(const std::string& text) {
  if (socialClientWillBeDestroyed) return;
  auto decoded = DecodeSocialMessage(text);
  if (!decoded.ok()) {
    platform::log::Warn("social message dropped: {}", decoded.error().message);
    return;
  }
  const SocialMessage& m = decoded.value();
  using R = SocialSocketResponse;
  // A request or invitation naming this player as its sender was meant for
  // someone else.
  const std::string self = host_->CurrentUser().id;
  if ((m.requester && m.requester->id == self) ||
      (m.invitation && m.invitation->inviter.user_basic_data.id == self)) {
    platform::log::Warn("social message for another user dropped (type {})", static_cast<int32_t>(m.type));
    return;
  }
  // Pongs, errors and list updates are left out of the event log.
  if (m.type != R::PONG && m.type != R::ERROR_MESSAGE_RECEIVED && m.type != R::FRIEND_LIST_UPDATE)
    KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SocialSystemsResponse", text);
  // Any message that gets this far, even an error, shows that the service answers, so the silent
  // openings start again from 0. Texts dropped above do not count.
  initializeSocketBlockCount = 0;
  const bool shell = host_->MenuShellExists();
  switch (m.type) {
    case R::PONG: isPongReceived = true; break;
    case R::ERROR_MESSAGE_RECEIVED:
      if (m.hasData && PopupPage() && shell) host_->ShowSocialSystemFadingText(m.errorText);
      break;
    case R::FRIEND_REQUEST_RECEIVED:
      if (PopupPage() && shell) host_->FillFriendRequestPanelData(m);
      break;
    case R::FRIEND_LIST_UPDATE: host_->UpdateFriendData(m); break;
    case R::MATCH_REQUEST_SENT:
      if (m.invitation && PopupPage() && shell) host_->FillMatchRequestPanelData(m);
      break;
    case R::MATCH_REQUEST_RESPONSE:
      // The shell is not tested here because MatchRequestResponse tests it only for the step that
      // needs it.
      if (m.hasData && PopupPage()) MatchRequestResponse(m);
      break;
    case R::CANCEL_MATCH_REQUEST:
      if (PopupPage() && shell) host_->CloseRequest();
      break;
    case R::FRIEND_REQUEST_SENT:
      // Logged when the service confirms the request and not in AddFriend, so refused requests are
      // not counted as sent.
      if (m.hasData)
        LogEvent("friend_request_sent",
                 {{"sent_to ", m.sentToUserId}, {"friend_count ", std::to_string(host_->FriendCount())}});
      break;
    default: break;
  }
}

// Runs for the inviting player. On acceptance this side connects with 0, while the player who
// accepts passes roomCodeForFriendlyMatch in RespondMatchRequest.
void SocialClient::MatchRequestResponse(const SocialMessage& m) {
  if (!m.isAccepted) {
    host_->ToggleFriendlyMatchCanceledPanel(true);
    return;
  }
  if (host_->MenuShellExists()) host_->SetMatchmakingCancelButtonActive(false);
  host_->FriendlyMatchmakingConnect(0);
}

// ---- outgoing ----

namespace {
void Info(const char* location) { KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, location); }
}  // namespace

// Does nothing without an analytics service. The property names are passed on exactly as given,
// including the trailing space that callers use, so trimming one would rename the property.
void SocialClient::LogEvent(const std::string& name,
                            std::initializer_list<std::pair<std::string, std::string>> props) {
  auto* analytics = core::Service<core::AnalyticsServices>::Get();
  if (!analytics) return;
  nlohmann::json custom = nlohmann::json::object();
  for (const auto& [k, v] : props) custom[k] = v;
  analytics->LogEvent(name, std::string(kPage), custom, std::nullopt, std::nullopt);
}

void SocialClient::SetPage(ClientPages clientPage) {
  Info("SetSocialSystemsPage");
  // Stored even when nothing can be sent, so the next connection reports the latest page.
  currentPage = clientPage;
  SendSocketMessage(ToText(MakePageUpdate(clientPage)));
}

void SocialClient::SetOffline() {
  Info("SocialSystemsSetOffline");
  SendSocketMessage(ToText(MakeSetOffline()));
}

void SocialClient::AddFriend(const std::string& UserID) {
  Info("ClientAddFriend");
  SendSocketMessage(ToText(MakeAddFriend(UserID)));
}

// The bot's name and avatar come from the host; its trophy count is drawn between bounds that
// depend on the player's league state, highest trophy and arena.
void SocialClient::AddBotFriend() {
  Info("ClientAddBotFriend");
  const UserBasicData bot = host_->BotOpponent();
  const TrophyBounds b =
      BotTrophyBounds(host_->IsLeagueUser(), host_->HighestTrophy(), host_->ArenaMinTrophy(), host_->ArenaMaxTrophy());
  const int32_t trophy = runtime().random().Range(b.lo, b.hi);
  SendSocketMessage(ToText(MakeAddBotFriend(bot.name, bot.avatar_index, trophy)));
}

// The friend count logged is the one the host holds now; the list that reflects this answer comes
// later from the service.
void SocialClient::RespondFriendRequest(const std::string& UserID, bool isAccepted) {
  Info("RespondFriendRequest");
  SendSocketMessage(ToText(MakeRespondFriendRequest(UserID, isAccepted)));
  if (PopupPage() && host_->MenuShellExists()) host_->CloseRequest();
  LogEvent(isAccepted ? "friend_request_accepted" : "friend_request_denied",
           {{"received_from ", UserID}, {"friend_count ", std::to_string(host_->FriendCount())}});
}

void SocialClient::CancelFriendRequest(const std::string& UserID) {
  Info("CancelFriendRequest");
  LogEvent("friend_request_canceled", {{"sent_to ", UserID}, {"friend_count ", std::to_string(host_->FriendCount())}});
  SendSocketMessage(ToText(MakeCancelFriendRequest(UserID)));
}

void SocialClient::RemoveFriendRequest(const std::string& UserID) {
  Info("RemoveFriendRequest");
  LogEvent("friend_removed",
           {{"removed_account ", UserID}, {"friend_count ", std::to_string(host_->FriendCount())}});
  SendSocketMessage(ToText(MakeRemoveFriend(UserID)));
}

void SocialClient::CreateMatch(const std::string& gameMode, const std::string& opponentUserID,
                               FriendlyMatchPlayerData playerData) {
  Info("CreateMatchRequestSocialSystems");
  host_->SetCoOpGamePlay(gameMode == "coop");
  if (host_->MenuShellExists()) host_->SetMatchmakingCancelButtonActive(true);
  // The panel may keep this callback longer than the client lives, so it tests the weak pointer
  // before using the client.
  std::weak_ptr<bool> alive = alive_;
  host_->ShowWaitingForOpponent([alive, this] {
    if (!alive.expired()) CancelMatchRequest();
  });
  LogEvent("friendly_match_requested", {{"sent_to ", opponentUserID},
                                        {"game_mode ", gameMode},
                                        {"friend_count ", std::to_string(host_->FriendCount())}});
  // Sent last, after the waiting panel and its cancel callback are in place for the answer.
  SendSocketMessage(ToText(MakeCreateMatch(gameMode, opponentUserID, std::move(playerData))));
}

void SocialClient::RespondMatchRequest(const std::string& UserID, bool isAccepted, const std::string& gameMode) {
  Info("RespondMatchRequest");
  if (PopupPage() && host_->MenuShellExists()) host_->CloseRequest();
  // The accepting player gets no cancel button and an empty cancel callback.
  // roomCodeForFriendlyMatch must already hold the invitation's code, as the connection starts
  // before the answer is sent.
  if (isAccepted) {
    if (host_->MenuShellExists()) host_->SetMatchmakingCancelButtonActive(false);
    host_->ShowWaitingForOpponent({});
    host_->FriendlyMatchmakingConnect(roomCodeForFriendlyMatch);
  }
  LogEvent(isAccepted ? "friendly_match_accepted" : "friendly_match_rejected",
           {{"received_from ", UserID},
            {"game_mode ", gameMode},
            {"friend_count ", std::to_string(host_->FriendCount())}});
  SendSocketMessage(ToText(MakeRespondMatchRequest(UserID, isAccepted)));
}

// Also called from the waiting panel that CreateMatch opens. The panel closes without waiting for
// the service to confirm.
void SocialClient::CancelMatchRequest() {
  Info("CancelMatchRequest");
  LogEvent("friendly_match_canceled", {{"friend_count ", std::to_string(host_->FriendCount())}});
  if (host_->MenuShellExists()) host_->CloseMatchMakingSearchPanel();
  SendSocketMessage(ToText(MakeCancelMatchRequest()));
}

void SocialClient::SocialApiSyncData() {
  // Refreshed from the host just before sending, so the reused message never carries old user
  // data.
  _syncSerializable.data.user_data = host_->CurrentUser();
  SendSocketMessage(ToText(_syncSerializable));
}

// ---- pause ----

void SocialClient::SocialClientOnApplicationPause(bool pauseStatus) {
  if (socialClientWillBeDestroyed) return;
  if (pauseStatus) {
    SetOffline();
    isPongReceived = true;
    StopPongCheck();
    StopPingLoop();
    return;
  }
  // A socket that died unnoticed during the pause is still caught: the page update is dropped, and
  // the first ping finds the socket not open with socketOpen_ still set, so it opens a new one.
  if (_webSocket && isSocialSocketAlive) SocialConnectMainThread(true);
  else ReconnectToWebSocket();
}

}  // namespace network::social
