// The boss spells' work on a board: who is picked from which stream, and
// what the board and its records look like afterwards.
#include <gtest/gtest.h>

#include "battle/units/unit_manager.h"
#include "tests/support/units/manager_fixture.h"

namespace battle::units {
namespace {

using core::UnitName;
using namespace battle::units::testing;
constexpr int kArcher = K(UnitName::ARCHER), kBolt = K(UnitName::BOLT), kCobra = K(UnitName::COBRA);

// Runs each spell against a manager with a fixed five-card deck. The card order matters: card 0 is
// the Archer and card 1 the Cobra, and tests rely on that when they script a kind draw or upgrade
// a card.
class BossSpellsTest : public ManagerTest {
 protected:
  BossSpellsTest() {
    SetDeck(DeckOfKinds({kArcher, kCobra, kBolt, K(UnitName::ICE), K(UnitName::FIRE_DRAGON)}));
  }
  // Fills slots 0 to count - 1 with Archers at levels cycling from 1 to 5. The board has 15 slots,
  // so count must not exceed 15.
  void Fill(int count) {
    for (int s = 0; s < count; ++s) Place(s / 3, s % 3, kArcher, 1 + s % 5);
  }
  int Sleeping() {
    int n = 0;
    for (Unit* u : manager.board().ActiveUnits()) n += u->IsSleeping ? 1 : 0;
    return n;
  }
};

// The spell works in two steps: the call wakes everyone at once, and half the units, rounded down,
// fall asleep within the next 0.3 s. Fifteen units give 7 sleepers, and nine give 4 even though
// three slept before.
TEST_F(BossSpellsTest, SleepingBeautyWakesTheBoardThenSleepsHalfOfIt) {
  struct Case {
    int units, alreadyAsleep, expectedAsleep;
  };
  for (const Case c : {Case{1, 0, 0}, Case{15, 0, 7}, Case{9, 3, 4}}) {
    SCOPED_TRACE(c.units);
    // The cases share one manager, so the previous units must go first. The loop covers all unit
    // objects rather than the active list, which shrinks as units leave.
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
    Fill(c.units);
    for (int s = 0; s < c.alreadyAsleep; ++s) At(s / 3, s % 3).SetUnitSleeping(true, false);
    // The stream's count runs on from case to case, so each case compares the difference.
    const int drawsBefore = random.CountOf("target");
    manager.SleepHalfBoardUntilRoundEnd();
    EXPECT_EQ(Sleeping(), 0) << "the board is woken first";
    Advance(0.3);
    EXPECT_EQ(Sleeping(), c.expectedAsleep);
    EXPECT_EQ(random.CountOf("target") - drawsBefore, c.expectedAsleep);
    for (Unit* u : manager.board().ActiveUnits()) EXPECT_EQ(u->isSleptByBoss, u->IsSleeping);
    manager.WakeUnits();
    EXPECT_EQ(Sleeping(), 0);
  }
}

TEST_F(BossSpellsTest, SleepingBeautyMarksAShieldedPickWithoutSleepingIt) {
  Unit& shielded = Place(0, 0, kArcher);
  Place(0, 1, kArcher);
  shielded.isPeacemakerShieldActive = true;
  // Half of two units is one pick, and draw 0 falls on slot 0. The shield prevents the sleep, yet
  // the boss's mark is set, so isSleptByBoss alone does not prove that a unit is asleep.
  random.Script("target", {0});
  manager.SleepHalfBoardUntilRoundEnd();
  Advance(0.3);
  EXPECT_FALSE(shielded.IsSleeping);
  EXPECT_FALSE(shielded.isPeacemakerShieldActive) << "the pick used the shield up";
  EXPECT_TRUE(shielded.isSleptByBoss);
}

TEST_F(BossSpellsTest, SumoMergesSameKindPairsInSlotOrderAndDrawsNothingForThePairs) {
  // Slots 0 to 4 hold Archer, Bolt, Archer, Bolt, Archer at level 2. Slot 0 pairs with 2 and slot
  // 1 with 3, which leaves slot 4 without a partner.
  Place(0, 0, kArcher, 2);
  Place(0, 1, kBolt, 2);
  Place(0, 2, kArcher, 2);
  Place(1, 0, kBolt, 2);
  Place(1, 1, kArcher, 2);
  Place(1, 2, kCobra, 6);
  Place(2, 0, kCobra, 6);
  random.Script("newUnit", {0, 0});
  manager.ForceMergeSummon();
  // Each pair's earlier unit goes onto its later one; the third Archer and
  // the level-6 Cobras stay.
  EXPECT_EQ(At(0, 0).IsEmptyUnit(), true);
  EXPECT_EQ(At(0, 1).IsEmptyUnit(), true);
  EXPECT_EQ(At(0, 2).MergeLevel(), 3);
  EXPECT_EQ(At(1, 0).MergeLevel(), 3);
  EXPECT_EQ(At(1, 1).MergeLevel(), 2);
  EXPECT_EQ(At(1, 2).MergeLevel(), 6);
  EXPECT_EQ(random.CountOf("newUnit"), 2) << "one kind draw per merge result";
}

TEST_F(BossSpellsTest, ExecutionerDestroysWhateverStandsInTheAimedSlotAtTheEnd) {
  Unit& low = Place(0, 0, kArcher, 2);
  Unit& high = Place(2, 1, kBolt, 4);
  Place(3, 1, kBolt, 4);
  // The keys go to the two level-4 units in slot order, 9 to (2, 1) and 3 to (3, 1). The level-2
  // unit takes no key.
  random.Script("unitSpots", {9, 3});
  auto slot = manager.DestroyRandomHighestMergeLevelUnit(3.0f);
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(*slot, (std::array<int, 2>{3, 1})) << "the lowest key among the level-4 units";
  EXPECT_TRUE(At(3, 1).isTargeted);
  // The victim leaves; another unit takes the slot.
  Unit& victim = At(3, 1);
  // The reference follows the unit object, not the slot. The victim moves to (4, 1), then the low
  // unit goes from (0, 0) into the emptied (3, 1). The spell strikes by position, so the low unit
  // is destroyed, while the mark still has to come off the victim wherever it stands.
  manager.board().SwitchUnitPositions(*manager.board().GetGridSlot(3, 1), *manager.board().GetGridSlot(4, 1),
                                      false, true);
  manager.board().SwitchUnitPositions(*manager.board().GetGridSlot(3, 1), *manager.board().GetGridSlot(0, 0),
                                      true, false);
  Advance(3.1);
  EXPECT_TRUE(low.IsEmptyUnit()) << "the unit that moved into the slot is executed";
  EXPECT_FALSE(victim.IsEmptyUnit());
  EXPECT_FALSE(victim.isTargeted);
  EXPECT_FALSE(high.IsEmptyUnit());
}

TEST_F(BossSpellsTest, ExecutionerCancelledOrOnAnEmptyBoardDestroysNothing) {
  EXPECT_FALSE(manager.DestroyRandomHighestMergeLevelUnit(3.0f).has_value());
  Unit& only = Place(1, 1, kArcher, 3);
  ASSERT_TRUE(manager.DestroyRandomHighestMergeLevelUnit(3.0f).has_value());
  // Stopping play before the 3 s are over cancels the strike, but the mark must be cleared all the
  // same.
  manager.SetIsPlaying(false);  // play stops
  Advance(3.5);
  EXPECT_FALSE(only.IsEmptyUnit());
  EXPECT_FALSE(only.isTargeted);
}

TEST_F(BossSpellsTest, SwitchWitchHacksATargetStreamPickAndWritesItsRecord) {
  Place(0, 0, kArcher);
  Unit& hackedFully = Place(0, 1, kArcher);
  Unit& partly = Place(0, 2, kArcher);
  // A hacked unit with a partial value of 0 is fully hacked and no longer a candidate. The value
  // 40 below makes a partial hack, which can still be completed.
  hackedFully.SetHacked(true, 0, false, true, 0);
  partly.SetHacked(true, 40, false, true, 0);
  random.Script("target", {1});  // candidates: (0,0) and the partly hacked (0,2)
  manager.HackRandomUnit();
  EXPECT_TRUE(partly.IsHacked);
  EXPECT_EQ(partly.partialHackValue, 0) << "a full hack";
  EXPECT_EQ(network.Count("hacked 2 0 0"), 1);
}

TEST_F(BossSpellsTest, PuppeteerSwitchKeepsAShieldedUnitInPlaceAndBreaksItsShield) {
  Unit& shielded = Place(0, 0, kArcher, 1);
  Unit& a = Place(0, 1, kBolt, 2);
  Unit& b = Place(0, 2, kCobra, 3);
  shielded.isPeacemakerShieldActive = true;
  // One key per unshielded slot (14): slot 2 gets the lowest key, slot 1 the next.
  std::vector<int> keys(14, 100);
  // The key at index i belongs to slot i + 1, because the shielded slot 0 draws none. Empty slots
  // do take a key, which makes 14 for two movable units.
  keys[1] = 0;  // slot 2
  keys[0] = 1;  // slot 1
  random.Script("unitSpots", keys);
  manager.PuppeteerBossSpell(1);
  EXPECT_EQ(&At(0, 0), &shielded);
  EXPECT_FALSE(shielded.isPeacemakerShieldActive);
  // The first mover (slot 1) trades with the first destination (slot 2);
  // the second mover now stands in slot 1, already switched, and stays.
  EXPECT_EQ(&At(0, 2), &a);
  EXPECT_EQ(&At(0, 1), &b);
  EXPECT_EQ(network.Count("processSpecial"), 1);
  EXPECT_GE(network.Count("bossSwitch"), 1);
}

TEST_F(BossSpellsTest, PuppeteerReductionLowersEveryRaisedSlotOnceAndAlwaysTellsTheClients) {
  // Arguments 2 and 0 both lead to the reduction in this test, while 1 led to the switch in the
  // test above.
  manager.PuppeteerBossSpell(2);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(manager.ReturnUpgradeLevel(s), 1);
  EXPECT_EQ(network.Count("reduce"), 1) << "sent even when nothing could be lowered";
  Unit& cobra = Place(1, 1, kCobra, 2);
  // Levels start at 1, so card 1 rises to 3 and card 3 to 2. The reduction brings them to 2 and 1,
  // and card 0 stays at 1. The Cobra on the board is card 1 and follows it down to 2.
  manager.UpgradeUnit(1);
  manager.UpgradeUnit(1);
  manager.UpgradeUnit(3);
  manager.PuppeteerBossSpell(0);
  EXPECT_EQ(manager.ReturnUpgradeLevel(1), 2);
  EXPECT_EQ(manager.ReturnUpgradeLevel(3), 1);
  EXPECT_EQ(manager.ReturnUpgradeLevel(0), 1);
  EXPECT_EQ(cobra.PowerUpLevel(), 2);
}

TEST_F(BossSpellsTest, MagicianShufflesEveryUnshieldedUnitIntoAnotherKindOfItsLevel) {
  Unit& archer = Place(0, 0, kArcher, 3);
  Unit& shielded = Place(0, 1, kArcher, 2);
  shielded.isPeacemakerShieldActive = true;
  random.Script("newUnit", {0});  // the Archer's own card: moved on to the next
  manager.ShuffleUnits(false, -1, nullptr, false, 5);
  EXPECT_EQ(archer.Index(), kCobra);
  EXPECT_EQ(archer.MergeLevel(), 3);
  EXPECT_EQ(shielded.Index(), kArcher);
  EXPECT_FALSE(shielded.isPeacemakerShieldActive);
}

// A Baba Yaga's shuffle: each taken unit's look carries the co-op buff's
// duration; 2.5 s later a Black Widow's magnet is taken off the phones,
// and only then do the units change.
TEST_F(BossSpellsTest, ABabaYagaShuffleSendsItsBuffDurationAndTakesAWidowsMagnetAway) {
  const int kWidow = K(UnitName::BLACK_WIDOW);
  SetDeck(DeckOfKinds({kArcher, kCobra, kBolt, kWidow, K(UnitName::FIRE_DRAGON)}));
  Unit& widow = Place(0, 0, kWidow);
  Unit& archer = Place(0, 1, kArcher);
  // Emptied so that the exact comparison below sees the shuffle's entries alone.
  network.log.clear();
  manager.ShuffleUnits(true, -1, &archer, false, 0, 3.5f);
  // The entries carry the taken unit's slot, the duration and the slot of the unit passed in. That
  // archer, in slot 1, is taken as well.
  EXPECT_EQ(network.log, (std::vector<std::string>{"babaYaga 0 3.500000 from 1", "babaYaga 1 3.500000 from 1"}));
  // The checks at 2.4 s and 2.6 s lie on either side of the 2.5 s step, so they catch a change
  // that comes too early or too late.
  Advance(2.4);
  EXPECT_EQ(network.Count("disableMagnet"), 0);
  EXPECT_EQ(widow.Index(), kWidow);
  Advance(0.2);
  EXPECT_EQ(network.Count("disableMagnet"), 1);
  EXPECT_EQ(network.Count("disableMagnet 0"), 1);
  EXPECT_NE(widow.Index(), kWidow);
}

}  // namespace
}  // namespace battle::units
