#include <gtest/gtest.h>

#include "battle/flow/game_manager.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;

TEST(SeedDistributionTest, TheSmallestDrawSeedsThreeTwoOneZeroAndARejoinerGetsNoSeeds) {
  FlowMatch m;
  m.Start();
  m.h.OnServer([&] { m.ServerManager()->SetMatchSeedSource([] { return 3; }); });
  m.SetUpPlayers();
  m.h.OnServer([&] {
    if (!m.ServerManager()->isGameStarted.Get()) m.ServerManager()->StartMatch();
  });
  m.Settle();

  BaseGameManager* s = m.ServerManager();
  ASSERT_TRUE(s->isGameStarted.Get());
  const RandomManager& server = s->random();
  RandomManager expected(units::NetworkRole{.serverActive = true, .clientActive = false});
  expected.InitializeRandom(3, 2, 1, s->numberOfBosses.Get(), 0);
  EXPECT_EQ(server.StateOf(Stream::UserRandom, 0), expected.StateOf(Stream::UserRandom, 0));
  EXPECT_EQ(server.StateOf(Stream::UserRandom, 1), expected.StateOf(Stream::UserRandom, 1));
  // The boss stream has drawn the first boss by now; its list is the seed's.
  EXPECT_EQ(server.bossIndexes(), expected.bossIndexes());
  EXPECT_EQ(server.ArenaModifierState(), expected.ArenaModifierState());

  // Each player's client holds its own seed first.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m.ClientManager(i)->random().StateOf(Stream::TargetRandom, 0), expected.StateOf(Stream::TargetRandom, i));
    EXPECT_EQ(m.ClientManager(i)->random().StateOf(Stream::TargetRandom, 1),
              expected.StateOf(Stream::TargetRandom, 1 - i));
  }

  // A client that joins the running match is sent no seeds.
  m.h.DisconnectClient(1);
  m.Settle();
  m.h.ConnectClient(1);
  ASSERT_TRUE(m.h.WaitUntilReady(1));
  m.Settle();
  ASSERT_NE(m.ClientManager(1), nullptr);
  EXPECT_EQ(m.ClientManager(1)->random().StateOf(Stream::TargetRandom, 0), RandomManager::State{});
  EXPECT_EQ(m.ClientManager(1)->random().StateOf(Stream::TargetRandom, 1), RandomManager::State{});
}

}  // namespace
}  // namespace battle::flow
