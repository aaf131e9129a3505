#include <gtest/gtest.h>

#include "tests/support/enemies/net_battle.h"

namespace battle::enemies {
namespace {

using testing::NetBattle;

float Z(NetBattle& b, int client, Enemy* copy) {
  return b.h.OnClient(client, [&] { return copy->transform().position().z; });
}

TEST(EnemySync, ServerEnemiesAppearWalkAndDieOnBothClients) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* mine = b.SpawnOnServer("Monster", 0, 100);
  Enemy* theirs = b.SpawnOnServer("Monster", 1, 80);
  ASSERT_TRUE(mine && theirs);
  b.h.StepFor(0.2);
  for (int c = 0; c < 2; ++c) {
    Enemy* m = b.CopyOn(c, *mine);
    Enemy* t = b.CopyOn(c, *theirs);
    ASSERT_TRUE(m && t) << c;
    EXPECT_TRUE(m->gameObject().activeSelf() && m->IsAlive);
    EXPECT_EQ(m->health, 100);
    EXPECT_EQ(m->maxHealth, 100);
    EXPECT_EQ(m->enemyID, mine->enemyID);
    EXPECT_EQ(t->playerIndex, 1);
    EXPECT_EQ(b.clients[c]->objects.targets->EnemyNumber(0), 1);
    EXPECT_EQ(b.clients[c]->objects.targets->EnemyNumber(1), 1);
    // Each client walks its own side's enemies on the user path (z 0).
    EXPECT_NEAR(Z(b, c, m), c == 0 ? 0.0f : 20.0f, 1e-3) << c;
    EXPECT_NEAR(Z(b, c, t), c == 1 ? 0.0f : 20.0f, 1e-3) << c;
  }
  b.h.StepFor(3.0);
  const float serverX = b.h.OnServer([&] { return mine->transform().position().x; });
  for (int c = 0; c < 2; ++c) {
    const float x = b.h.OnClient(c, [&] { return b.CopyOn(c, *mine)->transform().position().x; });
    EXPECT_GT(x, 1.0f);
    EXPECT_NEAR(x, serverX, 0.2f) << c;
  }

  // Damage and death on the server reach the copies once.
  Enemy* copy0 = b.CopyOn(0, *mine);
  int healthEvents = 0, deaths = 0;
  copy0->OnHealthChange.Subscribe([&](int, float) { ++healthEvents; });
  copy0->OnDestroyed.Subscribe([&](int, Enemy*) { ++deaths; });
  b.h.OnServer([&] { mine->UpdateHealth(30, 0, false, true, -1, "u", false, false, 0, 0, 0, false); });
  b.h.StepFor(0.1);
  EXPECT_EQ(copy0->health, 70);
  EXPECT_EQ(healthEvents, 1);
  b.h.OnServer([&] { mine->UpdateHealth(500, 0, false, true, -1, "u", false, false, 0, 0, 0, false); });
  b.h.StepFor(0.5);
  EXPECT_EQ(deaths, 1);
  for (int c = 0; c < 2; ++c) {
    Enemy* m = b.CopyOn(c, *mine);
    EXPECT_FALSE(m->IsAlive);
    EXPECT_FALSE(m->gameObject().activeSelf()) << c;  // recycled
    EXPECT_EQ(b.clients[c]->objects.targets->EnemyNumber(0), 0);
  }

  // The other one reaches its path end: the server takes the lives once and the copies leave too.
  b.h.StepFor(17.5);
  EXPECT_EQ(b.server->match.finished, (std::vector<std::pair<int, int>>{{1, 1}}));
  for (int c = 0; c < 2; ++c) {
    EXPECT_FALSE(b.CopyOn(c, *theirs)->gameObject().activeSelf()) << c;
    EXPECT_EQ(b.clients[c]->objects.targets->EnemyNumber(1), 0);
    EXPECT_TRUE(b.clients[c]->match.finished.empty());
  }

  // The pooled object comes back for a new life with its new values.
  Enemy* again = b.SpawnOnServer("Monster", 0, 40, 0.5f);
  b.h.StepFor(0.2);
  Enemy* back = b.CopyOn(1, *again);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->gameObject().activeSelf() && back->IsAlive);
  EXPECT_EQ(back->health, 40);
  EXPECT_NEAR(back->PathProgress(), 0.5f, 0.02f);
}

TEST(EnemySync, StatusesReachTheCopies) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* e = b.SpawnOnServer("Monster", 0, 1000);
  b.h.StepFor(0.2);
  b.h.OnServer([&] {
    e->PoisonEffect(5, 1, false, -1, "cobra", 1.0f, 0, 0);
    e->SlowEffect(40, 5);
  });
  b.h.StepFor(0.2);
  Enemy* copy = b.CopyOn(0, *e);
  EXPECT_TRUE(copy->isPoisoned);
  EXPECT_EQ(copy->currentPoisonDamage, 5);
  EXPECT_FLOAT_EQ(copy->TweenTimeScale(), 0.6f);
  EXPECT_TRUE(b.clients[0]->objects.targets->UnpoisonedList(0).empty());
  EXPECT_EQ(b.clients[0]->objects.targets->EnemyNumber(0), 1);
  // The client's stun shows the stars but leaves its own path running.
  b.h.OnServer([&] { e->GetStunnedForDuration(1, 1.0f, false, "stunner"); });
  b.h.StepFor(0.2);
  EXPECT_TRUE(copy->isStunned);
  b.h.StepFor(1.0);
  EXPECT_FALSE(copy->isStunned);
}

TEST(EnemySync, BossModelAndCastsAreMirrored) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  for (auto* s : {b.server.get(), b.clients[0].get(), b.clients[1].get()}) s->match.bossIndex = 1;
  auto* boss = static_cast<Boss*>(b.SpawnOnServer("Boss", 1, 5000));
  b.h.StepFor(0.2);
  auto* copy = static_cast<Boss*>(b.CopyOn(0, *boss));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->currentChildIndex, 2);
  b.h.StepFor(2.0);  // the first cast starts 2 s in and pauses the walk
  EXPECT_TRUE(copy->IsCasting());
  b.h.StepFor(1.0);
  EXPECT_FALSE(copy->IsCasting());
  EXPECT_EQ(b.server->match.bossSpells.size(), 1u);
  EXPECT_TRUE(b.clients[0]->match.bossSpells.empty());  // spells reach the board on the server only
  EXPECT_GT(b.h.OnClient(0, [&] { return copy->PathProgress(); }), 0.05f);
}

TEST(EnemySync, ClientGhostDashesWithTheServer) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  for (auto* s : {b.server.get(), b.clients[0].get(), b.clients[1].get()}) s->match.bossIndex = BossIndex::Ghost;
  Enemy* ghost = b.SpawnOnServer("Boss", 0, 5000);
  ASSERT_NE(ghost, nullptr);
  b.h.StepFor(0.2);
  Enemy* copy = b.CopyOn(0, *ghost);
  ASSERT_NE(copy, nullptr);
  // Past the first dash and into the second.
  for (double t : {5.3, 1.0, 4.3}) {
    b.h.StepFor(t);
    const float server = b.h.OnServer([&] { return ghost->PathTime(); });
    const float client = b.h.OnClient(0, [&] { return copy->PathTime(); });
    EXPECT_NEAR(client, server, 0.15f) << t;
  }
}

}  // namespace
}  // namespace battle::enemies
