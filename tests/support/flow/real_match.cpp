/*
 * Runs a match on real scenes built from the project's content. The constructor makes one scene
 * per side and registers the clients' spawn handlers; Spawn then connects, spawns the objects and
 * hands over the players, and Start or StartCoop sets the seed and gets play going. Trophies, card
 * levels and heroes are read inside Spawn, so tests set them before starting. Teardown runs the
 * other way, from networks to scenes to Runtimes.
 */
#include "tests/support/flow/real_match.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/flow/coop_game_managers.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"
#include "tests/support/source_files.h"

namespace flow_test {

using battle::flow::BaseGameManager;
using battle::flow::GameManager;
using battle::flow::MatchScene;
using platform::engine::GameObject;
using platform::net::NetworkIdentity;

const battle::flow::MatchContent& ProjectContent() {
  static const battle::flow::MatchContent content = [] {
    // The static initializer runs once per process. A failed load is recorded as a test failure in
    // whichever test asked first, and later callers get the same empty content without another
    // attempt.
    auto loaded = battle::flow::MatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : battle::flow::MatchContent{};
  }();
  return content;
}

harness::MatchHarnessOptions RealMatch::DefaultHarnessOptions() {
  harness::MatchHarnessOptions o;
  o.network.pingInterval = 1000;
  return o;
}

namespace {

// No Runtime is passed in, so this is called where the wanted side's Runtime is current.
GameObject* MakePlayerObject() {
  GameObject* go = GameObject::Create("player");
  go->AddComponent<NetworkIdentity>()->SetAssetId(kPlayerAsset);
  go->AddComponent<ScriptedPlayer>();
  return go;
}

GameObject* MakeGameManagerObject() {
  GameObject* go = GameObject::Create("GameManager");
  go->AddComponent<NetworkIdentity>()->SetAssetId(GameManager::ASSET);
  go->AddComponent<GameManager>();
  return go;
}
}  // namespace

RealMatch::RealMatch(int arenaIndex, harness::MatchHarnessOptions harnessOptions)
    : h(std::move(harnessOptions)), options(battle::flow::MatchOptionsFor(ProjectContent(), arenaIndex)) {
  options.emojiCount = 3;
  // Each scene is built inside its own Runtime's scope, and before the handlers below, which
  // dereference the client scenes when a spawn arrives.
  server = h.OnServer([&] { return std::make_unique<MatchScene>(h.server(), ProjectContent(), true, arenaIndex); });
  for (int i = 0; i < 2; ++i) {
    clients[static_cast<size_t>(i)] =
        h.OnClient(i, [&] { return std::make_unique<MatchScene>(h.client(i), ProjectContent(), false, arenaIndex); });
  }
  h.OnEveryClient([this](int i, platform::net::Network& net) {
    battle::flow::RegisterManagerSpawnHandlers(net.client());
    net.client().RegisterSpawnHandler(kPlayerAsset, [](const platform::net::SpawnInfo&) { return MakePlayerObject(); });
    net.client().RegisterSpawnHandler(MatchScene::BOARDS_ASSET, [this, i](const platform::net::SpawnInfo&) {
      return clients[static_cast<size_t>(i)]->MakeBoardsObject(i);
    });
    net.client().RegisterSpawnHandler(GameManager::ASSET, [this, i](const platform::net::SpawnInfo&) {
      GameObject* go = MakeGameManagerObject();
      go->GetComponent<GameManager>()->configure = [this, i](BaseGameManager& m) {
        // The options are read through `this` when the hook runs, not when it is made, so the
        // co-op flag that Spawn sets later still reaches the clients.
        m.SetOptions(options);
        clients[static_cast<size_t>(i)]->Attach(m);
        m.SetPlayerDirectory(&players);
        m.SetScreen(&screens[static_cast<size_t>(i)]);
      };
      return go;
    });
  });
}

RealMatch::~RealMatch() {
  // The networks stop first (their clean-up hands spawned enemies back to
  // the scenes' pools); then the scenes go, inside their Runtime's scope,
  // before the Runtimes themselves.
  for (int i = 0; i < 2; ++i) h.OnClient(i, [&] { h.clientNet(i).Stop(); });
  h.OnServer([&] { h.serverNet().Stop(); });
  h.OnServer([&] {
    // Tweens are killed before the scene is reset, so none is left running on objects that go with
    // it.
    h.server().tweens().KillAll();
    server.reset();
  });
  for (int i = 0; i < 2; ++i) {
    h.OnClient(i, [&] {
      h.client(i).tweens().KillAll();
      clients[static_cast<size_t>(i)].reset();
    });
  }
}

void RealMatch::Spawn(bool coop, const std::array<std::array<int, 5>, 2>& decks) {
  // Set before anything is spawned, because the managers' hooks read these options.
  options.isCoOpGamePlay = coop;
  ASSERT_TRUE(h.ConnectAll());
  h.OnServer([&] {
    for (int i = 0; i < 2; ++i) {
      auto* conn = h.ServerConnectionOf(i);
      ASSERT_NE(conn, nullptr);
      // The directory maps the connection id to the player and the player to the connection; both
      // are filled before the player object is spawned.
      players.playerByConnection[conn->connectionId()] = i;
      players.connections[static_cast<size_t>(i)] = conn;
      ASSERT_TRUE(h.serverNet().server().SpawnPlayer(*conn, MakePlayerObject()));
    }
    ASSERT_TRUE(h.serverNet().server().Spawn(server->MakeBoardsObject(0)));
    GameObject* go = MakeGameManagerObject();
    go->GetComponent<GameManager>()->isCoOpGamePlay = coop;
    go->GetComponent<GameManager>()->configure = [this](BaseGameManager& m) {
      m.SetOptions(options);
      server->Attach(m);
      m.SetPlayerDirectory(&players);
      m.SetScreen(&serverScreen);
    };
    ASSERT_TRUE(h.serverNet().server().Spawn(go));
  });
  // Nine frames for the spawns to reach the clients before the players' data is handed over.
  h.StepFor(0.3);
  h.OnServer([&] {
    std::vector<battle::flow::ServerPlayer> ps(2);
    for (int p = 0; p < 2; ++p) {
      ps[p].Username = p == 0 ? "alice" : "bob";
      ps[p].CriticalDamage = 150;
      ps[p].Trophy = trophies[static_cast<size_t>(p)];
      for (int k : decks[static_cast<size_t>(p)]) {
        ps[p].Deck.UnitIndexes.push_back(k);
        ps[p].Deck.UnitLevels.push_back(cardLevels[static_cast<size_t>(p)]);
      }
      ps[p].Deck.HeroIndex = heroes[static_cast<size_t>(p)];
      ps[p].Deck.HeroLevel = heroLevels[static_cast<size_t>(p)];
      if (coop) {
        ps[p].UserId = p == 0 ? "u-alice" : "u-bob";
        // The single deck is taken from Deck, so this has to follow the lines that fill it. With
        // one entry, 0 is the only default index that fits.
        ps[p].Decks = {ps[p].Deck};
        ps[p].DefaultDeckIndex = 0;
      }
    }
    auto task = GameManager::Instance()->SetServerPlayerData(ps, false, false);
    EXPECT_TRUE(task.IsCompleted());
  });
  h.StepFor(0.3);
}

void RealMatch::Start(int32_t seed, const std::array<std::array<int, 5>, 2>& decks) {
  Spawn(false, decks);
  h.OnServer([&] {
    // The seed source goes in first, so it is in place when StartMatch runs.
    GameManager::Instance()->SetMatchSeedSource([seed] { return seed; });
    GameManager::Instance()->StartMatch();
  });
}

void RealMatch::StartCoop(int32_t seed, const std::array<std::array<int, 5>, 2>& decks) {
  Spawn(true, decks);
  h.OnServer([&] { GameManager::Instance()->SetMatchSeedSource([seed] { return seed; }); });
  // The manager is looked up afresh in whichever scope is current. The cast gives null when that
  // side's manager is not a co-op one, which the callers check.
  auto coop = [] { return dynamic_cast<battle::flow::BaseCoOpGameManager*>(GameManager::Instance()); };
  for (int i = 0; i < 2; ++i) {
    h.OnClient(i, [&] {
      auto* m = coop();
      ASSERT_NE(m, nullptr);
      m->CallOf<battle::flow::command::ReadyForDeckSelection>()(i, 0);
    });
  }
  // Both clients report in before either confirms; the frames between the two rounds carry the
  // first commands to the server.
  h.StepFor(0.3);
  for (int i = 0; i < 2; ++i) {
    h.OnClient(i, [&] {
      auto* m = coop();
      ASSERT_NE(m, nullptr);
      m->CallOf<battle::flow::command::ClientReady>()(i, 0, 0, {}, {});
    });
  }
  h.StepFor(0.3);
  ASSERT_TRUE(h.OnServer([&] { return coop() && coop()->coopGameStarted(); }));
}

bool RealMatch::Reconnect(int i) {
  h.ConnectClient(i);
  // ConnectClient only starts the connection. The server's connection object is looked up after
  // the wait, once the client is ready there.
  if (!h.WaitUntilReady(i)) return false;
  return h.OnServer([&] {
    auto* conn = h.ServerConnectionOf(i);
    if (!conn) return false;
    // The new connection takes over the player's slot before the player object is spawned for it.
    players.playerByConnection[conn->connectionId()] = i;
    players.connections[static_cast<size_t>(i)] = conn;
    return h.serverNet().server().SpawnPlayer(*conn, MakePlayerObject());
  });
}

BaseGameManager* RealMatch::ServerManager() { return h.OnServer([] { return GameManager::Instance(); }); }
BaseGameManager* RealMatch::ClientManager(int i) { return h.OnClient(i, [] { return GameManager::Instance(); }); }

void RealMatch::AsPlayer(int i, const std::function<void(ScriptedPlayer&)>& fn) {
  h.OnClient(i, [&] {
    auto* identity = h.clientNet(i).client().localPlayer();
    ASSERT_NE(identity, nullptr);
    fn(*identity->gameObject().GetComponent<ScriptedPlayer>());
  });
}

void RealMatch::ScriptedMove(int i, int second, bool anyRule) {
  RealMatch& m = *this;
  battle::flow::BaseGameManager* cm = m.ClientManager(i);
  // Without both players' mana on the client yet, the move does nothing.
  if (cm->PlayerMana.size() < 2) return;
  const int mana = cm->PlayerMana[static_cast<size_t>(i)];
  const int cost = cm->PlayerSummonCost[static_cast<size_t>(i)];
  // Mana and cost are indexed by player, but the board is number 0 on either client: each scene
  // shows its own player's board there.
  battle::units::Board& board = m.h.OnClient(i, [&]() -> battle::units::Board& { return m.clients[static_cast<size_t>(i)]->unitManager(0).board(); });
  if (mana >= cost && !board.IsBoardFull()) {
    m.AsPlayer(i, [](ScriptedPlayer& p) { p.CmdSummon(); });
    return;
  }
  // The 15 cells are walked as five by three, so a = 7 is cell (2, 1). Units at merge level 6 or
  // above are passed over as the one to move.
  for (int a = 0; a < 15; ++a) {
    battle::units::Unit* ua = board.GetUnit(a / 3, a % 3);
    if (!ua || ua->Index() < 0 || !ua->IsActive() || ua->MergeLevel() >= 6) continue;
    // Equality works both ways, so looking after `a` covers each pair once. The kind rules depend
    // on which unit is dropped on which, so `anyRule` tries every other cell: for a = 4, b starts
    // at 0 instead of 5.
    for (int b = anyRule ? 0 : a + 1; b < 15; ++b) {
      battle::units::Unit* ub = board.GetUnit(b / 3, b % 3);
      if (!ub || b == a || !ub->IsActive()) continue;
      const bool plain = ub->Index() == ua->Index() && ub->MergeLevel() == ua->MergeLevel();
      if (plain || (anyRule && !ua->IsAnimatorPaused && ua->IsMergeableAnyType(*ub))) {
        m.AsPlayer(i, [&](ScriptedPlayer& p) {
          p.CmdMerge(static_cast<uint8_t>(a / 3), static_cast<uint8_t>(a % 3), static_cast<uint8_t>(b / 3),
                     static_cast<uint8_t>(b % 3));
        });
        // One call sends at most one command, so the next choice is made from a newer state if the
        // test steps in between.
        return;
      }
    }
  }
  // Reached when nothing could be summoned or merged. A `second` of 7 picks slot 2; keep it
  // non-negative, as the remainder of a negative number is not a slot.
  m.AsPlayer(i, [&](ScriptedPlayer& p) { p.CmdUpgradeUnit(static_cast<uint8_t>(second % 5)); });
}


}  // namespace flow_test
