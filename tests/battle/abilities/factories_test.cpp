/*
 * Checks the factories that turn a unit record into its attack, hit effect, buff and aura. Most
 * tests walk the 64 records of the sample configuration and compare what was built with the kind
 * table that GetUnitKindAbilities reads, in both the versus and the coop variant. The others start
 * from Record, a minimal record that passes validation, and change one or two fields to show which
 * number or error follows. An absent ability is a null pointer inside a successful result, so the
 * tests check ok() first and the pointer second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <typeinfo>

#include "battle/abilities/attacks/ability_factories.h"
#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/shot_attacks.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/units/unit_model_builder.h"
#include "core/lobby/lobby_configuration.h"
#include "tests/support/source_files.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using core::lobby::UnitSerializable;

core::lobby::LobbyConfiguration Sample() {
  auto config = core::lobby::LobbyConfiguration::Parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  EXPECT_TRUE(config.ok());
  return config.value();
}

// A dynamic_cast of a null pointer gives null, so an ability that was not built counts as false
// here instead of crashing. A class derived from T also passes.
template <class T>
bool Is(const auto& p) {
  return dynamic_cast<const T*>(p.get()) != nullptr;
}

// Only the single-target kinds shoot the plain attack.
TEST(Factories, NoKindIsLeftOnThePlainAttack) {
  using core::ActionType;
  const auto config = Sample();
  for (int index = 0; index < 64; ++index) {
    const auto action = GetUnitKindAbilities(index).action;
    // Both creators run for each kind, because a record has separate coop values and the two paths
    // could pick different classes.
    for (bool coop : {false, true}) {
      auto made = coop ? UnitActionFactory::CreateUnitActionCoop(*config.Unit(index))
                       : UnitActionFactory::CreateUnitAction(*config.Unit(index));
      ASSERT_TRUE(made.ok()) << index << ": " << made.error().message;
      // Success with a null pointer means that the kind has no attack. The typeid below must not
      // dereference it.
      if (!made.value()) continue;
      // typeid compares the exact dynamic type. A dynamic_cast to BaseAttack would also accept the
      // attacks derived from it and could not tell the plain one apart.
      const bool plain = typeid(*made.value()) == typeid(BaseAttack);
      EXPECT_EQ(plain, action == ActionType::Single)
          << index << " action " << static_cast<int>(action);
    }
  }
}

TEST(Factories, EveryKindOfTheSampleBuildsItsAbilities) {
  const auto config = Sample();
  units::UnitModelBuilder builder(std::make_shared<AbilityFactory>());
  int built = 0;
  for (int index = 0; index < 64; ++index) {
    const UnitSerializable* u = config.Unit(index);
    // Must stop the test here, since the lines below dereference u.
    ASSERT_NE(u, nullptr) << index;
    EXPECT_TRUE(ValidateUnitRecord(*u).ok()) << index << ": " << ValidateUnitRecord(*u).error().message;
    for (bool coop : {false, true}) {
      const auto kind = GetUnitKindAbilities(index);
      const auto m = builder.BuildUnitModel(*u, coop);
      // Three action types stand for kinds without an attack object, so a null attack is the right
      // result for them and a failure for the rest.
      const bool attacks = kind.action != core::ActionType::None &&
                           kind.action != core::ActionType::Proportional &&
                           kind.action != core::ActionType::Totem;
      EXPECT_EQ(m.attack != nullptr, attacks) << index;
      // Silence is named in the kind table but builds no effect object, so it is expected to be
      // null just as None is.
      EXPECT_EQ(m.effect != nullptr, kind.effect != core::HitEffect::None &&
                                         kind.effect != core::HitEffect::Silence)
          << index;
      EXPECT_EQ(m.buff != nullptr, kind.buff != core::BuffEffect::None) << index;
      EXPECT_EQ(m.aura != nullptr, kind.aura != core::AuraPositioning::None) << index;
      ++built;
    }
  }
  // 64 kinds times two variants. The count shows that the loops ran to their end.
  EXPECT_EQ(built, 128);
  // One past the last kind and a negative index both give a row of None values instead of a read
  // outside the table.
  EXPECT_EQ(GetUnitKindAbilities(64).action, core::ActionType::None);
  EXPECT_EQ(GetUnitKindAbilities(-1).aura, core::AuraPositioning::None);
}

TEST(Factories, KindTableRows) {
  const auto config = Sample();
  // The enum value of a UnitName doubles as the record's index in the configuration, hence the
  // cast.
  auto model = [&](UnitName n) {
    return units::UnitModelBuilder(std::make_shared<AbilityFactory>())
        .BuildUnitModel(*config.Unit(static_cast<int>(n)), false);
  };
  const auto mantis = model(UnitName::PRAYING_MANTIS);
  EXPECT_TRUE(Is<AdjacentAura>(mantis.aura));
  EXPECT_TRUE(Is<ProtectionBuff>(mantis.buff));
  const auto gnomies = model(UnitName::GNOMIES);
  EXPECT_EQ(gnomies.buff, nullptr);
  EXPECT_EQ(gnomies.aura, nullptr);
  for (UnitName n : {UnitName::POM_POM_DEMON, UnitName::MENTOR, UnitName::CLOCK, UnitName::GENIE,
                     UnitName::NURSE, UnitName::BLACK_WIDOW, UnitName::TOTEM})
    EXPECT_EQ(model(n).attack, nullptr) << static_cast<int>(n);
  EXPECT_TRUE(Is<CyborcAura>(model(UnitName::CYBORC).aura));
  EXPECT_TRUE(Is<DamageAndSpeedBuff>(model(UnitName::CHARIOT).buff));
  EXPECT_TRUE(Is<BoardWideAura>(model(UnitName::CHARIOT).aura));
  EXPECT_TRUE(Is<ArcherAttack>(model(UnitName::ARCHER).attack));
  EXPECT_TRUE(Is<BarbarianAttack>(model(UnitName::BARBARIAN).attack));
  EXPECT_TRUE(Is<PoisonEffect>(model(UnitName::COBRA).effect));
  EXPECT_TRUE(Is<VoodooWitchEffect>(model(UnitName::VOODOOWITCH).effect));
  EXPECT_TRUE(Is<SplashAttack>(model(UnitName::FIRE_DRAGON).attack));
  EXPECT_TRUE(Is<RampUpAttack>(model(UnitName::CYCLOPS).attack));
  EXPECT_TRUE(Is<HermitAttack>(model(UnitName::PEACEMAKER).attack));
  EXPECT_TRUE(Is<RankedOfficerAttack>(model(UnitName::RANKED_OFFICER).attack));
}

// Builds the smallest record that validation accepts. The intervals are set because a zero attack
// interval is refused, in the coop half as well, so a test can then spoil a single field and know
// the cause of the refusal.
UnitSerializable Record(int index) {
  UnitSerializable u;
  u.index = index;
  u.name = "K";
  u.base_action.Edit().interval = 1;
  u.coop.base_action.Edit().interval = 1;
  for (auto* r : {&u.effect1, &u.effect2, &u.coop.effect1, &u.coop.effect2}) r->Edit().interval = 2;
  return u;
}

// Both halves of the record hold 40, yet the versus attack must report 0. The speed buff therefore
// depends on which creator was called and not just on the record's values.
TEST(Factories, CoopBabaYagaCarriesItsSpeedBuffAndPvpZeros) {
  UnitSerializable u = Record(static_cast<int>(UnitName::BABAYAGA));
  u.effect1.Edit().single_value = 40;
  u.coop.effect1.Edit().single_value = 40;
  u.coop.effect1.Edit().duration = 3;
  auto pvp = UnitActionFactory::CreateUnitAction(u);
  auto coop = UnitActionFactory::CreateUnitActionCoop(u);
  ASSERT_TRUE(pvp.ok() && coop.ok());
  auto* p = dynamic_cast<BabaYagaAttack*>(pvp.value().get());
  auto* c = dynamic_cast<BabaYagaAttack*>(coop.value().get());
  ASSERT_TRUE(p && c);
  // The buff values are read after SetDamage, so both attacks get the same call before the
  // comparison.
  p->SetDamage(1, 1, 1, nullptr);
  c->SetDamage(1, 1, 1, nullptr);
  EXPECT_FLOAT_EQ(p->coOpSpeedBuffValue, 0);
  EXPECT_FLOAT_EQ(c->coOpSpeedBuffValue, 40);
  EXPECT_FLOAT_EQ(c->coOpSpeedBuffDuration, 3);
}

TEST(Factories, NurseDamageAndSpeedCarryTheSameNumbers) {
  UnitSerializable u = Record(static_cast<int>(UnitName::NURSE));
  u.effect1.Edit().single_value = 15;
  u.effect1.Edit().single_value_type = 1;
  u.effect1.Edit().merge_single_value = 5;
  u.effect2.Edit().probability = 30;
  auto b = UnitBuffFactory::CreateBuff(u);
  ASSERT_TRUE(b.ok());
  auto* n = dynamic_cast<NurseBuff*>(b.value().get());
  ASSERT_NE(n, nullptr);
  // The base value is 15 with 5 more for each merge level. The second argument 3 is two steps
  // above 1, so the result is 15 + 2 x 5 = 25, and damage and speed must both show it.
  n->SetBuff(1, 3, 1);
  EXPECT_FLOAT_EQ(n->GetDamageBuffValue(), 25);
  EXPECT_FLOAT_EQ(n->GetSpeedBuffValue(), 25);
  EXPECT_FLOAT_EQ(n->CurrentChance(), 30);
}

TEST(Factories, BadRecordsAreRefusedWithTheField) {
  struct Case {
    const char* name;
    UnitName kind;
    void (*spoil)(UnitSerializable&);
    const char* field;
  } cases[] = {
      {"strict type", UnitName::POM_POM_DEMON,
       [](UnitSerializable& u) { u.effect1.Edit().merge_single_value_type = 7; }, "killChance"},
      {"zero attack interval", UnitName::ARCHER,
       [](UnitSerializable& u) { u.coop.base_action.Edit().interval = 0; }, "interval"},
      {"buff value type", UnitName::TOTEM,
       [](UnitSerializable& u) { u.effect1.Edit().single_value_type = 5; }, "speedBuffType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnitSerializable u = Record(static_cast<int>(c.kind));
    // The untouched record has to pass first. Otherwise the refusal after spoil could come from
    // something else in it.
    ASSERT_TRUE(ValidateUnitRecord(u).ok()) << ValidateUnitRecord(u).error().message;
    c.spoil(u);
    auto r = ValidateUnitRecord(u);
    ASSERT_FALSE(r.ok());
    // Looks only for the field's name, so the rest of the message can be reworded freely.
    EXPECT_NE(r.error().message.find(c.field), std::string::npos) << r.error().message;
  }
}

}  // namespace
}  // namespace battle::abilities
