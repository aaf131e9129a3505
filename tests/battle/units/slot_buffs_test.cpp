/*
 * Checks how an arena modifier or the arc angel turns board slots into buff tiles, and how units
 * on them gain and lose the buffs. A fake buff port adds up percentages per unit object, so a buff
 * applied twice or left behind shows as a wrong sum. Tests set the modifier in the fake match, let
 * the manager place the tiles, and remove them again.
 */
#include <gtest/gtest.h>

#include "battle/units/unit_manager.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/match_doubles.h"

namespace battle::units {
namespace {

using namespace battle::units::testing;

// A buff record carrying its percentage; the port keeps each unit's speed sum.
struct ValueBuff : Buff {
  explicit ValueBuff(float v) : value(v) {}
  float value;
};
class RecordingBuffs : public UnitBuffPort {
 public:
  std::shared_ptr<Buff> MakeSpeedBuff(float v) override { return std::make_shared<ValueBuff>(v); }
  std::shared_ptr<Buff> MakeDamageBuff(float v) override { return std::make_shared<ValueBuff>(v); }
  // Speed and damage percentages go into the same sum. The cast relies on the records coming from
  // the two Make functions above, and null records are skipped.
  void AddBuff(Unit& u, const std::shared_ptr<Buff>& b) override {
    if (b) speed[&u] += static_cast<ValueBuff&>(*b).value;
  }
  void RemoveBuff(Unit& u, const std::shared_ptr<Buff>& b, bool) override {
    if (b) speed[&u] -= static_cast<ValueBuff&>(*b).value;
  }
  std::map<Unit*, float> speed;
};

class SlotBuffTest : public ::testing::Test {
 protected:
  SlotBuffTest()
      : runtime(SteppedRuntimeOptions()), scope(runtime), objects(true), context(MakeContext()),
        manager(true, objects.units, context, [](int k, bool) { return ModelOfKind(k); }) {}
  BoardContext MakeContext() {
    BoardContext c;
    c.network = &network;
    c.match = &match;
    c.random = &random;
    c.buffs = &buffs;
    return c;
  }
  // Puts a unit straight on the board without the tile's buff. A test that wants an arriving unit
  // buffed calls ProcessOnSummonGridBuffs itself.
  Unit& Put(int x, int y) {
    GridSlot* slot = manager.board().GetGridSlot(x, y);
    manager.board().OccupyGridSlot(*slot);
    slot->unit->NewUnit(ModelOfKind(1), 1, 1, 1, true, false, core::UnitAction::NONE);
    return *slot->unit;
  }
  void Modifier(int type, std::map<std::string, float> values) {
    match.modifier.type = type;
    match.modifier.modifierValues = std::move(values);
  }
  // Members are built in this order: the runtime and its scope come before the unit objects, and
  // the four fakes before the manager, which reaches them through the pointers in context.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  UnitObjects objects;
  FakeMatch match;
  RecordingRandom random;
  RecordingNetwork network;
  RecordingBuffs buffs;
  BoardContext context;
  UnitManager manager;
};

TEST(SlotBuffTypes, ByModifier) {
  struct Case {
    int type;
    std::map<std::string, float> values;
    int expected;
  };
  // For type 1 the sign of speed_buff decides: above 0 gives 0, while 0 or less gives 1. For type
  // 19 the border is at 1.0, with 0.9 still giving 8. A modifier without buff tiles gives -1.
  const Case cases[] = {{-1, {}, -1},
                        {1, {{"speed_buff", 20}}, 0},
                        {1, {{"speed_buff", 0}}, 1},
                        {1, {{"speed_buff", -5}}, 1},
                        {19, {{"damage_buff", 0.9f}}, 8},
                        {19, {{"damage_buff", 1.0f}}, 2},
                        {10, {}, 4},
                        {27, {}, 9},
                        {28, {}, 11},
                        {3, {}, -1}};
  for (const Case& c : cases) {
    ArenaModifierState m;
    m.type = c.type;
    m.modifierValues = c.values;
    EXPECT_EQ(UnitManager::GetBuffType(m), c.expected) << c.type;
  }
}

TEST_F(SlotBuffTest, CornersAndTileCountCap) {
  Modifier(10, {{"tile_count", 2}});
  manager.InitializeRandomBuffSlots();
  // Type 10 takes the four corners despite a tile_count of 2. Type 24 below does follow its
  // tile_count, capped from 20 to the 15 slots.
  EXPECT_EQ(manager.GetBuffedSlotIndexes(), (std::vector<int>{0, 2, 12, 14}));
  manager.RemoveRandomBuffSlots(match.modifier);
  Modifier(24, {{"tile_count", 20}});
  manager.InitializeRandomBuffSlots();
  EXPECT_EQ(manager.BuffedTiles().size(), 15u);
}

TEST_F(SlotBuffTest, SpeedTileBuffsStandingAndArrivingUnitsOnce) {
  // Equal draws keep slot order: the tile goes to (0,0).
  Unit& standing = Put(0, 0);
  Modifier(1, {{"speed_buff", 20}, {"tile_count", 1}});
  manager.InitializeRandomBuffSlots();
  GridSlot& tile = manager.board().GetGridSlot(standing);
  ASSERT_TRUE(tile.isSpeedBuffTile);
  EXPECT_FLOAT_EQ(buffs.speed[&standing], 20);
  manager.ProcessOnSummonGridBuffs(standing);  // re-checked in place: no second record
  EXPECT_FLOAT_EQ(buffs.speed[&standing], 20);

  // Destroying the unit takes nothing off the sum, so the old 20 and the arriving unit's 20 make
  // 40. Removing the tile then takes off one record and leaves 20.
  manager.DestroyUnit(standing);
  Unit& arriving = Put(0, 0);
  manager.ProcessOnSummonGridBuffs(arriving);
  // The fake keeps the old sum per object: one more record went on.
  EXPECT_FLOAT_EQ(buffs.speed[&arriving], 40);
  manager.RemoveRandomBuffSlots(match.modifier);
  EXPECT_FALSE(tile.isSpeedBuffTile);
  EXPECT_FLOAT_EQ(buffs.speed[&arriving], 20);
}

TEST_F(SlotBuffTest, ArcAngelSlotKeepsItsFlagsWhenTheModifierLeaves) {
  Unit& u = Put(0, 0);
  GridSlot& slot = manager.board().GetGridSlot(u);
  manager.ArcAngelRandomBuffSlot(buffs.MakeDamageBuff(5), buffs.MakeSpeedBuff(30));
  ASSERT_TRUE(slot.isSpeedBuffTile && slot.isDamageBuffTile) << "the arc angel took another slot";
  // The modifier's random tile lands on the arc angel's slot as well.
  Modifier(1, {{"speed_buff", 10}, {"tile_count", 1}});
  manager.InitializeRandomBuffSlots();
  // The modifier's 10 and the arc angel's 30 and 5 add up to 45 on one slot. Removing the modifier
  // must take off the 10 alone and leave the shared speed flag up, because the arc angel's buff
  // still stands there.
  EXPECT_FLOAT_EQ(buffs.speed[&u], 10 + 30 + 5);
  manager.RemoveRandomBuffSlots(match.modifier);
  EXPECT_TRUE(slot.isSpeedBuffTile);
  EXPECT_TRUE(slot.isDamageBuffTile);
  EXPECT_TRUE(slot.SpeedBuff);
  EXPECT_FLOAT_EQ(buffs.speed[&u], 30 + 5);  // the modifier's speed still leaves
  // No slot without speed and damage flags left: the arc angel buffs nothing.
  for (GridSlot* s : manager.board().AllSlots()) s->isSpeedBuffTile = true;
  // The speed flag alone is enough to rule a slot out, so the call below finds no candidate and
  // the list must keep this length.
  const size_t before = manager.board().GetBuffedSlots().size();
  manager.ArcAngelRandomBuffSlot(nullptr, nullptr);
  EXPECT_EQ(manager.board().GetBuffedSlots().size(), before);
}

}  // namespace
}  // namespace battle::units
