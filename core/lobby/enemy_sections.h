// The lobby configuration sections the battle's enemies read: the spawn
// tuning per arena and the co-op wave table ("spawner"), the boss catalogue
// ("bosses") and the arena modifiers with their arena groups
// ("game_modifiers"). Everything is checked where it is read: a bad record is
// reported in `errors` and left out or repaired, so the battle never indexes
// past what the configuration gave.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/lobby/battle_records.h"
#include "platform/base/result.h"

namespace core::lobby {

struct EnemySections {
  // The number of arenas the spawner indexes by arena (0 to 11).
  static constexpr int ARENA_COUNT = 12;
  static constexpr int BOSS_KIND_COUNT = 9;

  std::vector<SpawnerScriptableObject> SpawnerData;
  std::vector<CoopWaveData> CoopWaveDatas;
  // Slot = the record's index (0 to 8); an empty slot had no valid record.
  std::vector<std::optional<EnemyScriptableObject>> Bosses;
  std::map<std::string, Modifier> ArenaModifierDictionary;
  // In configuration order.
  std::vector<ArenaGroups> ArenaGroupsList;
  std::optional<std::vector<std::string>> CoopArenaModifierPool;
  bool ModifiersEnabledAtCoop = false;
  std::vector<platform::Error> errors;

  // Reads the three sections of a lobby document (absent sections stay empty).
  static EnemySections Read(const nlohmann::ordered_json& document);
  // Each reads one section's value into these tables (the "spawner",
  // "bosses" and "game_modifiers" values themselves).
  void ReadSpawnerSection(const nlohmann::ordered_json& section);
  void ReadBossSection(const nlohmann::ordered_json& section);
  void ReadGameModifierSection(const nlohmann::ordered_json& section);

  // The smallest arena_begin of the groups, at most 11 (11 without groups).
  int GetModifierPoolBeginArena() const;
  // The tuning of an arena; an index without an entry falls back to the last
  // entry (and to the defaults when there is none).
  const SpawnerScriptableObject& SpawnerFor(int arenaIndex) const;
};

}  // namespace core::lobby
