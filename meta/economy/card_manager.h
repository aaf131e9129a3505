// The player's card collection on the phone: the unlocked cards by rarity,
// the per-rank counts the career card quests read, the upgrade tables'
// look-ups, and the local unit and hero upgrades that follow a started
// backend action (the next player data load replaces the local values).
// One per Runtime, living as long as it; provides
// core::CardCollectionServices. Reads the content hub of its Runtime
// (backend::lobby::ResourceManager) and spends gold only through
// core::EconomyServices. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/assets/art_records.h"
#include "core/enums.h"
#include "core/event.h"
#include "core/services/content.h"
#include "meta/economy/economy_context.h"
#include "platform/base/result.h"

namespace platform::engine {
class Runtime;
}
namespace core::lobby {
struct CardUpgradeTables;
}
namespace backend::lobby {
class ResourceManager;
using core::lobby::CardUpgradeTables;
}

namespace meta::economy {

// Rank -> number of owned cards (summoned heroes) at that rank.
using LevelCounts = std::map<int32_t, int32_t>;

// One card of a mixed card list of the backend.
struct ChestCardReward {
  std::string id;
  int32_t count = 0;
};

class CardManager final : public core::CardCollectionServices {
 public:
  // `player` is the collection's owner; with none, nothing is set up or upgraded.
  CardManager(platform::engine::Runtime& runtime, PlayerSource player);
  ~CardManager() override;
  CardManager(const CardManager&) = delete;
  CardManager& operator=(const CardManager&) = delete;

  static CardManager* Of(const platform::engine::Runtime& runtime);
  static CardManager* Instance();

  core::User* Player() const { return PlayerOf(player_); }
  const PlayerSource& player() const { return player_; }

  // Unlocked cards by rarity (Common .. Legendary); each card once, lists only grow.
  std::array<std::vector<std::shared_ptr<core::UnitCardSO>>, 4> UnlockedUnitSOs;
  std::array<std::vector<std::shared_ptr<core::HeroCardSO>>, 4> UnlockedHeroSOs;
  LevelCounts unitLevelCountDictionary, heroLevelCountDictionary;

  // The slash-cash passive event: while on, gold costs drop by the discount (percent).
  bool slashCashActive = false;
  int32_t slashClashDiscountAmount = 0;

  // Raised with the two count maps whenever the career card quests should
  // look again (the career quest tracker listens).
  core::Event<const LevelCounts&, const LevelCounts&> EvaluateCardQuests;

  // ---- the upgrade tables: out-of-range cells read 0 ----
  // Gold for rank -> rank + 1, with the slash-cash discount: the one cost
  // that the card state, the not-enough check and the spend all use.
  int64_t GetCardUpgradeGoldCost(int32_t rank, core::Rarity rarity) const;
  int32_t GetCardUpgradePieceCost(int32_t rank, core::Rarity rarity) const;
  int32_t GetFragmentPieceCost(int32_t rank, core::Rarity rarity, bool isSummoned) const;
  int32_t GetUpgradeExpReward(int32_t rank, core::Rarity rarity) const;
  int32_t GetCriticalDamageReward(int32_t rank, core::Rarity rarity) const;
  // The number of upgrade steps: a card at this rank or above is at its highest.
  int32_t MaxRank() const;

  // ---- core::CardCollectionServices ----
  void UpdateCardPiecesAndRank() override;
  void InitializeUnlockedUnitCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                      const nlohmann::json& epic, const nlohmann::json& legendary) override;
  void InitializeUnlockedHeroCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                      const nlohmann::json& epic, const nlohmann::json& legendary) override;
  void EvaluateCareerCardQuest() override;
  void EvaluateCardLevelQuest();

  // ---- local upgrades: false (and nothing changed) at the highest rank,
  // without enough gold or pieces, or for an index without a card ----
  bool UpgradeCard(int32_t unitCardIndex);
  // An unsummoned hero only gains its count (the caller marks the summon and spends the fragments).
  bool UpgradeHero(int32_t heroCardIndex);

  // ---- analytics of card gains ("card_gained", page = source) ----
  void LogUnitCardGained(const core::UnitCardSO& card, int32_t amount, bool firstGain, const std::string& source,
                         const std::string& subSource) const;
  void LogHeroCarGained(const core::HeroCardSO& card, int32_t amount, bool firstGain, const std::string& source,
                        const std::string& subSource) const;

  // Splits a mixed list into unit and hero cards (by content index); an id
  // listed twice or unknown to both is an error naming it.
  struct SplitRewards {
    std::map<int32_t, int32_t> units, heroes;  // content index -> count
  };
  platform::Result<SplitRewards> GetRewards(const std::vector<ChestCardReward>& rewardList) const;

 private:
  backend::lobby::ResourceManager* Hub() const;
  const backend::lobby::CardUpgradeTables* Tables() const;
  static void MoveCount(LevelCounts& counts, int32_t from, int32_t to);

  platform::engine::Runtime& runtime_;
  PlayerSource player_;
  std::shared_ptr<CardManager> self_;
};

// A unit card counts as owned once it moved off its starting rank or holds pieces.
bool IsOwned(const core::UnitCardSO& card);

}  // namespace meta::economy
