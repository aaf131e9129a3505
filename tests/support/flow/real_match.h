// A PvP match on the real simulation in the loopback harness: the match
// server and two clients, each with its match scene (real boards; on the
// server also the real enemies, attack loops and bullets) built from the
// project's data folder, the scene's GameManager, the boards' networked
// object and a scripted player object per player.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/flow/game_manager.h"
#include "battle/flow/match_scene.h"
#include "tests/support/flow/flow_doubles.h"
#include "tests/support/harness/match_harness.h"

namespace flow_test {

// The content of the project's data folder (MTD_SOURCE_DIR/data), read once.
const battle::flow::MatchContent& ProjectContent();

class RealMatch {
 public:
  // The harness's pings are sparse (one a second), so they stay out of the
  // way of scripted traffic.
  static harness::MatchHarnessOptions DefaultHarnessOptions();
  explicit RealMatch(int arenaIndex = 0, harness::MatchHarnessOptions harnessOptions = DefaultHarnessOptions());
  ~RealMatch();

  // Connects both clients and spawns the player objects, the boards and the
  // GameManager; then hands over both players' decks (`decks[p]`: five kind
  // indexes, the hero of `heroes`) and starts the match with the seed.
  void Start(int32_t seed, const std::array<std::array<int, 5>, 2>& decks);
  // The same two people as co-op partners: each holds one deck (its
  // default), reports in to the deck selection with it and confirms it; the
  // server starts the co-op match with the seed once both are ready.
  void StartCoop(int32_t seed, const std::array<std::array<int, 5>, 2>& decks);

  // Connects client i again after `h.DisconnectClient(i)` as the same
  // player: its new connection in the directory and a new player object.
  bool Reconnect(int i);

  battle::flow::BaseGameManager* ServerManager();
  battle::flow::BaseGameManager* ClientManager(int i);
  void AsPlayer(int i, const std::function<void(ScriptedPlayer&)>& fn);
  // Player i's scripted move, from what its client shows: summon while it can
  // pay and has room, else merge the first two equal units, else power up
  // slot `second` % 5.
  // `anyRule`: also drops a unit on any other its kind rules take (the
  // Switchero's switch, the Mentor, Nurse, Chameleon, Transformer, Joker).
  void ScriptedMove(int i, int second, bool anyRule = false);

  harness::MatchHarness h;
 private:
  // Connects both clients and spawns the players, the boards and the
  // GameManager of the match kind; then hands the server the players.
  void Spawn(bool coop, const std::array<std::array<int, 5>, 2>& decks);

 public:
  battle::flow::MatchOptions options;
  // Each player's trophies as Start hands them to the server.
  std::array<int, 2> trophies{0, 0};
  // Each player's card level for every card of the deck.
  std::array<int, 2> cardLevels{1, 1};
  // Each player's hero index and hero card level.
  std::array<int, 2> heroes{0, 0};
  std::array<int, 2> heroLevels{1, 1};
  FakePlayers players;
  std::unique_ptr<battle::flow::MatchScene> server;
  std::array<std::unique_ptr<battle::flow::MatchScene>, 2> clients;
  RecordingScreen serverScreen;
  std::array<RecordingScreen, 2> screens;
};

}  // namespace flow_test
