// The shop page's tiles: ShopChest (a chest for gems, or the free chest
// behind an advert), ShopGold (a gold pack for gems), ShopGem (a gem pack),
// ShopDealResource and ShopDealUnit (the day's deals: currency or chest, and
// unit or hero cards; the same two also show the themed event's shop
// offers) and ShopRoulette (the reward roulette's strip). They
// are passive: the shop page's owner lays each out, then binds its button;
// a tile never calls the backend itself. Every binder of a tile's buy button
// replaces the action it bound before, so one tap runs one purchase.
//
// What the tiles read of the game's content (pictures, card records, the
// upgrade tables) comes through ShopContent, which the page fills from the
// content hub and the card manager. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/lobby/menu_records.h"
#include "core/player_records.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/event_types.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::liveops {
class InfiniteScroll;
}

namespace menu::economy {

// Amounts of 10000 and more in groups of three digits joined by a blank.
std::string Grouped(int64_t amount);

// A currency's picture: the game's own gold or gems picture where the art is
// loaded, else the catalogue's name for it (a pile by amount, a price icon).
std::string CurrencyPicture(bool gold, const std::string& catalogueName);
// A chest's picture: `catalogueName` where the loaded sprites hold it, else
// the game's art of the chest id (its own picture or the chests' generic
// one); `catalogueName` without any art loaded.
std::string ChestPicture(const std::string& catalogueName, const std::string& chestId);
// The picture of a reward of `type` (`id` the card's or chest's id, `rarity`
// the card's or collection item's): gold and gems as CurrencyPicture (the
// art's, even where the battle's baked pile discs hold the catalogue's
// name); any other kind `catalogueName` where the loaded sprites hold it or
// without any art loaded, else the game's art for the kind: the chest, the
// card's own picture (its group's for an id the art does not know), the
// emoji, the token for tokens and pass tokens, ice and a snowman for the
// themed event's hard and soft currencies, the silver, gold and diamond
// chests for its collection items by rarity, the generic currency for any
// other kind.
std::string RewardPicture(core::GenericRewardType type, const std::string& id, int32_t rarity,
                          const std::string& catalogueName);

// The price rule of every deal: gem-priced when the gold price is 0 and the
// gem price at least 0; a price below 1 is free.
struct DealPrice {
  bool isGem = false;
  int32_t price = 0;
};
DealPrice PriceOf(const core::ItemData& deal);
// A themed shop offer with a limit (0: none) its claims reached.
inline bool SoldOut(const meta::liveops::CurrencyOffer& offer) {
  return offer.limit != 0 && offer.claimCount >= offer.limit;
}

// One card as the progress group reads it.
struct CardState {
  bool isHero = false;
  std::string name{}, picture{};
  core::Rarity rarity = core::Rarity::Common;
  int32_t rank = 0, startingRank = 0, pieces = 0;
  bool summoned = false;
};

// What the tiles and the confirmation read of the game's content.
struct ShopContent {
  std::function<std::optional<CardState>(const std::string& id, bool isHero)> card;
  // Pieces for the next rank (heroes: the fragment cost) and the upgrade's gold.
  std::function<int32_t(const CardState&)> pieceCost;
  std::function<int64_t(const CardState&)> upgradeGold;
  std::function<std::string(const std::string& chestId)> chestIcon;
  std::function<std::string(const std::string& chestId)> chestName;
  // The percent of the running chest discount shown on a chest tile, if any.
  std::function<std::optional<int32_t>()> chestDiscount;
  std::function<int64_t()> gold, gems;
  std::function<int64_t()> now;  // epoch ms
};

// The card progress group's state.
struct CardProgress {
  enum class Look { Max, New, Pieces };
  Look look = Look::New;
  std::string text;
  float fill = 0;
  bool green = false;       // the bar's green picture (enough pieces)
  bool arrow = false;       // the upgrade arrow as level badge
  bool animated = false;    // enough pieces and gold: animator and shine on
};
// `enoughGold` counts only when the pieces are enough. A cost of 0 (a table
// without the cell) shows the pieces over 0 with a full bar.
CardProgress ProgressOf(const CardState& card, int32_t pieceCost, bool enoughGold);

inline constexpr platform::Color kGrayColour{144 / 255.f, 144 / 255.f, 144 / 255.f, 1};
inline constexpr platform::Color kFreeColour{102 / 255.f, 1, 110 / 255.f, 1};
inline constexpr platform::Color kRed{1, 0, 0, 1};

// The button binding shared by the tiles: each binding replaces the last.
class OneAction {
 public:
  void Bind(platform::ui::Button* button, std::function<void()> action);
  void Clear(platform::ui::Button* button);

 private:
  platform::ui::ListenerHandle handle_;
};

class ShopChest final : public platform::engine::Behaviour {
 public:
  static ShopChest* Create(platform::ui::RectTransform& parent, const std::string& name, const ShopContent* content);
  void SetChestFields(bool isUnlocked, core::ChestName chestName, const std::string& chestId, const std::string& dealText,
                      int32_t dealPrice, int32_t unlockArena, bool isAdChest);
  void SetOnClick(std::function<void()> action) { action_.Bind(buyChestButton, std::move(action)); }
  void SetAdOnclick(std::function<void()> action) { action_.Bind(buyChestButton, std::move(action)); }
  void RemoveAllListenersFromBuyButton() { action_.Clear(buyChestButton); }
  void SetButtonClickable(bool clickable);
  void SetAdChestOnCountdown(int64_t nextAvailable);
  void CloseChestDiscountEventComponents();
  // One tick of the ad countdown (each second while it runs).
  void AdRefreshCountDown();
  bool CountdownRunning() const { return countdownRunning_; }

  platform::engine::GameObject *unlocked = nullptr, *locked = nullptr, *priceSection = nullptr, *adParent = nullptr,
                               *chestDiscountBadge = nullptr;
  platform::ui::Image *parentBackground = nullptr, *dealImage = nullptr;
  platform::ui::Text *watchAdText = nullptr, *lockedText = nullptr, *dealName = nullptr, *dealPrice = nullptr,
                     *countdownText = nullptr, *chestDiscountBadgeText = nullptr;
  platform::ui::Button* buyChestButton = nullptr;
  int64_t timeLeftTillRefresh = 0;

 private:
  void StartCountdown(int64_t leftMs);
  const ShopContent* content_ = nullptr;
  OneAction action_;
  bool countdownRunning_ = false;
};

class ShopGold final : public platform::engine::Behaviour {
 public:
  static ShopGold* Create(platform::ui::RectTransform& parent, const std::string& name);
  void SetShopGoldFields(int32_t amount, int32_t price);
  void SetOnClick(std::function<void()> action) { action_.Bind(buyGoldPackButton, std::move(action)); }

  platform::ui::Image* dealImage = nullptr;
  platform::ui::Text *dealAmount = nullptr, *dealPrice = nullptr;
  platform::ui::Button* buyGoldPackButton = nullptr;

 private:
  OneAction action_;
};

class ShopGem final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Color kBeforeDiscountColour{223 / 255.f, 254 / 255.f, 216 / 255.f, 1};
  static ShopGem* Create(platform::ui::RectTransform& parent, const std::string& name);
  void SetShopGemFields(bool isDoubleAvailable, int32_t amount, int32_t index);

  platform::ui::Image* dealImage = nullptr;
  platform::ui::Text *dealAmount = nullptr, *dealBadgeText = nullptr, *beforeDealText = nullptr;
  platform::engine::GameObject* dealBadge = nullptr;
};

class ShopDealResource final : public platform::engine::Behaviour {
 public:
  static ShopDealResource* Create(platform::ui::RectTransform& parent, const std::string& name,
                                  const ShopContent* content);
  void SetShopResourceFields(bool isUnlocked, const core::ItemData& dealData, int32_t arenaUnlock);
  // A themed shop offer: sold out in the claimed look; its price icon stays
  // the one the tile was given (the event's currency).
  void SetShopResourceFields(bool isUnlocked, const meta::liveops::CurrencyOffer& dealData, int32_t arenaUnlock);
  void OnItemCollected();
  void SetOnClick(std::function<void()> action) { action_.Bind(buyDailyResourceButton, std::move(action)); }
  void RemoveAllListeners() { action_.Clear(buyDailyResourceButton); }

  platform::engine::GameObject *locked = nullptr, *priceSection = nullptr, *shopCollectedImage = nullptr;
  platform::ui::Image *shopDealBackground = nullptr, *dealImage = nullptr, *priceImage = nullptr;
  platform::ui::Text *lockedText = nullptr, *dealAmount = nullptr, *dealPrice = nullptr;
  platform::ui::Button* buyDailyResourceButton = nullptr;

 private:
  // `gemIcon`: the price icon by the price rule; none keeps the tile's own.
  void Layout(bool isUnlocked, core::GenericRewardType type, int32_t amount, const std::string& chestId, bool claimed,
              int32_t price, std::optional<bool> gemIcon, int32_t arenaUnlock);
  const ShopContent* content_ = nullptr;
  OneAction action_;
};

class ShopDealUnit final : public platform::engine::Behaviour {
 public:
  static ShopDealUnit* Create(platform::ui::RectTransform& parent, const std::string& name, const ShopContent* content);
  void SetShopDealUnitFields(bool isUnlocked, const core::ItemData& dealData, int32_t arenaUnlock);
  // A themed shop card offer: without a card id the rarity's generic card
  // and no progress; the glow by the offer's rarity; the price grouped with
  // the tile's own icon; while it has a limit and is not sold out, the
  // remaining purchases ("Remaining: n", the word the shipped texts lack
  // written out, as on the card layout).
  void SetShopDealUnitFields(bool isUnlocked, const meta::liveops::CurrencyOffer& dealData, int32_t arenaUnlock);
  // The progress group from the current card record.
  void SetUnitInfo();
  void OnItemCollected();
  void SetOnClick(std::function<void()> action) { action_.Bind(buyDailyItemButton, std::move(action)); }
  void RemoveAllListeners() { action_.Clear(buyDailyItemButton); }

  platform::engine::GameObject *unlocked = nullptr, *locked = nullptr, *priceSection = nullptr,
                               *shopCollectedImage = nullptr, *legendaryCardGlow = nullptr, *background = nullptr,
                               *unitInfoParent = nullptr, *purchaseLimitParent = nullptr;
  platform::ui::Image *parentBackground = nullptr, *dealBackground = nullptr, *priceImage = nullptr,
                      *pieceFillImage = nullptr;
  platform::ui::Text *lockedText = nullptr, *dealPrice = nullptr, *dealAmount = nullptr, *cardText = nullptr,
                     *purchaseLimitText = nullptr;
  platform::ui::Button* buyDailyItemButton = nullptr;
  bool isHeroCard = false;
  std::string cardId;

 private:
  // What the two forms share; `legendary` the glow, `picture` the card's.
  void Layout(bool isUnlocked, bool claimed, int32_t amount, int32_t price, std::optional<bool> gemIcon, bool legendary,
              const std::string& picture, int32_t arenaUnlock);
  const ShopContent* content_ = nullptr;
  OneAction action_;
};

// One reward slot of a roulette strip: a picture and an amount.
class RewardSlot final : public platform::engine::Behaviour {
 public:
  static RewardSlot* Create(platform::ui::RectTransform& parent, const std::string& name);
  void SetRewardContent(const core::GameModeEventReward& reward);
  platform::ui::Image* picture = nullptr;
  platform::ui::Text* amount = nullptr;
  core::GameModeEventReward shown;
};

class ShopRoulette final : public platform::engine::Behaviour {
 public:
  static constexpr float kRouletteSlotPitch = 160;
  static ShopRoulette* Create(platform::ui::RectTransform& parent, const std::string& name, int32_t slots);
  // Slot i shows reward i; a list longer than the strip shows its first
  // slots (logged).
  void Initialize(const std::vector<core::lobby::RouletteReward>& rouletteRewards, bool isAdState, int32_t gemCost);
  void SetRouletteState(bool isAdState, int32_t gemCost);
  void SetGemTextColor(bool hasEnough);
  void SetSpinOnClick(std::function<void()> action) { spin_.Bind(spinButton, std::move(action)); }
  void SetInfoButtonOnClick(std::function<void()> action) { info_.Bind(infoButton, std::move(action)); }
  void SetTimeText(int64_t refreshTime, int64_t nowMs);
  void SetSpinButtonInteractable(bool interactable);

  std::vector<RewardSlot*> spinRewardObjects;
  platform::engine::GameObject *adStateParent = nullptr, *gemStateParent = nullptr, *timerParent = nullptr;
  platform::ui::Image* background = nullptr;
  platform::ui::Text *gemCostText = nullptr, *timerText = nullptr;
  platform::ui::Button *spinButton = nullptr, *infoButton = nullptr;
  // On the strip's window: the drift, the drag and the wrap.
  menu::liveops::InfiniteScroll* scroll = nullptr;
  bool adState = false;

 private:
  OneAction spin_, info_;
};

}  // namespace menu::economy
