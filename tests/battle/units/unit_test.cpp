/*
 * Tests the life of a Unit in a board slot: filling and emptying, the delay before it becomes
 * active, merge rules, level changes, and freeze, sleep and shield effects. Place fills a slot,
 * and NewUnit refills the same object in place, so one Unit passes through several kinds and
 * whatever it keeps between them matters. Advance moves the clock, which lets a test look shortly
 * before and after a delay ends. The board follows its units through their callbacks, and the free
 * slot count shows whether it was told.
 */
#include "battle/units/unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/units/board.h"
#include "platform/tween/tween.h"
#include "tests/support/units/board_fixture.h"

namespace battle::units {
namespace {

using core::UnitAction;
using core::UnitName;
using testing::BoardTest;
using testing::ModelOfKind;

using UnitTest = BoardTest;

TEST_F(UnitTest, NewUnitClampsTheLevelAndLevelZeroEmpties) {
  Unit& u = Place(0, 0, K(UnitName::ARCHER), 7);
  EXPECT_EQ(u.MergeLevel(), 6);
  // The third argument is the level. Zero empties the slot even though a valid model is passed,
  // and all 15 slots are free again.
  u.NewUnit(ModelOfKind(K(UnitName::COBRA)), 1, 0, 1, true, false, UnitAction::SUMMON);
  EXPECT_TRUE(u.IsEmptyUnit());
  EXPECT_EQ(u.MergeLevel(), 0);
  EXPECT_EQ(board.FreeSlotCount(), 15);
}

TEST_F(UnitTest, ActivationWaitsForTheAppearAnimation) {
  struct Case { UnitAction action; double activeAfter; } cases[] = {
      {UnitAction::MERGE, 0.3}, {UnitAction::SUMMON, 0.1}, {UnitAction::FORCE_MERGE, 0.0}};
  for (const auto& c : cases) {
    // The same slot is refilled in each round without being emptied, so NewUnit also has to make a
    // unit inactive that the previous round left active.
    Unit& u = *objects.units[0];
    u.NewUnit(ModelOfKind(K(UnitName::ARCHER)), 1, 2, 1, true, true, c.action);
    // A forced merge has no delay, so the unit must be active before any time passes.
    if (c.activeAfter == 0) {
      EXPECT_TRUE(u.IsActive());
      continue;
    }
    EXPECT_FALSE(u.IsActive());
    // Looks 0.04 s to either side of the expected moment: a merge is still inactive at 0.26 s and
    // active at 0.34 s, a summon at 0.06 s and 0.14 s.
    Advance(c.activeAfter - 0.04);
    EXPECT_FALSE(u.IsActive()) << static_cast<int>(c.action);
    Advance(0.08);
    EXPECT_TRUE(u.IsActive()) << static_cast<int>(c.action);
  }
}

TEST_F(UnitTest, BlackjackByMergeKeepsItsAttackPermission) {
  Unit& u = Place(0, 0, K(UnitName::BLACKJACK), 1);
  u.SetUnitCanAttack(false);
  u.NewUnit(ModelOfKind(K(UnitName::BLACKJACK)), 1, 2, 1, true, true, UnitAction::MERGE);
  // Longer than the 0.3 s a merge takes to activate, so a permission restored by the activation
  // itself would show up too.
  Advance(0.4);
  EXPECT_TRUE(u.IsActive());
  EXPECT_FALSE(u.CanAttack());
  // Another kind in the same slot gets its permission back, so the block doesn't pass from a
  // Blackjack to its successor.
  u.NewUnit(ModelOfKind(K(UnitName::ARCHER)), 1, 3, 1, true, true, UnitAction::MERGE);
  Advance(0.4);
  EXPECT_TRUE(u.CanAttack());
}

TEST_F(UnitTest, DeactivationTellsTheBoardBeforeEmptying) {
  Unit& u = Place(1, 1, K(UnitName::ARCHER), 3);
  std::vector<std::string> log;
  // The board's own handler is kept and called from the replacement; without that call the board
  // would not hear of the emptied slot.
  auto boardHandler = u.UnitDeactivated;
  u.UnitDeactivated = [&](Unit& self) {
    log.push_back("deactivated kind " + std::to_string(self.Index()));
    boardHandler(self);
  };
  u.OnMergeLevelChange = [&](int level) {
    log.push_back("level " + std::to_string(level) + " kind " + std::to_string(u.Index()));
  };
  u.DeactivateUnit(false);
  // The board's callback still sees the old kind, 1, while the level callback already sees -1. A
  // handler that needs to know which unit left must therefore use the first.
  EXPECT_THAT(log, ::testing::ElementsAre("deactivated kind 1", "level 0 kind -1"));
  EXPECT_EQ(board.FreeSlotCount(), 15);
}

TEST_F(UnitTest, MergePredicates) {
  // What the rows pin down: equal kind and level merge, but not at level 6. Mentor, Nurse and
  // Joker accept another kind at equal level, and a Joker also works as the target. At level 6 the
  // Nurse still merges while the Joker does not. A golden Chameleon ignores the level gap of 2 to
  // 5; a plain one does not.
  struct Case {
    int selfKind, selfLevel, targetKind, targetLevel;
    bool golden;
    bool any;
  } cases[] = {
      {K(UnitName::ARCHER), 3, K(UnitName::ARCHER), 3, false, true},
      {K(UnitName::ARCHER), 6, K(UnitName::ARCHER), 6, false, false},
      {K(UnitName::ARCHER), 3, K(UnitName::COBRA), 3, false, false},
      {K(UnitName::ARCHER), 3, K(UnitName::ARCHER), 2, false, false},
      {K(UnitName::MENTOR), 2, K(UnitName::COBRA), 2, false, true},
      {K(UnitName::NURSE), 6, K(UnitName::COBRA), 6, false, true},
      {K(UnitName::JOKER), 6, K(UnitName::COBRA), 6, false, false},
      {K(UnitName::COBRA), 2, K(UnitName::JOKER), 2, false, true},
      {K(UnitName::CHAMELEON), 2, K(UnitName::COBRA), 5, true, true},
      {K(UnitName::CHAMELEON), 2, K(UnitName::COBRA), 5, false, false},
      {K(UnitName::SWITCHERO), 4, K(UnitName::COBRA), 4, false, true},
      {K(UnitName::SWITCHERO), 4, K(UnitName::SWITCHERO), 4, false, true},
      // A transformer starts on cooldown.
      {K(UnitName::TRANSFORMER), 2, K(UnitName::COBRA), 2, false, false},
  };
  for (const auto& c : cases) {
    Unit& self = Place(0, 0, c.selfKind, c.selfLevel);
    Unit& target = Place(1, 0, c.targetKind, c.targetLevel);
    // Written in every round because the slot's object is reused and could still carry the flag
    // from an earlier row.
    self.isGolden = c.golden;
    EXPECT_EQ(self.IsMergeableAnyType(target), c.any)
        << c.selfKind << "/" << c.selfLevel << " on " << c.targetKind << "/" << c.targetLevel;
    self.DeactivateUnit(false);
    target.DeactivateUnit(false);
  }
  Unit& a = Place(0, 0, K(UnitName::ARCHER), 2);
  // Kind and level match trivially here, so identity has to be checked separately.
  EXPECT_FALSE(a.IsMergeableAnyType(a));
  EXPECT_FALSE(a.IsMergeableAnyType(*objects.units[5]));  // empty
  // The block on the moving unit wins over an otherwise valid pair of level 2 Archers.
  a.SwitcheroMoveBlocked = true;
  Unit& b = Place(2, 0, K(UnitName::ARCHER), 2);
  EXPECT_FALSE(a.IsMergeableAnyType(b));
}

TEST_F(UnitTest, LevelChangesRespectBoundsAndShields) {
  Unit& u = Place(0, 0, K(UnitName::ARCHER), 3);
  int calls = 0;
  auto count = [&](Unit&) { ++calls; };
  // An out-of-range level is refused, not clamped as NewUnit does: the level stays 3 and neither
  // callback runs.
  u.SetMergeLevelTo(7, count, count, false);
  EXPECT_EQ(u.MergeLevel(), 3);
  EXPECT_EQ(calls, 0);
  u.SetMergeLevelTo(5, count, count, false);
  EXPECT_EQ(u.MergeLevel(), 5);
  // One accepted change runs both callbacks once each.
  EXPECT_EQ(calls, 2);
  // Demotion can't empty a slot: level 0 is refused and the unit stays at 5.
  u.DemoteMergeLevelTo(0, count, count, false);
  EXPECT_EQ(u.MergeLevel(), 5);
  u.isPeacemakerShieldActive = true;
  u.DemoteMergeLevelTo(2, count, count, false);
  EXPECT_EQ(u.MergeLevel(), 5);
  EXPECT_FALSE(u.isPeacemakerShieldActive);  // the shield broke protecting it
  // With the shield spent, the same call now goes through.
  u.DemoteMergeLevelTo(2, count, count, false);
  EXPECT_EQ(u.MergeLevel(), 2);
}

TEST_F(UnitTest, FreezeAndProtection) {
  Unit& u = Place(0, 0, K(UnitName::ARCHER), 1);
  // Sleep pauses the animator before the freeze arrives, so ending the freeze must not resume it.
  u.IsSleeping = true;
  u.SetAnimatorPause(true);
  u.SetUnitFrozenServer(true, false);
  EXPECT_TRUE(u.freezeShown);
  u.SetUnitFrozenServer(false, false);
  EXPECT_FALSE(u.freezeShown);
  EXPECT_TRUE(u.IsAnimatorPaused);  // still asleep

  Unit& p = Place(1, 0, K(UnitName::PEACEMAKER), 1);
  p.isPeacemakerShieldActive = true;
  EXPECT_FALSE(p.HasProtection(false, true));
  // The shield absorbs this freeze and is used up by it, so the unit never becomes frozen.
  p.SetUnitFrozenServer(true, true);
  EXPECT_FALSE(p.IsFrozen);
  EXPECT_FALSE(p.isPeacemakerShieldActive);

  p.SetHacked(true, 0.5f, false, false, 0);
  EXPECT_TRUE(p.voodooEffectShown);
  EXPECT_FALSE(p.hackedEffectShown);
  EXPECT_TRUE(p.isJustTargeted);
  // The mark set by the hack wears off by itself within 3.1 s.
  Advance(3.1);
  EXPECT_FALSE(p.isJustTargeted);
}

// The timed effects' timers live in a part made when the first is set: a
// unit reads them as dead before, the kills of a kind change make nothing,
// and a slot emptied and filled again runs them from the same part.
TEST_F(UnitTest, TimedEffectsRunFromAPartMadeByTheFirst) {
  // Pointers to members let one loop drive all four effects: the method that starts it, its timer
  // inside the timers part, and the flag it holds on the unit.
  struct Case {
    const char* name;
    void (Unit::*start)(int);
    platform::tween::Tween Unit::Timers::*timer;
    bool Unit::*flag;
  };
  const Case cases[] = {
      {"snowball", &Unit::SnowballEffect, &Unit::Timers::snowBallStunTween, &Unit::IsFrozen},
      {"artillery", &Unit::ArtilleryStrikeEffect, &Unit::Timers::artilleryStrikeStunTween, &Unit::IsFrozen},
      {"heart", &Unit::ValentinesEffect, &Unit::Timers::valentinesStunTween, &Unit::IsSleeping},
      {"summon sleep", &Unit::UnitSummonSleepEffect, &Unit::Timers::unitSummonSleepTween, &Unit::IsSleeping},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case takes a new column, because a unit used before would already have its timers part
    // and fail the null check.
    Unit& u = Place(x++, 0, K(UnitName::ARCHER), 2);
    EXPECT_EQ(u.TimersIfMade(), nullptr);
    // Reading through timers() must not create the part either; the null check after the kills
    // covers this read as well.
    EXPECT_FALSE((u.timers().*c.timer).IsActive());
    u.KillTimer(true, false);
    u.KillSirenTween();
    EXPECT_EQ(u.TimersIfMade(), nullptr);
    // The second round runs on a refilled slot, where the part already exists.
    for (int round = 0; round < 2; ++round) {
      (u.*c.start)(2);
      ASSERT_NE(u.TimersIfMade(), nullptr);
      EXPECT_TRUE((u.timers().*c.timer).IsActive());
      EXPECT_TRUE(u.*c.flag);
      // The argument of 2 is the length in seconds, so both timer and flag must be cleared by 2.1
      // s.
      Advance(2.1);
      EXPECT_FALSE((u.timers().*c.timer).IsActive());
      EXPECT_FALSE(u.*c.flag);
      // The slot emptied and filled again.
      const int tower = u.TowerIndex();
      u.NewUnit(ModelOfKind(K(UnitName::ARCHER)), 1, 0, 1, true, false, UnitAction::SUMMON);
      ASSERT_TRUE(u.IsEmptyUnit());
      // Emptying the slot keeps the part, so the next effect needs no new one.
      EXPECT_NE(u.TimersIfMade(), nullptr);
      // x has already moved on, so x - 1 is this case's own column. Getting the same object back
      // keeps u valid for the next round.
      EXPECT_EQ(&Place(x - 1, 0, K(UnitName::ARCHER), 3), &u) << tower;
    }
  }
}

}  // namespace
}  // namespace battle::units
