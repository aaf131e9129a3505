/*
 * Checks that traps added, exploded, destroyed or removed on the server show up correctly on two
 * clients, including one that leaves and joins again. The fixture registers a spawn handler on
 * every client, connects them, then spawns one trap object on the server. Tests change traps
 * inside OnServer, step the harness so the changes travel, and read the result inside OnClient.
 * Each client sees its own player's traps as board 0 and the other player's as board 1. A Scene
 * per client stands for the match state that the black holes wait on.
 */
#include "battle/flow/network_traps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "core/assets/audio_manager.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "platform/audio/silent_output.h"
#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"

namespace battle::flow {
namespace {

using platform::net::NetworkIdentity;
const uint32_t kAsset = NetworkIdentity::AssetIdFromName("traps");

// The server and the clients both build the object here, so the two ends carry the same components
// in the same order. The index tells each trap type which player counts as its own.
platform::engine::GameObject* MakeTraps(int localPlayer) {
  auto* go = platform::engine::GameObject::Create("traps");
  go->AddComponent<NetworkIdentity>()->SetAssetId(kAsset);
  go->AddComponent<NetworkPorcupineTrap>()->SetLocalPlayerIndex(localPlayer);
  go->AddComponent<NetworkCactivistTrap>()->SetLocalPlayerIndex(localPlayer);
  go->AddComponent<NetworkGravediggerTrap>()->SetLocalPlayerIndex(localPlayer);
  return go;
}

// What a client's scene tells its black holes: whether the match has
// started, and the pools-ready wait (a call waits while the pools are not up).
struct Scene {
  bool started = true;
  bool poolsUp = true;
  std::vector<std::function<void()>> waiting;
  void Hook(NetworkGravediggerTrap& g) {
    // The callbacks keep a pointer to this Scene and read its flags when called, so a test can
    // flip a flag after hooking and the trap sees the new value.
    g.matchStarted = [this] { return started; };
    g.whenPoolsReady = [this](std::function<void()> fn) {
      if (poolsUp) fn();
      else waiting.push_back(std::move(fn));
    };
  }
  // The flag goes up before the callbacks run, so a wait requested by one of them runs at once.
  // The exchange empties the list first, so the loop never walks a vector that is being added to,
  // and a second call repeats nothing.
  void PoolsUp() {
    poolsUp = true;
    for (auto& fn : std::exchange(waiting, {})) fn();
  }
};

class TrapSyncTest : public ::testing::Test {
 protected:
  TrapSyncTest() {
    // The handler has to be in place before the server spawns the object, or the client could not
    // build its own copy. The client number doubles as its player index.
    h.OnEveryClient([this](int i, platform::net::Network& n) {
      n.client().RegisterSpawnHandler(kAsset, [this, i](const platform::net::SpawnInfo&) {
        auto* go = MakeTraps(i);
        scenes[i].Hook(*go->GetComponent<NetworkGravediggerTrap>());
        return go;
      });
    });
    EXPECT_TRUE(h.ConnectAll());
    h.OnServer([&] {
      server = MakeTraps(0);
      EXPECT_TRUE(h.serverNet().server().Spawn(server));
    });
    // Gives the spawn message time to reach the clients; until then On() finds nothing.
    h.StepFor(0.2);
  }
  template <class T>
  T* On(int client) {
    // Searches the client's spawned objects on each call, because a rejoining client builds a new
    // object and an older pointer would be stale. Gives null when no spawned object has the
    // component.
    for (auto* id : h.clientNet(client).client().spawned())
      if (auto* t = id->gameObject().GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* OnServer() {
    return server->GetComponent<T>();
  }
  static std::vector<int> Indexes(const std::vector<ShownTrap>& shown) {
    std::vector<int> out;
    for (const auto& t : shown) out.push_back(t.trapIndex);
    return out;
  }

  harness::MatchHarness h;
  platform::engine::GameObject* server = nullptr;
  Scene scenes[2];
};

TEST_F(TrapSyncTest, PorcupineTrapsShowOnTheMappedBoardAndGoOnceWhenTheyExplode) {
  int changes = 0;
  // Client 1's units: the one on tower 6 has no attack to throw with.
  std::vector<std::pair<int, int>> throws;
  h.OnClient(1, [&] {
    On<NetworkPorcupineTrap>(1)->unitThrow = [&](int board, int tower) {
      throws.emplace_back(board, tower);
      return tower != 6;
    };
  });
  h.OnServer([&] {
    auto* p = OnServer<NetworkPorcupineTrap>();
    // Trap indexes count up separately for each player: player 1 gets 0 and 1, and player 0 starts
    // at 0 again.
    EXPECT_EQ(p->AddTrapToList(1, 4, 0.5f, true), 0);
    EXPECT_EQ(p->AddTrapToList(1, 6, 0.7f, false), 1);
    EXPECT_EQ(p->AddTrapToList(0, 2, 0.1f, false), 0);
  });
  h.StepFor(0.2);
  h.OnClient(1, [&] {
    auto* p = On<NetworkPorcupineTrap>(1);
    EXPECT_EQ(Indexes(p->UserTrapObjects), (std::vector<int>{0, 1}));  // player 1 is client 1's own board
    EXPECT_TRUE(p->UserTrapObjects[0].isEnhanced);
    EXPECT_EQ(Indexes(p->OpponentTrapObjects), (std::vector<int>{0}));
    // Each live trap asks its unit for the throw; without an attack it travels on its own.
    std::sort(throws.begin(), throws.end());
    // Sorted first, so the check does not depend on which player's traps reach the client first.
    // Player 1's towers 4 and 6 map to board 0 here, and player 0's tower 2 to board 1.
    EXPECT_EQ(throws, (std::vector<std::pair<int, int>>{{0, 4}, {0, 6}, {1, 2}}));
    EXPECT_TRUE(p->UserTrapObjects[0].unitThrew);
    EXPECT_FALSE(p->UserTrapObjects[1].unitThrew);
    // The synced lists keep the server's naming, so player 1's traps travel in OpponentTraps even
    // on client 1, which shows them in UserTrapObjects.
    EXPECT_FALSE(p->UserTrapObjects[1].isReconnect);
    // Counts the changes that reach this client (its shown traps are left alone).
    p->OpponentTraps.SetCallback([&](platform::net::SyncListOp, size_t, const auto&, const auto&) { ++changes; });
  });
  h.OnServer([&] {
    OnServer<NetworkPorcupineTrap>()->SetTrapExploded(1, 0);
    // Exploding the same trap again must send nothing, which is why the client counts one change
    // and not two.
    OnServer<NetworkPorcupineTrap>()->SetTrapExploded(1, 0);
  });
  h.StepFor(0.2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(h.OnClient(0, [&] { return Indexes(On<NetworkPorcupineTrap>(0)->OpponentTrapObjects); }), (std::vector<int>{1}));
}

// Both players' blockers share one map keyed by id, so the sign keeps them apart: player 0 gets 1,
// 2 and player 1 gets -1, -2. After id 1 is removed, three entries are left. The first value of an
// entry is the board as that client sees it, so id -2 is on board 1 for client 0 and on board 0
// for client 1.
TEST_F(TrapSyncTest, CactivistIdsStayUniqueAcrossPlayersAndEndedBlockersGo) {
  h.OnServer([&] {
    auto* c = OnServer<NetworkCactivistTrap>();
    EXPECT_EQ(c->AddTrapToList(0, 1, 0.2f), 1);
    EXPECT_EQ(c->AddTrapToList(1, 1, 0.2f), -1);
    EXPECT_EQ(c->AddTrapToList(0, 3, 0.4f), 2);
    EXPECT_EQ(c->AddTrapToList(1, 3, 0.4f), -2);
    c->RemoveTrapFromList(0, 1);
    c->RemoveTrapFromList(0, -2);  // another player's id: nothing
  });
  h.StepFor(0.2);
  h.OnClient(0, [&] {
    auto& active = On<NetworkCactivistTrap>(0)->activeTraps;
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active.at(2).first, 0);
    EXPECT_EQ(active.at(-1).first, 1);
    EXPECT_EQ(active.at(-2).first, 1);
  });
  EXPECT_EQ(h.OnClient(1, [&] { return On<NetworkCactivistTrap>(1)->activeTraps.at(-2).first; }), 0);
}

TEST_F(TrapSyncTest, AJoinRebuildsOnlyLiveTraps) {
  h.OnServer([&] {
    auto* p = OnServer<NetworkPorcupineTrap>();
    p->AddTrapToList(0, 1, 0.1f, false);
    p->AddTrapToList(0, 2, 0.2f, false);
    p->SetTrapExploded(0, 0);
    auto* g = OnServer<NetworkGravediggerTrap>();
    g->AddTrapToList(1, 5, 0.3f);
    g->AddTrapToList(1, 6, 0.4f);
    g->SetTrapDestroyed(1, 1);
    // Destroying a trap twice must leave the same state as once: player 1's black hole 0 is alive
    // and 1 is gone.
    g->SetTrapDestroyed(1, 1);
    auto* c = OnServer<NetworkCactivistTrap>();
    c->AddTrapToList(1, 7, 0.5f);
    c->AddTrapToList(1, 8, 0.6f);
    c->RemoveTrapFromList(1, -1);
    c->AddTrapToList(0, 9, 0.7f);
  });
  h.StepFor(0.2);
  // Client 1's sounds, to hear the rebuilt blockers.
  core::AudioManager* audio = nullptr;
  h.OnClient(1, [&] {
    auto& runtime = *platform::engine::Runtime::Current();
    core::Service<platform::audio::AudioOutput>::Provide(
        runtime, std::make_shared<platform::audio::SilentAudioOutput>([&runtime] { return runtime.time().unscaledTime(); }));
    runtime.CreateGameObject("prefs")->AddComponent<core::PrefsManager>();
    audio = runtime.CreateGameObject("audio")->AddComponent<core::AudioManager>();
    audio->AddClipToDictionary("hit_trap", std::make_shared<platform::audio::AudioClip>(platform::audio::AudioClip{"hit_trap", 1}));
  });
  // The rejoining phone's scene: the match not yet started, the pools not up.
  scenes[1].started = false;
  // Both flags are set before the reconnect, because the spawn handler hooks this Scene to the new
  // object during the join.
  scenes[1].poolsUp = false;
  h.DisconnectClient(1);
  h.StepFor(0.2);
  h.ConnectClient(1);
  ASSERT_TRUE(h.WaitUntilReady(1));
  h.StepFor(0.3);
  // Returns a copy of the shown list and looks the component up afresh, so it works on the object
  // made by the rejoin.
  auto blackHoles = [&] {
    return h.OnClient(1, [&] { return On<NetworkGravediggerTrap>(1)->UserTrapObjects; });
  };
  EXPECT_TRUE(blackHoles().empty());
  // Before the match has started the trap does not even ask for the pools.
  EXPECT_TRUE(scenes[1].waiting.empty());
  // Started: the black holes wait for the pools, then the live one comes back once.
  scenes[1].started = true;
  h.StepFor(0.15);
  EXPECT_TRUE(blackHoles().empty());
  // Several frames have passed since the start, yet only one wait is queued; a second would
  // rebuild the black hole twice.
  EXPECT_EQ(scenes[1].waiting.size(), 1u);
  // The rebuilt black hole asks no unit for a throw: it has landed already.
  std::vector<std::pair<int, int>> throws;
  h.OnClient(1, [&] {
    On<NetworkGravediggerTrap>(1)->unitThrow = [&](int board, int tower) {
      throws.emplace_back(board, tower);
      return true;
    };
    scenes[1].PoolsUp();
  });
  h.StepFor(0.3);
  ASSERT_EQ(Indexes(blackHoles()), (std::vector<int>{0}));
  EXPECT_TRUE(blackHoles()[0].isReconnect);
  EXPECT_FALSE(blackHoles()[0].unitThrew);
  EXPECT_TRUE(throws.empty());
  // A black hole thrown after the join comes with its unit's throw.
  h.OnServer([&] { OnServer<NetworkGravediggerTrap>()->AddTrapToList(1, 3, 0.9f); });
  h.StepFor(0.2);
  EXPECT_EQ(throws, (std::vector<std::pair<int, int>>{{0, 3}}));
  // The new black hole gets index 2, not 1: a destroyed trap keeps its number.
  ASSERT_EQ(Indexes(blackHoles()), (std::vector<int>{0, 2}));
  EXPECT_TRUE(blackHoles()[1].unitThrew);
  EXPECT_FALSE(blackHoles()[1].isReconnect);
  EXPECT_TRUE(scenes[1].waiting.empty());
  h.OnClient(1, [&] {
    auto* p = On<NetworkPorcupineTrap>(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Indexes(p->OpponentTrapObjects), (std::vector<int>{1}));
    EXPECT_TRUE(p->OpponentTrapObjects[0].isReconnect);
    auto* c = On<NetworkCactivistTrap>(1);
    auto sounding = [&] {
      int n = 0;
      // isPlaying() is tested first, so the clip is read only from a source that is playing.
      for (const auto& s : audio->sfxSourceList()) n += s.audio->isPlaying() && s.audio->clip()->name == "hit_trap";
      return n;
    };
    // Silences whatever the join itself started, so the count below belongs to this one rebuild.
    for (const auto& s : audio->sfxSourceList()) s.audio->Stop();
    c->SyncTrapsOnReconnect();
    ASSERT_EQ(c->activeTraps.size(), 2u);
    EXPECT_EQ(c->activeTraps.at(-2).first, 0);
    EXPECT_EQ(c->activeTraps.at(1).first, 1);
    EXPECT_EQ(sounding(), 1);  // the own board's blocker only
    // Live blockers on the own board: only one thrown by a unit with no
    // attack (tower 3) travels, and sounds, on its own.
    for (const auto& s : audio->sfxSourceList()) s.audio->Stop();
    c->unitThrow = [](int, int tower) { return tower != 3; };
  });
  h.OnServer([&] {
    OnServer<NetworkCactivistTrap>()->AddTrapToList(1, 3, 0.2f);
    OnServer<NetworkCactivistTrap>()->AddTrapToList(1, 4, 0.3f);
  });
  h.StepFor(0.2);
  h.OnClient(1, [&] {
    auto& active = On<NetworkCactivistTrap>(1)->activeTraps;
    // The two rebuilt blockers plus the two new ones. The new ids are -3 and -4, because numbering
    // goes on past the removed -1.
    ASSERT_EQ(active.size(), 4u);
    EXPECT_FALSE(active.at(-3).second.unitThrew);
    EXPECT_TRUE(active.at(-4).second.unitThrew);
    int sounds = 0;
    for (const auto& s : audio->sfxSourceList()) sounds += s.audio->isPlaying() && s.audio->clip()->name == "hit_trap";
    EXPECT_EQ(sounds, 1);
  });
}

}  // namespace
}  // namespace battle::flow
