#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/bot/bot_manager.h"
#include "tests/support/bot/fake_bot_match.h"

namespace battle::bot {
namespace {

using core::UnitName;
using testing::AddBot;
using testing::FakeBotMatch;
using testing::RecordedMerge;

int K(UnitName n) { return static_cast<int>(n); }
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

}  // namespace
}  // namespace battle::bot
