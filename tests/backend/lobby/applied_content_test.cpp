// A match plays from the configuration a session applied.
#include "battle/bot/bot_match.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backend/lobby/section_writers.h"
#include "backend/lobby/server_lobby_copy.h"
#include "platform/engine/runtime.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

// Plays one match from the data files and one from tables written out of the lobby document, and
// expects the same result from both.
TEST(LobbyContentTest, TheAppliedTablesPlayTheSameMatchAsTheDataFiles) {
  const std::string data = test_support::SourcePath("data");
  auto fromFiles = battle::bot::BotMatchContent::Load(data);
  ASSERT_TRUE(fromFiles.ok()) << fromFiles.error().message;
  // Starts as a second copy of the file content, on which the applied configuration is then laid;
  // the first stays as the reference.
  auto fromTables = battle::bot::BotMatchContent::Load(data);
  ASSERT_TRUE(fromTables.ok());

  const nlohmann::json document = nlohmann::json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  LobbyTables tables;
  {
    platform::engine::Runtime runtime;
    // The section writers run inside a runtime scope, which the block closes before any match is
    // played.
    platform::engine::Runtime::Scope scope(runtime);
    LobbySectionWriters writers(tables);
    ASSERT_TRUE(writers.WriteAllSections(document).ok());
  }
  // The same tables serve both table arguments.
  ASSERT_TRUE(fromTables.value().UseAppliedConfiguration(document, tables, tables).ok());
  EXPECT_EQ(fromTables.value().bots.BotDecks, fromFiles.value().bots.BotDecks);
  EXPECT_EQ(fromTables.value().match.enemies.SpawnerData.size(), fromFiles.value().match.enemies.SpawnerData.size());
  // The end screen's chests and passive events are the applied ones.
  const auto& applied = fromTables.value().match.rewards;
  const auto& read = fromFiles.value().match.rewards;
  // Equal sizes plus a lookup of every id mean that neither side has a chest the other lacks.
  ASSERT_EQ(applied.Chests.size(), read.Chests.size());
  for (const auto& [id, chest] : read.Chests) {
    ASSERT_TRUE(applied.Chests.contains(id)) << id;
    EXPECT_EQ(applied.Chests.at(id).Name, chest.Name);
    EXPECT_EQ(applied.Chests.at(id).GoldReward, chest.GoldReward);
  }
  ASSERT_EQ(applied.passiveEventLobbyData.size(), read.passiveEventLobbyData.size());
  for (const auto& [id, e] : read.passiveEventLobbyData)
    EXPECT_EQ(applied.passiveEventLobbyData.at(id).eventEndDate, e.eventEndDate) << id;

  battle::bot::BotMatchOptions options;
  // Both matches share this seed, so a difference between them can come only from their content.
  options.seed = 7;
  const auto a = battle::bot::RunBotMatch(options, fromFiles.value());
  const auto b = battle::bot::RunBotMatch(options, fromTables.value());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(b.value().decks, a.value().decks);
  EXPECT_EQ(b.value().winner, a.value().winner);
  // The frame count is a sensitive check: a small difference in play can shift the end of the
  // match even when the winner is the same.
  EXPECT_EQ(b.value().frames, a.value().frames);

  LobbyTables empty;
  // Tables that nothing was written to are refused, even with a complete document beside them.
  EXPECT_FALSE(fromTables.value().UseAppliedConfiguration(document, empty, empty).ok());
}

// The match server's copy (its fourteen sections, applied from an answer and
// again from the disk) plays the configuration it was given: the document
// as served plays the data files' match, one with other unit values another.
// The battle takes the units and heroes the section writers read; the
// document's sections are not read a second time.
TEST(LobbyContentTest, TheBattleTakesTheWrittenRecordsWithoutReadingUnitsAgain) {
  // Writes the tables from the full document, empties two of its sections, and then applies both.
  // Units and heroes can then come only from the tables.
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(content.ok());
  auto document = nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  LobbyTables tables;
  {
    platform::engine::Runtime runtime;
    platform::engine::Runtime::Scope scope(runtime);
    LobbySectionWriters writers(tables);
    ASSERT_TRUE(writers.WriteAllSections(document).ok());
  }
  // What a second read of the document would now find.
  document["units"] = nlohmann::ordered_json::array();
  // Emptied only after the writers ran, so the tables still hold the records.
  document["heroes"] = nlohmann::ordered_json::array();
  ASSERT_TRUE(content.value().UseAppliedConfiguration(document, tables, tables).ok());
  const auto& lobby = content.value().match.lobby;
  // Without this, two empty lists would pass the size comparison.
  ASSERT_FALSE(tables.UnitData.empty());
  ASSERT_EQ(lobby.UnitData().size(), tables.UnitData.size());
  // Checked for null first, as the next line reads through the pointer.
  ASSERT_NE(lobby.Unit(0), nullptr);
  EXPECT_EQ(lobby.Unit(0)->id, tables.UnitData[0]->id);
  ASSERT_EQ(lobby.HeroData().size(), tables.HeroData.size());
  ASSERT_NE(lobby.Hero(0), nullptr);
  EXPECT_EQ(lobby.Hero(0)->id, tables.HeroData[0]->id);
  // The version, unlike the units, is still expected to match the document.
  EXPECT_EQ(lobby.version(), document["version"].get<std::string>());
}

// Takes each document through the server's copy twice, first from an answer and then from the
// disk, and plays the match from what the second pass applied.
TEST(LobbyContentTest, TheServersCopyPlaysTheConfigurationItWasGiven) {
  const std::string data = test_support::SourcePath("data");
  auto fromFiles = battle::bot::BotMatchContent::Load(data);
  ASSERT_TRUE(fromFiles.ok()) << fromFiles.error().message;
  battle::bot::BotMatchOptions options;
  options.seed = 7;
  // The reference result that both rounds below are measured against.
  const auto base = battle::bot::RunBotMatch(options, fromFiles.value());
  ASSERT_TRUE(base.ok());

  const nlohmann::json served = nlohmann::json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  nlohmann::json changed = served;
  for (auto& unit : changed["units"]) unit["base_action"]["single_value"] = 1.0;  // every hit does 1
  // Gives the altered document a version of its own, which the short answer below names in its
  // turn.
  changed["version"] = "changed";

  // The flag says whether the match must equal the reference. The altered document guards against
  // a copy that ignores what it was given, which the first round alone would not reveal.
  for (const auto& [document, sameMatch] : {std::pair{served, true}, std::pair{changed, false}}) {
    SCOPED_TRACE(document["version"].dump());
    test_support::BackendWorld w;
    LobbyData files{std::filesystem::path(w.folder) / "server"};
    LobbyTables tables;
    LobbySectionWriters writers{tables, LobbyRole::MatchServer};
    ServerLobbyCopy copy{files, writers};
    std::vector<nlohmann::json> applied;
    // Records each applied document whole, so the one read from the disk can be compared with the
    // one sent.
    copy.onApplied = [&](const nlohmann::json& d) { applied.push_back(d); };
    ASSERT_EQ(w.Await(copy.Initialize()), "");
    ASSERT_TRUE(w.Await(copy.ApplyAnswer(document, 1)));
    // Waits for the pending save, because the next answer relies on what is on the disk.
    if (copy.versionSave) w.Await(*copy.versionSave);
    // Carries the version and no sections, so the full document expected below cannot have come
    // from this answer.
    nlohmann::json current = {{"version", document["version"]}};  // "your copy is current": the disk serves
    ASSERT_TRUE(w.Await(copy.ApplyAnswer(current, 1)));
    // One entry for each answer; the initialisation applied nothing.
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1], document);

    // Starts blank instead of from Load, so that only the enemy templates and pool profiles come
    // from the files and any other file value cannot hide a missing one.
    battle::bot::BotMatchContent content;
    content.match.enemyTemplates = fromFiles.value().match.enemyTemplates;
    content.match.poolProfiles = fromFiles.value().match.poolProfiles;
    ASSERT_TRUE(content.UseAppliedConfiguration(applied[1], tables, tables).ok());
    const auto played = battle::bot::RunBotMatch(options, content);
    ASSERT_TRUE(played.ok());
    // The decks must match in both rounds, since the altered unit values do not change which cards
    // are dealt.
    EXPECT_EQ(played.value().decks, base.value().decks);
    // All three have to agree, so the altered round passes if the frames, the winner or the
    // remaining lives differ.
    const bool same = played.value().frames == base.value().frames && played.value().winner == base.value().winner &&
                      played.value().last.lives == base.value().last.lives;
    EXPECT_EQ(same, sameMatch) << "frames " << played.value().frames << " against " << base.value().frames;
  }
}

}  // namespace
}  // namespace backend::lobby
