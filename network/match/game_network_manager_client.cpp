// The phone's side of the network manager: the connect timeline (30 s for
// the first load, until the server has answered the join), the rejoin after
// a drop (checks at 2.5 s and 5 s, the give-up at 7.5 s), the stop at the
// match end (after which nothing is rejoined), pause and resume.
#include <fmt/format.h>

#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "core/event_logger.h"
#include "core/tween_manager.h"
#include "network/match/extended_multiplex_transport.h"
#include "network/match/game_network_manager.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace network::match {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using core::TweenManager;

namespace {
constexpr float kFirstConnectionTimeout = 30.0f;
// StopClientWithConnectionCheck drops a stop that comes less than this many seconds after the last
// accepted one, so two reports of the same ending run the clean-up once.
constexpr float kStopDebounce = 0.1f;

void ClientLog(EventLogLevel level, std::string_view location, std::string_view message = {}) {
  KZEventLogger::EventLog(level, EventLogType::None, location, message);
}
const char* Flag(bool b) { return b ? "True" : "False"; }
}  // namespace

// The test for a working link in this file. A client that is active but not yet authenticated
// counts as not connected, so the rejoin steps go on retrying it.
bool GameNetworkManager::ClientAuthenticated() const {
  return network_.client().active() && network_.client().isAuthenticated();
}

// Co-op matches are left out, and without a GameManager the answer is false. At most the first two
// healths are read, and a value below 1 counts as zero.
bool GameNetworkManager::CheckIfAnyHealthIsZero() const {
  auto* m = battle::flow::GameManager::Instance();
  if (!m || m->IsCoop()) return false;
  for (size_t i = 0; i < m->PlayerHealths.size() && i < 2; ++i)
    if (m->PlayerHealths[i] < 1) return true;
  return false;
}

// The health test covers the moments when a player is already beaten but ClientMatchFinished has
// not yet run, so a drop in between starts no new attempt.
bool GameNetworkManager::CheckIfMatchIsFinished() const {
  return isClientFinished || (battle::flow::GameManager::Instance() && CheckIfAnyHealthIsZero());
}

void GameNetworkManager::ClientInitializeTransport() {
  // Goes on for the tutorial, for localhost or once a matchId is set, and only the first time. The
  // flag is set before any work, so a repeated call cannot start a second connect.
  if (!(Tutorial() || host == "localhost" || !matchId.empty()) || isClientAlreadyInitialized) return;
  isClientAlreadyInitialized = true;
  if (!InitializeTransport()) {
    ClientLog(EventLogLevel::Fatal, "GameNetworkManagerStart", "Transport Initialization Failed");
    if (terminateGameSession) terminateGameSession();
  }
  ClientConnectToGameSession();
}

bool GameNetworkManager::InitializeTransport() {
  SetBasePort();
  // The casts below need the concrete transport. When transport is a wrapper, as with the counting
  // one in match_client.cpp, neither cast would match it, so the inner one given in
  // wrappedTransport is configured instead.
  platform::net::Transport* settings = wrappedTransport ? wrappedTransport : transport;
  if (auto* m = dynamic_cast<ExtendedMultiplexTransport*>(settings)) {
    m->SetClientTransportProtocol(connectionMode);
    m->SetPorts(_basePort);
    return true;
  }
  if (auto* single = dynamic_cast<platform::net::detail::SocketTransportBase*>(settings)) {
    single->SetPort(_basePort);
    return true;
  }
  return false;
}

void GameNetworkManager::ClientConnectToGameSession() {
  if (Tutorial()) {
    // The phone is the tutorial match's server; no client is started.
    (void)network_.server().StartLocal();
    ClientLog(EventLogLevel::Info, "ClientConnectToGameSession", "Tutorial!");
    return;
  }
  // OnClientConnect and OnClientDisconnect return at once while this flag is set, so it is cleared
  // before the client starts.
  isClientShutDown = false;
  Analytics("ClientStartSessionEvent");
  // StartClientWithConnectionCheck sets the flag on the first start. Later calls end here, and
  // further attempts come from the rejoin flow.
  if (clientAlreadySet) return;
  ClientLog(EventLogLevel::Info, "ClientConnectToGameSession");
  if (ClientAuthenticated()) {
    StopClientAndShutDownTransport(true);
    Analytics("ClientStartSessionAlreadyActiveEvent");
    ClientLog(EventLogLevel::Fatal, "ClientConnectToGameSession", "Client already active, will try reconnect!");
    runtime_.tweens().DelayedCall(2.0f, [this, alive = std::weak_ptr<GameNetworkManager>(alive_)] {
      if (alive.expired()) return;
      SetTimeoutVariablesAndStart();
      CheckAuthReconnectAndTryReconnectFlow();
    });
    return;
  }
  // The guard is armed before the start. This call also clears isClientFinished, and
  // StartClientWithConnectionCheck would return without connecting if that were still set.
  SetTimeoutVariablesAndStart();
  StartClientWithConnectionCheck();
}

void GameNetworkManager::KillFirstLoadTimer() {
  TweenManager::CheckAndKillTweenOnCompleteList(firstLoadTimeoutCheck);
  firstLoadTimeoutCheck.Kill();
}

void GameNetworkManager::KillReconnectionTimeline() {
  TweenManager::CheckAndKillTweenOnCompleteList(reconnectionTween);
  reconnectionTween.Kill();
}

// Arms the first-load guard again from zero: the old timer is killed first, so at most one can
// fire. It also reopens the manager for starts by clearing isClientFinished.
void GameNetworkManager::SetTimeoutVariablesAndStart() {
  ClientLog(EventLogLevel::Info, "SetTimeoutVariablesAndStart");
  KillFirstLoadTimer();
  firstLoadTimeoutCheck = runtime_.tweens().DelayedCall(kFirstConnectionTimeout, [this] {
    // The timer leaves the list before ShowPopupAndRelog runs, because that calls
    // KillFirstLoadTimer on the very tween that is firing.
    TweenManager::RemoveTweenFromCompleteOnKillList(firstLoadTimeoutCheck);
    Analytics("ClientFailedConnectBeforeTimeoutEvent");
    // The player session is a join ticket: it stays out of the log.
    ClientLog(EventLogLevel::Warning, "MatchFirstLoadTimeout", "Client timed out after 30");
    ShowPopupAndRelog(false, true);
  });
  TweenManager::AddTweenToCompleteOnKillList(firstLoadTimeoutCheck);
  isClientFinished = false;
  platform::log::Info("Gonna start client on {} --port {}", host, port);
}

// One connect attempt, counted in clientStarts only when there is a transport. A refused Connect
// is just logged here; trying again is left to the callers' timers.
void GameNetworkManager::StartClient() {
  if (!transport) return;
  ++clientStarts;
  if (network_.client().active()) {
    // The attempt before is still pending: end it quietly.
    restarting_ = true;
    network_.client().Disconnect();
    restarting_ = false;
  }
  transport->Shutdown();
  auto started = network_.client().Connect(*transport, host);
  if (!started.ok()) ClientLog(EventLogLevel::Warning, "StartClient", started.error().message);
}

// Starts at once when the link is not authenticated. Otherwise it looks again after 0.1 s and
// starts only if the link has gone by then and the match is still on. Killing the earlier tween
// keeps at most one delayed start waiting.
void GameNetworkManager::StartClientWithConnectionCheck() {
  if (isClientFinished) return;
  startClientTween.Kill();
  clientAlreadySet = true;
  if (!ClientAuthenticated()) {
    StartClient();
    ClientLog(EventLogLevel::Info, "StartClient");
    return;
  }
  startClientTween = runtime_.tweens().DelayedCall(0.1f, [this] {
    if (!ClientAuthenticated() && !CheckIfMatchIsFinished()) {
      StartClient();
      ClientLog(EventLogLevel::Info, "StartClient", "Start client with delay!");
    }
  });
}

void GameNetworkManager::StopClientAndShutDownTransport(bool stopClient) {
  ClientLog(EventLogLevel::Info, "StopClientAndShutDownTransport", std::string("StopClient: ") + Flag(stopClient));
  // Set before Disconnect, so the disconnect callback it may raise returns at its first line and
  // this wanted stop is not followed by a rejoin.
  isClientShutDown = true;
  if (stopClient && network_.client().active()) network_.client().Disconnect();
  if (transport) transport->Shutdown();
}

void GameNetworkManager::StopClientWithConnectionCheck(bool isMatchEnd) {
  const float now = runtime_.time().time();
  // A dropped call does not move the timer, so the window runs from the last accepted stop: after
  // one at 12.00 s, a call at 12.05 s is ignored and one at 12.20 s goes through.
  if (now - disconnectionTimer < kStopDebounce) return;
  disconnectionTimer = now;
  // At the match end the link itself is left alone here: only the match's state is cleared and its
  // networked objects are disabled. The other path clears the match and then disconnects.
  if (isMatchEnd) {
    if (matchGameEndClear) matchGameEndClear();
    DisableNetworkedObjectsOnMatchEnd();
    return;
  }
  ReconnectionClear();
  StopClientAndShutDownTransport(true);
}

void GameNetworkManager::ClientMatchFinished() {
  Analytics("ClientFinishEvent");
  // Set before the stop, so that even when the debounce swallows the stop, a later disconnect is
  // not answered with a rejoin.
  isClientFinished = true;
  StopClientWithConnectionCheck(true);
}

// Clears what belonged to the lost connection. The tweens go first, so anything that must survive
// has to be scheduled after this call, as OnClientDisconnect does with its delayed check.
void GameNetworkManager::ReconnectionClear() {
  TweenManager::KillAllTweens();
  OnDisconnect.Raise(localPlayerIndex);
  // The player object's inactivity panel goes with the connection.
  if (auto* player = battle::flow::PlayerBattleManager::Local()) player->HandleAfkWarning(localPlayerIndex);
  if (battle::flow::GameManager::Instance() && matchReconnectionClear) matchReconnectionClear();
}

// The final give-up. Setting isClientFinished and killing both timers keeps a pending check from
// reconnecting or opening a second popup. The second argument decides whether the client is
// disconnected first; the transport is shut down either way.
void GameNetworkManager::ShowPopupAndRelog(bool isError, bool shutDownTransport) {
  isClientFinished = true;
  KillReconnectionTimeline();
  KillFirstLoadTimer();
  StopClientAndShutDownTransport(shutDownTransport);
  if (openErrorPopup) openErrorPopup(isError);
  if (showPopupAndRelog) showPopupAndRelog(isError, shutDownTransport);
}

void GameNetworkManager::OnClientConnect() {
  if (isClientShutDown) return;
  Analytics("ClientConnectedEvent");
  ClientLog(EventLogLevel::Info, "OnClientConnect");
  clientFirstConnectionSuccess = true;
  // The first-load guard stays until the server answers the join.
  KillReconnectionTimeline();
  // The next drop counts as a first one again and gets a rejoin instead of the popup.
  alreadyDisconnected = false;
}

void GameNetworkManager::OnClientDisconnect() {
  if (isClientShutDown || restarting_) return;
  // Read before the transport is shut down, so the log line below shows the client's state as it
  // was when the drop was reported.
  const bool wasActive = network_.client().active();
  const bool wasAuthenticated = network_.client().isAuthenticated();
  const bool seenBefore = alreadyDisconnected;
  alreadyDisconnected = true;
  if (transport) transport->Shutdown();
  if (isClientFinished) return;
  if (!clientAlreadySet) {
    ClientLog(EventLogLevel::Info, "OnClientDisconnect");
  } else if (clientFirstConnectionSuccess) {
    // A second drop with no OnClientConnect in between means that the rejoin itself failed, so the
    // player gets the popup. Connect, drop, connect, drop never comes here, while connect, drop,
    // drop does.
    if (seenBefore) {
      Analytics("ClientDisconnectedEdgeCaseEvent");
      ShowPopupAndRelog(false, false);
      ClientLog(EventLogLevel::Fatal, "OnClientDisconnectEdgeCase", "Relogging with popup!");
      return;
    }
    ClientLog(EventLogLevel::Info, "OnClientDisconnect");
    Analytics("ClientUnexpectedDisconnectedEvent");
  } else {
    Analytics("ClientDisconnectedPossibleEdgeCaseEvent");
    ClientLog(EventLogLevel::Important, "OnClientDisconnect",
        fmt::format("First connect bug. Trying to reconnect. Client active: {}. Client authenticated: {}.",
                    Flag(wasActive), Flag(wasAuthenticated)));
  }
  ReconnectionClear();
  // The delayed calls do nothing once this manager is gone (the phone left the match).
  runtime_.tweens().DelayedCall(0.1f, [this, alive = std::weak_ptr<GameNetworkManager>(alive_)] {
    if (!alive.expired()) CheckAuthReconnectAndTryReconnectFlow();
  });
}

void GameNetworkManager::CheckAuthReconnectAndTryReconnectFlow() {
  Analytics("ClientReconnectionCheckEvent");
  if (ClientAuthenticated()) TryReconnectFlowAfter();
  else StartReconnectFlow();
}

// Looks again after 0.1 s and after 1 s. StartReconnectFlow returns at once on an authenticated
// link, so a good connection is left alone while one that fails shortly after the check is still
// caught.
void GameNetworkManager::TryReconnectFlowAfter() {
  runtime_.tweens().DelayedCall(0.1f, [this, alive = std::weak_ptr<GameNetworkManager>(alive_)] {
    if (!alive.expired()) StartReconnectFlow();
  });
  runtime_.tweens().DelayedCall(1.0f, [this, alive = std::weak_ptr<GameNetworkManager>(alive_)] {
    if (!alive.expired()) StartReconnectFlow();
  });
}

void GameNetworkManager::StartReconnectFlow() {
  if (ClientAuthenticated()) return;
  // The flow can start inside a network callback; the posted call does
  // nothing once this manager is gone.
  runtime_.dispatcher().Post([this, alive = std::weak_ptr<GameNetworkManager>(alive_)] {
    if (!alive.expired()) ReconnectionTimeoutAndRelog();
  });
  // The attempt runs directly in this call, while the timeline that watches it is armed by the
  // posted one. Both test for a finished match on their own.
  if (!CheckIfMatchIsFinished()) AttemptReconnectAsync();
}

void GameNetworkManager::AttemptReconnectAsync() {
  Analytics("ClientReconnectionTryEvent");
  StartClientWithConnectionCheck();
  ClientLog(EventLogLevel::Warning, "AttemptReconnectAsync");
}

void GameNetworkManager::ReconnectionTimeoutAndRelog() {
  // The checks at 2.5 s and 5 s come back here through StartReconnectFlow. Without the IsActive
  // test each would restart the sequence and the give-up would keep moving away. A drop at 100 s
  // starts the flow at about 100.1 s, so the give-up falls at about 107.6 s.
  if (CheckIfMatchIsFinished() || reconnectionTween.IsActive()) return;
  reconnectionTween = runtime_.tweens().NewSequence();
  reconnectionTween.InsertCallback(2.5f, [this] { CheckIfNotConnectedAndStartReconnectionFlow(); });
  reconnectionTween.InsertCallback(5.0f, [this] { CheckIfNotConnectedAndStartReconnectionFlow(); });
  reconnectionTween.InsertCallback(7.5f, [this] { CheckAuthAndShowPopupOrTryReconnect(); });
  reconnectionTween.OnComplete([this] { TweenManager::RemoveTweenFromCompleteOnKillList(reconnectionTween); });
  TweenManager::AddTweenToCompleteOnKillList(reconnectionTween);
}

void GameNetworkManager::CheckIfNotConnectedAndStartReconnectionFlow() {
  if (CheckIfMatchIsFinished()) return;
  if (ClientAuthenticated()) {
    TryReconnectFlowAfter();
    return;
  }
  ClientLog(EventLogLevel::Warning, "CheckIfNotConnectedAndStartReconnectionFlow", "Client not authenticated!");
  StartReconnectFlow();
}

void GameNetworkManager::CheckAuthAndShowPopupOrTryReconnect() {
  if (ClientAuthenticated()) {
    TryReconnectFlowAfter();
    return;
  }
  Analytics("ClientFailedReconnectEvent");
  // Logged before ShowPopupAndRelog, which sets isClientFinished: after it the location would end
  // in "Second" every time.
  ClientLog(EventLogLevel::Fatal, std::string("ReconnectionTimeoutAndRelog") + (isClientFinished ? "Second" : "First"),
      std::string(" Client Finished: ") + Flag(isClientFinished));
  ShowPopupAndRelog(true, true);
}

void GameNetworkManager::KillServerAfterTutorialForClient() {
  network_.server().Stop();
  if (transport) transport->Shutdown();
}

void GameNetworkManager::OnApplicationPause(bool paused) {
  // Without an active client there is nothing to restore. That includes the tutorial, where
  // ClientConnectToGameSession starts no client.
  if (!network_.client().active()) return;
  const std::string auth = std::string("Client authenticated: ") + Flag(ClientAuthenticated());
  if (paused) {
    platform::log::Info("------------------------------------------ App pause");
    ClientLog(EventLogLevel::Info, "MatchAppPause", auth);
    return;
  }
  platform::log::Info("------------------------------------------ App continue");
  ClientLog(EventLogLevel::Info, "MatchAppUnPause", auth);
  // A state resync makes sense only over a link that survived the pause. If it was lost, this step
  // is skipped and the check below starts the rejoin.
  if (network_.client().isConnected() && battle::flow::GameManager::Instance() && shouldSyncFromServer &&
      shouldSyncFromServer()) {
    ClientLog(EventLogLevel::Info, "MatchAppUnPauseSync", auth);
    if (resyncOnUnpause) resyncOnUnpause(localPlayerIndex);
  }
  CheckAuthReconnectAndTryReconnectFlow();
}

}  // namespace network::match
