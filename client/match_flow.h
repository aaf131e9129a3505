// MatchFlow: the phone client's match scenes. It owns the load of the PvP or
// co-op match scene (always through the boot scene) once matchmaking has
// placed the player, the reconnect of a match scene that is up, the first
// tutorial match, the arena of the match and the running-match check, with
// what the sign-in's data leaves for them (the match-load delay, the latency
// switch, the player's region, the running match the login carried).
//
// The co-op deck selection raises its offer here; the match scene's screen
// subscribes to it. Main thread only; it lives inside the ConnectionManager
// that builds it, whose shared parts (scenes, loading screen, error popup,
// tracked tasks) it uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/event.h"
#include "core/services/deck_selection.h"
#include "platform/base/result.h"
#include "platform/task/task.h"

namespace client {

class ConnectionManager;
struct FlowContext;

class MatchFlow final : public core::DeckSelectionFlow {
 public:
  MatchFlow(ConnectionManager& flow, FlowContext& context) : flow_(flow), context_(context) {}
  MatchFlow(const MatchFlow&) = delete;
  MatchFlow& operator=(const MatchFlow&) = delete;

  // ---- Match scenes ----
  // Any thread: the match-scene load, queued for the main thread.
  void ConnectToGameSession(int32_t specificArenaIndex);
  void MainThreadLoadMatchScene(int32_t specificArenaIndex);
  // Loads the match scene and connects, or reconnects the one that is up.
  void CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel);
  platform::task::Task<void> ConnectToGameSessionDelayed(bool showReconnectPanel);
  // -1: the arena GetArenaIndexForMatch chooses.
  platform::task::Task<void> LoadMatchScene(bool reconnectAfterLogin, bool isLocalMatch, int32_t specificArenaIndex);
  // Fails for an event match whose event is not in its table.
  platform::Result<int32_t> GetArenaIndexForMatch(bool isLocalMatch);
  platform::task::Task<void> LoadMatchSceneAndActivateUI(int matchSceneIndex);
  // The first tutorial match: a bot PvP match in arena 0, in scene 5.
  platform::task::Task<void> LoadTutorialMatchScene();
  // True when the backend reported a running match (its rejoin has started).
  platform::task::Task<bool> CheckOngoingMatchAndReconnect();
  bool loadingMatchScene = false;
  // Engine time of the last accepted match-scene load (none yet: far in the past).
  double loadMatchSceneTimer = -1e9;
  int32_t currentMatchArena = 0;
  int matchSceneLoads = 0;  // match scenes loaded
  // The battle tutorial's mana-change release; cleared when the tutorial match loads.
  bool firstMatchTutorialManaChangeRelease = true;

  // ---- What the sign-in's data leaves for the match ----
  float MatchmakingMatchLoadDelay = 0;
  bool showLatencyOnMatch = false;
  std::string defaultRegion;
  // The running match the login carried, until the menu load hands it over.
  std::optional<nlohmann::json> reconnectionMatchData;

  // ---- The co-op deck selection ----
  // Raises StartDeckSelection with the match's bot flag, the partner's decks
  // and the profile's selected deck.
  void DeckSelection(const std::array<std::vector<int32_t>, 5>& unitIndexes, const std::vector<int32_t>& heroIndexes,
                     int32_t botDeckIndex, int32_t opponentAvatarIndex, const std::string& botName) override;
  core::Event<const core::DeckSelectionOffer&>& StartDeckSelection() override { return startDeckSelection_; }

 private:
  ConnectionManager& flow_;
  FlowContext& context_;
  core::Event<const core::DeckSelectionOffer&> startDeckSelection_;
};

}  // namespace client
