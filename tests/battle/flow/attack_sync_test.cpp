/*
 * Spawns one NetworkAttackSync object on a server and checks what two connected clients read from
 * it. Clients first register a spawn handler, then connect, and SpawnOnServer creates the object
 * they mirror. After that the server writes by player index, the harness steps so the values
 * travel, and each client reads by its own board index. Bullet states and attack starts also
 * arrive through callbacks, which the first test records in Seen.
 */
#include "battle/flow/network_attack_sync.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"

namespace battle::flow {
namespace {

using platform::net::NetworkIdentity;
// Ties the server's spawn to the clients' handler: MakeSync stamps this id on the object and the
// handler is registered under the same id.
const uint32_t kAsset = NetworkIdentity::AssetIdFromName("attack-sync");

struct Seen {
  std::vector<std::array<int, 3>> bullets;        // (board, tower, state)
  std::vector<std::array<float, 4>> attackStarts;  // (board, tower, speed, timer)
};

// Builds the object for either side. The fixed animator speed of 1.5 makes the speed reported with
// an attack start predictable. A null `seen` leaves both callbacks unset.
platform::engine::GameObject* MakeSync(int localPlayer, Seen* seen) {
  auto* go = platform::engine::GameObject::Create("attack-sync");
  go->AddComponent<NetworkIdentity>()->SetAssetId(kAsset);
  auto* sync = go->AddComponent<NetworkAttackSync>();
  sync->SetLocalPlayerIndex(localPlayer);
  sync->animatorSpeed = [](int, int) { return 1.5f; };
  if (seen) {
    sync->onPeacemakerBulletState = [seen](int b, int t, int s) { seen->bullets.push_back({b, t, s}); };
    sync->onStartAttackAnimation = [seen](int b, int t, float speed, float timer) {
      seen->attackStarts.push_back({static_cast<float>(b), static_cast<float>(t), speed, timer});
    };
  }
  return go;
}

// Searches the objects spawned on client i by component and returns null when none carries a
// NetworkAttackSync, so the tests assert on the result before reading values.
NetworkAttackSync* ClientSync(harness::MatchHarness& h, int i) {
  for (auto* id : h.clientNet(i).client().spawned())
    if (auto* s = id->gameObject().GetComponent<NetworkAttackSync>()) return s;
  return nullptr;
}

// The server's own sync object, spawned and seen by the clients.
NetworkAttackSync* SpawnOnServer(harness::MatchHarness& h) {
  NetworkAttackSync* server = nullptr;
  h.OnServer([&] {
    auto* go = MakeSync(0, nullptr);
    server = go->GetComponent<NetworkAttackSync>();
    // A failed ASSERT leaves just this lambda; the function still steps and returns the pointer.
    ASSERT_TRUE(h.serverNet().server().Spawn(go));
  });
  // Gives the spawn time to reach the clients before a test writes or looks for their copies.
  h.StepFor(0.2);
  return server;
}

TEST(AttackSyncTest, EachClientReadsAPlayersSlotsOnItsOwnBoardIndex) {
  harness::MatchHarness h;
  Seen seen[2];
  h.OnEveryClient([&](int i, platform::net::Network& n) {
    // `i` is captured by value because the handler runs at spawn time, after the call that
    // received `i` has returned.
    n.client().RegisterSpawnHandler(kAsset, [&, i](const platform::net::SpawnInfo&) { return MakeSync(i, &seen[i]); });
  });
  ASSERT_TRUE(h.ConnectAll());
  NetworkAttackSync* server = SpawnOnServer(h);
  h.OnServer([&] {
    server->SetTargetIdOnServer(1, 3, 42);
    server->SetCriticalHitState(1, 3, true);
    // 0x81 has its top bit set, so a signed byte on the way would read back as -127 instead of
    // 129.
    server->SetSplashCriticalHit(0, 2, 0x81);
    server->SetAttackTimer(0, 5, 12.5);
    server->SetPeacemakerBulletState(1, 7, 2);
    server->SendPoseidonAttack(0, 4, 0.25f);
    EXPECT_EQ(server->GetSplashCriticalState(0, 2), 0x81);
  });
  h.StepFor(0.2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const int own = 0, other = 1;
    // A client sees its own player on board 0 and the other on board 1. On client 1, player 1's
    // slots are therefore board 0 and player 0's are board 1; on client 0 it is the reverse.
    const int player1Board = i == 1 ? own : other, player0Board = i == 0 ? own : other;
    h.OnClient(i, [&] {
      NetworkAttackSync* c = ClientSync(h, i);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->GetSyncTargetedEnemyId(player1Board, 3), 42);
      EXPECT_EQ(c->GetSyncTargetedEnemyId(player0Board, 3), -1);  // nothing synchronised
      EXPECT_TRUE(c->GetCriticalState(player1Board, 3));
      EXPECT_FALSE(c->GetCriticalState(player0Board, 3));
      EXPECT_EQ(c->GetSplashCriticalState(player0Board, 2), 0x81);
      EXPECT_DOUBLE_EQ(c->GetAttackTimer(player0Board, 5), 12.5);
      EXPECT_DOUBLE_EQ(c->GetAttackTimer(player1Board, 5), 0);
      EXPECT_EQ(c->GetPeacemakerBulletState(player1Board, 7), 2);
      EXPECT_EQ(c->GetPeacemakerBulletState(player0Board, 7), -1);
      EXPECT_EQ(c->GetSyncTargetedEnemyId(player0Board, 15), -1);  // no such slot
    });
    // Exactly one entry is expected, so the callback must fire for the written state and stay
    // silent for untouched slots.
    EXPECT_EQ(seen[i].bullets, (std::vector<std::array<int, 3>>{{player1Board, 7, 2}}));
    // The speed 1.5 comes from the client's own animatorSpeed, while the timer 0.25 is the one the
    // server sent.
    EXPECT_EQ(seen[i].attackStarts,
              (std::vector<std::array<float, 4>>{{static_cast<float>(player0Board), 4, 1.5f, 0.25f}}));
  }
  // Reads are the clients'; writes the server's.
  h.OnServer([&] { EXPECT_EQ(server->GetSyncTargetedEnemyId(1, 3), 0); });
  h.OnClient(0, [&] {
    // Client 0's player 0 is its board 0, so the read below looks at the very slot this call names
    // and still finds -1.
    ClientSync(h, 0)->SetTargetIdOnServer(0, 0, 9);
    EXPECT_EQ(ClientSync(h, 0)->GetSyncTargetedEnemyId(0, 0), -1);
  });
}

// The shot's writes stop early when the slot already holds the value: a
// value written again, then changed, then changed back, reaches the clients
// at every step, on both players' slots.
TEST(AttackSyncTest, RepeatedAndRevertedShotStatesReachTheClients) {
  harness::MatchHarness h;
  h.OnEveryClient([&](int i, platform::net::Network& n) {
    n.client().RegisterSpawnHandler(kAsset, [i](const platform::net::SpawnInfo&) { return MakeSync(i, nullptr); });
  });
  ASSERT_TRUE(h.ConnectAll());
  NetworkAttackSync* server = SpawnOnServer(h);
  struct Step {
    bool critical, hack;
    uint8_t splash;
    double timer;
  };
  // The first step writes the defaults, the third repeats the second, and the fourth reverts it.
  // The last sets critical without hack, so a mix-up of the two flags would show.
  const Step steps[] = {{false, false, 0, 0},  {true, true, 0x05, 3.5}, {true, true, 0x05, 3.5},
                        {false, false, 0, 0},  {true, false, 0x80, 7.25}};
  for (const Step& step : steps) {
    h.OnServer([&] {
      // Both players get equal values, so the check below can loop over boards without mapping
      // them to players.
      for (int player = 0; player < 2; ++player) {
        server->SetCriticalHitState(player, 6, step.critical);
        server->SetPartialHackHitState(player, 6, step.hack);
        server->SetSplashCriticalHit(player, 6, step.splash);
        server->SetAttackTimer(player, 6, step.timer);
      }
    });
    // Stepping after each state lets the clients see it; otherwise a later write could hide a lost
    // one.
    h.StepFor(0.2);
    h.OnClient(0, [&] {
      NetworkAttackSync* c = ClientSync(h, 0);
      ASSERT_NE(c, nullptr);
      for (int board = 0; board < 2; ++board) {
        SCOPED_TRACE(board);
        EXPECT_EQ(c->GetCriticalState(board, 6), step.critical);
        EXPECT_EQ(c->GetPartialHackHitState(board, 6), step.hack);
        EXPECT_EQ(c->GetSplashCriticalState(board, 6), step.splash);
        EXPECT_DOUBLE_EQ(c->GetAttackTimer(board, 6), step.timer);
      }
    });
  }
}

}  // namespace
}  // namespace battle::flow
