/*
 * Checks how a unit record from the lobby document is turned into the model shown to the player:
 * flags, description texts and the names of type and targeting. MakeUnitModelRecord does the
 * conversion, and the two text getters work on the finished model, either with built-in English or
 * through a lookup passed in.
 */
#include "core/lobby/unit_model_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/enums.h"

namespace core::lobby {
namespace {

TEST(UnitModelRecord, StatusAndAwakeableMeanExactlyOne) {
  // A plain conversion to bool would turn 2 and -1 into true, so the flags have to be compared
  // with 1.
  for (int value : {0, 2, -1}) {
    UnitSerializable u;
    u.status = value;
    u.is_awakeable = value;
    UnitModelRecord m = MakeUnitModelRecord(u);
    EXPECT_FALSE(m.active) << value;
    EXPECT_FALSE(m.is_awakeable) << value;
  }
}

// Carriage returns and line feeds are removed one by one and no space takes their place, so
// "a\n\nb" becomes "ab". The normal description keeps its breaks.
TEST(UnitModelRecord, BattleDescriptionLosesEveryKindOfLineBreak) {
  struct Case {
    const char* desc;
    const char* battle;
  };
  const Case cases[] = {
      {"one\r\ntwo\nthree\rfour", "onetwothreefour"},
      {"\n\r\n\r", ""},
      {"no breaks", "no breaks"},
      {"", ""},
      {"a\n\nb", "ab"},
  };
  for (const Case& tc : cases) {
    UnitSerializable u;
    u.desc = tc.desc;
    UnitModelRecord m = MakeUnitModelRecord(u);
    EXPECT_EQ(m.battleDescription, tc.battle) << tc.desc;
    EXPECT_EQ(m.description, tc.desc);
  }
}

TEST(UnitModelRecord, TypeAndTargetingTexts) {
  UnitModelRecord m;
  const std::pair<core::UnitType, const char*> types[] = {
      {core::UnitType::Damage, "Damage"}, {core::UnitType::Merge, "Merge"},
      {core::UnitType::Trap, "Trap"},     {core::UnitType::Income, "Income"},
      {core::UnitType::Debuff, "Debuff"}, {core::UnitType::Buff, "Buff"},
      {static_cast<core::UnitType>(6), ""}};
  for (const auto& [type, text] : types) {
    m.unitType = type;
    EXPECT_EQ(m.GetTypeText(), text);
  }
  // Indexed by the numeric targeting value. Several rules share a text, for example 5, 7 and 10,
  // and 13 lies past the last named rule and gives an empty text.
  const char* targeting[] = {"None",
                             "First",
                             "Strongest",
                             "Closest",
                             "Random",
                             "First Unaffected",
                             "First Not Frozen",
                             "First Unaffected",
                             "Random Unaffected",
                             "Random Unaffected",
                             "First Unaffected",
                             "First Unaffected",
                             "First Unaffected",
                             ""};
  for (int32_t i = 0; i < 14; ++i) {
    m.targeting = static_cast<core::Targeting>(i);
    EXPECT_EQ(m.GetTargetingText(), targeting[i]) << i;
  }

  std::vector<std::string> keys;
  // The angle brackets show that the result comes from the lookup and not from the built-in text.
  // The key is the English text in capitals without spaces: "Random Unaffected" is asked for as
  // RANDOMUNAFFECTED.
  TextLookup lookup = [&](std::string_view key, std::string_view) {
    keys.emplace_back(key);
    return std::string("<") + std::string(key) + ">";
  };
  m.unitType = core::UnitType::Income;
  m.targeting = core::Targeting::Mana_Steal_Random;
  EXPECT_EQ(m.GetTypeText(lookup), "<INCOME>");
  EXPECT_EQ(m.GetTargetingText(lookup), "<RANDOMUNAFFECTED>");
}

}  // namespace
}  // namespace core::lobby
