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
#include "battle/units/unit_model_builder.h"
#include "platform/base/result.h"

namespace backend::lobby {

class LobbySectionWriters;

// Error code of a section that could not be written.
inline constexpr const char* kSectionWriteError = "lobby.section_write";

enum class LobbyRole { Phone, MatchServer };

class LobbySectionWriters {
 public:
  LobbySectionWriters(LobbyTables& tables, const battle::units::UnitModelBuilder& modelBuilder,
                      LobbyRole role = LobbyRole::Phone);

  LobbyTables& tables() { return tables_; }

  // The sections of the match server's copy, in its order: "units",
  // "heroes", "spawner", "critical_damage_data", "bot_decks",
  // "game_mode_decks", "bosses", "resources" (co-op rewards, then arena
  // milestones), "events", "leaderbot_system_config", "faction_config"
  // (written also when absent), "faction_data", "skill_data",
  // "game_modifiers". A missing section is skipped. The first section that
  // fails ends the write; its error message starts with the section's key.
  platform::Result<void> WriteServerSections(const nlohmann::json& document);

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
  platform::Result<void> WriteAllSections(const nlohmann::json& document);
  // The light refresh: "config", then "news" and "mails" when present;
  // nothing at all without "config".
  platform::Result<void> WriteLightSections(const nlohmann::json& payload);

  // Sees the name of each writer just before it runs (tests).
  std::function<void(const char* writer)> beforeWriter;

  // Each writer takes the section's value. They throw SectionError (with the
  // key path) where the section cannot be written; WriteServerSections turns
  // that into its result.
  void WriteUnitData(const nlohmann::json& unitsData);
  void WriteUnitInfoData(const nlohmann::json& unitSpecData);
  void WriteHeroData(const nlohmann::json& heroesData);
  void WriteHeroInfoData(const nlohmann::json& heroSpecData);
  void WriteSpawnerData(const nlohmann::json& spawnerData);
  void WriteCriticalDamageData(const nlohmann::json& data);
  void WriteBotDecksData(const nlohmann::json& botDecksData);
  void WriteGameModeDecksData(const nlohmann::json& data);
  void WriteBossData(const nlohmann::json& bossesData);
  void WriteCoOpRewardInfos(const nlohmann::json& resources);
  void WriteArenaMileStoneData(const nlohmann::json& resources);
  // The match server's record of each event, keyed by event id.
  void WriteGameModeEventsData(const nlohmann::json& events);
  void WriteLeaderBotSystemConfig(const nlohmann::json& data);
  // `data` null: the section is absent (the faction feature is then off).
  void WriteFactionConfigData(const nlohmann::json& data);
  void WriteFactionData(const nlohmann::json& data);
  void WriteFactionSkillData(const nlohmann::json& data);
  void WriteGameModifierData(const nlohmann::json& data);

  // The phone's sections.
  void WriteConfigData(const nlohmann::json& configData);
  void WriteChestData(const nlohmann::json& chestData);
  void WriteTrophyData(const nlohmann::json& trophyData);
  static std::vector<TrophyReward> ParseTrophyReward(const nlohmann::json& rewardArrayObj, const std::string& path);
  void WriteSeasonPassData(const nlohmann::json& data);
  static PassReward ParseSeasonPassReward(const std::string& name, const nlohmann::json& value,
                                          const std::string& path);
  void WriteNewsData(const nlohmann::json& newsData);
  void WriteMailData(const nlohmann::json& mailData);
  void WriteShopData(const nlohmann::json& shopData);
  void WriteExperienceData(const nlohmann::json& data);
  void WriteWikiData(const nlohmann::json& wikiData);
  void WriteSevenDayLoginData(const nlohmann::json& rewardsData);
  void WriteTipsAndTricksData(const nlohmann::json& resourcesData);
  void WriteCardUpgradeMapData(const nlohmann::json& data);
  void WriteAdsRelatedData(const nlohmann::json& data);
  void WritePostSurveyTrophyLimits(const nlohmann::json& resourcesData);
  // Events are filed by id and never removed: a later load replaces an
  // entry of the same id.
  void ParseGameModeEventsData(const nlohmann::json& eventTokens);
  void WriteCareerData(const nlohmann::json& carerData);
  void WriteMatchmakingTextData(const nlohmann::json& data);
  void WritePassiveEventsData(const nlohmann::json& data);
  void WriteAfkDetectorConfigData(const nlohmann::json& data);

  // What the leave-out readers could not read during the last write.
  const std::vector<platform::Error>& warnings() const { return warnings_; }

 private:
  void Warn(std::vector<platform::Error> errors);

  LobbyTables& tables_;
  // The value lines read with the last units (heroes) list, for its info
  // writer to take instead of reading the list again.
  const nlohmann::json* unitSpecSource_ = nullptr;
  std::map<int32_t, std::vector<core::lobby::UnitSpecsSerializable>> unitSpecs_;
  const nlohmann::json* heroSpecSource_ = nullptr;
  std::map<int32_t, std::vector<core::lobby::HeroSpecsSerializable>> heroSpecs_;
  const battle::units::UnitModelBuilder& modelBuilder_;
  LobbyRole role_;
  std::vector<platform::Error> warnings_;
};

// A section that cannot be written; what() starts with the key path.
class SectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace backend::lobby
