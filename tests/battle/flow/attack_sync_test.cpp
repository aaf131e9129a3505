#include "battle/flow/network_attack_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"

namespace battle::flow {
namespace {

using platform::net::NetworkIdentity;
const uint32_t kAsset = NetworkIdentity::AssetIdFromName("attack-sync");

struct Seen {
  std::vector<std::array<int, 3>> bullets;        // (board, tower, state)
  std::vector<std::array<float, 4>> attackStarts;  // (board, tower, speed, timer)
};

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
    ASSERT_TRUE(h.serverNet().server().Spawn(go));
  });
  h.StepFor(0.2);
  return server;
}

TEST(AttackSyncTest, EachClientReadsAPlayersSlotsOnItsOwnBoardIndex) {
  harness::MatchHarness h;
  Seen seen[2];
  h.OnEveryClient([&](int i, platform::net::Network& n) {
    n.client().RegisterSpawnHandler(kAsset, [&, i](const platform::net::SpawnInfo&) { return MakeSync(i, &seen[i]); });
  });
  ASSERT_TRUE(h.ConnectAll());
  NetworkAttackSync* server = SpawnOnServer(h);
  h.OnServer([&] {
    server->SetTargetIdOnServer(1, 3, 42);
    server->SetCriticalHitState(1, 3, true);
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
    EXPECT_EQ(seen[i].bullets, (std::vector<std::array<int, 3>>{{player1Board, 7, 2}}));
    EXPECT_EQ(seen[i].attackStarts,
              (std::vector<std::array<float, 4>>{{static_cast<float>(player0Board), 4, 1.5f, 0.25f}}));
  }
  // Reads are the clients'; writes the server's.
  h.OnServer([&] { EXPECT_EQ(server->GetSyncTargetedEnemyId(1, 3), 0); });
  h.OnClient(0, [&] {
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
  const Step steps[] = {{false, false, 0, 0},  {true, true, 0x05, 3.5}, {true, true, 0x05, 3.5},
                        {false, false, 0, 0},  {true, false, 0x80, 7.25}};
  for (const Step& step : steps) {
    h.OnServer([&] {
      for (int player = 0; player < 2; ++player) {
        server->SetCriticalHitState(player, 6, step.critical);
        server->SetPartialHackHitState(player, 6, step.hack);
        server->SetSplashCriticalHit(player, 6, step.splash);
        server->SetAttackTimer(player, 6, step.timer);
      }
    });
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


// A slot's timer travels as a rule (a shot and the period after it): a
// client derives each tick on its own clock from a record sent only when the
// shots leave the rule. The shots come as a unit's attack loop fires them
// (a counter of frame times up to the interval) on frames of uneven length:
// a 1 s interval, then 1.2 s (a slow), a stop, and 1 s again. Each shot
// shows on the client within a frame of the server's; a lengthened period
// and each stop show at most the one tick the rule foretold; the records
// are a few, not one a shot.
TEST(AttackSyncTest, AttackTimersTravelAsRulesTheClientCarriesForward) {
  harness::MatchHarness h;
  h.OnEveryClient([&](int i, platform::net::Network& n) {
    n.client().RegisterSpawnHandler(kAsset, [i](const platform::net::SpawnInfo&) { return MakeSync(i, nullptr); });
  });
  ASSERT_TRUE(h.ConnectAll());
  NetworkAttackSync* server = SpawnOnServer(h);
  h.StepFor(5.0);  // the client's clock estimate settles
  struct Phase {
    float interval;  // 0: the unit does not shoot
    double seconds;
  };
  const Phase phases[] = {{1.0f, 20}, {1.2f, 12}, {0, 3}, {1.0f, 8}, {0, 2}};
  const float frames[] = {1 / 30.f, 1 / 30.f + 0.004f, 1 / 30.f - 0.003f, 1 / 30.f + 0.001f, 1 / 30.f - 0.002f};
  constexpr int kTower = 5;
  const double frame = 1.0 / 30.0;
  auto serverTime = [&] { return h.OnServer([&] { return h.serverNet().time().time(); }); };
  std::vector<double> shots;  // the server's shot times
  struct Tick {
    float value;
    double seenAt;  // the server's time when the client first showed it
  };
  std::vector<Tick> ticks;
  int records = 0;
  std::pair<float, float> rule{0, 0};
  float counter = 0;
  size_t f = 0;
  for (const Phase& p : phases) {
    for (double spent = 0; spent < p.seconds; ++f) {
      const float dt = frames[f % std::size(frames)];
      spent += dt;
      const double now = serverTime();
      if (p.interval > 0 && counter >= p.interval) {
        counter = 0;
        shots.push_back(now);
        h.OnServer([&] { server->SetAttackTimer(0, kTower, now); });
      } else if (p.interval > 0) {
        counter += dt;
      }
      h.Step(dt);
      const double ran = serverTime();
      h.OnClient(0, [&] {
        NetworkAttackSync* c = ClientSync(h, 0);
        ASSERT_NE(c, nullptr);
        const std::pair<float, float> held{c->User1AttackTimers[kTower], c->User1AttackPeriods[kTower]};
        if (held != rule) ++records, rule = held;
        const float shown = static_cast<float>(c->GetAttackTimer(0, kTower));
        if (shown > 0 && (ticks.empty() || shown != ticks.back().value)) ticks.push_back({shown, ran});
      });
    }
  }
  EXPECT_LE(ticks.size(), shots.size() + 3);
  for (double shot : shots) {
    const auto tick = std::find_if(ticks.begin(), ticks.end(), [&](const Tick& t) { return std::abs(t.value - shot) <= frame; });
    ASSERT_NE(tick, ticks.end()) << "the shot at " << shot << " never showed";
    // Within one frame: the longest, the clocks' rounding aside.
    EXPECT_LE(std::abs(tick->seenAt - shot), frame + 0.004 + 1e-4) << "the shot at " << shot;
  }
  EXPECT_LE(records, 12) << shots.size() << " shots";
}

}  // namespace
}  // namespace battle::flow
