// ShopManager: the controller of the main menu's shop page. It builds the
// page's passive views from the lobby's shop data (gold packs, chest packs,
// roulette rewards) and the player's shop state on User (the day's deals,
// the shop day's end, the refresh by ad, the ad chest's time, the roulette),
// and runs every shop action: the daily deals (arena locks, the free deal,
// the confirmation, the purchase, the refresh by rewarded ad and at the end
// of the shop day, the Epic Sunday header), the chest packs with a running
// chest discount, the gold exchange, the free ad chest and the roulette.
// Actions go to the backend through the flow's MenuActions; currency is
// spent through the economy and rewards go to the reward grant.
//
// The day-end refresh keeps one request in flight; a failed one is retried
// after 2 s, doubling to at most 60 s, and an answer whose expiry still lies
// in the past is asked again after 60 s (a phone clock ahead of the server's
// would otherwise ask every second).
//
// One object of the menu scene; it provides itself as the Runtime's
// core::ShopServices, core::ShopActionServices and core::ShopAdRewards (the
// rewards of its adverts, shown by the Runtime's core::RewardedAds). Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "core/assets/art_records.h"
#include "core/player_records.h"
#include "core/services/ads.h"
#include "core/services/content.h"
#include "core/services/player_actions.h"
#include "meta/economy/economy_context.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace meta::economy {

// The shop page's passive views (the deal, chest, gold and roulette
// widgets, the confirmation, the chest popup, the badges and texts), as the
// menu's shop screen draws them. Their buttons call the manager's operations
// of the names given.
class ShopViews {
 public:
  virtual ~ShopViews() = default;
  // Daily deals: deal i as a card deal (unit, hero) or a resource deal (gold,
  // gem, chest); the other widget of position i is hidden. Its click calls
  // AttemptBuyDailyShopItem(i).
  virtual void SetDailyDeal(int32_t index, bool isCardDeal, bool isUnlocked, const core::ItemData& deal,
                            int32_t unlockArena) = 0;
  virtual void SetDealCollected(int32_t index) = 0;
  virtual void RemoveUnitDealListeners() = 0;
  virtual void RefreshUnitDealInfos() = 0;
  // The refresh button: used (disabled and grey, badge hidden) or offered.
  virtual void SetRefreshButton(bool refreshUsed) = 0;
  virtual void SetRefreshTimerText(const std::string& text) = 0;
  virtual void SetGreenBadge(int32_t count) = 0;
  virtual void SetPurpleBadge(int32_t count) = 0;
  virtual void SetDealHeader(const std::string& text, bool showEffect) = 0;
  virtual void SetEpicSundayPopupActive(bool active) = 0;
  virtual void HideSpecialDealsBanner() = 0;
  virtual void DeactivateSeasonPassButton() = 0;
  virtual void SetShopBlocker(bool shown) = 0;
  // The purchase confirmation (ShopConfirmPurchase); `cardId` is empty but
  // for chest, unit and hero deals. Its buy button calls the manager's
  // ConfirmPurchase().
  virtual void OpenConfirmPurchase(core::GenericRewardType type, int32_t price, int32_t rewardAmount,
                                   const std::string& cardId, bool isPriceGem) = 0;
  virtual void CloseConfirmPurchase() = 0;
  virtual void SetConfirmButtonsActive(bool active) = 0;
  // The not-enough popup; `closingAction` runs from its accept button.
  virtual void OpenNotEnoughPopup(bool isGold, std::function<void()> closingAction) = 0;
  // Chests: the chest tab header, pack k's widget, the ad chest's widget.
  virtual void SetChestTabHeader(const std::string& text) = 0;
  virtual void SetChestDiscountTimer(bool shown, const std::string& text) = 0;
  virtual void SetChestItem(int32_t index, bool isUnlocked, core::ChestName chestName, const std::string& name,
                            int32_t price, int32_t unlockArena) = 0;
  virtual void CloseChestDiscountComponents(int32_t index) = 0;
  virtual void SwapChestItemPositions(int32_t first, int32_t second) = 0;
  virtual void SetAdChestBadge(bool shown) = 0;
  virtual void SetAdChestOnCountdown(int64_t nextAvailableMs) = 0;
  // The chest popup (ChestInfoPopup) for one chest, with the purchase button
  // at `price` (PurchaseChest) or the watch-ad button (ClaimDailyChestWithAds).
  virtual void OpenChestPopup(const core::ChestSO& chest, int32_t highestArena, int32_t leagueArenaIndex,
                              std::optional<int32_t> price, bool watchAdInteractable) = 0;
  virtual bool ChestPopupOpen() const = 0;
  virtual void ChestPopupSetButtonsActive(bool active) = 0;
  virtual void CloseChestPopup() = 0;
  virtual void SetGoldPack(int32_t index, int32_t amount, int32_t price) = 0;
  // The roulette (ShopRoulette) and its spin animation (RouletteAnimationPanel).
  virtual void InitializeRoulette(const std::vector<backend::lobby::RouletteReward>& rewards, bool isAdState,
                                  int32_t gemCost) = 0;
  virtual void SetRouletteInfoRows(const std::vector<backend::lobby::RouletteReward>& byProbability) = 0;
  virtual void SetRouletteState(bool isAdState, int32_t gemCost) = 0;
  virtual void SetRouletteGemTextColor(bool hasEnough) = 0;
  virtual void SetRouletteTimeText(int64_t refreshTimeMs) = 0;
  virtual void SetSpinButtonInteractable(bool interactable) = 0;
  // Theme: 1 gem, 2 ad. `finish` runs when the animation stops on `resultIndex`.
  virtual void ShowSpin(const std::vector<core::GameModeEventReward>& rewards, int32_t resultIndex, int32_t theme,
                        bool isRewardShard, std::function<void()> finish) = 0;
  virtual void EnableMainMenuSwipe(bool enabled) = 0;
  // Centres the page's scroll view on the gold (true) or the gem section.
  virtual void ScrollToSection(bool gold) = 0;
};

class ShopManager final : public platform::engine::Behaviour,
                          public core::ShopServices,
                          public core::ShopActionServices,
                          public core::ShopAdRewards {
 public:
  // The first retry of a failed day-end refresh, its cap, and the wait after
  // an answer whose expiry still lies in the past (milliseconds).
  static constexpr int64_t kDayEndFirstRetryMs = 2'000, kDayEndMaxRetryMs = 60'000;

  static ShopManager* Instance();

  // The shop page's set-up (its first frame): links the views and the flow,
  // builds every widget and starts the 1 s refresh timer.
  void Initialize(ShopViews* views, EconomyContext context);

  // ---- Daily deals ----
  void InstantiateDailyDeals() override;
  void RefreshDailyShopData() override;
  void RefreshDailyDealUnitInfos();
  void RefreshDailyDealsWithAds();
  // After the refresh ad (true) or at the end of the shop day (false).
  void RefreshShopItems(bool isAd) override;
  void UpdateRefreshTimer();
  int64_t GetRefreshTime();
  void AttemptBuyDailyShopItem(int32_t itemIndex);
  // The confirmation's buy button: the balance check, then PurchaseShopItem.
  void ConfirmPurchase();
  platform::task::Task<void> PurchaseShopItem();
  // One rule per offer kind: its price, and its purchase against the backend.
  struct OfferPrice {
    bool isGold = false;
    int32_t price = 0;
  };
  std::optional<OfferPrice> ClaimedOfferPrice() const;
  platform::task::Task<void> PurchaseDailyDeal(int32_t index);
  platform::task::Task<void> PurchaseGoldPack(int32_t index);
  void ClaimShopItem();
  void ConfirmPurchaseButtonsSetActive(bool active);
  void CloseBuyShopItemThroughSwitchPanel();
  // The confirmation's info button of a unit or hero deal: the deck page's
  // info panel for that card.
  void GoToUnitInfo(int32_t unitInfoNumber, bool isUnit);
  // From the not-enough popup (UIManager.GoToShop).
  void MoveToGoldSection();
  void MoveToGemSection();
  void CalculateEpicSunday();
  // Saturday 20:00 to Sunday 20:00 UTC, at the Runtime's epoch clock.
  static bool IsEpicSunday();
  static bool IsEpicSunday(int64_t utcEpochMs);
  void SetEpicSundayPopupActive(bool active);
  void CheckIfSpecialOfferActive();
  void DeactivateSeasonPassButton() override;

  // ---- Chests, gold exchange, ad chest, roulette ----
  void AttemptToBuyChestItem(int32_t itemIndex);
  platform::task::Task<void> PurchaseChest();
  const std::vector<core::ChestPack>& ChestPacks() const override { return chestPacks_; }
  void ShowPurchasedChestReward(const nlohmann::json& chestRewards, const std::string& chestName) override;
  void ChestPopupSetButtonsActive(bool active) override;
  void SetRefreshing(bool refreshing) override { refreshing_ = refreshing; }
  void CloseChestDiscountEvent(int64_t timeLeft);
  void AttemptBuyGoldPackItem(int32_t itemIndex);
  void AttemptToBuyAdChest();
  // The watch-ad button; the advert's reward claims the chest.
  void ClaimDailyChestWithAds();
  void ClaimFreeChest() override;
  platform::task::Task<void> RunClaimFreeChest();
  void SetWatchButtonActive();
  bool IsRouletteOnAdState() const;
  int32_t GetCurrentSpinGemCost() const;
  // The spin button: the roulette ad in the ad state, else a gem spin.
  void SpinButton();
  platform::task::Task<void> SpinRequest(bool isAdSpin);
  void InitializeInfoPopupContent(std::vector<backend::lobby::RouletteReward> rouletteRewards);

  // Raised by the roulette advert's reward: an ad spin.
  core::Event<>& ShopRouletteAdWatchEvent() override { return rouletteAdWatched_; }
  // The promotions not yet claimed (PromotionManager.UnclaimedPromotionsListCount); unset: none.
  std::function<int32_t()> unclaimedPromotions;

  std::vector<core::ItemData> ShopItems;
  std::vector<backend::lobby::GoldPack> GoldPacks;
  std::vector<core::ChestSO> Chests;
  std::vector<backend::lobby::RouletteReward> rouletteRewards;
  // What the confirm popup buys; the numbers are the kinds' stored values.
  enum class OfferKind : int32_t { GoldPack = 0, DailyDeal = 2 };
  OfferKind claimedItemType = OfferKind::GoldPack;
  int32_t claimedItemIndex = 0, claimedChestIndex = 0;
  int32_t watchableAdCount = 0;
  bool chestDiscountActive = false;
  // A deal or gold-pack purchase waits for the backend's answer.
  bool purchaseInFlight = false;
  // The day-end refresh's back-off: in flight, and when the next may leave.
  bool dayEndRefreshInFlight = false;
  int64_t dayEndNextAttemptMs = 0, dayEndRetryMs = kDayEndFirstRetryMs;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SetUpChests();
  void ApplyChestDiscounts();
  void DrawChestItem(int32_t k);
  bool DayEndRefreshDue() const;
  void RequestDayEndRefresh();
  platform::task::Task<void> RunDayEndRefresh();
  const core::ChestSO* ChestById(const std::string& id) const;
  const core::ChestSO* ChestByName(core::ChestName name) const;
  int64_t Now() const;
  void PlaySound(const char* clip);

  core::RewardedAds* Ads(const char* placement);

  ShopViews* views_ = nullptr;
  core::Event<> rouletteAdWatched_;
  EconomyContext context_;
  std::vector<core::ChestPack> chestPacks_;
  bool refreshing_ = false;
  bool refreshOfferCounted_ = false;  // the unused refresh is in watchableAdCount
  bool registered_ = false;
};

}  // namespace meta::economy
