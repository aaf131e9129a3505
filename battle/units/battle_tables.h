// The battle half of the lobby tables: what a match is built from, as the
// last applied configuration gave it (unit and hero records and their models,
// the spawn tuning and co-op waves, bosses, arena modifiers, bot decks, the
// game-mode and co-op server data, the faction rules). The phone and the
// match server both read it; the section writers of backend/lobby rewrite it
// in place on every configuration load.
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

#include "battle/units/faction_skills.h"
#include "battle/units/unit_model.h"
#include "core/lobby/battle_records.h"
#include "core/lobby/unit_records.h"

namespace battle::units {

struct BattleTables {
  // Units: slot = the unit's index.
  std::vector<std::optional<core::lobby::UnitSerializable>> UnitData;
  std::vector<std::shared_ptr<UnitScriptableObject>> Units;
  std::map<int32_t, std::vector<core::lobby::UnitSpecsSerializable>> UnitSpecList;
  // Heroes: slot = the hero's index.
  std::vector<std::shared_ptr<core::lobby::HeroScriptableObject>> Heroes;
  // The hero records as read (the battle builds its heroes from them).
  std::vector<std::optional<core::lobby::HeroSerializable>> HeroData;
  std::map<int32_t, std::vector<core::lobby::HeroSpecsSerializable>> HeroSpecList;

  // Spawn tuning per arena and the co-op wave table.
  std::vector<std::shared_ptr<core::lobby::SpawnerScriptableObject>> SpawnerData;
  std::vector<core::lobby::CoopWaveData> CoopWaveDatas;
  int32_t BaseCriticalDamage = 200;
  int32_t BaseCriticalRate = 5;

  std::vector<std::shared_ptr<core::lobby::BotDeckSO>> BotDecks;
  std::vector<std::shared_ptr<core::lobby::BotDeckSO>> GameModeBotDecks;
  std::vector<core::lobby::LeaderBotMatchingCondition> leaderBotMatchingConditions;
  // Boss kinds: slot = the boss's index.
  std::vector<std::shared_ptr<core::lobby::EnemyScriptableObject>> Bosses;

  std::vector<core::lobby::CoOpRewardInfoData> CoOpRewardInfoDatas;
  // The trophy thresholds of the arenas (a JSON array), none when absent.
  std::optional<nlohmann::ordered_json> MileStoneData;
  int32_t LeagueTrophyThreshold = 0;

  std::map<std::string, core::lobby::GameModeEventServerData> GameModeEventServerDatas;

  ::battle::units::FactionConfig FactionConfig;
  std::map<std::string, FactionSkillData> FactionSkills;

  std::map<std::string, core::lobby::Modifier> ArenaModifierDictionary;
  // Key: (first arena, last arena).
  std::map<std::pair<int32_t, int32_t>, core::lobby::ArenaGroups> ArenaGroupsMap;
  std::optional<std::vector<std::string>> CoopArenaModifierPool;
  bool ModifiersEnabledAtCoop = false;

  // The unit record of that kind, or nullptr.
  const core::lobby::UnitSerializable* Unit(int32_t index) const;
  const core::lobby::HeroScriptableObject* Hero(int32_t index) const;
};

}  // namespace battle::units
