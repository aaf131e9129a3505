/*
 * Answers the matchmaking client by looking up the user, the root object and the flow controller
 * anew on each call, so a controller replaced by a restart is picked up without rewiring. Where
 * one of them is absent, reads give a neutral default and writes or requests are dropped. Match
 * flags go to the root object, while the arena and opponent id go to the runtime's MatchFacts.
 * Running-match answers take the other direction: the JSON is parsed here and passed to the client
 * given to SetClient.
 */
#include "client/matchmaking_port.h"

#include <algorithm>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/lobby_tables.h"
#include "client/connection_manager.h"
#include "core/constants.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"

namespace client {

MatchFacts& MatchFacts::Of(platform::engine::Runtime& runtime) { return core::GetRuntimeState<MatchFacts>(runtime); }

namespace {

core::ClientManager* Root() { return core::ClientManager::Instance(); }

}  // namespace

// The function is called without a test for emptiness, so it must hold a callable. That callable
// may return null, which the methods below check for.
FlowMatchmakingPort::FlowMatchmakingPort(platform::engine::Runtime& runtime, std::function<ConnectionManager*()> flow)
    : runtime_(runtime), flow_(std::move(flow)), screens_(runtime) {}

std::string FlowMatchmakingPort::UserId() const {
  auto* user = core::User::Instance();
  return user ? user->UserID() : std::string();
}
std::string FlowMatchmakingPort::LastOpponentId() const {
  auto* user = core::User::Instance();
  return user ? user->LastOpponentId : std::string();
}
std::string FlowMatchmakingPort::DefaultAwsZone() const {
  auto* flow = flow_();
  return flow ? flow->matchFlow().defaultRegion : std::string();
}
std::string FlowMatchmakingPort::Version() const {
  auto* root = Root();
  return root ? root->GetVersion() : std::string();
}
// Without a controller the answer is TEST, so ask only once the controller exists if the real
// environment matters.
core::KZEnvironment FlowMatchmakingPort::Environment() const {
  auto* flow = flow_();
  return flow ? flow->AppIDEnvironment() : core::KZEnvironment::TEST;
}

// The arena list of the last menu load.
int32_t FlowMatchmakingPort::GetUserRandomArenaForMatchmaking() {
  return backend::lobby::ArenaManager::Of(runtime_).GetUserRandomArenaForMatchmaking();
}
int32_t FlowMatchmakingPort::GetUserCurrentArenaForMatchMaking() {
  return backend::lobby::ArenaManager::Of(runtime_).GetUserCurrentArenaForMatchMaking();
}

// The event id picks which of the user's two records is searched. Looking up with find leaves the
// record unchanged, so asking about an event never played gives 0 wins and adds no entry.
int32_t FlowMatchmakingPort::EventWinCount(const std::string& eventId) {
  auto* user = core::User::Instance();
  if (!user) return 0;
  if (eventId == core::Constants::RANDOM_KRAVO_EVENT_ID) {
    auto it = user->RandomKravoGameModeEvents.find(eventId);
    return it == user->RandomKravoGameModeEvents.end() ? 0 : it->second.winCount;
  }
  auto it = user->ChallengeGameModeEvents.find(eventId);
  return it == user->ChallengeGameModeEvents.end() ? 0 : it->second.winCount;
}
// Uses the same split by event id as EventWinCount, but reads the lobby tables through the
// controller. A 0 can therefore mean no controller or an unknown event as well as an event without
// a modifier.
int32_t FlowMatchmakingPort::EventModifierType(const std::string& eventId) {
  auto* flow = flow_();
  if (!flow) return 0;
  const auto& tables = flow->lobbyApi().tables;
  if (eventId == core::Constants::RANDOM_KRAVO_EVENT_ID) {
    auto it = tables.GameModeRandomKravoEvents.find(eventId);
    return it == tables.GameModeRandomKravoEvents.end() ? 0 : it->second.GameModeEventModifierType;
  }
  auto it = tables.GameModeChallengeEvents.find(eventId);
  return it == tables.GameModeChallengeEvents.end() ? 0 : it->second.GameModeEventModifierType;
}

bool FlowMatchmakingPort::IsFriendlyGamePlay() const { return Root() && Root()->isFriendlyGamePlay; }
// Like the other setters on the root object, this does nothing when there is no root, and the
// value is not kept for later.
void FlowMatchmakingPort::SetIsFriendlyGamePlay(bool on) {
  if (auto* r = Root()) r->isFriendlyGamePlay = on;
}
bool FlowMatchmakingPort::IsCoOpGamePlay() const { return Root() && Root()->isCoOpGamePlay; }
void FlowMatchmakingPort::SetIsCoOpGamePlay(bool on) {
  if (auto* r = Root()) r->isCoOpGamePlay = on;
}
void FlowMatchmakingPort::SetIsBotGamePlay(bool on) {
  if (auto* r = Root()) r->isBotGamePlay = on;
}
std::string FlowMatchmakingPort::GameModeId() const { return Root() ? Root()->gameModeId : std::string(); }
void FlowMatchmakingPort::SetGameModeId(const std::string& id) {
  if (auto* r = Root()) r->gameModeId = id;
}
std::string FlowMatchmakingPort::MatchID() const { return Root() ? Root()->matchID : std::string(); }
void FlowMatchmakingPort::SetMatchID(const std::string& id) {
  if (auto* r = Root()) r->matchID = id;
}
void FlowMatchmakingPort::SetOpponentId(const std::string& id) { MatchFacts::Of(runtime_).OpponentId = id; }
void FlowMatchmakingPort::SetMatchArena(int32_t arena) { MatchFacts::Of(runtime_).MatchArena = arena; }
void FlowMatchmakingPort::SetEventModifierType(int32_t type) {
  if (auto* r = Root()) r->eventModifierType = type;
}

bool FlowMatchmakingPort::FlowControllerExists() const { return flow_() != nullptr; }
// Without a controller the delay is 0, the same as MatchFlow's initial value.
float FlowMatchmakingPort::MatchmakingMatchLoadDelay() const {
  auto* flow = flow_();
  return flow ? flow->matchFlow().MatchmakingMatchLoadDelay : 0.0f;
}
// MatchFlow queues the scene load for the main thread, so a return from here does not mean that
// the scene is up.
void FlowMatchmakingPort::ConnectToGameSession(int32_t arenaIndex) {
  if (auto* flow = flow_()) flow->matchFlow().ConnectToGameSession(arenaIndex);
}
void FlowMatchmakingPort::CheckSceneLoadAndConnectToGameSession(bool reconnect) {
  if (auto* flow = flow_()) flow->matchFlow().CheckSceneLoadAndConnectToGameSession(reconnect);
}
platform::task::Task<bool> FlowMatchmakingPort::CheckOngoingMatchAndReconnect() {
  // The controller is used only before the await. It may be replaced while the check is suspended,
  // so do not touch this pointer after the co_await.
  auto* flow = flow_();
  if (!flow) co_return false;
  auto check = flow->matchFlow().CheckOngoingMatchAndReconnect();
  co_return co_await check;
}
void FlowMatchmakingPort::OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType,
                                                            core::PredefinedActionTypes action, bool loadFromStart,
                                                            bool clearAll) {
  if (auto* flow = flow_()) flow->OpenErrorPopUpWithPredefinedAction(errorType, action, loadFromStart, clearAll);
}
void FlowMatchmakingPort::DropReconnectionMatchData() {
  // Resetting an empty optional does nothing, so this may be called when the login carried no
  // match.
  if (auto* flow = flow_()) flow->matchFlow().reconnectionMatchData.reset();
}
int FlowMatchmakingPort::ActiveSceneIndex() const { return runtime_.scenes().activeSceneIndex(); }


bool FlowMatchmakingPort::CheckOngoingMatchOnMatchmaking(const nlohmann::json& match) {
  // Reading can fail on malformed data, and value() may be used only after the ok() test. False
  // covers three cases: unreadable data, no client set, and a client that declined the match.
  auto read = network::matchmaking::ReadOngoingMatch(match);
  if (!read.ok()) {
    platform::log::Warn("matchmaking: the running match cannot be read: {}", read.error().message);
    return false;
  }
  return client_ && client_->CheckOngoingMatchOnMatchmaking(read.value());
}

// Parses like the check above but calls the client's start entry point, and its log text tells the
// two sources apart.
bool FlowMatchmakingPort::CheckOngoingMatchOnStart(const nlohmann::json& match) {
  auto read = network::matchmaking::ReadOngoingMatch(match);
  if (!read.ok()) {
    platform::log::Warn("matchmaking: the login's running match cannot be read: {}", read.error().message);
    return false;
  }
  return client_ && client_->CheckOngoingMatchOnStart(read.value());
}

}  // namespace client
