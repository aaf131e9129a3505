/*
 * Fills one card's display state from its content entry, its card record, the upgrade tables and
 * the player's gold and trophies. ConfigureCard copies the inputs and then runs
 * CalculateCardUpgradeStatus, which calls Costs before it settles the unlock flags. Later,
 * ConfigureOnPieceOrGoldChange and UpgradeCard refresh only the costs and upgrade flags. Rank and
 * pieces are copies, while gold is read from the player at each check.
 */
#include "meta/economy/card_data.h"

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/lobby_tables.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

namespace {

int64_t Gold(const PlayerSource& player) {
  auto* user = PlayerOf(player);
  return user ? user->Gold : 0;
}

int32_t HighestTrophy(const PlayerSource& player) {
  auto* user = PlayerOf(player);
  return user ? user->HighestTrophy : 0;
}

}  // namespace

void CardData::ArenaSet(int32_t trophy) {
  _ARENA = platform::engine::Runtime::Current()
               ? backend::lobby::ArenaManager::Current().GetSpecificArenaByTrophy(trophy)
               : 0;
}

template <class Card>
void CardData::TakeCardFields(const Card& card) {
  localizedName = card.localized_name;
  _RANK = card.Rank;
  startingRank = card.StartingRank;
  currentPieces = card.Pieces;
  isFirstGain = card.isFirstGain;
  renderImage = card.renderedImageName;
  infoPanelImage = card.infoPanelName;
}

void CardData::ConfigureCard(const std::shared_ptr<core::UnitCardSO>& unitCardSo,
                             const core::lobby::UnitScriptableObject& unit, const CardManager& cards) {
  const auto& model = unit.model;
  unitCard = unitCardSo;
  // At most one of the two records stays set, so an object reused for the other kind keeps no old
  // record.
  heroCard.reset();
  ModelIndex = _INDEX = model.index;
  _RARITY = model.rarity;
  _DESCRIPTION = model.description;
  trophyLevel = model.trophyLevel;
  ArenaSet(trophyLevel);
  isActive = model.active;
  isEventSpecial = model.excluded_from_chests;
  if (unitCardSo) {
    TakeCardFields(*unitCardSo);
    factionId = unitCardSo->factionId;
  }
  // Has to precede the status call, since Costs picks the piece table by this flag.
  isUnit = true;
  CalculateCardUpgradeStatus(cards);
}

void CardData::ConfigureCard(const std::shared_ptr<core::HeroCardSO>& heroCardSo,
                             const backend::lobby::HeroScriptableObject& hero, const CardManager& cards) {
  heroCard = heroCardSo;
  unitCard.reset();
  ModelIndex = _INDEX = hero.index;
  _RARITY = hero.rarity;
  _DESCRIPTION = hero.description;
  trophyLevel = hero.trophyLevel;
  ArenaSet(trophyLevel);
  isActive = hero.active;
  isEventSpecial = false;
  if (heroCardSo) {
    TakeCardFields(*heroCardSo);
    heroCardSo->isFirstGain = false;
    bannerImage = heroCardSo->deckHeroBGName;
    summoned = heroCardSo->Summoned;
  }
  isUnit = false;
  CalculateCardUpgradeStatus(cards);
}

void CardData::Costs(const CardManager& cards, bool markJustUpgradable) {
  player = cards.player();
  if (_RANK >= cards.MaxRank()) {
    isMaxRank = true;
    isUpgradable = canShowGoldNotEnough = false;
    return;
  }
  isMaxRank = false;
  rewardedEXP = cards.GetUpgradeExpReward(_RANK, _RARITY);
  rewardedCritDamage = cards.GetCriticalDamageReward(_RANK, _RARITY);
  upgradeGoldCost = cards.GetCardUpgradeGoldCost(_RANK, _RARITY);
  upgradePieceCost = isUnit ? cards.GetCardUpgradePieceCost(_RANK, _RARITY)
                            : cards.GetFragmentPieceCost(_RANK, _RARITY, summoned);
  // Pieces are tested before gold, so canShowGoldNotEnough means that gold alone is missing. With
  // costs of 10 pieces and 500 gold, 8 pieces clear both flags, 10 pieces with 400 gold set only
  // canShowGoldNotEnough, and exactly 500 gold makes the card upgradable.
  if (currentPieces < upgradePieceCost) {
    isUpgradable = canShowGoldNotEnough = false;
    return;
  }
  if (markJustUpgradable && !isJustUpgradable) {
    // An unsummoned hero whose fragments now suffice shows as new instead.
    if (isUnit || summoned) isJustUpgradable = true;
    else isFirstGain = true;
  }
  const bool short_ = Gold(player) < upgradeGoldCost;
  isUpgradable = !short_;
  canShowGoldNotEnough = short_;
}

void CardData::CalculateCardUpgradeStatus(const CardManager& cards) {
  Costs(cards, true);
  isArenaUnlocked = HighestTrophy(player) >= trophyLevel;
  const bool owned = _RANK != startingRank || currentPieces > 0;
  // An owned unit overrides the trophy requirement, but a hero does not. With trophyLevel 800 and
  // a highest trophy count of 500, an owned unit ends up unlocked along with its arena flag, while
  // an owned hero stays locked.
  if (isArenaUnlocked) {
    if (owned) isUnlocked = true;
  } else if (isUnit && owned) {
    isUnlocked = isArenaUnlocked = true;
  } else {
    isUnlocked = false;
  }
}

bool CardData::ConfigureOnPieceOrGoldChange(const CardManager& cards) {
  Costs(cards, false);
  return isUpgradable;
}

void CardData::UpgradeCard(const CardManager& cards) {
  _RANK += 1;
  // Uses the cost computed for the old rank, so it must run before the refresh below replaces that
  // cost. Neither the card record nor the player's gold is touched here.
  currentPieces -= upgradePieceCost;
  ConfigureOnPieceOrGoldChange(cards);
}

bool CardData::HasEnoughGold() const { return Gold(player) >= upgradeGoldCost; }

}  // namespace meta::economy
