// The battle's configuration records: hero kinds, bosses, the spawn tuning
// and co-op waves, arena modifiers, bot decks, what the match server keeps
// of a game-mode event and the faction skill records. The section readers
// (enemy_sections.h, bot_sections.h) and the battle tables (battle_tables.h)
// hold them; this is their one definition.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/lobby/deck_card.h"

namespace core::lobby {

// One hero kind's values; effect 1 has the plain names, effects 2 and 3 the
// numbered ones.
struct HeroScriptableObject {
  int32_t index = 0;
  std::string id;
  std::string name;
  std::string description;
  core::Rarity rarity = core::Rarity::Common;
  float cooldown = 0;
  float duration = 0, duration2 = 0, duration3 = 0;
  bool isEffect1 = false, isEffect2 = false, isEffect3 = false;
  std::string effectName, effect2Name, effect3Name;
  float effect = 0, effect2 = 0, effect3 = 0;
  bool effectPercentage = false, effect2Percentage = false, effect3Percentage = false;
  float cooldownUpgrade = 0;
  bool coolDownUpgradePercentage = false;
  float durationUpgrade = 0, duration2Upgrade = 0, duration3Upgrade = 0;
  bool durationUpgradePercentage = false, duration2UpgradePercentage = false, duration3UpgradePercentage = false;
  float effectUpgrade = 0, effect2Upgrade = 0, effect3Upgrade = 0;
  bool effectUpgradePercentage = false, effect2UpgradePercentage = false, effect3UpgradePercentage = false;
  bool active = false;
  int32_t trophyLevel = 0;
  int32_t arena = 0;
  std::string localized_name;

  bool operator==(const HeroScriptableObject&) const = default;
};

// A boss kind of the catalogue (the "bosses" section; slot = its index).
struct EnemyScriptableObject {
  core::EnemyType enemyType = core::EnemyType::Mob;
  std::string name;
  std::string description;
  std::string id;
  int32_t index = 0;

  bool operator==(const EnemyScriptableObject&) const = default;
};

// One co-op end-of-match reward row.
struct CoOpRewardInfoData {
  int32_t gold = 0;
  std::string chestId;

  bool operator==(const CoOpRewardInfoData&) const = default;
};

// What the match server keeps of a game-mode event.
struct GameModeEventServerData {
  std::string GameModeEventId;
  int32_t GameModeEventType = 0;
  int32_t GameModeEventModifierType = 0;
  int32_t CriticalDamage = 200;
  int32_t CriticalRate = 5;
  int32_t GameModeEventCardLevelCap = 0;
  int32_t ArenaIndex = 0;

  bool operator==(const GameModeEventServerData&) const = default;
};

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

// One card of a bot deck: the content id and card level from the
// configuration (level 0 when it gives none); `index` (the kind) and
// `powerUpLevel` are filled by whoever turns the deck into a battle deck.
using BotDeckElement = BattleDeckElement;
inline BotDeckElement BotCard() {
  BotDeckElement e;
  e.rankLevel = 0;
  e.powerUpLevel = 0;
  return e;
}

// One bot deck: five units and a hero with card levels, when it may be
// chosen, and the bot's play settings that come with it.
struct BotDeckSO {
  std::array<BotDeckElement, 5> units{BotCard(), BotCard(), BotCard(), BotCard(), BotCard()};
  BotDeckElement hero = BotCard();
  std::string name;
  bool pvpDeck = false;
  // Player trophies for which the deck may be chosen (both ends included).
  int32_t minTrophy = std::numeric_limits<int32_t>::min();
  int32_t maxTrophy = std::numeric_limits<int32_t>::max();
  // Player event win counts for which an event deck may be chosen.
  int32_t minWin = 0;
  int32_t maxWin = 0;
  float minActionTime = 3;
  float maxActionTime = 5;
  BotDifficulty botDifficulty = BotDifficulty::Beginner;
  int32_t heroCooldownReduction = 0;
  DeckEventType eventType = DeckEventType::NotSelected;
  // Reserved for leader bots: never chosen by the trophy range.
  bool isLeaderBotDeck = false;

  bool operator==(const BotDeckSO&) const = default;
};

// One condition of the leader-bot roll; a threshold of 0 means any.
struct LeaderBotMatchingCondition {
  float WinRate = 0;
  int32_t Trophy = 0;
  int32_t WinStreak = 0;
  float Probability = 0;  // percent

  bool operator==(const LeaderBotMatchingCondition&) const = default;
};

// The live faction skill's schedule: which faction and skill the backend
// picked for the current period.
struct FactionConfig {
  int64_t schedule = 0;
  int64_t lastEditTime = 0;
  std::string pickedFactionId;
  std::string pickedSkillId;
  bool enabled = false;
};

struct FactionSkillValue {
  int type = 0;  // 0 flat, 1 percent
  float amount = 0;
};

struct FactionSkillSubData {
  std::string description;
  float duration = 0;
  std::vector<FactionSkillValue> values;
};

// One faction skill as the configuration gives it, with its PvP and co-op values.
struct FactionSkillData {
  std::string name;
  std::string description;
  std::string id;
  core::FactionSkillType behaviour = core::FactionSkillType::Routine;
  FactionSkillSubData pvpSkillValues;
  FactionSkillSubData coopSkillValues;
};

}  // namespace core::lobby
