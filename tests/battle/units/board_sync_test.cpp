#include "battle/units/networked_unit_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "battle/units/board_algorithms.h"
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
const uint32_t kAsset = NetworkIdentity::AssetIdFromName("boards");

std::array<BattleDeckElement, 5> DeckOf(int player) {
  if (player == 0)
    return {BattleDeckElement{K(UnitName::ARCHER), "a", 1, 1}, BattleDeckElement{K(UnitName::COBRA), "b", 1, 1},
            BattleDeckElement{K(UnitName::BOLT), "c", 1, 1}, BattleDeckElement{K(UnitName::ICE), "d", 1, 1},
            BattleDeckElement{K(UnitName::BABAYAGA), "e", 1, 1}};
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
    context.buffs = &buffs;
    auto models = [](int kind, bool) { return ModelOfKind(kind); };
    m0 = std::make_unique<UnitManager>(true, objects0.units, context, models);
    m1 = std::make_unique<UnitManager>(false, objects1.units, context, models);
    m0->SetBattleDeck(DeckOf(server ? 0 : localPlayer));
    m1->SetBattleDeck(DeckOf(server ? 1 : 1 - localPlayer));
  }
  UnitManager& Of(int board) { return board == 0 ? *m0 : *m1; }

  FakeMatch match;
  RecordingRandom random;
  RecordingBuffs buffs;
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
  net->SetContext(&boards.context);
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

  NetworkedUnitManager* ClientNet(int i) {
    for (auto* id : h.clientNet(i).client().spawned())
      if (auto* n = id->gameObject().GetComponent<NetworkedUnitManager>()) return n;
    return nullptr;
  }
  Unit& ServerUnit(int p, int x, int y) { return *server->Of(p).board().GetUnit(x, y); }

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

  // A withdrawal takes only the record of its own player, slot and type,
  // and only on the server: a phone's own call leaves its copy alone.
  auto tiles = [](NetworkedUnitManager& n) {
    std::vector<std::array<int, 4>> out;
    for (const TileBuff& t : n.BuffedTiles) out.push_back({t.playerIndex, t.x, t.y, t.buffType});
    return out;
  };
  const auto before = h.OnServer([&] {
    net->AddBuffedTileOnServer(0, 4, 2, 1);
    net->AddBuffedTileOnServer(0, 4, 2, 2);
    net->AddBuffedTileOnServer(1, 4, 2, 2);
    return tiles(*net);
  });
  h.StepFor(0.2);
  EXPECT_EQ(h.OnClient(0, [&] {
    ClientNet(0)->RemoveBuffedTileOnServer(0, 4, 2, 2);
    return tiles(*ClientNet(0));
  }), before);
  h.OnServer([&] { net->RemoveBuffedTileOnServer(0, 4, 2, 2); });
  h.StepFor(0.2);
  auto expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), std::array<int, 4>{0, 4, 2, 2}));
  EXPECT_EQ(h.OnServer([&] { return tiles(*net); }), expected);
  EXPECT_EQ(h.OnClient(0, [&] { return tiles(*ClientNet(0)); }), expected);
}

TEST_F(BoardSyncTest, ReconnectingClientRebuildsEveryUnitFromItsRecordAndState) {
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
  // Level shows on the client: a rebuild empties each unit (0) before its level.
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
    // Summoned again, it takes the server's detailed state.
    EXPECT_EQ(keptOnClient->SpecialValue, 7);
    EXPECT_EQ(keptShows.back(), 1);
    EXPECT_EQ(changedShows, (std::vector<int>{0, 2}));
    EXPECT_TRUE(clients[1]->random.draws.empty());
  });
}

TEST_F(BoardSyncTest, ASwitchedEntryIsFoundByItsSlotAndLevelRisesAreCounted) {
  h.OnServer([&] {
    net->SendSwitchheroEvent(0, 0, 4);  // the units of (0,0) and (1,1)
    EXPECT_EQ((std::array<int, 4>{net->UserBoard[0].x, net->UserBoard[0].y, net->UserBoard[4].x, net->UserBoard[4].y}),
              (std::array<int, 4>{1, 1, 0, 0}));
    net->SetNewUnitOnBoard(0, 1, 1, K(UnitName::ARCHER), 3, core::UnitAction::SUMMON, false, false, false, false);
    EXPECT_EQ(net->UserBoard[0].unitIndex, K(UnitName::ARCHER));
    EXPECT_EQ(net->UserBoard[4].unitIndex, -1);
    auto& counts = server->match.levelCounts;
    // Level 3 over an empty slot counts; level 3 over level 3 does not.
    EXPECT_EQ(counts.size(), 1u);
    net->SetNewUnitOnBoard(0, 1, 1, K(UnitName::ARCHER), 3, core::UnitAction::MERGE, false, false, false, false);
    EXPECT_EQ(counts.size(), 1u);
    net->SetNewUnitOnBoard(1, 2, 0, K(UnitName::RAGE), 2, core::UnitAction::MERGE, false, false, false, false);
    net->SetNewUnitOnBoard(1, 2, 0, K(UnitName::RAGE), 3, core::UnitAction::MERGE, false, false, false, false);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1], (std::array<int, 3>{1, K(UnitName::RAGE), 3}));
    // A mentored rise says so in the record and counts too.
    net->UpdateUnitMergeLevel(0, 0, 4, true);
    EXPECT_EQ(net->UserBoard[0].lastAction, core::UnitAction::MENTOR_MERGE);
    EXPECT_TRUE(net->UserBoard[0].buffData.hasMentorBuff);
    net->UpdateUnitMergeLevel(0, 0, 5, false);
    EXPECT_EQ(net->UserBoard[0].lastAction, core::UnitAction::MERGE_LEVEL_CHANGE);
    EXPECT_FALSE(net->UserBoard[0].buffData.hasMentorBuff);
    EXPECT_EQ(counts.size(), 4u);
  });
}

TEST_F(BoardSyncTest, ClientsApplyFlagsInPlaceAndFollowEveryRemoval) {
  Summon(0, 0, 0);  // archer (0,0)
  Summon(1, 1, 0);  // gnomies (0,0) of player 1
  h.StepFor(0.3);
  std::vector<int> shows;
  h.OnClient(0, [&] { clients[0]->m0->board().GetUnit(0, 0)->OnMergeLevelChange = [&](int l) { shows.push_back(l); }; });
  // The same kind and level again: the frozen flag, no new summon.
  h.OnServer([&] {
    net->SetNewUnitOnBoard(0, 0, 0, K(UnitName::ARCHER), 1, core::UnitAction::NONE, true, false, false, false);
  });
  h.StepFor(0.2);
  h.OnClient(0, [&] {
    EXPECT_TRUE(clients[0]->m0->board().GetUnit(0, 0)->IsFrozen);
    EXPECT_TRUE(shows.empty());
  });
  // Emptied by a chef's demotion or otherwise, the client's unit goes with
  // the server's record (its own chef timer may run on while the server's
  // waits for play). Player 1's list lands on client 1's board 0.
  h.OnServer([&] {
    net->RemoveUnitFromBoard(0, 0, 0, true);
    net->RemoveUnitFromBoard(1, 0, 0, false);
  });
  h.StepFor(0.2);
  EXPECT_TRUE(h.OnClient(0, [&] { return clients[0]->m0->board().GetUnit(0, 0)->IsEmptyUnit(); }));
  EXPECT_TRUE(h.OnClient(1, [&] { return clients[1]->m0->board().GetUnit(0, 0)->IsEmptyUnit(); }));
  EXPECT_TRUE(h.OnClient(0, [&] { return clients[0]->m1->board().GetUnit(0, 0)->IsEmptyUnit(); }));
}

// A full hack and its end reach the client's unit with its attack values
// refreshed; a partial one waits for its own remote call. The co-op voodoo
// buff shows only in a co-op match.
TEST_F(BoardSyncTest, HackStateAndTheCoopVoodooBuffReachTheClientsUnit) {
  Summon(0, 0, 0);  // archer (0,0), tower 0
  h.StepFor(0.3);
  auto client = [&](auto read) { return h.OnClient(0, [&] { return read(*clients[0]->m0->board().GetUnit(0, 0)); }); };
  auto refreshes = [&] { return h.OnClient(0, [&] { return clients[0]->buffs.attackRefreshes; }); };
  struct Step {
    const char* what;
    std::function<void()> write;
    bool hacked;
    bool refreshed;
  };
  const std::vector<Step> steps{
      {"partial hack", [&] { net->SetUnitHacked(0, 0, 0.5f, false, 0); }, false, false},
      {"full hack", [&] { net->SetUnitHacked(0, 0, 0, false, 0); }, true, true},
      {"hack ends", [&] { net->SetUnitUnhacked(0, 0); }, false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = refreshes();
    h.OnServer(step.write);
    h.StepFor(0.2);
    EXPECT_EQ(client([](Unit& u) { return u.IsHacked; }), step.hacked);
    EXPECT_EQ(refreshes() > before, step.refreshed);
  }
  for (bool coop : {false, true}) {
    SCOPED_TRACE(coop ? "co-op" : "pvp");
    h.OnClient(0, [&] { clients[0]->match.coop = coop; });
    h.OnServer([&] {
      net->SetUnitUnhacked(0, 0);  // a fresh record first: the summon clears the buff
      net->SetNewUnitOnBoard(0, 0, 0, K(UnitName::ARCHER), 1, core::UnitAction::NONE, false, false, false, false);
    });
    h.StepFor(0.2);
    h.OnServer([&] { net->SetVoodooWitchCoOpBuff(0, 0); });
    h.StepFor(0.2);
    EXPECT_EQ(client([](Unit& u) { return u.voodooCoOpBuffShown; }), coop);
  }
}

TEST_F(BoardSyncTest, TheMergeRankBuffFollowsTheLevelsParity) {
  struct Case {
    float mergeRankType;
    bool levelOneShown, levelTwoShown;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{0, false, true}, {1, true, false}, {inf, true, false}, {std::nanf(""), true, false}};
  Summon(0, 0, 0);
  h.StepFor(0.3);
  int level = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mergeRankType);
    h.OnClient(0, [&] {
      clients[0]->match.modifier.type = ModifierTypes::MERGE_RANK_DAMAGE;
      clients[0]->match.modifier.modifierValues["merge_rank_type"] = c.mergeRankType;
    });
    for (int step = 0; step < 2; ++step) {
      // Alternate levels so each case sees one odd and one even level.
      level = level % 2 == 1 ? level + 1 : level - 1;
      h.OnServer([&] { net->UpdateUnitMergeLevel(0, 0, level, false); });
      h.StepFor(0.2);
      const bool shown = h.OnClient(0, [&] { return clients[0]->m0->board().GetUnit(0, 0)->mergeRankDamageBuffShown; });
      EXPECT_EQ(shown, level % 2 == 1 ? c.levelOneShown : c.levelTwoShown) << "level " << level;
    }
  }
}

TEST_F(BoardSyncTest, DamageAndSpeedWritesAlwaysReachTheClientsAndTheCountWraps) {
  Summon(0, 0, 0);
  h.StepFor(0.3);
  auto& seen = clients[0]->buffs.values;
  auto writes = [&](const std::function<void()>& write) {
    const size_t before = seen.size();
    for (int k = 0; k < 2; ++k) {
      h.OnServer(write);
      h.StepFor(0.1);
    }
    return seen.size() - before;
  };
  EXPECT_EQ(writes([&] { net->SetSpeedBuff(0, 0, 130); }), 2u);
  EXPECT_EQ(writes([&] { net->SetDamageBuff(0, 0, 150); }), 2u);
  EXPECT_EQ(writes([&] { net->SetFactionSpeedBuff(0, 0, 20); }), 1u);
  EXPECT_EQ(seen.back().tower, 0);
  EXPECT_EQ((std::array<float, 3>{seen.back().damage, seen.back().speed, seen.back().faction}),
            (std::array<float, 3>{150, 130, 20}));
  h.OnServer([&] {
    SyncUnit e = net->UserBoard[0];
    e.buffData.buffUpdateCount = 32767;
    net->UserBoard.Set(0, e);
    net->SetSpeedBuff(0, 0, 130);
    EXPECT_EQ(net->UserBoard[0].buffData.buffUpdateCount, -32768);
  });
  h.StepFor(0.1);
  EXPECT_EQ(h.OnClient(1, [&] { return ClientNet(1)->UserBoard[0].buffData.buffUpdateCount; }), -32768);
}

// Every effect call as each phone sees it: "board" is the phone's own board
// index for the server player named, a steal reads as a loss only on the
// victim's own board, and what a call must not show stays unseen.
TEST_F(BoardSyncTest, EffectCallsReachTheMappedBoardWithTheStealSign) {
  Summon(0, 0, 0);  // an archer: no Baba Yaga on player 0's board
  h.StepFor(0.5);
  std::vector<std::string> seen[2];
  auto log = [&](int i, std::string what, auto... v) {
    ((what += " " + std::to_string(v)), ...);
    seen[i].push_back(what);
  };
  for (int i = 0; i < 2; ++i) {
    h.OnClient(i, [&, i] {
      NetworkedUnitManager& n = *ClientNet(i);
      n.ManaValueOnUnit.Subscribe([&, i](int b, int t, int a, bool s) { log(i, "unit", b, t, a, s); });
      n.ManaValueOnEnemy.Subscribe([&, i](int b, platform::Vector3 at, int a, bool s) {
        log(i, "enemy", b, static_cast<int>(at.x), static_cast<int>(at.z), a, s);
      });
      n.NinjaCounterShown.Subscribe([&, i](int b, int t, int v) { log(i, "ninja", b, t, v); });
      n.MergeFailIndicator.Subscribe([&, i](int b, int t, bool on) { log(i, "fail", b, t, on); });
      n.RankBoostIndicator.Subscribe([&, i](int b, int t, bool on) { log(i, "boost", b, t, on); });
      n.MergeFxPlayed.Subscribe([&, i](int b, int t) { log(i, "mergefx", b, t); });
      n.GrowthEffect.Subscribe([&, i](int b, int t, int animation) { log(i, "growth", b, t, animation); });
      n.BabaYagaEffect.Subscribe([&, i](int b, int t, int from) { log(i, "babayaga", b, t, from); });
    });
  }
  h.OnServer([&] {
    net->SendSpawnManaValueOnUnit(0, 3, 30, true);  // 30 stolen from player 0's unit 3
    net->SendSpawnManaValueOnUnit(1, 2, 12, false);
    net->SendManaPoolGenerateEffect(1, 4, 7, false);
    net->SendSpawnManaValueOnEnemy(1, {4, 0, 9}, 30, true);
    net->SetNinjaBuffCounter(1, 6, 3);
    net->RpcMergeFailEffect(1, 5, true);
    net->RpcMergeRankBoostEffect(0, 2, false);
    net->SetNurseBuff(1, 8, core::NurseBuffType::DAMAGE);
    net->SendGrowthEventToClient(1, 9, 4, true);
    net->SendGrowthEventToClient(1, 9, 2, false);
    net->SendGrowthEventToClient(1, 9, 0, false);
    net->RpcPlayBabaYagaEffect(1, 1, 0, 0);  // player 0's tower 0 is an archer: no Baba Yaga look
  });
  h.StepFor(0.3);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"unit 0 3 -30 1", "unit 1 2 12 0", "unit 1 4 7 0",
                                               "enemy 1 4 9 30 1", "ninja 1 6 3", "fail 1 5 1", "boost 0 2 0",
                                               "mergefx 1 8", "growth 1 9 0", "growth 1 9 1", "growth 1 9 2"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"unit 1 3 30 1", "unit 0 2 12 0", "unit 0 4 7 0",
                                               "enemy 0 4 9 -30 1", "ninja 0 6 3", "fail 0 5 1", "boost 1 2 0",
                                               "mergefx 0 8", "growth 0 9 0", "growth 0 9 1", "growth 0 9 2"}));
  EXPECT_EQ(h.OnServer([&] { return net->OpponentBoard[6].buffData.ninjaBuffCounter; }), 3);

  // A Baba Yaga of player 0 takes player 1's unit. The call carries the
  // co-op buff's duration, which only a co-op phone shows: from the end of
  // the Baba Yaga's look, 3 s after the call, for 4 s.
  Summon(0, 4, 0);  // the Baba Yaga, player 0's tower 1
  Summon(1, 0, 0);  // player 1's tower 0
  h.StepFor(0.5);
  for (int i = 0; i < 2; ++i) {
    h.OnClient(i, [&, i] { clients[i]->match.coop = i == 1; });
    seen[i].clear();
  }
  ASSERT_EQ(h.OnServer([&] { return ServerUnit(0, 0, 1).Index(); }), K(UnitName::BABAYAGA));
  h.OnServer([&] { server->Of(1).ShuffleUnits(true, 1, &ServerUnit(0, 0, 1), false, 0, 4.0f); });
  auto buffShown = [&](int i) {
    return h.OnClient(i, [&] { return clients[i]->Of(i == 1 ? 0 : 1).units()[0]->babaYagaCoOpBuffShown; });
  };
  std::vector<std::array<bool, 2>> shown;
  for (double step : {0.3, 3.0, 4.0}) {  // 0.3 s, 3.3 s and 7.3 s after the call
    h.StepFor(step);
    shown.push_back({buffShown(0), buffShown(1)});
  }
  EXPECT_EQ(seen[0], std::vector<std::string>{"babayaga 1 0 1"});
  EXPECT_EQ(seen[1], std::vector<std::string>{"babayaga 0 0 1"});
  EXPECT_EQ(shown, (std::vector<std::array<bool, 2>>{{false, false}, {false, true}, {false, false}}));
}

// The boss's drag cancel reaches only the phone whose own board it
// rearranges; the blizzard look is shown where a client runs, on the board
// the cast names.
TEST_F(BoardSyncTest, DragCancelAndBlizzardReachOnlyTheirOwnBoard) {
  h.OnServer([&] { net->RpcCancelDragIfUnitIsSelected(1); });
  h.StepFor(0.3);
  EXPECT_EQ(h.OnClient(0, [&] { return clients[0]->match.dragCancels; }), 0);
  EXPECT_EQ(h.OnClient(1, [&] { return clients[1]->match.dragCancels; }), 1);
  std::vector<int> shown;
  h.OnClient(1, [&] {
    ClientNet(1)->BlizzardEffect.Subscribe([&](int board) { shown.push_back(board); });
    ClientNet(1)->RpcPlayBlizzardVfx(1);
  });
  h.OnServer([&] {
    net->BlizzardEffect.Subscribe([&](int board) { shown.push_back(10 + board); });
    net->RpcPlayBlizzardVfx(0);  // no client here: a warning only
  });
  EXPECT_EQ(shown, std::vector<int>{1});
}

// The stop of a curse timer names the cursed board's player: each phone
// stops the timer on its own board index for that player, not on the board
// that carries the same number.
TEST_F(BoardSyncTest, ACurseStopReachesTheMappedBoardOnEveryPhone) {
  for (int i = 0; i < 2; ++i)
    h.OnClient(i, [&, i] {
      for (int b = 0; b < 2; ++b) {
        clients[i]->Of(b).SetCurseAlgorithm(5, 0, 0);
        clients[i]->Of(b).curseAlgorithm()->AddCursedTile(*clients[i]->Of(b).units()[2], 0, 0);
      }
    });
  h.OnServer([&] { net->SendRemoveCursedTileEventToClient(1, 2); });
  h.StepFor(0.3);
  for (int i = 0; i < 2; ++i) {
    const auto timers = h.OnClient(i, [&, i] {
      std::array<bool, 2> out{};
      for (int b = 0; b < 2; ++b) out[b] = clients[i]->Of(b).curseAlgorithm()->HasTimer(*clients[i]->Of(b).units()[2]);
      return out;
    });
    // Player 1's board is phone 1's board 0 and phone 0's board 1.
    EXPECT_EQ(timers, (i == 1 ? std::array<bool, 2>{false, true} : std::array<bool, 2>{true, false})) << "phone " << i;
  }
}

TEST_F(BoardSyncTest, ACrossCheckRepairsOnlyAUnitThatStillDiffersASecondLater) {
  Summon(0, 0, 0);  // archer (0,0)
  Summon(0, 2, 0);  // bolt (0,1)
  h.StepFor(0.3);
  int answered = 0;
  h.OnServer([&] {
    net->SetConnectionLookup([&](int p) -> platform::net::NetworkConnection* {
      ++answered;
      return h.ServerConnectionOf(p);
    });
  });
  // A unit that differs for a moment: put right before the second look.
  h.OnClient(0, [&] {
    clients[0]->m0->ClientSummonOnSpecificCoord(0, 0, K(UnitName::ICE), 1, core::UnitAction::NONE);
    ClientNet(0)->CompareUnitModelIndex();
    clients[0]->m0->ClientSummonOnSpecificCoord(0, 0, K(UnitName::ARCHER), 1, core::UnitAction::NONE);
  });
  h.StepFor(1.5);
  EXPECT_EQ(answered, 0);
  // One that still differs is asked for and summoned again from the server's record.
  h.OnClient(0, [&] { clients[0]->m0->ClientSummonOnSpecificCoord(0, 1, K(UnitName::ICE), 2, core::UnitAction::NONE); });
  h.StepFor(20.5);  // the loop's own run
  EXPECT_EQ(answered, 1);
  ExpectMirrored(0, {0});
  // A request for another player's index, or out of range, gets no answer.
  h.OnClient(1, [&] {
    ClientNet(1)->RequestUnitUpdateFromServer(0, 0, 1);
    ClientNet(1)->RequestUnitUpdateFromServer(1, 0, 15);
    ClientNet(1)->RequestUnitUpdateFromServer(1, 2, 1);
  });
  h.StepFor(0.3);
  EXPECT_EQ(answered, 4);  // looked up, never answered
  EXPECT_EQ(h.OnClient(1, [&] { return Picture(*clients[1]->m1); }), h.OnServer([&] { return Picture(*server->m0); }));
  // An answer whose texts do not decode is ignored.
  h.OnServer([&] { net->TRpcProcessUnitSummonRequest(*h.ServerConnectionOf(0), 0, 1, "not a record", "{"); });
  h.StepFor(0.3);
  ExpectMirrored(0, {0});
}

TEST_F(BoardSyncTest, TheRestoreSwitchesStatesOnFromTheRecord) {
  Summon(0, 0, 0);  // archer (0,0), tower 0
  Summon(0, 0, 0);  // archer (0,1), tower 1
  h.StepFor(0.3);
  h.OnClient(0, [&] {
    NetworkedUnitManager* n = ClientNet(0);
    n->networkTime = [] { return 100.0; };
    SyncUnit cursed = n->UserBoard[0];
    cursed.isCursed = true;
    cursed.partialHackValue = 0.25f;
    cursed.hackHitChance = 40;
    cursed.unitArenaData.snowyPeaksBuffEndTime = 125;
    n->SyncUnitStateOnReconnect(0, 0, cursed);
    SyncUnit hacked = n->UserBoard[1];
    hacked.isHacked = true;
    hacked.unitArenaData.snowyPeaksBuffEndTime = 99;  // over already
    n->SyncUnitStateOnReconnect(0, 1, hacked);
    Unit& a = *clients[0]->m0->units()[0];
    Unit& b = *clients[0]->m0->units()[1];
    EXPECT_TRUE(a.IsHacked);
    EXPECT_TRUE(a.isCursed);
    EXPECT_FLOAT_EQ(a.partialHackValue, 0.25f);
    EXPECT_FLOAT_EQ(a.hackHitChance, 40);
    EXPECT_TRUE(b.IsHacked);
    EXPECT_FALSE(b.isCursed);
    EXPECT_TRUE(a.isArenaDamageBuffed);
    EXPECT_FALSE(b.isArenaDamageBuffed);
    // False flags clear nothing.
    a.IsFrozen = true;
    n->SyncUnitStateOnReconnect(0, 0, n->UserBoard[0]);
    EXPECT_TRUE(a.IsFrozen);
  });
  h.StepFor(9.8);
  EXPECT_TRUE(h.OnClient(0, [&] { return clients[0]->m0->units()[0]->isArenaDamageBuffed; }));
  h.StepFor(0.4);
  EXPECT_FALSE(h.OnClient(0, [&] { return clients[0]->m0->units()[0]->isArenaDamageBuffed; }));
}

TEST_F(BoardSyncTest, ANinjaShowsItsRestoredCounterOnlyWhenSet) {
  std::vector<int> shown;
  h.OnClient(0, [&] {
    ClientNet(0)->NinjaCounterShown.Subscribe([&](int, int, int v) { shown.push_back(v); });
    for (int counter : {0, 3}) {
      SyncUnit ninja(0, 0);
      ninja.unitIndex = K(UnitName::NINJA);
      ninja.mergeLevel = 1;
      ninja.buffData.ninjaBuffCounter = static_cast<int16_t>(counter);
      ClientNet(0)->SyncUnitStateOnReconnect(0, 0, ninja);
    }
  });
  EXPECT_EQ(shown, (std::vector<int>{3}));
  EXPECT_EQ(h.OnClient(0, [&] { return clients[0]->m0->units()[0]->kindState.ninjaBuffCounter; }), 3);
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

// Every client replays a throw onto the slot the server aimed at, and the
// hit reaches its copy through the record.
TEST_F(BoardSyncTest, FlyingSpellsLandOnTheServersSlotOnEveryClient) {
  for (int spot : {0, 0, 0}) Summon(1, 0, spot);
  Summon(0, 0, 0);
  h.StepFor(0.5);
  std::vector<int> serverSlots;
  h.OnServer([&] {
    server->random.Script("unit", {2, 1});
    server->m1->SnowballSequence(*server->m0->units()[0]);
    server->m1->RocketeerSequence(*server->m0->units()[0], false);
    server->m1->SpellLanded.Subscribe([&](SpellFamily, int slot, bool took) {
      if (took) serverSlots.push_back(slot);
    });
  });
  std::vector<int> clientSlots[2];
  for (int i = 0; i < 2; ++i)
    h.OnClient(i, [&, i] {
      clients[i]->Of(i == 1 ? 0 : 1).SpellLanded.Subscribe([&, i](SpellFamily, int slot, bool took) {
        if (took) clientSlots[i].push_back(slot);
      });
    });
  h.StepFor(3.0);
  ASSERT_EQ(serverSlots.size(), 2u);
  EXPECT_NE(serverSlots[0], serverSlots[1]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(clientSlots[i], serverSlots) << "client " << i;
  ExpectMirrored(1);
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
