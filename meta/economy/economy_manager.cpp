/*
 * Applies gold and gem changes to the player model and passes them on to analytics, quests, the
 * top bar and other listeners. A spend or gain logs its event, and with no player it stops there;
 * otherwise it writes the balance, held within 32 bits, and ends by handing listeners the new
 * value. Services are looked up at the moment of use and skipped when none is registered, while
 * the fly-in effects and the gem callback are plain members.
 */
#include "meta/economy/economy_manager.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/services/menu_actions.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/services/economy_listeners.h"
#include "core/services/progression.h"
#include "core/user.h"

namespace meta::economy {

namespace {

template <class I>
I* Get() {
  return core::Service<I>::Get();
}

// A 64-bit change kept inside the 32-bit balance.
int32_t Clamped(int64_t value) {
  // Callers widen the balance to 64 bits before adding, so two 32-bit values cannot overflow on
  // the way here: 2,000,000,000 plus 500,000,000 comes in as 2,500,000,000 and leaves as
  // 2,147,483,647.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

struct MilestoneRow {
  // Rows must stay in falling order of threshold, because the search stops at the first one the
  // value reaches: 120 finds the 100 row, while in rising order it would find the 10 row.
  int32_t threshold;
  const char* eventName;
  const char* parameterText;
  // Sent only in the attribution summary; the mobile analytics summary puts eventName under the
  // same key.
  const char* afPrice;
};

// First matching row applies; below 10 nothing is sent. The earned 250 row's
// price text differs from its event name, as the attribution dashboards expect.
constexpr std::array<MilestoneRow, 4> kSpentRows{{
    {250, "gem_spent_250", "250 Gem spent", "gem_spent_250"},
    {100, "gem_spent_100", "100 Gem spent", "gem_spent_100"},
    {40, "gem_spent_40", "40 Gem spent", "gem_spent_40"},
    {10, "gem_spent_10", "10 Gem spent", "gem_spent_10"},
}};
constexpr std::array<MilestoneRow, 4> kEarnedRows{{
    {250, "gem_earned_250", "250 Gem earned", "gem earned 250"},
    {100, "gem_earned_100", "100 Gem earned", "gem_earned_100"},
    {40, "gem_earned_40", "40 Gem earned", "gem_earned_40"},
    {10, "gem_earned_10", "10 Gem earned", "gem_earned_10"},
}};

}  // namespace

EconomyManager* EconomyManager::Instance() { return core::Service<EconomyManager>::Get(); }

void EconomyManager::Awake() {
  // A second manager leaves before registering, and its registered_ stays false so that its
  // OnDestroy withdraws nothing.
  if (Get<EconomyManager>() && Get<EconomyManager>() != this) return;
  propertyDictionary["amount"] = 0;
  propertyDictionary["sub_source"] = "";
  core::Service<EconomyManager>::Provide(runtime(), this, this);
  core::Service<core::EconomyServices>::Provide(runtime(), this, this);
  registered_ = true;
}

void EconomyManager::OnDestroy() {
  if (!registered_) return;
  core::Service<EconomyManager>::Withdraw(runtime(), this);
  core::Service<core::EconomyServices>::Withdraw(runtime(), this);
}

void EconomyManager::LogCurrencyEvent(const char* eventName, int64_t amount, const std::string& source,
                                      const std::string& subSource) {
  // One dictionary serves all currency events. Both of its keys are overwritten here, so no value
  // of the previous event goes out again.
  propertyDictionary["amount"] = amount;
  propertyDictionary["sub_source"] = subSource;
  if (auto* analytics = Get<core::AnalyticsServices>())
    analytics->LogEvent(eventName, source, propertyDictionary, std::nullopt, std::nullopt);
}

void EconomyManager::Tally(core::QuestTypes type, int64_t amount) {
  // The tally is raised first, so the quest change event goes out with the new count already
  // added.
  if (auto* tallies = Get<core::QuestTallyServices>()) tallies->AddQuestTally(type, amount);
  if (auto* quests = Get<core::QuestServices>()) {
    quests->PassQuestData(false);
    quests->InvokeQuestChangeEvent(type);
  }
}

void EconomyManager::UpdateResourcePanel() {
  if (auto* panel = Get<core::ResourcePanelServices>()) panel->UpdateResourcePanel();
}

void EconomyManager::PlayFlyIn(CurrencyFlyIn* effect, int32_t gold, int32_t gem, bool instant) {
  // The panel is looked up when the fly-in ends: the menu may have gone by then.
  auto refresh = [] {
    if (auto* panel = core::Service<core::ResourcePanelServices>::Get()) panel->UpdateResourcePanel();
  };
  // A missing effect still owes the refresh: GainGold does not update the top bar itself and
  // relies on this one.
  if (!effect) {
    refresh();
    return;
  }
  effect->AnimateGoldAndTrophy(gold, 0, gem, 0, refresh, instant);
}

void EconomyManager::NotifyCurrencyEvent(core::GenericRewardType currency, int32_t balance) {
  if (auto* listener = Get<core::CurrencyEventListener>()) listener->UpdateCurrencyEvent(currency, balance);
}

void EconomyManager::SpendGold(int64_t amount, const std::string& source, const std::string& subSource) {
  auto* player = PlayerOf(player_);
  if (!player) {
    LogCurrencyEvent("gold_spent", amount, source, subSource);
    return;
  }
  auto& user = *player;
  user.Gold = Clamped(int64_t{user.Gold} - amount);
  LogCurrencyEvent("gold_spent", amount, source, subSource);
  // The amount is narrowed for this call alone; the tally and the themed tracker are handed the
  // 64-bit value.
  if (auto* robust = Get<core::RobustEventServices>())
    robust->UpdateRobustQuests(core::QuestTypes::SpendGold, Clamped(amount));
  Tally(core::QuestTypes::SpendGold, amount);
  if (auto* themed = Get<core::ThematicQuestTracker>()) themed->ProgressQuest(core::QuestTypes::SpendGold, amount);
  user.ZeroToHeroUserData.goldSpentMissionSum = Clamped(int64_t{user.ZeroToHeroUserData.goldSpentMissionSum} + amount);
  UpdateResourcePanel();
  if (auto* deck = Get<core::GoldChangeListener>()) deck->GoldChangeProcess();
  NotifyCurrencyEvent(core::GenericRewardType::Gold, user.Gold);
}

void EconomyManager::SpendGem(int32_t amount, const std::string& source, const std::string& subSource) {
  LogCurrencyEvent("gem_spent", amount, source, subSource);
  auto* player = PlayerOf(player_);
  if (!player) return;
  // The tally moves before the balance here, unlike in SpendGold, so code that reacts to the quest
  // change event still sees the old gem count.
  Tally(core::QuestTypes::SpendGem, amount);
  auto& user = *player;
  user.Gem = Clamped(int64_t{user.Gem} - amount);
  UpdateResourcePanel();
  // Spending is judged by the single amount: two spends of 60 send the 40 row twice and do not add
  // up to the 100 row.
  SendGemMilestone(MilestoneKind::Spent, amount);
  NotifyCurrencyEvent(core::GenericRewardType::Gem, user.Gem);
  if (OnGemChanged) OnGemChanged();
}

void EconomyManager::GainGold(int32_t amount, const std::string& source, const std::string& subSource,
                              bool isEffectAlreadyShown, bool) {
  auto* player = PlayerOf(player_);
  if (!player) {
    LogCurrencyEvent("gold_gained", amount, source, subSource);
    return;
  }
  auto& user = *player;
  user.Gold = Clamped(int64_t{user.Gold} + amount);
  LogCurrencyEvent("gold_gained", amount, source, subSource);
  Tally(core::QuestTypes::GainGold, amount);
  // With the effect shown by the caller, the bar is the caller's too.
  if (!isEffectAlreadyShown) PlayFlyIn(goldTrophyGainEffect, amount, 0, false);
  if (auto* career = Get<core::CareerQuestTracker>()) career->ProgressQuest(core::QuestTypes::GainGold, amount);
  NotifyCurrencyEvent(core::GenericRewardType::Gold, user.Gold);
}

void EconomyManager::GainGem(int32_t amount, const std::string& source, const std::string& subSource,
                             bool isEffectAlreadyShown, bool) {
  LogCurrencyEvent("gem_gained", amount, source, subSource);
  auto* player = PlayerOf(player_);
  if (!player) return;
  auto& user = *player;
  // With 95 gems a gain of 5 writes 100, and the milestone below is then looked up for 100, not
  // for 5.
  user.Gem = Clamped(int64_t{user.Gem} + amount);
  // Refreshed here as well as at the end of the fly-in, because no fly-in plays when the caller
  // has shown the effect.
  UpdateResourcePanel();
  // The earning milestone follows the balance after the gain, not the amount.
  SendGemMilestone(MilestoneKind::Earned, user.Gem);
  if (!isEffectAlreadyShown) PlayFlyIn(GemTrophyGainEffect, 0, amount, false);
  NotifyCurrencyEvent(core::GenericRewardType::Gem, user.Gem);
  if (OnGemChanged) OnGemChanged();
}

void EconomyManager::AnimateGoldAndGem(int32_t gold, int32_t gem) {
  // Only the two effects play, in their instant form: no balance changes and no event is logged.
  // Each effect refreshes the top bar at its own end.
  PlayFlyIn(goldTrophyGainEffect, gold, 0, true);
  PlayFlyIn(GemTrophyGainEffect, 0, gem, true);
}

void EconomyManager::GainToken(int32_t) { PlayFlyIn(TokenGainEffect, 0, 0, false); }

void EconomyManager::SendGemMilestone(MilestoneKind kind, int64_t value) {
  const bool spent = kind == MilestoneKind::Spent;
  const auto& rows = spent ? kSpentRows : kEarnedRows;
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const MilestoneRow& r) { return value >= r.threshold; });
  if (row == rows.end()) return;
  const std::string summary = spent ? "gem_spent" : "gem_earned";
  if (auto* attribution = Get<core::AttributionSdk>()) {
    // Emptied before each of the two events, so the summary carries af_price alone and not the
    // milestone's text as well.
    eventValue.clear();
    eventValue[spent ? "Gem Spent" : "Gem earned"] = row->parameterText;
    attribution->LogEvent(row->eventName, eventValue);
    eventValue.clear();
    eventValue["af_price"] = row->afPrice;
    attribution->LogEvent(summary, eventValue);
  }
  if (auto* mobile = Get<core::MobileAnalyticsSdk>()) {
    mobile->SendLog(row->eventName, {{spent ? "GemSpent" : "Gemearned", row->parameterText}});
    mobile->SendLog(summary, {{"af_price", row->eventName}});
  }
}

}  // namespace meta::economy
