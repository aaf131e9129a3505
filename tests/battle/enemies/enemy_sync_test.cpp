#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "battle/enemies/enemy_sync.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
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
  b.h.StepFor(23.0);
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
  // The client's stun shows the stars (its path holds with the server's).
  b.h.OnServer([&] { e->GetStunnedForDuration(1, 1.0f, false, "stunner"); });
  b.h.StepFor(0.2);
  EXPECT_TRUE(copy->isStunned);
  b.h.StepFor(1.0);
  EXPECT_FALSE(copy->isStunned);
}

// The server copies an enemy's values only after the enemy flags a change:
// each way a value changes on the server must reach the copies.
TEST(EnemySync, EachServerChangeOfASynchronisedValueReachesTheCopies) {
  struct Case {
    const char* what;
    std::function<void(Enemy&)> change;
    std::function<bool(const Enemy&)> shown;
  };
  const Case cases[] = {
      {"cactivist", [](Enemy& e) { e.CactivistEffect(7, 1, true, -1, "cactus", 2.0f, 0, 0); },
       [](const Enemy& c) { return c.isCactivisted && c.isCactivistedHacked && c.currentCactivistDamage == 7; }},
      {"infection", [](Enemy& e) { e.GetInfected(3, 5.0f, 1.0f, 1, "plague", true, -1, 0, 0); },
       [](const Enemy& c) { return c.isInfected && c.isInfectedHacked; }},
      {"damage taken", [](Enemy& e) { e.IncreasedDamageTakenPercentage(1, "breaker", 25); },
       [](const Enemy& c) { return c.increasedDamageTakenPercentage == 25; }},
      {"stun stack", [](Enemy& e) { e.GetStunnedForDuration(1, 0.5f, true, "pirate"); },
       [](const Enemy& c) { return c.currentStunStack == 1; }},
      {"execution", [](Enemy& e) { e.ExecutionOneShotEffect("reaper", 1); },
       [](const Enemy& c) { return c.health == 0 && !c.IsAlive; }},
  };
  NetBattle b;
  ASSERT_TRUE(b.connected);
  for (const Case& c : cases) {
    Enemy* e = b.SpawnOnServer("Monster", 0, 1000);
    ASSERT_NE(e, nullptr) << c.what;
    b.h.StepFor(0.2);
    Enemy* copy = b.CopyOn(0, *e);
    ASSERT_NE(copy, nullptr) << c.what;
    EXPECT_FALSE(c.shown(*copy)) << c.what;
    b.h.OnServer([&] { c.change(*e); });
    b.h.StepFor(0.1);
    EXPECT_TRUE(c.shown(*copy)) << c.what;
  }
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

TEST(EnemySync, BlockedCopyHoldsItsPathWithTheServer) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* e = b.SpawnOnServer("Monster", 0, 1000);
  b.h.StepFor(1.0);
  b.h.OnServer([&] { e->GetStunnedForDuration(1, 2.0f, false, "stunner"); });
  b.h.StepFor(1.0);
  Enemy* copy = b.CopyOn(0, *e);
  const auto gap = [&] {
    return b.h.OnClient(0, [&] { return copy->PathTime(); }) - b.h.OnServer([&] { return e->PathTime(); });
  };
  EXPECT_NEAR(gap(), 0, 0.15f);  // both stand still
  b.h.StepFor(2.0);              // and walk on together
  EXPECT_NEAR(gap(), 0, 0.15f);
  EXPECT_GT(b.h.OnServer([&] { return e->PathTime(); }), 1.5f);
}

// The server's own pause (a freeze of the hero spell: no call reaches the
// phones) still holds the copies near the server's place, and they walk on
// with it.
TEST(EnemySync, CopiesFollowTheServersPlaceThroughAPauseOnlyTheServerKnows) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* e = b.SpawnOnServer("Monster", 0, 1000);
  b.h.StepFor(1.0);
  b.h.OnServer([&] { b.server->objects.targets->FreezeEnemies(0, 3.0f); });
  b.h.StepFor(3.0);
  for (int c = 0; c < 2; ++c) {
    Enemy* copy = b.CopyOn(c, *e);
    const auto gap = [&] {
      return b.h.OnClient(c, [&] { return copy->PathTime(); }) - b.h.OnServer([&] { return e->PathTime(); });
    };
    EXPECT_GT(gap(), -0.15f) << c;
    EXPECT_LT(gap(), Enemy::PATH_AHEAD_LIMIT + 0.15f) << c;  // without the correction: 3 s ahead
  }
  b.h.StepFor(2.0);
  for (int c = 0; c < 2; ++c) {
    Enemy* copy = b.CopyOn(c, *e);
    EXPECT_NEAR(b.h.OnClient(c, [&] { return copy->PathTime(); }), b.h.OnServer([&] { return e->PathTime(); }), 0.3f)
        << c;
  }
  // A copy that lags (a phone that stalled) jumps to the server's place.
  Enemy* copy = b.CopyOn(0, *e);
  b.h.OnClient(0, [&] {
    auto path = copy->Entry().tween;
    path.Goto(0.5f, true);
  });
  b.h.StepFor(0.6);
  EXPECT_NEAR(b.h.OnClient(0, [&] { return copy->PathTime(); }), b.h.OnServer([&] { return e->PathTime(); }), 0.3f);
}

// Through a walk, a slow, a speed-up and a stun, the place a copy's last record puts
// the server at stays within a frame of the server's own place, while the
// server writes a record only when its place leaves the last record's line
// (and after PATH_REFRESH of walking on it).
TEST(EnemySync, TheServedPlaceStaysWithinAFrameOnRecordsOfEachChange) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* e = b.SpawnOnServer("Monster", 0, 1000);
  b.h.StepFor(0.5);
  Enemy* copy = b.CopyOn(0, *e);
  EnemySync* sync = b.h.OnServer([&] { return e->gameObject().GetComponent<EnemySync>(); });
  ASSERT_TRUE(copy && sync);
  int records = 0;
  float worst = 0;
  std::pair<float, float> last{sync->pathPosition.Get(), sync->pathRate.Get()};
  const auto frames = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 30)); ++i) {
      b.h.Step();
      const std::pair<float, float> now{sync->pathPosition.Get(), sync->pathRate.Get()};
      records += now != last ? 1 : 0;
      last = now;
      const float server = b.h.OnServer([&] { return e->PathTime(); });
      worst = std::max(worst, std::abs(b.h.OnClient(0, [&] { return copy->ServedPathPosition(); }) - server));
    }
  };
  frames(2.0);
  const int walking = records;
  EXPECT_LE(walking, 2) << "a steady walk is foretold";
  b.h.OnServer([&] { e->SlowdownEffect(1.0f, 50); });
  frames(1.5);
  const int slowed = records;
  b.h.OnServer([&] { e->SpeedupEffect(1.0f, 150); });  // two and a half times the pace
  frames(1.5);
  EXPECT_LE(records - slowed, 4) << "a fast walk is foretold too";
  b.h.OnServer([&] { e->GetStunnedForDuration(1, 1.0f, false, "stunner"); });
  frames(1.5);
  EXPECT_LE(records - walking, 12) << "a few records for each change";
  EXPECT_LT(worst, 2.5f / 30 + Enemy::PATH_DRIFT * 2.5f);
}

// A phone that comes back mid-dash dashes when the server's ghost does, and
// one that comes back mid-cast holds its boss for the rest of the cast.
TEST(EnemySync, ReconnectingClientTakesTheGhostsDashAndTheBossCastWhereTheServerIs) {
  for (int kind : {static_cast<int>(BossIndex::Ghost), 1}) {
    SCOPED_TRACE(kind);
    NetBattle b;
    ASSERT_TRUE(b.connected);
    for (auto* s : {b.server.get(), b.clients[0].get(), b.clients[1].get()}) s->match.bossIndex = kind;
    auto* boss = static_cast<Boss*>(b.SpawnOnServer("Boss", 0, 50000));
    ASSERT_NE(boss, nullptr);
    b.h.StepFor(0.5);
    b.h.DisconnectClient(0);
    b.h.StepFor(kind == 1 ? 1.7 : 3.2);  // the boss casts from 2 s; the ghost is 3.7 s into its loop
    b.h.ConnectClient(0);
    ASSERT_TRUE(b.h.WaitUntilReady(0));
    b.h.StepFor(0.2);
    auto* copy = static_cast<Boss*>(b.CopyOn(0, *boss));
    ASSERT_NE(copy, nullptr);
    b.h.OnClient(0, [&] {
      b.clients[0]->objects.targets->ReconnectionClear();
      b.clients[0]->objects.pooler->HandlePlayerReconnection(0);
    });
    b.h.StepFor(0.2);
    if (kind == 1) {
      ASSERT_TRUE(b.h.OnServer([&] { return boss->IsCasting(); }));
      EXPECT_TRUE(copy->IsCasting());
      const float left = b.h.OnServer([&] { return boss->CastTimeLeft(); });
      b.h.StepFor(left + 0.1);
      EXPECT_FALSE(copy->IsCasting());
      continue;
    }
    // Copies outside the server's loop would dash at other times.
    const float server = b.h.OnServer([&] { return boss->DashTimer(); });
    ASSERT_GT(server, 0.0f);
    b.h.OnClient(0, [&] { EXPECT_NEAR(copy->DashTimer(), server, 0.05f); });
  }
}

TEST(EnemySync, ReconnectingClientRebuildsEveryLiveEnemyAndOnlyTheAskerIsAnswered) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* walker = b.SpawnOnServer("Monster", 0, 1000);
  Enemy* other = b.SpawnOnServer("Monster", 1, 500, 0.3f);
  b.h.StepFor(1.0);
  b.h.DisconnectClient(0);
  b.h.StepFor(1.5);
  b.h.OnServer([&] {
    walker->StoneEffect(1, "medusa", 4.0f, 0);
    walker->UpdateHealth(300, 1, false, true, -1, "u", false, false, 0, 0, 0, false);
  });
  b.h.StepFor(2.5);
  b.h.ConnectClient(0);
  ASSERT_TRUE(b.h.WaitUntilReady(0));
  b.h.StepFor(0.2);
  Enemy* copy = b.CopyOn(0, *walker);
  ASSERT_NE(copy, nullptr);
  int rebuilt = 0;
  copy->OnHealthChangeReconnect.Subscribe([&](int h, float max) {
    ++rebuilt;
    EXPECT_EQ(h, 700);
    EXPECT_EQ(max, 1000);
  });
  // As the match does on a reconnect: the old lists go, every copy in play asks.
  b.h.OnClient(0, [&] {
    b.clients[0]->objects.targets->ReconnectionClear();
    b.clients[0]->objects.pooler->HandlePlayerReconnection(0);
  });
  b.h.StepFor(0.2);
  EXPECT_EQ(rebuilt, 1);
  const float server = b.h.OnServer([&] { return walker->PathTime(); });
  EXPECT_NEAR(b.h.OnClient(0, [&] { return copy->PathTime(); }), server, 0.3f);
  EXPECT_TRUE(copy->isStoned);  // 4 s stone, 2.7 s in: about 1.3 s left
  b.h.StepFor(1.4);
  EXPECT_FALSE(copy->isStoned);
  EXPECT_EQ(b.clients[0]->objects.targets->EnemyNumber(0), 1);
  EXPECT_EQ(b.clients[0]->objects.targets->EnemyNumber(1), 1);
  EXPECT_NE(b.CopyOn(0, *other), nullptr);

  // Client 1 asks naming player 0: the answer comes back to client 1 only.
  Enemy* copy1 = b.CopyOn(1, *walker);
  int rebuilt1 = 0;
  copy1->OnHealthChangeReconnect.Subscribe([&](int, float) { ++rebuilt1; });
  b.h.OnClient(1, [&] { copy1->gameObject().GetComponent<EnemySync>()->RequestReconnectionData(0); });
  b.h.StepFor(0.2);
  EXPECT_EQ(rebuilt1, 1);
  EXPECT_EQ(rebuilt, 1);
}

TEST(EnemySync, ReconnectionAnswerForADeadEnemyRecyclesTheCopy) {
  NetBattle b;
  ASSERT_TRUE(b.connected);
  Enemy* e = b.SpawnOnServer("Monster", 0, 100);
  b.h.StepFor(0.5);
  Enemy* copy = b.CopyOn(0, *e);
  ASSERT_NE(copy, nullptr);
  // The request crosses the kill.
  b.h.OnClient(0, [&] { copy->HandlePlayerReconnection(0); });
  b.h.OnServer([&] { e->Clear(); });
  b.h.StepFor(0.5);
  EXPECT_FALSE(copy->gameObject().activeSelf());
}

// A speed near zero, negative or not a number (from data, or from a server
// on a client) must still give a finite path: the enemy walks, slowly, on
// both sides.
TEST(EnemySync, ExtremeSpeedsStillWalkAFinitePath) {
  for (float bad : {1e-44f, 0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    SCOPED_TRACE(bad);
    NetBattle b;
    ASSERT_TRUE(b.connected);
    Enemy* e = b.h.OnServer([&]() -> Enemy* {
      Spawner& sp = *b.server->objects.spawner;
      Enemy* x = b.server->objects.pooler->SpawnEnemy("Monster", sp.userPath[0], bad, 0, 0, false, 100, sp.userPath,
                                                      sp.userRotationRightPath, sp.userRotationDownPath, true, 1, 0,
                                                      false, false);
      if (x) x->SetEnemyIsActive(true);
      return x;
    });
    ASSERT_NE(e, nullptr);
    b.h.StepFor(0.5);
    auto walksFinitely = [](const Enemy& x) {
      EXPECT_TRUE(std::isfinite(x.PathDuration()));
      EXPECT_GE(x.speed, Enemy::MIN_SPEED);
      EXPECT_LE(x.speed, Enemy::MAX_SPEED);
      EXPECT_TRUE(std::isfinite(x.PathTime()));
    };
    walksFinitely(*e);
    // And a server that sends such a speed itself: the client clamps it.
    b.h.OnServer([&] { e->speed = bad; });
    Enemy* copy = b.CopyOn(1, *e);
    ASSERT_NE(copy, nullptr);
    b.h.OnClient(1, [&] { copy->gameObject().GetComponent<EnemySync>()->RequestReconnectionData(0); });
    b.h.StepFor(0.5);
    walksFinitely(*copy);
  }
}

}  // namespace
}  // namespace battle::enemies
