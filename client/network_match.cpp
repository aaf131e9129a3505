/*
 * Joins a server-hosted match from the phone and ties it to the battle screen. NetworkMatch builds
 * the network, manager, scene and transport, then hands the manager callbacks through which
 * connection events change the scene, the match's flags or the caller's `relog`. Nothing connects
 * until Connect(); after that Frame() must run each client frame so the server hears once that the
 * data is ready. NetworkBattleSession owns the screen and the match, and turns a finished result
 * or a cancelled match into quitRequested().
 */
#include "client/network_match.h"

#include <cmath>

#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "network/match/extended_multiplex_transport.h"
#include "network/match/game_network_manager.h"
#include "network/match/match_client.h"
#include "network/match/network_time_manager.h"
#include "network/match/player_manager.h"
#include "network/match/reconnection_state.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/net/network.h"

namespace client {

using platform::engine::GameObject;
using platform::engine::Runtime;

// `content` is kept by reference and must outlive the match. `options_` is declared before
// `matchOptions_`, so the arena index is read from the stored copy, after the move.
NetworkMatch::NetworkMatch(Runtime& client, const battle::bot::BotMatchContent& content, NetworkMatchOptions options,
                           battle::flow::MatchScreenPort* screen)
    : client_(client),
      content_(content),
      options_(std::move(options)),
      matchOptions_(battle::flow::MatchOptionsFor(content.match, options_.arenaIndex)) {
  Runtime::Scope scope(client_);
  matchOptions_.isFriendly = options_.isFriendly;
  matchOptions_.isCoOpGamePlay = options_.isCoop;
  matchOptions_.gameModeId = options_.gameModeId;
  platform::net::NetworkOptions netOptions;
  netOptions.autoAddPlayer = true;
  network_ = std::make_unique<platform::net::Network>(client_, netOptions);
  manager_ = std::make_unique<network::match::GameNetworkManager>(client_, *network_);
  auto& m = *manager_;
  m.userId = options_.userId;
  m.deviceId = options_.deviceId;
  m.playerSessionId = options_.playerSessionId;
  m.host = options_.host;
  m.port = options_.port;
  m.matchId = options_.matchId;
  m.connectionMode = options_.connectionMode;
  // The client is marked finished before `relog` runs, so the owner's handler already sees the
  // final state.
  m.showPopupAndRelog = [this](bool isError, bool) {
    manager_->isClientFinished = true;
    if (options_.relog) options_.relog(isError);
  };
  // The callbacks read `scene_` when called, not when set: it is still null here and is made
  // further down. Without a game manager the reconnection text is not applied and the result is
  // false.
  m.applyReconnection = [this](const std::string& text, float) {
    auto* game = battle::flow::GameManager::Instance();
    return game && network::match::ApplyReconnectionData(text, *game, *scene_, manager_->localPlayerIndex);
  };
  m.matchReconnectionClear = [this] {
    if (auto* game = battle::flow::GameManager::Instance()) network::match::ClearOnConnectionLoss(*game, *scene_);
  };
  m.shouldSyncFromServer = [] {
    auto* game = battle::flow::GameManager::Instance();
    return game && game->ShouldSyncFromServer();
  };
  m.resyncOnUnpause = [](int localPlayerIndex) {
    if (auto* time = network::match::NetworkTimeManager::Instance()) time->RequestResync(localPlayerIndex);
  };
  // The boards were made before the server named this phone's player.
  m.onLocalPlayerIndex = [this](int index) {
    placed_ = true;
    network::match::SetLocalPlayerOfBoards(*scene_, index);
  };
  // Only a flag is set, and teardown is left to the owner. quitRequested() needs `placed_` as
  // well, so being sent away before placement does not count as a cancelled match.
  m.stopClient = [this](bool) { sentAway_ = true; };
  m.analytics = [this](std::string_view event) {
    if (auto* analytics = core::Service<core::AnalyticsClient>::Get(client_)) analytics->ConnectionEvent(event);
  };
  m.cancelGame = [this](bool) { sentAway_ = true; };
  scene_ = std::make_unique<battle::flow::MatchScene>(client_, content_.match, false, options_.arenaIndex);
  network::match::RegisterPhoneSpawnHandlers(network_->client(), *scene_, m, matchOptions_, screen);
  transport_ = options_.makeTransport ? options_.makeTransport()
                                      : network::match::ExtendedMultiplexTransport::MakeDefault();
  // The manager gets raw pointers; `transport_` stays the owner and has to outlive it.
  m.wrappedTransport = transport_.get();
  m.transport = transport_.get();
}

// Teardown runs from user to used: the network stops first, then the scene, manager and network
// go, and the transport is shut down last because the manager points to it.
NetworkMatch::~NetworkMatch() {
  Runtime::Scope scope(client_);
  if (manager_) manager_->isClientShutDown = true;
  if (network_) network_->Stop();
  scene_.reset();
  manager_.reset();
  network_.reset();
  if (transport_) transport_->Shutdown();
}

void NetworkMatch::Connect() {
  if (retired_) return;
  Runtime::Scope scope(client_);
  manager_->ClientInitializeTransport();
}

void NetworkMatch::Frame() {
  // Waits for both the local player manager and a filled deck, which may arrive in different
  // frames. `readySent_` is never cleared, so the message goes out once per NetworkMatch.
  if (retired_ || readySent_ || !manager_->localPlayerManager) return;
  auto* game = clientManager();
  if (!game || game->userBattleDeck.empty()) return;
  readySent_ = true;
  manager_->localPlayerManager->SendPlayerDataReady();
}

void NetworkMatch::Retire() {
  if (retired_) return;
  // Set first, this makes a second Retire() return at once and turns Connect() and Frame() into
  // no-ops.
  retired_ = true;
  Runtime::Scope scope(client_);
  manager_->isClientShutDown = true;
  manager_->StopClientAndShutDownTransport(true);
  network_->Stop();
  // Only the scene's objects are destroyed; `scene_` itself remains, so clientScene() is still
  // valid until the destructor.
  scene_->DestroyObjects();
}

bool NetworkMatch::joined() const { return manager_->isClientJoined; }

bool NetworkMatch::connected() const { return !retired_ && network_->client().isConnected(); }

battle::flow::BaseGameManager* NetworkMatch::clientManager() const {
  Runtime::Scope scope(client_);
  return battle::flow::GameManager::Instance();
}

int NetworkMatch::LocalPlayerIndex() const {
  auto* m = clientManager();
  // -1 means there is no game manager yet, so callers must check before using it as an index.
  return m ? m->localPlayerIndex() : -1;
}

int NetworkMatch::PingMilliseconds() const {
  // The round trip is in seconds and is rounded to the nearest millisecond: 0.0426 gives 43.
  return network_ ? static_cast<int>(std::lround(network_->time().rtt() * 1000.0)) : 0;
}

float NetworkMatch::Countdown() const {
  auto* m = clientManager();
  // Not a running timer: it is 1 until the game starts, also while no manager exists, and 0
  // afterwards.
  return m && m->isGameStarted.Get() ? 0.0f : 1.0f;
}

void NetworkMatch::Deliver(const battle::flow::MatchCommand& command) {
  battle::flow::DeliverCommand(battle::flow::PlayerBattleManager::Local(), command);
}

NetworkBattleSession::NetworkBattleSession(Runtime& client, const battle::bot::BotMatchContent& content,
                                           NetworkMatchOptions options, int32_t trophy)
    : client_(client) {
  Runtime::Scope scope(client_);
  if (!core::PrefsManager::Instance()) GameObject::Create("PrefsManager")->AddComponent<core::PrefsManager>();
  screenObject_ = GameObject::Create("BattleUIManager");
  screen_ = screenObject_->AddComponent<battle::screen::BattleUIManager>();
  // A server match is played once: the result panel's buttons both lead back to the menu.
  screen_->battleCompleted = [this](bool) { quit_ = true; };
  screen_->userTrophy = trophy;
  screen_->resultContext.trophy = trophy;
  // The screen must exist first, since the match passes it to the spawn handlers; Bind() then
  // closes the loop the other way.
  match_ = std::make_unique<NetworkMatch>(client_, content, std::move(options), screen_);
  screen_->Bind(match_.get());
}

NetworkBattleSession::~NetworkBattleSession() {
  Leave();
  match_.reset();
}

// May be called repeatedly, and the destructor calls it again: the pointers are nulled and
// Retire() ignores repeats. The screen is unbound before the match retires, so it no longer refers
// to it. `match_` is kept, because Frame() and match() dereference it unchecked.
void NetworkBattleSession::Leave() {
  quit_ = true;
  Runtime::Scope scope(client_);
  if (screen_) screen_->Bind(nullptr);
  if (screenObject_) GameObject::Destroy(screenObject_);
  screenObject_ = nullptr;
  screen_ = nullptr;
  if (match_) match_->Retire();
}

}  // namespace client
