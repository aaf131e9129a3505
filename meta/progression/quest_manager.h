// The player's daily, free seasonal and premium seasonal quests on the
// client: the local tallies added to them between backend updates, the
// online-time report, claims through the backend, change events for open
// views and the quest icons. The backend owns quest progress: every reload of
// the player data replaces the lists (core::PlayerLists()).
//
// One per Runtime, living as long as the client; it provides the quest
// services of core/ and client/ while it lives. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/menu_actions.h"
#include "core/event.h"
#include "core/player_records.h"
#include "core/services/ads.h"
#include "core/services/economy_listeners.h"
#include "core/services/player_actions.h"
#include "core/services/progression.h"
#include "meta/economy/menu_economy.h"
#include "meta/progression/quest_records.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace platform {
class SettingsStore;
}
namespace platform::engine {
class Runtime;
}

namespace menu::progression {
class QuestParentPrefab;
}  // namespace menu::progression

namespace meta::progression {

using menu::progression::QuestParentPrefab;

// Silver and gold chest ids of the specific-chest quests.
inline constexpr const char* kSilverChestId = "qroTswstg3N9raIsUmru";
inline constexpr const char* kGoldChestId = "TNFw8UrxKBzGUsuwb3Le";

// "Daily Quest Refresh Check": the epoch ms of the quest screen's last
// opening, kept as decimal text (the store holds no 64-bit numbers). A value
// of another type or unreadable text reads as 0 with a log line.
void StoreQuestRefreshCheck(platform::SettingsStore& settings, int64_t epochMs);
int64_t ReadQuestRefreshCheck(const platform::SettingsStore& settings);

// The local tallies, each added to the quests of its kind by the progress pass.
struct QuestTallies {
  int32_t cardUpgradeCount = 0, dailyQuestCompleteCount = 0, OpenedChestCount = 0, EarnedExpCount = 0,
          EarnedGoldCount = 0, FifteenMinutesOnlineCount = 0, SilverChestCount = 0, GoldChestCount = 0,
          DailyDealClaimCount = 0, emojiUseCount = 0, ObtainCardCount = 0, WatchedAdCount = 0,
          freeItemClaimCount = 0, SpeedUpChestCount = 0, SpendGoldCount = 0, SpendGemCount = 0,
          CompleteKravoPassCount = 0;
};

// The three quest lists of the player data.
enum class QuestList { Daily, FreeSeasonal, Premium };

// A rendered row, filed by its quest's kind: the quest by list and position
// (the lists are replaced by every reload, so no pointer into them is kept)
// and the widget showing it.
struct QuestTypeListElement {
  QuestList list = QuestList::Daily;
  int32_t index = 0;
  QuestParentPrefab* questScript = nullptr;
};

class QuestManager final : public core::QuestServices,
                           public core::QuestTallyServices,
                           public core::QuestRefreshEvents,
                           public core::QuestAdRewards,
                           public core::QuestCompletionServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  QuestManager(platform::engine::Runtime& runtime, meta::economy::FlowSource flow);
  ~QuestManager() override;
  QuestManager(const QuestManager&) = delete;
  QuestManager& operator=(const QuestManager&) = delete;

  // The current Runtime's manager, null when none.
  static QuestManager* Instance();

  std::vector<core::QuestSO>& DailyQuests() const;
  std::vector<core::QuestSO>& FreeSeasonalQuests() const;
  std::vector<core::QuestSO>& PremiumSeasonalQuests() const;
  std::vector<core::QuestSO>& List(QuestList list) const;
  // The quest at that position, null outside the list.
  core::QuestSO* Find(QuestList list, int32_t index) const;

  // ---- core::QuestServices ----
  // After each menu data load: resolves the quests' unit and hero indexes and
  // starts the online-minute timer when it is not running.
  void Initialize() override;
  void AddEarnedExpCount(int32_t amount) override;
  void PassQuestData(bool isMatchEnd) override;
  void InvokeQuestChangeEvent(core::QuestTypes questTypes) override;
  // ---- core::QuestTallyServices ----
  void AddQuestTally(core::QuestTypes type, int64_t amount) override;
  // ---- core::QuestRefreshEvents ----
  void InvokeDailyRefreshUsedEvent() override { DailyRefreshUsed.Raise(); }
  // ---- core::QuestAdRewards ----
  void WatchAdQuestWatched() override;
  void ProgressCareerQuest(core::QuestTypes questType, int32_t amount) override;
  // ---- core::QuestCompletionServices (the backend confirmed the claim) ----
  void CompleteDailyQuest(int32_t questIndex) override;
  void CompleteSeasonalQuest(int32_t questIndex) override;
  void CompletePremiumQuest(int32_t questIndex) override;

  // Claims by the quest's index in its list. The daily quest shows completed
  // at once; a refused claim returns it to claimable. An index outside the
  // list claims nothing.
  platform::task::Task<void> AttemptDailyQuestComplete(int32_t questIndex);
  platform::task::Task<void> AttemptSeasonalQuestComplete(int32_t questIndex);
  platform::task::Task<void> AttemptCompletePremiumQuest(int32_t questIndex);

  void InvokeKravoPassBoughtEvent() { KravoPassBought.Raise(); }
  void InvokeLiveOpsEvent(bool open) {
    liveOpsOpen = liveOpsOpen || open;
    IsLiveOpsOpen.Raise();
  }
  // The themed event's quests are open (the quest screen shows their tab).
  bool liveOpsOpen = false;

  // The quest's icon: an asset key of the remote asset store (may be empty).
  std::string QuestDescriptionBuilder(const core::QuestSO& quest) const;
  // The three quest-count analytics events.
  void UpdateQuestInformation();
  void ClearQuestDictionaries();
  void ClearQuestManagerVariables();
  // Files a rendered row under its kind's list.
  void RegisterRow(QuestList list, const core::QuestSO& quest, QuestParentPrefab* row);

  QuestTallies tallies;
  int32_t unitCardUpgradeCount = 0, heroCardUpgradeCount = 0;
  int32_t OnlineMinuteCount = 0;
  bool isWatchAdQuestCompleted = false;
  int32_t trophyGain = 0, goldGain = 0, keyGain = 0;
  bool countQuest = true;
  std::vector<QuestProgressElement> DailyQuestAmounts, SeasonalQuestAmounts, PremiumQuestAmounts;

  // Screen counters, counted up by the rows while the quest screen renders.
  int32_t unclaimedQuestCount = 0, dailyReadyToTurnInCount = 0, seasonalReadyToTurnInCount = 0,
          activeDailyQuestAmount = 0, activeQuestAmount = 0, activeSeasonalQuests = 0;

  // Row lists by kind (seasonal, daily) and the kinds with one list.
  std::vector<QuestTypeListElement> gainExpQuests, dailyGainExpQuests, gainGoldQuests, dailyGainGoldQuests,
      chestQuests, dailyChestQuests, dailyDealClaimQuests, dailyDailyDealClaimQuests, seasonalObtainCardQuests,
      dailyObtainCardQuests, speedUpChestQuests, dailySpeedUpChestQuests, spendGoldQuests, dailySpendGoldQuests,
      completeQuestQuests, onlineMinuteQuests, WatchAdQuests, FreeItemQuests, spendGemQuests, dailyCompleteKravoPass,
      premiumQuests;

  // Boss icon keys in boss-kind order.
  std::vector<std::string> bossQuestIcons;

  core::Event<core::QuestTypes> QuestsUpdated;
  core::Event<> DailyRefreshUsed, KravoPassBought, IsLiveOpsOpen;

  bool onlineTimerRunning() const { return timerHook_ >= 0; }
  // A daily claim is sent and the backend has not answered it yet.
  bool dailyClaimPending() const { return !pendingDaily_.empty(); }

 private:
  void ApplyTally(core::QuestSO& quest) const;
  void ResetQuestValues();
  void OnlineTick();
  void StopTimer();
  platform::task::Task<void> Claim(std::string list, bool premium, int32_t questIndex, std::vector<core::QuestSO>& quests);

  platform::engine::Runtime& runtime_;
  meta::economy::FlowSource flow_;
  std::shared_ptr<QuestManager> self_;
  int timerHook_ = -1;
  double nextTick_ = 0;
  int32_t reportedQuarters_ = 0;
  // Daily claims sent and not yet confirmed, by index.
  std::vector<int32_t> pendingDaily_;
};

}  // namespace meta::progression
