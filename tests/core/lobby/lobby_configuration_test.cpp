/*
 * Checks how the lobby document turns into unit and hero records, first with the shipped data file
 * and then with small inline documents. The shipped tests share one parsed configuration and check
 * both that it loads and that its numbers keep the rules the battle needs. The inline tests give
 * Parse one situation each and look at the slots, the value lines and the collected errors. A
 * broken document makes Parse itself fail, while a broken record or section only adds to errors()
 * and leaves its neighbours usable. One test feeds the units through a UnitSectionReader instead
 * and expects the same outcome.
 */
#include "core/lobby/lobby_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/enums.h"
#include "platform/base/json.h"
#include "platform/base/json_stream.h"
#include "tests/support/source_files.h"

namespace core::lobby {
namespace {

std::string ReadDataFile(const std::string& relative) {
  return test_support::ReadSourceFile(relative);
}

// Parsed once, on the first call, and shared by reference, so no test may depend on changing it.
// If the parse fails, that first caller gets the failure and later callers get an empty
// configuration; this is why the tests assert the unit count before they dereference a record.
const LobbyConfiguration& ShippedConfiguration() {
  static const LobbyConfiguration config = [] {
    auto parsed = LobbyConfiguration::Parse(ReadDataFile("data/lobby/lobby_config.json"));
    EXPECT_TRUE(parsed.ok()) << parsed.error().message;
    return parsed.ok() ? parsed.value() : LobbyConfiguration{};
  }();
  return config;
}

// For documents whose parse must succeed as a whole; errors in single records do not fail it and
// are left for the caller to check. The error message is only evaluated when the expectation
// fails, so error() is not touched on success.
LobbyConfiguration ParseOk(const std::string& text) {
  auto parsed = LobbyConfiguration::Parse(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error().message;
  return parsed.ok() ? parsed.value() : LobbyConfiguration{};
}

// rfind with position 0 can only match at the start, so this is a starts-with test. Callers give
// the path of the key and leave the rest of the message wording free.
bool HasErrorStartingWith(const LobbyConfiguration& c, const std::string& code,
                          const std::string& prefix) {
  for (const auto& e : c.errors())
    if (e.code == code && e.message.rfind(prefix, 0) == 0) return true;
  return false;
}

// One line per error in the order they were collected, so comparing two of these strings also
// compares the order.
std::string Errors(const LobbyConfiguration& c) {
  std::string all;
  for (const auto& e : c.errors()) all += e.code + " " + e.message + "\n";
  return all;
}

TEST(ShippedLobbyConfiguration, EveryUnitKindAndHeroLoadsWithoutError) {
  const auto& c = ShippedConfiguration();
  EXPECT_TRUE(c.errors().empty()) << Errors(c);
  EXPECT_TRUE(c.HasUnits());
  EXPECT_EQ(c.locale(), "en");
  EXPECT_FALSE(c.version().empty());

  // Stops here on a short table, because the loop below expects a record in each of the 64 slots.
  ASSERT_EQ(c.UnitData().size(), 64u);
  for (int32_t i = 0; i < 64; ++i) {
    const UnitSerializable* u = c.Unit(i);
    ASSERT_NE(u, nullptr) << i;
    EXPECT_EQ(u->index, i);
    // The id is built from the enum, so renaming a kind or moving it to another number without
    // changing the data shows up here.
    EXPECT_EQ(u->id, "unit_" + [&] {
      std::string name = EnumToText(static_cast<UnitName>(i));
      for (auto& ch : name) ch = static_cast<char>(std::tolower(ch));
      return name;
    }()) << "unit ids follow the kind names";
    EXPECT_EQ(u->status, 1) << u->name;
    EXPECT_FALSE(u->faction_id.empty()) << u->name;
    EXPECT_TRUE(c.UnitSpecList().count(i)) << u->name;
  }

  ASSERT_EQ(c.HeroData().size(), 9u);
  for (int32_t i = 0; i < 9; ++i) {
    const HeroSerializable* h = c.Hero(i);
    ASSERT_NE(h, nullptr) << i;
    EXPECT_GT(h->cooldown, 0) << h->name;
    EXPECT_TRUE(h->effect1.has_value()) << h->name;
    EXPECT_TRUE(c.HeroSpecList().count(i)) << h->name;
  }
}

// Rules the battle relies on that only the data can break.
TEST(ShippedLobbyConfiguration, RecordsFitWhatTheBattleReads) {
  const auto& c = ShippedConfiguration();
  ASSERT_EQ(c.UnitData().size(), 64u);
  // Kinds that must have no targeting rule and must rest in the idle animation.
  const UnitName noAttack[] = {UnitName::POM_POM_DEMON, UnitName::MENTOR, UnitName::CLOCK,
                               UnitName::GENIE,         UnitName::NURSE,  UnitName::BLACK_WIDOW,
                               UnitName::TOTEM};
  const UnitName boardPosition[] = {UnitName::PORCUPINE, UnitName::CACTIVIST, UnitName::POSEIDON,
                                    UnitName::GRAVE_DIGGER};
  for (UnitName kind : noAttack) {
    const auto* u = c.Unit(static_cast<int32_t>(kind));
    EXPECT_EQ(u->base_action->targeting, 0) << u->name;
    EXPECT_EQ(u->animation_type, static_cast<int32_t>(AnimationType::Idle)) << u->name;
  }
  // These aim at a point of the path, which the attack loop does only for
  // kinds without a targeting rule.
  for (UnitName kind : boardPosition)
    EXPECT_EQ(c.Unit(static_cast<int32_t>(kind))->base_action->targeting, 0);
  // The ability factories index effect1's list of these two.
  EXPECT_FALSE(c.Unit(static_cast<int32_t>(UnitName::BLACKJACK))->effect1->multiple_values.empty());
  EXPECT_FALSE(
      c.Unit(static_cast<int32_t>(UnitName::RANKED_OFFICER))->effect1->multiple_values.empty());
  // The five tutorial kinds are open from the start.
  for (int32_t i = 0; i <= 4; ++i) {
    EXPECT_EQ(c.Unit(i)->arena, 0);
    EXPECT_EQ(c.Unit(i)->rarity, 0);
  }
  // An interval of 0 is accepted only for a unit without damage: with a single_value of 20 it must
  // be above 0. The coop damage must then be strictly higher than the normal one, so equal values
  // fail too.
  for (const auto& u : c.UnitData()) {
    EXPECT_GE(u->base_action->interval, 0) << u->name;
    if (u->base_action->single_value > 0) {
      EXPECT_GT(u->base_action->interval, 0) << u->name;
      EXPECT_GT(u->coop.base_action->single_value, u->base_action->single_value) << u->name;
    }
  }
}

TEST(ShippedLobbyConfiguration, KeyValuesOfSomeKinds) {
  struct Row {
    UnitName kind;
    int32_t rarity, unitType, targeting;
    float damage, interval, effect1Single;
  };
  // Columns follow Row: the first line expects rarity 0, unit type 0, targeting 1, damage 20,
  // interval 1.0 and an effect1 value of 40. The kinds differ in targeting and rarity, so a
  // swapped or dropped key is noticed.
  const Row rows[] = {
      {UnitName::FIRE_DRAGON, 0, 0, 1, 20, 1.0f, 40},
      {UnitName::COBRA, 0, 4, 5, 15, 1.0f, 20},
      {UnitName::MANA_POOL, 0, 3, 0, 0, 6.0f, 10},
      {UnitName::DRACOOLA, 2, 3, 7, 22, 1.0f, 2},
      {UnitName::NUKE_DUKE, 3, 0, 1, 20, 2.0f, 200},
  };
  const auto& c = ShippedConfiguration();
  ASSERT_EQ(c.UnitData().size(), 64u);
  for (const Row& row : rows) {
    const auto* u = c.Unit(static_cast<int32_t>(row.kind));
    SCOPED_TRACE(u->name);
    EXPECT_EQ(u->rarity, row.rarity);
    EXPECT_EQ(u->unit_type, row.unitType);
    EXPECT_EQ(u->base_action->targeting, row.targeting);
    EXPECT_FLOAT_EQ(u->base_action->single_value, row.damage);
    EXPECT_FLOAT_EQ(u->base_action->interval, row.interval);
    EXPECT_FLOAT_EQ(u->effect1->single_value, row.effect1Single);
  }
  // The coop record has values of its own and is not filled from the normal one: here effect1 is 0
  // outside coop and 20 for a duration of 5 inside it.
  const auto* baba = c.Unit(static_cast<int32_t>(UnitName::BABAYAGA));
  EXPECT_FLOAT_EQ(baba->effect1->single_value, 0);
  EXPECT_FLOAT_EQ(baba->coop.effect1->single_value, 20);
  EXPECT_FLOAT_EQ(baba->coop.effect1->duration, 5);
  const auto* siren = c.Hero(static_cast<int32_t>(HeroName::SIREN));
  EXPECT_EQ(siren->id, "hero_siren");
  EXPECT_FLOAT_EQ(siren->effect1->duration, 6);
  EXPECT_FALSE(siren->effect2.has_value());
  EXPECT_TRUE(c.Hero(static_cast<int32_t>(HeroName::ARCANGEL))->effect3.has_value());
}

TEST(LobbyConfiguration, AbsentKeysReadAsZeroAndUnknownKeysAreIgnored) {
  auto c = ParseOk(R"({"units":[{"index":0,"name":"A","surprise":{"x":[1,2]},
      "rarity":null,"base_action":{"interval":1.5,"targeting":"1.0e0","extra":true}}]})");
  // "targeting" as text is the wrong kind: the record fails, naming the key.
  EXPECT_TRUE(HasErrorStartingWith(c, platform::json::kWrongKind, "units[0].base_action.targeting"))
      << Errors(c);

  // The same record with targeting as the number 1.0 loads: a whole number written with a decimal
  // point is accepted for an integer field, while 1.5 is not, as the index case of the next test
  // shows. The list mixes whole and fractional numbers on purpose.
  c = ParseOk(R"({"units":[{"index":0,"name":"A","surprise":{"x":[1,2]},"rarity":null,
      "base_action":{"interval":1.5,"targeting":1.0,"extra":true,"multiple_values":[1,2.5]}}]})");
  EXPECT_TRUE(c.errors().empty()) << Errors(c);
  const UnitSerializable* u = c.Unit(0);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->name, "A");
  // A null value and an absent key both end as 0: rarity is null in the document and status is not
  // there at all.
  EXPECT_EQ(u->rarity, 0);
  EXPECT_EQ(u->status, 0);
  EXPECT_FLOAT_EQ(u->base_action->interval, 1.5f);
  EXPECT_EQ(u->base_action->targeting, 1);
  EXPECT_EQ(u->base_action->multiple_values, (std::vector<float>{1, 2.5f}));
  // Sub-records that the document leaves out equal a default-constructed one, so readers can use
  // them without a presence check.
  EXPECT_EQ(u->effect1, UnitActionSerializable{});
  EXPECT_EQ(u->coop, UnitCoopSerializable{});
  EXPECT_EQ(u->awakening_effect2, UnitAwakeningSerializable{});
  EXPECT_TRUE(c.UnitSpecList().empty());
}

// Each bad record is placed between two good ones, and the damage must stay in slot 1. The list
// still has three slots, the neighbours and the hero load, and besides its own error the empty
// slot is reported as a missing record.
TEST(LobbyConfiguration, MalformedRecordFailsAloneWithItsKeyNamed) {
  struct Case {
    const char* record;
    const char* code;
    const char* path;
  };
  // The number in a path is the position in the list, not the value of "index". With three records
  // the valid indexes are 0 to 2, so 3 is the first one out of range, and rarity 4 is the first
  // above the highest allowed value of 3.
  const Case cases[] = {
      {R"({"index":1,"base_action":{"interval":"fast"}})", platform::json::kWrongKind,
       "units[1].base_action.interval"},
      {R"({"index":1,"coop":{"effect2":{"multiple_values":[1,"x"]}}})", platform::json::kWrongKind,
       "units[1].coop.effect2.multiple_values[1]"},
      {R"({"index":1,"effect1":[]})", platform::json::kWrongKind, "units[1].effect1"},
      {R"({"index":1.5})", platform::json::kWrongKind, "units[1].index"},
      {R"({"index":1,"excluded_from_chests":1})", platform::json::kWrongKind,
       "units[1].excluded_from_chests"},
      {R"({"index":1,"info_fields":[{"specVal":"high"}]})", platform::json::kWrongKind,
       "units[1].info_fields[0].specVal"},
      {R"({"name":"no index"})", platform::json::kMissing, "units[1].index"},
      {R"({"index":3})", kIndexOutOfRange, "units[1].index"},
      {R"({"index":-1})", kIndexOutOfRange, "units[1].index"},
      {R"({"index":1,"rarity":4})", kRarityOutOfRange, "units[1].rarity"},
      {R"(7)", platform::json::kWrongKind, "units[1]"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.record);
    // The record is pasted in as text, so a case can also be something other than an object, such
    // as the bare 7.
    auto c = ParseOk(std::string(R"({"units":[{"index":0,"name":"A"},)") + tc.record +
                     R"(,{"index":2,"name":"C"}],"heroes":[{"index":0,"name":"H"}]})");
    EXPECT_TRUE(HasErrorStartingWith(c, tc.code, tc.path)) << Errors(c);
    ASSERT_EQ(c.UnitData().size(), 3u);
    EXPECT_EQ(c.Unit(0)->name, "A");
    EXPECT_EQ(c.Unit(1), nullptr);
    EXPECT_EQ(c.Unit(2)->name, "C");
    EXPECT_TRUE(HasErrorStartingWith(c, kMissingRecord, "units: no record for index 1"));
    EXPECT_EQ(c.Hero(0)->name, "H");
  }
}

// The units read item by item as a parse hands them over give what the
// whole section gives: the same slots, value lines and errors in the same
// order, for a list with every kind of bad record and for the shipped one.
TEST(LobbyConfiguration, UnitsReadItemByItemAgreeWithTheWholeSection) {
  // The first list has nine items, so index 9 lies just past the last valid slot, 8. It also holds
  // a repeated index 0, three bad records for index 1 and an item that is no object, so that the
  // order of many errors is compared.
  const std::string docs[] = {
      R"({"units":[{"index":0,"name":"A"},{"index":1,"base_action":{"interval":"fast"}},{"name":"no index"},
          {"index":9},{"index":1,"rarity":4},{"index":1,"info_fields":[{"specVal":"high"}]},{"index":0,"name":"B"},7,
          {"index":2,"name":"C","info_fields":[{"name":"d","specVal":5,"icon":1}]}],"heroes":[{"index":0}]})",
      ReadDataFile("data/lobby/lobby_config.json"),
  };
  for (const std::string& text : docs) {
    // Only the first 60 characters, because the shipped document would flood the failure output.
    SCOPED_TRACE(text.substr(0, 60));
    const LobbyConfiguration whole = ParseOk(text);
    // The reader collects the items while the text is parsed and is handed to FromJson afterwards,
    // so it has to live across both calls and must have taken all items before the second.
    UnitSectionReader reader;
    std::istringstream in(text);
    auto read = platform::json::ParseTaking<nlohmann::ordered_json>(
        in, "units", [&](nlohmann::ordered_json&& item) { reader.Take(item); });
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value().arrays, 1u);
    // The items went to the reader, but the key stays with an empty array; the document therefore
    // still has a units section.
    EXPECT_TRUE(read.value().document["units"].empty());
    auto taken = LobbyConfiguration::FromJson(read.value().document, &reader);
    ASSERT_TRUE(taken.ok());
    const LobbyConfiguration& c = taken.value();
    EXPECT_EQ(Errors(c), Errors(whole));
    EXPECT_TRUE(c.HasUnits());
    ASSERT_EQ(c.UnitData().size(), whole.UnitData().size());
    for (size_t i = 0; i < c.UnitData().size(); ++i) {
      // Both sides must agree on whether the slot is filled before either name is read, as an
      // empty optional may not be dereferenced.
      ASSERT_EQ(c.UnitData()[i].has_value(), whole.UnitData()[i].has_value()) << i;
      if (c.UnitData()[i]) {
        EXPECT_EQ(c.UnitData()[i]->name, whole.UnitData()[i]->name) << i;
      }
    }
    ASSERT_EQ(c.UnitSpecList().size(), whole.UnitSpecList().size());
    for (const auto& [slot, lines] : whole.UnitSpecList()) EXPECT_EQ(c.UnitSpecList().at(slot).size(), lines.size());
    EXPECT_EQ(c.HeroData().size(), whole.HeroData().size());
  }
}

// The records come in the order 2, 0, 1 and are found by their own index, not by position. Asking
// for an index past the end or below 0 gives null instead of failing.
TEST(LobbyConfiguration, RecordsLandInTheSlotOfTheirIndex) {
  auto c = ParseOk(R"({"units":[{"index":2,"name":"C","info_fields":[]},
      {"index":0,"name":"A","info_fields":[{"name":"damage","specVal":5,"icon":1}]},
      {"index":1,"name":"B","info_fields":{}}]})");
  EXPECT_TRUE(c.errors().empty()) << Errors(c);
  EXPECT_EQ(c.Unit(0)->name, "A");
  EXPECT_EQ(c.Unit(1)->name, "B");
  EXPECT_EQ(c.Unit(2)->name, "C");
  EXPECT_EQ(c.Unit(3), nullptr);
  EXPECT_EQ(c.Unit(-1), nullptr);
  // No lines for a unit without an array, an entry without lines for [].
  EXPECT_FALSE(c.UnitSpecList().count(1));
  ASSERT_TRUE(c.UnitSpecList().count(2));
  EXPECT_TRUE(c.UnitSpecList().at(2).empty());
  ASSERT_EQ(c.UnitSpecList().at(0).size(), 1u);
  EXPECT_FLOAT_EQ(c.UnitSpecList().at(0)[0].specVal, 5);
  EXPECT_EQ(c.UnitSpecList().at(0)[0].icon, 1);
}

// Two records make two slots. Both claim slot 0, so the later one, B, replaces A and is named in
// the duplicate error, while slot 1 stays empty and gets an error of its own.
TEST(LobbyConfiguration, DuplicateIndexKeepsTheLaterRecordAndReportsTheEmptySlot) {
  auto c = ParseOk(R"({"units":[{"index":0,"name":"A"},{"index":0,"name":"B"}]})");
  EXPECT_EQ(c.Unit(0)->name, "B");
  EXPECT_EQ(c.Unit(1), nullptr);
  EXPECT_TRUE(HasErrorStartingWith(c, kDuplicateIndex, "units[1].index"));
  EXPECT_TRUE(HasErrorStartingWith(c, kMissingRecord, "units: no record for index 1"));
}

// An empty object counts as present: effect3 is held with default values, whereas effect2, which
// has no key, has no value. Code that asks has_value() therefore learns what the document
// contained, not whether the effect does anything.
TEST(LobbyConfiguration, HeroEffectsAreHeldOnlyWhenTheDocumentHasThem) {
  auto c = ParseOk(R"({"heroes":[{"index":0,"name":"Siren","cooldown":30,"status":2,
      "effect1":{"name":"buff","duration":6,"value":1.3,"value_type":0},"effect3":{},
      "info_fields":[{"name":"cooldown","fieldValue":"interval","specVal":30}]}]})");
  EXPECT_TRUE(c.errors().empty()) << Errors(c);
  EXPECT_FALSE(c.HasUnits());
  const HeroSerializable* h = c.Hero(0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->status, 2);
  ASSERT_TRUE(h->effect1.has_value());
  EXPECT_FLOAT_EQ(h->effect1->value, 1.3f);
  EXPECT_FLOAT_EQ(h->effect1->duration, 6);
  EXPECT_FALSE(h->effect2.has_value());
  ASSERT_TRUE(h->effect3.has_value());
  EXPECT_EQ(*h->effect3, HeroEffectSerializable{});
  ASSERT_EQ(c.HeroSpecList().at(0).size(), 1u);
  EXPECT_EQ(c.HeroSpecList().at(0)[0].fieldValue, "interval");
}

TEST(LobbyConfiguration, DocumentAndSectionKinds) {
  // Cut-off text and a top level that is no object leave nothing to read, so here Parse fails
  // instead of collecting errors.
  EXPECT_FALSE(LobbyConfiguration::Parse("{\"units\": [").ok());
  EXPECT_FALSE(LobbyConfiguration::Parse("[]").ok());

  // A version given as a number is kept as text. The units section has the wrong kind, which is
  // reported and leaves no slots, yet HasUnits() stays true because the key is there, and the
  // heroes still load.
  auto c = ParseOk(R"({"locale":"de","version":42,"units":{},"heroes":[{"index":0}]})");
  EXPECT_EQ(c.locale(), "de");
  EXPECT_EQ(c.version(), "42");
  EXPECT_TRUE(c.HasUnits());
  EXPECT_TRUE(c.UnitData().empty());
  EXPECT_TRUE(HasErrorStartingWith(c, platform::json::kWrongKind, "units"));
  EXPECT_NE(c.Hero(0), nullptr);

  c = ParseOk(R"({"units":[]})");
  EXPECT_TRUE(c.HasUnits());
  EXPECT_TRUE(c.errors().empty());
}

// Rarity 3 gives rank 6, the highest; values on either side of 0 to 3 return an error rather than
// a clamped rank.
TEST(LobbyConfiguration, StartingRankIsTwiceTheRarity) {
  EXPECT_EQ(GetStartingRank(0).value(), 0);
  EXPECT_EQ(GetStartingRank(1).value(), 2);
  EXPECT_EQ(GetStartingRank(2).value(), 4);
  EXPECT_EQ(GetStartingRank(3).value(), 6);
  EXPECT_EQ(GetStartingRank(4).error().code, kRarityOutOfRange);
  EXPECT_EQ(GetStartingRank(-1).error().code, kRarityOutOfRange);
}

}  // namespace
}  // namespace core::lobby
