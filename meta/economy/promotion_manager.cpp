/*
 * Turns promotion records from JSON into offers on mini icons, shop items, slide, carousel and
 * popups, counts down their time and claims those paid in gems. Load stores each new record in
 * promotionsDictionary and in queues; placement then moves queued records into numbered slots and
 * keeps icons over the limit in a backlog, which fills slots as they come free. A repeating timer
 * renews the countdowns, and SetTimeText, which formats them, also retires a promotion whose time
 * is up. The views may be null, and the bookkeeping then goes on without drawing.
 */
#include "meta/economy/promotion_manager.h"

#include "core/constants.h"
#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/enums.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/menu_shell.h"
#include "core/services/notifications.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/shop_manager.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

namespace {

using json = nlohmann::json;

constexpr const char* kTimer = "SetPromotionTimers";
constexpr int64_t kDayMs = 86'400'000;
constexpr const char* kOfferSlots[] = {"SPECIAL_OFFER_ONE", "SPECIAL_OFFER_TWO"};
// Must keep the order of kOfferSlots: one index picks both the settings key and the number by
// which its notification is scheduled and cancelled.
constexpr int32_t kOfferNumbers[] = {PromotionManager::kFirstOfferNotification,
                                     PromotionManager::kSecondOfferNotification};

void Log(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error, "PromotionManager", what);
}

// Rounds down for times before 1970 too, where plain division would round towards zero: -1 gives
// day -1, not day 0.
int64_t UtcDay(int64_t ms) { return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs; }

std::string CurrentPage() {
  auto* analytics = core::Service<core::AnalyticsServices>::Get();
  return analytics ? analytics->GetCurrentPageString() : std::string();
}

const char* RarityName(int32_t rarity) {
  switch (rarity) {
    case 0: return "Common";
    case 1: return "Rare";
    case 2: return "Epic";
    case 3: return "Legendary";
    default: return "";
  }
}

}  // namespace

PromotionManager* PromotionManager::Instance() { return core::Service<PromotionManager>::Get(); }

void PromotionManager::Awake() {
  // A second manager stays unregistered, so its OnDestroy leaves the first one's three services in
  // place.
  if (Instance() && Instance() != this) return;
  core::Service<PromotionManager>::Provide(runtime(), this, this);
  core::Service<core::PromotionServices>::Provide(runtime(), this, this);
  core::Service<core::PromotionTriggerServices>::Provide(runtime(), this, this);
  registered_ = true;
}

void PromotionManager::OnDestroy() {
  if (!registered_) return;
  core::Service<PromotionManager>::Withdraw(runtime(), this);
  core::Service<core::PromotionServices>::Withdraw(runtime(), this);
  core::Service<core::PromotionTriggerServices>::Withdraw(runtime(), this);
}

int64_t PromotionManager::Now() const { return runtime().EpochMilliseconds(); }

void PromotionManager::Initialize(PromotionViews* views, EconomyContext context) {
  views_ = views;
  context_ = std::move(context);
  // The timer may start before promotions are loaded; with no icon placed, a tick finds nothing to
  // do.
  StartPromotionCounters(true);
}

// ---- Load, refresh, triggers ----

void PromotionManager::InitializePromotionData(const json& availablePromotions) {
  Load(availablePromotions, Path::Load);
}

void PromotionManager::Load(const json& promotions, Path path) {
  if (!promotions.is_array()) {
    // Null counts as having no promotions and is not logged; other values that are not arrays are.
    if (!promotions.is_null()) Log("the promotions are not an array: " + promotions.dump());
    return;
  }
  for (const auto& element : promotions) {
    if (!element.is_object()) {
      Log("a promotion is not an object: " + element.dump());
      continue;
    }
    // Promotions triggered by a reward are taken in without this filter. The load and refresh
    // paths drop claimed and expired records here, before parsing them.
    if (path != Path::Trigger) {
      const auto claimed = element.find("claimed");
      const auto expire = element.find("expire_date");
      if (claimed != element.end() && claimed->is_boolean() && claimed->get<bool>()) continue;
      if (expire != element.end() && expire->is_number() && expire->get<int64_t>() < Now()) continue;
    }
    // One shared record goes into the dictionary, the unclaimed list and the queues, so setting
    // claimed on it is seen through all of them.
    auto record = std::make_shared<UserPromotions>(ParsePromotion(element));
    if (record->id.empty()) {
      Log("a promotion has no \"id\": skipped");
      continue;
    }
    if (path == Path::Trigger) CheckIfSameUnitAbilityPackExist(*record);
    // A known id is neither queued nor shown twice, and its old record stays. RefreshPromotions
    // gets new data in by emptying the dictionary first.
    if (promotionsDictionary.contains(record->id)) continue;
    promotionsDictionary[record->id] = record;
    const bool plain = record->type == 0;
    // Each path fills the slide at a different step of the loop. The three conditions exclude one
    // another, so a plain record is added once.
    if (path == Path::Refresh && plain && views_) views_->AddToSlide(*record);
    // Only the load path runs this, so a refresh brings back icons and shop items but no popups of
    // its own.
    if (path == Path::Load) ShowcaseCheck(record);
    promotionShopItemQueue.Insert(record, record->priority);
    unclaimedPromotionsList.push_back(record);
    promotionMiniIconQueue.Insert(record, record->priority);
    if (path == Path::Trigger && plain && views_) views_->AddToSlide(*record);
    if (views_) views_->AddToCarousel(*record);
    if (path == Path::Load && plain && views_) views_->AddToSlide(*record);
  }
}

std::vector<std::string> PromotionManager::PromotionIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, record] : promotionsDictionary) ids.push_back(id);
  return ids;
}

bool PromotionManager::CheckIfPromotionSavedToPrefs(const std::string& promotionID) const {
  return !runtime().settings().GetString(PROMOTION_SHOWN + promotionID).empty();
}

void PromotionManager::ShowcaseCheck(const PromotionRef& promotion) {
  // Holds the time in milliseconds that OpenPromotionPopup wrote. Text that is not entirely a
  // number counts as not shown.
  const std::string shown = runtime().settings().GetString(PROMOTION_SHOWN + promotion->id);
  int64_t at = 0;
  const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), at);
  // Shown today (UTC): the popup waits for tomorrow.
  if (!shown.empty() && error == std::errc() && end == shown.data() + shown.size() && UtcDay(at) >= UtcDay(Now())) return;
  // The day number decides, not the hours passed: a promotion opened at 23:59 UTC may be queued
  // again two minutes later.
  promtoionShowcaseQueue.Insert(promotion, promotion->priority);
}

void PromotionManager::RefreshPromotions() {
  // Queues and slot tables are emptied together. Ids left in the slot tables would still count as
  // taken in FreeSlot and leave fewer places for the reloaded records.
  promotionsDictionary.clear();
  miniPopupDictionary.clear();
  promotionShopDictionary.clear();
  miniIconExpireTime.clear();
  unclaimedPromotionsList.clear();
  promotionMiniIconQueue.ClearQueue();
  promotionMiniIconBacklog.ClearQueue();
  promotionShopItemQueue.ClearQueue();
  promtoionShowcaseQueue.ClearQueue();
  if (views_) {
    views_->ClearCarousel();
    views_->ClearSlide();
    views_->ClosePopup();
    for (int32_t i = 0; i < views_->MiniIconCount(); ++i) views_->SetMiniIcon(i, nullptr, "");
    for (int32_t i = 0; i < views_->ShopItemCount(); ++i) views_->SetShopItem(i, nullptr, "");
  }
  // Without a player all lists stay empty, and InitializePromotionsUI then stops the timer, as it
  // finds no queued icon.
  if (const auto* user = context_.Player()) Load(user->AvailablePromotions, Path::Refresh);
  InitializePromotionsUI();
  if (views_) views_->InitializeMiniIcons();
}

void PromotionManager::CheckTriggeredPromotion(const json& rewardData) {
  if (!rewardData.is_object()) return;
  const auto it = rewardData.find("triggered_promotions");
  if (it == rewardData.end() || !it->is_array() || it->empty()) {
    if (it != rewardData.end() && !it->is_array()) Log("\"triggered_promotions\" is not an array: skipped");
    return;
  }
  Load(*it, Path::Trigger);
  // New promotions take the icons, and the popup queue starts over with them.
  const bool placed = !promotionMiniIconQueue.IsEmpty();
  // True makes the icons already in place count against the limit, since a trigger adds to a menu
  // that may be showing some.
  PlaceMiniIcons(true);
  PlaceShopItems();
  if (views_) views_->InitializeCarousel(true);
  StartPromotionCounters(placed);
  if (views_) views_->ClearPopupQueue();
  AddNextPromotion();
  if (views_) views_->InitializeMiniIcons();
}

void PromotionManager::CheckIfSameUnitAbilityPackExist(const UserPromotions& record) {
  // For type 3, the part of the id before the first underscore names the unit: x_1 and x_2 both
  // give x, and an id without an underscore is used whole. The older record loses its icon, shop
  // item and carousel entry, but stays in promotionsDictionary and in the unclaimed list.
  if (record.type != 3) return;
  const std::string unit = record.id.substr(0, record.id.find('_'));
  for (const auto& [id, other] : promotionsDictionary) {
    if (other->type != 3 || id == record.id || id.substr(0, id.find('_')) != unit) continue;
    if (const auto freed = Unplace(*other, true)) ShowBacklogPromotion(*freed);
  }
}

// ---- Placement ----

std::optional<int32_t> PromotionManager::FreeSlot(int32_t count, const std::map<std::string, int32_t>& used) const {
  // Gives the lowest number that no entry uses: with 0 and 2 taken out of three slots, the answer
  // is 1. A count of 0, as without views, gives none.
  for (int32_t slot = 0; slot < count; ++slot) {
    const bool taken = std::any_of(used.begin(), used.end(), [&](const auto& e) { return e.second == slot; });
    if (!taken) return slot;
  }
  return std::nullopt;
}

void PromotionManager::InitializePromotionsUI() {
  // Read before PlaceMiniIcons, which empties the queue; read afterwards it would be false each
  // time, and the timer would be cancelled.
  const bool placed = !promotionMiniIconQueue.IsEmpty();
  PlaceMiniIcons(false);
  PlaceShopItems();
  if (views_) views_->InitializeCarousel(false);
  StartPromotionCounters(placed);
  AddNextPromotion();
}

void PromotionManager::PlaceMiniIcons(bool triggered) {
  // Taken once before the loop: each turn pops one record, and none goes back into this queue.
  const int32_t n = promotionMiniIconQueue.Size();
  if (n <= 0) return;
  // An active slide leaves room for a single icon.
  const int32_t places = views_ && views_->SlideActive() ? 1 : MAX_PROMOTION_SHOW_AMOUNT;
  const auto plain = std::count_if(promotionsDictionary.begin(), promotionsDictionary.end(),
                                   [](const auto& e) { return e.second->type == 0; });
  const int32_t icons = views_ ? views_->MiniIconCount() : 0;
  int32_t given = 0;
  for (int32_t i = 0; i < n; ++i) {
    PromotionRef promotion = promotionMiniIconQueue.Pop();
    // Two or more plain offers go to the slide instead.
    if (promotion->type == 0 && plain >= 2) continue;
    // With one place and three queued records that are not plain, a first placement gives the
    // first a place and sends two to the backlog. In a trigger with that place already occupied,
    // all three go to the backlog.
    const bool room = triggered ? static_cast<int32_t>(miniPopupDictionary.size()) < places : given < places;
    if (!room) {
      promotionMiniIconBacklog.Insert(promotion, promotion->priority);
      continue;
    }
    ++given;
    if (const auto slot = FreeSlot(icons, miniPopupDictionary)) SetPromotionMiniIcon(promotion, *slot);
  }
}

void PromotionManager::PlaceShopItems() {
  const int32_t items = views_ ? views_->ShopItemCount() : 0;
  // A call takes at most MAX_PROMOTION_SHOP_AMOUNT records; those beyond that stay queued for the
  // next call.
  for (int32_t i = 0; i < MAX_PROMOTION_SHOP_AMOUNT && !promotionShopItemQueue.IsEmpty(); ++i) {
    PromotionRef promotion = promotionShopItemQueue.Pop();
    if (const auto slot = FreeSlot(items, promotionShopDictionary)) SetPromotionShopItem(promotion, *slot);
  }
}

bool PromotionManager::SetPromotionMiniIcon(const PromotionRef& promotion, int32_t slot) {
  // A record can be claimed or run out while it waits in the backlog. It is then missing from the
  // unclaimed list and gets no icon.
  const bool unclaimed = std::any_of(unclaimedPromotionsList.begin(), unclaimedPromotionsList.end(),
                                     [&](const PromotionRef& p) { return p->id == promotion->id; });
  if (!unclaimed || !views_) return false;
  // The slot is entered before the text is made, because SetTimeText finds an expired promotion's
  // slot through this entry in order to free it.
  if (!miniPopupDictionary.contains(promotion->id)) miniPopupDictionary[promotion->id] = slot;
  miniIconExpireTime[slot] = promotion->expireDate;
  const std::string text = SetTimeText(promotion->expireDate, true, promotion);
  if (!miniPopupDictionary.contains(promotion->id)) return false;  // expired meanwhile
  views_->SetMiniIcon(slot, promotion.get(), text);
  return true;
}

void PromotionManager::SetPromotionShopItem(const PromotionRef& promotion, int32_t slot) {
  if (!views_) return;
  if (!promotionShopDictionary.contains(promotion->id)) promotionShopDictionary[promotion->id] = slot;
  const std::string text = SetTimeText(promotion->expireDate, false, promotion);
  if (promotionShopDictionary.contains(promotion->id)) views_->SetShopItem(slot, promotion.get(), text);
}

void PromotionManager::ShowBacklogPromotion(int32_t freedSlot) {
  // Goes on past records that SetPromotionMiniIcon turns down and stops at the first one it shows.
  // With an empty backlog the slot stays blank.
  while (!promotionMiniIconBacklog.IsEmpty()) {
    if (SetPromotionMiniIcon(promotionMiniIconBacklog.Pop(), freedSlot)) return;
  }
}

std::optional<int32_t> PromotionManager::Unplace(const UserPromotions& promotion, bool fromCarouselAndSlide) {
  // Only the icon's slot is returned, for the caller to pass to ShowBacklogPromotion; a freed shop
  // place is not refilled here. The record stays in promotionsDictionary, and updating the
  // unclaimed list is left to the caller.
  std::optional<int32_t> freed;
  if (const auto it = promotionShopDictionary.find(promotion.id); it != promotionShopDictionary.end()) {
    if (views_) views_->SetShopItem(it->second, nullptr, "");
    promotionShopDictionary.erase(it);
  }
  if (const auto it = miniPopupDictionary.find(promotion.id); it != miniPopupDictionary.end()) {
    freed = it->second;
    if (views_) views_->SetMiniIcon(it->second, nullptr, "");
    miniPopupDictionary.erase(it);
  }
  if (fromCarouselAndSlide && views_) {
    views_->RemoveFromCarousel(promotion.id);
    if (promotion.type == 0) views_->RemoveFromSlide(promotion.id);
  }
  return freed;
}

void PromotionManager::RemoveUnclaimed(const std::string& id) {
  std::erase_if(unclaimedPromotionsList, [&](const PromotionRef& p) { return p->id == id; });
}

// ---- Timers and countdowns ----

void PromotionManager::StartPromotionCounters(bool startTimers) {
  if (!startTimers) {
    CancelInvoke(kTimer);
    return;
  }
  if (IsInvoking(kTimer)) return;  // one timer, however often started
  // Run once directly, so that the texts do not wait a second for the first tick.
  SetPromotionTimers();
  InvokeRepeating(kTimer, 1, 1, [this] { SetPromotionTimers(); });
}

void PromotionManager::SetPromotionTimers() {
  // The loop needs a copy of the ids: SetTimeText can take an expired promotion out of
  // miniPopupDictionary and put one from the backlog in. Each id is looked up again below for the
  // same reason.
  std::vector<std::string> ids;
  for (const auto& [id, slot] : miniPopupDictionary) ids.push_back(id);
  for (const auto& id : ids) {
    const auto record = promotionsDictionary.find(id);
    const auto icon = miniPopupDictionary.find(id);
    if (record == promotionsDictionary.end() || icon == miniPopupDictionary.end()) continue;
    const int32_t slot = icon->second;
    const int64_t expire = miniIconExpireTime[slot];
    const std::string text = SetTimeText(expire, true, record->second);
    // An expired promotion has left the map by now and its slot may show another one, so its empty
    // text must not be written there.
    if (views_ && miniPopupDictionary.contains(id)) views_->SetMiniIconTime(slot, text);
    if (const auto item = promotionShopDictionary.find(id); item != promotionShopDictionary.end()) {
      // Copied because the SetTimeText call below can erase the entry that the iterator points to.
      const int32_t itemSlot = item->second;
      const std::string itemText = SetTimeText(expire, false, record->second);
      if (views_) views_->SetShopItemTime(itemSlot, itemText);
    }
  }
}

std::string PromotionManager::SetTimeText(int64_t expireDate, bool isMiniIcon, const PromotionRef& promotion) {
  const int64_t r = expireDate - Now();
  // Formatting has a side effect here: with less than a millisecond left, the promotion loses its
  // icon and shop item, leaves the unclaimed list, gives up its notification slot, and its icon
  // place passes to the backlog. A null promotion only yields the empty text.
  if (r < 1) {
    if (promotion) {
      // False leaves the carousel and slide entries in place, whereas a claim passes true and
      // removes them.
      const auto freed = Unplace(*promotion, false);
      RemoveUnclaimed(promotion->id);
      FreeNotificationSlot(promotion->id);
      if (freed) ShowBacklogPromotion(*freed);
    }
    return "";
  }
  // Whole units, rounded down: 93,784,000 ms is 93,784 s, 1,563 min, 26 h and 1 d. The remainders
  // are 2 h, 3 min and 4 s, and the text shows 1 d 02 h. The last 500 ms read 00 m 00 s.
  const int64_t s = r / 1000, m = s / 60, h = m / 60, d = h / 24;
  const int64_t hh = h % 24, mm = m % 60, ss = s % 60;
  const char* size = isMiniIcon ? "-5" : "-8";
  if (d >= 1) return fmt::format("{}<size={}>d</size> {:02}<size={}>h</size>", d, size, hh, size);
  if (hh >= 1) return fmt::format("{:02}<size={}>h</size> {:02}<size={}>m</size>", hh, size, mm, size);
  return fmt::format("{:02}<size={}>m</size> {:02}<size={}>s</size>", mm, size, ss, size);
}

PromotionRef PromotionManager::GetUserPromotion(const std::string& promotionId) const {
  const auto it = promotionsDictionary.find(promotionId);
  return it == promotionsDictionary.end() ? nullptr : it->second;
}

void PromotionManager::SetShopPromotionsActive(bool active) {
  if (views_) views_->SetShopItemsActive(active);
}

// ---- Popups ----

void PromotionManager::AddNextPromotion() {
  // Queues at most one popup per call. Records that were claimed or ran out while they waited are
  // dropped on the way.
  while (!promtoionShowcaseQueue.IsEmpty()) {
    PromotionRef next = promtoionShowcaseQueue.Pop();
    if (next->claimed || next->expireDate < Now()) continue;
    AddPromotionToQueue(*next);
    return;
  }
}

void PromotionManager::AddPromotionToQueue(const UserPromotions& promotion) {
  if (views_) views_->AddPopupToQueue(promotion, promotion.type == 2, promotion.GemPrice());
}

void PromotionManager::QueuePromotionPopup(const std::string& promotionId) {
  if (const auto record = GetUserPromotion(promotionId)) AddPromotionToQueue(*record);
}

void PromotionManager::OpenPromotionPopup(const std::string& promotionId, bool isFirstOpen) {
  const auto record = GetUserPromotion(promotionId);
  if (!record) {
    Log("no promotion \"" + promotionId + "\" to open");
    return;
  }
  currentOpenPromotion = promotionId;
  // The red count is of unseen promotions: only a first opening lowers it.
  auto* seen = context_.Player() ? &context_.Player()->seenPromotions : nullptr;
  // The promotion is marked as seen even when there is no shell, so its share of the red count is
  // taken off at most once.
  if (seen && std::find(seen->begin(), seen->end(), promotionId) == seen->end()) {
    seen->push_back(promotionId);
    if (auto* shell = core::Service<core::MainMenuShellServices>::Get()) {
      // This is a reference to the shell's own counter: the decrement changes it there, and
      // SetShopRedBadge is then given the new number.
      int32_t& count = shell->ShopRedNotifCount();
      --count;
      shell->SetShopRedBadge(count);
    }
  }
  // Written at each opening, also when there are no views. ShowcaseCheck reads it to hold the
  // popup back for the rest of the UTC day.
  runtime().settings().SetString(PROMOTION_SHOWN + promotionId, std::to_string(Now()));
  LogOffer(false, *record);
  if (!views_) return;
  views_->SetPopupFields(*record, SetTimeText(record->expireDate, false, record), isFirstOpen);
  if (isFirstOpen) views_->OpenCarousel(promotionId);
}

void PromotionManager::LogPromotionClicked(const std::string& promotionId) const {
  if (const auto record = GetUserPromotion(promotionId)) LogOffer(true, *record);
}

void PromotionManager::LogOffer(bool clicked, const UserPromotions& promotion) const {
  auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime());
  if (!analytics) return;
  // The offer's legendary is its first named unit card; none when all are unnamed.
  std::string unitId;
  for (const auto& unit : promotion.userPromotionReward.userPromotionUnits)
    if (!unit.id.empty()) {
      unitId = unit.id;
      break;
    }
  // The record names no store product: the promotion's id stands for it.
  if (clicked)
    analytics->LogIAPClicked(promotion.id, CurrentPage(), promotion.title, unitId, "Consumable");
  else
    analytics->LogIAPImpression(promotion.id, CurrentPage(), promotion.title, unitId, "Consumable");
}

void PromotionManager::ChangePromotionPopupFromCarousel(const std::string& promotionId, const std::string&) {
  if (views_) {
    views_->ChangeCarousel(promotionId);
    views_->ResetPopup();
  }
  // ChangeCarousel has already moved the carousel; true would make the call below run OpenCarousel
  // as well.
  OpenPromotionPopup(promotionId, false);
}

void PromotionManager::ClosePromotionPopup() {
  if (views_) views_->ClosePopup();
}

// Asks the backend first and touches gems, places and rewards only after an answer that holds
// rewards. The id is taken by value, because the caller's string may be gone when the coroutine
// resumes.
platform::task::Task<void> PromotionManager::ClaimGemPromotion(std::string productID) {
  // The shared pointer keeps the record alive across the wait, even if RefreshPromotions empties
  // the dictionary in the meantime.
  const auto record = GetUserPromotion(productID);
  auto* actions = context_.Actions();
  if (!record || !actions) {
    if (!record) Log("no promotion \"" + productID + "\" to claim");
    co_return;
  }
  const std::string page = CurrentPage();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get())
    analytics->LogEvent(productID + "_click", page, json::object(), std::nullopt, std::nullopt);
  // The manager can be destroyed during the wait, so after it no member may be used before this
  // reference has been tested.
  platform::engine::Ref<PromotionManager> self(this);
  auto claim = actions->UserGemPromotionClaim(productID);
  const json answer = co_await claim;
  if (!self) co_return;
  // An answer that grants nothing spends nothing either.
  const auto granted = answer.is_object() ? answer.find("rewards") : answer.end();
  // Only a non-empty object under "rewards" counts as granted. A missing key, null, an array or an
  // empty object leads to the error branch.
  const bool rewards = answer.is_object() && granted != answer.end() && granted->is_object() && !granted->empty();
  if (answer.is_object() && !rewards) Log("the gem promotion's answer holds no rewards: nothing spent or granted");
  if (!rewards) {
    if (auto* flow = core::Service<core::BackendFlowHooks>::Get())
      flow->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::ConnectionError,
                                               core::PredefinedActionTypes::InternetConnectionLostRelog, false, false);
    // Both outcomes have to lift the popup's blocker; this is the failure side, where the popup
    // itself is left open.
    if (views_) views_->SetPopupBlocker(false);
    co_return;
  }
  if (auto* economy = core::Service<core::EconomyServices>::Get())
    economy->SpendGem(record->GemPrice(), "Promotions", record->title);
  if (const auto freed = Unplace(*record, true)) ShowBacklogPromotion(*freed);
  LogPromotionPurchase(productID);
  if (views_) views_->SetPopupBlocker(false);
  ClosePromotionPopup();
  if (auto* grant = core::Service<core::RewardGrantServices>::Get())
    grant->ParseRewards(answer, CurrentPage(), record->title, false, false, false);
  // The record is shared with the queues, so AddNextPromotion skips it if it is still waiting
  // there.
  record->claimed = true;
  RemoveUnclaimed(productID);
  FreeNotificationSlot(productID);
  // Comes after RemoveUnclaimed, so the unclaimed list no longer holds this promotion when the
  // shop checks its offers.
  if (auto* shop = ShopManager::Instance()) shop->CheckIfSpecialOfferActive();
  if (views_) {
    views_->ReleaseIcon(productID);
    views_->CheckNextPopup();
  }
}

void PromotionManager::LogPromotionPurchase(const std::string& promotionId) {
  const auto record = GetUserPromotion(promotionId);
  auto* analytics = core::Service<core::AnalyticsServices>::Get();
  if (!record || !analytics) return;
  const auto& reward = record->userPromotionReward;
  const auto* tables = context_.Tables();
  json properties = {{"name", record->title}, {"gem_amount", reward.gem}, {"gold_amount", reward.gold}};
  // The property keys count from 1, so the first chest is sent as chest_reward_1; units and heroes
  // are numbered in the same way.
  for (size_t i = 0; i < reward.userPromotionChest.size(); ++i) {
    const auto& c = reward.userPromotionChest[i];
    // The id stands in for the name when there are no tables or they do not list the chest.
    std::string name = c.id;
    if (tables) {
      if (const auto it = tables->Chests.find(c.id); it != tables->Chests.end()) name = it->second.Name;
    }
    properties["chest_reward_" + std::to_string(i + 1)] = json::array({name, c.arena, static_cast<double>(c.amount)});
  }
  auto cardName = [&](const UserPromotionCards& card, bool unit) -> std::string {
    // A card without an id is named by its rarity, so rarity 2 is sent as Epic. A card with an id
    // gets its name from the tables, or keeps the id when it is not found there.
    if (card.id.empty()) return RarityName(card.rarity);
    if (tables && unit) {
      for (const auto& u : tables->Units)
        if (u && u->model.id == card.id) return u->model.name;
    }
    if (tables && !unit) {
      for (const auto& h : tables->Heroes)
        if (h && h->id == card.id) return h->name;
    }
    return card.id;
  };
  for (size_t i = 0; i < reward.userPromotionUnits.size(); ++i) {
    const auto& u = reward.userPromotionUnits[i];
    properties["unit_reward_" + std::to_string(i + 1)] = json::array({cardName(u, true), u.amount});
  }
  for (size_t i = 0; i < reward.userPromotionHeroes.size(); ++i) {
    const auto& h = reward.userPromotionHeroes[i];
    properties["hero_reward_" + std::to_string(i + 1)] = json::array({cardName(h, false), h.amount});
  }
  properties["price"] = record->price;
  properties["discount_rate"] = record->discountRate;
  analytics->LogEvent("promotion_purchased", CurrentPage(), properties, std::nullopt, std::nullopt);
}

// ---- Ending-soon notifications ----

void PromotionManager::IssueSpecialOffersNotifications() {
  auto& settings = runtime().settings();
  auto* notifications = core::Service<core::NotificationServices>::Get();
  // Two settings keys hold the ids of the offers that have a notification, so at most two offers
  // have one at a time.
  for (const auto& promotion : unclaimedPromotionsList) {
    if (promotion->type != 1) continue;
    // An offer that already holds a key is passed over, so calling this again does not schedule it
    // a second time.
    const bool held = settings.GetString(kOfferSlots[0]) == promotion->id || settings.GetString(kOfferSlots[1]) == promotion->id;
    if (held) continue;
    const int free = settings.GetString(kOfferSlots[0]).empty() ? 0 : settings.GetString(kOfferSlots[1]).empty() ? 1 : -1;
    // With both keys taken no later offer in the list can get one either, so the search ends here.
    if (free < 0) return;
    settings.SetString(kOfferSlots[free], promotion->id);
    if (!notifications) continue;
    // The time is the offer's end minus a configured lead: a lead of two hours would put it
    // 7,200,000 ms before expireDate.
    notifications->CreateAndSchedulePromotionNotification(
        promotion->expireDate - notifications->GetABHoursInMilliSeconds(core::ABTestSection::SPECIAL_OFFERS), false,
        kOfferSlots[free], std::string(core::Constants::GAME_TITLE), promotion->title + " offer ends soon! Don't miss out! \u23F0", false,
        core::ABTestSection::SPECIAL_OFFERS, kOfferNumbers[free]);
  }
}

void PromotionManager::FreeNotificationSlot(const std::string& id) {
  auto& settings = runtime().settings();
  for (int i = 0; i < 2; ++i) {
    // A promotion that holds neither key passes through without effect, so callers need not check
    // its type. For a holder, clearing the key lets IssueSpecialOffersNotifications give it to
    // another offer.
    if (settings.GetString(kOfferSlots[i]) != id) continue;
    settings.SetString(kOfferSlots[i], "");
    if (auto* notifications = core::Service<core::NotificationServices>::Get()) notifications->CancelNotification(kOfferNumbers[i]);
  }
}

}  // namespace meta::economy
