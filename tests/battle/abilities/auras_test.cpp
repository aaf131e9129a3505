/*
 * Places units on a small board, applies an aura from one of them and reads the buffs that the
 * other cells then hold. Damage and speed read 100 when nothing is applied, and a percentage buff
 * adds to that. Removal goes through the same aura with the same buff object, whose applier id
 * ties a held buff to its source.
 */
#include <gtest/gtest.h>

#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs.h"
#include "tests/support/abilities/ability_doubles.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::AbilityWorld;
constexpr int CYBORC = static_cast<int>(UnitName::CYBORC);
constexpr int TOTEM = static_cast<int>(UnitName::TOTEM);

// Both parts are percentages of the base 100, so a unit given them reads 120 damage and 110 speed.
// The id is set on the finished composite, which passes it on to both parts.
std::shared_ptr<DamageAndSpeedBuff> RowColumnBuff(int user, int tower) {
  auto d = std::make_shared<DamageBuff>(DamageBuffData{20, 1, 0, 3, 0, 3, 0, 3});
  auto s = std::make_shared<SpeedBuff>(SpeedBuffData{10, 1, 0, 3, 0, 3, 0, 3});
  auto b = std::make_shared<DamageAndSpeedBuff>(d, s);
  b->SetBuff(1, 1, 1);
  b->SetApplierId(user, tower);
  return b;
}

units::Unit& PlaceCyborc(AbilityWorld& w, int x, int y) {
  auto& u = w.Place(x, y, CYBORC);
  u.EditModel().aura = std::make_shared<CyborcAura>();
  u.EditModel().buff = RowColumnBuff(0, u.TowerIndex());
  return u;
}

// Both neighbours touch the totem, and targeting alone separates them: (1, 0) has None and stays
// at 100, (2, 1) has First and reads 100 + 25 = 125.
TEST(Auras, TotemGivesNoSpeedToANeighbourWithoutTargeting) {
  AbilityWorld w;
  auto& totem = w.Place(1, 1, TOTEM, 1, core::Targeting::None);
  w.Place(1, 0, 0, 1, core::Targeting::None);
  w.Place(2, 1, 0, 1, core::Targeting::First);
  auto speed = std::make_shared<SpeedBuff>(SpeedBuffData{25, 1, 0, 3, 0, 3, 0, 3});
  speed->SetBuff(1, 1, 1);
  speed->SetApplierId(0, totem.TowerIndex());
  AdjacentAura aura;
  aura.ApplyAura(totem, *w.board, {nullptr, speed});
  EXPECT_FLOAT_EQ(w.Buffs(1, 0).SpeedBuff(), 100);
  EXPECT_TRUE(w.Buffs(1, 0).Held().totemSpeedBuffs.empty());
  EXPECT_FLOAT_EQ(w.Buffs(2, 1).SpeedBuff(), 125);
  EXPECT_EQ(w.Buffs(2, 1).Held().totemSpeedBuffs.size(), 1u);
  aura.RemoveAura(totem, *w.board, {nullptr, speed});
  EXPECT_FLOAT_EQ(w.Buffs(2, 1).SpeedBuff(), 100);
  EXPECT_TRUE(w.Buffs(2, 1).Held().totemSpeedBuffs.empty());
}

TEST(Auras, FullCyborcRowGivesEachTheDamagePartOnce) {
  AbilityWorld w;
  for (int x = 0; x < 5; ++x) PlaceCyborc(w, x, 0);
  auto& first = w.At(0, 0);
  auto& aura = *first.model.aura;
  aura.ApplyAura(first, *w.board, {nullptr, first.model.buff});
  // The repeat comes from the same applier, so it must not stack: damage stays at 120 instead of
  // growing by another 20.
  aura.ApplyAura(first, *w.board, {nullptr, first.model.buff});
  for (int x = 0; x < 5; ++x) {
    EXPECT_FLOAT_EQ(w.Buffs(x, 0).DamageBuff(), 120) << x;
    EXPECT_FLOAT_EQ(w.Buffs(x, 0).SpeedBuff(), 100) << x;  // no full column
  }
  aura.RemoveAura(first, *w.board, {nullptr, first.model.buff});
  // One removal is enough after two applications.
  for (int x = 0; x < 5; ++x) EXPECT_FLOAT_EQ(w.Buffs(x, 0).DamageBuff(), 100) << x;
}

TEST(Auras, IncompleteRowGivesNothingButAFullColumnDoes) {
  AbilityWorld w;
  for (int x = 0; x < 4; ++x) PlaceCyborc(w, x, 0);  // (4, 0) stays free
  PlaceCyborc(w, 0, 1);
  PlaceCyborc(w, 0, 2);
  auto& corner = w.At(0, 0);
  corner.model.aura->ApplyAura(corner, *w.board, {nullptr, corner.model.buff});
  EXPECT_FLOAT_EQ(w.Buffs(1, 0).DamageBuff(), 100);
  // Cells (0, 0) to (0, 2) fill the column of three, which earns the speed part: 100 + 10.
  for (int y = 0; y < 3; ++y) EXPECT_FLOAT_EQ(w.Buffs(0, y).SpeedBuff(), 110) << y;
}

TEST(Auras, BoardWideAndProtectorNeedAUnitOnTheBoard) {
  AbilityWorld w;
  auto& chariot = w.At(2, 1);  // not placed: the board is empty
  auto both = RowColumnBuff(0, chariot.TowerIndex());
  BoardWideAura wide;
  wide.ApplyAura(chariot, *w.board, {nullptr, both});
  ProtectorAura protector;
  protector.ApplyAura(chariot, *w.board, {nullptr, std::make_shared<ProtectionBuff>()});
  // Walks the 5 by 3 board: i / 3 is x and i % 3 is y, so 14 is (4, 2).
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(w.Buffs(i / 3, i % 3).currentBuffs.empty());

  w.Place(2, 1, static_cast<int>(UnitName::CHARIOT));
  w.Place(4, 2, 0);
  wide.ApplyAura(chariot, *w.board, {nullptr, both});
  // (4, 2) is not next to the chariot at (2, 1), so the buff must have crossed the board.
  EXPECT_FLOAT_EQ(w.Buffs(4, 2).DamageBuff(), 120);
  EXPECT_FLOAT_EQ(w.Buffs(4, 2).SpeedBuff(), 110);
}

}  // namespace
}  // namespace battle::abilities
