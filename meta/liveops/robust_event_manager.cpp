/*
 * Drives a timed event made of a roulette, a cannon game and quests, between the player's record,
 * the views and the backend hooks. Build stores the views and hooks that later calls use, and
 * Initialize then copies the event table and the player's record into CurrentRobustEventData and
 * wires the views' callbacks. A spin, shot or claim awaits its hook, then changes the cached copy
 * and redraws from it; spins and shots write their cost to the player's record too. Rewards of
 * spins, shots and milestones meet in ShowRewards. The tutorial runs alongside on five stored
 * flags and newStateCounter, which move forward together.
 */
#include "meta/liveops/robust_event_manager.h"

#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "meta/progression/json_fields.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"

namespace meta::liveops {

using nlohmann::json;
namespace fields = meta::progression::fields;
using platform::task::Task;

namespace {

// Null without a runtime, without a resource manager, or when the tables hold no entry for
// EVENT_ID. The pointer goes straight into the tables, so callers look it up anew instead of
// keeping it.
const core::lobby::GameModeRobustEventData* LobbyEvent() {
  auto* rt = platform::engine::Runtime::Current();
  auto* hub = rt ? backend::lobby::ResourceManager::Of(*rt) : nullptr;
  if (!hub) return nullptr;
  const auto& events = hub->tables().GameModeRobustEvents;
  auto it = events.find(RobustEventManager::EVENT_ID);
  return it == events.end() ? nullptr : &it->second;
}

// Points into the player's own map, so writes through it change the record itself. Callers that
// have awaited a hook fetch it after the wait rather than holding it across.
core::GameModeRobustEventUserData* UserEvent(core::User* user) {
  if (!user) return nullptr;
  auto it = user->RobustEvents.find(RobustEventManager::EVENT_ID);
  return it == user->RobustEvents.end() ? nullptr : &it->second;
}

platform::SettingsStore* Settings() {
  auto* rt = platform::engine::Runtime::Current();
  return rt ? &rt->settings() : nullptr;
}

std::string Localized(core::LocalizedStringEnum key, std::string_view fallback) {
  return core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// Takes either a wrapper with a "rewards" key or the inner object: {"rewards": {"spin_token": 5}}
// and {"spin_token": 5} are read for the same key. Anything that is not an object in the end
// counts as 0.
int32_t CountOf(const json& rewards, const char* key) {
  const json& r = rewards.is_object() && rewards.contains("rewards") ? rewards["rewards"] : rewards;
  return r.is_object() ? fields::Int(r, key) : 0;
}

}  // namespace

// Turns one server quest into the cached form. The index is the quest's place in the player's
// list, not a value from the JSON, and later calls use it to find both the quest and its row.
core::QuestSO WriteRobustQuest(const json& q, int32_t index) {
  // The static empty object gives the reference a lasting target when the entry is not an object,
  // so each field below is then read as missing.
  static const json empty = json::object();
  const json& o = q.is_object() ? q : empty;
  core::QuestSO s;
  s.questIndex = index;
  s.questType = static_cast<core::QuestTypes>(fields::Int(o, "type"));
  s.questDescription = fields::Text(o, "category");
  s.description = fields::Text(o, "description");
  s.isCompleted = fields::Bool(o, "is_completed");
  // The lookup falls back to an empty object for a missing key, but a "reward" of another type
  // comes through as it is, hence the second type test before reading from it.
  const json reward = o.value("reward", json::object());
  s.questReward = reward.is_object() ? fields::Int(reward, "soft_currency") : 0;
  s.amount = fields::Int(o, "amount");
  s.requiredAmount = fields::Int(o, "required_amount");
  s.questModificationType = fields::Int(o, "condition");
  s.isPremium = fields::Bool(o, "is_premium");
  s.killType = fields::Int(o, "enemy_type");
  s.gameType = fields::Int(o, "game_type");
  s.unitID = fields::Text(o, "unit_id");
  s.heroID = fields::Text(o, "hero_id");
  s.chestID = fields::Text(o, "chest_id");
  s.targetType = fields::Int(o, "targeting");
  s.unitType = fields::Int(o, "unit_type");
  s.requiredUnitCount = fields::Int(o, "unit_count");
  s.rarityType = fields::Int(o, "rarity");
  s.requiredMergeLevel = fields::Int(o, "merge_level");
  return s;
}

// Picks one name for the whole reward for the log, by fixed precedence: avatars and emojis, then
// currencies, then chests, heroes and units. With both "gold": 50 and a filled "units" list the
// result is "gold", the key itself rather than an id.
std::string GetRewardId(const json& data) {
  if (!data.is_object()) return {};
  const json* r = &data;
  if (data.contains("rewards")) {
    // A "rewards" key of the wrong type ends the search with an empty name; the outer object is
    // not searched in its place.
    if (!data["rewards"].is_object()) return {};
    r = &data["rewards"];
  }
  // Null for a missing key, a value that is not an array, or an empty array, so the loops below
  // move on to the next key.
  auto first = [&](const char* key) -> const json* {
    auto it = r->find(key);
    return it != r->end() && it->is_array() && !it->empty() ? &it->front() : nullptr;
  };
  for (const char* key : {"avatars", "emojis"})
    if (const json* v = first(key)) return v->is_string() ? v->get<std::string>() : v->dump();
  for (const char* key : {"cannon_ball", "token", "gem", "gold"})
    if (fields::Int(*r, key) >= 1) return key;
  // The first filled list decides. If its front entry is not an object the result is empty, even
  // when a later list has a usable entry.
  for (const char* key : {"chests", "heroes", "units"})
    if (const json* v = first(key)) return v->is_object() ? fields::Text(*v, "id") : std::string();
  return {};
}

// The counts come from the event table alone and need no views, so they can be asked for before
// Build. Without an event the default sizes come back.
RobustEventScreenSizes RobustEventManager::ScreenSizes() const {
  RobustEventScreenSizes sizes;
  if (const auto* event = LobbyEvent()) {
    sizes.rouletteRewards = static_cast<int>(event->RouletteRewards.size());
    sizes.milestones = static_cast<int>(event->ChestGameMilestoneRewards.size());
    sizes.rules = static_cast<int>(event->Rules.size());
  }
  return sizes;
}

// Must run before Initialize and the panel calls, which dereference the view pointers unchecked.
// The hooks are stored first because the views are handed their callbacks from hooks_.
void RobustEventManager::Build(RobustEventViews views, Hooks hooks) {
  hooks_ = std::move(hooks);
  views_ = views;
  views_.roulette->SetMenuSwipe(hooks_.enableMainMenuSwipe);
  views_.quests->SetMenuSwipe(hooks_.enableMainMenuSwipe);
  views_.startedPopup->SetMenuSwipe(hooks_.enableMainMenuSwipe);
  for (size_t i = 0; i < views_.quests->rowCount(); ++i) views_.quests->questRow(i).SetWatchAdQuestAd(hooks_.showWatchAdQuestAd);
  // The copied flag is shared with this object, so a quest row that calls the action after
  // OnDestroy finds it false and leaves the counter alone.
  countQuestButtonPinAction = [this, alive = alive_](bool up) {
    if (*alive) CountQuestButtonPin(up);
  };
  core::Service<core::RobustEventServices>::Provide(runtime(), this, this);
}

// Clearing the shared flag tells suspended requests and pending view callbacks to stop before they
// touch this object again.
void RobustEventManager::OnDestroy() {
  *alive_ = false;
  // The delayed tutorial steps and the repeating timer capture this without testing the flag, so
  // they have to be cancelled here.
  CancelInvoke();
}

std::string RobustEventManager::EventName() const {
  const auto* e = LobbyEvent();
  return e ? e->BaseData.EventName : std::string();
}

void RobustEventManager::LogEvent(const std::string& name, json properties) const {
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get())
    analytics->LogEvent(name, analytics->GetCurrentPageString(), properties, std::nullopt, std::nullopt);
}

// Needs the event in the tables, a record of it on the player, and a high enough arena. The bound
// is inclusive: with UnlockedArena 4, arena 4 unlocks and arena 3 does not. The hook's arena takes
// precedence over the ArenaManager's.
bool RobustEventManager::IsUnlocked() const {
  const auto* event = LobbyEvent();
  if (!event || !UserEvent(Player())) return false;
  const int32_t arena =
      hooks_.highestArena ? hooks_.highestArena() : backend::lobby::ArenaManager::Current().currentHighestArena;
  return arena >= event->UnlockedArena;
}

// A step outside 0 to 4, or missing settings, reads as not done.
bool RobustEventManager::TutorialFlag(int step) const {
  auto* s = Settings();
  return s && step >= 0 && step < 5 && s->GetInt(kTutorialKeys[static_cast<size_t>(step)], 0) == 1;
}

// Indexes the key table without a range test, so the step must be 0 to 4. Callers raise
// newStateCounter themselves right after it.
void RobustEventManager::SetFlag(int step) {
  if (auto* s = Settings()) s->SetInt(kTutorialKeys[static_cast<size_t>(step)], 1);
}

void RobustEventManager::SetTooltip(bool shown, const std::string& text) {
  tooltip_ = shown ? text : std::string();
  if (hooks_.setIconTooltip) hooks_.setIconTooltip(shown, text);
}

// Runs its body once. The flag is set after the unlock test, so a call made while the event is
// locked does not use up the one run and can be repeated later.
void RobustEventManager::Initialize() {
  if (initialized_ || !IsUnlocked()) return;
  initialized_ = true;
  // The cache has to be filled before the views below are set up, as they take their prices,
  // balances, reward states and quests from it.
  SetEventData();
  SetUserEventData();
  SetRobustEventAssets();
  auto& d = CurrentRobustEventData;
  auto* roulette = views_.roulette;
  roulette->SetNavButtons([this] { OpenRouletteGamePanel(); }, [this] { OpenCanonballGamePanel(); },
                          [this] { OpenEventQuestPanel(); });
  roulette->InitializeRoulettePanel(RouletteRewards, d.eventSoftCurrency, d.softCurrencyCostForRoulette, d.isPremium);
  std::vector<RouletteReward> sorted = RouletteRewards;
  roulette->InitializeInfoPopupContent(sorted);
  if (const auto* e = LobbyEvent()) {
    std::vector<core::lobby::EventRule> rules;
    for (const auto& r : e->Rules)
      if (r) rules.push_back(*r);
    roulette->SetRules(std::move(rules));
  }
  // The handler is attached here only if the balance covers a spin. Later balance changes pass it
  // again through RefreshSpinButton, together with the price and the balance.
  if (d.eventSoftCurrency >= d.softCurrencyCostForRoulette)
    roulette->SetSpinButtonOnClick([this] { platform::task::Forget(EventRouletteRequest()); });
  const auto* event = LobbyEvent();
  int32_t opened = 0;
  // The opened count is derived from the claimed flags, as it is again after each shot: flags
  // true, false, true give 2.
  for (const auto& s : d.canonBallGameRewardStates) opened += s.claimed ? 1 : 0;
  views_.cannon->InitializePanel([this](int32_t m) { platform::task::Forget(ClaimMilestoneReward(m)); },
                                   [this](int32_t b) { platform::task::Forget(EventCannonballShootRequest(b)); },
                                   event ? event->ChestGameMilestoneRewards : std::vector<core::GameModeEventReward>{},
                                   opened, d.canonBallGameRewardStates, d.roadRewardStates);
  views_.cannon->SetMenuButtonsAction([this](bool on) { views_.roulette->SetPanelButtonsActive(on); });
  SetCannonBall();
  if (hooks_.setIconActive) hooks_.setIconActive(true);
  if (hooks_.setIconOnClick)
    hooks_.setIconOnClick([this] {
      sounds->Click();
      LogEvent("event_enter", {{"robust_event_name", EventName()}});
      OpenRobustEventCanvas();
    });
  auto& rows = *views_.quests;
  if (d.quests.size() > rows.rowCount())
    platform::log::Warn("treasure hunt: {} quests for {} rows; the rest are not shown", d.quests.size(), rows.rowCount());
  for (size_t i = 0; i < d.quests.size(); ++i) {
    const auto& q = d.quests[i];
    // The indexes are noted before the row limit is tested, so a quest without a row still gains
    // progress in the cache. With 6 quests and 4 rows, quests 4 and 5 are tracked but not drawn.
    // If a type occurs twice, the later quest is the one tracked.
    if (q.questType == core::QuestTypes::SpendGold) spendGoldQuestIndex = q.questIndex;
    if (q.questType == core::QuestTypes::WatchAd) watchAdQuestIndex = q.questIndex;
    if (q.questType == core::QuestTypes::ObtainCard) obtainCardQuestIndex = q.questIndex;
    if (i >= rows.rowCount()) continue;
    // The callback keeps the number, not a reference to the quest, because SetUserEventData clears
    // and refills the list.
    const int32_t index = q.questIndex;
    rows.questRow(i).SetRobustQuestParent(q, d.isPremium, [this, index] { platform::task::Forget(CompleteRobustQuest(index)); },
                                  countQuestButtonPinAction);
  }
  // Cancelling first keeps a second repeating timer from running beside the new one, and the
  // direct call fills the timer texts without waiting for the first tick.
  CancelInvoke("UpdateRefreshTimer");
  UpdateRefreshTimer();
  InvokeRepeating("UpdateRefreshTimer", 1, 1, [this] { UpdateRefreshTimer(); });
}

// Rebuilds the wheel's rewards and the spin price from the table. The list is cleared before the
// lookup, so without an event it ends up empty while the cached price stays as it was.
void RobustEventManager::SetEventData() {
  RouletteRewards.clear();
  const auto* event = LobbyEvent();
  if (!event) return;
  for (const auto& r : event->RouletteRewards) {
    if (!r) continue;
    RouletteRewards.push_back({r->RewardProbability, r->SpinReward});
  }
  CurrentRobustEventData.softCurrencyCostForRoulette = event->SpinPrice;
}

// Replaces the cached state with the player's record; without a record the cache is left
// untouched. Absent optional lists become empty ones, so later code needs to test only their size.
void RobustEventManager::SetUserEventData() {
  const auto* u = UserEvent(Player());
  if (!u) return;
  auto& d = CurrentRobustEventData;
  d.eventHardCurrency = u->HardCurrency;
  d.eventSoftCurrency = u->SoftCurrency;
  d.roadRewardStates = u->RoadRewardStates.value_or(std::vector<bool>{});
  // One shot costs one unit, the same 1 that EventCannonballShootRequest takes from the cache and
  // the record. The two places must change together.
  d.hardCurrencyCostForChestGame = 1;
  d.isPremium = u->IsPremium;
  d.currentSpinData = u->CurrentSpinCount;
  d.openTreasureCount = u->OpenedTreasureCount;
  d.questRefreshDate = u->QuestRefreshDate;
  d.startDate = u->BaseData.StartDate;
  d.endDate = u->BaseData.EndDate;
  d.canonBallGameRewardStates = u->canonBallGameRewardStates.value_or(std::vector<core::CanonBallGameRewardState>{});
  d.shownPopup = u->shownPopup;
  d.quests.clear();
  const auto quests = u->robustEventQuests.value_or(std::vector<json>{});
  // Each quest gets its position as questIndex, which is what lets the claim and refresh methods
  // use that number directly as a subscript.
  for (size_t i = 0; i < quests.size(); ++i) d.quests.push_back(WriteRobustQuest(quests[i], static_cast<int32_t>(i)));
}

void RobustEventManager::SetRobustEventAssets() {
  views_.cannon->SetCannonBallPanelImages();
  views_.roulette->SetLuckyPassBanner();
}

void RobustEventManager::SetCannonBall() {
  views_.cannon->SetCannonBallCount(CurrentRobustEventData.eventHardCurrency);
}

// Draws from the cache alone, so a caller must change the balance or the premium flag before
// calling it.
void RobustEventManager::RefreshSpinButton() {
  auto& d = CurrentRobustEventData;
  views_.roulette->SetUserOwnedCurrencyAmountText(d.eventSoftCurrency);
  views_.roulette->SetSpinButtonCostText(d.softCurrencyCostForRoulette, d.eventSoftCurrency, d.isPremium,
                                           [this] { platform::task::Forget(EventRouletteRequest()); });
}

// Runs once, after the unlock, and resumes the tutorial where the stored flags left it. The last
// set flag wins: with flags 0 and 1 set the counter becomes 1 and the hint of case 1 shows again.
// With none set the counter keeps its starting value.
void RobustEventManager::InitializeTutorialStatement() {
  if (tutorialStated_ || !IsUnlocked()) return;
  tutorialStated_ = true;
  for (int step = 0; step < 5; ++step)
    if (TutorialFlag(step)) newStateCounter = step;
  auto* user = Player();
  if (user && !user->IsRobustEventTutorialCompleted) NewTutorialStateMachine();
  // An arrival that skipped Initialize (a match count of 3) has no cached
  // event data: whether the popup was shown is the player's own record.
  const auto* standing = UserEvent(user);
  const bool shown = initialized_ ? CurrentRobustEventData.shownPopup : standing && standing->shownPopup;
  // The request that closes the popup goes out as soon as the popup is queued; it does not wait
  // for the player to shut it.
  if (!shown) {
    if (hooks_.queueStartedPopup)
      hooks_.queueStartedPopup(views_.startedPopup->closeControl(), views_.startedPopup->gotItControl());
    platform::task::Forget(EndEventPopup());
  }
}

// Shows the guidance for the current counter without moving it, so a repeated call shows the same
// step. The counter moves where the player acts: opening the event, spinning, opening the cannon
// panel, shooting and opening the quests.
void RobustEventManager::NewTutorialStateMachine() {
  auto* user = Player();
  if (!user || user->IsRobustEventTutorialCompleted) return;
  auto* roulette = views_.roulette;
  switch (newStateCounter) {
    case -1: SetTooltip(true, Localized(core::LocalizedStringEnum::NEWEVENT, "New Event!")); break;
    case 0:
      roulette->SetSpeechActive(1, true);
      SetTooltip(true, Localized(core::LocalizedStringEnum::READYTOSPIN, "Ready to spin!"));
      break;
    case 1:
      roulette->SetSpeechActive(2, true);
      SetTooltip(false, "");
      break;
    case 2:
      roulette->SetSpeechActive(3, true);
      // The blocker gets its own shoot handler, so a chest picked through it takes the same
      // request path as one picked on the panel.
      views_.cannon->SetBlockerActive(true);
      views_.cannon->SetBlockerListener([this](int32_t b) { platform::task::Forget(EventCannonballShootRequest(b)); });
      break;
    case 3:
      roulette->SetSpeechActive(4, true);
      SetTooltip(true, Localized(core::LocalizedStringEnum::COLLECTTHEREWARDS, "Collect quest rewards!"));
      break;
    // If the tutorial is still not marked completed at a later start, flag 4 brings the counter
    // back here and the end request is sent again.
    case 4:
      platform::task::Forget(EndEventTutorial());
      SetTooltip(false, "");
      break;
    default: break;
  }
}

// One spin from the balance test to the reward. The cost is taken after a usable answer, so a
// failed request changes no balance; the reward waits until the wheel has come to rest on its
// slot.
Task<void> RobustEventManager::EventRouletteRequest() {
  auto alive = alive_;
  auto& d = CurrentRobustEventData;
  if (d.eventSoftCurrency < d.softCurrencyCostForRoulette) co_return;
  auto* roulette = views_.roulette;
  if (roulette->spinning()) co_return;
  roulette->SetPanelButtonsActive(false);
  if (!TutorialFlag(1)) {
    SetFlag(1);
    ++newStateCounter;
    roulette->SetSpeechActive(1, false);
  }
  roulette->SetSpinInputBlocked(true);
  std::optional<json> answer;
  if (hooks_.spin) answer = co_await hooks_.spin();
  // Has to come before any use of d or the views, since both belong to an object that may be gone
  // after the wait.
  if (!*alive) co_return;
  if (!answer || !answer->is_object()) {
    // No answer: nothing charged, the screen works again.
    roulette->SetSpinInputBlocked(false);
    roulette->SetPanelButtonsActive(true);
    co_return;
  }
  const json rewards = answer->value("rewards", json::object());
  const json index = answer->value("spin_reward_index", json());
  // A missing or non-integer index becomes -1, and that value goes on to the wheel and to the
  // reward log.
  const int32_t slot = index.is_number_integer() ? index.get<int32_t>() : -1;
  // Cache and player's record lose the same amount. With a balance of 30 and a price of 10 the
  // cache goes to 20, and RefreshSpinButton below must run after this to show it.
  d.eventSoftCurrency -= d.softCurrencyCostForRoulette;
  if (auto* u = UserEvent(Player())) u->SoftCurrency -= d.softCurrencyCostForRoulette;
  ++d.currentSpinData;
  lastSpinSlot = slot;
  RefreshSpinButton();
  // The callback can run after this coroutine has ended, so it holds its own copies of the flag,
  // the rewards and the slot. On this path the panel buttons come back through ShowRewards, not
  // here.
  roulette->SnapRouletteToRewardIndex(slot, [this, alive, rewards, slot] {
    if (*alive) ShowRewards(rewards, "Roulette", slot);
  });
  const std::string name = EventName();
  LogEvent("roulette_spin", {{"robust_event_name", name},
                             {"spin_currency", "Event Currency 1"},
                             {"spin_cost", d.softCurrencyCostForRoulette}});
  LogEvent("event_currency1_spent",
           {{"amount", d.softCurrencyCostForRoulette}, {"sub_source", name}, {"robust_event_name", name}});
  // The guidance goes on whether or not analytics runs.
  Invoke("TutorialAfterSpin", 3, [this] { NewTutorialStateMachine(); });
}

// One shot at a chest, built like a spin: test, lock, await, then charge and mark. A shot with too
// little currency tells the player so; the other refusals are silent.
Task<void> RobustEventManager::EventCannonballShootRequest(int32_t selectedChest) {
  auto alive = alive_;
  auto& d = CurrentRobustEventData;
  auto* cannon = views_.cannon;
  if (d.eventHardCurrency < d.hardCurrencyCostForChestGame) {
    meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::NOTENOUGHCURRENCY);
    co_return;
  }
  if (cannon->shooting()) co_return;  // a second shot while one runs
  // Tested before anything is locked, so this exit has nothing to undo. It also makes the
  // unchecked subscript into the cached states below valid.
  if (selectedChest < 0 || static_cast<size_t>(selectedChest) >= d.canonBallGameRewardStates.size() ||
      d.canonBallGameRewardStates[static_cast<size_t>(selectedChest)].claimed)
    co_return;
  views_.roulette->SetPanelButtonsActive(false);
  // Set before the wait so that a second tap meets the shooting test above while the request is
  // still running.
  cannon->SetShooting(true);
  std::optional<json> answer;
  if (hooks_.slotReward) answer = co_await hooks_.slotReward(selectedChest);
  if (!*alive) co_return;
  if (!answer || !answer->is_object()) {
    views_.roulette->SetPanelButtonsActive(true);
    cannon->SetShooting(false);
    co_return;
  }
  const json rewards = answer->value("rewards", json::object());
  cannon->ShootChest(selectedChest, [this, alive, rewards, selectedChest] {
    if (*alive) ShowRewards(rewards, "Cannon Shooting", selectedChest);
  });
  d.canonBallGameRewardStates[static_cast<size_t>(selectedChest)].claimed = true;
  // The record's list is optional and may be shorter than the cached one, so it gets its own
  // bounds test; the currency is taken from the record either way.
  if (auto* u = UserEvent(Player())) {
    if (u->canonBallGameRewardStates && static_cast<size_t>(selectedChest) < u->canonBallGameRewardStates->size())
      (*u->canonBallGameRewardStates)[static_cast<size_t>(selectedChest)].claimed = true;
    u->HardCurrency -= 1;
  }
  d.eventHardCurrency -= 1;
  // Counted afresh from the flags instead of adding one, so the milestone bar cannot drift from
  // the chests marked as claimed.
  int32_t opened = 0;
  for (const auto& s : d.canonBallGameRewardStates) opened += s.claimed ? 1 : 0;
  d.openTreasureCount = opened;
  cannon->SetMilestoneBarState(opened);
  SetCannonBall();
  // Moves the tutorial on for the first shot after the cannon step was reached. A shot made before
  // flag 2 or after flag 3 leaves the counter where it is.
  if (TutorialFlag(2) && !TutorialFlag(3)) {
    SetFlag(3);
    ++newStateCounter;
    views_.roulette->SetSpeechActive(3, false);
    cannon->SetBlockerActive(false);
  }
  LogEvent("cannon_shoot", {{"robust_event_name", EventName()}});
  LogEvent("event_currency2_spent", {{"amount", d.hardCurrencyCostForChestGame}, {"sub_source", EventName()}});
  Invoke("TutorialAfterShot", 2, [this] { NewTutorialStateMachine(); });
}

Task<void> RobustEventManager::ClaimMilestoneReward(int32_t rewardIndex) {
  auto alive = alive_;
  // One claim at a time: a second tap while the first runs does nothing.
  if (milestoneClaimRunning_) co_return;
  milestoneClaimRunning_ = true;
  std::optional<json> answer;
  if (hooks_.milestone) answer = co_await hooks_.milestone(rewardIndex);
  if (!*alive) co_return;
  // Cleared before the answer is judged, so a failed claim can be tried again. It is a member,
  // which is why the alive test comes first.
  milestoneClaimRunning_ = false;
  if (!answer || !answer->is_object()) co_return;
  ShowRewards(answer->value("rewards", json::object()), "Milestone", rewardIndex);
  views_.cannon->SetRoadRewardState(rewardIndex);
}

Task<void> RobustEventManager::EndEventTutorial() {
  auto alive = alive_;
  std::optional<json> answer;
  if (hooks_.tutorialEnd) answer = co_await hooks_.tutorialEnd();
  if (!*alive || !answer) co_return;
  if (answer->is_object() && fields::Bool(*answer, "success")) {
    if (auto* user = Player()) user->IsRobustEventTutorialCompleted = true;
  }
  LogEvent("event_tutorial_completed", {{"robust_event_name", EventName()}});
}

// Needs no alive test, as nothing of this object is touched after the wait and the answer is
// dropped.
Task<void> RobustEventManager::EndEventPopup() {
  std::optional<json> answer;
  if (hooks_.closePopup) answer = co_await hooks_.closePopup();
  (void)answer;
}

// Applies the result of a purchase. A missing grant, or one that is not an object, reports a lost
// connection and changes nothing.
void RobustEventManager::BuyPremium(const std::optional<json>& grant) {
  if (!grant || !grant->is_object()) {
    if (hooks_.connectionLost) hooks_.connectionLost();
    return;
  }
  auto& d = CurrentRobustEventData;
  const bool premium = fields::Bool(*grant, "is_premium");
  const int32_t tokens = fields::Int(*grant, "soft_currency");
  if (premium) {
    if (auto* u = UserEvent(Player())) u->IsPremium = true;
    // Must be set before the quest refresh and RefreshSpinButton, because both hand this cached
    // flag to the views.
    d.isPremium = true;
    d.eventSoftCurrency += tokens;
    views_.roulette->SetUserOwnedCurrencyAmountText(d.eventSoftCurrency);
    UpdatePremiumQuestOnPurchase();
  }
  LogEvent("event_currency1_gained", {{"amount", tokens}, {"sub_source", "Treasure Pass"}});
  views_.roulette->CloseEventPassPopup();
  views_.roulette->SetUnlockEventButton(premium);
  RefreshSpinButton();
}

void RobustEventManager::UpdatePremiumQuestOnPurchase() {
  for (const auto& q : CurrentRobustEventData.quests) {
    if (!q.isPremium) continue;
    RefreshQuestRow(q.questIndex);
    return;
  }
}

// The index must fit both the quests and the rows. A quest beyond the last row is skipped here,
// though its cached progress stays.
void RobustEventManager::RefreshQuestRow(int index) {
  auto& rows = *views_.quests;
  auto& quests = CurrentRobustEventData.quests;
  if (index < 0 || static_cast<size_t>(index) >= quests.size() || static_cast<size_t>(index) >= rows.rowCount()) return;
  rows.questRow(static_cast<size_t>(index)).UpdateRobustQuestParent(
      quests[static_cast<size_t>(index)], CurrentRobustEventData.isPremium,
      [this, index] { platform::task::Forget(CompleteRobustQuest(index)); }, countQuestButtonPinAction);
}

// Adds progress to the one tracked quest of the type; other types are ignored. Spending 120 gold
// on a quest at 300 brings it to 420.
void RobustEventManager::UpdateRobustQuests(core::QuestTypes questType, int32_t amount) {
  auto& quests = CurrentRobustEventData.quests;
  auto grow = [&](int index, int& field, bool onlyFromZero) {
    // A negative index stands for a type that no quest has, so the call ends without effect.
    if (index < 0 || static_cast<size_t>(index) >= quests.size()) return;
    auto& q = quests[static_cast<size_t>(index)];
    // Used for the ad quest: once its amount is above 0, further ads add nothing.
    if (onlyFromZero && q.amount > 0) return;
    // The member holds the size of this step just while the row is redrawn, and is put back to 0
    // afterwards.
    field = amount;
    q.amount += amount;
    RefreshQuestRow(index);
    field = 0;
  };
  switch (questType) {
    case core::QuestTypes::SpendGold: grow(spendGoldQuestIndex, spendGoldAmount, false); return;
    case core::QuestTypes::ObtainCard: grow(obtainCardQuestIndex, obtainCardAmount, false); return;
    case core::QuestTypes::WatchAd: grow(watchAdQuestIndex, watchAdAmount, true); return;
    default: return;
  }
}

// Claims one quest. The reward, the completed state and the lower pin count are applied after the
// hook accepts; without a hook the claim counts as refused.
Task<void> RobustEventManager::CompleteRobustQuest(int32_t questIndex) {
  auto alive = alive_;
  auto& quests = CurrentRobustEventData.quests;
  auto& rows = *views_.quests;
  if (questIndex < 0 || static_cast<size_t>(questIndex) >= quests.size() ||
      static_cast<size_t>(questIndex) >= rows.rowCount())
    co_return;
  auto* row = &rows.questRow(static_cast<size_t>(questIndex));
  // The row's button rests while its claim runs: one claim per tap.
  if (!row->claimUsable()) co_return;
  sounds->Click();
  row->SetClaimUsable(false);
  bool ok = false;
  if (hooks_.questCollect) ok = co_await hooks_.questCollect(questIndex);
  if (!*alive) co_return;
  if (!ok) {
    row->SetClaimUsable(true);  // refused: the row stays claimable, its pin counted
    co_return;
  }
  // Looked up after the wait, so no reference into the quest list is held while the request runs.
  auto& q = quests[static_cast<size_t>(questIndex)];
  CurrentRobustEventData.eventSoftCurrency += q.questReward;
  RefreshSpinButton();
  q.isCompleted = true;
  row->SetQuestParentState(RobustQuestStates::Completed);
  CountQuestButtonPin(false);
  LogEvent("event_currency1_gained", {{"amount", q.questReward}, {"sub_source", "Event Quests"}});
}

// Books a reward answer and ends the lock that a spin or shot put on the panel buttons. An empty
// reward object still gets that far, so the screen works again even when nothing was won.
void RobustEventManager::ShowRewards(const json& rewards, const std::string& subSource, int32_t order) {
  int32_t count = 0;
  // The event's own currencies go to its totals; the rest to the reward grant.
  const int32_t tokens = CountOf(rewards, "spin_token");
  if (tokens > 0) {
    CurrentRobustEventData.eventSoftCurrency += tokens;
    if (auto* u = UserEvent(Player())) u->SoftCurrency += tokens;
    RefreshSpinButton();
  }
  const int32_t balls = CountOf(rewards, "cannon_ball");
  // The whole reward goes to the grant service when there is one, and the record's cannon balls
  // are then not written here. Without it they are added directly and the logged count stays 0.
  if (auto* grant = core::Service<core::RewardGrantServices>::Get()) {
    count = grant->ParseRewardsWithRewardAmount(rewards, EventName(), subSource, false, false, false);
  } else if (auto* u = UserEvent(Player())) {
    u->HardCurrency += balls;  // without the grant the user record still learns of the balls
  }
  if (balls > 0) {
    // The cached count grows on both paths, as it is what the cannon view shows and what the next
    // shot is tested against: 2 held and 3 won give 5.
    CurrentRobustEventData.eventHardCurrency += balls;
    SetCannonBall();
  }
  views_.roulette->SetPanelButtonsActive(true);
  LogEvent("event_reward_gained", {{"amount", count},
                                   {"order", order},
                                   {"type", subSource},
                                   {"reward_name", GetRewardId(rewards)},
                                   {"robust_event_name", EventName()}});
}

// The first opening completes step 0: the counter goes from -1 to 0 and the ready-to-spin hint
// appears. Later openings just show the panel.
void RobustEventManager::OpenRobustEventCanvas() {
  if (!TutorialFlag(0)) {
    SetFlag(0);
    ++newStateCounter;
    NewTutorialStateMachine();
  }
  views_.roulette->SetPanelActive(true);
}

void RobustEventManager::OpenRouletteGamePanel() {
  views_.roulette->SetRouletteViewActive(true);
  views_.roulette->StartIdleScrollRectSpin();
  views_.cannon->SetShown(false);
}

void RobustEventManager::OpenCanonballGamePanel() {
  views_.roulette->SetRouletteViewActive(false);
  views_.cannon->SetShown(true);
  // Counts the first visit after the first spin. Flag 1 as a condition keeps the steps in order,
  // so looking in earlier does not skip the spin step.
  if (TutorialFlag(1) && !TutorialFlag(2)) {
    SetFlag(2);
    ++newStateCounter;
    views_.roulette->SetSpeechActive(2, false);
    NewTutorialStateMachine();
  }
}

void RobustEventManager::OpenEventQuestPanel() {
  views_.quests->OpenQuestCanvas();
  // Same ordering rule as in the cannon panel: the quests complete the tutorial's last step only
  // once the shot step is done, and a short delay comes before the end request.
  if (TutorialFlag(3) && !TutorialFlag(4)) {
    SetFlag(4);
    ++newStateCounter;
    views_.roulette->SetSpeechActive(4, false);
    Invoke("TutorialAfterQuests", 1, [this] { NewTutorialStateMachine(); });
  }
}

// Returns the milliseconds left, which go negative after the end. The end counts from exactly 0
// left, and the member flag keeps the icon from being released again on each later tick.
int64_t RobustEventManager::GetRefreshTime() {
  const int64_t left = CurrentRobustEventData.endDate - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
  // The ended event's icon leaves its bar once; the texts keep being written.
  if (left < 1 && !iconReleased_) {
    iconReleased_ = true;
    if (hooks_.releaseIcon) hooks_.releaseIcon();
  }
  return left;
}

// Reads the remaining time once and gives the same text to the views and the icon. As the
// repeating tick, it is also what notices the end of the event.
void RobustEventManager::UpdateRefreshTimer() {
  timerText_ = core::CurrentEpochTime::GetTimeTextByMilliseconds(GetRefreshTime());
  views_.cannon->SetTimerTxt(timerText_);
  views_.roulette->SetTimerTxt(timerText_);
  if (hooks_.setIconTimeText) hooks_.setIconTimeText(timerText_);
  views_.startedPopup->SetTimerTxt(timerText_);
}

// Keeps the number of quests ready to be claimed: rows report changes through
// countQuestButtonPinAction, and a successful claim takes one off. Going from 1 to 0 hides both
// the panel's notification and the icon's pin.
void RobustEventManager::CountQuestButtonPin(bool isIncrease) {
  readyToTurnInQuestCount += isIncrease ? 1 : -1;
  const bool shown = readyToTurnInQuestCount > 0;
  views_.roulette->SetSwitchButtonNotification(RobustSwitchPanelEnum::Quest, shown, readyToTurnInQuestCount);
  if (hooks_.toggleIconPin) hooks_.toggleIconPin(shown, readyToTurnInQuestCount);
}

}  // namespace meta::liveops
