/*
 * Keeps the unlocked card lists and per-rank counts, answers upgrade cost questions and applies
 * upgrades to the local card records. The records live in the content hub, and the lists here
 * share them, so a change of rank or pieces shows in both. UpdateCardPiecesAndRank has to run
 * before the two Initialize methods, because they count cards by the rank and ownership it writes.
 * From then on UpgradeCard and UpgradeHero keep the counts in step and raise EvaluateCardQuests
 * after a paid upgrade. Without a hub the table look-ups return 0 and the set-up and upgrade
 * methods do nothing.
 */
#include "meta/economy/card_manager.h"

#include <algorithm>
#include <set>

#include "backend/lobby/resource_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

namespace {

// The enum's numeric value is the table column, so the order of the rarities must match the order
// of the columns.
int32_t Column(core::Rarity rarity) { return static_cast<int32_t>(rarity); }

const char* TrueFalse(bool on) { return on ? "True" : "False"; }

// The id arrays of one rarity each, in rarity order; non-text entries are logged.
template <class Visit>
void ForEachId(const std::array<const nlohmann::json*, 4>& lists, const char* what, Visit visit) {
  for (size_t r = 0; r < lists.size(); ++r) {
    const nlohmann::json& list = *lists[r];
    if (!list.is_array()) {
      // A null list is skipped silently as an empty rarity; another type that is not an array is
      // logged. Either way the remaining rarities are still visited.
      if (!list.is_null()) platform::log::Warn("unlocked {} cards of rarity {} are not a list; skipped", what, r);
      continue;
    }
    for (const auto& id : list) {
      if (!id.is_string()) {
        platform::log::Warn("unlocked {} card id {} is not a text; skipped", what, id.dump());
        continue;
      }
      visit(r, id.get<std::string>());
    }
  }
}

}  // namespace

// A card upgraded with its last pieces still counts: starting rank 0, rank 1 and no pieces is
// owned. CardData::CalculateCardUpgradeStatus repeats this test on its copied fields, so the two
// have to change together.
bool IsOwned(const core::UnitCardSO& card) { return card.Rank != card.StartingRank || card.Pieces > 0; }

CardManager::CardManager(platform::engine::Runtime& runtime, PlayerSource player)
    : runtime_(runtime), player_(std::move(player)) {
  // The empty deleter makes this pointer non-owning: the services need a shared_ptr, but the
  // object's lifetime belongs to whoever created it. An ordinary deleter would destroy the object
  // a second time.
  self_ = std::shared_ptr<CardManager>(this, [](CardManager*) {});
  // Registered under the concrete type and under the interface, so code that knows only
  // core::CardCollectionServices reaches the same object.
  core::Service<CardManager>::Provide(runtime_, self_);
  core::Service<core::CardCollectionServices>::Provide(runtime_, std::shared_ptr<core::CardCollectionServices>(self_));
}

CardManager::~CardManager() {
  // Since the registered pointers do not keep the object alive, both registrations have to be
  // withdrawn before it is gone.
  core::Service<CardManager>::Withdraw(runtime_, this);
  core::Service<core::CardCollectionServices>::Withdraw(runtime_, this);
}

CardManager* CardManager::Of(const platform::engine::Runtime& runtime) { return core::Service<CardManager>::Get(runtime); }
CardManager* CardManager::Instance() { return core::Service<CardManager>::Get(); }

backend::lobby::ResourceManager* CardManager::Hub() const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) platform::log::Warn("CardManager: no content hub in this Runtime");
  return hub;
}

// Points into the hub's own tables, so the result is fetched anew for each look-up and not stored.
// Unlike Hub, it does not log when the hub is absent.
const backend::lobby::CardUpgradeTables* CardManager::Tables() const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  return hub ? &hub->tables().CardManager : nullptr;
}

// ---- tables ----

int64_t CardManager::GetCardUpgradeGoldCost(int32_t rank, core::Rarity rarity) const {
  const auto* t = Tables();
  // The discount counts only while the event is on, so a leftover slashClashDiscountAmount has no
  // effect once slashCashActive is false.
  return t ? t->GoldCost(rank, Column(rarity), slashCashActive ? slashClashDiscountAmount : 0) : 0;
}

int32_t CardManager::GetCardUpgradePieceCost(int32_t rank, core::Rarity rarity) const {
  const auto* t = Tables();
  return t ? t->PieceCost(rank, Column(rarity)) : 0;
}

int32_t CardManager::GetFragmentPieceCost(int32_t rank, core::Rarity rarity, bool isSummoned) const {
  const auto* t = Tables();
  return t ? t->FragmentCost(rank, Column(rarity), isSummoned) : 0;
}

int32_t CardManager::GetUpgradeExpReward(int32_t rank, core::Rarity rarity) const {
  const auto* t = Tables();
  return t ? t->Cell(t->CardUpgradeExpRewards, rank, Column(rarity)) : 0;
}

int32_t CardManager::GetCriticalDamageReward(int32_t rank, core::Rarity rarity) const {
  const auto* t = Tables();
  return t ? t->Cell(t->CardRankCriticalDamageRewards, rank, Column(rarity)) : 0;
}

int32_t CardManager::MaxRank() const {
  const auto* t = Tables();
  // With no tables the limit is 0, so a card of rank 0 or above counts as being at its highest and
  // cannot be upgraded.
  return t ? t->MaxRank() : 0;
}

// ---- collection set-up ----

void CardManager::UpdateCardPiecesAndRank() {
  auto* hub = Hub();
  auto* user = Player();
  if (!hub || !user) return;
  for (const auto& unit : user->Units) {
    auto* card = hub->UnitCard(hub->GetUnitIndex(unit.id));
    if (!card) {
      platform::log::Warn("the player's unit \"{}\" has no card record; skipped", unit.id);
      continue;
    }
    card->Pieces = unit.count;
    // Player levels start at 1 and ranks at 0, so level 5 is stored as rank 4. Cards that the
    // player data does not list keep their present values.
    card->Rank = unit.level - 1;
  }
  for (const auto& hero : user->Heroes) {
    auto* card = hub->HeroCard(hub->GetHeroIndex(hero.id));
    if (!card) {
      platform::log::Warn("the player's hero \"{}\" has no card record; skipped", hero.id);
      continue;
    }
    card->Pieces = hero.count;
    card->Rank = hero.level - 1;
    card->Summoned = hero.summoned != 0;
  }
}

void CardManager::InitializeUnlockedUnitCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                                 const nlohmann::json& epic, const nlohmann::json& legendary) {
  // The counts start again on each call, while UnlockedUnitSOs keeps what earlier calls added.
  unitLevelCountDictionary.clear();
  auto* hub = Hub();
  if (!hub) return;
  auto& cards = hub->tables().UnitCardData;
  ForEachId({&common, &rare, &epic, &legendary}, "unit", [&](size_t rarity, const std::string& id) {
    const int32_t index = hub->GetUnitIndex(id);
    // Covers a negative index, one past the end and an empty slot. The negative test comes first
    // because the casts after it would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= cards.size() || !cards[static_cast<size_t>(index)]) {
      platform::log::Warn("unlocked unit \"{}\" has no card record; skipped", id);
      return;
    }
    const auto& card = cards[static_cast<size_t>(index)];
    auto& list = UnlockedUnitSOs[rarity];
    // Compares the shared pointers, so the same record is listed once however often the set-up
    // runs.
    if (std::find(list.begin(), list.end(), card) == list.end()) list.push_back(card);
    // Stands outside the duplicate test: on a second call the card is already listed, yet it must
    // be counted again after the clear above.
    if (IsOwned(*card)) unitLevelCountDictionary[card->Rank] += 1;
  });
}

void CardManager::InitializeUnlockedHeroCardInfo(const nlohmann::json& common, const nlohmann::json& rare,
                                                 const nlohmann::json& epic, const nlohmann::json& legendary) {
  heroLevelCountDictionary.clear();
  auto* hub = Hub();
  if (!hub) return;
  auto& cards = hub->tables().HeroCardData;
  ForEachId({&common, &rare, &epic, &legendary}, "hero", [&](size_t rarity, const std::string& id) {
    const int32_t index = hub->GetHeroIndex(id);
    if (index < 0 || static_cast<size_t>(index) >= cards.size() || !cards[static_cast<size_t>(index)]) {
      platform::log::Warn("unlocked hero \"{}\" has no card record; skipped", id);
      return;
    }
    const auto& card = cards[static_cast<size_t>(index)];
    auto& list = UnlockedHeroSOs[rarity];
    if (std::find(list.begin(), list.end(), card) == list.end()) list.push_back(card);
    // Heroes are counted by being summoned rather than by rank or pieces, so a hero that only has
    // fragments is left out.
    if (card->Summoned) heroLevelCountDictionary[card->Rank] += 1;
  });
}

// Sends the counts as they stand and does not recount, so the set-up has to have filled them
// first.
void CardManager::EvaluateCareerCardQuest() { EvaluateCardQuests.Raise(unitLevelCountDictionary, heroLevelCountDictionary); }
void CardManager::EvaluateCardLevelQuest() { EvaluateCardQuests.Raise(unitLevelCountDictionary, heroLevelCountDictionary); }

// ---- upgrades ----

void CardManager::MoveCount(LevelCounts& counts, int32_t from, int32_t to) {
  // Missing ranks are created at 0 by operator[]. Moving one card from rank 2 to 3 turns {2: 1}
  // into {2: 0, 3: 1}, so readers can meet a rank with a count of zero.
  counts[from] -= 1;
  counts[to] += 1;
}

bool CardManager::UpgradeCard(int32_t unitCardIndex) {
  auto* hub = Hub();
  auto* user = Player();
  auto* card = hub ? hub->UnitCard(unitCardIndex) : nullptr;
  if (!card || !user) return false;
  if (card->Rank >= MaxRank()) return false;
  // Both costs are read before anything changes, because they belong to the step from the present
  // rank to the next.
  const int64_t gold = GetCardUpgradeGoldCost(card->Rank, card->CardRarity);
  const int32_t pieces = GetCardUpgradePieceCost(card->Rank, card->CardRarity);
  if (user->Gold < gold || card->Pieces < pieces) return false;
  // Looked up before the pieces are taken, so a missing economy leaves gold, pieces, rank and
  // counts as they were.
  auto* economy = core::Service<core::EconomyServices>::Get(runtime_);
  if (!economy) {
    platform::log::Error("unit upgrade of card {}: no economy to spend the gold through; not applied", unitCardIndex);
    return false;
  }
  economy->SpendGold(gold, "Upgrade", "Unit Upgrade Gold Spent");
  card->Pieces -= pieces;
  // Must come before the increment, since it takes the old rank from the card.
  MoveCount(unitLevelCountDictionary, card->Rank, card->Rank + 1);
  card->Rank += 1;
  user->GainExperience(card->Rank);
  EvaluateCardQuests.Raise(unitLevelCountDictionary, heroLevelCountDictionary);
  return true;
}

bool CardManager::UpgradeHero(int32_t heroCardIndex) {
  auto* hub = Hub();
  auto* user = Player();
  auto* card = hub ? hub->HeroCard(heroCardIndex) : nullptr;
  if (!card || !user) return false;
  // Returns true without checking gold or fragments, spending anything or raising the quest event.
  // The caller therefore has to call this before it marks the hero as summoned; afterwards the
  // same call would be charged as an ordinary upgrade.
  if (!card->Summoned) {
    heroLevelCountDictionary[card->Rank] += 1;
    return true;
  }
  if (card->Rank >= MaxRank()) return false;
  const int64_t gold = GetCardUpgradeGoldCost(card->Rank, card->CardRarity);
  // An unsummoned hero has already returned above, so the summoned cost is the right one here.
  const int32_t fragments = GetFragmentPieceCost(card->Rank, card->CardRarity, true);
  if (user->Gold < gold || card->Pieces < fragments) return false;
  auto* economy = core::Service<core::EconomyServices>::Get(runtime_);
  if (!economy) {
    platform::log::Error("hero upgrade of card {}: no economy to spend the gold through; not applied", heroCardIndex);
    return false;
  }
  economy->SpendGold(gold, "Upgrade", "Hero Upgrade Gold Spent");
  card->Pieces -= fragments;
  MoveCount(heroLevelCountDictionary, card->Rank, card->Rank + 1);
  card->Rank += 1;
  user->GainExperience(card->Rank);
  EvaluateCardQuests.Raise(unitLevelCountDictionary, heroLevelCountDictionary);
  return true;
}

// ---- analytics ----

void CardManager::LogUnitCardGained(const core::UnitCardSO& card, int32_t amount, bool firstGain,
                                    const std::string& source, const std::string& subSource) const {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_);
  if (!analytics) return;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  const auto* model = hub ? hub->UnitModelAt(card.Index) : nullptr;
  // The name comes from the content model, with the record's own name as the stand-by when the hub
  // or the model is absent.
  nlohmann::json props = {{"unit_name", model ? model->name : card.Name},
                          {"rarity", core::EnumToText(card.CardRarity)},
                          {"amount", amount},
                          {"isUnit", "True"},
                          {"sub_source", subSource},
                          {"first_gain", TrueFalse(firstGain)}};
  analytics->LogEvent("card_gained", source, props, std::nullopt, std::nullopt);
}

// Sends the same event as the unit version; the isUnit text and the hero_name key tell the two
// apart.
void CardManager::LogHeroCarGained(const core::HeroCardSO& card, int32_t amount, bool firstGain,
                                   const std::string& source, const std::string& subSource) const {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_);
  if (!analytics) return;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  const auto* hero = hub ? hub->HeroAt(card.Index) : nullptr;
  nlohmann::json props = {{"hero_name", hero ? hero->name : card.Name},
                          {"rarity", core::EnumToText(card.CardRarity)},
                          {"amount", amount},
                          {"isUnit", "False"},
                          {"sub_source", subSource},
                          {"first_gain", TrueFalse(firstGain)}};
  analytics->LogEvent("card_gained", source, props, std::nullopt, std::nullopt);
}

// The result is all or nothing: the first bad id returns an error and the part already split is
// dropped.
platform::Result<CardManager::SplitRewards> CardManager::GetRewards(const std::vector<ChestCardReward>& rewardList) const {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) return platform::Error{"cards", "no content hub"};
  SplitRewards split;
  std::set<std::string> seen;
  for (const auto& reward : rewardList) {
    // Without this test a repeated id would overwrite its earlier count in the map: 3 and then 5
    // would give 5, not 8.
    if (!seen.insert(reward.id).second) return platform::Error{"cards", "card \"" + reward.id + "\" is listed twice"};
    // Index 0 is a valid card, hence the test for zero or above. Units are asked first, so an id
    // known to both kinds would be taken as a unit.
    if (const int32_t unit = hub->GetUnitIndex(reward.id); unit >= 0) {
      split.units[unit] = reward.count;
    } else if (const int32_t hero = hub->GetHeroIndex(reward.id); hero >= 0) {
      split.heroes[hero] = reward.count;
    } else {
      return platform::Error{"cards", "card \"" + reward.id + "\" is neither a unit nor a hero"};
    }
  }
  return split;
}

}  // namespace meta::economy
