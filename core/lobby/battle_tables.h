// The battle half of the lobby tables: what a match is built from, as the
// last applied configuration gave it (unit and hero records, the units' model
// records, the spawn tuning and co-op waves, bosses, arena modifiers, bot
// decks, the game-mode and co-op server data, the faction rules). The phone
// and the match server both read it; the section writers of backend/lobby
// rewrite it in place on every configuration load. A battle builds its own
// unit models, with their ability objects, from the unit records.
//
// Records a screen or match holds on to (unit, hero, spawner, deck and boss
// records) are shared objects: a load with the same count reuses and
// overwrites them, so whoever kept one sees the new values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/lobby/battle_records.h"
#include "core/lobby/unit_model_record.h"
#include "core/lobby/unit_records.h"

namespace core::lobby {

struct BattleTables {
  // Units: slot = the unit's index.
  std::vector<std::optional<UnitSerializable>> UnitData;
  std::vector<std::shared_ptr<UnitScriptableObject>> Units;
  std::map<int32_t, std::vector<UnitSpecsSerializable>> UnitSpecList;
  // Heroes: slot = the hero's index.
  std::vector<std::shared_ptr<HeroScriptableObject>> Heroes;
  // The hero records as read (the battle builds its heroes from them).
  std::vector<std::optional<HeroSerializable>> HeroData;
  std::map<int32_t, std::vector<HeroSpecsSerializable>> HeroSpecList;

  // Spawn tuning per arena and the co-op wave table.
  std::vector<std::shared_ptr<SpawnerScriptableObject>> SpawnerData;
  std::vector<CoopWaveData> CoopWaveDatas;
  int32_t BaseCriticalDamage = 200;
  int32_t BaseCriticalRate = 5;

  std::vector<std::shared_ptr<BotDeckSO>> BotDecks;
  std::vector<std::shared_ptr<BotDeckSO>> GameModeBotDecks;
  std::vector<LeaderBotMatchingCondition> leaderBotMatchingConditions;
  // Boss kinds: slot = the boss's index.
  std::vector<std::shared_ptr<EnemyScriptableObject>> Bosses;

  std::vector<CoOpRewardInfoData> CoOpRewardInfoDatas;
  // The trophy thresholds of the arenas (a JSON array), none when absent.
  std::optional<nlohmann::ordered_json> MileStoneData;
  int32_t LeagueTrophyThreshold = 0;

  std::map<std::string, GameModeEventServerData> GameModeEventServerDatas;

  ::core::lobby::FactionConfig FactionConfig;
  std::map<std::string, FactionSkillData> FactionSkills;

  std::map<std::string, Modifier> ArenaModifierDictionary;
  // Key: (first arena, last arena).
  std::map<std::pair<int32_t, int32_t>, ArenaGroups> ArenaGroupsMap;
  std::optional<std::vector<std::string>> CoopArenaModifierPool;
  bool ModifiersEnabledAtCoop = false;

  // The unit record of that kind, or nullptr.
  const UnitSerializable* Unit(int32_t index) const;
  const HeroScriptableObject* Hero(int32_t index) const;
};

}  // namespace core::lobby
