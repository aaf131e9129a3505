/*
 * Reads a small JSON document with planted faults through `EnemySections::Read` and checks what is
 * kept, reordered, padded, dropped and reported. The parsed sections then go by pointer into a
 * `BattleWorld`, so they are declared before it and outlive it. There an arena number first picks
 * the pool, a draw returns an id from it, and selecting that id puts the modifier in force. A last
 * test reads the project's own lobby config and expects no errors.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/enemies/recording_match.h"
#include "tests/support/source_files.h"

namespace battle::enemies {
namespace {

const char* kDocument = R"({
  "spawner": {
    "spawners": [ {"critical_rate": 7, "pvp": {"mob": {"mob_spawn_start_cooldowns": [10, 9],
                   "mob_spawn_end_cooldowns": [8], "mob_spawn_amount": 0}}} ],
    "coop_data": [ {"monster_count": 5, "miniboss_count": 2} ]
  },
  "bosses": [ {"name": "B", "id": "boss_b", "index": 1}, {"name": "A", "id": "boss_a", "index": 0},
              {"name": "X", "id": "boss_x", "index": 40} ],
  "game_modifiers": {
    "modifiers": [
      {"id": "m1", "modifier_type": 16, "name": "Weak monsters", "props": [{"key": "damage_buff", "value": -20.7}]},
      {"id": "m2", "modifier_type": 28, "name": "Grim", "props": [{"key": "tile_count", "value": 3}]}
    ],
    "config": {"enabled_on_coop": false,
               "arena_groups": [ {"arena_begin": 2, "arena_end": 10, "modifier_pool": ["m1", "m2", "nope"]},
                                 {"arena_begin": 11, "arena_end": 11, "modifier_pool": ["m2"]} ]}
  }
})";

core::lobby::EnemySections Sections() { return core::lobby::EnemySections::Read(nlohmann::json::parse(kDocument)); }

TEST(EnemySections, ReadsAndRepairsWhatIsWrong) {
  auto s = Sections();
  ASSERT_EQ(s.SpawnerData.size(), 1u);
  EXPECT_EQ(s.SpawnerData[0].criticalRate, 7);
  EXPECT_EQ(s.SpawnerData[0].mobSpawnEndCooldowns, (std::vector<float>{8, 8}));  // padded to the start length
  // With a single spawner entry, asking for 11 falls back to the last one.
  EXPECT_EQ(&s.SpawnerFor(11), &s.SpawnerData.back());
  ASSERT_EQ(s.Bosses.size(), 3u);
  // Bosses are placed by their `index`, not by document order. Index 40 does not fit a list of
  // three, so its entry is dropped and slot 2 stays empty while the size remains 3.
  EXPECT_EQ(s.Bosses[0]->id, "boss_a");
  EXPECT_EQ(s.Bosses[1]->id, "boss_b");
  EXPECT_FALSE(s.Bosses[2].has_value());
  // "nope" names no modifier in the document, so it is left out of the pool.
  EXPECT_EQ(s.ArenaGroupsList[0].modifierIDList, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(s.GetModifierPoolBeginArena(), 2);
  EXPECT_FALSE(s.errors.empty());
  auto missing = core::lobby::EnemySections::Read(nlohmann::json::parse(R"({"game_modifiers": {"modifiers": [], "config": {"arena_groups": []}}})"));
  EXPECT_TRUE(missing.ArenaModifierDictionary.empty());
  EXPECT_FALSE(missing.errors.empty());
}

TEST(ArenaModifiers, NeverRepeatsWithTwoOrMoreAndPoolIsACopy) {
  auto s = Sections();
  testing::BattleWorld w(2, &s);
  int changes = 0;
  w.modifiers.onModifierChangeOnServer = [&] { ++changes; };
  w.modifiers.SetArenaModifierPool(5, false);
  std::string last;
  for (int wave = 0; wave < 6; ++wave) {
    // The queued number is 0 on every wave, so a change of id has to come from the rule against
    // repeats, not from the random source.
    w.random.ints.push_back(0);
    const std::string id = w.modifiers.ArenaModifierRandomNext(w.random);
    EXPECT_NE(id, last);
    w.modifiers.SelectArenaModifier(id);
    last = id;
  }
  EXPECT_EQ(changes, 6);
  w.modifiers.ResetArenaModifier();
  // Six draws and a reset leave the section's own list at two ids, because the world draws from a
  // copy.
  EXPECT_EQ(s.ArenaGroupsList[0].modifierIDList.size(), 2u);
  // A league player draws arena 11's group; below the first group there is no pool.
  w.modifiers.SetArenaModifierPool(3, true);
  EXPECT_EQ(*w.modifiers.PoolList(), std::vector<std::string>{"m2"});
  w.modifiers.SetArenaModifierPool(1, false);
  EXPECT_TRUE(w.modifiers.IgnoreArenaModifier());
  EXPECT_EQ(w.modifiers.ArenaModifierRandomNext(w.random), "");
}

TEST(ArenaModifiers, DamageDecreaseTruncatesTheValueFirst) {
  auto s = Sections();
  testing::BattleWorld w(2, &s);
  w.modifiers.SetArenaModifierPool(5, false);
  w.modifiers.SelectArenaModifier("m1");
  Enemy* e = w.Spawn("Monster", 0, 1000);
  // -20.7 is cut to -20 before use: 50 less 20 percent is 40, whereas the full value would give
  // 39.65.
  EXPECT_EQ(e->UpdateHealth(50, 0, false, true, 2, "u", false, false, 0, 0, 0, false), 40);
  // A value the modifier lacks reads as 0, never a crash.
  EXPECT_EQ(w.modifiers.Value(ArenaModifier::CHANCE), 0);
  // An empty id keeps the modifier in force.
  w.modifiers.SelectArenaModifier("");
  EXPECT_TRUE(w.modifiers.Is(ModifierType::MonsterDamageDecrease));
}

}  // namespace
}  // namespace battle::enemies

namespace battle::enemies {
namespace {

TEST(EnemySections, ProjectLobbySectionsReadCleanly) {
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  auto s = core::lobby::EnemySections::Read(
      nlohmann::json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"), nullptr, false));
  for (const auto& e : s.errors) ADD_FAILURE() << e.message;
  // These totals follow the data file and must change with it.
  EXPECT_EQ(s.SpawnerData.size(), 12u);
  EXPECT_EQ(s.Bosses.size(), 9u);
  EXPECT_EQ(s.ArenaModifierDictionary.size(), 29u);
}

}  // namespace
}  // namespace battle::enemies
