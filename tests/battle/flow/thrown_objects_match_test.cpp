#include <gtest/gtest.h>

#include "battle/abilities/projectiles/bombs.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "tests/support/flow/real_match.h"

namespace {

using battle::abilities::DukeNukeBomb;
using battle::abilities::JokerBomb;

// The bombs are networked objects: the clients' copies land where the
// server's does and blow up when it does.
TEST(ThrownObjectsMatch, BombsLandAndExplodeOnTheClientsAsOnTheServer) {
  flow_test::RealMatch m;
  m.Start(9, {{{37, 63, 1, 2, 3}, {37, 63, 1, 2, 3}}});
  m.h.StepFor(2.0);
  const float landing = m.h.OnServer([&] { return m.server->spawner()->DukeNukeBombLanding(0); });
  DukeNukeBomb* bomb = m.h.OnServer([&] {
    platform::engine::GameObject* obj = m.server->spawner()->SpawnDukeNukeBomb(0);
    auto* b = obj ? obj->GetComponent<DukeNukeBomb>() : nullptr;
    if (b) {
      b->radius = 5;
      b->damage = 1;
    }
    return b;
  });
  ASSERT_NE(bomb, nullptr);
  const uint32_t id = bomb->netId();
  ASSERT_NE(id, 0u);
  m.h.StepFor(0.3);
  for (int c = 0; c < 2; ++c) {
    DukeNukeBomb* copy = m.h.OnClient(c, [&]() -> DukeNukeBomb* {
      auto* identity = m.h.clientNet(c).client().FindSpawned(id);
      return identity ? identity->gameObject().GetComponent<DukeNukeBomb>() : nullptr;
    });
    ASSERT_NE(copy, nullptr) << c;
    // Client 0 is player 0: the bomb lies on its own (user) side; client 1 draws it on the other.
    const platform::Vector3 expected = m.h.OnClient(c, [&] {
      return m.clients[static_cast<size_t>(c)]->spawner()->GetThrowableTargetPosition(c == 0 ? 0 : 1, landing);
    });
    EXPECT_EQ(copy->transform().position(), expected) << c;
  }
  m.h.StepFor(1.0);
  for (int c = 0; c < 2; ++c) {
    const float scale = m.h.OnClient(c, [&] {
      auto* identity = m.h.clientNet(c).client().FindSpawned(id);
      return identity ? identity->gameObject().GetComponent<DukeNukeBomb>()->shownExplosionScale : -1.0f;
    });
    EXPECT_FLOAT_EQ(scale, 2.0f) << c;  // radius 5 shows its parts at twice their size
  }
}

}  // namespace
