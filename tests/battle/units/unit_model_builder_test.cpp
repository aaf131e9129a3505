/*
 * Checks how UnitModelBuilder turns a configuration record into a UnitModel, and how it parses
 * colour text. The ability objects come from an injected factory; the recording one used here logs
 * its calls and stores in each attack the value it was built from, which shows whether the normal
 * or the co-op part of the record was read. The tests use one handwritten record for exact values
 * and then run all 64 shipped kinds in both modes. One more test checks that the editor's visual
 * records line up with the unit names.
 */
#include "battle/units/unit_model_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/lobby/lobby_configuration.h"
#include "platform/base/json.h"
#include "tests/support/source_files.h"

namespace battle::units {
namespace {

using core::lobby::UnitSerializable;

std::string ReadDataFile(const std::string& relative) {
  return test_support::ReadSourceFile(relative);
}

// Ability objects that remember which record and variant they were made from.
struct FakeAttack : BaseAttack {
  float damage = 0;
  bool coop = false;
};
struct FakeEffect : Effect {};
struct FakeBuff : Buff {};
struct FakeAura : Aura {};

class RecordingFactory : public UnitAbilityFactory {
 public:
  // Reads the nested co-op action when isCoop is set and the top-level one otherwise. With
  // Record() that gives a damage of 10 or 8, so the number alone shows which part was used.
  std::shared_ptr<BaseAttack> CreateUnitAction(const UnitSerializable& u,
                                               bool isCoop) const override {
    calls.push_back("attack");
    auto a = std::make_shared<FakeAttack>();
    a->damage = isCoop ? u.coop.base_action->single_value : u.base_action->single_value;
    a->coop = isCoop;
    return a;
  }
  std::shared_ptr<Effect> CreateUnitEffect(const UnitSerializable&, bool) const override {
    calls.push_back("effect");
    return std::make_shared<FakeEffect>();
  }
  std::shared_ptr<Buff> CreateBuff(const UnitSerializable&, bool) const override {
    calls.push_back("buff");
    return std::make_shared<FakeBuff>();
  }
  std::shared_ptr<Aura> CreateAura(const UnitSerializable& u, bool) const override {
    // Logged before the null return, so the call order includes the aura step even for a unit that
    // has none.
    calls.push_back("aura");
    if (u.aura == 0) return nullptr;
    return std::make_shared<FakeAura>();
  }
  // Mutable because the factory interface declares its create methods const, while the log has to
  // grow inside them.
  mutable std::vector<std::string> calls;
};

// The top level and the co-op part differ on purpose: targeting 1 against 4, single_value 8
// against 10. A builder that read the wrong part would therefore fail on a number. The aura is
// left unset, and the copy test expects a null aura from it.
UnitSerializable Record() {
  UnitSerializable u;
  u.index = 12;
  u.id = "unit_cyclops";
  u.name = "Cyclops";
  u.desc = "Burns.\nRamps up.";
  u.targeting_info = "First enemy";
  u.rarity = 1;
  u.unit_type = 0;
  u.animation_type = 2;
  u.trophy_level = 400;
  u.arena = 1;
  u.status = 1;
  u.is_awakeable = 1;
  u.localized_name = "Zyklop";
  u.excluded_from_chests = true;
  u.awakening_effect1 = {"one", 3, 15, 20, 1};
  u.awakening_effect2 = {"two", 0, 20, 0, 2};
  u.base_action.Edit().targeting = 1;
  u.base_action.Edit().single_value = 8;
  u.coop.base_action.Edit().targeting = 4;
  u.coop.base_action.Edit().single_value = 10;
  return u;
}

TEST(UnitModelBuilder, CopiesTheRecord) {
  auto factory = std::make_shared<RecordingFactory>();
  UnitModelBuilder builder(factory);
  UnitModel m = builder.BuildUnitModel(Record(), false);
  EXPECT_EQ(m.id, "unit_cyclops");
  EXPECT_EQ(m.index, 12);
  EXPECT_EQ(m.name, "Cyclops");
  EXPECT_EQ(m.description, "Burns.\nRamps up.");
  // The battle text drops the line break and puts nothing in its place, so the two sentences join
  // without a space; the plain description keeps the break.
  EXPECT_EQ(m.battleDescription, "Burns.Ramps up.");
  EXPECT_EQ(m.targeting_info, "First enemy");
  // The record holds plain numbers that become enums: rarity 1 is Rare, unit type 0 is Damage,
  // animation type 2 is Both and targeting 1 is First.
  EXPECT_EQ(m.rarity, core::Rarity::Rare);
  EXPECT_EQ(m.unitType, core::UnitType::Damage);
  EXPECT_EQ(m.animationType, core::AnimationType::Both);
  EXPECT_EQ(m.targeting, core::Targeting::First);
  EXPECT_EQ(m.element, core::Element::None);
  EXPECT_EQ(m.trophyLevel, 400);
  EXPECT_EQ(m.arena, 1);
  EXPECT_TRUE(m.active);
  EXPECT_TRUE(m.is_awakeable);
  EXPECT_TRUE(m.excluded_from_chests);
  EXPECT_EQ(m.localized_name, "Zyklop");
  EXPECT_EQ(m.awakeningOne, (Awakening{"one", 3, 15, 20, 1}));
  EXPECT_EQ(m.awakeningTwo, (Awakening{"two", 0, 20, 0, 2}));
  // Each create method runs exactly once per build, in this order.
  EXPECT_EQ(factory->calls, (std::vector<std::string>{"attack", "effect", "buff", "aura"}));
  ASSERT_NE(m.attack, nullptr);
  // The static cast is valid because this factory makes no other attack type; the assertion before
  // it guards the dereference.
  EXPECT_FLOAT_EQ(static_cast<FakeAttack&>(*m.attack).damage, 8);
  EXPECT_EQ(m.aura, nullptr);
}

TEST(UnitModelBuilder, EveryBuildOwnsNewAbilityObjects) {
  UnitModelBuilder builder(std::make_shared<RecordingFactory>());
  UnitModel a = builder.BuildUnitModel(Record(), false);
  UnitModel b = builder.BuildUnitModel(Record(), false);
  // Both models come from equal records, so differing pointers show that the builder makes new
  // objects instead of caching them by unit.
  EXPECT_NE(a.attack, b.attack);
  EXPECT_NE(a.effect, b.effect);
  EXPECT_NE(a.buff, b.buff);
  UnitModel copy = a;  // a value copy refers to the same objects
  EXPECT_EQ(copy.attack, a.attack);
}

TEST(UnitModelBuilder, CoopTakesAbilitiesFromTheCoopRecordOnly) {
  auto factory = std::make_shared<RecordingFactory>();
  UnitModelBuilder builder(factory);
  UnitModel m = builder.BuildUnitModel(Record(), true);
  ASSERT_NE(m.attack, nullptr);
  const auto& attack = static_cast<FakeAttack&>(*m.attack);
  EXPECT_TRUE(attack.coop);
  // 10 is the co-op value; the top-level 8 would mean the flag had been ignored.
  EXPECT_FLOAT_EQ(attack.damage, 10);
  // Identity, targeting and awakenings stay those of the top level.
  EXPECT_EQ(m.targeting, core::Targeting::First);
  EXPECT_EQ(m.name, "Cyclops");
  EXPECT_EQ(m.awakeningOne.description, "one");
}

TEST(UnitModelBuilder, WithoutFactoryModelsCarryNoAbilities) {
  // A builder made without a factory still copies the record's plain fields, as the targeting
  // check shows; just the ability pointers stay null.
  UnitModel m = UnitModelBuilder().BuildUnitModel(Record(), false);
  EXPECT_EQ(m.attack, nullptr);
  EXPECT_EQ(m.effect, nullptr);
  EXPECT_EQ(m.buff, nullptr);
  EXPECT_EQ(m.aura, nullptr);
  EXPECT_EQ(m.targeting, core::Targeting::First);
}

TEST(UnitModelBuilder, EveryKindOfTheShippedConfigurationBuilds) {
  auto config = core::lobby::LobbyConfiguration::Parse(ReadDataFile("data/lobby/lobby_config.json"));
  ASSERT_TRUE(config.ok()) << config.error().message;
  // Parsing can succeed and still collect errors, so both are checked before the records are used.
  ASSERT_TRUE(config.value().errors().empty());
  ASSERT_EQ(config.value().UnitData().size(), 64u);
  UnitModelBuilder builder(std::make_shared<RecordingFactory>());
  for (bool coop : {false, true}) {
    for (int32_t i = 0; i < 64; ++i) {
      const UnitSerializable& u = *config.value().Unit(i);
      UnitModel m = builder.BuildUnitModel(u, coop);
      SCOPED_TRACE(u.name);
      // The position in the configuration and the record's own index must agree, since units are
      // looked up by that number.
      EXPECT_EQ(m.index, i);
      EXPECT_TRUE(m.active);
      EXPECT_FALSE(m.battleDescription.empty());
      // Neither a carriage return nor a line feed may survive in the battle text, whichever line
      // ending the data uses.
      EXPECT_EQ(m.battleDescription.find_first_of("\r\n"), std::string::npos);
      EXPECT_TRUE(core::IsEnumDefined(m.rarity));
      EXPECT_TRUE(core::IsEnumDefined(m.unitType));
      EXPECT_TRUE(core::IsEnumDefined(m.animationType));
      EXPECT_TRUE(core::IsEnumDefined(m.targeting));
      EXPECT_FALSE(m.GetTypeText().empty());
      EXPECT_FALSE(m.GetTargetingText().empty());
      EXPECT_GT(m.awakeningOne.target_count, 0);
      // The fake copies the value without arithmetic, so an exact comparison is enough.
      EXPECT_EQ(static_cast<FakeAttack&>(*m.attack).damage,
                coop ? u.coop.base_action->single_value : u.base_action->single_value);
    }
  }
}

// The editor records of the unit models cover every kind, by index and name.
TEST(UnitModelBuilder, EveryKindHasItsEditorRecord) {
  auto doc = platform::json::Parse(ReadDataFile("data/units/unit_visuals.json"));
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  const auto& units = platform::json::Get<platform::json::Array>(doc.value(), "units");
  ASSERT_EQ(units.size(), 64u);
  for (int32_t i = 0; i < 64; ++i) {
    const auto& r = units[i];
    // The fallback of -1 can't equal an index from 0 to 63, so a record without the field fails
    // here. The clip length below uses the same trick: a missing one reads as -1 and fails the
    // check against 0.
    EXPECT_EQ(platform::json::Get<int32_t>(r, "index", -1), i);
    EXPECT_EQ(platform::json::Get<std::string>(r, "name", ""),
              core::EnumToText(static_cast<core::UnitName>(i)));
    // A spawn point is stored as an array of three numbers, not as an object with named axes.
    EXPECT_EQ(platform::json::Get<platform::json::Array>(r, "bulletSpawnPoint").size(), 3u);
    EXPECT_GE(platform::json::Get<float>(r, "attackClipLength", -1), 0);
  }
}

// Six digits give an opaque colour and eight add alpha, so a final 80 is 128/255. The short forms
// double each digit: in #0F08 the last 8 becomes 88, which is 136/255. Colour names work without a
// hash. Everything else, such as five digits, a non-hex letter, a missing hash or empty text,
// yields opaque white instead of an error.
TEST(UnitModelBuilder, ColorFromHtmlText) {
  struct Case {
    const char* text;
    platform::Color color;
  };
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
      {"#00F", {0, 0, 1, 1}},
      {"#0F08", {0, 1, 0, 136 / 255.0f}},
      {"Red", {1, 0, 0, 1}},
      {"black", {0, 0, 0, 1}},
      {"#12345", {1, 1, 1, 1}},
      {"#GG0000", {1, 1, 1, 1}},
      {"FF0000", {1, 1, 1, 1}},
      {"", {1, 1, 1, 1}},
      {"not a colour", {1, 1, 1, 1}},
  };
  for (const Case& tc : cases) {
    platform::Color c = UnitModelBuilder::GetColorFromHex(tc.text);
    EXPECT_FLOAT_EQ(c.r, tc.color.r) << tc.text;
    EXPECT_FLOAT_EQ(c.g, tc.color.g) << tc.text;
    EXPECT_FLOAT_EQ(c.b, tc.color.b) << tc.text;
    EXPECT_FLOAT_EQ(c.a, tc.color.a) << tc.text;
  }
}

}  // namespace
}  // namespace battle::units
