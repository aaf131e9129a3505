// The flow controller's match scenes: the load of the PvP or co-op match
// scene (always through the boot scene) once matchmaking has placed the
// player, the reconnect of a match scene that is up, the rejoin of a match
// the backend still runs, the arena of the match, and the running-match
// check.
#include <fmt/format.h>

#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "backend/lobby/arena_manager.h"
#include "client/matchmaking_port.h"
#include "core/event_logger.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "network/social/social_client.h"
#include "platform/base/log.h"
#include "platform/engine/scene.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

// A second match-scene load within this many engine seconds of the last one is ignored.
constexpr double kMatchLoadWindowSeconds = 1.0;

// The tutorial scene does not count as a match scene here, so a caller standing in it is treated
// as being outside a match.
bool MatchScene(int scene) { return scene == kPvpScene || scene == kCoopScene; }

}  // namespace

// Looks at the operation once per frame until it is done. The shared pointer is taken by value, so
// the coroutine holds its own reference while suspended. A null operation ends the wait at once
// and is not reported, so a caller that must tell the two apart tests the pointer first.
Task<void> AwaitSceneLoad(std::shared_ptr<platform::engine::SceneLoadOperation> load) {
  while (load && !load->isDone()) co_await platform::task::NextFrame();
}

// Hands the load over to the main thread. An index of -1 leaves the choice of arena to
// GetArenaIndexForMatch; any other value is used as it is.
void ConnectionManager::ConnectToGameSession(int32_t specificArenaIndex) {
  ctx_.mainThread.Call([this, specificArenaIndex] { MainThreadLoadMatchScene(specificArenaIndex); });
}

void ConnectionManager::MainThreadLoadMatchScene(int32_t specificArenaIndex) {
  // The flag keeps a second request out while a load is under way. It falls when the scene is up,
  // when the load throws, or when LoadMainMenuData starts.
  if (loadingMatchScene) return;
  loadingMatchScene = true;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "MainThreadLoadMatchScene");
  // The lambda captures nothing and takes the controller and arena as parameters. A coroutine
  // frame copies its parameters, while captures would stay in the temporary lambda object, which
  // is gone by the time the coroutine resumes.
  Track([](ConnectionManager* self, int32_t arena) -> Task<void> {
    std::weak_ptr<bool> alive = self->ctx_.alive;
    std::string failure;
    try {
      auto load = self->LoadMatchScene(false, false, arena);
      co_await load;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // The liveness token is tested before self is touched, since the controller may have been
    // destroyed during the wait. An empty text means that nothing was thrown.
    if (alive.expired() || failure.empty()) co_return;
    // The player is not left on the loading screen: the flag clears and the
    // client relogs.
    self->loadingMatchScene = false;
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "MainThreadLoadMatchScene", failure);
    self->errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                                           core::PredefinedActionTypes::Relog, true, false);
  }(this, specificArenaIndex));
}

// Three cases: outside a match scene the scene is loaded after a short delay; in one with a live
// network object only the connection is made again; in one without it the user is relogged.
void ConnectionManager::CheckSceneLoadAndConnectToGameSession(bool showReconnectPanel) {
  if (!MatchScene(ActiveScene())) {
    ctx_.mainThread.Call([this, showReconnectPanel] { Track(ConnectToGameSessionDelayed(showReconnectPanel)); });
    return;
  }
  if (ctx_.options.matchNetworkExists && ctx_.options.matchNetworkExists()) {
    if (showReconnectPanel) Loading().OpenReconnectionAndInfoPanel(InfoState::Reconnect);
    if (ctx_.options.connectToMatchServer) ctx_.options.connectToMatchServer();
    return;
  }
  recoveryFlow_.RelogUser(true, false, false);
}

Task<void> ConnectionManager::ConnectToGameSessionDelayed(bool showReconnectPanel) {
  std::weak_ptr<bool> alive = ctx_.alive;
  if (showReconnectPanel) {
    auto& loading = Loading();
    loading.isCancelButtonClicked = true;
    loading.EnableMatchMakingPanel(true);
    loading.OpenReconnectionAndInfoPanel(InfoState::Reconnect);
  }
  // The controller can go away during this pause, so the token is checked again before the load is
  // requested.
  co_await platform::task::Delay(0.2, platform::task::DelayKind::Scaled);
  if (alive.expired()) co_return;
  ConnectToGameSession(-1);
}

// Picks the arena in a fixed order: local and co-op matches use 0, an event match uses its table
// entry, a league user gets the arena in MatchFacts, and everyone else gets the matchmaking arena.
platform::Result<int32_t> ConnectionManager::GetArenaIndexForMatch(bool isLocalMatch) {
  auto* root = core::ClientManager::Instance();
  if (isLocalMatch || (root && root->isCoOpGamePlay)) return 0;
  const std::string eventId = root ? root->gameModeId : std::string();
  const auto& tables = ctx_.lobby.tables;
  if (eventId.empty()) {
    const auto& arenas = backend::lobby::ArenaManager::Of(ctx_.runtime);
    if (arenas.IsLeagueUser()) return MatchFacts::Of(ctx_.runtime).MatchArena;
    return arenas.GetUserCurrentArenaForMatchMaking();
  }
  // This event id has a table of its own; other ids are looked up among the challenge events.
  if (eventId == "random_kravo") {
    if (auto it = tables.GameModeRandomKravoEvents.find(eventId); it != tables.GameModeRandomKravoEvents.end())
      return it->second.GameModeArenaIndex;
  } else if (auto it = tables.GameModeChallengeEvents.find(eventId); it != tables.GameModeChallengeEvents.end()) {
    return it->second.GameModeArenaIndex;
  }
  // LoadMatchScene turns this error into an exception, which MainThreadLoadMatchScene answers with
  // the relog popup.
  return platform::Fail("match_load.unknown_event", "the event " + eventId + " is not in its event table");
}

Task<void> ConnectionManager::LoadMatchScene(bool reconnectAfterLogin, bool isLocalMatch, int32_t specificArenaIndex) {
  std::weak_ptr<bool> alive = ctx_.alive;
  const double now = ctx_.runtime.time().time();
  // Returns without an error when the call comes too early or a match scene is already active.
  // After a load at second 10.0, calls up to and including 11.0 are ignored.
  if (now <= loadMatchSceneTimer + kMatchLoadWindowSeconds || MatchScene(ActiveScene())) co_return;
  if (auto* social = network::social::SocialClient::Instance()) social->SetPage(network::social::ClientPages::MATCH);
  loadMatchSceneTimer = now;
  const int64_t start = EpochMilliseconds();
  ctx_.runtime.tweens().KillAll();
  loadingProgressBar = false;
  int32_t arena = specificArenaIndex;
  if (arena == -1) {
    auto chosen = GetArenaIndexForMatch(isLocalMatch);
    if (!chosen.ok()) throw std::runtime_error(chosen.error().message);
    arena = chosen.value();
  }
  // The arena is recorded in the controller, the index manager and the optional hook before the
  // scene loads, so code that starts with the scene finds the same value in all three.
  currentMatchArena = arena;
  backend::lobby::ArenaIndexManager::Of(ctx_.runtime).SetCurrentArenaAndIndex(arena);
  if (ctx_.options.setCurrentArena) ctx_.options.setCurrentArena(arena);
  auto* root = core::ClientManager::Instance();
  const bool coop = root && root->isCoOpGamePlay;
  auto load = LoadMatchSceneAndActivateUI(coop ? kCoopScene : kPvpScene);
  co_await load;
  if (alive.expired()) co_return;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMatchScene",
                                fmt::format("Pvp: {}Match Loaded in {}", coop ? "False" : "True",
                                            EpochMilliseconds() - start));
  platform::log::Info("{} Loaded{}", coop ? "Coop" : "Pvp", reconnectAfterLogin ? " - Reconnect After Login" : "");
  // LoadMatchSceneAndActivateUI asks for an earlier network object to be dropped before loading,
  // so the one looked for here is the one that came with the new scene.
  if (ctx_.options.matchNetworkExists && ctx_.options.matchNetworkExists() && ctx_.options.connectToMatchServer)
    ctx_.options.connectToMatchServer();
}

// Loads the tutorial scene directly, without the repeat window and the server connection of
// LoadMatchScene. The mode flags are set first because the page chosen after the load depends on
// the co-op flag.
Task<void> ConnectionManager::LoadTutorialMatchScene() {
  std::weak_ptr<bool> alive = ctx_.alive;
  const int64_t start = EpochMilliseconds();
  if (auto* root = core::ClientManager::Instance()) {
    root->isCoOpGamePlay = false;
    root->isBotGamePlay = true;
    root->isTutorialGameplay = true;
  }
  firstMatchTutorialManaChangeRelease = false;
  currentMatchArena = 0;
  backend::lobby::ArenaIndexManager::Of(ctx_.runtime).SetCurrentArenaAndIndex(0);
  if (ctx_.options.setCurrentArena) ctx_.options.setCurrentArena(0);
  auto load = LoadMatchSceneAndActivateUI(kTutorialScene);
  co_await load;
  if (alive.expired()) co_return;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadTutorialMatchScene",
                                fmt::format("Match Loaded in {}", EpochMilliseconds() - start));
  Loading().EnableLoadingCanvas(false);
  platform::log::Info("Tutorial Loaded");
}

Task<void> ConnectionManager::LoadMatchSceneAndActivateUI(int matchSceneIndex) {
  std::weak_ptr<bool> alive = ctx_.alive;
  if (ctx_.options.matchNetworkExists && ctx_.options.matchNetworkExists()) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "LoadMatchSceneAndActivateUI",
                                  "GameNetworkManager.Instance is not null");
    if (ctx_.options.dropMatchNetwork) ctx_.options.dropMatchNetwork();
  }
  auto& scenes = ctx_.runtime.scenes();
  // Scene indexes start at 0, so a build with 3 scenes holds 0 to 2 and index 3 is refused. The
  // test runs before the current scene is left.
  if (scenes.sceneCountInBuildSettings() <= matchSceneIndex)
    throw std::runtime_error(fmt::format("scene {} is not in this build", matchSceneIndex));
  if (scenes.activeSceneIndex() != kBootScene) {
    co_await AwaitSceneLoad(scenes.LoadSceneAsync(kBootScene));
    if (alive.expired()) co_return;
  }
  co_await AwaitSceneLoad(scenes.LoadSceneAsync(matchSceneIndex));
  if (alive.expired()) co_return;
  loadingMatchScene = false;
  ++matchSceneLoads;
  // LoadMatchScene stops the tweens before the change; this second pass also ends those started
  // while the scenes were loading.
  ctx_.runtime.tweens().KillAll();
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(ctx_.runtime)) {
    auto* root = core::ClientManager::Instance();
    analytics->SetCurrentPage(root && root->IsCoOpGamePlay() ? core::CurrentPage::Coop : core::CurrentPage::Pvp);
  }
}

Task<bool> ConnectionManager::CheckOngoingMatchAndReconnect() {
  auto check = ctx_.user.CheckOngoingMatchAndReconnect();
  co_return co_await check;
}

}  // namespace client
