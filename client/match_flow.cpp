/*
 * Takes the client into a match scene and connects it to the match server. Requests go through the
 * main-thread queue to MainThreadLoadMatchScene, which guards against a second load and turns a
 * failed one into a relog popup. LoadMatchScene settles the arena, and
 * LoadMatchSceneAndActivateUI, shared with the tutorial, does the scene switch. The coroutines
 * hold a weak reference to the context's `alive` flag and check it after a wait, before touching
 * members, because the controller may be gone by then. A separate step passes the co-op deck offer
 * to its listeners.
 */
#include "client/match_flow.h"

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "client/matchmaking_port.h"
#include "core/client_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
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

bool MatchScene(int scene) { return scene == kPvpScene || scene == kCoopScene; }

}  // namespace

// ---- Match scenes ----

void MatchFlow::ConnectToGameSession(int32_t specificArenaIndex) {
  // Posted, not called, so that the load starts in the main-thread drain whichever thread asks for
  // it.
  context_.mainThread.Call([this, specificArenaIndex] { MainThreadLoadMatchScene(specificArenaIndex); });
}

void MatchFlow::MainThreadLoadMatchScene(int32_t specificArenaIndex) {
  if (loadingMatchScene) return;
  loadingMatchScene = true;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "MainThreadLoadMatchScene");
  // The lambda captures nothing and takes its values as parameters: a coroutine copies parameters
  // into its own frame, while captures would end with this temporary lambda at its first
  // suspension.
  flow_.Track([](MatchFlow* self, int32_t arena) -> Task<void> {
    std::weak_ptr<bool> alive = self->context_.alive;
    std::string failure;
    try {
      auto load = self->LoadMatchScene(false, false, arena);
      co_await load;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // Neither test touches `self`, which may already be destroyed here.
    if (alive.expired() || failure.empty()) co_return;
    // The player is not left on the loading screen: the flag clears and the
    // client relogs.
    self->loadingMatchScene = false;
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "MainThreadLoadMatchScene", failure);
    // The ConnectionError kind shows the popup and waits for a tap, where a DataError would relog
    // at once.
    self->flow_.errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                                                 core::PredefinedActionTypes::Relog, true, false);
  }(this, specificArenaIndex));
}

void MatchFlow::CheckSceneLoadAndConnectToGameSession(bool showReconnectPanel) {
  // Outside a match scene the scene has to be loaded first, so the delayed path is queued. Inside
  // one, the existing match network reconnects directly, and without a network the client relogs.
  if (!MatchScene(flow_.ActiveScene())) {
    context_.mainThread.Call(
        [this, showReconnectPanel] { flow_.Track(ConnectToGameSessionDelayed(showReconnectPanel)); });
    return;
  }
  if (context_.options.matchNetworkExists && context_.options.matchNetworkExists()) {
    if (showReconnectPanel) flow_.Loading().OpenReconnectionAndInfoPanel(InfoState::Reconnect);
    if (context_.options.connectToMatchServer) context_.options.connectToMatchServer();
    return;
  }
  flow_.recoveryFlow_.RelogUser(true, false, false);
}

Task<void> MatchFlow::ConnectToGameSessionDelayed(bool showReconnectPanel) {
  std::weak_ptr<bool> alive = context_.alive;
  if (showReconnectPanel) {
    auto& loading = flow_.Loading();
    loading.isCancelButtonClicked = true;
    loading.EnableMatchMakingPanel(true);
    // Must follow EnableMatchMakingPanel(true), which turns the cancel button on; this call turns
    // it off again and puts the reconnect text in place.
    loading.OpenReconnectionAndInfoPanel(InfoState::Reconnect);
  }
  co_await platform::task::Delay(0.2, platform::task::DelayKind::Scaled);
  if (alive.expired()) co_return;
  // -1 names no arena, so LoadMatchScene works it out through GetArenaIndexForMatch.
  ConnectToGameSession(-1);
}

platform::Result<int32_t> MatchFlow::GetArenaIndexForMatch(bool isLocalMatch) {
  auto* root = core::ClientManager::Instance();
  // Local and co-op matches use arena 0, and this comes before the event lookup, so a set event id
  // does not change it.
  if (isLocalMatch || (root && root->isCoOpGamePlay)) return 0;
  const std::string eventId = root ? root->gameModeId : std::string();
  const auto& tables = context_.lobby.tables;
  if (eventId.empty()) {
    const auto& arenas = backend::lobby::ArenaManager::Of(context_.runtime);
    // Without an event, a league user gets the arena stored in MatchFacts, and other users get the
    // one from their own progress.
    if (arenas.IsLeagueUser()) return MatchFacts::Of(context_.runtime).MatchArena;
    return arenas.GetUserCurrentArenaForMatchMaking();
  }
  // This id is looked up in its own table alone. If it is missing there, the code does not try the
  // challenge table but goes on to the failure below.
  if (eventId == "random_kravo") {
    if (auto it = tables.GameModeRandomKravoEvents.find(eventId); it != tables.GameModeRandomKravoEvents.end())
      return it->second.GameModeArenaIndex;
  } else if (auto it = tables.GameModeChallengeEvents.find(eventId); it != tables.GameModeChallengeEvents.end()) {
    return it->second.GameModeArenaIndex;
  }
  return platform::Fail("match_load.unknown_event", "the event " + eventId + " is not in its event table");
}

Task<void> MatchFlow::LoadMatchScene(bool reconnectAfterLogin, bool isLocalMatch, int32_t specificArenaIndex) {
  std::weak_ptr<bool> alive = context_.alive;
  const double now = context_.runtime.time().time();
  // The bound is inclusive: after a load stamped at 10.0 s, a call at 11.0 s is ignored and one at
  // 11.01 s passes, unless a match scene is already active. The stamp is taken when a load starts,
  // not when it ends.
  if (now <= loadMatchSceneTimer + kMatchLoadWindowSeconds || MatchScene(flow_.ActiveScene())) co_return;
  if (auto* social = network::social::SocialClient::Instance()) social->SetPage(network::social::ClientPages::MATCH);
  loadMatchSceneTimer = now;
  const int64_t start = context_.EpochMilliseconds();
  context_.runtime.tweens().KillAll();
  flow_.loadingProgressBar = false;
  int32_t arena = specificArenaIndex;
  if (arena == -1) {
    auto chosen = GetArenaIndexForMatch(isLocalMatch);
    // The failed result becomes an exception here, which MainThreadLoadMatchScene catches and
    // turns into the relog popup.
    if (!chosen.ok()) throw std::runtime_error(chosen.error().message);
    arena = chosen.value();
  }
  // The arena is published in three places before the load begins, so code that runs while the
  // match scene starts can already read it.
  currentMatchArena = arena;
  backend::lobby::ArenaIndexManager::Of(context_.runtime).SetCurrentArenaAndIndex(arena);
  if (context_.options.setCurrentArena) context_.options.setCurrentArena(arena);
  auto* root = core::ClientManager::Instance();
  const bool coop = root && root->isCoOpGamePlay;
  auto load = LoadMatchSceneAndActivateUI(coop ? kCoopScene : kPvpScene);
  co_await load;
  if (alive.expired()) co_return;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMatchScene",
                                fmt::format("Pvp: {}Match Loaded in {}", coop ? "False" : "True",
                                            context_.EpochMilliseconds() - start));
  platform::log::Info("{} Loaded{}", coop ? "Coop" : "Pvp", reconnectAfterLogin ? " - Reconnect After Login" : "");
  // Asked again after the load: a network left from an earlier match was handled before the scene
  // switch, so this looks at what exists now.
  if (context_.options.matchNetworkExists && context_.options.matchNetworkExists() && context_.options.connectToMatchServer)
    context_.options.connectToMatchServer();
}

Task<void> MatchFlow::LoadTutorialMatchScene() {
  std::weak_ptr<bool> alive = context_.alive;
  const int64_t start = context_.EpochMilliseconds();
  // The mode flags are set before the load, so code running during the scene switch sees a bot
  // tutorial match and not co-op.
  if (auto* root = core::ClientManager::Instance()) {
    root->isCoOpGamePlay = false;
    root->isBotGamePlay = true;
    root->isTutorialGameplay = true;
  }
  firstMatchTutorialManaChangeRelease = false;
  currentMatchArena = 0;
  backend::lobby::ArenaIndexManager::Of(context_.runtime).SetCurrentArenaAndIndex(0);
  if (context_.options.setCurrentArena) context_.options.setCurrentArena(0);
  auto load = LoadMatchSceneAndActivateUI(kTutorialScene);
  co_await load;
  if (alive.expired()) co_return;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadTutorialMatchScene",
                                fmt::format("Match Loaded in {}", context_.EpochMilliseconds() - start));
  // The tutorial path asks to hide the loading canvas itself, which LoadMatchScene does not do.
  // The request is ignored while the error popup shows.
  flow_.Loading().EnableLoadingCanvas(false);
  platform::log::Info("Tutorial Loaded");
}

Task<void> MatchFlow::LoadMatchSceneAndActivateUI(int matchSceneIndex) {
  std::weak_ptr<bool> alive = context_.alive;
  // A network still present at this point belongs to an earlier match, so it is logged and dropped
  // before the new scene loads.
  if (context_.options.matchNetworkExists && context_.options.matchNetworkExists()) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "LoadMatchSceneAndActivateUI",
                                  "GameNetworkManager.Instance is not null");
    if (context_.options.dropMatchNetwork) context_.options.dropMatchNetwork();
  }
  auto& scenes = context_.runtime.scenes();
  // Scene indexes start at 0, so a build with 4 scenes accepts index 3 and rejects 4. Checking
  // before the first load keeps the current scene up when the match scene is absent.
  if (scenes.sceneCountInBuildSettings() <= matchSceneIndex)
    throw std::runtime_error(fmt::format("scene {} is not in this build", matchSceneIndex));
  // From another scene the switch goes through the boot scene first, making two loads; from the
  // boot scene itself there is just one.
  if (scenes.activeSceneIndex() != kBootScene) {
    co_await AwaitSceneLoad(scenes.LoadSceneAsync(kBootScene));
    if (alive.expired()) co_return;
  }
  co_await AwaitSceneLoad(scenes.LoadSceneAsync(matchSceneIndex));
  if (alive.expired()) co_return;
  // Cleared once the match scene is in, so requests that reach MainThreadLoadMatchScene during the
  // two loads are dropped.
  loadingMatchScene = false;
  ++matchSceneLoads;
  // Ends tweens started while the scenes were loading, which the earlier KillAll in LoadMatchScene
  // could not reach.
  context_.runtime.tweens().KillAll();
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(context_.runtime)) {
    auto* root = core::ClientManager::Instance();
    analytics->SetCurrentPage(root && root->IsCoOpGamePlay() ? core::CurrentPage::Coop : core::CurrentPage::Pvp);
  }
}

Task<bool> MatchFlow::CheckOngoingMatchAndReconnect() {
  auto check = context_.user.CheckOngoingMatchAndReconnect();
  co_return co_await check;
}

// ---- The co-op deck selection ----

void MatchFlow::DeckSelection(const std::array<std::vector<int32_t>, 5>& unitIndexes,
                              const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                              int32_t opponentAvatarIndex, const std::string& botName) {
  // Joins the decks handed in with the local user's state into one offer, and raises it once all
  // fields are filled. Without a root object the match counts as not against a bot, and without a
  // user the selected deck is 0.
  core::DeckSelectionOffer offer;
  auto* root = core::ClientManager::Instance();
  offer.isBotMatch = root && root->isBotGamePlay;
  offer.botName = botName;
  offer.botDeckIndex = botDeckIndex;
  offer.opponentAvatarIndex = opponentAvatarIndex;
  auto* user = core::User::Instance();
  offer.selectedDeckIndex = user ? user->SelectedDeckIndex : 0;
  offer.unitIndexes = unitIndexes;
  offer.heroIndexes = heroIndexes;
  offer.elapsed = 0;
  startDeckSelection_.Raise(offer);
}

}  // namespace client
