/*
 * Checks the board's grid of 5 columns by 3 rows: how slots are numbered and found, which units
 * count as neighbours or edge units, and how random picks, slot buffs and position switches
 * behave. The fixture supplies the board, its 15 unit objects and a scripted random source that
 * records its draws. Tests place units through the fixture, query the board and compare slot
 * numbers, so many expected lists pin down order as well as content. Draw counts are checked too,
 * because an extra or missing draw would shift later results from the same stream.
 */
#include "battle/units/board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/units/unit.h"
#include "platform/engine/game_object.h"
#include "tests/support/units/board_fixture.h"

namespace battle::units {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::BoardTest;

// Reduces units to their slot numbers in the same order, so a failed comparison prints integers
// instead of pointers.
std::vector<int> Towers(const std::vector<Unit*>& units) {
  std::vector<int> out;
  for (const Unit* u : units) out.push_back(u->TowerIndex());
  return out;
}
std::vector<int> Slots(const std::vector<GridSlot*>& slots) {
  std::vector<int> out;
  for (const GridSlot* s : slots) out.push_back(s->slotIndex);
  return out;
}

TEST_F(BoardTest, SlotIndexesAndPositionsFollowTheGrid) {
  // A slot's number is x * 3 + y, running through one column after another: (2, 1) gives 2 * 3 + 1
  // = 7 and (4, 2) gives 14, the last slot.
  struct Case { int x, y, slot; } cases[] = {{0, 0, 0}, {2, 1, 7}, {4, 2, 14}, {1, 2, 5}, {3, 0, 9}};
  for (const auto& c : cases) {
    GridSlot* s = board.GetGridSlot(c.x, c.y);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->slotIndex, c.slot);
    EXPECT_EQ(board.GetGridSlot(c.slot), s);
    EXPECT_EQ(s->unit->TowerIndex(), c.slot);
    EXPECT_EQ(s->worldPos.x, static_cast<float>(c.x));
    // The grid's y runs along world z, not world y.
    EXPECT_EQ(s->worldPos.z, static_cast<float>(c.y));
  }
  EXPECT_THAT(Slots(board.GetCornerSlots()), ElementsAre(0, 2, 12, 14));
  EXPECT_EQ(board.FreeSlotCount(), 15);
  EXPECT_TRUE(board.IsBoardEmpty());
}

TEST_F(BoardTest, OutOfRangeLookUpsGiveNothing) {
  EXPECT_EQ(board.GetUnit(5, 0), nullptr);
  // Put through x * 3 + y, (0, 3) would land on slot 3, a real slot of the next column, so the
  // coordinates need checking before a number is formed from them.
  EXPECT_EQ(board.GetUnit(0, 3), nullptr);
  EXPECT_EQ(board.GetUnit(-1, 1), nullptr);
  EXPECT_EQ(board.GetGridSlot(15), nullptr);
  EXPECT_EQ(board.GetGridSlot(-1), nullptr);
  EXPECT_EQ(board.GetUnit(4, 2), objects.units[14]);
}

TEST_F(BoardTest, NeighboursComeInTheirFixedOrder) {
  // Inner columns list x - 1, x + 1, y - 1, y + 1: slot 7 at (2, 1) gives 4, 10, 6, 8. The outer
  // columns list the inward neighbour first and then y + 1 before y - 1, so (0, 1) gives 4, 2, 0.
  // Neighbours off the grid are left out, not returned as null.
  struct Case { int x, y; std::vector<int> slots; } cases[] = {
      {0, 0, {3, 1}},         {0, 2, {5, 1}},         {4, 0, {9, 13}},       {4, 2, {11, 13}},
      {0, 1, {4, 2, 0}},      {4, 1, {10, 14, 12}},   {2, 1, {4, 10, 6, 8}}, {2, 0, {3, 9, 7}},
      {2, 2, {5, 11, 7}},     {1, 1, {1, 7, 3, 5}},
  };
  for (const auto& c : cases) {
    const auto& n = board.GetUnitNeighbours(*board.GetGridSlot(c.x, c.y));
    EXPECT_THAT(Towers(n), ElementsAreArray(c.slots)) << c.x << "," << c.y;
  }
}

TEST_F(BoardTest, EdgesAndOuterCornersDependOnCoop) {
  // Co-op stops counting column 4 and row 0 as edges: (4, 0) is an edge outside co-op alone, while
  // (4, 2) remains one through row 2. Of the corners tried here, (0, 2) alone still counts as
  // outer in co-op.
  struct Case { int x, y; bool edgePvp, edgeCoop, cornerPvp, cornerCoop; } cases[] = {
      {4, 1, true, false, false, false}, {2, 2, true, true, false, false},
      {0, 1, true, true, false, false},  {2, 1, false, false, false, false},
      {4, 2, true, true, true, false},   {0, 2, true, true, true, true},
      {4, 0, true, false, false, false},
  };
  for (const auto& c : cases) {
    const GridSlot& s = *board.GetGridSlot(c.x, c.y);
    EXPECT_EQ(Board::IsUnitOnEdge(s, false), c.edgePvp) << c.x << "," << c.y;
    EXPECT_EQ(Board::IsUnitOnEdge(s, true), c.edgeCoop) << c.x << "," << c.y;
    EXPECT_EQ(Board::IsUnitOnOuterCorners(s, false), c.cornerPvp) << c.x << "," << c.y;
    EXPECT_EQ(Board::IsUnitOnOuterCorners(s, true), c.cornerCoop) << c.x << "," << c.y;
  }
  board.SetCoop(true);
  // Unit 13 stands at (4, 1), an edge outside co-op. This overload takes the mode from the board,
  // so the flag set above decides the answer.
  EXPECT_FALSE(board.IsUnitOnEdge(*objects.units[13]));
}

TEST_F(BoardTest, OccupiedSlotsAreSortedWhileActiveUnitsKeepSummonOrder) {
  Place(3, 0, 1);  // slot 9
  Place(0, 2, 1);  // slot 2
  Place(1, 2, 1);  // slot 5
  EXPECT_THAT(Slots(board.OccupiedSlots()), ElementsAre(2, 5, 9));
  // Units were placed in slots 9, 2, 5, and the active list keeps that order through a removal:
  // without slot 2 it reads 9, 5.
  EXPECT_THAT(Towers(board.ActiveUnits()), ElementsAre(9, 2, 5));
  EXPECT_EQ(board.FreeSlotCount(), 12);
  EXPECT_EQ(board.FreeSlots().size(), 12u);

  // Leaving the board frees the slot through the unit's deactivation.
  objects.units[2]->DeactivateUnit(false);
  EXPECT_THAT(Slots(board.OccupiedSlots()), ElementsAre(5, 9));
  EXPECT_THAT(Towers(board.ActiveUnits()), ElementsAre(9, 5));
  EXPECT_THAT(Slots(board.FreeSlots()), ::testing::Contains(2));
  // The two iterators come from separate calls, which works because FreeSlots returns the same
  // container. Slot 2 must come back in its sorted place, not at the end.
  EXPECT_TRUE(std::is_sorted(board.FreeSlots().begin(), board.FreeSlots().end(),
                             [](auto* a, auto* b) { return a->slotIndex < b->slotIndex; }));
  EXPECT_EQ(board.ActiveUnitsCount(), 2);
}

TEST_F(BoardTest, RandomFreeSlotSpendsOneDrawEvenWithOneChoice) {
  // Slots 0 to 13 are filled, leaving slot 14 as the one choice. The scripted 12345 is far beyond
  // a list of one and must still land on it.
  for (int i = 0; i < 14; ++i) Place(i / 3, i % 3, 1);
  random.Script("newUnitSpot", {12345});
  GridSlot* s = board.GetRandomFreeSlot(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->slotIndex, 14);
  ASSERT_EQ(random.draws.size(), 1u);
  EXPECT_EQ(random.draws[0].stream, "newUnitSpot");
  EXPECT_EQ(random.draws[0].userIndex, 1);
}

TEST_F(BoardTest, ShuffleDrawsOncePerElementThenSortsStably) {
  Place(0, 0, 1);
  Place(1, 1, 1);
  Place(2, 2, 1);
  Place(4, 0, 1);
  // Slots 0, 4, 8, 12 draw 50, 10, 50, 5: ties keep list order.
  random.Script("unitSpots", {50, 10, 50, 5});
  auto shuffled = board.GetRandomOccupiedGridSlots(0);
  EXPECT_THAT(Slots(shuffled), ElementsAre(12, 4, 0, 8));
  EXPECT_EQ(random.CountOf("unitSpots"), 4);

  random.Script("unitSpots", {3, 2, 1, 0});
  // Keys 3, 2, 1, 0 reverse the list to 12, 8, 4, 0, and the limit of 2 cuts it afterwards. All
  // four units draw a key before the cut, so the running total becomes 8, not 6.
  EXPECT_THAT(Slots(board.GetRandomActiveUnitsGridSlots(0, 2)), ElementsAre(12, 8));
  EXPECT_EQ(random.CountOf("unitSpots"), 8);

  // Buff-slot shuffle covers all 15 slots on its own stream.
  auto buffs = board.GetRandomBuffSlots(0, 20);
  EXPECT_EQ(buffs.size(), 15u);
  EXPECT_EQ(random.CountOf("buffSlot"), 15);
}

TEST_F(BoardTest, PicksOverNoCandidateReturnNothing) {
  for (int i = 0; i < 15; ++i) board.BuffSlot(i, static_cast<int>(core::SlotBuffTypes::ARC_ANGEL_BUFF));
  EXPECT_EQ(board.GetRandomUnBuffedSlot(0), nullptr);
  Place(0, 0, 3);
  // Kind 3 belongs to faction 1 while faction 2 is picked, so the first call has no candidate. The
  // counts below show that such a pick costs no draw, while the later pick with a single candidate
  // costs one.
  FactionLookup factions{2, [](int kind) { return kind == 3 ? 1 : 0; }};
  EXPECT_EQ(board.GetRandomUnitFromFaction(0, factions), nullptr);
  factions.pickedFactionId = 1;
  EXPECT_EQ(board.GetRandomUnitFromFaction(0, factions), objects.units[0]);
  EXPECT_EQ(random.CountOf("buffSlot"), 0);
  EXPECT_EQ(random.CountOf("unit"), 1);
}

TEST_F(BoardTest, HighestLevelAndNotMaxedQueries) {
  EXPECT_EQ(board.GetHighestMergeLevel(), 1);
  EXPECT_FALSE(board.ActiveNotMaxedUnitExists());
  Place(0, 0, 1, 6);
  Place(1, 0, 1, 3);
  EXPECT_EQ(board.GetHighestMergeLevel(), 6);
  EXPECT_TRUE(board.ActiveNotMaxedUnitExists());
  // One unit below level 6 satisfies the singular query but not the plural one.
  EXPECT_FALSE(board.ActiveNotMaxedUnitsExist());
  Place(2, 0, 1, 6);
  // Slots 0 and 6 share the highest level, and index 1 picks the second of them. The level-3 unit
  // in slot 3 is not a candidate.
  random.Script("unit", {1});
  EXPECT_EQ(board.GetRandomHighestLevelActiveUnit(0), objects.units[6]);
  EXPECT_THAT(Towers(board.GetNotMaxedActiveUnits()), ElementsAre(3));
}

TEST_F(BoardTest, BuffFlagsByTypeAndImageClamp) {
  using T = core::SlotBuffTypes;
  struct Case { T type; bool speed, damage, mana, block, blocker, cursed, oneshot; } cases[] = {
      {T::SPEED_BUFF, true, false, false, false, false, false, false},
      {T::SPEED_DEBUFF, true, false, false, false, false, false, false},
      {T::DAMAGE_DEBUFF, false, true, false, false, false, false, false},
      {T::MANA_GIVING, false, false, true, false, false, false, false},
      {T::ATTACK_BLOCKING, false, false, false, true, false, false, false},
      {T::MANA_BLOCKING, false, false, false, false, true, false, false},
      {T::ARC_ANGEL_BUFF, true, true, false, false, false, false, false},
      {T::HACK_DEBUFF, false, false, false, false, false, true, false},
      {T::ONESHOT, false, false, false, false, false, false, true},
  };
  int slot = 0;
  for (const auto& c : cases) {
    board.BuffSlot(slot, static_cast<int>(c.type));
    const GridSlot& s = *board.GetGridSlot(slot);
    EXPECT_EQ(s.isSpeedBuffTile, c.speed) << slot;
    EXPECT_EQ(s.isDamageBuffTile, c.damage) << slot;
    EXPECT_EQ(s.isManaGivingTile, c.mana) << slot;
    EXPECT_EQ(s.isAttackBlockingTile, c.block) << slot;
    EXPECT_EQ(s.isManaBlockerTile, c.blocker) << slot;
    EXPECT_EQ(s.isCursedTile, c.cursed) << slot;
    EXPECT_EQ(s.isOneShotTile, c.oneshot) << slot;
    ++slot;
  }
  // Stunning tiles need the stunning-tile modifier.
  board.BuffSlot(12, static_cast<int>(T::STUNNING));
  EXPECT_FALSE(board.GetGridSlot(12)->isStunningTile);
  ArenaModifierState stun{1, ModifierTypes::STUNNING_TILES, {{"effect_duration", 2}, {"chance", 30}}};
  board.BuffSlot(12, static_cast<int>(T::STUNNING), &stun);
  EXPECT_TRUE(board.GetGridSlot(12)->isStunningTile);
  EXPECT_FLOAT_EQ(board.GetGridSlot(12)->stunBuff->chance, 30);

  // Each unit object has 3 images; type 11 shows the last one. Slot 12 is
  // listed twice.
  EXPECT_TRUE(objects.units[8]->BuffImages()[2]->activeSelf());
  EXPECT_FALSE(objects.units[8]->BuffImages()[0]->activeSelf());
  EXPECT_EQ(std::count(board.GetBuffedSlots().begin(), board.GetBuffedSlots().end(),
                       board.GetGridSlot(12)), 2);
}

TEST_F(BoardTest, RemovingBuffsSparesArcAngelSlots) {
  board.BuffSlot(0, static_cast<int>(core::SlotBuffTypes::ARC_ANGEL_BUFF));
  board.BuffSlot(1, static_cast<int>(core::SlotBuffTypes::MANA_GIVING));
  // The result tells whether the slot is still buffed: true for the arc angel's slot, whose flags
  // and image stay, and false for a slot that was cleared or coordinates off the board.
  EXPECT_TRUE(board.RemoveBuffSlot(0, 0));
  EXPECT_TRUE(board.GetGridSlot(0)->isSpeedBuffTile);
  EXPECT_TRUE(objects.units[0]->BuffImages()[2]->activeSelf());
  EXPECT_FALSE(board.RemoveBuffSlot(0, 1));
  EXPECT_FALSE(board.GetGridSlot(1)->isManaGivingTile);
  EXPECT_FALSE(objects.units[1]->BuffImages()[2]->activeSelf());
  // The typed form clears whatever the flags.
  EXPECT_FALSE(board.RemoveBuffSlot(0, 0, 7));
  EXPECT_FALSE(board.GetGridSlot(0)->isDamageBuffTile);
  EXPECT_FALSE(board.RemoveBuffSlot(9, 9));
}

TEST_F(BoardTest, QueryBuffersAreReusedAndRefilled) {
  // The reference points at a buffer that the next call of the same query refills, so first now
  // reads as row 2 as well. A caller who needs the units for longer must copy them.
  const auto& first = board.GetRowUnits(0);
  const auto& second = board.GetRowUnits(2);
  EXPECT_EQ(&first, &second);
  EXPECT_THAT(Towers(second), ElementsAre(2, 5, 8, 11, 14));
  EXPECT_THAT(Towers(board.GetColumnUnits(3)), ElementsAre(9, 10, 11));
  EXPECT_THAT(Towers(board.GetRowNeighbours(*board.GetGridSlot(2, 1))), ElementsAre(1, 4, 10, 13));
  EXPECT_THAT(Towers(board.GetColumnNeighbours(*board.GetGridSlot(2, 1))), ElementsAre(6, 8));
  // This overload appends without clearing the caller's vector, so unit 0 stays ahead of
  // neighbours 3 and 1.
  std::vector<Unit*> own{objects.units[0]};
  board.GetUnitNeighbours(*board.GetGridSlot(0, 0), own);
  EXPECT_THAT(Towers(own), ElementsAre(0, 3, 1));
}

TEST_F(BoardTest, SwitchesMoveUnitsAndImagesAndKeepListsInStep) {
  Unit& a = Place(0, 0, 1);
  Unit* b = objects.units[4];  // empty, slot (1, 1)
  // Taken before the switch, because afterwards unit a holds the images of slot 4.
  auto* aImage = a.BuffImages()[0];
  board.SwitchUnitPositions(*board.GetGridSlot(0, 0), *board.GetGridSlot(1, 1), false, true);
  EXPECT_EQ(board.GetUnit(1, 1), &a);
  EXPECT_EQ(board.GetUnit(0, 0), b);
  EXPECT_EQ(a.WorldPosition().x, 1.0f);
  EXPECT_EQ(a.transform().position().z, 1.0f);
  // Images stay with the slot they stand on.
  EXPECT_EQ(b->BuffImages()[0], aImage);
  EXPECT_THAT(Slots(board.OccupiedSlots()), ElementsAre(4));
  EXPECT_EQ(board.FreeSlotCount(), 14);
  // The lookup from unit to slot must agree with the slot's own unit pointer, or calls that start
  // from a unit would act on the slot it left.
  EXPECT_EQ(&board.GetGridSlot(a), board.GetGridSlot(1, 1));
}

}  // namespace
}  // namespace battle::units
