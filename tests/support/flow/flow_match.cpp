/*
 * Builds a match on fake boards and drives it through the harness. The constructor registers spawn
 * handlers on the clients, so Start can connect them and let the objects spawned on the server
 * appear on their sides. Each manager gets its collaborators through a hook that ends in
 * Configure. Start comes first, then SetUpPlayers, then SetPlaying; the manager lookups and
 * AsPlayer rely on objects that Start spawned.
 */
#include "tests/support/flow/flow_match.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/net/network_identity.h"

namespace flow_test {

using battle::flow::BaseGameManager;
using battle::flow::GameManager;
using platform::engine::GameObject;
using platform::net::NetworkIdentity;

namespace {
harness::MatchHarnessOptions ThreeClients() {
  harness::MatchHarnessOptions o;
  o.clientCount = 3;
  o.network.pingInterval = 1000;
  // UTC time follows each side's stepped clock from a fixed date.
  o.epochClock = [] {
    // With no Runtime current the clock reads the fixed base. Otherwise unscaled seconds are added
    // as rounded milliseconds, so 1.5 s gives 1'800'000'001'500.
    const auto* rt = platform::engine::Runtime::Current();
    const double seconds = rt ? rt->time().unscaledTime() : 0.0;
    return int64_t{1'800'000'000'000} + static_cast<int64_t>(std::llround(seconds * 1000));
  };
  return o;
}

GameObject* MakePlayerObject(platform::engine::Runtime& rt) {
  GameObject* go = rt.CreateGameObject("player");
  go->AddComponent<NetworkIdentity>()->SetAssetId(kPlayerAsset);
  go->AddComponent<ScriptedPlayer>();
  return go;
}

GameObject* MakeGameManagerObject(platform::engine::Runtime& rt) {
  GameObject* go = rt.CreateGameObject("GameManager");
  go->AddComponent<NetworkIdentity>()->SetAssetId(GameManager::ASSET);
  go->AddComponent<GameManager>();
  return go;
}
}  // namespace

FlowMatch::FlowMatch(battle::flow::MatchOptions o) : h(ThreeClients()), options(std::move(o)) {
  h.OnEveryClient([this](int i, platform::net::Network& net) {
    battle::flow::RegisterManagerSpawnHandlers(net.client());
    net.client().RegisterSpawnHandler(kPlayerAsset,
                                      [&net](const platform::net::SpawnInfo&) { return MakePlayerObject(net.runtime()); });
    net.client().RegisterSpawnHandler(GameManager::ASSET, [this, i, &net](const platform::net::SpawnInfo&) {
      GameObject* go = MakeGameManagerObject(net.runtime());
      // The hook is set before the object goes back to the network code. It keeps `this` and the
      // client index, so the FlowMatch must stay where it was built.
      go->GetComponent<GameManager>()->configure = [this, i](BaseGameManager& m) { Configure(m, clients[static_cast<size_t>(i)]); };
      return go;
    });
  });
}

void FlowMatch::Configure(BaseGameManager& m, Side& side) {
  m.SetOptions(options);
  m.SetBoards(&side.boards[0], &side.boards[1]);
  m.SetPlayerDirectory(&players);
  m.SetScreen(&side.screen);
  // The address tells the server's side from a client's, so pass the member itself and not a copy.
  // Clients' managers get no spawner, mana display, quest counters or backend from here.
  if (&side == &server) {
    m.SetSpawner(&spawner);
    m.SetManaDisplay(&manaDisplay);
    m.SetQuestCounters(&quests);
    m.SetBackend(&backend);
  }
}

void FlowMatch::KillBothBosses() {
  h.OnServer([&] {
    GameManager::Instance()->BossKilled(0, 1.0f, 1.0f);
    GameManager::Instance()->BossKilled(1, 1.0f, 1.0f);
  });
}

bool FlowMatch::RunToWave(int wave, double maxSeconds) {
  return h.StepUntil(
      [&] {
        // The predicate runs outside any scope, which is why ServerManager and KillBothBosses
        // enter the server's themselves. Kills are reported on every check while the boss flag is
        // up and the spawner has counted a boss spawn.
        BaseGameManager* g = ServerManager();
        if (g->isBossPhase.Get() && spawner.bossSpawns > 0) KillBothBosses();
        return g->Wave.Get() >= wave && g->IsPlaying.Get();
      },
      maxSeconds);
}

void FlowMatch::Start() {
  ASSERT_TRUE(h.ConnectAll());
  h.OnServer([&] {
    // The bound matches the client count set in ThreeClients; change both together.
    for (int i = 0; i < 3; ++i) {
      auto* conn = h.ServerConnectionOf(i);
      ASSERT_NE(conn, nullptr);
      // The outsider has a player object but is no player of the match.
      if (i < 2) {
        players.playerByConnection[conn->connectionId()] = i;
        players.connections[static_cast<size_t>(i)] = conn;
      }
      ASSERT_TRUE(h.serverNet().server().SpawnPlayer(*conn, MakePlayerObject(h.server())));
    }
    GameObject* go = MakeGameManagerObject(h.server());
    auto* gm = go->GetComponent<GameManager>();
    // The match kind, bot name and hook are all in place before Spawn puts the object on the
    // network.
    gm->isBotGamePlay = options.isBotGamePlay;
    gm->isCoOpGamePlay = options.isCoOpGamePlay;
    gm->botName = "Bot";
    gm->configure = [this](BaseGameManager& m) { Configure(m, server); };
    ASSERT_TRUE(h.serverNet().server().Spawn(go));
  });
  // Settle steps 0.2 s, six frames of 1/30 s, to let the spawns reach the clients.
  Settle();
}

BaseGameManager* FlowMatch::ServerManager() { return h.OnServer([] { return GameManager::Instance(); }); }
BaseGameManager* FlowMatch::ClientManager(int i) { return h.OnClient(i, [] { return GameManager::Instance(); }); }

void FlowMatch::AsPlayer(int i, const std::function<void(ScriptedPlayer&)>& fn) {
  h.OnClient(i, [&] {
    auto* identity = h.clientNet(i).client().localPlayer();
    // A failed assertion leaves only this lambda: fn is skipped, the failure is recorded and the
    // caller goes on.
    ASSERT_NE(identity, nullptr);
    fn(*identity->gameObject().GetComponent<ScriptedPlayer>());
  });
}

void FlowMatch::SetUpPlayers() {
  h.OnServer([&] {
    std::vector<battle::flow::ServerPlayer> ps(2);
    for (int p = 0; p < 2; ++p) {
      ps[p].Username = p == 0 ? "alice" : "bob";
      ps[p].UserId = p == 0 ? "u0" : "u1";
      // The two players differ in every value a test may want to tell apart: trophies 1000 and
      // 1100, critical damage 150 and 200, heroes 3 and 4. Card levels run 1 to 5 in both decks.
      ps[p].Trophy = 1000 + 100 * p;
      ps[p].AvatarIndex = 10 + p;
      ps[p].CriticalDamage = 150 + p * 50;
      ps[p].BotCriticalDamage = 120;
      for (int k = 0; k < 5; ++k) {
        ps[p].Deck.UnitIndexes.push_back(p * 5 + k);
        ps[p].Deck.UnitLevels.push_back(1 + k);
      }
      ps[p].Deck.HeroIndex = 3 + p;
      ps[p].Deck.HeroLevel = 2;
    }
    // The call has to finish without waiting, because no frame is stepped between it and the
    // check.
    auto task = GameManager::Instance()->SetServerPlayerData(ps, options.isBotGamePlay, false);
    EXPECT_TRUE(task.IsCompleted());
  });
  Settle();
}

void FlowMatch::SetPlaying(bool playing) {
  h.OnServer([&] { GameManager::Instance()->ChangeIsPlaying(playing); });
  Settle();
}

}  // namespace flow_test
