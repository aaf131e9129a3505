// Copies of data/ with one thing broken: every value is refused or clamped
// with a message naming the file, the key path and what was used instead,
// and nothing aborts or overflows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/bot/bot_match.h"
#include "tests/support/source_files.h"

namespace battle::bot {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A private copy of the data folder, edited through JSON pointers.
class DataCopy {
 public:
  // Named by process too: other checkouts on this machine run the same case at once.
  explicit DataCopy(const std::string& name)
      : dir_(fs::temp_directory_path() / ("mtd-bad-data-" + name + "-" + std::to_string(::getpid()))) {
    // A run that was killed can leave its folder behind, and a later process may get the same id.
    // The recursive copy fails on files that already exist, so the old folder has to go first.
    fs::remove_all(dir_);
    fs::copy(test_support::SourcePath("data"), dir_, fs::copy_options::recursive);
  }
  ~DataCopy() { fs::remove_all(dir_); }
  // Edits add up over calls, since each one parses the file as the last call left it. The pointer
  // may name a whole element: "/bosses/0" replaces the first boss. A missing object key is
  // created.
  void Set(const std::string& file, const std::string& pointer, const json& value) {
    json doc = json::parse(std::ifstream(dir_ / file));
    doc[json::json_pointer(pointer)] = value;
    // The temporary stream flushes and closes at the end of the statement, so a Load that follows
    // reads the whole document.
    std::ofstream(dir_ / file) << doc.dump();
  }
  std::string dir() const { return dir_.string(); }

 private:
  fs::path dir_;
};

// The newline after each message, the last one included, is what the table test splits on.
std::string Joined(const std::vector<platform::Error>& errors) {
  std::string out;
  for (const auto& e : errors) out += e.message + "\n";
  return out;
}

// Wraps the number 1 in depth arrays, so Nested(2) is [[1]]. A depth of 300 passes the limit of
// 256 named in the expected message, which costs the whole document and not just the one value.
json Nested(int depth) {
  json v = 1;
  for (int i = 0; i < depth; ++i) v = json::array({v});
  return v;
}

TEST(BadData, EveryBadValueIsRefusedOrClampedWithItsFileKeyAndFallback) {
  const char* lobby = "lobby/lobby_config.json";
  const char* bosses = "enemies/boss_models.json";
  const std::string mob = "/spawner/spawners/0/common/mob/";
  const std::string pvpMob = "/spawner/spawners/0/pvp/mob/";
  struct Case {
    const char* file;
    std::string pointer;
    json value;
    // When false, Load itself fails and the message is in its error; when true, the content loads
    // and the message is one of match.errors.
    bool loads;
    // Every piece must be in one message.
    std::vector<std::string> expected;
  };
  // Several numbers sit where a narrowing conversion would hide the problem: 4294967297 cut to 32
  // bits is 1, 1e300 is a valid double but above the largest float, and 1e-44 is still above zero
  // as a float, so that row needs the lower limit of 0.01.
  const std::vector<Case> cases = {
      {bosses, "/bosses/1/scale", "big", true,
       {"enemies/boss_models.json: bosses[1].scale", "expected float, got string", "the default 1 is used"}},
      {bosses, "/bosses/1/scale", 1e300, true, {"bosses[1].scale", "out of float range", "the default 1 is used"}},
      {bosses, "/bosses/1/spellEventTime", 7, true, {"bosses[1].spellEventTime", "outside 0..1", "the default 0.5 is used"}},
      {bosses, "/bosses/2/index", "2", false,
       {"enemies/boss_models.json: bosses[2].index", "expected int32, got string", "the entry is left out"}},
      {bosses, "/bosses/2/index", 1e300, false, {"bosses[2].index", "out of range", "the entry is left out"}},
      {bosses, "/bosses/0", 5, false, {"bosses[0]: expected object, got number", "the entry is left out"}},
      {bosses, "/bosses/3/scale", Nested(300), false, {"boss_models.json is not JSON", "nested deeper than 256"}},
      {lobby, mob + "mob_speed_factor", 1e-44, true,
       {"lobby/lobby_config.json: spawner.spawners[0].common.mob.mob_speed_factor", "outside 0.01..100",
        "the default 1 is used"}},
      {lobby, pvpMob + "mob_spawn_amount", 2147483647, true,
       {"spawner.spawners[0].pvp.mob.mob_spawn_amount", "outside 0..100", "the default 1 is used"}},
      {lobby, "/spawner/spawners/0/common/boss/boss_mana_multiplier", 1e300, true,
       {"common.boss.boss_mana_multiplier", "outside", "the default 10 is used"}},
      {lobby, pvpMob + "mob_spawn_start_cooldowns/1", 0, true,
       {"pvp.mob.mob_spawn_start_cooldowns[1]", "0 seconds is not above 0", "the default [10] is used"}},
      {lobby, pvpMob + "mob_spawn_end_cooldowns/0", -2.5, true,
       {"pvp.mob.mob_spawn_end_cooldowns[0]", "-2.5 seconds is not above 0", "the default [8] is used"}},
      {lobby, "/bot_decks/3/units", json::array({json::object(), json::object()}), true,
       {"lobby/lobby_config.json: bot_decks[3].units", "holds 2 cards; a deck needs 5", "the deck is left out"}},
      {lobby, "/bot_decks/0/units/2/level", 2147483647, true,
       {"lobby/lobby_config.json: bot_decks[0].units[2].level", "outside 0..100 (2147483647)"}},
      {lobby, "/bot_decks/1/hero/level", -1, true, {"bot_decks[1].hero.level", "outside 0..100 (-1)"}},
      {lobby, "/chests/1/chest", 4294967297LL, true, {"lobby/lobby_config.json: chests[1].chest", "integer out of range"}},
      {"visuals/avatars.json", "/avatars/2/avatar_type", 9, true,
       {"visuals/avatars.json: avatars[2].avatar_type", "not an avatar type (9)"}},
      {"enemies/pool_profiles.json", "/profiles/basic/0/size", 4294967297LL, false,
       {"enemies/pool_profiles.json: pool \"Monster\" of profile \"basic\": size", "integer out of range"}},
      {"enemies/enemy_templates.json", "/templates/0/pathDuration", 1e300, false,
       {"enemies/enemy_templates.json: template \"Monster\": pathDuration", "out of float range"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.pointer);
    // The copy is rebuilt for each row, so a row sees its own edit and none of the earlier ones,
    // although the folder name is the same.
    DataCopy data("table");
    data.Set(c.file, c.pointer, c.value);
    auto loaded = BotMatchContent::Load(data.dir());
    ASSERT_EQ(loaded.ok(), c.loads) << (loaded.ok() ? Joined(loaded.value().match.errors) : loaded.error().message);
    // The newline is added so that the loop below, which takes a line only when it finds its end,
    // sees a load error as well.
    const std::string messages = loaded.ok() ? Joined(loaded.value().match.errors) : loaded.error().message + "\n";
    bool found = false;
    size_t start = 0;
    // Takes one message at a time, because pieces spread over two messages must not count as a
    // match.
    for (size_t end = messages.find('\n'); end != std::string::npos; start = end + 1, end = messages.find('\n', start)) {
      const std::string line = messages.substr(start, end - start);
      bool all = true;
      for (const auto& piece : c.expected) all = all && line.find(piece) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << messages;
  }
}

TEST(BadData, RefusedValuesLeaveTheDefaultsInForce) {
  DataCopy data("defaults");
  data.Set("lobby/lobby_config.json", "/spawner/spawners/0/common/mob/mob_speed_factor", 1e-44);
  data.Set("lobby/lobby_config.json", "/spawner/spawners/0/pvp/mob/mob_spawn_start_cooldowns", json::array({0, 0}));
  data.Set("enemies/boss_models.json", "/bosses/1/scale", 1e300);
  auto loaded = BotMatchContent::Load(data.dir());
  ASSERT_TRUE(loaded.ok());
  const auto& spawner = loaded.value().match.enemies.SpawnerFor(0);
  EXPECT_FLOAT_EQ(spawner.mobSpeedFactor, 1);
  // Two bad entries give the one-entry default list and not a default per entry. They also count
  // as one error, which together with the speed and the scale makes the three below.
  EXPECT_EQ(spawner.mobSpawnStartCooldowns, std::vector<float>{10});
  EXPECT_FLOAT_EQ(loaded.value().match.enemyTemplates.bossModels.scales[1], 1);
  EXPECT_EQ(loaded.value().match.errors.size(), 3u) << Joined(loaded.value().match.errors);
}

TEST(BadData, NoUsableBotDeckSaysWhy) {
  DataCopy data("decks");
  json doc = json::parse(std::ifstream(data.dir() + "/lobby/lobby_config.json"));
  // Removes the fifth card of each deck, since a single deck that still holds five would keep the
  // load from failing.
  for (auto& deck : doc["bot_decks"]) deck["units"].erase(4);
  std::ofstream(data.dir() + "/lobby/lobby_config.json") << doc.dump();
  auto loaded = BotMatchContent::Load(data.dir());
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().message.find("no usable bot deck"), std::string::npos);
  EXPECT_NE(loaded.error().message.find("bot_decks[0].units: holds 4 cards; a deck needs 5; the deck is left out"),
            std::string::npos)
      << loaded.error().message;
}

// The baseline for the table above: its messages can be put down to the edits as long as the
// unedited data gives none.
TEST(BadData, TheProjectDataLoadsWithoutAComplaint) {
  auto loaded = BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded.value().match.errors.empty()) << Joined(loaded.value().match.errors);
}

}  // namespace
}  // namespace battle::bot
