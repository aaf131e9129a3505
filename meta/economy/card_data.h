// The card model of the collection, information and deck screens: a card's
// level, costs and state flags from its card record, the upgrade tables,
// and the player's gold and trophies. One per card shown, made by the deck
// building manager. The gold cost is the effective one (with the slash-cash
// discount), the same the upgrade checks and spends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/assets/art_records.h"
#include "core/enums.h"
#include "meta/economy/economy_context.h"

namespace core::lobby {
struct HeroScriptableObject;
struct UnitScriptableObject;
}
namespace backend::lobby {
using core::lobby::HeroScriptableObject;
}

namespace meta::economy {

class CardManager;

struct CardData {
  // ---- from the kind ----
  int32_t ModelIndex = 0;
  int32_t _INDEX = 0;
  core::Rarity _RARITY = core::Rarity::Common;
  std::string _DESCRIPTION;
  int32_t trophyLevel = 0;
  int32_t _ARENA = 0;
  bool isActive = false;
  bool isEventSpecial = false;
  // ---- from the card record ----
  std::string localizedName;
  int32_t _RANK = 0;
  int32_t startingRank = 0;
  int32_t currentPieces = 0;
  bool isFirstGain = false;
  std::string renderImage, infoPanelImage, factionId, bannerImage;
  bool summoned = false;
  // ---- computed ----
  int64_t upgradeGoldCost = 0;
  int32_t upgradePieceCost = 0;
  int32_t rewardedEXP = 0;
  int32_t rewardedCritDamage = 0;
  bool isUpgradable = false;
  bool canShowGoldNotEnough = false;
  bool isMaxRank = false;
  bool isJustUpgradable = false;
  bool isUnlocked = false;
  bool isArenaUnlocked = false;
  bool isUnit = true;
  bool isNotifAlreadySet = false;

  // The card records the card was configured from (the deck page writes gains into them).
  std::shared_ptr<core::UnitCardSO> unitCard;
  std::shared_ptr<core::HeroCardSO> heroCard;
  // The player whose gold the upgrade checks read (the card manager's).
  PlayerSource player;

  void ConfigureCard(const std::shared_ptr<core::UnitCardSO>& unitCardSo,
                     const core::lobby::UnitScriptableObject& unit, const CardManager& cards);
  // Clears the hero record's first-gain mark after copying it.
  void ConfigureCard(const std::shared_ptr<core::HeroCardSO>& heroCardSo,
                     const backend::lobby::HeroScriptableObject& hero, const CardManager& cards);
  void CalculateCardUpgradeStatus(const CardManager& cards);
  // The costs and the upgradable state again after a gold or piece change;
  // true when the card ends up upgradable.
  bool ConfigureOnPieceOrGoldChange(const CardManager& cards);
  // The local state after an upgrade: one rank up, the pieces spent.
  void UpgradeCard(const CardManager& cards);
  bool HasEnoughPieces() const { return currentPieces >= upgradePieceCost; }
  bool HasEnoughGold() const;
  void ArenaSet(int32_t trophy);

 private:
  // The fields a unit's and a hero's card record share.
  template <class Card>
  void TakeCardFields(const Card& card);
  // Steps 1 and 2 of the state: the costs and the upgradable flags.
  void Costs(const CardManager& cards, bool markJustUpgradable);
};

}  // namespace meta::economy
