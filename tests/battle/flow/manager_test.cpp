/*
 * Plays whole matches through a FlowMatch, which holds one server and three clients: clients 0 and
 * 1 are the players, client 2 an outsider. The options are filled in before the FlowMatch is
 * built, Start brings up a manager on each side, and SetUpPlayers adds the decks and names that
 * some tests need. Changes are then made as the server or as a chosen client, and Settle must run
 * before a client is read, because it lets the synced values arrive. The expectations compare the
 * server's state with what each client ends up holding.
 */
#include <gtest/gtest.h>

#include <limits>

#include "battle/flow/game_manager.h"
#include "battle/flow/match_adapters.h"
#include "battle/flow/pvp_game_managers.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;
using flow_test::ScriptedPlayer;

TEST(GameManagerTest, SpawnsTheVariantOfTheMatchKindOnEverySide) {
  struct Case {
    bool bot, coop;
    MatchKind kind;
  };
  // The two flags choose the kind independently, so the four rows cover each combination; bot and
  // co-op together give BotCoOp instead of one flag winning.
  for (Case c : {Case{false, false, MatchKind::PvP}, Case{false, true, MatchKind::CoOp},
                 Case{true, false, MatchKind::BotPvP}, Case{true, true, MatchKind::BotCoOp}}) {
    MatchOptions o;
    o.isBotGamePlay = c.bot;
    o.isCoOpGamePlay = c.coop;
    FlowMatch m(o);
    m.Start();
    ASSERT_NE(m.ServerManager(), nullptr);
    EXPECT_EQ(m.ServerManager()->kind(), c.kind);
    // The count is three because the outsider's client also gets a manager of the same kind.
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(m.ClientManager(i), nullptr) << i;
      EXPECT_EQ(m.ClientManager(i)->kind(), c.kind);
    }
    EXPECT_EQ(m.ServerManager()->opponentName, c.bot ? "Bot" : "");
    // 448 is 192 | 320, so in co-op both sides get the same combined value, while in the other
    // kinds side 0 gets 192 and side 1 gets 320.
    EXPECT_EQ(m.ServerManager()->GetEnemyLayerIndex(0), c.coop ? 448 : 192);
    EXPECT_EQ(m.ServerManager()->GetEnemyLayerIndex(1), c.coop ? 448 : 320);
  }
}

TEST(GameManagerTest, StartingValuesMirrorToClientsAndSuddenDeathGivesOneLife) {
  for (auto rule : {EventModifierTypes::NoModifier, EventModifierTypes::SuddenDeath}) {
    MatchOptions o;
    o.eventModifier = rule;
    FlowMatch m(o);
    m.Start();
    const int lives = rule == EventModifierTypes::SuddenDeath ? 1 : 5;
    // The server is compared with both players' clients, so a starting value set on the server but
    // not mirrored fails here.
    for (BaseGameManager* g : {m.ServerManager(), m.ClientManager(0), m.ClientManager(1)}) {
      EXPECT_EQ(g->PlayerMana.ToVector(), (std::vector<int32_t>{100, 100}));
      EXPECT_EQ(g->PlayerSummonCost.ToVector(), (std::vector<int32_t>{10, 10}));
      EXPECT_EQ(g->PlayerHealths.ToVector(), (std::vector<int32_t>{lives, lives}));
    }
    // 0.1 s after the first frame the state moves from None to Starting.
    EXPECT_EQ(m.ClientManager(0)->GetGameState(), GameState::Starting);
  }
}

TEST(GameManagerTest, OnlyRealChangesAreMarkedAndTheMaskFollowsTheVariableOrder) {
  FlowMatch m;
  m.Start();
  // Inside OnServer, GameManager::Instance() gives the server's manager; inside OnClient it gives
  // that client's.
  m.h.OnServer([&] {
    BaseGameManager* g = GameManager::Instance();
    EXPECT_EQ(g->syncDirtyMask(), 0u);
    // Assigning a variable its present value must leave the mask at 0, otherwise unchanged values
    // would count as changes.
    g->WaveTimer = g->WaveTimer.Get();
    g->CriticalRate = g->CriticalRate.Get();
    EXPECT_EQ(g->syncDirtyMask(), 0u);
    g->WaveTimer = 77;
    g->IsPlaying = true;
    // Two variables changed, so two bits are set: bit 2 and bit 6, or 4 + 64 = 68. Reordering the
    // manager's synced variables moves these bits and breaks this value.
    EXPECT_EQ(g->syncDirtyMask(), 0b1000100u);
  });
  m.Settle();
  EXPECT_EQ(m.ClientManager(1)->WaveTimer.Get(), 77);
  EXPECT_TRUE(m.ClientManager(1)->IsPlaying.Get());
}

TEST(GameManagerTest, ServerOnlyOperationsDoNothingOnAClient) {
  FlowMatch m;
  m.Start();
  m.h.OnClient(0, [&] {
    BaseGameManager* g = GameManager::Instance();
    // A refused call reports it through its result: 0 mana changed here, and -1 from
    // UpgradeUpdateServer below.
    EXPECT_EQ(g->UpdateMana(50, 0), 0);
    g->StartMatch();
    g->SetGameState(GameState::Ending);
    EXPECT_EQ(g->UpgradeUpdateServer(0, 0), -1);
    EXPECT_FALSE(g->isGameStarted.Get());
    EXPECT_EQ(g->PlayerMana[0], 100);
    // The client keeps whatever state the server last sent, so the test only requires that its own
    // Ending was not taken.
    EXPECT_NE(g->GetGameState(), GameState::Ending);
  });
}

TEST(MatchSetUpTest, EachClientGetsItsBattleDataInItsOwnView) {
  FlowMatch m;
  m.Start();
  m.SetUpPlayers();
  BaseGameManager* s = m.ServerManager();
  ASSERT_TRUE(s->decksAlreadyGenerated);
  EXPECT_EQ(m.server.boards[1].deck.size(), 5u);
  // Card indices tell the decks apart: player 0's deck begins with index 0 and player 1's with
  // index 5.
  EXPECT_EQ(m.server.boards[1].deck[0].index, 5);

  BaseGameManager* c1 = m.ClientManager(1);
  EXPECT_EQ(c1->localPlayerIndex(), 1);
  ASSERT_EQ(c1->userBattleDeck.size(), 5u);
  EXPECT_EQ(c1->userBattleDeck[0].index, 5);  // its own deck first
  EXPECT_EQ(c1->userBattleDeck[4].rankLevel, 5);
  EXPECT_EQ(c1->opponentBattleDeck[0].index, 0);
  EXPECT_EQ(c1->userBattleHero.index, 4);
  EXPECT_EQ(c1->CriticalDamages, (PlayerPair{200, 150}));
  EXPECT_EQ(c1->userName, "bob");
  EXPECT_EQ(c1->opponentName, "alice");
  EXPECT_EQ(c1->opponentAvatarID, 10);
  // Boards are numbered from the client's own view, so player 1's deck is at board 0 here although
  // the server keeps it at board 1.
  EXPECT_EQ(m.clients[1].boards[0].deck[0].index, 5);
  EXPECT_EQ(m.clients[1].screen.battleDataReady, 1);
  EXPECT_EQ(m.ClientManager(0)->userBattleDeck[0].index, 0);
  // The outsider is no player and gets nothing.
  EXPECT_EQ(m.clients[2].screen.battleDataReady, 0);

  // A second build changes nothing, not even the name.
  m.h.OnServer([&] { s->SetBattleData("mallory", {}, {}, 99, 0); });
  // The server holds the names from player 0's side, so its opponent is player 1, bob, with avatar
  // 11.
  EXPECT_EQ(s->opponentName, "bob");
  EXPECT_EQ(s->opponentAvatarID, 11);
}

TEST(MatchSetUpTest, BotAndEventMatchesTakeTheirCriticalValues) {
  MatchOptions bot;
  bot.isBotGamePlay = true;
  FlowMatch b(bot);
  b.Start();
  b.SetUpPlayers();
  EXPECT_EQ(b.ServerManager()->CriticalDamages, (PlayerPair{150, 120}));

  // The enemies' bot handicap reads player 0's own record: its trophies, and
  // whether a person (not a second bot) plays it.
  ManagerEnemyServices enemies;
  enemies.Bind(b.ServerManager());
  EXPECT_TRUE(enemies.IsBotGame());
  EXPECT_EQ(enemies.FirstPlayerTrophies(), 1000);
  EXPECT_TRUE(enemies.FirstPlayerIsPerson());
  // The adapter is not bound again after this change, so the next check also shows that it reads
  // the record live and keeps no copy from Bind.
  b.ServerManager()->serverPlayers[0].isBot = true;
  EXPECT_FALSE(enemies.FirstPlayerIsPerson());

  MatchOptions event;
  event.gameModeId = "challenge";
  event.eventCriticalRate = 33;
  event.eventCriticalDamage = 400;
  FlowMatch e(event);
  e.Start();
  e.SetUpPlayers();
  // The event's single damage value, 400, applies to both players, in place of a separate value
  // for each.
  EXPECT_EQ(e.ServerManager()->CriticalDamages, (PlayerPair{400, 400}));
  EXPECT_EQ(e.ClientManager(0)->CriticalRate.Get(), 33);
}

TEST(MatchSetUpTest, ArenaKillRewardsTruncateTheirProducts) {
  MatchOptions o;
  o.arena = {.criticalRate = 7, .mobBaseManaReward = 10, .smallMobManaMultiplier = 2.55f,
             .miniBossManaMultiplier = 10, .bossBaseManaMultiplier = 10};
  FlowMatch m(o);
  m.Start();
  BaseGameManager* s = m.ServerManager();
  EXPECT_EQ(s->mobKillManaReward, 10);
  // 10 times 2.55 is about 25.5, and the fraction is dropped, giving 25 where rounding up would
  // give 26.
  EXPECT_EQ(s->smallMobKillManaReward, 25);
  EXPECT_EQ(s->miniBossKillManaReward, 100);
  EXPECT_EQ(s->bossKillManaReward, 100);
  EXPECT_EQ(m.ClientManager(0)->CriticalRate.Get(), 7);
}

TEST(MatchStartTest, SeedThreeSeedsEveryStreamOnceAndClientsReplayTheirStreams) {
  FlowMatch m;
  m.Start();
  m.SetUpPlayers();
  m.h.OnServer([&] {
    BaseGameManager* g = GameManager::Instance();
    // The fixed source must be in place before StartMatch, which takes the seed from it; otherwise
    // the streams could not be compared with a reference.
    g->SetMatchSeedSource([] { return 3; });
    g->StartMatch();
    EXPECT_TRUE(g->isGameStarted.Get());
    EXPECT_EQ(g->GetGameState(), GameState::Playing);
    // U 3, O 2, B 1, A 0.
    RandomManager expect({.serverActive = true});
    expect.InitializeRandom(3, 2, 1, 9, 0);
    EXPECT_EQ(g->random().StateOf(Stream::TargetRandom, 1), expect.StateOf(Stream::TargetRandom, 1));
    // The first wave's boss is the boss stream's first draw.
    EXPECT_EQ(g->currentBossIndex.Get(), expect.BossRandomNext());
    // The reference drew once in the line above, so equal states mean the server has also drawn
    // exactly once from the boss stream.
    EXPECT_EQ(g->random().BossState(), expect.BossState());
    EXPECT_EQ(g->random().ArenaModifierState(), expect.ArenaModifierState());
    EXPECT_EQ(m.server.boards[0].nextUnitDraws, 1);
    // A repeated start neither reseeds nor draws the first units again.
    g->random().TargetRandomNext(0, 10);
    // The draw just made has moved this stream off its seeded state, so a reseed would show up as
    // a difference.
    auto advanced = g->random().StateOf(Stream::TargetRandom, 0);
    // These four values differ from those derived from seed 3, so a second start that took them
    // would change the streams.
    g->ShowBossInfoToStart(50, 49, 48, 47);
    EXPECT_EQ(g->random().StateOf(Stream::TargetRandom, 0), advanced);
    EXPECT_EQ(m.server.boards[0].nextUnitDraws, 1);
  });
  m.Settle();
  // A fresh reference is needed because the earlier one has already drawn from its boss stream.
  RandomManager expect({.serverActive = true});
  expect.InitializeRandom(3, 2, 1, 9, 0);
  // Client 1 holds player 1's seed at element 0.
  EXPECT_EQ(m.ClientManager(1)->random().StateOf(Stream::TargetRandom, 0), expect.StateOf(Stream::TargetRandom, 1));
  // The server has since drawn from player 0's stream, yet client 0 is still at the seeded state:
  // server draws do not advance a client's stream.
  EXPECT_EQ(m.ClientManager(0)->random().StateOf(Stream::TargetRandom, 0), expect.StateOf(Stream::TargetRandom, 0));
  EXPECT_EQ(m.ClientManager(1)->GetGameState(), GameState::Playing);
}

TEST(TestSwitchesTest, AcceptedOnlyInTestEnvironmentsFromAMatchedPlayer) {
  core::TestVariables v;
  v.testUtilityEnabled = true;
  v.specificManaEnabled = true;
  v.specificUserMana = 999;
  v.specificOpponentMana = 7;
  const std::string text = core::SerializeExtension::SerializeData(v);

  struct Case {
    bool testEnvironment;
    int sender;
    bool applied;
  };
  // The rows are a player outside a test environment, the outsider inside one, and a player inside
  // one; only the last meets both conditions.
  for (Case c : {Case{false, 0, false}, Case{true, FlowMatch::OUTSIDER, false}, Case{true, 1, true}}) {
    MatchOptions o;
    o.testEnvironment = c.testEnvironment;
    FlowMatch m(o);
    m.Start();
    m.h.OnClient(c.sender, [&] { m.ClientManager(c.sender)->SetTestVariables(text); });
    m.Settle();
    EXPECT_EQ(m.ServerManager()->testVariables() != nullptr, c.applied) << c.sender;
    // The sender is player 1, yet the user value 999 goes to player 0 and the opponent value 7 to
    // player 1, so the record's sides do not depend on who sends it.
    EXPECT_EQ(m.ServerManager()->PlayerMana[0], c.applied ? 999 : 100);
    EXPECT_EQ(m.ClientManager(0)->PlayerMana[1], c.applied ? 7 : 100);
  }
  // A text that is not a record keeps the record in force, and once the
  // match has ended no record is taken at all.
  MatchOptions o;
  o.testEnvironment = true;
  FlowMatch m(o);
  m.Start();
  m.SetUpPlayers();
  auto send = [&](const std::string& t) {
    m.h.OnClient(0, [&] { m.ClientManager(0)->SetTestVariables(t); });
    m.Settle();
  };
  send(text);
  send("not a record");
  ASSERT_NE(m.ServerManager()->testVariables(), nullptr);
  EXPECT_EQ(m.ServerManager()->testVariables()->specificUserMana, 999);
  EXPECT_TRUE(m.ServerManager()->TestSwitchesActive());

  // The match is put into play first, so that the forfeit has a running match to end.
  m.SetPlaying(true);
  m.AsPlayer(1, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
  m.Settle();
  ASSERT_EQ(m.ServerManager()->GetGameState(), GameState::Ending);
  // A value other than 999 is needed to tell a refused record from one that was taken.
  v.specificUserMana = 5;
  send(core::SerializeExtension::SerializeData(v));
  EXPECT_EQ(m.ServerManager()->testVariables()->specificUserMana, 999);
}

// A kill reward at the top of its range times its multiplier saturates
// instead of overflowing int.
TEST(ArenaModeTest, KillRewardsSaturate) {
  MatchOptions o;
  o.arena.mobBaseManaReward = std::numeric_limits<int>::max();
  o.arena.smallMobManaMultiplier = 2;
  o.arena.miniBossManaMultiplier = 0.5f;
  o.arena.bossBaseManaMultiplier = 1e30f;
  FlowMatch m(o);
  m.Start();
  const BaseGameManager* s = m.ServerManager();
  EXPECT_EQ(s->smallMobKillManaReward, std::numeric_limits<int>::max());
  // The expected value depends on float arithmetic: the largest int, 2147483647, becomes
  // 2147483648 as a float, and half of that is 1073741824. In double the product would be
  // 1073741823.5 and truncate to 1073741823.
  EXPECT_EQ(s->miniBossKillManaReward, 1073741824);
  // 1e30 times the base is far beyond int, and converting such a float directly is undefined in
  // C++, so the limit has to be applied before the conversion.
  EXPECT_EQ(s->bossKillManaReward, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace battle::flow
