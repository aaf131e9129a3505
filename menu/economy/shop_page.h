// ShopPage: the main menu's shop page (the strip's first page) as the shop
// manager's passive views. It holds the authored tiles (the day's deals,
// the chest packs and the ad chest, the gold and gem packs, the roulette),
// the purchase confirmation, the shop's chest popup and the roulette's spin
// screen, and binds each tile to the manager's operation of its name. Each
// tap reaches the manager once: every binding replaces the last.
//
// Objects: "<page>/Shop/Content" with "DealHeader", "Deals/Deal<i>Resource",
// "Deals/Deal<i>Unit", "RefreshButton", "RefreshTimer", "Chests/Chest<k>",
// "Chests/AdChest" (with its "AdChestNotifBadge"), "Gold/GoldPack<k>", "Gems/GemPack<k>", "Roulette",
// "SpecialDeals" (the promotions' shop items); on the overlay
// "ShopConfirmPurchase", "ShopChestInfoPopup", "EpicSundayPopup",
// "RouletteAnimationPanel" and
// the roulette's reward chances "ShopRouletteInfoPopup" (the roulettes'
// shared `RobustEventInfoPopup`), opened by the roulette's info button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "meta/economy/economy_context.h"
#include "meta/economy/shop_manager.h"
#include "menu/economy/shop_tiles.h"

namespace platform::ui {
class ScrollRect;
}
namespace menu::economy {
class ChestInfoPopup;
}  // namespace menu::economy

namespace menu::shell {
class EpicSundayPopup;
class PopUpManager;
}  // namespace menu::shell
namespace menu::liveops {
class RobustEventInfoPopup;
}

namespace menu::economy {

class ShopConfirmPurchase;
class RouletteAnimationPanel;

// The content the tiles read: the content hub's card records and chests,
// the card manager's tables, the player's currencies and the lobby's
// running chest discount.
ShopContent MakeShopContent(platform::engine::Runtime& runtime, meta::economy::EconomyContext context);

class ShopPage final : public platform::engine::Behaviour, public meta::economy::ShopViews {
 public:
  static constexpr int32_t kDeals = 6, kChestPacks = 3, kGemPacks = 3, kRouletteSlots = 6;

  struct Hooks {
    std::function<void(bool)> enableMainMenuSwipe;
    // The not-enough popup (isGold); its accept runs `closingAction`.
    std::function<void(bool, std::function<void()>)> openNotEnough;
  };

  // Builds the page under `page` and its popups under `overlay`.
  static ShopPage* Build(platform::ui::RectTransform& page, platform::ui::RectTransform& overlay, ShopContent content,
                         Hooks hooks);
  void Connect(meta::economy::ShopManager* shop) { shop_ = shop; }

  // ---- meta::economy::ShopViews ----
  void SetDailyDeal(int32_t index, bool isCardDeal, bool isUnlocked, const core::ItemData& deal,
                    int32_t unlockArena) override;
  void SetDealCollected(int32_t index) override;
  void RemoveUnitDealListeners() override;
  void RefreshUnitDealInfos() override;
  void SetRefreshButton(bool refreshUsed) override;
  void SetRefreshTimerText(const std::string& text) override;
  void SetGreenBadge(int32_t count) override;
  void SetPurpleBadge(int32_t count) override;
  void SetDealHeader(const std::string& text, bool showEffect) override;
  void SetEpicSundayPopupActive(bool active) override;
  void HideSpecialDealsBanner() override;
  void DeactivateSeasonPassButton() override {}
  void SetShopBlocker(bool shown) override;
  void OpenConfirmPurchase(core::GenericRewardType type, int32_t price, int32_t rewardAmount, const std::string& cardId,
                           bool isPriceGem) override;
  void CloseConfirmPurchase() override;
  void SetConfirmButtonsActive(bool active) override;
  void OpenNotEnoughPopup(bool isGold, std::function<void()> closingAction) override;
  void SetChestTabHeader(const std::string& text) override;
  void SetChestDiscountTimer(bool shown, const std::string& text) override;
  void SetChestItem(int32_t index, bool isUnlocked, core::ChestName chestName, const std::string& name, int32_t price,
                    int32_t unlockArena) override;
  void CloseChestDiscountComponents(int32_t index) override;
  void SwapChestItemPositions(int32_t first, int32_t second) override;
  void SetAdChestBadge(bool shown) override;
  void SetAdChestOnCountdown(int64_t nextAvailableMs) override;
  void OpenChestPopup(const core::ChestSO& chest, int32_t highestArena, int32_t leagueArenaIndex,
                      std::optional<int32_t> price, bool watchAdInteractable) override;
  bool ChestPopupOpen() const override;
  void ChestPopupSetButtonsActive(bool active) override;
  void CloseChestPopup() override;
  void SetGoldPack(int32_t index, int32_t amount, int32_t price) override;
  void InitializeRoulette(const std::vector<backend::lobby::RouletteReward>& rewards, bool isAdState,
                          int32_t gemCost) override;
  void SetRouletteInfoRows(const std::vector<backend::lobby::RouletteReward>& byProbability) override;
  void SetRouletteState(bool isAdState, int32_t gemCost) override;
  void SetRouletteGemTextColor(bool hasEnough) override;
  void SetRouletteTimeText(int64_t refreshTimeMs) override;
  void SetSpinButtonInteractable(bool interactable) override;
  void ShowSpin(const std::vector<core::GameModeEventReward>& rewards, int32_t resultIndex, int32_t theme,
                bool isRewardShard, std::function<void()> finish) override;
  void EnableMainMenuSwipe(bool enabled) override;
  void ScrollToSection(bool gold) override;

  // The gem packs from the lobby's list and the player's double-gem offers.
  void SetGemPacks(const std::vector<core::lobby::GemPack>& packs, const std::vector<bool>& doubleAvailable);
  // The popup queue shows and hides the Epic Sunday popup through the shop
  // manager (which also switches page swiping).
  static void BindPopupQueue(menu::shell::PopUpManager& queue);
  // Tiles shown now (deals, chests, packs, the roulette), for the menu's readers.
  int32_t ShownTiles() const;
  const ShopContent* shopContent() const { return content_.get(); }

  platform::ui::RectTransform* content = nullptr;
  platform::ui::ScrollRect* scroll = nullptr;
  platform::ui::RectTransform* specialDeals = nullptr;
  std::vector<ShopDealResource*> resourceDeals;
  std::vector<ShopDealUnit*> unitDeals;
  std::vector<ShopChest*> chests;
  ShopChest* adChest = nullptr;
  std::vector<ShopGold*> goldPacks;
  std::vector<ShopGem*> gemPacks;
  ShopRoulette* roulette = nullptr;
  ShopConfirmPurchase* confirm = nullptr;
  menu::economy::ChestInfoPopup* chestPopup = nullptr;
  RouletteAnimationPanel* spinPanel = nullptr;
  menu::liveops::RobustEventInfoPopup* rouletteInfo = nullptr;
  menu::shell::EpicSundayPopup* epicSundayPopup = nullptr;
  platform::ui::Text *dealHeader = nullptr, *refreshTimer = nullptr, *chestHeader = nullptr, *chestDiscountTimer = nullptr,
                     *greenBadge = nullptr, *purpleBadge = nullptr;
  platform::ui::Button* refreshButton = nullptr;
  platform::engine::GameObject *blocker = nullptr, *specialDealsBanner = nullptr, *adChestBadge = nullptr;

 private:
  std::unique_ptr<ShopContent> content_;
  Hooks hooks_;
  meta::economy::ShopManager* shop_ = nullptr;
  platform::ui::RectTransform* dealsRow_ = nullptr;
  platform::ui::RectTransform* goldRow_ = nullptr;
};

}  // namespace menu::economy
