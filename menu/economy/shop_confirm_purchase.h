// ShopConfirmPurchase: the popup that asks the player to confirm a purchase
// with game currency (a daily deal, a gold pack, a themed-shop offer). It
// shows what is bought (a currency amount, a chest, a card with its
// progress), the price with its currency icon, red when the player holds
// less. It buys nothing: its owner binds the buy button and closes it once
// the backend has answered. Each binding of the buy or info button replaces
// the earlier one.
//
// Objects: "<name>" with "NegativeSpace", "MainPopup" ("Title",
// "UnitBackground", "HeroCardBackground", "LegendaryGlow", "UnitAmount",
// "ResourceAmount", "ResourceImage", "DealUpgrade" ("PieceFill", "CardText",
// "LevelImage", "LevelText"), "UnitInfoButton", "BuyButton" ("PriceText",
// "PriceImage"), "CloseButton").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/enums.h"
#include "menu/economy/shop_tiles.h"
#include "platform/engine/behaviour.h"

namespace menu::economy {

class ShopConfirmPurchase final : public platform::engine::Behaviour {
 public:
  static ShopConfirmPurchase* Create(platform::ui::RectTransform& parent, const std::string& name,
                                     const ShopContent* content);

  // The gold-pack form.
  void SetConfirmPurchaseFields(core::GenericRewardType type, int32_t price, int32_t rewardAmount, bool isPriceGem);
  // The daily-deal form: `id` is the chest, unit or hero id.
  void SetConfirmPurchaseFields(core::GenericRewardType type, int32_t price, int32_t rewardAmount,
                                const std::string& id, bool isPriceGem);
  // The themed-shop form; `priceCurrency` is Gold, Gem or ThematicLiveOpsHardCurrency.
  void SetConfirmPurchaseFields(core::GenericRewardType type, int32_t price, int32_t rewardAmount,
                                const std::string& id, int32_t rarity, core::GenericRewardType priceCurrency);

  void SetUnitInfoOnClick(std::function<void()> action) { info_.Bind(unitInfoButton, std::move(action)); }
  void SetBuyButtonOnClick(std::function<void()> action);
  void SetBuyButtonActive(bool active);
  // Buy, dimmer and close buttons together (off while a request runs).
  void SetButtonsActive(bool active);
  void RemoveAllListenersFromBuyButton();
  void OpenConfirmPurchase();
  void CloseConfirmPurchase();
  void ToggleBarShine(bool on) { barShine = on; }
  bool IsOpen() const;

  // The themed hard currency the player holds; unset: no affordability colour.
  std::function<std::optional<int64_t>()> hardCurrencyAmount;
  std::string hardCurrencyIcon = "ThematicHardCurrency";
  // The themed event's collection card names and pictures by rarity.
  std::function<std::string(int32_t)> collectionName, collectionIcon;
  // Page swiping of the main menu (off while open).
  std::function<void(bool)> enableMainMenuSwipe;

  platform::engine::GameObject *mainPopup = nullptr, *negativeSpace = nullptr, *heroCardBackground = nullptr,
                               *dealUpgradeParent = nullptr, *legendaryGlow = nullptr;
  platform::ui::Text *title = nullptr, *buyButtonPriceText = nullptr, *unitAmount = nullptr, *resourceAmount = nullptr,
                     *cardText = nullptr, *levelText = nullptr;
  platform::ui::Image *buyButtonPriceImage = nullptr, *unitBackground = nullptr, *resourceImage = nullptr,
                      *pieceFillImage = nullptr, *levelImage = nullptr;
  platform::ui::Button *buyButton = nullptr, *closeButton = nullptr, *negativeSpaceButton = nullptr,
                       *unitInfoButton = nullptr;
  bool isHeroCard = false;
  std::string cardId;
  int32_t cardRarity = 0;
  bool upgradeAnimator = false, barShine = false;

 private:
  enum class Form { GoldPack, Deal, Themed };
  void PriceLine(int32_t price, core::GenericRewardType currency);
  void ResourceView(const std::string& icon, const std::string& amountText, bool infoEnabled);
  void SetCardInfo(int32_t rewardAmount);
  void Fill(Form form, core::GenericRewardType type, int32_t rewardAmount, const std::string& id, int32_t rarity);

  const ShopContent* content_ = nullptr;
  OneAction buy_, info_;
};

}  // namespace menu::economy
