// The menu's configuration records (chests, the trophy road, the season
// pass, the shop, login rewards, events, the career, news, mail, the
// knowledge pages, experience, passive events, factions) and the menu half of
// the lobby tables that holds them. The section writers of backend/lobby
// fill it on every configuration load; the meta-game reads it.
//
// The chest, card, trophy-road, experience and event-reward records are
// defined below this layer (core/assets/art_records.h, core/services/content.h,
// core/player_records.h) because the content seams of core/services hand them
// out; they are named here as they are there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets/art_records.h"
#include "core/lobby/reward_sections.h"
#include "core/player_records.h"
#include "core/services/content.h"

namespace core::lobby {

using core::ChestPack;
// A reward of a game-mode event, its roulette or the shop's roulette.
using core::GameModeEventReward;
using core::TrophyLevel;
using core::TrophyReward;

struct FactionData {
  // (unit name, unit id) of each unit of the faction, in order.
  std::vector<std::pair<std::string, std::string>> nameIdPairs;
  std::string name;
  std::string description;
  int32_t displayIndex = 0;
  std::string id;

  bool operator==(const FactionData&) const = default;
};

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
  std::vector<std::shared_ptr<::core::lobby::KnowledgeObjectReward>> KnowledgeObjectReward;
  bool isClaimed = false;
};

struct KnowledgeObject {
  std::string title;
  int32_t index = 0;
  std::vector<std::shared_ptr<::core::lobby::KnowledgeObjectContent>> KnowledgeObjectContent;
};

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

// The card upgrade tables, [row][rarity column], and their look-ups, which
// the phone's card screens and the backend's upgrades both price by. A cell
// outside a table reads 0.
struct CardUpgradeTables {
  std::vector<std::vector<int32_t>> CardRankFragmentCost;
  std::vector<std::vector<int32_t>> CardRankUpgradeGoldCosts;
  std::vector<std::vector<int32_t>> CardRankUpgradePieceCosts;
  std::vector<std::vector<int32_t>> CardUpgradeExpRewards;
  std::vector<std::vector<int32_t>> CardRankCriticalDamageRewards;

  static int32_t Cell(const std::vector<std::vector<int32_t>>& table, int32_t row, int32_t rarity) {
    if (row < 0 || static_cast<size_t>(row) >= table.size()) return 0;
    const auto& cells = table[static_cast<size_t>(row)];
    // A rarity missing from its entry leaves the row short.
    if (rarity < 0 || static_cast<size_t>(rarity) >= cells.size()) return 0;
    return cells[static_cast<size_t>(rarity)];
  }
  // Gold for rank -> rank + 1, less `discountPercent` (the slash-cash event):
  // the product first, then the division.
  int64_t GoldCost(int32_t rank, int32_t rarity, int32_t discountPercent = 0) const {
    const int64_t cost = Cell(CardRankUpgradeGoldCosts, rank, rarity);
    return discountPercent == 0 ? cost : (100 - int64_t{discountPercent}) * cost / 100;
  }
  // Unit copies spent on rank -> rank + 1.
  int32_t PieceCost(int32_t rank, int32_t rarity) const { return Cell(CardRankUpgradePieceCosts, rank, rarity); }
  // Hero fragments: to summon a hero standing at `rank` (isSummoned false),
  // else of its next upgrade.
  int32_t FragmentCost(int32_t rank, int32_t rarity, bool isSummoned) const {
    return Cell(CardRankFragmentCost, rank + (isSummoned ? 1 : 0), rarity);
  }
  // The number of upgrade steps: a card at this rank or above is at its highest.
  int32_t MaxRank() const { return static_cast<int32_t>(CardRankUpgradeGoldCosts.size()); }
};

// Adverts watched on a day that fill the quest screen's advert chest.
inline constexpr int32_t kAdsPerQuestChest = 10;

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

struct LobbyMenuTables {
  // The cards of the collection, slot = the kind's index. What a card slot
  // without a record of its own starts from; every such slot gets its own
  // copy.
  std::vector<std::shared_ptr<UnitCardSO>> UnitCardData;
  std::vector<std::shared_ptr<HeroCardSO>> HeroCardData;
  UnitCardSO EMPTY_UNIT_MODEL;
  HeroCardSO EMPTY_HERO_MODEL;

  // (unit name, unit id) lists and texts of the factions, by faction id.
  std::map<std::string, FactionData> Factions;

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
  std::vector<::core::lobby::SevenDayLoginRewards> SevenDayLoginRewards;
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
};

// Gives every chest of `ChestCardProbabilities` the legendary chances its
// entry carries (an absent list keeps the chest's own), as the phone and the
// backend read the shop's odds; the ids that name no chest, skipped.
inline std::vector<std::string> ApplyChestCardProbabilities(LobbyMenuTables& tables) {
  std::vector<std::string> unknown;
  for (const auto& [id, odds] : tables.ChestCardProbabilities) {
    const auto chest = tables.Chests.find(id);
    if (chest == tables.Chests.end()) {
      unknown.push_back(id);
      continue;
    }
    if (odds.LegendaryUnitCardProbabilty) chest->second.LegendaryUnitCardProbabilty = *odds.LegendaryUnitCardProbabilty;
    if (odds.LegendaryHeroCardProbabilty) chest->second.LegendaryHeroCardProbabilty = *odds.LegendaryHeroCardProbabilty;
  }
  return unknown;
}

}  // namespace core::lobby
