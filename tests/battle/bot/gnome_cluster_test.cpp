#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/bot/bot_gnomies_strategy.h"
#include "battle/bot/bot_manager.h"
#include "tests/support/bot/fake_bot_match.h"

namespace battle::bot {
namespace {

using core::UnitName;
using testing::AddBot;
using testing::FakeBotMatch;
using testing::RecordedMerge;
int Tower(int x, int y) { return x * 3 + y; }

class GnomeClusterTest : public ::testing::Test {
 protected:
  GnomeClusterTest() {
    bot = AddBot(match);
    match.playing = false;
    bot->StartBotGameplay(false);
    match.playing = true;
    bot->deck.isGnomiesInDeck = true;
    bot->deck.isSwitcherooInDeck = true;
  }
  units::Unit& P(int x, int y, UnitName kind, int level = 1) { return match.Place(1, x, y, K(kind), level); }
  void Refresh() { bot->CalculateGameValues(); }
  FakeBotMatch match;
  BotManager* bot = nullptr;
};

struct Placed {
  int x, y;
  UnitName kind;
  int level;
  bool sleeping = false;
};

// The cluster rebuild and the two switcheroo moves on small boards.
TEST_F(GnomeClusterTest, SwitcherooMovesBringGnomesToTheStrongestCluster) {
  constexpr UnitName G = UnitName::GNOMIES, S = UnitName::SWITCHERO, A = UnitName::ARCHER;
  struct Case {
    std::string name;
    std::vector<Placed> board;
    bool switcherooInDeck;
    size_t clusters, neighbouring, isolated;
    std::optional<RecordedMerge> merge;
  } cases[] = {
      // Equal strengths: the cluster found first is the strongest, so the
      // switcheroo next to it swaps with the other cluster's gnome.
      {"equal strength", {{0, 0, G, 2}, {4, 0, G, 2}, {1, 0, S, 2}}, true, 2, 1, 0,
       RecordedMerge{Tower(1, 0), Tower(4, 0)}},
      // Diagonal gnomes are two clusters; the level-3 one is the strongest.
      {"diagonal", {{0, 0, G, 1}, {1, 1, G, 3}, {1, 0, S, 1}}, true, 2, 1, 0,
       RecordedMerge{Tower(1, 0), Tower(0, 0)}},
      // A switcheroo touching two gnomes of the strongest cluster is recorded once.
      {"two touches", {{0, 0, G, 1}, {1, 0, G, 1}, {1, 1, G, 1}, {0, 1, S, 1}, {4, 2, G, 1}}, true, 2, 1, 0,
       RecordedMerge{Tower(0, 1), Tower(4, 2)}},
      // A sleeping switcheroo is passed over and does not use up its level.
      {"sleeping", {{0, 0, G, 3}, {0, 1, G, 3}, {1, 0, S, 2, true}, {1, 1, S, 2}, {4, 2, G, 2}}, true, 2, 2, 0,
       RecordedMerge{Tower(1, 1), Tower(4, 2)}},
      // Only the first switcheroo of a level is tried.
      {"one per level", {{0, 0, G, 3}, {0, 1, G, 3}, {1, 0, S, 2}, {1, 1, S, 2}, {4, 2, G, 1}}, true, 2, 2, 0,
       std::nullopt},
      // One cluster: no neighbouring move; the isolated switcheroo swaps with
      // the same-level unit next to the cluster.
      {"single cluster", {{0, 0, G, 2}, {0, 1, G, 2}, {1, 0, A, 1}, {1, 1, A, 3}, {4, 2, S, 3}}, true, 1, 0, 1,
       RecordedMerge{Tower(4, 2), Tower(1, 1)}},
      // The only same-level units next to the cluster are switcheroos.
      {"no target", {{0, 0, G, 2}, {1, 0, S, 2}, {0, 1, S, 2}, {4, 2, S, 2}}, true, 1, 2, 1, std::nullopt},
      // Without gnomes every switcheroo is isolated and nothing moves.
      {"no gnomes", {{0, 0, A, 2}, {4, 2, S, 2}}, true, 0, 0, 1, std::nullopt},
      {"no switcheroo in deck", {{0, 0, G, 1}, {1, 0, G, 1}, {1, 1, G, 1}, {0, 1, S, 1}, {4, 2, G, 1}}, false, 2, 0,
       0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.Clear(1);
    match.merges.clear();
    for (const Placed& p : c.board) P(p.x, p.y, p.kind, p.level).IsSwitcheroSleeping = p.sleeping;
    bot->deck.isSwitcherooInDeck = c.switcherooInDeck;
    Refresh();
    EXPECT_EQ(bot->GnomeLogicTry(), c.merge.has_value());
    EXPECT_EQ(bot->_gnomeClusters.size(), c.clusters);
    EXPECT_EQ(bot->_neighbouringSwitcheeros.size(), c.neighbouring);
    EXPECT_EQ(bot->_isolatedSwitcheeros.size(), c.isolated);
    if (c.merge) {
      ASSERT_EQ(match.merges.size(), 1u);
      EXPECT_EQ(match.merges[0], *c.merge);
    } else {
      EXPECT_TRUE(match.merges.empty());
    }
  }
}

// A rebuild replaces the caches of the last one.
TEST_F(GnomeClusterTest, ARebuildStartsFromEmptyCaches) {
  P(0, 0, UnitName::GNOMIES, 1);
  P(4, 2, UnitName::GNOMIES, 1);
  Refresh();
  bot->GnomeLogicTry();
  bot->FindLowestNeighbourGnomeInClusters();
  ASSERT_EQ(bot->_lowestNeighbourGnomes.size(), 2u);
  bot->GnomeLogicTry();
  EXPECT_EQ(bot->_gnomeClusters.size(), 2u);
  EXPECT_EQ(bot->_collectedGnomes.size(), 2u);
  EXPECT_TRUE(bot->_lowestNeighbourGnomes.empty());
}

// The merge pair: the gnome with the fewest equal gnome neighbours first, its
// partner the equal neighbour with the fewest connections.
TEST_F(GnomeClusterTest, GnomePairPrefersFewNeighboursAndFewConnections) {
  units::Unit& a = P(0, 0, UnitName::GNOMIES, 1);
  units::Unit& right = P(1, 0, UnitName::GNOMIES, 1);
  units::Unit& below = P(0, 1, UnitName::GNOMIES, 1);
  P(1, 1, UnitName::GNOMIES, 1);
  P(2, 0, UnitName::GNOMIES, 2);  // no equal neighbour: never a pair
  Refresh();
  for (const bool belowFewer : {true, false}) {
    right.kindState.connectionAmount = belowFewer ? 3 : 1;
    below.kindState.connectionAmount = belowFewer ? 1 : 3;
    bot->GnomeLogicTry();
    bot->FindLowestNeighbourGnomeInClusters();
    ASSERT_TRUE(bot->TryGnomeMergeable());
    ASSERT_EQ(bot->MergeUnitList.size(), 2u);
    EXPECT_EQ(bot->MergeUnitList[0], &a);
    EXPECT_EQ(bot->MergeUnitList[1], belowFewer ? &below : &right);
  }
}

// In the toxic swamp the pair search waits for a full board and leaves the
// staged pair alone until then.
TEST_F(GnomeClusterTest, ToxicSwampWaitsForAFullBoard) {
  match.arena = static_cast<int>(core::Arenas::ToxicSwamp);
  units::Unit& a = P(0, 0, UnitName::GNOMIES, 1);
  P(0, 1, UnitName::GNOMIES, 1);
  for (int i = 2; i < 14; ++i) P(i / 3, i % 3, UnitName::ARCHER, 1 + i % 6);
  Refresh();
  bot->GnomeLogicTry();
  bot->FindLowestNeighbourGnomeInClusters();
  bot->MergeUnitList = {&a, &a};
  EXPECT_FALSE(bot->TryGnomeMergeable());
  EXPECT_EQ(bot->MergeUnitList.size(), 2u);
  P(4, 2, UnitName::ARCHER, 1);
  Refresh();
  EXPECT_TRUE(bot->TryGnomeMergeable());
  EXPECT_EQ(bot->MergeUnitList[0], &a);
}

// The gnome deck's routine swaps before it summons, and on a full board
// falls back to the gnome pair.
TEST_F(GnomeClusterTest, GnomiesRoutineSwapsThenMergesGnomesOnAFullBoard) {
  match.mana[1] = 0;  // no summons
  P(0, 0, UnitName::GNOMIES, 2);
  P(0, 1, UnitName::GNOMIES, 2);
  P(1, 1, UnitName::ARCHER, 3);
  P(4, 2, UnitName::SWITCHERO, 3);
  P(4, 1, UnitName::ARCHER, 1);
  Refresh();
  ASSERT_EQ(GeneralDispatch(bot->deck, 1000, false), DeckRoutine::DecideGnomiesMove);
  EXPECT_TRUE(bot->RunDeckRoutine(DeckRoutine::DecideGnomiesMove));
  ASSERT_EQ(match.merges.size(), 1u);
  EXPECT_EQ(match.merges[0], (RecordedMerge{Tower(4, 2), Tower(1, 1)}));

  // Full board of single units but for one pair of gnomes.
  match.Clear(1);
  match.merges.clear();
  bot->deck.isSwitcherooInDeck = false;
  P(0, 0, UnitName::GNOMIES, 1);
  P(0, 1, UnitName::GNOMIES, 1);
  for (int i = 2; i < 8; ++i) P(i / 3, i % 3, UnitName::ARCHER, i - 1);
  for (int i = 8; i < 14; ++i) P(i / 3, i % 3, UnitName::BOLT, i - 7);
  P(4, 2, UnitName::FIRE_DRAGON, 1);
  Refresh();
  bot->MergeUnitList.clear();
  EXPECT_TRUE(bot->RunDeckRoutine(DeckRoutine::DecideGnomiesMove));
  ASSERT_EQ(match.merges.size(), 1u);
  EXPECT_EQ(match.merges[0], (RecordedMerge{Tower(0, 0), Tower(0, 1)}));
}


// ---- the group strategy with its pool of group records ----

using GnomiesStrategy = BotManager::GnomiesStrategy;

TEST_F(GnomeClusterTest, GroupStrategyTakesItsGroupsFromThePoolAndGivesThemBack) {
  // Eight lone gnomes, the most the board can hold apart: every record in use.
  const int apart[][2] = {{0, 0}, {2, 0}, {4, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {4, 2}};
  for (const auto& xy : apart) P(xy[0], xy[1], UnitName::GNOMIES, 1);
  P(1, 0, UnitName::ARCHER, 1);
  Refresh();
  GnomiesStrategy strategy(*bot, false);
  ASSERT_TRUE(strategy.SetClusters());
  EXPECT_EQ(strategy.Clusters().size(), 8u);
  EXPECT_EQ(strategy.PooledClusters(), 0);
  // The archer stands next to three of them and counts as each one's neighbour.
  int touching = 0;
  for (const auto* c : strategy.Clusters()) touching += static_cast<int>(c->neighbourDictionary.size());
  EXPECT_EQ(touching, 3);
  // A second pass finds every gnome grouped already.
  EXPECT_TRUE(strategy.SetClusters());
  EXPECT_EQ(strategy.Clusters().size(), 8u);
  strategy.RecycleClusters();
  EXPECT_TRUE(strategy.Clusters().empty());
  EXPECT_EQ(strategy.PooledClusters(), 8);

  // A connected group with its switcheroo and other neighbours.
  match.Clear(1);
  P(0, 0, UnitName::GNOMIES, 1);
  P(0, 1, UnitName::GNOMIES, 2);
  P(1, 1, UnitName::GNOMIES, 1);
  P(1, 0, UnitName::SWITCHERO, 1);
  P(2, 1, UnitName::ARCHER, 1);
  P(4, 2, UnitName::ARCHER, 1);
  Refresh();
  ASSERT_TRUE(strategy.SetClusters());
  ASSERT_EQ(strategy.Clusters().size(), 1u);
  const auto& group = *strategy.Clusters().front();
  EXPECT_EQ(group.GetGnomiesCount(), 3);
  EXPECT_EQ(group.switcherooDictionary.size(), 1u);
  ASSERT_EQ(group.neighbourDictionary.size(), 1u);
  EXPECT_EQ(group.neighbourDictionary[0]->TowerIndex(), Tower(2, 1));
  strategy.RecycleClusters();
  // Nothing to group: no move, and the pool stays full.
  match.Clear(1);
  P(0, 0, UnitName::ARCHER, 1);
  Refresh();
  EXPECT_FALSE(strategy.ApplyStrategy());
  EXPECT_EQ(strategy.PooledClusters(), 8);
}

TEST_F(GnomeClusterTest, GroupStrategyMoves) {
  constexpr UnitName G = UnitName::GNOMIES, S = UnitName::SWITCHERO, A = UnitName::ARCHER;
  struct Case {
    std::string name;
    bool switcherooInDeck;
    std::vector<Placed> board;
    std::optional<RecordedMerge> merge;
  } cases[] = {
      {"one group: a switcheroo from outside swaps onto the unit of its level next to it", true,
       {{0, 0, G, 2}, {0, 1, G, 2}, {1, 0, A, 1}, {1, 1, A, 3}, {4, 2, S, 3}}, RecordedMerge{Tower(4, 2), Tower(1, 1)}},
      {"one group: the switcheroo from outside is asked even while it sleeps", true,
       {{0, 0, G, 2}, {0, 1, G, 2}, {1, 1, A, 3}, {4, 2, S, 3, true}}, RecordedMerge{Tower(4, 2), Tower(1, 1)}},
      {"two groups: the big group's switcheroo swaps with the small group's gnome", true,
       {{0, 0, G, 1}, {0, 1, G, 1}, {0, 2, G, 1}, {1, 0, S, 2}, {4, 2, G, 2}}, RecordedMerge{Tower(1, 0), Tower(4, 2)}},
      {"two groups: a sleeping switcheroo makes no swap; the big group's twin merges", true,
       {{0, 0, G, 1}, {0, 1, G, 1}, {0, 2, G, 1}, {1, 0, S, 2, true}, {4, 2, G, 2}, {1, 1, A, 1}, {3, 0, A, 1}},
       RecordedMerge{Tower(3, 0), Tower(1, 1)}},
      {"no switcheroo in the deck: a twin merges onto the smallest group's neighbour", false,
       {{0, 0, G, 1}, {0, 1, G, 1}, {0, 2, G, 1}, {4, 2, G, 1}, {4, 1, A, 2}, {1, 1, A, 2}, {2, 0, A, 2}},
       RecordedMerge{Tower(1, 1), Tower(4, 1)}},
      {"no twin outside the group", false, {{0, 0, G, 1}, {1, 0, A, 2}, {4, 2, A, 3}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.Clear(1);
    match.merges.clear();
    for (const Placed& p : c.board) P(p.x, p.y, p.kind, p.level).IsSwitcheroSleeping = p.sleeping;
    Refresh();
    GnomiesStrategy strategy(*bot, c.switcherooInDeck);
    EXPECT_EQ(strategy.ApplyStrategy(), c.merge.has_value());
    EXPECT_EQ(strategy.PooledClusters(), GnomiesStrategy::CLUSTER_RECORDS);
    if (c.merge) {
      ASSERT_EQ(match.merges.size(), 1u);
      EXPECT_EQ(match.merges[0], *c.merge);
    } else {
      EXPECT_TRUE(match.merges.empty());
    }
  }
}

// A swap the match turned down is not asked again while the units are as
// they were: the next tick looks further.
TEST_F(GnomeClusterTest, GroupStrategyDoesNotRepeatARefusedSwap) {
  match.refuseMerges = true;
  P(0, 0, UnitName::GNOMIES, 1);
  P(0, 1, UnitName::GNOMIES, 1);
  P(0, 2, UnitName::GNOMIES, 1);
  P(1, 0, UnitName::SWITCHERO, 2);
  P(4, 2, UnitName::GNOMIES, 2);
  Refresh();
  GnomiesStrategy strategy(*bot, true);
  EXPECT_TRUE(strategy.ApplyStrategy());
  EXPECT_FALSE(strategy.ApplyStrategy());
  EXPECT_EQ(match.merges, (std::vector<RecordedMerge>{{Tower(1, 0), Tower(4, 2)}}));
}

}  // namespace
}  // namespace battle::bot
