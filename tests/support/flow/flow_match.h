// A PvP match in the harness: the match server and three clients (players 0
// and 1, and client 2 which is connected but is no player of the match),
// each side with its own fake boards and recording screen, the scene's
// GameManager spawned with the chosen match kind, and a scripted player
// object per player whose commands travel over the loopback.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "battle/flow/game_manager.h"
#include "tests/support/flow/flow_doubles.h"
#include "tests/support/flow/recording_backend.h"
#include "tests/support/harness/match_harness.h"

namespace flow_test {

struct Side {
  std::array<FakeBoard, 2> boards;
  RecordingScreen screen;
};

class FlowMatch {
 public:
  static constexpr int OUTSIDER = 2;

  explicit FlowMatch(battle::flow::MatchOptions options = {});

  // Boss kills of both players (the server's enemies report them).
  void KillBothBosses();
  // Steps until the server's wave index reaches `wave`; false after maxSeconds.
  bool RunToWave(int wave, double maxSeconds = 600);

  harness::MatchHarness h;
  battle::flow::MatchOptions options;
  FakePlayers players;
  FakeSpawner spawner;  // the server's
  RecordingManaDisplay manaDisplay;  // the server's
  RecordingQuests quests;            // the server's
  RecordingBackend backend;
  Side server;
  std::array<Side, 3> clients;

  // Connects everyone, spawns the player objects and the GameManager.
  void Start();
  battle::flow::BaseGameManager* ServerManager();
  battle::flow::BaseGameManager* ClientManager(int i);
  // Runs fn with client i's player object, inside its scope.
  void AsPlayer(int i, const std::function<void(ScriptedPlayer&)>& fn);
  // Hands both players' data to the server's manager (decks 0..4 and 5..9).
  void SetUpPlayers();
  // Starts play on the server (the wave cycle's job in a full match).
  void SetPlaying(bool playing);
  void Settle() { h.StepFor(0.2); }

 private:
  void Configure(battle::flow::BaseGameManager& m, Side& side);
};

}  // namespace flow_test
