// The content tables the lobby configuration fills, under the names the
// content hub (ResourceManager) gives them. One LobbyTables lives per Runtime
// (the phone's or the match server's); the section writers (section_writers.h)
// rewrite them in place on every configuration load.
//
// Records the rest of the game holds on to (unit, hero, card, spawner, deck
// and boss records) are shared objects: a load with the same count reuses
// and overwrites them, so a screen or match that kept one sees the new values.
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
#include "core/assets/art_records.h"
#include "battle/units/unit_model.h"
#include "core/enums.h"
#include "core/player_records.h"
#include "core/services/content.h"
#include "core/lobby/bot_sections.h"
#include "core/lobby/enemy_sections.h"
#include "core/lobby/reward_sections.h"
#include "core/lobby/unit_records.h"

namespace backend::lobby {

using battle::units::FactionConfig;
using battle::units::FactionSkillData;
using battle::units::UnitScriptableObject;
using core::lobby::ArenaGroups;
using core::lobby::BotDeckSO;
using core::lobby::CoopWaveData;
using core::lobby::LeaderBotMatchingCondition;
using core::lobby::Modifier;
using core::lobby::SpawnerScriptableObject;

// The card records are the art records (core/assets/art_records.h): the
// configuration sets a card's identity and rank, the art names are the app's.
using core::HeroCardSO;
using core::UnitCardSO;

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

// A boss kind of the catalogue.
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

struct FactionData {
  // (unit name, unit id) of each unit of the faction, in order.
  std::vector<std::pair<std::string, std::string>> nameIdPairs;
  std::string name;
  std::string description;
  int32_t displayIndex = 0;
  std::string id;

  bool operator==(const FactionData&) const = default;
};

// ---- Menu and economy records (the phone's sections) ----

using core::TrophyLevel;
using core::TrophyReward;

struct PassReward {
  int32_t tokenCount = 0;
  int32_t rewardType = 0;
  int32_t amount = 0;
  int32_t card_rarity = 0;
  int32_t emoji_id = 0;
  std::string id;
  int32_t avatar_id = 0;
  int32_t chest_arena = 0;
  int32_t reward_state = 0;
  bool isPremiumReward = false;

  bool operator==(const PassReward&) const = default;
};

// The current season of the season pass.
struct SeasonPassData {
  float PremiumChestDurationModifier = 0.9f;
  std::optional<std::string> SeasonId, SeasonName;
  int32_t SeasonCount = -1;
  int32_t LevelCap = 150;
  std::vector<int32_t> HighlightIndexes;
  int64_t SeasonPassExiprationDate = 0;
  int64_t SeasonPassActivationDate = 0;
  std::string MainMenuBannerAssetReference, InnerBannerAssetReference, CharacterBannerAssetReference,
      SeasonPassTopPanelBackgroundAssetReference, SeasonPassTopPanelSliderBackgroundAssetReference,
      SeasonPassQuestPanelAsset, SeasonPassMainMenuBackgroundAssetReference;
  bool isLeaderBoardActive = false;
  int32_t GemBoostCost = 100;
  std::vector<PassReward> FreeSeasonPassRewards;
  std::vector<PassReward> PremiumSeasonPassRewards;
  PassReward grindReward;
  int32_t grindStep = 0;
};

struct ActionButton {
  std::string link;
  std::string text;
  int32_t type = 0;

  bool operator==(const ActionButton&) const = default;
};

struct NewsObject {
  std::string id;
  std::string title;
  int32_t type = 0;
  bool read = false;
  std::string htmlContent;  // renderer markup
  std::string bannerReference;
  int64_t expiration_date = 0;
  int64_t creation_date = 0;
  std::vector<ActionButton> action_buttons;
};

struct KnowledgeObjectReward {
  int32_t type = 0;
  int32_t amount = 0;
};

struct KnowledgeObjectContent {
  std::string id;
  std::string title;
  int32_t index = 0;
  std::string info;  // renderer markup
  std::string assetID;
  std::vector<std::shared_ptr<::backend::lobby::KnowledgeObjectReward>> KnowledgeObjectReward;
  bool isClaimed = false;
};

struct KnowledgeObject {
  std::string title;
  int32_t index = 0;
  std::vector<std::shared_ptr<::backend::lobby::KnowledgeObjectContent>> KnowledgeObjectContent;
};

// A reward of a game-mode event, its roulette or the shop's roulette: the
// player records' one.
using core::GameModeEventReward;

struct GoldPack {
  int32_t amount = 0;
  int32_t price = 0;
  bool operator==(const GoldPack&) const = default;
};

struct GemPack {
  int32_t amount = 0;
  float price = 0;
  bool operator==(const GemPack&) const = default;
};

using core::ChestPack;

struct RouletteReward {
  float probabilty = 0;
  GameModeEventReward reward;
  bool operator==(const RouletteReward&) const = default;
};

struct CurrencyPacks {
  std::vector<GemPack> gemPacks;
  std::vector<GoldPack> goldPacks;
  std::vector<ChestPack> chestPacks;
  std::vector<RouletteReward> rouletteRewards;
};

struct ChestCardProbabilitiesSerializable {
  std::string Id;
  std::optional<std::vector<float>> LegendaryUnitCardProbabilty;
  std::optional<std::vector<float>> LegendaryHeroCardProbabilty;
};

struct SevenDayLoginReward {
  int32_t type = 0;
  int32_t amount = 0;
  int32_t rarity = 0;
  int32_t emoji_index = 0;
  std::string chest_id;
  std::string card_id;
  int32_t cardSelectionType = 0;

  bool operator==(const SevenDayLoginReward&) const = default;
};

struct SevenDayLoginRewards {
  std::vector<SevenDayLoginReward> rewards;
};

// The card upgrade tables, [row][rarity column].
struct CardUpgradeTables {
  std::vector<std::vector<int32_t>> CardRankFragmentCost;
  std::vector<std::vector<int32_t>> CardRankUpgradeGoldCosts;
  std::vector<std::vector<int32_t>> CardRankUpgradePieceCosts;
  std::vector<std::vector<int32_t>> CardUpgradeExpRewards;
  std::vector<std::vector<int32_t>> CardRankCriticalDamageRewards;
};

struct EventRule {
  int32_t ruleIcon = 0;
  std::string ruleName;
  std::string ruleDescription;
  bool operator==(const EventRule&) const = default;
};

struct GameModeEventBaseData {
  int32_t GameModeEventType = 0;
  std::string GameModeEventID;
  std::string EventName;
  int64_t StartDate = 0;
  int64_t EndDate = 0;
  std::string GameModeEventPageAsset;
  std::string GameModeInsideAsset;
  std::string EventLongDescription;
  std::optional<std::string> EventShortDescription;
};

struct GameModeEventChallengeModeData {
  GameModeEventBaseData BaseData;
  std::vector<GameModeEventReward> Rewards;
  std::vector<std::optional<EventRule>> Rules;
  int32_t CriticalDamage = 200, CriticalRate = 5, GameModeEventCardLevelCap = 0, GameModeEventModifierType = 0,
          TicketGemValue = 0, GameModeArenaIndex = 0;
};

struct GameModeEventRandomKravoData {
  GameModeEventBaseData BaseData;
  std::vector<GameModeEventReward> Rewards;
  std::vector<std::optional<EventRule>> Rules;
  int32_t CriticalDamage = 200, CriticalRate = 5, GameModeEventModifierType = 0, GameModeEventCardLevelCap = 0,
          TicketGemValue = 10, GameModeArenaIndex = 0, UnlockedArena = 0;
};

struct RobustEventRouletteReward {
  GameModeEventReward SpinReward;
  float RewardProbability = 0;
};

struct GameModeRobustEventData {
  GameModeEventBaseData BaseData;
  std::vector<std::optional<RobustEventRouletteReward>> RouletteRewards;
  std::vector<GameModeEventReward> ChestGameRewards;
  std::vector<GameModeEventReward> ChestGameMilestoneRewards;
  std::vector<std::optional<EventRule>> Rules;
  int32_t SpinPrice = 0;
  int32_t UnlockedArena = 0;
};

// A career stage: its quest records (the quest builder makes the quests from
// them) and its reward, unconverted.
struct CareerStage {
  std::vector<nlohmann::ordered_json> quests;
  nlohmann::ordered_json rewardData;
};

struct MatchmakingTexts {
  std::string reconnectingLocalizedString, lookingForBattleLocalizedString, lookingCoopLocalizedString,
      waitingForOpponentLocalizedString, matchFoundLocalizedString, matchFinishedString;
};

using PassiveEventLobbyData = core::lobby::PassiveEventLobbyData;

// Makes a new list of `length` that holds the first entries of `list` (up to
// the shorter of the two); the other slots are empty.
template <class T>
std::vector<T> ResizeArray(const std::vector<T>& list, int length) {
  std::vector<T> resized(static_cast<size_t>(length < 0 ? 0 : length));
  for (size_t i = 0; i < resized.size() && i < list.size(); ++i) resized[i] = list[i];
  return resized;
}

struct LobbyTables {
  // Units: slot = the unit's index.
  std::vector<std::optional<core::lobby::UnitSerializable>> UnitData;
  std::vector<std::shared_ptr<UnitScriptableObject>> Units;
  std::vector<std::shared_ptr<UnitCardSO>> UnitCardData;
  std::map<int32_t, std::vector<core::lobby::UnitSpecsSerializable>> UnitSpecList;
  // Heroes: slot = the hero's index.
  std::vector<std::shared_ptr<HeroScriptableObject>> Heroes;
  // The hero records as read (the battle builds its heroes from them).
  std::vector<std::optional<core::lobby::HeroSerializable>> HeroData;
  std::vector<std::shared_ptr<HeroCardSO>> HeroCardData;
  std::map<int32_t, std::vector<core::lobby::HeroSpecsSerializable>> HeroSpecList;
  // What a card slot without a record of its own starts from; every such slot
  // gets its own copy.
  UnitCardSO EMPTY_UNIT_MODEL;
  HeroCardSO EMPTY_HERO_MODEL;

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

  ::battle::units::FactionConfig FactionConfig;
  std::map<std::string, FactionData> Factions;
  std::map<std::string, FactionSkillData> FactionSkills;

  std::map<std::string, Modifier> ArenaModifierDictionary;
  // Key: (first arena, last arena).
  std::map<std::pair<int32_t, int32_t>, ArenaGroups> ArenaGroupsMap;
  std::optional<std::vector<std::string>> CoopArenaModifierPool;
  bool ModifiersEnabledAtCoop = false;

  // ---- The phone's menu and economy tables ----
  // Chest records by id (the app's own record type).
  std::map<std::string, core::ChestSO> Chests;
  std::map<int32_t, TrophyLevel> TrophyLevels;
  std::vector<std::shared_ptr<core::UserLevelReward>> ExperienceRewards;
  SeasonPassData SeasonPass;
  std::vector<NewsObject> NewsObjects;
  std::vector<nlohmann::ordered_json> MailObjects;
  std::vector<std::shared_ptr<KnowledgeObject>> KnowledgeObjects;
  std::optional<CurrencyPacks> ShopCurrencyData;
  std::map<std::string, ChestCardProbabilitiesSerializable> ChestCardProbabilities;
  std::vector<::backend::lobby::SevenDayLoginRewards> SevenDayLoginRewards;
  std::vector<std::string> TipsAndTricks;
  int32_t maxAdCount = 10;
  int32_t minSurveyTrophy = 0;
  int32_t maxSurveyTrophy = 0;
  CardUpgradeTables CardManager;
  std::map<std::string, GameModeEventChallengeModeData> GameModeChallengeEvents;
  std::map<std::string, GameModeEventRandomKravoData> GameModeRandomKravoEvents;
  std::map<std::string, GameModeRobustEventData> GameModeRobustEvents;
  std::optional<GameModeEventBaseData> LiveOpsBaseData;
  nlohmann::ordered_json LiveOpsEventObject;
  std::vector<std::optional<EventRule>> LiveOpsEventRuleFields;
  std::string LiveOpsEventId;
  std::vector<CareerStage> CareerStages;
  std::optional<MatchmakingTexts> matchmakingTexts;
  std::map<std::string, PassiveEventLobbyData> passiveEventLobbyData;

  // The unit record of that kind, or nullptr.
  const core::lobby::UnitSerializable* Unit(int32_t index) const;
  const HeroScriptableObject* Hero(int32_t index) const;
};

}  // namespace backend::lobby
