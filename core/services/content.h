// What the foundation needs of the collection, deck and economy subsystem:
// the content look-up hub, the shop, promotions and the card collection.
// Implemented by meta/economy (ResourceManager, ShopManager,
// PromotionManager, CardManager).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/localization_records.h"

namespace core {

// One player level's reward on the experience road.
struct UserLevelReward {
  int32_t level = 0;
  int32_t cumulativeExp = 0;
  int32_t cooldownAmount = 0;
  int32_t gemReward = 0;
  int32_t goldReward = 0;
};

// One reward of a trophy-road level. Fields a reward type does not set are
// zero or empty.
struct TrophyReward {
  core::TrophyRewardType TrophyRewardType = core::TrophyRewardType::Gold;
  int32_t GoldReward = 0;
  int32_t GemReward = 0;
  int32_t PickOneOfTwoType = 0;
  std::string PickOneID, FirstChoiceID, SecondChoiceID;
  int32_t CardRewardAmount = 0;
  Rarity CardRarity = Rarity::Common;
  std::string ChestID;
  int32_t ChestArena = 0;
  int32_t ArenaType = 0;
  std::string ArenaName;

  bool operator==(const TrophyReward&) const = default;
};

struct TrophyLevel {
  int32_t trophyCount = 0;
  std::vector<TrophyReward> trophyRewards;
  bool isClaimed = false;
};

// A deck as the editor authors it: content indexes of one hero and five units.
struct DeckScriptableObject {
  int32_t assignedDeckSlot = 0;
  int32_t heroIndex = 0;
  std::array<int32_t, 5> unitIndexes{};
};

// The content look-up hub (ResourceManager).
class ContentServices {
 public:
  virtual ~ContentServices() = default;
  // Id text of the unit/hero with that content index; empty when none.
  virtual std::string GetUnitID(int32_t unitIndex) const = 0;
  virtual std::string GetHeroID(int32_t heroIndex) const = 0;
  // Content index of the id; -1 when none.
  virtual int32_t GetUnitIndex(const std::string& id) const = 0;
  virtual int32_t GetHeroIndex(const std::string& id) const = 0;
  // 2 x rarity for Rare, Epic and Legendary, 0 otherwise.
  virtual int32_t GetUnitRarityLevel(const std::string& id) const = 0;
  virtual int32_t GetHeroRarityLevel(const std::string& id) const = 0;
  // One reward per player level, in order.
  virtual std::vector<UserLevelReward>& ExperienceRewards() = 0;
  // Trophy-road level -> its record.
  virtual std::map<int32_t, TrophyLevel>& TrophyLevels() = 0;
  // Every localization record (ResourceManager.LocalizationMainSO).
  virtual const LocalizationMainSO& GetLocalizationMainSO() const = 0;
};

class ShopServices {
 public:
  virtual ~ShopServices() = default;
  // Hides the shop's season-pass deal.
  virtual void DeactivateSeasonPassButton() = 0;
};

class PromotionServices {
 public:
  virtual ~PromotionServices() = default;
  virtual void InitializePromotionData(const nlohmann::json& availablePromotions) = 0;
  // Ids of the player's promotions, in the promotion map's order.
  virtual std::vector<std::string> PromotionIds() const = 0;
  // True when the promotion was recorded as seen in the settings store.
  virtual bool CheckIfPromotionSavedToPrefs(const std::string& promotionID) const = 0;
};

class CardCollectionServices {
 public:
  virtual ~CardCollectionServices() = default;
  // The card records' pieces, ranks and summons from the player data
  // (User.Units, User.Heroes); the menu load runs it after both are applied.
  virtual void UpdateCardPiecesAndRank() = 0;
  virtual void InitializeUnlockedUnitCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                              const nlohmann::json& epic, const nlohmann::json& legendary) = 0;
  virtual void InitializeUnlockedHeroCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                              const nlohmann::json& epic, const nlohmann::json& legendary) = 0;
  virtual void EvaluateCareerCardQuest() = 0;
};

}  // namespace core
