// The player-data records that the menu features read: quests, daily-shop
// offers, the shop roulette, login rewards, the zero-to-hero event and the
// live-operations event standings. The player-data parse fills them; their
// feature managers only read them.
//
// Lists that belong to later managers (the quest lists, the zero-to-hero
// road, the themed event's flag) are held per Runtime in PlayerDataLists
// until those managers take them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/services/backend_records.h"

namespace core {

// One quest of the daily, seasonal or themed-event lists.
struct QuestSO {
  QuestTypes questType = QuestTypes::Kill;
  int32_t questIndex = 0;
  std::string questDescription;  // the quest's category text
  std::string description;
  std::string classification;
  bool isCompleted = false;
  int32_t questReward = 0, amount = 0, requiredAmount = 0;
  int32_t questModificationType = 0, killType = 0, gameType = 0;
  std::string unitID, heroID, chestID;
  int32_t unitIndex = 0, heroIndex = 0;  // content indexes (a single-slot replacement writes these)
  int32_t targetType = 0, unitType = 0, requiredUnitCount = 0, rarityType = 0, requiredMergeLevel = 0;
  int32_t matchResultType = 0;
  bool isReadyToTurnIn = false;
  bool isPremium = false, isLocked = false;
  int32_t remainingDayToUnlock = 0;
};

// One daily-shop offer (ShopManager.ItemData).
struct ItemData {
  int32_t ArenaNumber = 0;
  int32_t RewardType = 0;  // GenericRewardType: 2 chest, 3 unit card, 4 hero card
  int32_t RewardAmount = 0;
  std::string UnitCardID, HeroCardID, ChestID;
  int32_t GoldPrice = 0, GemPrice = 0;
  bool isClaimed = false;
};

// The shop roulette's state (ShopManager.ShopRouletteData).
struct ShopRouletteData {
  int32_t gemScaleGroup = 0, gemCostGroup = 0, gemCost = 0, adRefreshGroup = 0, spinCount = 0;
  int64_t adRefreshDate = 0;
};

// One day of the daily login rewards (DailyLoginManager.UserDailyLoginRewards).
struct UserDailyLoginRewards {
  int32_t item_id = 0, type = 0, rarity = 0, amount = 0, emoji_index = 0;
  std::string chest_id;
  bool isClaimable = false, isClaimed = false;
};

// The zero-to-hero event's point road and missions (ZeroToHeroManager).
struct ZeroToHeroReward {
  int32_t requiredPoint = 0, rewardType = 0, rewardAmount = 0;
  std::string chestId;
};
struct ZeroToHeroMission {
  int32_t missionDay = 0, missionIndex = 0, missionType = 0, missionAmount = 0;
  std::string missionDescription;
  int32_t targetCardLevel = 0, targetCardRarity = 0;
  std::string targetCardId;
  int32_t targetCardType = 0, currencyRewardType = 0, pointRewardAmount = 0, currencyRewardAmount = 0;
};
struct ZeroToHeroDayData {
  std::vector<ZeroToHeroMission> dayMissions;
};

// ---- Live-operations event standings (GameModeEventsManager) ----

enum class EventStates : int32_t { Waiting = 0, DeckSelection = 1, Playing = 2 };
enum class EventEntryTypes : int32_t { free_ticket = 0, gem = 1, kravo_pass = 2 };

struct GameModeEventBaseUserData {
  std::string EventId;
  int64_t StartDate = 0, EndDate = 0;  // epoch ms
};

struct GameModeEventReward {
  int32_t rewardType = 0, amountType = 0, minAmount = 0, amount = 0;
  std::string cardId;
  int32_t cardRarity = 0, emojiIndex = 0;
  std::optional<std::string> chestId;
  int32_t chestArena = 0, avatarIndex = 0;
  bool operator==(const GameModeEventReward&) const = default;
};

// A deck whose unit list may be absent.
struct EventDeck {
  std::string hero;
  std::optional<std::vector<std::string>> units;
};

struct GameModeChallengeEventUserData {
  int32_t currentState = 0;  // EventStates
  GameModeEventBaseUserData BaseData;
  std::vector<GameModeEventReward> rewards;
  EventDeck eventDeck;
  std::optional<std::vector<bool>> eventRewardsClaimStates;
  int32_t highestWinCount = 0, winCount = 0, lossCount = 0, currentGameScore = 0, highestGameScore = 0;
  int32_t entryType = 0;  // EventEntryTypes
  bool isFreeTicketUsed = false;
};

struct GameModeEventRandomKravoPool {
  std::optional<std::vector<std::string>> heroPool;
  std::array<std::optional<std::vector<std::string>>, 5> unitPool;
};

struct RandomKravoEventUserData {
  int32_t currentState = 0;
  GameModeEventBaseUserData BaseData;
  std::vector<GameModeEventReward> rewards;
  EventDeck eventDeck;
  std::optional<std::vector<bool>> eventRewardsClaimStates;
  int32_t winCount = 0, lossCount = 0;
  GameModeEventRandomKravoPool randomKravoPool;
};

struct GameModePassiveEventUserData {
  GameModeEventBaseUserData BaseData;
  int32_t eventType = 0, eventCurrentAmount = 0;
};

struct CanonBallGameRewardState {
  int32_t reward_index = 0;
  bool claimed = false;
};

// The treasure-hunt event's standing.
struct GameModeRobustEventUserData {
  GameModeEventBaseUserData BaseData;
  int32_t SoftCurrency = 0, HardCurrency = 0;
  bool IsPremium = false;
  int32_t CurrentSpinCount = 0, OpenedTreasureCount = 0;
  int64_t QuestRefreshDate = 0;
  std::optional<std::vector<bool>> RoadRewardStates;
  std::optional<std::vector<nlohmann::json>> robustEventQuests;  // the event's quests as sent
  bool shownPopup = false;
  std::optional<std::vector<CanonBallGameRewardState>> canonBallGameRewardStates;
};

// A chest of the economy's catalogue, as the shop reads it.
struct ChestPack {
  std::string chestId;
  int32_t price = 0;  // gems
  int32_t unlockArena = 0;
  bool operator==(const ChestPack&) const = default;
};

// Lists of later managers, held per Runtime until those managers take them:
// QuestManager's three quest lists, ResourceManager's zero-to-hero road and
// ThematicLiveOpsManager's running flag.
struct PlayerDataLists {
  std::vector<QuestSO> DailyQuests, FreeSeasonalQuests, PremiumSeasonalQuests;
  std::vector<ZeroToHeroDayData> ZeroToHeroMissions;
  std::vector<ZeroToHeroReward> ZeroToHeroRewards;
  bool IsLiveOpsActive = false;
};

// The current Runtime's lists (a fresh set per Runtime).
PlayerDataLists& PlayerLists();

}  // namespace core
