// The section writers into the content tables: the match server's fourteen
// sections, the reuse rules of the shared records and the errors that stop a
// write.
#include <gtest/gtest.h>

#include "backend/lobby/section_writers.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

using nlohmann::json;

// Runs the section writers over small hand-made documents, and once over the project's own, then
// checks the tables they fill. Unit and Hero build minimal records whose ids and names follow from
// the index, so a test states only the fields it is about. The fixture writes as the match server
// into one set of tables, and several tests write twice to see what the second write reuses,
// resets or leaves alone. Bad input ends in one of two ways: an error that stops the write, or a
// warning that leaves out a single record.
json Unit(int index, int rarity = 0, const std::string& name = "") {
  return json{{"index", index}, {"id", "unit_" + std::to_string(index)}, {"name", name.empty() ? "U" + std::to_string(index) : name},
              {"rarity", rarity}, {"faction_id", "faction_ember"}, {"localized_name", "L" + std::to_string(index)}};
}

// The extra fields are merged last, so they add to the defaults or replace them. The rarity is 1,
// which gives a rank of 2 where a test checks it.
json Hero(int index, json extra = json::object()) {
  json h{{"index", index}, {"id", "hero_" + std::to_string(index)}, {"name", "H" + std::to_string(index)}, {"rarity", 1}};
  h.update(extra);
  return h;
}

json Document() { return json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")); }

class SectionWritersTest : public ::testing::Test {
 protected:
  platform::Result<void> Write(const json& document) { return writers.WriteServerSections(document); }

  // The writers work on these tables, so the tables are declared first and outlive them.
  LobbyTables tables;
  LobbySectionWriters writers{tables, LobbyRole::MatchServer};
};

TEST_F(SectionWritersTest, TheProjectDocumentWritesEveryServerSection) {
  const json doc = Document();
  auto written = Write(doc);
  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_EQ(tables.Units.size(), doc["units"].size());
  for (size_t i = 0; i < tables.Units.size(); ++i) {
    // An assertion, not an expectation, because the next lines dereference the slot. A gap in the
    // document's indexes would leave a null entry here.
    ASSERT_TRUE(tables.Units[i]) << i;
    EXPECT_EQ(tables.Units[i]->model.index, static_cast<int>(i));
    // Card and unit data are separate records kept in parallel lists: the same index must describe
    // the same unit in both.
    EXPECT_EQ(tables.UnitCardData[i]->Name, tables.UnitData[i]->name);
  }
  EXPECT_EQ(tables.Heroes.size(), doc["heroes"].size());
  EXPECT_EQ(tables.Bosses.size(), doc["bosses"].size());
  EXPECT_FALSE(tables.BotDecks.empty());
  EXPECT_FALSE(tables.SpawnerData.empty());
  EXPECT_FALSE(tables.ArenaModifierDictionary.empty());
  // front() would be invalid on an empty list, but the message is evaluated only when the
  // expectation fails, and then there is at least one warning.
  EXPECT_TRUE(writers.warnings().empty()) << writers.warnings().front().message;
}

TEST_F(SectionWritersTest, AnUnchangedCountReusesTheRecordsAndANewCountKeepsTheCardsOfKnownIndexes) {
  // The template must be set before the write, since new card slots are filled from it.
  tables.EMPTY_UNIT_MODEL.renderedImageName = "placeholder";
  ASSERT_TRUE(Write(json{{"units", {Unit(1), Unit(0, 3)}}}).ok());  // listed out of index order
  // These keep the record pointers, so the later comparisons test identity and not equal contents.
  const auto unit0 = tables.Units[0];
  const auto card0 = tables.UnitCardData[0];
  const auto card1 = tables.UnitCardData[1];
  EXPECT_EQ(card0->Name, "U0");
  // The starting rank is twice the rarity: 3 gives 6 here, and the rewrite with rarity 0 gives 0.
  EXPECT_EQ(card0->StartingRank, 6);
  EXPECT_EQ(card0->renderedImageName, "placeholder");  // the app's own fields come from the template
  EXPECT_NE(card0, card1);                              // each empty slot has its own copy
  EXPECT_EQ(card1->Name, "U1");

  // Still two units, so the records are rewritten in place: the new name can be read through the
  // pointer taken before this write.
  ASSERT_TRUE(Write(json{{"units", {Unit(0, 0, "Renamed"), Unit(1)}}}).ok());
  EXPECT_EQ(tables.Units[0], unit0);
  EXPECT_EQ(tables.UnitCardData[0], card0);
  EXPECT_EQ(card0->Name, "Renamed");
  EXPECT_EQ(card0->StartingRank, 0);

  // Going from two units to three replaces the unit records but only extends the cards. Anything
  // holding a card pointer stays valid across the change, while a held unit pointer would show old
  // data.
  ASSERT_TRUE(Write(json{{"units", {Unit(0), Unit(1), Unit(2)}}}).ok());
  EXPECT_NE(tables.Units[0], unit0);          // a new count: new unit records
  EXPECT_EQ(tables.UnitCardData[0], card0);   // card records of known indexes stay
  EXPECT_EQ(tables.UnitCardData[1], card1);
  EXPECT_EQ(tables.UnitCardData[2]->Name, "U2");
}

TEST_F(SectionWritersTest, TheMatchServerLeavesTheCurrentRankAndThePhoneSetsIt) {
  ASSERT_TRUE(Write(json{{"units", {Unit(0, 2)}}, {"heroes", {Hero(0)}}}).ok());
  EXPECT_EQ(tables.UnitCardData[0]->StartingRank, 4);
  // The match server writes the starting rank only; the current rank stays 0.
  EXPECT_EQ(tables.UnitCardData[0]->Rank, 0);
  EXPECT_EQ(tables.HeroCardData[0]->Rank, 0);
  // A second writer on the same tables, differing only in its role. The count is still one, so it
  // updates the cards written above.
  LobbySectionWriters phone(tables, LobbyRole::Phone);
  // The single-section methods take the section's list itself, not a document with a key; the
  // braces wrap the one record into an array.
  phone.WriteUnitData(json{Unit(0, 2)});
  phone.WriteHeroData(json{Hero(0)});
  EXPECT_EQ(tables.UnitCardData[0]->Rank, 4);
  EXPECT_EQ(tables.HeroCardData[0]->Rank, 2);
  // The cards name their pictures by the kind's content id.
  EXPECT_EQ(tables.UnitCardData[0]->renderedImageName, "unit_0");
  EXPECT_EQ(tables.HeroCardData[0]->renderedImageName, "hero_0");
}

TEST_F(SectionWritersTest, HeroEffectsTheRecordDoesNotCarryKeepTheirFields) {
  // There is an upgrade type for the duration but none for the value. A type of 1 means percentage
  // and a missing one leaves the flag false, as the checks below show for each.
  const json effect{{"name", "burn"}, {"duration", 3}, {"value", 40}, {"value_type", 1}, {"value_upgrade", 5},
                    {"duration_upgrade_type", 1}};
  ASSERT_TRUE(Write(json{{"heroes", {Hero(0, {{"effect2", effect}, {"status", 2}, {"upgrade_cooldown_type", 1}})}}}).ok());
  const HeroScriptableObject& h = *tables.Heroes[0];
  EXPECT_FALSE(h.isEffect1);
  EXPECT_TRUE(h.isEffect2);
  EXPECT_EQ(h.effect2Name, "burn");
  EXPECT_EQ(h.duration2, 3);
  EXPECT_EQ(h.effect2, 40);
  EXPECT_TRUE(h.effect2Percentage);
  EXPECT_TRUE(h.duration2UpgradePercentage);
  EXPECT_FALSE(h.effect2UpgradePercentage);
  EXPECT_FALSE(h.active);  // status 2 is inactive, as 0
  EXPECT_TRUE(h.coolDownUpgradePercentage);

  // A marker that differs from "burn" and from an empty name, so the check can tell a field left
  // alone from one written again or cleared. It relies on the hero count staying at one, which
  // keeps the record.
  tables.Heroes[0]->effect2Name = "kept";
  ASSERT_TRUE(Write(json{{"heroes", {Hero(0)}}}).ok());
  EXPECT_EQ(tables.Heroes[0]->effect2Name, "kept");
}

TEST_F(SectionWritersTest, SmallSectionsTakeTheirDefaults) {
  // In these initializers a list of string-and-value pairs becomes an object and other lists
  // become arrays. The rewards are therefore an array of one object and the number 7.
  const json doc{
      {"critical_damage_data", json::object()},
      {"resources", {{"league_trophy_threshold", 4000}, {"coop_endgame_rewards", {{{"gold", 50}, {"chest", "chest_gold"}}, 7}}}},
      {"events", {{{"id", "challenge"}, {"type", 1}, {"card_level", 9}}, {{"id", "kravo"}, {"critical_damage", 150}}}},
      {"faction_config", {{"enabled", true}, {"picked_faction", "faction_frost"}, {"last_edit_time", 1700000000000}}},
  };
  // Both fields start with values that the write must replace. Without them, a default that was
  // never written could go unnoticed.
  tables.BaseCriticalDamage = 1;
  tables.MileStoneData = json::array({1});
  ASSERT_TRUE(Write(doc).ok());
  EXPECT_EQ(tables.BaseCriticalDamage, 200);
  EXPECT_EQ(tables.BaseCriticalRate, 5);
  EXPECT_EQ(tables.LeagueTrophyThreshold, 4000);
  EXPECT_FALSE(tables.MileStoneData);  // no thresholds array: none
  EXPECT_EQ(tables.CoOpRewardInfoDatas,
            (std::vector<CoOpRewardInfoData>{{50, "chest_gold"}, {0, ""}}));  // an entry that is no object: gold 0
  const auto& challenge = tables.GameModeEventServerDatas.at("challenge");
  EXPECT_EQ(challenge.GameModeEventType, 1);
  EXPECT_EQ(challenge.GameModeEventCardLevelCap, 9);
  // An event without critical values takes the same 200 and 5 as the base section; the second
  // event overrides only the damage with 150.
  EXPECT_EQ(challenge.CriticalDamage, 200);
  EXPECT_EQ(challenge.CriticalRate, 5);
  EXPECT_EQ(tables.GameModeEventServerDatas.at("kravo").CriticalDamage, 150);
  EXPECT_TRUE(tables.FactionConfig.enabled);
  EXPECT_EQ(tables.FactionConfig.pickedFactionId, "faction_frost");
  // This number does not fit in 32 bits, so the check also guards the width of the field.
  EXPECT_EQ(tables.FactionConfig.lastEditTime, 1700000000000);

  // Without the section the faction feature is off; the rest stays.
  ASSERT_TRUE(Write(json::object()).ok());
  EXPECT_FALSE(tables.FactionConfig.enabled);
  EXPECT_EQ(tables.FactionConfig.pickedFactionId, "faction_frost");
}

TEST_F(SectionWritersTest, FactionsSkillsAndModifierGroupsAreKeyed) {
  // The second skill has no skill_data at all, which is accepted and gives empty values. Once that
  // object is present its sides are checked, as the error cases further down show.
  const json doc{
      {"faction_data", {{{"id", "faction_ember"}, {"name", "Ember"}, {"display_index", 2},
                         {"units", {{{"name", "Fire Dragon"}, {"id", "unit_fire_dragon"}}}}}}},
      {"skill_data", {{{"id", "skill_a"}, {"type", 4},
                       {"skill_data", {{"pvp", {{"description", "p"}, {"value", {{"duration", 5}, {"effects", {{{"type", 1}, {"amount", 12.5}}}}}}}},
                                       {"coop", {{"value", {{"effects", json::array()}}}}}}}},
                      {{"id", "skill_b"}}}},
      {"game_modifiers", {{"modifiers", {{{"id", "m1"}, {"modifier_type", 2}, {"props", json::array()}}}},
                          {"config", {{"enabled_on_coop", true}, {"coop_modifier_pool", {"m1"}},
                                      {"arena_groups", {{{"arena_begin", 2}, {"arena_end", 5}, {"modifier_pool", {"m1"}}}}}}}}},
      {"leaderbot_system_config", {{"conditions", "not a list"}}},
  };
  // One entry is put in beforehand, so that a section with an unusable list can be seen to leave
  // it in place.
  tables.leaderBotMatchingConditions = {{0.5f, 100, 2, 10}};
  auto written = Write(doc);
  ASSERT_TRUE(written.ok()) << written.error().message;
  const FactionData& ember = tables.Factions.at("faction_ember");
  EXPECT_EQ(ember.displayIndex, 2);
  // Each pair is name first, then id, whatever order the keys have in the JSON object.
  EXPECT_EQ(ember.nameIdPairs, (std::vector<std::pair<std::string, std::string>>{{"Fire Dragon", "unit_fire_dragon"}}));
  const auto& a = tables.FactionSkills.at("skill_a");
  EXPECT_EQ(a.behaviour, core::FactionSkillType::SpeedUp);
  EXPECT_EQ(a.pvpSkillValues.duration, 5);
  ASSERT_EQ(a.pvpSkillValues.values.size(), 1u);
  // 12.5 is exact in binary, so comparing floats for equality is sound here; a value such as 0.1
  // would need more care.
  EXPECT_EQ(a.pvpSkillValues.values[0].amount, 12.5f);
  EXPECT_TRUE(a.coopSkillValues.values.empty());
  EXPECT_TRUE(tables.FactionSkills.at("skill_b").pvpSkillValues.values.empty());
  EXPECT_TRUE(tables.ModifiersEnabledAtCoop);
  // Groups are keyed by the pair of first and last arena, so a look-up needs both bounds: {2, 5},
  // not just 2.
  EXPECT_EQ(tables.ArenaGroupsMap.at({2, 5}).modifierIDList, std::vector<std::string>{"m1"});
  EXPECT_EQ(tables.CoopArenaModifierPool, std::vector<std::string>{"m1"});
  EXPECT_EQ(tables.leaderBotMatchingConditions.size(), 1u);  // conditions not a list: nothing changes
}

// Each case has one fault and the start of the message it must give. The path names the section,
// then the position in the list counted from 0, then the field: a second event with the id "a"
// gives events[1].id. Only the start is compared, so the rest of the wording may change.
TEST_F(SectionWritersTest, ABadSectionStopsTheWriteWithItsKeyPathAndEarlierSectionsStay) {
  struct Case {
    const char* name;
    json document;
    std::string errorStart;
  };
  const std::vector<Case> cases = {
      {"units not a list", {{"units", "x"}}, "units: expected array"},
      {"critical damage not an object", {{"critical_damage_data", 5}}, "critical_damage_data: expected object"},
      {"critical damage of the wrong kind", {{"critical_damage_data", {{"base_critical_rate", "5"}}}},
       "critical_damage_data.base_critical_rate"},
      {"league threshold missing", {{"resources", json::object()}}, "resources.league_trophy_threshold"},
      {"event id repeated", {{"events", {{{"id", "a"}}, {{"id", "a"}}}}}, "events[1].id"},
      {"event not an object", {{"events", {1}}}, "events[0]: expected object"},
      {"faction without units", {{"faction_data", {{{"id", "f"}}}}}, "faction_data[0].units"},
      {"faction id repeated", {{"faction_data", {{{"id", "f"}, {"units", json::array()}}, {{"id", "f"}, {"units", json::array()}}}}},
       "faction_data[1].id"},
      {"skill side missing", {{"skill_data", {{{"id", "s"}, {"skill_data", {{"pvp", json::object()}}}}}}},
       "skill_data[0].skill_data.pvp.value"},
      {"faction config of the wrong kind", {{"faction_config", {{"enabled", 1}}}}, "faction_config.enabled"},
  };
  for (const auto& c : cases) {
    // Fresh tables for every case; otherwise a hero left by the previous one would satisfy the
    // last check.
    LobbyTables t;
    LobbySectionWriters w(t, LobbyRole::MatchServer);
    json doc = c.document;
    // Where the key stands in the document does not matter, as the writer follows its own section
    // order. Moving heroes behind one of the failing sections would break the check at the end of
    // the loop.
    doc["heroes"] = json{Hero(0)};  // written before any of the failing sections
    auto written = w.WriteServerSections(doc);
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.error().code, kSectionWriteError) << c.name;
    EXPECT_TRUE(written.error().message.starts_with(c.errorStart)) << c.name << ": " << written.error().message;
    // Units are written before heroes, so that one case stops too early for any hero to exist. The
    // name is made a std::string because comparing two char pointers would compare addresses.
    if (std::string(c.name) != "units not a list") { EXPECT_EQ(t.Heroes.size(), 1u) << c.name; }
  }
}

// Three listed units make three slots, 0 to 2. Index 5 lies outside them, and the unit for slot 1
// has rarity 4, so only slot 0 is filled. The boss index 12 is likewise beyond its list of one.
// The write still succeeds.
TEST_F(SectionWritersTest, LeftOutRecordsAreWarningsNotFailures) {
  // An index beyond the list and a rarity outside 0 to 3 leave that record out.
  auto written = Write(json{{"units", {Unit(0), Unit(5), Unit(1, 4)}}, {"bosses", {{{"index", 12}}}}});
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(tables.Units[0]);
  EXPECT_FALSE(tables.Units[1]);
  EXPECT_FALSE(tables.Units[2]);
  EXPECT_GE(writers.warnings().size(), 3u);
  // The path uses the place in the list, 1, and not the record's own index, 5. Warnings come in
  // the order the records are met.
  EXPECT_TRUE(writers.warnings()[0].message.starts_with("units[1].index")) << writers.warnings()[0].message;
}

TEST(ResizeArrayTest, KeepsTheFirstEntriesUpToTheNewLength) {
  const std::vector<std::shared_ptr<int>> three{std::make_shared<int>(1), std::make_shared<int>(2), std::make_shared<int>(3)};
  const auto five = ResizeArray(three, 5);
  ASSERT_EQ(five.size(), 5u);
  // The new list shares the objects of the old one, since equal shared pointers point to the same
  // int. Added slots are null, so callers must fill them before use.
  EXPECT_EQ(five[2], three[2]);
  EXPECT_FALSE(five[3]);
  EXPECT_FALSE(five[4]);
  // Shortening drops entries from the end, and the list passed in is left as it was: the next line
  // still finds all three in it.
  EXPECT_EQ(ResizeArray(three, 2), (std::vector<std::shared_ptr<int>>{three[0], three[1]}));
  EXPECT_EQ(ResizeArray(three, 3), three);
}

}  // namespace
}  // namespace backend::lobby
