// The shop page's views as a recorder: the last state of each widget, and
// the popups and spins asked for.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "meta/economy/shop_manager.h"

namespace meta::economy::testing {

using meta::economy::ShopViews;

// Stands in for the shop page by keeping what the shop code last told each widget. State setters
// overwrite their field or map entry, while requests such as confirmations, swaps and spins are
// appended, so a test can check both the final look and the sequence of requests. Nothing is drawn
// and no callback runs by itself: the close action and each spin's finish action are stored, and
// the test calls them when it wants the player's step to happen. Overrides with empty bodies leave
// no trace.
struct RecordingShopViews : ShopViews {
  struct Deal {
    bool isCardDeal = false, isUnlocked = false;
    int32_t unlockArena = 0;
    bool collected = false;
  };
  struct ChestItem {
    bool isUnlocked = false;
    std::string name;
    int32_t price = 0, unlockArena = 0;
  };
  struct Confirm {
    core::GenericRewardType type;
    int32_t price, amount;
    std::string id;
    bool isPriceGem;
  };
  std::map<int32_t, Deal> deals;
  std::map<int32_t, ChestItem> chests;
  // Empty until the first call, so a test can tell "never set" from "set to false"; the other
  // optionals work the same way.
  std::optional<bool> refreshUsed;
  std::string timerText, header, chestTabHeader, discountTimer;
  bool headerEffect = false, discountTimerShown = false, blocker = false, confirmOpen = false, popupOpen = false;
  // Starts at -1, which no real count uses, so a badge that was set to 0 differs from one that was
  // never set.
  int32_t greenBadge = -1, purpleBadge = -1;
  std::vector<Confirm> confirmations;
  std::vector<bool> notEnough;  // isGold of each not-enough popup
  // Holds the action of the latest not-enough popup only; opening another replaces it.
  std::function<void()> notEnoughClose;
  std::vector<std::pair<int32_t, int32_t>> swaps;
  std::vector<std::string> popupChests, infoRows;
  std::optional<int32_t> popupPrice;
  std::optional<int64_t> adCountdown;
  std::optional<bool> adBadge;
  int32_t rouletteGemCost = -1;
  bool rouletteAdState = false, spinInteractable = true, swipe = true;
  struct Spin {
    int32_t resultIndex, theme;
    bool isHero;
    // Stays here until a test calls it, which lets the test look at the state while the wheel is
    // still turning.
    std::function<void()> finish;
  };
  std::vector<Spin> spins;
  int64_t rouletteTime = -1;

  void SetDailyDeal(int32_t i, bool card, bool unlocked, const core::ItemData&, int32_t arena) override {
    // Writes the whole entry and so clears collected: after a refresh the same slot counts as a
    // new deal.
    deals[i] = {card, unlocked, arena, false};
  }
  // Creates a default entry if the deal was never set, so a collected flag alone does not prove
  // that the deal was shown.
  void SetDealCollected(int32_t i) override { deals[i].collected = true; }
  void RemoveUnitDealListeners() override {}
  void RefreshUnitDealInfos() override {}
  void SetRefreshButton(bool used) override { refreshUsed = used; }
  void SetRefreshTimerText(const std::string& t) override { timerText = t; }
  void SetGreenBadge(int32_t n) override { greenBadge = n; }
  void SetPurpleBadge(int32_t n) override { purpleBadge = n; }
  void SetDealHeader(const std::string& t, bool effect) override {
    header = t;
    headerEffect = effect;
  }
  void SetEpicSundayPopupActive(bool) override {}
  void HideSpecialDealsBanner() override {}
  void DeactivateSeasonPassButton() override {}
  void SetShopBlocker(bool shown) override { blocker = shown; }
  void OpenConfirmPurchase(core::GenericRewardType t, int32_t price, int32_t amount, const std::string& id,
                           bool gem) override {
    confirmations.push_back({t, price, amount, id, gem});
    // The flag follows opening and closing, while confirmations keeps its entries after a close.
    confirmOpen = true;
  }
  void CloseConfirmPurchase() override { confirmOpen = false; }
  void SetConfirmButtonsActive(bool) override {}
  void OpenNotEnoughPopup(bool isGold, std::function<void()> close) override {
    notEnough.push_back(isGold);
    notEnoughClose = std::move(close);
  }
  void SetChestTabHeader(const std::string& t) override { chestTabHeader = t; }
  void SetChestDiscountTimer(bool shown, const std::string& t) override {
    discountTimerShown = shown;
    discountTimer = t;
  }
  void SetChestItem(int32_t k, bool unlocked, core::ChestName, const std::string& name, int32_t price,
                    int32_t arena) override {
    chests[k] = {unlocked, name, price, arena};
  }
  void CloseChestDiscountComponents(int32_t) override {}
  void SwapChestItemPositions(int32_t a, int32_t b) override { swaps.emplace_back(a, b); }
  void SetAdChestBadge(bool shown) override { adBadge = shown; }
  void SetAdChestOnCountdown(int64_t t) override { adCountdown = t; }
  void OpenChestPopup(const core::ChestSO& chest, int32_t, int32_t, std::optional<int32_t> price, bool) override {
    popupChests.push_back(chest.Id);
    // An absent price is stored as absent and overwrites the price of an earlier popup.
    popupPrice = price;
    popupOpen = true;
  }
  bool ChestPopupOpen() const override { return popupOpen; }
  void ChestPopupSetButtonsActive(bool) override {}
  void CloseChestPopup() override { popupOpen = false; }
  void SetGoldPack(int32_t, int32_t, int32_t) override {}
  void InitializeRoulette(const std::vector<backend::lobby::RouletteReward>&, bool ad, int32_t cost) override {
    rouletteAdState = ad;
    rouletteGemCost = cost;
  }
  void SetRouletteInfoRows(const std::vector<backend::lobby::RouletteReward>& rows) override {
    // The rows are rebuilt on each call, so they show the latest list and not a history.
    infoRows.clear();
    // The cast cuts the fraction: a chance of 12.5 is recorded as "12%" after the card's id.
    for (const auto& r : rows) infoRows.push_back(r.reward.cardId + ":" + std::to_string(static_cast<int>(r.probabilty)) + "%");
  }
  void SetRouletteState(bool ad, int32_t cost) override {
    rouletteAdState = ad;
    rouletteGemCost = cost;
  }
  void SetRouletteGemTextColor(bool) override {}
  void SetRouletteTimeText(int64_t t) override { rouletteTime = t; }
  void SetSpinButtonInteractable(bool on) override { spinInteractable = on; }
  void ShowSpin(const std::vector<core::GameModeEventReward>&, int32_t index, int32_t theme, bool hero,
                std::function<void()> finish) override {
    // The finish action is moved into the list, so the entry owns it.
    spins.push_back({index, theme, hero, std::move(finish)});
  }
  void EnableMainMenuSwipe(bool on) override { swipe = on; }
  void ScrollToSection(bool) override {}
};

}  // namespace meta::economy::testing
