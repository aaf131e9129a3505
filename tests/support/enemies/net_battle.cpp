/*
 * Builds both client sides, connects them, then builds the server side. Work on a side goes
 * through the harness's OnServer, OnClient or OnEveryClient callbacks, since BuildBattleObjects
 * creates objects in the current Runtime. A server enemy and its client copy are matched by netId.
 */
#include "tests/support/enemies/net_battle.h"

#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"

namespace battle::enemies::testing {

namespace {
// The context keeps pointers into `s`, so a side must not move afterwards. The role comes before
// the build, which reads it to start the pooler as server or client.
void Wire(NetBattleSide& s, Role role, int poolSize) {
  s.context.role = role;
  s.context.match = &s.match;
  s.context.random = &s.random;
  s.context.network = &s.network;
  s.context.arenaModifier = &s.modifiers;
  s.objects = BuildBattleObjects(s.context, poolSize);
}
}  // namespace

NetBattle::NetBattle(int poolSize) {
  h.OnEveryClient([&](int i, platform::net::Network& net) {
    clients[static_cast<size_t>(i)] = std::make_unique<NetBattleSide>();
    auto& side = *clients[static_cast<size_t>(i)];
    side.match.localPlayerIndex = i;
    Wire(side, Role{false, true}, poolSize);
    side.objects.pooler->RegisterClientSpawnHandlers(net.client());
  });
  connected = h.ConnectAll();
  server = std::make_unique<NetBattleSide>();
  h.OnServer([&] { Wire(*server, Role{true, false}, poolSize); });
  // Gives the pool's spawns time to reach the clients before a test calls CopyOn.
  h.StepFor(0.2);
}

NetBattle::~NetBattle() = default;

Enemy* NetBattle::SpawnOnServer(const std::string& tag, int side, int health, float start) {
  return h.OnServer([&]() -> Enemy* {
    Spawner& sp = *server->objects.spawner;
    Enemy* e = server->objects.pooler->SpawnEnemy(
        tag, side == 0 ? sp.userPath[0] : sp.opponentPath[0], 1, side, start, false, health,
        side == 0 ? sp.userPath : sp.opponentPath, side == 0 ? sp.userRotationRightPath : sp.OpponentRotationRightPath,
        side == 0 ? sp.userRotationDownPath : sp.OpponentRotationDownPath, true, 1, 0, false, false);
    if (e) {
      e->SetEnemyIsActive(true);
      server->objects.targets->SubscribeEnemy(*e);
    }
    return e;
  });
}

// Null when the enemy has no identity, the client knows no object under that netId, or that object
// carries no Enemy.
Enemy* NetBattle::CopyOn(int client, const Enemy& serverEnemy) {
  auto* id = serverEnemy.gameObject().GetComponent<platform::net::NetworkIdentity>();
  if (!id) return nullptr;
  return h.OnClient(client, [&]() -> Enemy* {
    auto* copy = h.clientNet(client).client().FindSpawned(id->netId());
    return copy ? copy->gameObject().GetComponent<Enemy>() : nullptr;
  });
}

}  // namespace battle::enemies::testing
