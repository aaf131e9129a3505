#include "battle/units/networked_unit_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/units/unit_manager.h"
#include "platform/engine/game_object.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/match_doubles.h"

namespace battle::units {
namespace {

using core::UnitName;
using platform::net::NetworkIdentity;
using namespace battle::units::testing;

constexpr int K(UnitName n) { return static_cast<int>(n); }
const uint32_t kAsset = NetworkIdentity::AssetIdFromName("boards");

std::array<BattleDeckElement, 5> DeckOf(int player) {
  if (player == 0)
    return {BattleDeckElement{K(UnitName::ARCHER), "a", 1, 1}, BattleDeckElement{K(UnitName::COBRA), "b", 1, 1},
            BattleDeckElement{K(UnitName::BOLT), "c", 1, 1}, BattleDeckElement{K(UnitName::ICE), "d", 1, 1},
            BattleDeckElement{K(UnitName::FIRE_DRAGON), "e", 1, 1}};
  return {BattleDeckElement{K(UnitName::RAGE), "f", 1, 1}, BattleDeckElement{K(UnitName::GNOMIES), "g", 1, 1},
          BattleDeckElement{K(UnitName::PROPHET), "h", 1, 1}, BattleDeckElement{K(UnitName::CHEF), "i", 1, 1},
          BattleDeckElement{K(UnitName::WEREWOLF), "j", 1, 1}};
}

// One process's two boards: by server player index on the server, by local
// board index on a client (`localPlayer` is the client's server index).
struct Boards {
  Boards(bool server, int localPlayer) : objects0(true), objects1(false) {
    context.role = NetworkRole{server, !server};
    context.match = &match;
    context.random = &random;
    auto models = [](int kind, bool) { return ModelOfKind(kind); };
    m0 = std::make_unique<UnitManager>(true, objects0.units, context, models);
    m1 = std::make_unique<UnitManager>(false, objects1.units, context, models);
    m0->SetBattleDeck(DeckOf(server ? 0 : localPlayer));
    m1->SetBattleDeck(DeckOf(server ? 1 : 1 - localPlayer));
  }
  UnitManager& Of(int board) { return board == 0 ? *m0 : *m1; }

  FakeMatch match;
  RecordingRandom random;
  BoardContext context;
  UnitObjects objects0, objects1;
  std::unique_ptr<UnitManager> m0, m1;
};

platform::engine::GameObject* MakeNetObject(Boards& boards, int localPlayer) {
  auto* go = platform::engine::GameObject::Create("boards");
  go->AddComponent<NetworkIdentity>()->SetAssetId(kAsset);
  auto* net = go->AddComponent<NetworkedUnitManager>();
  net->SetUnitManagers(boards.m0.get(), boards.m1.get());
  net->SetLocalPlayerIndex(localPlayer);
  return go;
}

// What a board shows, slot by slot: kind, level and the mana-tile flag.
std::string Picture(UnitManager& m) {
  std::string out;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y) {
      GridSlot* s = m.board().GetGridSlot(x, y);
      out += std::to_string(s->unit->Index()) + ":" + std::to_string(s->unit->MergeLevel()) +
             (s->isManaGivingTile ? "m" : "") + (s->unit->IsActive() ? "" : "-") + " ";
    }
  return out + "| free " + std::to_string(m.board().FreeSlotCount());
}

class BoardSyncTest : public ::testing::Test {
 protected:
  BoardSyncTest() {
    server = h.OnServer([] { return std::make_unique<Boards>(true, 0); });
    for (int i = 0; i < 2; ++i) clients[i] = h.OnClient(i, [i] { return std::make_unique<Boards>(false, i); });
    h.OnEveryClient([this](int i, platform::net::Network& n) {
      n.client().RegisterSpawnHandler(kAsset, [this, i](const platform::net::SpawnInfo&) {
        return MakeNetObject(*clients[i], i);
      });
    });
    EXPECT_TRUE(h.ConnectAll());
    h.OnServer([&] {
      auto* go = MakeNetObject(*server, 0);
      net = go->GetComponent<NetworkedUnitManager>();
      server->context.network = net;
      EXPECT_TRUE(h.serverNet().server().Spawn(go));
    });
    h.StepFor(0.2);
  }
  ~BoardSyncTest() override {
    // Unit objects go with their Runtimes; the managers must not outlive them.
    h.OnServer([&] { server.reset(); });
    for (int i = 0; i < 2; ++i) h.OnClient(i, [&] { clients[i].reset(); });
  }

  // Server: summons deck card `card` of player p into free-list position `spot`.
  void Summon(int p, int card, int spot) {
    h.OnServer([&] {
      server->random.Script("summonMerge", {card, 0});
      server->Of(p).SetNextUnitIndex(true);
      server->random.Script("newUnitSpot", {spot});
      ASSERT_TRUE(server->Of(p).GenerateUnit(true, false, false).has_value());
    });
  }
  // Each client's picture of server player p's board equals the server's.
  void ExpectMirrored(int p, const std::vector<int>& clientIds = {0, 1}) {
    const std::string truth = h.OnServer([&] { return Picture(server->Of(p)); });
    for (int i : clientIds) {
      const int board = (i == p) ? 0 : 1;
      EXPECT_EQ(h.OnClient(i, [&] { return Picture(clients[i]->Of(board)); }), truth)
          << "client " << i << ", player " << p;
    }
  }

  harness::MatchHarness h;
  std::unique_ptr<Boards> server;
  std::unique_ptr<Boards> clients[2];
  NetworkedUnitManager* net = nullptr;
};

TEST_F(BoardSyncTest, ClientsReplaySummonsMergesAndRemovalsWithoutDrawing) {
  Summon(0, 0, 0);   // archer (0,0)
  Summon(0, 0, 0);   // archer (0,1)
  Summon(0, 2, 3);   // bolt
  Summon(1, 1, 5);   // gnomies
  Summon(1, 3, 0);   // chef
  h.StepFor(0.5);
  ExpectMirrored(0);
  ExpectMirrored(1);

  h.OnServer([&] {
    server->random.Script("summonMerge", {4});
    ASSERT_TRUE(server->m0->MergeUnits(0, 0, 0, 1, false));
    server->m1->DestroyUnit(*server->m1->board().GetUnit(0, 0));
  });
  h.StepFor(0.5);
  ExpectMirrored(0);
  ExpectMirrored(1);
  // The merge gives the shown next unit (card 0) one level up at the target.
  EXPECT_EQ(h.OnServer([&] { return server->m0->board().GetUnit(0, 1)->MergeLevel(); }), 2);
  EXPECT_EQ(h.OnServer([&] { return server->m0->board().GetUnit(0, 1)->Index(); }), K(UnitName::ARCHER));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(clients[i]->random.draws.empty()) << i;
    EXPECT_TRUE(clients[i]->match.manaCalls.empty()) << i;
  }
}

TEST_F(BoardSyncTest, TileRemovalOnOneBoardLeavesTheOtherBoardsTileAtTheSameSlot) {
  h.OnServer([&] {
    server->match.modifier.type = 24;  // mana tiles
    server->match.modifier.modifierValues["tile_count"] = 2;
    // The other board's records come first in the list.
    server->m1->InitializeRandomBuffSlots();
    server->m0->InitializeRandomBuffSlots();
  });
  h.StepFor(0.2);
  ExpectMirrored(0);
  ExpectMirrored(1);
  // Equal draws put both boards' tiles on the same slots.
  ASSERT_EQ(h.OnServer([&] { return net->BuffedTiles.size(); }), 4u);
  h.OnServer([&] { server->m0->RemoveRandomBuffSlots(server->match.modifier); });
  h.StepFor(0.2);
  h.OnServer([&] {
    ASSERT_EQ(net->BuffedTiles.size(), 2u);
    for (const TileBuff& t : net->BuffedTiles) EXPECT_EQ(t.playerIndex, 1);
  });
  ExpectMirrored(0);
  ExpectMirrored(1);
  const std::string p1 = h.OnServer([&] { return Picture(*server->m1); });
  EXPECT_NE(p1.find('m'), std::string::npos) << p1;
}

TEST_F(BoardSyncTest, ReconnectingClientRebuildsChangedUnitsAndKeepsMatchingOnes) {
  Summon(1, 0, 0);  // rage (0,0)
  Summon(1, 0, 0);  // rage (0,1)
  Summon(1, 2, 0);  // prophet (0,2)
  Summon(1, 3, 0);  // chef (1,0)
  h.OnServer([&] {
    server->match.modifier.type = 24;
    server->match.modifier.modifierValues["tile_count"] = 1;
    server->m1->InitializeRandomBuffSlots();
  });
  h.StepFor(0.5);
  ExpectMirrored(1);

  h.DisconnectClient(1);
  h.StepFor(0.2);
  h.OnServer([&] {
    server->random.Script("summonMerge", {4});
    ASSERT_TRUE(server->m1->MergeUnits(0, 1, 0, 0, false));  // kind and level change at (0,0)
    server->m1->DestroyUnit(*server->m1->board().GetUnit(1, 0));
    server->m1->board().GetUnit(0, 2)->SpecialValue = 7;     // unchanged kind and level
    server->m1->RemoveRandomBuffSlots(server->match.modifier);
  });
  Summon(1, 1, 3);  // gnomies into a slot the client still shows empty
  h.StepFor(0.5);
  ExpectMirrored(1, {0});
  // Level shows on the client: a rebuild empties the unit (0) before the new level.
  std::vector<int> keptShows, changedShows;
  Unit* keptOnClient = h.OnClient(1, [&] { return clients[1]->m0->board().GetUnit(0, 2); });
  h.OnClient(1, [&] {
    keptOnClient->OnMergeLevelChange = [&](int l) { keptShows.push_back(l); };
    clients[1]->m0->board().GetUnit(0, 0)->OnMergeLevelChange = [&](int l) { changedShows.push_back(l); };
  });

  h.ConnectClient(1);
  ASSERT_TRUE(h.WaitUntilReady(1));
  h.StepFor(0.1);
  // The detailed states travel with the match's reconnection data.
  auto own = h.OnServer([&] { return net->GetDetailedUnitStates(1); });
  auto other = h.OnServer([&] { return net->GetDetailedUnitStates(0); });
  platform::net::NetworkWriter w;
  w.WriteArray(own);
  w.WriteArray(other);
  platform::net::NetworkReader r(w.span());
  auto ownRead = r.ReadArray<ReconnectionDetailedUnitState>();
  auto otherRead = r.ReadArray<ReconnectionDetailedUnitState>();
  ASSERT_TRUE(r.ok());
  h.OnClient(1, [&] {
    auto* copy = clients[1]->m0->board().GetUnit(0, 0);
    ASSERT_NE(copy, nullptr);
    NetworkedUnitManager* clientNet = nullptr;
    for (auto* id : h.clientNet(1).client().spawned())
      if (auto* n = id->gameObject().GetComponent<NetworkedUnitManager>()) clientNet = n;
    ASSERT_NE(clientNet, nullptr);
    clientNet->ReconnectionSetBoardState(ownRead, otherRead);
  });
  h.StepFor(0.3);
  ExpectMirrored(1);
  ExpectMirrored(0);
  h.OnClient(1, [&] {
    EXPECT_EQ(clients[1]->m0->board().GetUnit(0, 2), keptOnClient);
    EXPECT_EQ(keptOnClient->SpecialValue, 7);
    EXPECT_TRUE(keptShows.empty());
    EXPECT_EQ(changedShows, (std::vector<int>{0, 2}));
    EXPECT_TRUE(clients[1]->random.draws.empty());
  });
}

TEST_F(BoardSyncTest, BossSwitchAndPowerUpReductionReachEveryClient) {
  Summon(1, 0, 0);  // rage (0,0)
  Summon(1, 1, 0);  // gnomies (0,1)
  Summon(1, 2, 5);  // prophet
  h.StepFor(0.5);
  const std::array<int, 5> raised{3, 1, 2, 1, 1};
  h.OnServer([&] { server->m1->ReconnectionSetPowerUpLevels(raised); });
  for (int i = 0; i < 2; ++i) h.OnClient(i, [&] { clients[i]->Of(i == 1 ? 0 : 1).ReconnectionSetPowerUpLevels(raised); });
  h.OnServer([&] {
    std::vector<int> keys(15, 50);
    keys[0] = 60;  // slot 0 goes last among the destinations: the rage moves to slot 1
    server->random.Script("unitSpots", keys);
    server->m1->PuppeteerBossSpell(1);
    server->m1->PuppeteerBossSpell(0);
  });
  h.StepFor(0.5);
  ExpectMirrored(1);
  EXPECT_NE(h.OnServer([&] { return server->m1->board().GetUnit(0, 0)->Index(); }), K(UnitName::RAGE));
  for (int i = 0; i < 2; ++i) {
    const int board = i == 1 ? 0 : 1;
    EXPECT_EQ(h.OnClient(i, [&] { return clients[i]->Of(board).ReturnUpgradeLevel(0); }), 2) << i;
    EXPECT_EQ(h.OnClient(i, [&] { return clients[i]->Of(board).ReturnUpgradeLevel(2); }), 1) << i;
  }
}

// The tutorial runs server and client in one process: the host's own copy of
// a remote call must not switch or lower anything a second time.
TEST(BossSpellsOnAHost, SwitchAndReductionApplyOnce) {
  platform::engine::Runtime runtime(SteppedRuntimeOptions());
  platform::engine::Runtime::Scope scope(runtime);
  platform::net::Network network(runtime);
  ASSERT_TRUE(network.StartLocalHost().ok());
  Boards boards(true, 0);
  boards.context.role = NetworkRole{true, true};
  auto* go = MakeNetObject(boards, 0);
  boards.context.network = go->GetComponent<NetworkedUnitManager>();
  ASSERT_TRUE(network.server().Spawn(go));
  auto step = [&](double seconds) {
    for (; seconds > 0; seconds -= 1.0 / 30) runtime.Step(1.0f / 30);
  };
  step(0.2);
  UnitManager& m = *boards.m0;
  boards.random.Script("summonMerge", {0, 0});
  m.SetNextUnitIndex(true);
  boards.random.Script("newUnitSpot", {0});
  ASSERT_TRUE(m.GenerateUnit(true, false, false).has_value());  // archer at (0,0)
  step(0.3);
  Unit& archer = *m.board().GetUnit(0, 0);
  std::vector<int> keys(15, 50);
  keys[0] = 60;  // slot 0 last: the archer trades with slot 1
  boards.random.Script("unitSpots", keys);
  m.ReconnectionSetPowerUpLevels(std::array<int, 5>{3, 1, 1, 1, 1});
  m.PuppeteerBossSpell(1);
  m.PuppeteerBossSpell(0);
  for (int frame = 0; frame < 10; ++frame) {
    runtime.Step(1.0f / 30);
    ASSERT_EQ(m.board().GetUnit(0, 1), &archer) << "one switch, not a switch and its undoing; frame " << frame;
  }
  EXPECT_EQ(m.ReturnUpgradeLevel(0), 2) << "lowered once";
  EXPECT_EQ(m.board().ActiveUnitsCount(), 1);
  network.Stop();
}

TEST(SyncRecords, RoundTripAndHostileBytes) {
  SyncUnit unit(2, 1);
  unit.unitIndex = 12;
  unit.mergeLevel = 4;
  unit.lastAction = core::UnitAction::MERGE;
  unit.buffData.hasGraveyardBuff = true;
  unit.buffData.buffUpdateCount = -32768;
  ReconnectionDetailedUnitState state;
  state.tweenPosition = 1.5f;
  platform::net::NetworkWriter w;
  w.Write(unit);
  w.Write(state);
  platform::net::NetworkReader r(w.span());
  EXPECT_EQ(r.Read<SyncUnit>(), unit);
  EXPECT_EQ(r.Read<ReconnectionDetailedUnitState>(), state);
  EXPECT_TRUE(r.ok() && r.AtEnd());

  // An empty slot reads back with the neutral buff values.
  platform::net::NetworkWriter e;
  e.Write(SyncUnit(0, 0));
  platform::net::NetworkReader er(e.span());
  SyncUnit empty = er.Read<SyncUnit>();
  EXPECT_EQ(empty.unitIndex, -1);
  EXPECT_EQ(empty.buffData.speedBuff, 100);
  EXPECT_EQ(empty.buffData.damageBuff, 100);

  // An unknown action byte fails the read instead of making a bad enum.
  std::vector<uint8_t> bytes = w.data();
  bytes[25] = 200;  // lastAction, after 25 bytes of fields
  platform::net::NetworkReader bad(bytes);
  bad.Read<SyncUnit>();
  EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace battle::units
