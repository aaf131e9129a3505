// The writers of the lobby configuration's sections into the content tables.
// The phone and the match server share them; `LobbyRole` picks the few rules
// in which they differ (the match server leaves a card's current rank alone,
// keeps an event deck's win bounds and reads its event type).
//
// Two conventions, as each section was designed:
// - the unit, hero, spawner, deck, boss, leader-bot and arena-modifier
//   readers leave a bad record out (its key path goes to `warnings`) and load
//   the rest;
// - every other writer stops at the first problem (a required key missing, a
//   value of the wrong kind, a repeated id): the tables keep what was written
//   before it and the whole write reports the error with its key path.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "platform/base/result.h"

namespace backend::lobby {

class LobbySectionWriters;

// Error code of a section that could not be written.
inline constexpr const char* kSectionWriteError = "lobby.section_write";

enum class LobbyRole { Phone, MatchServer };

class LobbySectionWriters {
 public:
  explicit LobbySectionWriters(LobbyTables& tables, LobbyRole role = LobbyRole::Phone);

  LobbyTables& tables() { return tables_; }

  // The sections of the match server's copy, in its order: "units",
  // "heroes", "spawner", "critical_damage_data", "bot_decks",
  // "game_mode_decks", "bosses", "resources" (co-op rewards, then arena
  // milestones), "events", "leaderbot_system_config", "faction_config"
  // (written also when absent), "faction_data", "skill_data",
  // "game_modifiers". A missing section is skipped. The first section that
  // fails ends the write; its error message starts with the section's key.
  platform::Result<void> WriteServerSections(const nlohmann::ordered_json& document);

  // The phone's twenty-six sections in their order: "units", "heroes",
  // "config", "chests", "trophy", "spawner", "season_pass", "news", "mails",
  // "shop", "experience", "wiki", "bot_decks", "game_mode_decks", "bosses",
  // "seven_day_rewards", "resources" (its seven writers), "events",
  // "career_quests", "matchmaking_texts", "passive_events", "faction_config"
  // (written also when absent), "faction_data", "skill_data",
  // "game_modifiers", "afk_detector_config". A missing section is skipped; a
  // list section must be a list of objects; an object or array section of
  // another kind reaches its writer as null. The first failure ends the
  // write, earlier sections stay.
  platform::Result<void> WriteAllSections(const nlohmann::ordered_json& document);
  // The light refresh: "config", then "news" and "mails" when present;
  // nothing at all without "config".
  platform::Result<void> WriteLightSections(const nlohmann::ordered_json& payload);

  // Sees the name of each writer just before it runs (tests).
  std::function<void(const char* writer)> beforeWriter;

  // Each writer takes the section's value. They throw SectionError (with the
  // key path) where the section cannot be written; WriteServerSections turns
  // that into its result.
  void WriteUnitData(const nlohmann::ordered_json& unitsData);
  void WriteUnitInfoData(const nlohmann::ordered_json& unitSpecData);
  void WriteHeroData(const nlohmann::ordered_json& heroesData);
  void WriteHeroInfoData(const nlohmann::ordered_json& heroSpecData);
  void WriteSpawnerData(const nlohmann::ordered_json& spawnerData);
  void WriteCriticalDamageData(const nlohmann::ordered_json& data);
  void WriteBotDecksData(const nlohmann::ordered_json& botDecksData);
  void WriteGameModeDecksData(const nlohmann::ordered_json& data);
  void WriteBossData(const nlohmann::ordered_json& bossesData);
  void WriteCoOpRewardInfos(const nlohmann::ordered_json& resources);
  void WriteArenaMileStoneData(const nlohmann::ordered_json& resources);
  // The match server's record of each event, keyed by event id.
  void WriteGameModeEventsData(const nlohmann::ordered_json& events);
  void WriteLeaderBotSystemConfig(const nlohmann::ordered_json& data);
  // `data` null: the section is absent (the faction feature is then off).
  void WriteFactionConfigData(const nlohmann::ordered_json& data);
  void WriteFactionData(const nlohmann::ordered_json& data);
  void WriteFactionSkillData(const nlohmann::ordered_json& data);
  void WriteGameModifierData(const nlohmann::ordered_json& data);

  // The phone's sections.
  void WriteConfigData(const nlohmann::ordered_json& configData);
  void WriteChestData(const nlohmann::ordered_json& chestData);
  void WriteTrophyData(const nlohmann::ordered_json& trophyData);
  static std::vector<TrophyReward> ParseTrophyReward(const nlohmann::ordered_json& rewardArrayObj, const std::string& path);
  void WriteSeasonPassData(const nlohmann::ordered_json& data);
  static PassReward ParseSeasonPassReward(const std::string& name, const nlohmann::ordered_json& value,
                                          const std::string& path);
  // Refuses (the section's error at `path`) a reward of `type` that names
  // what the game lacks: an emoji past its list, a chest outside the lobby's
  // chest table, a unit or hero card (by a non-empty id) outside the lobby's
  // cards (each table once it is written). A reward granting nothing would
  // be shown, claimed and lost.
  void CheckGrantable(int32_t type, const std::string& id, int32_t emoji, const std::string& path) const;
  void WriteNewsData(const nlohmann::ordered_json& newsData);
  void WriteMailData(const nlohmann::ordered_json& mailData);
  void WriteShopData(const nlohmann::ordered_json& shopData);
  void WriteExperienceData(const nlohmann::ordered_json& data);
  void WriteWikiData(const nlohmann::ordered_json& wikiData);
  void WriteSevenDayLoginData(const nlohmann::ordered_json& rewardsData);
  void WriteTipsAndTricksData(const nlohmann::ordered_json& resourcesData);
  void WriteCardUpgradeMapData(const nlohmann::ordered_json& data);
  void WriteAdsRelatedData(const nlohmann::ordered_json& data);
  void WritePostSurveyTrophyLimits(const nlohmann::ordered_json& resourcesData);
  // Events are filed by id and never removed: a later load replaces an
  // entry of the same id.
  void ParseGameModeEventsData(const nlohmann::ordered_json& eventTokens);
  // One event of the list; throws on a malformed one (the caller skips it).
  void ParseGameModeEvent(const nlohmann::ordered_json& event, size_t index);
  void WriteCareerData(const nlohmann::ordered_json& carerData);
  void WriteMatchmakingTextData(const nlohmann::ordered_json& data);
  void WritePassiveEventsData(const nlohmann::ordered_json& data);
  void WriteAfkDetectorConfigData(const nlohmann::ordered_json& data);

  // What the leave-out readers could not read during the last write.
  const std::vector<platform::Error>& warnings() const { return warnings_; }

 private:
  void Warn(std::vector<platform::Error> errors);

  LobbyTables& tables_;
  // The value lines read with the last units (heroes) list, for its info
  // writer to take instead of reading the list again.
  const nlohmann::ordered_json* unitSpecSource_ = nullptr;
  std::map<int32_t, std::vector<core::lobby::UnitSpecsSerializable>> unitSpecs_;
  const nlohmann::ordered_json* heroSpecSource_ = nullptr;
  std::map<int32_t, std::vector<core::lobby::HeroSpecsSerializable>> heroSpecs_;
  LobbyRole role_;
  std::vector<platform::Error> warnings_;
};

// A section that cannot be written; what() starts with the key path.
class SectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace backend::lobby
