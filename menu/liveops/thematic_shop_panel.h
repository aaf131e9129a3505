// The themed event's shop screen, filled by the event's shop manager
// (meta::liveops::ThematicLiveOpsShopManager): the player's gold, gems and
// event currency with their tooltips, the card and gold deals sold for the
// event currency (the shop's own deal tiles, ShopDealUnit for cards and
// ShopDealResource for gold, through a purchase confirmation) and the collection
// offers sold for gems (a one-reward offer directly, a bundle through
// CollectionPurchasePopup).
//
//   - LiveOpsUnitCardDeal: the same offers in a card layout of its own, a
//     card (unit or hero, with its progress) or a gold pack; sold out once
//     an offer with a limit reached it (a limit of 0 never sells out).
//   - CollectionOfferItem: one gem offer tile (picture, name, price).
//   - CollectionPurchasePopup: the bundle's rewards before its gem purchase.
//
// Views only: every binder replaces its own earlier action; the paying
// buttons stay off from the tap to the backend's answer; the manager
// spends and grants from that answer. Objects: "ThematicLiveOpsShopPanel"
// ("BackButton", "EventPassButton", "Content" ("DealUnit<i>", "DealResource<i>", "CollectionOffer<i>"),
// "GoldButton", "GemButton", "CurrencyButton"), "ThematicShopConfirmPurchase",
// "CollectionPurchasePopup". Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "menu/economy/shop_tiles.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "platform/engine/behaviour.h"

namespace battle::screen {
class Tooltip;
}

namespace menu::economy {
class ShopConfirmPurchase;
}  // namespace menu::economy

namespace menu::liveops {

using menu::economy::CardProgress;
using menu::economy::OneAction;
using menu::economy::ShopConfirmPurchase;
using menu::economy::ShopContent;
using menu::economy::ShopDealResource;
using menu::economy::ShopDealUnit;
using menu::economy::kFreeColour;
using menu::economy::kGrayColour;


class LiveOpsUnitCardDeal final : public platform::engine::Behaviour {
 public:
  static LiveOpsUnitCardDeal* Create(platform::ui::RectTransform& parent, const std::string& name,
                                     const ShopContent* content);
  // An offer with a limit that its claims reached.
  static bool SoldOut(int32_t claimedCount, const meta::liveops::CurrencyOffer& offer) {
    return offer.limit > 0 && claimedCount >= offer.limit;
  }

  // A card offer (reward type 3 or 4).
  void SetShopDealUnitFields(int32_t claimedCount, const meta::liveops::CurrencyOffer& offer);
  // A currency offer (gold or gems).
  void SetShopResourceFields(int32_t claimedCount, const meta::liveops::CurrencyOffer& offer);
  // The card's progress from its current record (nothing without a card).
  void SetUnitInfo();
  void SetOnClick(std::function<void()> action) { action_.Bind(buyOfferButton, std::move(action)); }

  platform::engine::GameObject *shopCollectedImage = nullptr, *legendaryCardGlow = nullptr, *background = nullptr,
                               *unitInfoParent = nullptr, *purchaseLimitParent = nullptr, *upgradeArrow = nullptr,
                               *barShine = nullptr;
  platform::ui::Image *parentBackground = nullptr, *dealBackground = nullptr, *priceImage = nullptr,
                      *pieceFillImage = nullptr;
  platform::ui::Text *dealPrice = nullptr, *dealAmount = nullptr, *cardText = nullptr, *purchaseLimitText = nullptr;
  platform::ui::Button* buyOfferButton = nullptr;
  platform::Color grayColour = kGrayColour, freeColour = kFreeColour;
  bool isHeroCard = false;
  std::string cardId;
  // The progress group's last state.
  CardProgress progress;

 private:
  void Claimed(int32_t price, bool hideCardInfo);
  void Price(int32_t price, bool grouped);
  void LimitLine(int32_t claimedCount, const meta::liveops::CurrencyOffer& offer);
  const ShopContent* content_ = nullptr;
  OneAction action_;
};

class CollectionOfferItem final : public platform::engine::Behaviour {
 public:
  static CollectionOfferItem* Create(platform::ui::RectTransform& parent, const std::string& name);
  // The price, the name and the picture (the offer's own where the art holds
  // it, else its first reward's).
  void SetOfferGfx(const meta::liveops::GemOffer& offer);
  // Replaces the tile's earlier action.
  void SetButtonOnClick(std::function<void()> onClick) { action_.Bind(button, std::move(onClick)); }

  platform::ui::Button* button = nullptr;
  platform::ui::Image *collectionImage = nullptr, *gemIcon = nullptr;
  platform::ui::Text *collectionName = nullptr, *priceText = nullptr;

 private:
  OneAction action_;
};

class CollectionPurchasePopup final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Color kWhite{1, 1, 1, 1};
  static CollectionPurchasePopup* Create(platform::ui::RectTransform& parent, const ShopContent* content,
                                         int32_t rows = 3);
  // Fills and shows the popup: the price red when the player's gems are
  // below it, one row per reward (more rewards than rows grow the list).
  void InitializePopup(const meta::liveops::GemOffer& offer);
  void SetButtonOnClick(std::function<void()> onClick) { buy_.Bind(buyButton, std::move(onClick)); }
  void SetButtonInteractable(bool active);
  // Hides the popup and every reward row.
  void ClosePopup();
  bool IsOpen() const;
  // The amount line of one reward by its amount type; empty for other types.
  static std::string AmountText(const core::GameModeEventReward& reward);

  platform::engine::GameObject* popup = nullptr;
  platform::ui::Button *negativeSpace = nullptr, *closeButton = nullptr, *buyButton = nullptr;
  platform::ui::Text *priceText = nullptr, *header = nullptr;
  platform::ui::Image* offerImage = nullptr;
  std::vector<platform::engine::GameObject*> offerObjects;
  std::vector<platform::ui::Text*> offerAmounts;

 private:
  void AddRow();
  const ShopContent* content_ = nullptr;
  OneAction buy_;
};

class ThematicLiveOpsShopPanel final : public platform::engine::Behaviour,
                                       public meta::liveops::IThematicLiveOpsShopPanel {
 public:
  // `content` gives the cards, the player's gems and the currency pictures;
  // it must outlive the panel.
  static ThematicLiveOpsShopPanel* Create(platform::ui::RectTransform& parent, const ShopContent* content,
                                          int32_t deals = 6, int32_t collectionOffers = 3);

  // ---- meta::liveops::IThematicLiveOpsShopPanel ----
  // Shown scrolled to the top, or hidden.
  void SetCanvasEnabled(bool enabled) override;
  void SetTitles(const std::string& shop, const std::string& deals) override;
  void SetCurrencyText(core::GenericRewardType type, int32_t amount) override;
  // Card offers take the next card deal view and gold offers the next
  // resource view, placed in offer order (the row grows when short,
  // logged); other kinds are not shown. A tap opens the confirmation, whose
  // buy button calls buy(offerIndex).
  void SetCurrencyOfferItems(const std::vector<meta::liveops::CurrencyOffer>& offers,
                             std::function<void(int32_t)> buy) override;
  // Tile i shows offers[i] (the first tiles when there are more offers, logged).
  void SetCollectionOfferItems(const std::vector<meta::liveops::GemOffer>& offers,
                               std::function<void(int32_t)> buy) override;
  // Refills the deal view of an offer with a limit after a purchase.
  void UpdateLimitedCardOffer(int32_t index, const meta::liveops::CurrencyOffer& offer) override;
  void SetPurchaseButtonsInteractable(bool interactable) override;
  void ClosePurchasePopups() override;
  // A plain button that runs `onClick` until the pass is premium (then hidden).
  void SetEventPassButton(std::function<void()> onClick, bool isPremium) override;
  void SetTimerText(const std::string&) override {}

  // ---- the screen's own operations ----
  // Every deal view queued again, in placement order, all hidden.
  void InitQueueItems();
  // The deal views in use.
  int32_t DealsShown() const;
  // Every card deal in use recomputes its progress (after card changes).
  void RefreshCardDeals();
  void SetCurrencyTooltips();
  bool IsOpen() const;

  platform::engine::GameObject* canvas = nullptr;
  platform::ui::RectTransform* content = nullptr;
  platform::ui::Button *backButton = nullptr, *eventPassButton = nullptr, *goldButton = nullptr, *gemButton = nullptr,
                       *currencyButton = nullptr;
  platform::ui::Text *shopTitle = nullptr, *dealsTitle = nullptr, *goldText = nullptr, *gemText = nullptr,
                     *currencyText = nullptr;
  std::vector<ShopDealUnit*> dealUnits;
  std::vector<ShopDealResource*> dealResources;
  std::deque<ShopDealUnit*> queuedDealUnits;
  std::deque<ShopDealResource*> queuedDealResources;
  std::vector<ShopDealUnit*> usedDealUnits;
  // The views of the offers with a limit, by offer index.
  std::map<int32_t, ShopDealUnit*> limitedUnits;
  std::map<int32_t, ShopDealResource*> limitedResources;
  // The buy button of each shown offer's view, by offer index.
  std::map<int32_t, platform::ui::Button*> offerButtons;
  std::vector<CollectionOfferItem*> collectionOfferItems;
  battle::screen::Tooltip* resourceTooltip = nullptr;
  ShopConfirmPurchase* confirm = nullptr;
  CollectionPurchasePopup* collectionPopup = nullptr;

 private:
  // The next view of a kind, placed at the next deal position (the row
  // grows when short, logged).
  ShopDealUnit* TakeDealUnit();
  ShopDealResource* TakeDealResource();
  void PlaceDeal(platform::engine::GameObject& view);
  void OpenConfirm(const meta::liveops::CurrencyOffer& offer);
  const ShopContent* content_ = nullptr;
  std::function<void(int32_t)> buy_;
  OneAction pass_, back_;
  int32_t hardCurrency_ = 0;
};

}  // namespace menu::liveops
