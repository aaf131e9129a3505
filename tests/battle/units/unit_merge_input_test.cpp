/*
 * Feeds touch phases to a UnitMerge through a fake port and checks which touches select a unit,
 * which drops request a merge and when a tooltip opens. Each test first sets the pointers that the
 * fake's raycasts return, then runs frames and reads back the recorded requests. The units
 * themselves are real ones from the board fixture. The last test covers UnitMergeUI by itself.
 */
#include "battle/units/unit_merge_input.h"

#include <gtest/gtest.h>

#include "battle/units/unit.h"
#include "tests/support/units/board_fixture.h"

namespace battle::units {
namespace {

using namespace battle::units::testing;

// Rays answer from two fixed lists; merge requests are recorded.
class FakeInput : public MergeInputPort {
 public:
  // The mask alone tells the two camera rays apart; the screen position is ignored, so frames can
  // pass an empty vector.
  Unit* RaycastFromCamera(platform::Vector2, int mask) override { return mask == USER_LAYER_MASK ? touched : opponent; }
  Unit* RaycastDown(platform::Vector3, int) override { return below; }
  // Nothing is merged here: both units stay on the board with whatever flags UnitMerge left on
  // them.
  void MergeUnits(Unit& d, Unit& t, int) override { merges.push_back({&d, &t}); }
  bool IsPlaying() const override { return playing; }
  bool IsFirstTutorialMatch() const override { return firstTutorial; }
  Unit* FirstTutorialUnit() const override { return tutorialFirst; }
  void OpenUnitTooltip(Unit& u, int level) override { tooltips.push_back(level); }
  int OpponentUnitLevel(int) const override { return 4; }

  Unit* touched = nullptr;
  Unit* opponent = nullptr;
  Unit* below = nullptr;
  Unit* tutorialFirst = nullptr;
  bool playing = true;
  bool firstTutorial = false;
  std::vector<std::pair<Unit*, Unit*>> merges;
  std::vector<int> tooltips;
};

class UnitMergeTest : public BoardTest {
 protected:
  UnitMergeTest() : input(), merge(input) {}
  // All three phases use the same position, so input.below alone decides what the unit is dropped
  // on.
  void DragAndDrop() {
    merge.Frame(TouchPhase::Began, {});
    merge.Frame(TouchPhase::Held, {});
    merge.Frame(TouchPhase::Ended, {});
  }
  // Must stay declared before merge, whose constructor takes it: members are constructed in
  // declaration order.
  FakeInput input;
  UnitMerge merge;
};

TEST_F(UnitMergeTest, DropRules) {
  Unit& a = Place(0, 0, 1, 2);
  Unit& same = Place(1, 0, 1, 2);
  Unit& other = Place(2, 0, 2, 2);
  Advance(0.2);
  struct Case {
    Unit* below;
    bool merges;
  };
  // The drops are on nothing, on another kind, on the dragged unit itself, and on a unit of equal
  // kind and level.
  const Case cases[] = {{nullptr, false}, {&other, false}, {&a, false}, {&same, true}};
  for (const Case& c : cases) {
    input.merges.clear();
    // A merge request leaves both flags false, so each case starts by setting them again and the
    // rows can stand in any order.
    a.CanBeMerged = same.CanBeMerged = true;
    input.touched = &a;
    input.below = c.below;
    DragAndDrop();
    EXPECT_FALSE(merge.isUnitSelected());
    EXPECT_EQ(input.merges.size(), c.merges ? 1u : 0u);
    // A requested merge keeps both units out of reach until it is handled.
    EXPECT_EQ(a.CanBeMerged, !c.merges);
    EXPECT_EQ(same.CanBeMerged, !c.merges);
    EXPECT_EQ(merge.visualsPosition(), a.WorldPosition());
  }
}

TEST_F(UnitMergeTest, PausedOrBusyUnitsCannotBeDraggedAndADragIsCancelled) {
  Unit& a = Place(0, 0, 1, 2);
  Unit& same = Place(1, 0, 1, 2);
  Advance(0.2);
  input.touched = &a;
  input.below = &same;
  a.CanBeMerged = false;
  merge.Frame(TouchPhase::Began, {});
  EXPECT_FALSE(merge.isUnitSelected());
  a.CanBeMerged = true;
  merge.Frame(TouchPhase::Began, {});
  ASSERT_TRUE(merge.isUnitSelected());
  a.SetFreeze(true);  // frozen by the server mid-drag
  merge.Frame(TouchPhase::Held, {});
  EXPECT_FALSE(merge.isUnitSelected());
  EXPECT_TRUE(a.CanBeMerged);
  // The partner still lies below, so only the cancelled selection keeps this release from
  // requesting a merge.
  merge.Frame(TouchPhase::Ended, {});
  EXPECT_TRUE(input.merges.empty());
}

TEST_F(UnitMergeTest, FirstTutorialMatchTakesOnlyItsFirstListedUnit) {
  Unit& a = Place(0, 0, 1, 1);
  Unit& b = Place(1, 0, 1, 1);
  Advance(0.2);
  input.firstTutorial = true;
  input.tutorialFirst = &b;
  input.touched = &a;
  merge.Frame(TouchPhase::Began, {});
  EXPECT_FALSE(merge.isUnitSelected());
  input.touched = &b;
  merge.Frame(TouchPhase::Began, {});
  EXPECT_TRUE(merge.isUnitSelected());
  input.tutorialFirst = nullptr;
  // Drops the selection of b first; otherwise the last check could see the old one.
  merge.ClearAllDragEnd();
  merge.Frame(TouchPhase::Began, {});
  EXPECT_FALSE(merge.isUnitSelected());
}

TEST_F(UnitMergeTest, OpponentTouchOpensTheTooltipOnlyWhilePlaying) {
  Unit& theirs = Place(3, 0, 7, 3);
  Advance(0.2);
  input.opponent = &theirs;
  merge.Frame(TouchPhase::Began, {});
  // The 4 is the fake's OpponentUnitLevel, not the unit's own merge level of 3.
  EXPECT_EQ(input.tooltips, std::vector<int>{4});
  EXPECT_FALSE(merge.isUnitSelected());
  input.playing = false;
  merge.Frame(TouchPhase::Began, {});
  EXPECT_EQ(input.tooltips.size(), 1u);
}

TEST(UnitMergeUI, MarksAndRowPosition) {
  UnitMergeUI ui;
  // There are six marks, so level 9 lights them all.
  ui.UpdateMergeLevel(9);
  EXPECT_EQ(ui.shownMarks(), (std::array<bool, 6>{true, true, true, true, true, true}));
  EXPECT_FLOAT_EQ(ui.rowX(), -0.0098f);
  ui.UpdateMergeLevel(0);
  EXPECT_EQ(ui.shownMarks(), (std::array<bool, 6>{}));
  EXPECT_FLOAT_EQ(ui.rowX(), 0.5f);
  ui.UpdateMergeLevel(3);
  EXPECT_FLOAT_EQ(ui.rowX(), 0.27f);
}

}  // namespace
}  // namespace battle::units
