/*
 * Drives the chest slots as a state machine whose states are worked out on demand from the stored
 * slot record and the epoch clock, so a change needs just the record written and a redraw. The
 * popup's coroutines share one shape: check the slot's state, take busy_, await the backend, check
 * that the manager still exists, release busy_ and apply the answer. Shortened and Opened apply
 * the answers of a speed-up and an opening, while StartChest writes the record itself. Initialize
 * has to come first, since Refresh and SlotClicked do nothing without views.
 */
#include "meta/economy/chest_slots.h"

#include <algorithm>
#include <climits>
#include <optional>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/epoch_time.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"

namespace meta::economy {

namespace {

using nlohmann::json;
constexpr const char* kPage = "Chest Slots";

void Warn(const std::string& what) {
  core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error, "ChestSlotManager", what, "",
                                "");
}

// A whole-number field of an answer's data; none when refused or missing.
std::optional<int64_t> IntOf(const backend::actions::MenuActions::Answer& answer, const char* key) {
  // A refused call, a non-object answer, a missing key and a fractional or text value all give
  // nullopt, so callers have one failure case. Zero and negative numbers pass and are left to the
  // caller to judge.
  if (!answer || !answer->value.is_object()) return std::nullopt;
  const auto it = answer->value.find(key);
  if (it == answer->value.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

}  // namespace

void ChestSlotManager::Initialize(ChestSlotViews* views, EconomyContext context) {
  views_ = views;
  context_ = std::move(context);
  // Draws at once, as the repeating refresh set up in Start has its first tick a second later.
  Refresh();
}

void ChestSlotManager::Start() {
  // The countdowns move once a second.
  InvokeRepeating("RefreshSlots", 1, 1, [this] { Refresh(); });
}

// Null covers no player, an index outside the stored list and a slot with an empty chestId, so
// callers treat all three as an empty slot. The pointer leads into the player's own list, so the
// coroutines carry the slot index across their awaits instead of this pointer.
const core::UserChestSlot* ChestSlotManager::SlotAt(int32_t slot) const {
  const auto* user = context_.Player();
  if (!user || slot < 0 || slot >= static_cast<int32_t>(user->ChestSlots.size())) return nullptr;
  const auto& s = user->ChestSlots[static_cast<size_t>(slot)];
  return s.chestId.empty() ? nullptr : &s;
}

// Null while there are no lobby tables as well as for an unknown id. Refresh then shows the raw
// id, while SlotClicked warns and opens nothing.
const core::ChestSO* ChestSlotManager::ChestOf(const std::string& id) const {
  const auto* tables = context_.Tables();
  if (!tables) return nullptr;
  const auto it = tables->Chests.find(id);
  return it == tables->Chests.end() ? nullptr : &it->second;
}

ChestSlotState ChestSlotManager::StateOf(int32_t slot) const {
  const auto* s = SlotAt(slot);
  if (!s) return ChestSlotState::Empty;
  if (!s->counting) return ChestSlotState::Locked;
  // Ready is not stored: a counting chest turns ready when the clock reaches unlockTime. With
  // unlockTime 10'000, a clock of 9'999 gives Counting and 10'000 gives Ready.
  return s->unlockTime > runtime().EpochMilliseconds() ? ChestSlotState::Counting : ChestSlotState::Ready;
}

void ChestSlotManager::Refresh() {
  if (!views_) return;
  const int64_t now = runtime().EpochMilliseconds();
  for (int32_t i = 0; i < SLOT_COUNT; ++i) {
    const auto* s = SlotAt(i);
    const ChestSlotState state = StateOf(i);
    std::string name, timer;
    if (s) {
      const auto* chest = ChestOf(s->chestId);
      name = chest ? chest->Name : s->chestId;
      if (state == ChestSlotState::Counting) timer = core::CurrentEpochTime::GetTimeTextByMilliseconds(s->unlockTime - now);
      // Time is in seconds, so 10'800 becomes 10'800'000 ms, the full length of a countdown that
      // has not started.
      if (state == ChestSlotState::Locked && chest)
        timer = core::CurrentEpochTime::GetTimeTextByMilliseconds(static_cast<int64_t>(chest->Time * 1000));
    }
    views_->SetSlot(i, state, s ? s->chestId : std::string(), name, timer);
  }
}

void ChestSlotManager::SlotClicked(int32_t slot) {
  const auto* s = SlotAt(slot);
  if (!s || !views_ || busy_) return;
  const auto* chest = ChestOf(s->chestId);
  if (!chest) {
    Warn("slot " + std::to_string(slot) + " holds \"" + s->chestId + "\", which the lobby lacks");
    return;
  }
  const ChestSlotState state = StateOf(slot);
  bool startable = state == ChestSlotState::Locked;
  // One running countdown in any slot blocks a start, and the loop stops at the first it meets
  // because startable is part of its condition. A Ready chest does not block, although its
  // counting flag is still set.
  for (int32_t i = 0; i < SLOT_COUNT && startable; ++i) startable = StateOf(i) != ChestSlotState::Counting;
  // The clock is read again here, so a countdown that ends just after StateOf can give a value
  // below zero. The call below raises that to 0 before turning it into hours (5'400'000 ms gives
  // 1.5).
  const int64_t left = state == ChestSlotState::Counting ? s->unlockTime - runtime().EpochMilliseconds()
                                                         : static_cast<int64_t>(chest->Time * 1000);
  // Dropped before the popup opens, so gemPrice() cannot report the previous slot's price while
  // the new request is pending.
  gemPrice_ = -1;
  views_->OpenChestInfo(slot, *chest, s->arena, context_.LeagueArenaIndex(), state, startable,
                        static_cast<float>(std::max<int64_t>(0, left)) / 3'600'000.0f);
  // GemOpenChest refuses a Ready chest, so no price is asked for one. Otherwise the popup is
  // already open and the price is filled in when it arrives.
  if (state != ChestSlotState::Ready) platform::task::Forget(AskGemPrice(slot));
}

// Does not take busy_, so the popup's actions can start before the price is in. An unusable answer
// leaves gemPrice_ unchanged.
platform::task::Task<void> ChestSlotManager::AskGemPrice(int32_t slot) {
  auto* actions = context_.Actions();
  if (!actions) co_return;
  platform::engine::Ref<ChestSlotManager> self(this);
  auto ask = actions->ChestGemData(slot);
  const auto answer = co_await ask;
  // The order of the two tests matters: views_ is a member and may be read only once self has
  // shown that the manager still exists.
  if (!self || !views_) co_return;
  const auto cost = IntOf(answer, "gem_cost");
  // Tested before the narrowing cast: 0 is a valid price, but 3'000'000'000 does not fit int32_t
  // and is refused with a warning.
  if (!cost || *cost < 0 || *cost > INT32_MAX) {
    Warn("no gem price for slot " + std::to_string(slot));
    co_return;
  }
  gemPrice_ = static_cast<int32_t>(*cost);
  views_->SetGemPrice(slot, gemPrice_);
  if (const auto speedUp = IntOf(answer, "speed_up_gem_cost"); speedUp && *speedUp >= 0 && *speedUp <= INT32_MAX)
    views_->SetSpeedUpPrice(slot, static_cast<int32_t>(*speedUp));
}

// The limit is included: with exactly 7'200'000 ms left the advert opens the chest, with one more
// it shortens the countdown.
bool ChestSlotManager::AdOpens(int32_t slot) const {
  const auto* s = SlotAt(slot);
  return s && StateOf(slot) == ChestSlotState::Counting && s->unlockTime - runtime().EpochMilliseconds() <= kAdSkipMs;
}

platform::task::Task<void> ChestSlotManager::SpeedUpChest(int32_t slot) {
  auto* actions = context_.Actions();
  if (!actions || busy_ || StateOf(slot) != ChestSlotState::Counting) co_return;
  // Set before the first suspension, so a second press during the call returns at the check above.
  // The returns below that find the manager alive come after it is cleared.
  busy_ = true;
  platform::engine::Ref<ChestSlotManager> self(this);
  auto call = actions->ChestAcceleration(slot, false);
  const json answer = co_await call;
  if (!self) co_return;
  busy_ = false;
  if (!answer.is_object()) {
    Warn("slot " + std::to_string(slot) + " was not sped up");
    co_return;
  }
  Shortened(slot, answer);
}

platform::task::Task<void> ChestSlotManager::AdSkipChest(int32_t slot) {
  auto* ads = core::Service<core::RewardedAds>::Get(runtime());
  if (!ads || busy_ || StateOf(slot) != ChestSlotState::Counting) co_return;
  busy_ = true;
  platform::engine::Ref<ChestSlotManager> self(this);
  platform::task::TaskCompletionSource<core::AdOutcome> watched;
  auto outcome = watched.GetTask();
  // Turns the advert's callback into something awaitable. The lambda keeps its own copy of the
  // completion source, which stays usable if this coroutine's frame ends first.
  ads->ShowChestOpenAdMax([watched](core::AdOutcome o) mutable { watched.SetResult(o); });
  const core::AdOutcome result = co_await outcome;
  if (!self) co_return;
  auto* actions = context_.Actions();
  // The countdown may have ended while the advert played, so the state is checked again. An advert
  // without its reward sends nothing.
  if (result != core::AdOutcome::Rewarded || !actions || StateOf(slot) != ChestSlotState::Counting) {
    busy_ = false;
    co_return;
  }
  // Decided with the time left after the advert: a press at 7'230'000 ms followed by a
  // thirty-second advert leaves 7'200'000, and the chest opens.
  if (AdOpens(slot)) {
    auto open = actions->ChestGemOpen(slot, true);
    const auto answer = co_await open;
    if (!self) co_return;
    busy_ = false;
    if (!answer || !answer->value.is_object()) {
      Warn("slot " + std::to_string(slot) + " did not open for its advert");
      co_return;
    }
    Opened(slot, json(answer->value), "ad");
    co_return;
  }
  auto call = actions->ChestAcceleration(slot, true);
  const json answer = co_await call;
  if (!self) co_return;
  busy_ = false;
  if (!answer.is_object()) {
    Warn("slot " + std::to_string(slot) + " was not skipped by its advert");
    co_return;
  }
  Shortened(slot, answer);
}

// Takes each field on its own: without a whole-number unlock_time the countdown stays as it was,
// yet gem is still applied. Callers have already checked that data is an object and, through
// StateOf, that slot is not negative.
void ChestSlotManager::Shortened(int32_t slot, const json& data) {
  auto* user = context_.Player();
  const auto until = data.find("unlock_time");
  if (user && slot < static_cast<int32_t>(user->ChestSlots.size()) && until != data.end() &&
      until->is_number_integer())
    user->ChestSlots[static_cast<size_t>(slot)].unlockTime = until->get<int64_t>();
  if (const auto gem = data.find("gem"); user && gem != data.end() && gem->is_number_integer())
    user->Gem = gem->get<int32_t>();
  const auto spent = data.find("gem_spent");
  const int64_t gems = spent != data.end() && spent->is_number_integer() ? spent->get<int64_t>() : 0;
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(); analytics && gems > 0)
    analytics->LogEvent("gem_spent", kPage, {{"amount", gems}}, std::nullopt, std::nullopt);
  if (views_) views_->CloseChestInfo();
  Refresh();
}

platform::task::Task<void> ChestSlotManager::StartChest(int32_t slot) {
  auto* actions = context_.Actions();
  if (!actions || busy_ || StateOf(slot) != ChestSlotState::Locked) co_return;
  busy_ = true;
  platform::engine::Ref<ChestSlotManager> self(this);
  auto start = actions->ChestStart(slot);
  const auto answer = co_await start;
  if (!self) co_return;
  busy_ = false;
  const auto until = IntOf(answer, "unlock_time");
  if (!until) {
    Warn("the countdown of slot " + std::to_string(slot) + " did not start");
    co_return;
  }
  if (auto* user = context_.Player(); user && slot < static_cast<int32_t>(user->ChestSlots.size())) {
    auto& s = user->ChestSlots[static_cast<size_t>(slot)];
    // Both fields are written together because StateOf reads both: counting with an old unlockTime
    // in the past would make the slot Ready at once.
    s.counting = true;
    s.unlockTime = *until;
  }
  Refresh();
}

platform::task::Task<void> ChestSlotManager::OpenChest(int32_t slot) {
  auto* actions = context_.Actions();
  if (!actions || busy_ || StateOf(slot) != ChestSlotState::Ready) co_return;
  busy_ = true;
  platform::engine::Ref<ChestSlotManager> self(this);
  auto open = actions->ChestOpen(slot);
  const auto answer = co_await open;
  if (!self) co_return;
  busy_ = false;
  if (!answer || !answer->value.is_object()) {
    Warn("slot " + std::to_string(slot) + " did not open");
    co_return;
  }
  Opened(slot, json(answer->value), "timer");
}

// Accepts a locked chest as well as a counting one, so a chest can be opened without its countdown
// having started.
platform::task::Task<void> ChestSlotManager::GemOpenChest(int32_t slot) {
  auto* actions = context_.Actions();
  const ChestSlotState state = StateOf(slot);
  if (!actions || busy_ || state == ChestSlotState::Empty || state == ChestSlotState::Ready) co_return;
  busy_ = true;
  platform::engine::Ref<ChestSlotManager> self(this);
  auto open = actions->ChestGemOpen(slot, false);
  const auto answer = co_await open;
  if (!self) co_return;
  busy_ = false;
  if (!answer || !answer->value.is_object()) {
    Warn("slot " + std::to_string(slot) + " did not open for gems");
    co_return;
  }
  Opened(slot, json(answer->value), "gems");
}

void ChestSlotManager::Opened(int32_t slot, const json& data, const std::string& how) {
  auto* user = context_.Player();
  std::string id;
  if (user && slot < static_cast<int32_t>(user->ChestSlots.size())) {
    // Read before the slot is emptied on the next line, as the analytics event and the reward
    // grant still need the id.
    id = user->ChestSlots[static_cast<size_t>(slot)].chestId;
    user->ChestSlots[static_cast<size_t>(slot)] = {};
    user->IsChestSlotsFull = false;
  }
  // The backend's gem balance wins over anything counted here.
  if (const auto gem = data.find("gem"); user && gem != data.end() && gem->is_number_integer()) {
    user->Gem = gem->get<int32_t>();
  } else {
    Warn("the opening answer has no \"gem\"");
  }
  const auto spent = data.find("gem_spent");
  const int64_t gems = spent != data.end() && spent->is_number_integer() ? spent->get<int64_t>() : 0;
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get()) {
    if (gems > 0) analytics->LogEvent("gem_spent", kPage, {{"amount", gems}}, std::nullopt, std::nullopt);
    analytics->LogEvent("chest_opened", kPage, {{"amount", 1}, {"chest_name", id}, {"opened_by", how}}, std::nullopt,
                        std::nullopt);
  }
  if (views_) views_->CloseChestInfo();
  Refresh();
  // Runs after the slot, the gems and the views are up to date. An answer without "rewards" passes
  // on an empty object.
  if (auto* grant = core::Service<core::RewardGrantServices>::Get()) {
    grant->ParseRewards(data.contains("rewards") ? data["rewards"] : json::object(), "Chest Slot", id);
  }
}

}  // namespace meta::economy
