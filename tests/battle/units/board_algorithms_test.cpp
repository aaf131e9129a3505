/*
 * Checks three board rules: the sizes of connected gnomie groups, which hermits stand isolated,
 * and how a curse spreads. The first two are static functions over slot numbers and need no board.
 * The curse tests place units on a real manager's board and script the random draws by key, so
 * both the outcome and the number of draws can be asserted.
 */
#include "battle/units/board_algorithms.h"

#include <gtest/gtest.h>

#include "battle/units/unit_manager.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/match_doubles.h"

namespace battle::units {
namespace {

using namespace battle::units::testing;

// Slots not listed hold -1. The fill is needed because a local std::array of int starts
// uninitialised.
std::array<int, 15> KindsWithGnomiesAt(std::initializer_list<int> slots) {
  std::array<int, 15> kinds;
  kinds.fill(-1);
  for (int s : slots) kinds[static_cast<size_t>(s)] = 5;
  return kinds;
}

TEST(BandOfBrothers, GroupSizesPerSlot) {
  struct Case {
    std::initializer_list<int> gnomies;
    // A gnomie's slot holds the size of its group, any other slot 0. Slots run down columns of
    // three, slot = 3x + y, so 2 is (0,2) and 3 is (1,0), which do not touch. In the last case 9
    // at (3,0) touches 12 at (4,0), making a group of four, while 0 stays alone with 1.
    std::array<int, 15> expected;
  };
  const Case cases[] = {
      {{0, 1, 4}, {3, 3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // a bent line
      {{2, 3}, {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},     // no wrap between columns
      {{}, {}},
      {{12, 13, 14, 9, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    const auto kinds = KindsWithGnomiesAt(c.gnomies);
    EXPECT_EQ(BandOfBrothersAlgorithm::BandOfBrothersConnectionCalculator(kinds), c.expected);
  }
  // The start slot counts whatever it holds.
  EXPECT_EQ(BandOfBrothersAlgorithm::BandOfBrothersConnectionCalculatorSingleTile(KindsWithGnomiesAt({4, 7}), 1), 3);
}

TEST(Hermit, IsolatedSlots) {
  // Diagonals do not count as neighbours: 0 is (0,0) and 4 is (1,1).
  EXPECT_EQ(HermitAlgorithm::CheckHermitBuffs({0, 4}), (std::set<int>{0, 4}));
  EXPECT_EQ(HermitAlgorithm::CheckHermitBuffs({0, 3}), (std::set<int>{}));
  EXPECT_EQ(HermitAlgorithm::CheckHermitBuffs({2, 3}), (std::set<int>{2, 3}));
  EXPECT_EQ(HermitAlgorithm::CheckHermitBuffs({7}), (std::set<int>{7}));
}

class CurseTest : public BoardTest {
 protected:
  CurseTest() : ctx(MakeContext()), manager(true, objects.units, ctx, [](int k, bool) { return ModelOfKind(k); }) {}
  BoardContext MakeContext() {
    BoardContext c;
    c.random = &random;
    return c;
  }
  // Occupies the slot before creating the unit, and passes over the manager's own random summon,
  // so no draw is spent.
  Unit& Put(int x, int y, int kind) {
    GridSlot* slot = manager.board().GetGridSlot(x, y);
    manager.board().OccupyGridSlot(*slot);
    slot->unit->NewUnit(ModelOfKind(kind), 1, 1, 1, true, false, core::UnitAction::NONE);
    return *slot->unit;
  }
  // Must stay declared before manager, whose constructor takes it: members are built in
  // declaration order.
  BoardContext ctx;
  UnitManager manager;
};

TEST_F(CurseTest, SpreadDrawsChanceFirstAndPicksAmongFreeNeighbours) {
  manager.SetCurseAlgorithm(2.0f, 50, 1);
  CurseAlgorithm& curse = *manager.curseAlgorithm();
  std::vector<std::pair<int, int>> spreads;
  curse.SetSpreadSequence([&](Unit& from, Unit& to, float, bool cursed, float) {
    EXPECT_TRUE(cursed);
    spreads.push_back({from.TowerIndex(), to.TowerIndex()});
  });
  Unit& cursed = Put(1, 1, 1);
  Unit& hacked = Put(2, 1, 1);
  hacked.SetHackState(true, hacked.partialHackValue, hacked.hackHitChance);
  Put(1, 0, 1);
  Put(1, 2, 1);
  curse.AddCursedTile(cursed, 0.5f, 20);
  curse.AddCursedTile(cursed, 0.9f, 90);  // second add: one timer, old values
  EXPECT_FLOAT_EQ(curse.PartialHackValue(), 0.5f);

  random.Script("awakening", {0, 1});
  random.Script("awakeningChoice", {1});
  // The extra 0.05 s clears the 2 s interval, so the next advance ends at 4.05 s, just past the
  // second one.
  Advance(2.05);  // failed chance: no choice drawn
  EXPECT_EQ(random.CountOf("awakening"), 1);
  EXPECT_EQ(random.CountOf("awakeningChoice"), 0);
  Advance(2.0);  // candidates in neighbour order: (1,0) then (1,2); the hacked one is skipped
  ASSERT_EQ(spreads.size(), 1u);
  // Choice 1 takes the second candidate, (1,2), which is tower 3 * 1 + 2 = 5.
  EXPECT_EQ(spreads[0], std::make_pair(4, 5));

  curse.RemoveCursedTile(cursed);
  // Long enough for two more intervals, so a timer left running would raise the count.
  Advance(4.0);
  EXPECT_EQ(random.CountOf("awakening"), 2);
}

TEST_F(CurseTest, NoCandidateStillSpendsTheChanceDraw) {
  manager.SetCurseAlgorithm(1.0f, 100, 0);
  Unit& alone = Put(0, 0, 1);
  random.Script("awakening", {1});
  // Called directly, without a timer or a wait.
  manager.curseAlgorithm()->ManageCurseOnBoard(alone);
  EXPECT_EQ(random.CountOf("awakening"), 1);
  EXPECT_EQ(random.CountOf("awakeningChoice"), 0);
}

}  // namespace
}  // namespace battle::units
