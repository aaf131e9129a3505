/*
 * Turns a chosen number of chests into one backend claim paid with co-op keys. Initialize picks
 * the chest record and draws the menu button, opening the popup sets a starting count, the plus,
 * minus and maximum steps move it, and ClaimChest sends it. The key balance is read from the
 * player record at each use instead of being cached, so storing the backend's new count there is
 * enough for later checks to follow it.
 */
#include "meta/economy/coop_reward_manager.h"

#include <algorithm>

#include "backend/lobby/lobby_tables.h"
#include "backend/actions/menu_actions.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/engine/ref.h"

namespace meta::economy {

namespace {
constexpr const char* kCoopPage = "Coop Chest Claim Popup";
}  // namespace

int32_t CoopRewardManager::Keys() const {
  const auto* user = context_.Player();
  return user ? user->CoopKey : 0;
}

void CoopRewardManager::Initialize(CoopChestViews* views, EconomyContext context) {
  views_ = views;
  context_ = std::move(context);
  // Cleared first, so that initializing again with a lobby that has no Coop chest does not keep
  // the earlier record. The empty Id is what the warning below tests.
  coopChestSO = {};
  if (const auto* tables = context_.Tables()) {
    for (const auto& [id, chest] : tables->Chests) {
      if (chest.ChestName == static_cast<int32_t>(core::ChestName::Coop)) {
        coopChestSO = chest;
        break;
      }
    }
  }
  if (coopChestSO.Id.empty())
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error,
                                  "CoopRewardManager", "the lobby has no Coop chest", "", "");
  if (views_) views_->SetButtonGFX(Keys(), costPerChest);
}

void CoopRewardManager::ShowText(FloatingTextName name) {
  FloatingTextManager::Of(runtime()).Show(name, "");
}

void CoopRewardManager::OpenChestClaimPopup() {
  currentChestCount = Keys() >= costPerChest ? 1 : 0;
  if (!views_) return;
  views_->OpenPopup();
  UpdateChestCount(currentChestCount);
  views_->SetArenaText(context_.CurrentArena());
  views_->SetChestNameText(coopChestSO.Name);
}

void CoopRewardManager::UpdateChestCount(int32_t count) {
  if (views_) views_->UpdateChestCount(Keys(), costPerChest, count);
}

void CoopRewardManager::Plus() {
  // The cap is tested before the keys, so at MAX_CHEST its own message shows even when the keys
  // are short too. With 100 keys at 40 each, a count of 2 needs 80 and passes, while 3 needs 120
  // and is refused with the count unchanged.
  const int32_t n = currentChestCount + 1;
  if (n > MAX_CHEST) {
    ShowText(FloatingTextName::MAXCOOPCHEST);
    currentChestCount = MAX_CHEST;
    UpdateChestCount(currentChestCount);
  } else if (int64_t{Keys()} < int64_t{n} * costPerChest) {
    ShowText(FloatingTextName::NOTENOUGHKEY);
  } else {
    currentChestCount = n;
    UpdateChestCount(currentChestCount);
  }
}

void CoopRewardManager::Minus() {
  currentChestCount = std::max(0, currentChestCount - 1);
  UpdateChestCount(currentChestCount);
}

void CoopRewardManager::Maximum() {
  // Integer division drops the part of a chest: 130 keys at 40 give 3, and 1000 give 25, cut to
  // 10. The test on costPerChest prevents a division by zero.
  currentChestCount = costPerChest > 0 ? std::min(MAX_CHEST, Keys() / costPerChest) : 0;
  UpdateChestCount(currentChestCount);
}

void CoopRewardManager::Information() {
  if (views_) views_->OpenChestInfo(coopChestSO, context_.CurrentHighestArena(), context_.LeagueArenaIndex(), 1);
}

platform::task::Task<void> CoopRewardManager::ClaimChest() {
  if (Keys() < costPerChest || currentChestCount == 0) {
    ShowText(FloatingTextName::NOTENOUGHKEY);
    co_return;
  }
  auto* actions = context_.Actions();
  if (!actions) co_return;
  if (views_) views_->SetButtonsClickable(false);
  // Copied because currentChestCount is public and can change during the await, while the request
  // and the analytics below must name the same number.
  const int32_t count = currentChestCount;
  platform::engine::Ref<CoopRewardManager> self(this);
  auto claim = actions->ClaimCoopChests(count);
  const auto answer = co_await claim;
  if (!self) co_return;  // the menu went while the claim was in flight
  const bool granted = answer.ok() && answer.value().is_object();
  // A refusal leaves the count and the keys as they were and gives the buttons back, so the player
  // can try again.
  if (!granted) {
    if (views_) views_->SetButtonsClickable(true);
    co_return;
  }
  const auto& data = answer.value();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get()) {
    analytics->LogEvent("key_spent", kCoopPage, {{"amount", int64_t{count} * costPerChest}}, std::nullopt, std::nullopt);
    analytics->LogEvent("chest_opened", kCoopPage, {{"amount", count}, {"chest_name", "Coop"}}, std::nullopt, std::nullopt);
  }
  if (auto* grant = core::Service<core::RewardGrantServices>::Get()) {
    grant->ParseRewards(data.contains("reward") ? data["reward"] : nlohmann::json::object(), "Coop Chest",
                        "Coop chests", false, false, false);
  }
  // The backend's count wins over anything computed here.
  if (const auto it = data.find("coop_key_count"); it != data.end() && it->is_number_integer()) {
    if (auto* user = context_.Player()) user->CoopKey = it->get<int32_t>();
  } else {
    core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::Error,
                                  "CoopRewardManager", "the claim answer has no \"coop_key_count\"", "", "");
  }
  // Comes after CoopKey is stored, since the texts drawn from here on read Keys() again.
  currentChestCount = 0;
  UpdateChestCount(currentChestCount);
  if (views_) {
    views_->SetButtonsClickable(true);
    views_->SetButtonGFX(Keys(), costPerChest);
  }
}

}  // namespace meta::economy
