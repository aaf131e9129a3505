/*
 * Checks how a unit's buff manager turns added and removed buffs into damage and speed
 * percentages, which read 100 with nothing applied. The fixture places one unit and tests feed its
 * manager small buffs built by shared helpers, each tagged with the user and tower that applied
 * it. Assertions then compare the totals with the manager's own bookkeeping: current buffs, the
 * lazily made held part, and the markers. Client role, timers and one-shot effects are covered
 * too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "platform/tween/runner.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using testing::AbilityWorld;

// The value is in percentage points added to the total, so 20 takes a reading of 100 to 120, and a
// negative value lowers it. The user and tower pair identifies the applier, which lets tests hold
// several buffs of one kind apart.
std::shared_ptr<DamageBuff> Damage(float value, int user, int tower) {
  DamageBuffData d{value, 1, 0, 3, 0, 3, 0, 3};
  auto b = std::make_shared<DamageBuff>(d);
  b->SetBuff(1, 1, 1);
  b->SetApplierId(user, tower);
  return b;
}
std::shared_ptr<SpeedBuff> Speed(float value, int user, int tower) {
  SpeedBuffData d{value, 1, 0, 3, 0, 3, 0, 3};
  auto b = std::make_shared<SpeedBuff>(d);
  b->SetBuff(1, 1, 1);
  b->SetApplierId(user, tower);
  return b;
}
// Wraps a damage buff in a T and sets the same applier on the wrapper as on the buff inside, so
// both carry one identity.
template <class T>
std::shared_ptr<T> Part(float value, int user, int tower) {
  auto b = std::make_shared<T>(Damage(value, user, tower));
  b->SetApplierId(user, tower);
  return b;
}

class ManagerTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order: the world must exist before the unit is placed in it,
  // and the unit must stand at (2, 1) before its manager is fetched from there.
  AbilityWorld world;
  units::Unit& unit = world.Place(2, 1, 0, 2);
  BuffsAndEffectsManager& m = world.Buffs(2, 1);
};

TEST_F(ManagerTest, EachChameleonBuffIsTakenBackByItsOwnApplier) {
  auto first = Part<ChameleonBuff>(20, 0, 3);
  auto second = Part<ChameleonBuff>(30, 1, 3);
  m.AddBuff(first);
  m.AddBuff(second);
  // Shares from different appliers add up: 100 + 20 + 30.
  EXPECT_FLOAT_EQ(m.DamageBuff(), 150);
  m.RemoveBuff(second);
  EXPECT_FLOAT_EQ(m.DamageBuff(), 120);
  // Taking back the later buff makes the slot point at the earlier one again, rather than leaving
  // it empty.
  EXPECT_EQ(m.Held().chameleonBuff, first);
  m.RemoveBuff(first);
  EXPECT_FLOAT_EQ(m.DamageBuff(), 100);
  EXPECT_FALSE(m.markers.chameleon);
  EXPECT_FLOAT_EQ(world.network.damage[unit.TowerIndex()], 100);
}

// The part holding the few kinds' buffs: read as empty before it is made,
// made by the first add, gone with the debuffs (a slot emptied), and made
// again, reading the same, when the slot is filled again.
TEST_F(ManagerTest, HeldBuffsAreMadeOnFirstAddAndGoWithTheDebuffs) {
  using Field = bool (*)(const BuffsAndEffectsManager::HeldBuffs&, const units::Buff*);
  struct Case {
    const char* name;
    std::function<std::shared_ptr<units::Buff>()> make;
    // A plain function pointer is enough because the checks below capture nothing.
    Field holds;
  };
  const Case cases[] = {
      {"chameleon", [] { return Part<ChameleonBuff>(20, 0, 3); },
       [](const auto& h, const units::Buff* b) { return h.chameleonBuff.get() == b && h.chameleonByApplier.size() == 1; }},
      {"mentor", [] { return Part<MentorBuff>(30, 1, 4); },
       [](const auto& h, const units::Buff* b) { return h.mentorBuff.get() == b && h.mentorByApplier.size() == 1; }},
      {"voodoo", [] {
         auto v = std::make_shared<VoodooWitchCoOpBuff>(25);
         v->SetBuff(1, 1, 1);
         v->SetApplierId(1, 5);
         return std::shared_ptr<units::Buff>(v);
       },
       [](const auto& h, const units::Buff* b) { return h.VoodooWitchCoOpBuff.get() == b; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buff = c.make();
    // The cast is unchecked, so a kind added to the table must derive from DamagePartBuff.
    const float share = static_cast<const DamagePartBuff&>(*buff).Percentage();
    ASSERT_GT(share, 0);
    // Not made: reads as empty, and a removal neither makes it nor moves a value.
    EXPECT_EQ(m.HeldIfMade(), nullptr);
    EXPECT_FALSE(c.holds(m.Held(), buff.get()));
    m.RemoveBuff(buff);
    m.EraseMentorBuff();
    EXPECT_EQ(m.HeldIfMade(), nullptr);
    EXPECT_FLOAT_EQ(m.DamageBuff(), 100);
    // The second round adds the same buff object again, showing that clearing leaves neither the
    // buff nor the manager in a state that blocks a refill.
    for (int round = 0; round < 2; ++round) {
      m.AddBuff(buff);
      ASSERT_NE(m.HeldIfMade(), nullptr);
      EXPECT_TRUE(c.holds(m.Held(), buff.get()));
      EXPECT_FLOAT_EQ(m.DamageBuff(), 100 + share);
      m.RemoveDebuffs();
      EXPECT_EQ(m.HeldIfMade(), nullptr);
      EXPECT_FALSE(c.holds(m.Held(), buff.get()));
      EXPECT_TRUE(m.currentBuffs.empty());
      // For these kinds the share leaves together with the buff, unlike the siren and totem buffs
      // further down, whose percentages stay until they are reset.
      EXPECT_FLOAT_EQ(m.DamageBuff(), 100);
    }
  }
}

TEST_F(ManagerTest, NewNurseBuffReplacesTheOldShare) {
  auto nurse = [](float v, int tower) {
    auto n = std::make_shared<NurseBuff>(NurseBuffData{}, Damage(v, 0, tower), Speed(v, 0, tower));
    n->SetApplierId(0, tower);
    n->isBoth = true;
    return n;
  };
  m.AddBuff(nurse(10, 4));
  m.AddBuff(nurse(25, 5));
  // The appliers differ (towers 4 and 5), yet the shares don't stack: 100 + 25, not 100 + 10 + 25.
  EXPECT_FLOAT_EQ(m.DamageBuff(), 125);
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 125);
  EXPECT_EQ(m.currentBuffs.size(), 1u);
}

TEST_F(ManagerTest, ClockSlowsOnlyUpToItsMergeLevelAndNotThroughProtection) {
  auto clock = [](int mergeLevel, int tower) {
    auto c = std::make_shared<ClockBuff>(Speed(-30, 0, tower));
    c->SetApplierId(0, tower);
    c->SetMergeLevel(mergeLevel);
    return c;
  };
  auto weak = clock(1, 4);  // below the unit's merge level 2
  m.AddBuff(weak);
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 100);
  // A clock too weak to slow the unit still counts as present, so this flag says nothing about the
  // speed.
  EXPECT_TRUE(m.HasClockDebuff());

  auto shield = std::make_shared<ProtectionBuff>();
  shield->SetApplierId(0, 5);
  m.AddBuff(shield);
  unit.SetProtectionBuff(true);
  auto strong = clock(3, 6);
  m.AddBuff(strong);
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 100);
  // The unit's flag is lowered before the shield is removed, so the unit already reads as
  // unprotected when the removal lets the clocks in.
  unit.SetProtectionBuff(false);
  m.RemoveBuff(shield);  // the protection leaves: present clocks apply
  // Only the level 3 clock counts: 100 - 30 = 70. The level 1 clock is still below the unit's
  // level, otherwise this would read 40.
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 70);
}

TEST_F(ManagerTest, SpeedHasAFloorAndDamageHasNone) {
  AddBuff(unit, Speed(-250, 0, 4));
  AddBuff(unit, Damage(-250, 0, 5));
  // 100 - 250 would be -150, which speed clamps to 0 while damage keeps it.
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 0);
  EXPECT_FLOAT_EQ(m.ModifiedSpeedBuff(), 0);
  EXPECT_FLOAT_EQ(m.DamageBuff(), -150);
  m.SetFactionSpeedBuff(-20);
  EXPECT_FLOAT_EQ(m.FactionSpeedBuff(), 0);
}

TEST_F(ManagerTest, ClientsStoreOnlyWhatTheServerSends) {
  world.context.role = {false, true};
  // In this role the ordinary setter leaves the value alone; only the client setter below changes
  // it.
  m.SetDamageBuff(300);
  EXPECT_FLOAT_EQ(m.DamageBuff(), 100);
  m.ClientSetDamageBuff(140);
  EXPECT_FLOAT_EQ(m.DamageBuff(), 140);
}

TEST_F(ManagerTest, RemovingDebuffsStopsTheSirenTimerBeforeItsEnd) {
  // The hero's pair on this unit and the timer whose end takes them off.
  m.EditHeld().sirenDamageBuff = Damage(20, 0, 16);
  m.EditHeld().sirenSpeedBuff = Speed(30, 0, 16);
  AddBuff(unit, m.Held().sirenDamageBuff);
  AddBuff(unit, m.Held().sirenSpeedBuff);
  auto totem = Speed(10, 0, 9);
  // Totem buffs are keyed by applier, and the manager gets the buff separately, so clearing has to
  // empty both places.
  m.EditHeld().totemSpeedBuffs[totem->ApplierID()] = totem;
  m.AddBuff(totem);
  int ended = 0;
  unit.sirenEffectShown = true;
  unit.EditTimers().sirenTween = platform::tween::TweenRunner::Current().DelayedCall(2, [&] { ++ended; });
  m.RemoveDebuffs();
  // Three seconds pass the timer's two-second delay, so a timer left running would have raised the
  // count.
  world.Step(3);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(unit.timers().sirenTween.IsActive());
  EXPECT_FALSE(unit.sirenEffectShown);
  EXPECT_TRUE(m.currentBuffs.empty());
  EXPECT_FALSE(m.Held().sirenDamageBuff || m.Held().sirenSpeedBuff);
  EXPECT_TRUE(m.Held().totemSpeedBuffs.empty());
  EXPECT_EQ(m.HeldIfMade(), nullptr);
  // The percentages are the caller's to reset.
  EXPECT_FLOAT_EQ(m.DamageBuff(), 120);
  // Until this call the damage still holds the siren's 20 points, though its buff is gone from the
  // list.
  m.ResetDamageAndSpeedValues();
  EXPECT_FLOAT_EQ(m.SpeedBuff(), 100);
}

TEST_F(ManagerTest, OneShotEffectsSwapAndHideTheirMarker) {
  auto kill = std::make_shared<InstaKillEffect>(OneValueData{});
  kill->SetApplierId(0, 7);
  m.AddEffect(kill);
  EXPECT_TRUE(m.markers.oneShot);
  // The removed effects are handed back to the caller, and the marker goes out in the same call.
  auto taken = m.RemoveSwapEffects();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(m.currentEffects.empty());
  EXPECT_FALSE(m.markers.oneShot);
}

}  // namespace
}  // namespace battle::abilities
