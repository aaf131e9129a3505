// A match server and two clients in one process (harness::MatchHarness), each
// Runtime with its own enemies: recording match services, a context whose
// network is NetEnemyNetwork, and the pools, target lists and spawner of
// BuildBattleObjects. The clients register the pools' spawn handlers before
// they connect; the server builds its pools once both are ready, so every
// pooled enemy is spawned to both clients at the start.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "battle/enemies/enemy_sync.h"
#include "tests/support/enemies/recording_match.h"
#include "tests/support/harness/match_harness.h"

namespace battle::enemies::testing {

struct NetBattleSide {
  RecordingMatch match;
  ScriptedRandom random;
  NetEnemyNetwork network;
  ArenaModifier modifiers;
  BattleContext context;
  BattleObjects objects;
};

class NetBattle {
 public:
  explicit NetBattle(int poolSize = 4);
  ~NetBattle();

  // Places an enemy on the server and starts it on its path.
  Enemy* SpawnOnServer(const std::string& tag, int side, int health, float start = 0);
  // Client i's copy of a server enemy; null when it has none.
  Enemy* CopyOn(int client, const Enemy& serverEnemy);

  bool connected = false;
  std::unique_ptr<NetBattleSide> server;
  std::array<std::unique_ptr<NetBattleSide>, 2> clients;
  // Last, so the Runtimes and their objects go before the sides they point to.
  harness::MatchHarness h;
};

}  // namespace battle::enemies::testing
