/*
 * Gathers quest progress in local counters and turns claims into backend calls. The counters wait
 * in tallies until PassQuestData adds them to the quests of all three lists and zeroes them;
 * OnlineTick and CompleteDailyQuest then raise QuestsUpdated so that views read the new amounts. A
 * claim leaves through the flow controller's actions, while its confirmation arrives separately
 * through the Complete methods, with pendingDaily_ linking the two for daily quests. Initialize
 * has to run after a data load, because it fills the unit and hero indexes that the icon choice
 * reads and starts the minute timer. Quests are addressed by index, since the lists live outside
 * this class and a reload replaces them.
 */
#include "meta/progression/quest_manager.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/resource_manager.h"
#include "core/scenes.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/economy_listeners.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"
#include "platform/task/awaitables.h"

namespace meta::progression {

using menu::progression::QuestParentPrefab;

namespace {

constexpr const char* kRefreshCheckKey = "Daily Quest Refresh Check";
constexpr double kMinute = 60.0;
constexpr int32_t kQuarter = 15;

// Sums in 64 bits and clamps to the int32 range, so a full counter stays full: 2147483647 plus 1
// gives 2147483647 instead of wrapping to a negative amount.
int32_t Add(int32_t a, int64_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool InRange(const std::vector<core::QuestSO>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size();
}

}  // namespace

void StoreQuestRefreshCheck(platform::SettingsStore& settings, int64_t epochMs) {
  settings.SetString(kRefreshCheckKey, std::to_string(epochMs));
}

// An absent key is the normal first-run case and gives 0 without a log line; only text that is
// present but unreadable is logged.
int64_t ReadQuestRefreshCheck(const platform::SettingsStore& settings) {
  if (!settings.HasKey(kRefreshCheckKey)) return 0;
  const std::string text = settings.GetString(kRefreshCheckKey, "");
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use and still reports success, so the end
  // position is checked too: "123abc" would otherwise read as 123.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    platform::log::Warn("\"{}\" is not a decimal epoch ms text; read as 0", kRefreshCheckKey);
    return 0;
  }
  return value;
}

QuestManager::QuestManager(platform::engine::Runtime& runtime, meta::economy::FlowSource flow)
    : runtime_(runtime), flow_(std::move(flow)) {
  // The deleter does nothing, so the shared pointers handed to the services don't own the manager.
  // Whoever created it controls its lifetime, and a service that keeps a copy does not prolong it.
  self_ = std::shared_ptr<QuestManager>(this, [](QuestManager*) {});
  core::Service<QuestManager>::Provide(runtime_, self_);
  core::Service<core::QuestServices>::Provide(runtime_, std::shared_ptr<core::QuestServices>(self_));
  core::Service<core::QuestTallyServices>::Provide(runtime_, std::shared_ptr<core::QuestTallyServices>(self_));
  core::Service<core::QuestRefreshEvents>::Provide(runtime_, std::shared_ptr<core::QuestRefreshEvents>(self_));
  core::Service<core::QuestAdRewards>::Provide(runtime_, std::shared_ptr<core::QuestAdRewards>(self_));
  core::Service<core::QuestCompletionServices>::Provide(runtime_,
                                                          std::shared_ptr<core::QuestCompletionServices>(self_));
}

// The frame hook captures this, so it is removed before anything else. Each service provided by
// the constructor needs its matching Withdraw here, or the Runtime would keep a pointer to a
// destroyed manager.
QuestManager::~QuestManager() {
  StopTimer();
  core::Service<QuestManager>::Withdraw(runtime_, this);
  core::Service<core::QuestServices>::Withdraw(runtime_, this);
  core::Service<core::QuestTallyServices>::Withdraw(runtime_, this);
  core::Service<core::QuestRefreshEvents>::Withdraw(runtime_, this);
  core::Service<core::QuestAdRewards>::Withdraw(runtime_, this);
  core::Service<core::QuestCompletionServices>::Withdraw(runtime_, this);
}

QuestManager* QuestManager::Instance() { return core::Service<QuestManager>::Get(); }

// The three accessors hand out the shared player lists themselves, not copies, so changes made
// through them are seen by all other readers of PlayerLists(). Being const protects only the
// manager's own fields.
std::vector<core::QuestSO>& QuestManager::DailyQuests() const { return core::PlayerLists().DailyQuests; }
std::vector<core::QuestSO>& QuestManager::FreeSeasonalQuests() const {
  return core::PlayerLists().FreeSeasonalQuests;
}
std::vector<core::QuestSO>& QuestManager::PremiumSeasonalQuests() const {
  return core::PlayerLists().PremiumSeasonalQuests;
}

std::vector<core::QuestSO>& QuestManager::List(QuestList list) const {
  return list == QuestList::Daily ? DailyQuests() : list == QuestList::FreeSeasonal ? FreeSeasonalQuests()
                                                                                    : PremiumSeasonalQuests();
}

// The pointer goes into the live vector and is good only until the list is replaced or resized.
// Keep the list and index across a wait, and call Find again afterwards.
core::QuestSO* QuestManager::Find(QuestList list, int32_t index) const {
  auto& quests = List(list);
  return InRange(quests, index) ? &quests[static_cast<size_t>(index)] : nullptr;
}

void QuestManager::Initialize() {
  platform::engine::Runtime::Scope scope(runtime_);
  // The flow source may be unset or may return null. The indexes then stay as they were, but the
  // timer below still starts.
  auto* flow = flow_ ? flow_() : nullptr;
  if (flow) {
    const auto& resources = flow->resources();
    for (auto* list : {&DailyQuests(), &FreeSeasonalQuests(), &PremiumSeasonalQuests()}) {
      for (core::QuestSO& q : *list) {
        q.unitIndex = resources.GetUnitIndex(q.unitID);
        q.heroIndex = resources.GetHeroIndex(q.heroID);
      }
    }
  }
  // One timer for the whole run: a menu reload does not start a second one.
  if (timerHook_ < 0) {
    // Unscaled time keeps the minutes real when the game's time scale is slowed or stopped.
    nextTick_ = runtime_.time().unscaledTime() + kMinute;
    timerHook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] {
      // One pass catches up on minutes missed by a long frame: with nextTick_ at 60 and the clock
      // at 185 it ticks for 60, 120 and 180 and leaves nextTick_ at 240. The hook is tested again
      // in each round so that a StopTimer call during a tick ends the loop.
      while (timerHook_ >= 0 && runtime_.time().unscaledTime() >= nextTick_) {
        nextTick_ += kMinute;
        OnlineTick();
      }
    });
  }
}

// The value -1 marks the timer as stopped. It makes a second call harmless and lets Initialize
// start the timer again.
void QuestManager::StopTimer() {
  if (timerHook_ >= 0) runtime_.RemoveFrameHook(timerHook_);
  timerHook_ = -1;
}

void QuestManager::OnlineTick() {
  OnlineMinuteCount = Add(OnlineMinuteCount, 1);
  // Each full quarter hour is reported once, from the main menu; a quarter
  // passed elsewhere waits for the next tick in the menu.
  if (runtime_.scenes().activeSceneIndex() != core::kMainMenuScene) return;
  // Integer division counts full quarters: minute 14 gives 0, minute 15 gives 1, and minutes 16 to
  // 29 still give 1, so they stop at the next test.
  const int32_t quarters = OnlineMinuteCount / kQuarter;
  if (quarters <= reportedQuarters_) return;
  reportedQuarters_ = quarters;
  tallies.FifteenMinutesOnlineCount = 1;
  // The amounts are updated before the event is raised, so a listener that redraws its rows
  // already reads the new progress.
  PassQuestData(false);
  InvokeQuestChangeEvent(core::QuestTypes::StayOnline);
}

void QuestManager::AddEarnedExpCount(int32_t amount) { tallies.EarnedExpCount = Add(tallies.EarnedExpCount, amount); }

// Only collects the amount; no quest changes until the next PassQuestData. Callers that want views
// to follow at once must pass the data and raise the event themselves.
void QuestManager::AddQuestTally(core::QuestTypes type, int64_t amount) {
  using T = core::QuestTypes;
  switch (type) {
    case T::SpendGold: tallies.SpendGoldCount = Add(tallies.SpendGoldCount, amount); break;
    case T::SpendGem: tallies.SpendGemCount = Add(tallies.SpendGemCount, amount); break;
    case T::GainGold: tallies.EarnedGoldCount = Add(tallies.EarnedGoldCount, amount); break;
    case T::GainExp: tallies.EarnedExpCount = Add(tallies.EarnedExpCount, amount); break;
    case T::FreeShopClaim: tallies.freeItemClaimCount = Add(tallies.freeItemClaimCount, amount); break;
    case T::DailyDealClaim: tallies.DailyDealClaimCount = Add(tallies.DailyDealClaimCount, amount); break;
    case T::ObtainCard: tallies.ObtainCardCount = Add(tallies.ObtainCardCount, amount); break;
    case T::UseEmoji: tallies.emojiUseCount = Add(tallies.emojiUseCount, amount); break;
    case T::UpgradeCard: tallies.cardUpgradeCount = Add(tallies.cardUpgradeCount, amount); break;
    case T::CompleteXTierKravoPass:
      tallies.CompleteKravoPassCount = Add(tallies.CompleteKravoPassCount, amount);
      break;
    // Kinds counted by another route also end here, such as WatchAd, which goes through
    // WatchAdQuestWatched, and StayOnline, which OnlineTick sets.
    default: platform::log::Warn("quest tally for {}, which has none; ignored", core::EnumToText(type)); break;
  }
}

// Adds the counter of the quest's kind to its amount and leaves the counter alone, because several
// quests of one kind each need the full value. Clearing is left to PassQuestData, after the last
// list.
void QuestManager::ApplyTally(core::QuestSO& q) const {
  using T = core::QuestTypes;
  const QuestTallies& t = tallies;
  int32_t add = 0;
  switch (q.questType) {
    case T::UpgradeCard: add = t.cardUpgradeCount; break;
    case T::CompleteDailyQuest: add = t.dailyQuestCompleteCount; break;
    case T::OpenChest: add = t.OpenedChestCount; break;
    case T::GainExp: add = t.EarnedExpCount; break;
    case T::GainGold: add = t.EarnedGoldCount; break;
    case T::StayOnline: add = t.FifteenMinutesOnlineCount; break;
    case T::OpenSpecificChest:
      // A specific-chest quest for an id other than silver or gold gets 0 and keeps its amount.
      add = q.chestID == kSilverChestId ? t.SilverChestCount : q.chestID == kGoldChestId ? t.GoldChestCount : 0;
      break;
    case T::DailyDealClaim: add = t.DailyDealClaimCount; break;
    case T::UseEmoji: add = t.emojiUseCount; break;
    case T::ObtainCard: add = t.ObtainCardCount; break;
    case T::WatchAd: add = t.WatchedAdCount; break;
    case T::FreeShopClaim: add = t.freeItemClaimCount; break;
    case T::ChestSpeedUp: add = t.SpeedUpChestCount; break;
    case T::SpendGold: add = t.SpendGoldCount; break;
    case T::SpendGem: add = t.SpendGemCount; break;
    case T::CompleteXTierKravoPass: add = t.CompleteKravoPassCount; break;
    // Kinds without a local counter are left untouched here.
    default: return;
  }
  q.amount = Add(q.amount, add);
}

// Applies the tallies to all three lists, then clears them so that nothing is counted twice. With
// SpendGoldCount at 300, a SpendGold quest at 200 goes to 500, and a second call right after adds
// 0.
void QuestManager::PassQuestData(bool isMatchEnd) {
  auto& daily = DailyQuests();
  for (size_t i = 0; i < daily.size(); ++i) {
    ApplyTally(daily[i]);
    // Only daily StayOnline quests are collected for the backend, with the new total rather than
    // the increase. They are listed even if this pass added nothing to them.
    if (daily[i].questType == core::QuestTypes::StayOnline)
      DailyQuestAmounts.push_back({static_cast<int32_t>(i), daily[i].amount});
  }
  for (core::QuestSO& q : FreeSeasonalQuests()) ApplyTally(q);
  for (core::QuestSO& q : PremiumSeasonalQuests()) ApplyTally(q);
  // At match end the local amounts still rise, but nothing is sent from here and the collected
  // entries are dropped by the reset below.
  if (!isMatchEnd && !DailyQuestAmounts.empty()) {
    if (auto* flow = flow_ ? flow_() : nullptr) {
      platform::engine::Runtime::Scope scope(runtime_);
      // The send is started and not awaited, so the caller goes on without learning its outcome.
      platform::task::Forget(flow->actions().SetQuestProgress("daily", false, DailyQuestAmounts));
    }
  }
  ResetQuestValues();
}

// Clears what one progress pass has used up. OnlineMinuteCount and reportedQuarters_ must survive,
// or the same quarter hour would be reported again; isWatchAdQuestCompleted is kept as well.
void QuestManager::ResetQuestValues() {
  DailyQuestAmounts.clear();
  SeasonalQuestAmounts.clear();
  PremiumQuestAmounts.clear();
  tallies = QuestTallies{};
  unitCardUpgradeCount = heroCardUpgradeCount = 0;
}

void QuestManager::InvokeQuestChangeEvent(core::QuestTypes questTypes) { QuestsUpdated.Raise(questTypes); }

// The counted ad reaches the WatchAd quests with the next PassQuestData, while the flag can be
// read at once.
void QuestManager::WatchAdQuestWatched() {
  tallies.WatchedAdCount = Add(tallies.WatchedAdCount, 1);
  isWatchAdQuestCompleted = true;
}

// Career quests are kept by a separate tracker; without one the progress is dropped silently.
void QuestManager::ProgressCareerQuest(core::QuestTypes questType, int32_t amount) {
  if (auto* tracker = core::Service<core::CareerQuestTracker>::Get(runtime_)) tracker->ProgressQuest(questType, amount);
}

// Marks the quest completed first and asks the backend afterwards. The outcome is read from
// pendingDaily_: CompleteDailyQuest removes the index when the claim is confirmed, so an index
// still present after the wait means there was no confirmation. Claiming index 2 puts 2 in the
// list; if it is still there at the end, quest 2 becomes claimable again.
platform::task::Task<void> QuestManager::AttemptDailyQuestComplete(int32_t questIndex) {
  auto& daily = DailyQuests();
  if (!InRange(daily, questIndex)) {
    platform::log::Warn("daily quest claim for index {} of {}; nothing claimed", questIndex, daily.size());
    co_return;
  }
  sounds->Play("click");
  daily[static_cast<size_t>(questIndex)].isCompleted = true;
  // Recorded before the wait, because the confirmation can arrive while Claim is still running and
  // must find the index to remove.
  pendingDaily_.push_back(questIndex);
  co_await Claim("daily", true, questIndex, daily);
  // Not confirmed (refused, or no backend): the quest is claimable again.
  const auto pending = std::find(pendingDaily_.begin(), pendingDaily_.end(), questIndex);
  if (pending == pendingDaily_.end()) co_return;
  pendingDaily_.erase(pending);
  // The list is fetched and checked again, since a reload during the wait may have replaced it
  // with a shorter one.
  auto& now = DailyQuests();
  if (InRange(now, questIndex)) now[static_cast<size_t>(questIndex)].isCompleted = false;
}

// Unlike a daily claim, this one marks nothing in advance. The quest turns completed only through
// CompleteSeasonalQuest, so a refusal leaves nothing to undo.
platform::task::Task<void> QuestManager::AttemptSeasonalQuestComplete(int32_t questIndex) {
  auto& quests = FreeSeasonalQuests();
  if (!InRange(quests, questIndex)) co_return;
  sounds->Play("click");
  co_await Claim("seasonal", false, questIndex, quests);
}

platform::task::Task<void> QuestManager::AttemptCompletePremiumQuest(int32_t questIndex) {
  auto& quests = PremiumSeasonalQuests();
  if (!InRange(quests, questIndex)) co_return;
  sounds->Play("click");
  // Free and premium claims use the same list name; the true here, against false for the free
  // list, is what tells them apart.
  co_await Claim("seasonal", true, questIndex, quests);
}

// Callers must have checked questIndex, because the reward is read without a range test. With no
// flow controller it returns without sending, and AttemptDailyQuestComplete then undoes its early
// mark because the index is still pending.
platform::task::Task<void> QuestManager::Claim(std::string list, bool premium, int32_t questIndex,
                                               std::vector<core::QuestSO>& quests) {
  auto* flow = flow_ ? flow_() : nullptr;
  if (!flow) {
    platform::log::Warn("quest claim without a flow controller; nothing sent");
    co_return;
  }
  // The backend is told the reward amount, as it expects; it should not trust it.
  const int32_t reward = quests[static_cast<size_t>(questIndex)].questReward;
  platform::engine::Runtime::Scope scope(runtime_);
  co_await flow->actions().SetQuestCollect(std::move(list), premium, questIndex, reward);
}

// Handles a confirmed claim. The finished quest itself counts as progress for quests of kind
// CompleteDailyQuest, so one is tallied, passed to the lists and announced, in that order. Other
// tallies waiting at that moment are applied in the same pass.
void QuestManager::CompleteDailyQuest(int32_t questIndex) {
  // Done before the range check, so the claim counts as answered even if the list has become
  // shorter. Every copy of the index is removed.
  std::erase(pendingDaily_, questIndex);
  auto& daily = DailyQuests();
  if (!InRange(daily, questIndex)) return;
  daily[static_cast<size_t>(questIndex)].isCompleted = true;
  tallies.dailyQuestCompleteCount = Add(tallies.dailyQuestCompleteCount, 1);
  PassQuestData(false);
  InvokeQuestChangeEvent(core::QuestTypes::CompleteDailyQuest);
}

// Sets the flag only: seasonal completions, free or premium, add no tally and raise no event here.
void QuestManager::CompleteSeasonalQuest(int32_t questIndex) {
  auto& quests = FreeSeasonalQuests();
  if (InRange(quests, questIndex)) quests[static_cast<size_t>(questIndex)].isCompleted = true;
}

void QuestManager::CompletePremiumQuest(int32_t questIndex) {
  auto& quests = PremiumSeasonalQuests();
  if (InRange(quests, questIndex)) quests[static_cast<size_t>(questIndex)].isCompleted = true;
}

// Sends the counters as they stand, so call it after the rows have counted themselves and before
// ClearQuestManagerVariables, or the events report 0. Without an analytics service nothing is
// sent.
void QuestManager::UpdateQuestInformation() {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_);
  if (!analytics) return;
  auto send = [&](const char* name, int32_t amount) {
    analytics->LogEvent(name, std::nullopt, nlohmann::json{{"amount", amount}}, std::nullopt, std::nullopt);
  };
  send("total_daily_quests_available", activeDailyQuestAmount);
  send("total_quests_available", activeQuestAmount);
  send("total_seasonal_quests_available", activeSeasonalQuests);
}

// RegisterRow only appends, so these lists have to be emptied before a new render, or old rows
// stay beside the new ones. The row pointers are borrowed and clearing deletes no widget. A newly
// added row list must be named here too.
void QuestManager::ClearQuestDictionaries() {
  for (auto* list : {&gainExpQuests, &dailyGainExpQuests, &gainGoldQuests, &dailyGainGoldQuests, &chestQuests,
                     &dailyChestQuests, &dailyDealClaimQuests, &dailyDailyDealClaimQuests, &seasonalObtainCardQuests,
                     &dailyObtainCardQuests, &speedUpChestQuests, &dailySpeedUpChestQuests, &spendGoldQuests,
                     &dailySpendGoldQuests, &completeQuestQuests, &onlineMinuteQuests, &WatchAdQuests,
                     &FreeItemQuests, &spendGemQuests, &dailyCompleteKravoPass, &premiumQuests})
    list->clear();
}

void QuestManager::ClearQuestManagerVariables() {
  unclaimedQuestCount = dailyReadyToTurnInCount = seasonalReadyToTurnInCount = 0;
  activeDailyQuestAmount = activeQuestAmount = activeSeasonalQuests = 0;
}

void QuestManager::RegisterRow(QuestList list, const core::QuestSO& quest, QuestParentPrefab* row) {
  using T = core::QuestTypes;
  const bool daily = list == QuestList::Daily;
  // Takes the position from quest.questIndex, which must match the quest's place in its list for
  // Find to return the same quest later.
  const QuestTypeListElement e{list, quest.questIndex, row};
  auto file = [&](std::vector<QuestTypeListElement>& seasonal, std::vector<QuestTypeListElement>& dailyList) {
    (daily ? dailyList : seasonal).push_back(e);
  };
  switch (quest.questType) {
    case T::GainExp: file(gainExpQuests, dailyGainExpQuests); break;
    case T::GainGold: file(gainGoldQuests, dailyGainGoldQuests); break;
    case T::OpenSpecificChest: file(chestQuests, dailyChestQuests); break;
    case T::DailyDealClaim: file(dailyDealClaimQuests, dailyDailyDealClaimQuests); break;
    case T::ObtainCard: file(seasonalObtainCardQuests, dailyObtainCardQuests); break;
    case T::ChestSpeedUp: file(speedUpChestQuests, dailySpeedUpChestQuests); break;
    case T::SpendGold: file(spendGoldQuests, dailySpendGoldQuests); break;
    // From here on the kinds have a single list that takes rows of all three quest lists.
    case T::CompleteDailyQuest: completeQuestQuests.push_back(e); break;
    case T::StayOnline: onlineMinuteQuests.push_back(e); break;
    case T::WatchAd: WatchAdQuests.push_back(e); break;
    case T::FreeShopClaim: FreeItemQuests.push_back(e); break;
    case T::SpendGem: spendGemQuests.push_back(e); break;
    case T::CompleteXTierKravoPass: dailyCompleteKravoPass.push_back(e); break;
    // Rows of other kinds are not filed, so code that walks these lists won't reach them.
    default: break;
  }
}

// Picks the icon by kind and then by the quest's own fields. Values outside the known ones fall
// back to the cards icon, while a few cases return an empty key on purpose of having no icon, so
// callers must accept both.
std::string QuestManager::QuestDescriptionBuilder(const core::QuestSO& q) const {
  using T = core::QuestTypes;
  static const std::string cards = "General_Quest_CardsIcon_v5", coop = "General_Quest_co-opIcon_v5",
                           pvp = "General_Quest_BattleIcon_v5", mergeRank = "General_Quest_MergeRankIcon_v5",
                           gold = "General_Quest_GoldIcon_v5", clock = "General_Quest_ClockIcon_v5",
                           shop = "General_Quest_FreeItemIcon_v5", gameMode = "General_Quest_GameModeIcon_v5",
                           mana = "General_Quest_ManaIcon_v5", star4 = "General_Quest_MergeIcon4_v5",
                           silver = "General_Quest_SilverChestIcon_v5";
  static const std::string rarity[] = {"General_Quest_CommonCardIcon_v5", "General_Quest_RareUpgradeIcon_v5",
                                       "General_Quest_EpicUpgradeIcon_v5", "General_Quest_LegendaryUpgradeIcon_v5"};
  // The bound check covers an icon list that is empty or too short: with six entries, boss(5)
  // returns the last one and boss(6) the cards icon.
  auto boss = [&](size_t entry) { return entry < bossQuestIcons.size() ? bossQuestIcons[entry] : cards; };
  auto* flow = flow_ ? flow_() : nullptr;
  switch (q.questType) {
    case T::Kill:
      switch (q.killType) {
        case 0: case 1: return "General_Quest_Monsters_v5";
        case 2: case 10: return "General_Quest_MiniBoss_v5";
        case 9: return "General_Quest_Bosses_v5";
        case 13: return "";
        // Kill types don't follow the order of bossQuestIcons: type 3 takes entry 5 and type 4
        // entry 0. Reordering that list changes which boss gets which icon.
        case 3: return boss(5);
        case 4: return boss(0);
        case 5: return boss(2);
        case 6: return boss(1);
        case 7: return boss(3);
        case 8: return boss(4);
        case 11: return boss(6);
        case 12: return boss(8);
        default: return cards;
      }
    case T::PlayWithHero: {
      // Depends on the index set by Initialize. Without a flow controller or a matching card the
      // cards icon is used.
      const auto* hero = flow ? flow->resources().HeroCard(q.heroIndex) : nullptr;
      return hero ? hero->QuestIcon() : cards;
    }
    case T::PlayWithUnit: {
      const auto* unit = flow ? flow->resources().UnitCard(q.unitIndex) : nullptr;
      return unit ? unit->QuestIcon() : cards;
    }
    case T::PlayGameMode: return q.gameType == 1 ? coop : q.gameType == 0 ? pvp : cards;
    case T::WinPvP: return q.questModificationType == 1 ? "General_Quest_HearthIcon_v5" : q.questModificationType == 0 ? pvp : cards;
    case T::CoOpWave: return q.questModificationType == 0 || q.questModificationType == 1 ? coop : cards;
    case T::SpendMana: return q.questModificationType == 0 || q.questModificationType == 1 ? mana : cards;
    case T::UseHeroSpell:
      return q.gameType >= 0 && q.gameType <= 2 ? "General_Quest_FrankE\u0131nste\u0131nSpellBookIcon_v5" : cards;
    case T::DealDamage: return q.gameType >= 0 && q.gameType <= 2 ? "General_Quest_DealDamageIcon_v5" : cards;
    case T::ReachMergeLevel: return star4;
    case T::MergeLevelMatch:
      return q.requiredMergeLevel == 4 ? star4 : q.requiredMergeLevel == 3 ? "General_Quest_MergeIcon3_v5" : cards;
    case T::CompleteDailyQuest: return "General_Quest_DailyEventIcon_v5";
    case T::PowerUpLevel: case T::GainExp: case T::MergeFive: return mergeRank;
    case T::MergeUnits: return "General_Quest_MergeIcon_v5";
    case T::OpenChest: return silver;
    case T::OpenSpecificChest:
      return q.chestID == kSilverChestId ? silver : q.chestID == kGoldChestId ? "General_Quest_GoldChestIcon_v5" : cards;
    case T::GainGold: case T::EarnGoldFromMatches: case T::SpendGold: return gold;
    case T::StayOnline: case T::ChestSpeedUp: return clock;
    case T::PlayWithTarget: return "General_Quest_Target_v5";
    case T::PlayWithType: return q.unitType == 2 ? "General_Quest_Trapcon_v5" : cards;
    // The range test keeps the index inside the four-entry rarity table.
    case T::PlayWithRarity: return q.rarityType >= 0 && q.rarityType <= 3 ? rarity[q.rarityType] : cards;
    // Stops at 2, so rarity 3 gives the cards icon here but the legendary icon for PlayWithRarity.
    case T::PlayWithOnly: return q.rarityType >= 0 && q.rarityType <= 2 ? rarity[q.rarityType] : cards;
    case T::CoopWaveMultiple: case T::SingleWaveReachedThirty: return coop;
    case T::DailyDealClaim: case T::FreeShopClaim: return shop;
    case T::UseEmoji: return "General_Quest_EmojiIcon_v5";
    case T::WinStreak: return "General_Quest_WinStreakIcon_v5";
    case T::PlayEvent: case T::EarnTrophy: return gameMode;
    case T::WatchAd: return "icon-watch-ad";
    case T::WinInSpecialChallenges: return "General_Quest_WinEventIcon_v5";
    case T::SpendManaInSingleMatch: return mana;
    case T::HaveManaOneBattle: case T::PowerUpUnits: case T::SummonUnit: return "";
    default: return cards;
  }
}

}  // namespace meta::progression
