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

#include "platform/base/result.h"

namespace core::lobby {

// The spawn tuning of one arena (defaults of a fresh record).
struct SpawnerScriptableObject {
  int32_t criticalRate = 5;
  int32_t mobBaseManaReward = 10;
  float trojanMobHealthFactor = 0.25f;
  float trojanMiniBossHealthFactor = 0.25f;
  float mobSpeedFactor = 1;
  float smallMobSpeedFactor = 2;
  float miniBossSpeedFactor = 0.8f;
  float bossSpeedFactor = 1;
  float smallMobManaMultiplier = 2;
  float miniBossManaMultiplier = 5;
  float bossBaseManaMultiplier = 10;
  std::vector<float> mobSpawnStartCooldowns{10};
  std::vector<float> mobSpawnEndCooldowns{8};
  std::vector<float> smallMobSpawnStartCooldowns{10};
  std::vector<float> smallMobSpawnEndCooldowns{8};
  std::vector<float> miniBossSpawnStartCooldowns{10};
  std::vector<float> miniBossSpawnEndCooldowns{8};
  float mobSpawnQueueTimer = 0.5f;
  float waveFactor = 2;
  float mobHealthIncreaseCooldown = 10;
  float smallMobHealthIncreaseCooldown = 10;
  float miniBossHealthIncreaseCooldown = 10;
  int32_t bossBaseHealth = 12000;
  int32_t mobSpawnAmount = 1;
  int32_t currentMobHealth = 150;
  int32_t mobHealthIncrease = 150;
  int32_t currentSmallMobHealth = 300;
  int32_t smallMobHealthIncrease = 300;
  int32_t currentMiniBossHealth = 600;
  int32_t miniBossHealthIncrease = 600;
};

// One co-op wave: how many enemies of each kind, their health and lap times.
struct CoopWaveData {
  int32_t monster_count = 0, fastmonster_count = 0, miniboss_count = 0, boss_count = 0;
  int32_t monster_hp = 0, fastmonster_hp = 0, miniboss_hp = 0, boss_hp = 0;
  float monster_laptime = 0, fastmonster_laptime = 0, miniboss_laptime = 0, boss_laptime = 0;
  int32_t key_count = 0;
};

struct BossSerializable {
  std::string name;
  std::string description;
  std::string id;
  int32_t index = 0;
};

// One arena modifier definition.
struct Modifier {
  std::string ID;
  int32_t Type = 0;
  std::string Name;
  std::string Description;
  std::string addressableReference;
  std::map<std::string, float> modifierValues;
};

// An arena range and the modifier ids its matches draw from.
struct ArenaGroups {
  int32_t ArenaBegin = 0;
  int32_t ArenaEnd = 0;
  std::vector<std::string> modifierIDList;
};

struct EnemySections {
  // The number of arenas the spawner indexes by arena (0 to 11).
  static constexpr int ARENA_COUNT = 12;
  static constexpr int BOSS_KIND_COUNT = 9;

  std::vector<SpawnerScriptableObject> SpawnerData;
  std::vector<CoopWaveData> CoopWaveDatas;
  // Slot = the record's index (0 to 8); an empty slot had no valid record.
  std::vector<std::optional<BossSerializable>> Bosses;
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
