// The shop's chest packs (with a running chest discount), the gold exchange,
// the free ad chest and the roulette.
#include <algorithm>

#include "backend/actions/menu_actions.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/shop_manager.h"
#include "platform/engine/ref.h"
#include "platform/task/awaitables.h"

namespace meta::economy {

namespace {

// The name ties the repeating call started in ApplyChestDiscounts to the CancelInvoke in
// CloseChestDiscountEvent; both must use the same one.
constexpr const char* kDiscountTimer = "ChestDiscountCountdown";

void ChestLog(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error, "ShopManager", what);
}

// Looked up at each use instead of being stored, and null when no reward service is provided, so
// callers test it first.
core::RewardGrantServices* Grant() { return core::Service<core::RewardGrantServices>::Get(); }

}  // namespace

// Returns a pointer into the lobby tables, not a copy, so it should not be kept beyond the tables'
// life. Null means no tables or an unknown id.
const core::ChestSO* ShopManager::ChestById(const std::string& id) const {
  const auto* tables = context_.Tables();
  if (!tables) return nullptr;
  const auto it = tables->Chests.find(id);
  return it == tables->Chests.end() ? nullptr : &it->second;
}

const core::ChestSO* ShopManager::ChestByName(core::ChestName name) const {
  const auto* tables = context_.Tables();
  if (!tables) return nullptr;
  // The tables are keyed by id, so a name needs a walk through them; the first chest with a
  // matching name is returned.
  for (const auto& [id, chest] : tables->Chests)
    if (chest.ChestName == static_cast<int32_t>(name)) return &chest;
  return nullptr;
}

void ShopManager::InitializeInfoPopupContent(std::vector<backend::lobby::RouletteReward> rewards) {
  // The list is taken by value, so the sort does not disturb the caller's order, which matters
  // where positions serve as spin indexes. A stable sort keeps equal chances in their given order:
  // 10, 30, 10 becomes 30, then the first 10, then the second.
  std::stable_sort(rewards.begin(), rewards.end(),
                   [](const auto& a, const auto& b) { return a.probabilty > b.probabilty; });
  if (views_) views_->SetRouletteInfoRows(rewards);
}

// A running chest-discount event lowers every pack's price; each further one
// applies on top. Its countdown runs whatever time is left, so the discount
// ends with its event.
void ShopManager::ApplyChestDiscounts() {
  const auto* tables = context_.Tables();
  const auto* user = context_.Player();
  if (!tables || !user) return;
  for (const auto& [id, entry] : user->passiveEventUserData) {
    // The player's entry only says that the event applies and of which type; its end date and
    // percentage come from the lobby tables, so an id missing there cannot be used.
    const auto it = tables->passiveEventLobbyData.find(id);
    if (it == tables->passiveEventLobbyData.end()) {
      ChestLog("unknown passive event \"" + id + "\": skipped");
      continue;
    }
    if (entry.eventType != core::lobby::PassiveEventLobbyData::ShopChestDiscount) continue;
    const auto& event = it->second;
    const int64_t left = event.eventEndDate - Now();
    // Only the first discount event starts the countdown. Its end is captured by value, so the
    // timer does not hold a reference into the lobby tables, and each tick works out the time left
    // anew instead of counting down.
    if (!chestDiscountActive) {
      const int64_t end = event.eventEndDate;
      InvokeRepeating(kDiscountTimer, 1, 1, [this, end] { CloseChestDiscountEvent(end - Now()); });
    }
    chestDiscountActive = true;
    if (views_) {
      // Shows the time at once, since the repeating call has not ticked yet.
      views_->SetChestDiscountTimer(true, core::CurrentEpochTime::GetTimeTextByMilliseconds(left));
      views_->SetChestTabHeader(core::LocalizationManager::GetTextWithKeyWithDefault(
          core::LocalizedStringEnum::CHESTDISCOUNT, "Chest Discount!"));
    }
    for (auto& pack : chestPacks_) {
      // eventThreshold is a percentage: 250 gems with 20 gives 250 + 5000 / -100 = 200. A second
      // event of 10 then works on the 200 and gives 180, not 175. Prices are changed in place, so
      // running this twice over the same packs would discount them twice.
      const float discounted =
          static_cast<float>(pack.price) + static_cast<float>(pack.price * event.eventThreshold) / -100.0f;
      // The cast cuts off the fraction: 99 gems less 10 percent is 89.1 and becomes 89.
      pack.price = static_cast<int32_t>(discounted);
    }
  }
}

// Expects k to be a valid position in chestPacks_; the callers loop over that list and no check is
// made here.
void ShopManager::DrawChestItem(int32_t k) {
  if (!views_) return;
  const auto& pack = chestPacks_[static_cast<size_t>(k)];
  const auto* chest = ChestById(pack.chestId);
  if (!chest) ChestLog("unknown chest \"" + pack.chestId + "\" in the shop's chest packs");
  // A pack whose chest is unknown is still drawn, with the Wooden look and the chest id as its
  // label, so that the shop slots keep their positions.
  const auto name = chest ? static_cast<core::ChestName>(chest->ChestName) : core::ChestName::Wooden;
  views_->SetChestItem(k, context_.CurrentHighestArena() >= pack.unlockArena, name, chest ? chest->Name : pack.chestId,
                       pack.price, pack.unlockArena);
}

void ShopManager::SetUpChests() {
  auto* player = context_.Player();
  if (!player) return;
  auto& user = *player;
  SetWatchButtonActive();
  if (user.HighestTrophy > 999 && views_) views_->SwapChestItemPositions(2, 3);
  // Chest popup k shows the chest of pack k, whatever order the lobby lists them in.
  Chests.clear();
  for (size_t k = 0; k < chestPacks_.size(); ++k) {
    DrawChestItem(static_cast<int32_t>(k));
    const auto* chest = ChestById(chestPacks_[k].chestId);
    // An empty chest is stored for an unknown id because Chests and chestPacks_ are read with the
    // same index. Leaving it out would shift later popups to the wrong pack.
    Chests.push_back(chest ? *chest : core::ChestSO{});
  }
  for (size_t k = 0; k < GoldPacks.size(); ++k)
    if (views_) views_->SetGoldPack(static_cast<int32_t>(k), GoldPacks[k].amount, GoldPacks[k].price);
  if (views_) {
    views_->InitializeRoulette(rouletteRewards, IsRouletteOnAdState(), GetCurrentSpinGemCost());
    // 0 stands for a player without roulette data.
    views_->SetRouletteTimeText(user.ShopRouletteData ? user.ShopRouletteData->adRefreshDate : 0);
    views_->SetRouletteGemTextColor(user.Gem >= GetCurrentSpinGemCost());
  }
}

void ShopManager::AttemptToBuyChestItem(int32_t itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= chestPacks_.size()) return;
  PlaySound("click");
  // Remembered for PurchaseChest, which takes no argument and buys whatever was opened last.
  // SetUpChests must have run before, since the popup reads Chests at this index while the check
  // above looks only at chestPacks_.
  claimedChestIndex = itemIndex;
  if (views_)
    views_->OpenChestPopup(Chests[static_cast<size_t>(itemIndex)], context_.CurrentHighestArena(),
                           context_.LeagueArenaIndex(), chestPacks_[static_cast<size_t>(itemIndex)].price, false);
}

platform::task::Task<void> ShopManager::PurchaseChest() {
  // Checked again because the packs may have been replaced since the popup opened, for example
  // when the discount ended.
  if (claimedChestIndex < 0 || static_cast<size_t>(claimedChestIndex) >= chestPacks_.size()) co_return;
  const auto* user = context_.Player();
  if (!user) co_return;
  // Having exactly the price is enough. The price compared is the one in chestPacks_, with any
  // running discount already taken off.
  if (user->Gem < chestPacks_[static_cast<size_t>(claimedChestIndex)].price) {
    // The callback may run after the shop is gone, so it holds a Ref and tests it instead of
    // capturing this.
    platform::engine::Ref<ShopManager> self(this);
    if (views_) views_->OpenNotEnoughPopup(false, [self] {
      if (auto* shop = self.get(); shop && shop->views_) shop->views_->CloseChestPopup();
    });
    co_return;
  }
  auto* actions = context_.Actions();
  if (!actions) co_return;
  // Turned off before the request goes out, so that a second press while waiting does not send
  // another claim. ShowPurchasedChestReward turns the buttons on again.
  ChestPopupSetButtonsActive(false);
  // The answer handler spends the gems, logs and grants through this manager.
  co_await actions->ShopChestClaim(claimedChestIndex);
}

void ShopManager::ShowPurchasedChestReward(const nlohmann::json& chestRewards, const std::string& chestName) {
  if (auto* grant = Grant()) grant->ParseRewards(chestRewards, "Shop", chestName, false, false, false);
  // Must come before the popup is closed: ChestPopupSetButtonsActive does nothing once the popup
  // is no longer open, and the buttons would stay off.
  ChestPopupSetButtonsActive(true);
  if (views_) views_->CloseChestPopup();
}

void ShopManager::ChestPopupSetButtonsActive(bool active) {
  if (views_ && views_->ChestPopupOpen()) views_->ChestPopupSetButtonsActive(active);
}

void ShopManager::CloseChestDiscountEvent(int64_t timeLeft) {
  if (views_) views_->SetChestDiscountTimer(true, core::CurrentEpochTime::GetTimeTextByMilliseconds(timeLeft));
  // Reached on each tick of the countdown. While at least one millisecond is left only the timer
  // text changes; at 0 or below the discount is taken back.
  if (timeLeft >= 1) return;
  const auto* tables = context_.Tables();
  // Full prices are copied back from the lobby tables instead of being computed from the
  // discounted ones, which have lost their fractions. Without the tables the list becomes empty,
  // and the index checks then refuse purchases.
  chestPacks_ = tables && tables->ShopCurrencyData ? tables->ShopCurrencyData->chestPacks : std::vector<core::ChestPack>{};
  for (size_t k = 0; k < chestPacks_.size(); ++k) {
    DrawChestItem(static_cast<int32_t>(k));
    if (views_) views_->CloseChestDiscountComponents(static_cast<int32_t>(k));
  }
  // Without this the countdown would keep ticking with a negative time and restore the packs again
  // each time. Clearing the flag below lets a later discount event start a new countdown.
  CancelInvoke(kDiscountTimer);
  chestDiscountActive = false;
  if (views_) {
    views_->SetChestDiscountTimer(false, "");
    views_->SetChestTabHeader(core::LocalizationManager::GetTextWithKeyWithDefault(
        core::LocalizedStringEnum::CHESTS, "CHESTS", core::CaseType::TitleCase));
  }
}

void ShopManager::AttemptBuyGoldPackItem(int32_t itemIndex) {
  if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= GoldPacks.size()) return;
  // Nothing is bought here: the kind and position are stored for the confirmation popup that opens
  // below.
  claimedItemType = OfferKind::GoldPack;
  claimedItemIndex = itemIndex;
  const auto& pack = GoldPacks[static_cast<size_t>(itemIndex)];
  if (views_) views_->OpenConfirmPurchase(core::GenericRewardType::Gold, pack.price, pack.amount, "", true);
}

void ShopManager::SetWatchButtonActive() {
  // The chest is ready from the refresh time itself onwards, the same limit that
  // AttemptToBuyAdChest uses.
  if (const auto* user = context_.Player(); !user || Now() < user->dailyShopChestRefreshTime) {
    if (views_) views_->SetAdChestBadge(false);
    return;
  }
  // Adds the ad chest to the number on the badge; ClaimDailyChestWithAds takes it off again.
  ++watchableAdCount;
  if (views_) {
    views_->SetAdChestBadge(true);
    views_->SetPurpleBadge(watchableAdCount);
  }
}

void ShopManager::AttemptToBuyAdChest() {
  PlaySound("click");
  const auto* chest = ChestByName(core::ChestName::Gold);
  if (!chest) ChestLog("the lobby has no Gold chest for the ad chest");
  const auto* user = context_.Player();
  if (views_)
    views_->OpenChestPopup(chest ? *chest : core::ChestSO{}, context_.CurrentHighestArena(), context_.LeagueArenaIndex(),
                           std::nullopt, user && Now() >= user->dailyShopChestRefreshTime);
}

void ShopManager::ClaimDailyChestWithAds() {
  if (views_) views_->SetAdChestBadge(false);
  --watchableAdCount;
  if (views_) views_->SetPurpleBadge(watchableAdCount);
  if (auto* ads = Ads("watch_ad_shop_chest")) ads->ShowWatchAdShopChestAdMax(nullptr);
}

// Starts the claim without waiting for it, so the caller gets no result; problems with the
// answer's fields show up only in the log.
void ShopManager::ClaimFreeChest() { platform::task::Forget(RunClaimFreeChest()); }

platform::task::Task<void> ShopManager::RunClaimFreeChest() {
  if (views_) views_->CloseChestPopup();
  auto* actions = context_.Actions();
  if (!actions) co_return;
  // Taken before the wait, because the shop may be destroyed while the request runs. After the
  // wait self is tested before any member is used.
  platform::engine::Ref<ShopManager> self(this);
  auto claim = actions->ShopAdChestClaim();
  const auto answer = co_await claim;
  if (!self || !answer || answer->name != "data" || !answer->value.is_object()) co_return;
  const auto& value = answer->value;
  const auto reward = value.find("reward");
  const auto next = value.find("new_chest_time");
  // The reward and the next chest time are handled separately: a missing reward is logged, but the
  // countdown is still updated.
  if (reward == value.end() || !reward->is_object()) ChestLog("the ad chest answer has no \"reward\" object");
  else if (auto* grant = Grant()) grant->ParseRewards(nlohmann::json(*reward), "Shop", "Free Ad Chest", true, false, false);
  if (next == value.end() || !next->is_number_integer()) {
    ChestLog("the ad chest answer has no \"new_chest_time\"");
    co_return;
  }
  // The player is fetched again after the wait. SetWatchButtonActive and AttemptToBuyAdChest
  // compare this time with Now() to decide whether the chest is ready.
  if (auto* user = context_.Player()) user->dailyShopChestRefreshTime = next->get<int64_t>();
  if (views_) views_->SetAdChestOnCountdown(next->get<int64_t>());
}

bool ShopManager::IsRouletteOnAdState() const {
  const auto* user = context_.Player();
  if (!user) return false;
  const auto& data = user->ShopRouletteData;
  // An ad spin is open once the stored refresh date has passed; without roulette data the answer
  // is false and the button takes the gem path.
  return data && data->adRefreshDate < Now();
}

int32_t ShopManager::GetCurrentSpinGemCost() const {
  const auto* user = context_.Player();
  if (!user) return 0;
  const auto& data = user->ShopRouletteData;
  return data ? data->gemCost : 0;
}

void ShopManager::SpinButton() {
  if (!IsRouletteOnAdState()) {
    platform::task::Forget(SpinRequest(false));
    return;
  }
  // The advert's reward raises ShopRouletteAdWatchEvent, which spins.
  if (auto* ads = Ads("shop_roulette_ad_watch")) ads->ShowShopRouletteAdMax(nullptr);
}

platform::task::Task<void> ShopManager::SpinRequest(bool isAdSpin) {
  auto* player = context_.Player();
  if (!player) co_return;
  auto& user = *player;
  // Kept in a local before the request, because the answer replaces gemCost with the price of the
  // next spin.
  const int32_t price = GetCurrentSpinGemCost();
  // Only a gem spin needs the gems; an ad spin goes on whatever the balance.
  if (!isAdSpin && user.Gem < price) {
    if (views_) views_->OpenNotEnoughPopup(false, nullptr);
    co_return;
  }
  auto* actions = context_.Actions();
  if (!actions) co_return;
  if (views_) {
    // Both are locked while the answer is awaited. A refused answer unlocks both at once; after a
    // good one the button is freed at the end of this method and the swipe in the ShowSpin
    // callback.
    views_->EnableMainMenuSwipe(false);
    views_->SetSpinButtonInteractable(false);
  }
  platform::engine::Ref<ShopManager> self(this);
  auto spin = actions->ShopRouletteSpin(isAdSpin);
  const nlohmann::json answer = co_await spin;
  if (!self) co_return;
  const auto index = answer.is_object() ? answer.find("index") : answer.end();
  // The index picks an entry of rouletteRewards, so it has to be a whole number within that list.
  // With 8 rewards, 0 to 7 pass, while 8 and -1 end the spin without charge or grant.
  if (!answer.is_object() || index == answer.end() || !index->is_number_integer() ||
      index->get<int64_t>() < 0 || static_cast<size_t>(index->get<int64_t>()) >= rouletteRewards.size()) {
    if (answer.is_object()) ChestLog("the roulette answer has no \"index\" among the rewards: " + answer.dump());
    if (views_) {
      views_->EnableMainMenuSwipe(true);
      views_->SetSpinButtonInteractable(true);
    }
    co_return;
  }
  if (!user.ShopRouletteData) user.ShopRouletteData = core::ShopRouletteData{};
  auto& roulette = *user.ShopRouletteData;
  if (isAdSpin) {
    // The default is the present value, so an answer without the key leaves the date as it was.
    roulette.adRefreshDate = answer.value("ad_refresh_expire_date", roulette.adRefreshDate);
    roulette.spinCount = 0;
    if (views_) views_->SetRouletteTimeText(roulette.adRefreshDate);
  } else {
    roulette.gemCost = answer.value("gem_cost", roulette.gemCost);
    // The price checked before the spin is the one paid; the answer's is the next spin's.
    if (auto* economy = core::Service<core::EconomyServices>::Get()) economy->SpendGem(price, "Shop", "Shop Roulette Spin");
  }
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get())
    analytics->LogEvent("shop_roulette_spin", "Shop",
                        {{"gem_scale_group", roulette.gemScaleGroup}, {"ad_refresh_group", roulette.adRefreshGroup}},
                        std::nullopt, std::nullopt);
  const auto rewardsIt = answer.find("rewards");
  const nlohmann::json rewards = rewardsIt != answer.end() && rewardsIt->is_object() ? *rewardsIt : nlohmann::json::object();
  const auto heroes = rewards.find("heroes");
  const bool isHero = heroes != rewards.end() && heroes->is_array() && !heroes->empty();
  std::vector<core::GameModeEventReward> shown;
  // Copied in the order of rouletteRewards, without sorting, because the answer's index refers to
  // that order.
  for (const auto& r : rouletteRewards) shown.push_back(r.reward);
  if (!views_) co_return;
  views_->SetRouletteState(IsRouletteOnAdState(), roulette.gemCost);
  views_->SetRouletteGemTextColor(user.Gem >= roulette.gemCost);
  // The grant waits for the callback, so the rewards do not appear ahead of the spin. They are
  // captured by value because this coroutine may have ended by then. The grant needs only the
  // reward service, while the swipe needs a shop that still exists.
  views_->ShowSpin(shown, index->get<int32_t>(), isAdSpin ? 2 : 1, isHero, [self, rewards] {
    if (auto* grant = Grant()) grant->ParseRewards(rewards, "Shop", "Shop Roulette Spin", false, false, false);
    if (auto* shop = self.get(); shop && shop->views_) shop->views_->EnableMainMenuSwipe(true);
  });
  views_->SetSpinButtonInteractable(true);
}

}  // namespace meta::economy
