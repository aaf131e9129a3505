// The main job's bot match plays from the configuration its session applied.
#include "apps/play/lobby_content.h"

#include <gtest/gtest.h>

#include "backend/lobby/section_writers.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace play {
namespace {

// Two copies of the content are loaded from the same folder, and only `fromTables` is then
// overwritten from the applied document. The untouched copy is the reference, so any loss on the
// way from JSON through the tables shows up as a difference.
TEST(LobbyContentTest, TheAppliedTablesPlayTheSameMatchAsTheDataFiles) {
  const std::string data = test_support::SourcePath("data");
  auto fromFiles = battle::bot::BotMatchContent::Load(data);
  ASSERT_TRUE(fromFiles.ok()) << fromFiles.error().message;
  auto fromTables = battle::bot::BotMatchContent::Load(data);
  ASSERT_TRUE(fromTables.ok());

  const nlohmann::json document = nlohmann::json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  backend::lobby::LobbyTables tables;
  {
    // The runtime and its scope are needed only while the writers fill the tables. `tables` is
    // declared outside the block because the steps below still read it after the runtime is gone.
    platform::engine::Runtime runtime;
    platform::engine::Runtime::Scope scope(runtime);
    battle::units::UnitModelBuilder builder;
    backend::lobby::LobbySectionWriters writers(tables, builder);
    ASSERT_TRUE(writers.WriteAllSections(document).ok());
  }
  ASSERT_TRUE(UseAppliedConfiguration(fromTables.value(), document, tables).ok());
  EXPECT_EQ(fromTables.value().bots.BotDecks, fromFiles.value().bots.BotDecks);
  EXPECT_EQ(fromTables.value().match.enemies.SpawnerData.size(), fromFiles.value().match.enemies.SpawnerData.size());

  // Both matches share one seed, so a different deck, winner or frame count can only come from the
  // content.
  battle::bot::BotMatchOptions options;
  options.seed = 7;
  const auto a = battle::bot::RunBotMatch(options, fromFiles.value());
  const auto b = battle::bot::RunBotMatch(options, fromTables.value());
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(b.value().decks, a.value().decks);
  EXPECT_EQ(b.value().winner, a.value().winner);
  EXPECT_EQ(b.value().frames, a.value().frames);

  // The document is the same valid one as before, so this refusal is due to the unfilled tables
  // alone.
  backend::lobby::LobbyTables empty;
  EXPECT_FALSE(UseAppliedConfiguration(fromTables.value(), document, empty).ok());
}

}  // namespace
}  // namespace play
