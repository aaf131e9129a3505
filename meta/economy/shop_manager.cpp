/*
 * Drives the shop page's daily deals, gold pack purchases and shop-day refresh, drawing through a
 * ShopViews pointer that may be null. Initialize copies the player's deals and the shop tables
 * into local lists, draws the page and starts a one-second tick that also triggers the refresh
 * once the day has run out. A purchase starts from the remembered offer kind and index, waits for
 * the backend, and spends currency and grants rewards only after an answer that holds rewards.
 * Code that resumes after a wait first checks that the manager still exists. Flags on the manager
 * keep purchases and day-end refreshes from overlapping.
 */
#include "meta/economy/shop_manager.h"

#include <algorithm>

#include "backend/actions/menu_actions.h"
#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/services/economy_listeners.h"
#include "core/services/progression.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/economy_manager.h"
#include "platform/engine/ref.h"
#include "platform/task/awaitables.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

namespace {

constexpr const char* kRefreshTimer = "UpdateRefreshTimer";
constexpr int64_t kShopDayMs = 86'400'000, kHourMs = 3'600'000;

// A gold price wins: a deal with both prices set counts as gold. A free deal, 0 and 0, counts as
// gems, so callers that need to tell it apart test both prices themselves.
bool PricedInGems(const core::ItemData& deal) { return deal.GoldPrice == 0 && deal.GemPrice >= 0; }

// The tally goes up before the quest services are told, so listeners to the change event find the
// new count. Either service may be absent, and the other part still runs.
void QuestTally(core::QuestTypes type) {
  if (auto* tallies = core::Service<core::QuestTallyServices>::Get()) tallies->AddQuestTally(type, 1);
  if (auto* quests = core::Service<core::QuestServices>::Get()) {
    quests->PassQuestData(false);
    quests->InvokeQuestChangeEvent(type);
  }
}

core::EconomyServices* Economy() { return core::Service<core::EconomyServices>::Get(); }

void ShopLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error, "ShopManager", what);
}

// An answer that grants something: a non-empty "rewards" object.
bool HasRewards(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  // An answer such as {"rewards": {}} counts as granting nothing, just like one without the key.
  const auto it = value.find("rewards");
  return it != value.end() && it->is_object() && !it->empty();
}

}  // namespace

ShopManager* ShopManager::Instance() { return core::Service<ShopManager>::Get(); }

void ShopManager::Awake() {
  // A second manager stops here with registered_ still false, so its OnDestroy leaves the first
  // one's registrations alone.
  if (Instance() && Instance() != this) return;
  core::Service<ShopManager>::Provide(runtime(), this, this);
  core::Service<core::ShopServices>::Provide(runtime(), this, this);
  core::Service<core::ShopActionServices>::Provide(runtime(), this, this);
  core::Service<core::ShopAdRewards>::Provide(runtime(), this, this);
  // Subscribed here and not in Initialize, which can run again: a second subscription would
  // request two spins for one advert.
  rouletteAdWatched_.Subscribe([this] { platform::task::Forget(SpinRequest(true)); });
  registered_ = true;
}

void ShopManager::OnDestroy() {
  if (!registered_) return;
  core::Service<ShopManager>::Withdraw(runtime(), this);
  core::Service<core::ShopServices>::Withdraw(runtime(), this);
  core::Service<core::ShopActionServices>::Withdraw(runtime(), this);
  core::Service<core::ShopAdRewards>::Withdraw(runtime(), this);
  // The callback set in Initialize belongs to the economy manager, which can outlive the shop, so
  // it is taken off here.
  if (auto* economy = EconomyManager::Instance()) economy->OnGemChanged = nullptr;
}

int64_t ShopManager::Now() const { return runtime().EpochMilliseconds(); }

void ShopManager::PlaySound(const char* clip) {
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(clip, core::SFX::Menu, 0.2f);
}

void ShopManager::Initialize(ShopViews* views, EconomyContext context) {
  views_ = views;
  // Linking the page again counts the offers afresh.
  watchableAdCount = 0;
  refreshOfferCounted_ = false;
  context_ = std::move(context);
  // ShopItems is the page's own copy; later changes to the user's deals show up only after
  // RefreshDailyShopData copies them again.
  if (const auto* user = context_.Player()) ShopItems = user->UserDailyShopData;
  else ShopItems.clear();
  // Cleared before the lookup, so a context without tables leaves empty lists and not the packs of
  // an earlier set-up.
  GoldPacks.clear();
  chestPacks_.clear();
  rouletteRewards.clear();
  if (const auto* tables = context_.Tables(); tables && tables->ShopCurrencyData) {
    GoldPacks = tables->ShopCurrencyData->goldPacks;
    chestPacks_ = tables->ShopCurrencyData->chestPacks;
    rouletteRewards = tables->ShopCurrencyData->rouletteRewards;
  }
  if (views_)
    views_->SetChestTabHeader(core::LocalizationManager::GetTextWithKeyWithDefault(
        core::LocalizedStringEnum::CHESTS, "CHESTS", core::CaseType::TitleCase));
  InitializeInfoPopupContent(rouletteRewards);
  ApplyChestDiscounts();
  CheckIfSpecialOfferActive();
  InstantiateDailyDeals();
  SetUpChests();
  // The roulette's price follows every gem change; the shop is its only listener.
  if (auto* economy = EconomyManager::Instance()) {
    // The callback holds a Ref and looks the shop up on each call, so a gem change after the shop
    // is gone does nothing.
    platform::engine::Ref<ShopManager> self(this);
    economy->OnGemChanged = [self] {
      auto* shop = self.get();
      const auto* user = shop ? shop->context_.Player() : nullptr;
      if (user && shop->views_) shop->views_->SetRouletteGemTextColor(user->Gem >= shop->GetCurrentSpinGemCost());
    };
  }
  // Linking the page again would otherwise start a second tick beside the first. The direct call
  // fills in the timer text at once; the repeating one first runs a second later.
  CancelInvoke(kRefreshTimer);
  UpdateRefreshTimer();
  InvokeRepeating(kRefreshTimer, 1, 1, [this] { UpdateRefreshTimer(); });
}

// ---- Daily deals ----

void ShopManager::RefreshDailyShopData() {
  refreshing_ = true;
  // Replaces the data only. The widgets keep showing the old deals until InstantiateDailyDeals
  // runs.
  if (const auto* user = context_.Player()) ShopItems = user->UserDailyShopData;
  else ShopItems.clear();
}

void ShopManager::InstantiateDailyDeals() {
  const int32_t highestArena = context_.CurrentHighestArena();
  for (size_t n = 0; n < ShopItems.size(); ++n) {
    const auto i = static_cast<int32_t>(n);
    const auto& deal = ShopItems[n];
    // The first three positions are open from the start; after that position i needs arena i - 1.
    // Position 3 opens at arena 2 and position 4 at arena 3, and the same number goes to the
    // widget as its unlock arena.
    const bool isUnlocked = i < 3 || highestArena >= i - 1;
    const int32_t unlockArena = i < 3 ? 0 : i - 1;
    // The green badge follows the first deal alone. This line only raises it; PurchaseDailyDeal
    // clears it when a free deal has been bought.
    if (!ShopItems[0].isClaimed && views_) views_->SetGreenBadge(1);
    const auto type = static_cast<core::GenericRewardType>(deal.RewardType);
    const bool resource = type == core::GenericRewardType::Gold || type == core::GenericRewardType::Gem ||
                          type == core::GenericRewardType::Chest;
    const bool card = type == core::GenericRewardType::Unit || type == core::GenericRewardType::Hero;
    // A deal of any other reward type is skipped, and its position is not redrawn.
    if ((resource || card) && views_) views_->SetDailyDeal(i, card, isUnlocked, deal, unlockArena);
  }
  const auto* user = context_.Player();
  if (!user) return;
  // A date of 0 means that the day's advert refresh is still unused.
  if (user->dailyShopLastRefreshDate != 0) {
    if (views_) views_->SetRefreshButton(true);
  } else {
    // The day's refresh is one offer however often the deals are rebuilt.
    if (!refreshOfferCounted_) ++watchableAdCount;
    refreshOfferCounted_ = true;
    if (views_) views_->SetRefreshButton(false);
  }
  if (views_) views_->SetPurpleBadge(watchableAdCount);
}

void ShopManager::RefreshDailyDealUnitInfos() {
  if (views_) views_->RefreshUnitDealInfos();
}

core::RewardedAds* ShopManager::Ads(const char* placement) {
  auto* ads = core::Service<core::RewardedAds>::Get(runtime());
  if (!ads)
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "ShopManager",
                                  std::string("no rewarded advert service for \"") + placement + "\"");
  return ads;
}

// The advert's reward comes back through RefreshShopItems(true).
void ShopManager::RefreshDailyDealsWithAds() {
  if (auto* ads = Ads("shop_refresh")) ads->ShowShopRewardedAdMax(nullptr);
}

void ShopManager::RefreshShopItems(bool isAd) {
  // Detached before the new deals are requested, on both paths.
  if (views_) views_->RemoveUnitDealListeners();
  if (isAd) {
    --watchableAdCount;
    // The used offer has just left the count, so the mark goes too. When a later rebuild finds the
    // refresh date at 0 again, the new offer is counted: 1 drops to 0 here and returns to 1 then.
    // An unused offer keeps its mark and is not counted twice.
    refreshOfferCounted_ = false;
    if (views_) views_->SetPurpleBadge(watchableAdCount);
    if (auto* actions = context_.Actions()) actions->ShopRefresh(false);
  } else {
    RequestDayEndRefresh();
  }
  // Runs without waiting for the backend's answer, so the header depends only on the clock.
  CalculateEpicSunday();
}

void ShopManager::UpdateRefreshTimer() {
  // This call does more than read the time: once the shop day is over it can also start the
  // refresh.
  const int64_t left = GetRefreshTime();
  if (views_) views_->SetRefreshTimerText(core::CurrentEpochTime::GetTimeTextByMilliseconds(left));
}

int64_t ShopManager::GetRefreshTime() {
  const auto* user = context_.Player();
  if (!user) return 0;
  // Zero or negative once the day has ended, and returned like that to the caller. Without a
  // player the method returns 0 and never asks for a refresh.
  const int64_t left = user->DailyShopExpireDate - Now();
  // While a refresh is in flight or waits out its back-off the tick does nothing.
  if (left < 1 && DayEndRefreshDue()) RefreshShopItems(false);
  return left;
}

bool ShopManager::DayEndRefreshDue() const {
  // RunDayEndRefresh uses the actions without a check of its own, so this test for them has to
  // stay part of the condition.
  return !dayEndRefreshInFlight && Now() >= dayEndNextAttemptMs && context_.Actions();
}

void ShopManager::RequestDayEndRefresh() {
  // Checked again because RefreshShopItems(false) can be called directly, without passing through
  // the tick's own check.
  if (!DayEndRefreshDue()) return;
  platform::task::Forget(RunDayEndRefresh());
}

platform::task::Task<void> ShopManager::RunDayEndRefresh() {
  // Set before the request is made, so the ticks that run during the wait see it and send nothing.
  dayEndRefreshInFlight = true;
  platform::engine::Ref<ShopManager> self(this);
  auto refresh = context_.Actions()->ShopTimeEndRefreshAnswered();
  const bool answered = co_await refresh;
  // The manager may have been destroyed during the wait; no member may be touched before this
  // check.
  if (!self) co_return;
  dayEndRefreshInFlight = false;
  if (!answered) {
    // The current delay is used first and doubled afterwards, so repeated failures wait 2, 4, 8,
    // 16, 32 and then 60 seconds each time. A successful answer sets the delay back to 2 seconds.
    dayEndNextAttemptMs = Now() + dayEndRetryMs;
    dayEndRetryMs = std::min(dayEndRetryMs * 2, kDayEndMaxRetryMs);
    co_return;
  }
  dayEndRetryMs = kDayEndFirstRetryMs;
  // An answer still in the past (a clock ahead of the server's) waits the longest step.
  const auto* user = context_.Player();
  // 0 lifts the wait, leaving the next refresh to the new expiry date. A missing player counts as
  // an expiry of 0 and so takes the 60 second wait.
  dayEndNextAttemptMs = (user ? user->DailyShopExpireDate : 0) - Now() < 1 ? Now() + kDayEndMaxRetryMs : 0;
}

void ShopManager::AttemptBuyDailyShopItem(int32_t itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= ShopItems.size()) return;
  // Kind and index together are the selection that ConfirmPurchase and PurchaseShopItem read
  // later. A bad index has returned by now and leaves the previous selection as it was.
  claimedItemType = OfferKind::DailyDeal;
  claimedItemIndex = itemIndex;
  const auto& deal = ShopItems[static_cast<size_t>(itemIndex)];
  // A free deal has nothing to confirm and no balance to check, so it goes straight to the
  // purchase with the page blocked.
  if (deal.GoldPrice == 0 && deal.GemPrice == 0) {
    if (purchaseInFlight) return;
    if (views_) views_->SetShopBlocker(true);
    platform::task::Forget(PurchaseShopItem());
    return;
  }
  const bool gems = PricedInGems(deal);
  const int32_t price = gems ? deal.GemPrice : deal.GoldPrice;
  const auto type = static_cast<core::GenericRewardType>(deal.RewardType);
  std::string id;
  if (type == core::GenericRewardType::Chest) id = deal.ChestID;
  if (type == core::GenericRewardType::Unit) id = deal.UnitCardID;
  if (type == core::GenericRewardType::Hero) id = deal.HeroCardID;
  if (views_) views_->OpenConfirmPurchase(type, price, deal.RewardAmount, id, gems);
}

void ShopManager::ConfirmPurchase() {
  // A paying button does nothing more until the backend has answered.
  const auto* player = context_.Player();
  if (purchaseInFlight || !player) return;
  const auto& user = *player;
  // The price is looked up again from the selection, not taken from what the popup displayed.
  const auto offer = ClaimedOfferPrice();
  if (!offer) return;
  const bool isGold = offer->isGold;
  const int32_t price = offer->price;
  // An exact balance is enough: 100 gems buy an offer at 100. This check only opens the popup
  // early; nothing is deducted here.
  if ((isGold ? user.Gold : user.Gem) < price) {
    platform::engine::Ref<ShopManager> self(this);
    if (views_) views_->OpenNotEnoughPopup(isGold, [self] {
      if (auto* shop = self.get(); shop && shop->views_) shop->views_->CloseConfirmPurchase();
    });
    return;
  }
  platform::task::Forget(PurchaseShopItem());
}

// The same index means different things by kind: 2 is the third deal for DailyDeal and the third
// pack for GoldPack. No value comes back for an index outside the chosen list, and ConfirmPurchase
// then does nothing.
std::optional<ShopManager::OfferPrice> ShopManager::ClaimedOfferPrice() const {
  if (claimedItemIndex < 0) return std::nullopt;
  const auto index = static_cast<size_t>(claimedItemIndex);
  switch (claimedItemType) {
    case OfferKind::DailyDeal: {
      if (index >= ShopItems.size()) return std::nullopt;
      const auto& deal = ShopItems[index];
      const bool isGold = !PricedInGems(deal);
      return OfferPrice{isGold, isGold ? deal.GoldPrice : deal.GemPrice};
    }
    case OfferKind::GoldPack:
      if (index >= GoldPacks.size()) return std::nullopt;
      // Gold packs are paid for in gems, hence false for isGold.
      return OfferPrice{false, GoldPacks[index].price};
  }
  return std::nullopt;
}

platform::task::Task<void> ShopManager::PurchaseShopItem() {
  if (!context_.Actions() || purchaseInFlight) co_return;
  platform::engine::Ref<ShopManager> self(this);
  // Set before the first wait, so a second tap returns at the top. The purchases below simply
  // return when they fail, so the clean-up after the switch runs for a refused purchase as well as
  // for a successful one.
  purchaseInFlight = true;
  ConfirmPurchaseButtonsSetActive(false);
  const int32_t index = claimedItemIndex;
  switch (claimedItemType) {
    case OfferKind::DailyDeal: {
      auto purchase = PurchaseDailyDeal(index);
      co_await purchase;
      break;
    }
    case OfferKind::GoldPack: {
      auto purchase = PurchaseGoldPack(index);
      co_await purchase;
      break;
    }
  }
  // The purchase's own check ends only that inner task; this one needs its own before it touches
  // the views or the flag.
  if (!self) co_return;
  if (views_) {
    views_->CloseConfirmPurchase();
    views_->SetShopBlocker(false);
  }
  purchaseInFlight = false;
  ConfirmPurchaseButtonsSetActive(true);
}

platform::task::Task<void> ShopManager::PurchaseDailyDeal(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= ShopItems.size()) co_return;
  platform::engine::Ref<ShopManager> self(this);
  // A copy, because RefreshDailyShopData can replace ShopItems during the wait and a reference
  // would dangle. The price spent below is therefore the one that applied when the request left.
  const core::ItemData deal = ShopItems[static_cast<size_t>(index)];
  auto claim = context_.Actions()->ShopClaim(index);
  const auto answer = co_await claim;
  if (!self) co_return;
  if (answer && !HasRewards(answer->value)) ShopLog("the deal's answer holds no rewards: nothing spent or granted");
  // Both a failed request and an answer without rewards end here, before any tally, spending or
  // grant.
  if (!answer || !HasRewards(answer->value)) co_return;
  // The free deal counts toward its quest and clears its badge only once bought.
  if (deal.GoldPrice == 0 && deal.GemPrice == 0) {
    if (views_) views_->SetGreenBadge(0);
    QuestTally(core::QuestTypes::FreeShopClaim);
  }
  // Counts for paid and free deals alike, so a free deal adds to both quest types.
  QuestTally(core::QuestTypes::DailyDealClaim);
  PlaySound("ui_shop_purchase");
  if (auto* economy = Economy()) {
    // A free deal takes the gem branch with an amount of 0.
    if (PricedInGems(deal)) economy->SpendGem(deal.GemPrice, "Shop", "Daily Deals Gem Spent");
    else economy->SpendGold(deal.GoldPrice, "Shop", "Daily Deals Gold Spent");
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get())
    grant->ParseRewards(answer->value, "Shop", "Daily Deals", true, false, false);
  ClaimShopItem();
}

platform::task::Task<void> ShopManager::PurchaseGoldPack(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= GoldPacks.size()) co_return;
  platform::engine::Ref<ShopManager> self(this);
  // Copied for the same reason as a deal: Initialize can clear and refill GoldPacks during the
  // wait.
  const auto pack = GoldPacks[static_cast<size_t>(index)];
  // The backend is told the pack's gold amount, not its position in the list.
  auto exchange = context_.Actions()->ShopExchange(pack.amount);
  const auto answer = co_await exchange;
  if (!self) co_return;
  if (answer && !HasRewards(answer->value)) ShopLog("the gold pack's answer holds no rewards: nothing spent or granted");
  if (!answer || !HasRewards(answer->value)) co_return;
  PlaySound("ui_shop_purchase");
  if (auto* economy = Economy()) economy->SpendGem(pack.price, "Shop", "Shop Gold Gem Spent");
  if (views_) views_->CloseConfirmPurchase();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get())
    grant->ParseRewards(answer->value, "Shop", "Shop", true, false, false);
}

void ShopManager::ClaimShopItem() {
  if (!views_) return;
  views_->SetDealCollected(claimedItemIndex);
  if (auto* panel = core::Service<core::ResourcePanelServices>::Get()) panel->UpdateResourcePanel();
  views_->CloseConfirmPurchase();
}

void ShopManager::ConfirmPurchaseButtonsSetActive(bool active) {
  if (views_) views_->SetConfirmButtonsActive(active);
}

void ShopManager::CloseBuyShopItemThroughSwitchPanel() {
  if (views_) views_->CloseConfirmPurchase();
}

void ShopManager::GoToUnitInfo(int32_t unitInfoNumber, bool isUnit) {
  if (auto* deck = core::Service<DeckBuildingManager>::Get(runtime())) deck->OpenInfoPanelOutside(unitInfoNumber, isUnit, "");
  else
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Warning, "ShopManager",
                                  "no deck page for the card's info panel");
}

void ShopManager::MoveToGoldSection() {
  if (views_) views_->ScrollToSection(true);
}

void ShopManager::MoveToGemSection() {
  if (views_) views_->ScrollToSection(false);
}

bool ShopManager::IsEpicSunday(int64_t utcEpochMs) {
  // Plain division rounds toward zero, which would put times before 1970 in the wrong day. The
  // shift rounds down: -1 ms gives day -1, and the hour below then comes out as 23.
  const int64_t days = utcEpochMs >= 0 ? utcEpochMs / kShopDayMs : (utcEpochMs - kShopDayMs + 1) / kShopDayMs;
  const int64_t hour = (utcEpochMs - days * kShopDayMs) / kHourMs;
  // Adding 7 keeps the remainder positive for negative days, and 4 makes day 0 a Thursday. Day 2
  // gives 13 % 7 = 6, Saturday, and day 3 gives 0, Sunday.
  const int64_t weekday = ((days % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday; 0 is Sunday
  // The start is included and the end is not: Saturday 20:00:00 is in, Sunday 20:00:00 is out.
  return (weekday == 6 && hour >= 20) || (weekday == 0 && hour < 20);
}

bool ShopManager::IsEpicSunday() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime && IsEpicSunday(runtime->EpochMilliseconds());
}

void ShopManager::CalculateEpicSunday() {
  const bool epic = IsEpicSunday(Now());
  if (views_) {
    views_->SetDealHeader(
        epic ? core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::EPICSUNDAY,
                                                                    "EPIC SUNDAY!", core::CaseType::TitleCase)
             : core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::DAILYDEAL,
                                                                    "DAILY DEALS", core::CaseType::TitleCase),
        epic);
  }
  // Written even when no views are linked, so the stored value follows the last calculation.
  runtime().settings().SetInt("EpicSundayPinShown", epic ? 1 : 0);
}

void ShopManager::SetEpicSundayPopupActive(bool active) {
  if (!views_) return;
  views_->SetEpicSundayPopupActive(active);
  // The menu's swipe is off while the popup is open and comes back when it closes.
  views_->EnableMainMenuSwipe(!active);
}

void ShopManager::CheckIfSpecialOfferActive() {
  const auto* player = context_.Player();
  if (!player) return;
  const auto& user = *player;
  int32_t unclaimed = 0;
  if (unclaimedPromotions) unclaimed = unclaimedPromotions();
  // The banner goes only when nothing is unclaimed, the arena pack's time has passed and the
  // player is premium. An unset unclaimedPromotions counts as 0. Nothing here brings the banner
  // back.
  if (unclaimed <= 0 && user.arenaPackExpireTime < Now() && user.isPremium && views_) views_->HideSpecialDealsBanner();
}

void ShopManager::DeactivateSeasonPassButton() {
  if (views_) views_->DeactivateSeasonPassButton();
}

}  // namespace meta::economy
