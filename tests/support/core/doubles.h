// Recording test doubles of the services the foundation uses from the other
// subsystems. Each records its calls in order (`calls`, one line per call)
// and answers from plain public fields. Provide them to a Runtime with
// Service<I>::Provide(runtime, shared_ptr) or bind them to the menu hub.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/services/analytics.h"
#include "core/services/backend_http.h"
#include "core/services/client_flow.h"
#include "core/services/content.h"
#include "core/services/host_and_social.h"
#include "core/services/liveops.h"
#include "core/services/login_rewards.h"
#include "core/services/menu_shell.h"
#include "core/services/progression.h"
#include "platform/engine/behaviour.h"

namespace core::testing {

// Gives a double its ordered list of calls. A double that implements several interfaces inherits
// it once, so the order of calls across those interfaces can be checked too.
struct CallLog {
  std::vector<std::string> calls;
  void Record(std::string call) { calls.push_back(std::move(call)); }
  // Counts the lines that begin with `prefix`, so a bare method name finds its calls whatever
  // argument follows it.
  size_t Count(const std::string& prefix) const;
};

// Sender whose verdict the test chooses. With `accept` false the record is still logged and kept;
// only the task's result changes.
struct RecordingBackendEventLogSender : BackendEventLogSender, CallLog {
  std::vector<EventLogRecord> sent;
  bool accept = true;
  platform::task::Task<bool> SendEventLog(EventLogRecord record) override;
};

// Event logs are kept whole as well as logged by module, while the two save calls leave just their
// line. Reading the tutorial flag or the day-end event is not logged.
struct RecordingClientFlow : ClientFlowServices, CallLog {
  std::vector<EventLogRecord> eventLogs;
  bool firstTutorialMatchFinished = false;
  // Handed out by reference, so a test that raises this event reaches the handlers added through
  // DayEndRefreshForDailies.
  Event<> dayEnd;
  void EventLogDontCall(const EventLogRecord& record) override;
  void SaveAvatarIndex() override { Record("SaveAvatarIndex"); }
  void SaveDecks() override { Record("SaveDecks"); }
  bool FirstTutorialMatchFinished() const override { return firstTutorialMatchFinished; }
  Event<>& DayEndRefreshForDailies() override { return dayEnd; }
};

// Answers from its fields and records nothing. By default it is a client in the production
// environment with no match running. The mode flags are independent: setting `tutorial` does not
// set `bot`, so a test sets each one its case needs.
struct FakeAppRole : AppRoleServices {
  bool isServerClient = false;
  KZEnvironment environment = KZEnvironment::PRODUCTION;
  std::string matchID;
  bool coop = false, tutorial = false, bot = false, friendly = false;
  std::string gameModeId;
  bool IsServerClient() const override { return isServerClient; }
  KZEnvironment ServerEnvironment() const override { return environment; }
  std::string MatchID() const override { return matchID; }
  bool IsCoOpGamePlay() const override { return coop; }
  bool IsTutorialGameplay() const override { return tutorial; }
  bool IsBotGamePlay() const override { return bot; }
  bool IsFriendlyGamePlay() const override { return friendly; }
  std::string GameModeId() const override { return gameModeId; }
};

// Both ways of sending an event log fill the same `eventLogs` list, in call order; the text line
// in `calls` tells which of the two was used.
struct RecordingServerBackendClient : ServerBackendClient, CallLog {
  std::vector<EventLogRecord> eventLogs;
  void EventLogDontCall(const EventLogRecord& record) override;
  platform::task::Task<void> EventLogDontCallAsync(EventLogRecord record) override;
};

// Content hub: unit and hero ids are "u<index>" / "h<index>".
struct FakeContent : ContentServices {
  std::vector<UserLevelReward> experienceRewards;
  std::map<int32_t, TrophyLevel> trophyLevels;
  std::map<std::string, int32_t> rarityLevels;  // id -> level offset
  LocalizationMainSO localization;
  std::string GetUnitID(int32_t unitIndex) const override;
  std::string GetHeroID(int32_t heroIndex) const override;
  // Gives -1 for an id that is not 'u' followed by digits. The number comes from the id's text
  // alone, so "u7" gives 7 whether or not the test listed that unit anywhere.
  int32_t GetUnitIndex(const std::string& id) const override;
  int32_t GetHeroIndex(const std::string& id) const override;
  int32_t GetUnitRarityLevel(const std::string& id) const override;
  int32_t GetHeroRarityLevel(const std::string& id) const override;
  // This and TrophyLevels return the fields themselves, so what the code under test changes there
  // stays changed for the rest of the test.
  std::vector<UserLevelReward>& ExperienceRewards() override { return experienceRewards; }
  std::map<int32_t, TrophyLevel>& TrophyLevels() override { return trophyLevels; }
  const LocalizationMainSO& GetLocalizationMainSO() const override { return localization; }
};

struct RecordingShop : ShopServices, CallLog {
  void DeactivateSeasonPassButton() override { Record("DeactivateSeasonPassButton"); }
};

// The two lists are independent and filled by the test. InitializePromotionData logs a count but
// adds nothing to them, so a test that expects ids after it must set them itself.
struct FakePromotions : PromotionServices, CallLog {
  std::vector<std::string> ids;
  std::vector<std::string> savedToPrefs;
  void InitializePromotionData(const nlohmann::json& availablePromotions) override;
  std::vector<std::string> PromotionIds() const override { return ids; }
  bool CheckIfPromotionSavedToPrefs(const std::string& promotionID) const override;
};

// The card data passed in is dropped: the log shows which initializations ran and in what order,
// not what they were given.
struct RecordingCardCollection : CardCollectionServices, CallLog {
  void UpdateCardPiecesAndRank() override { Record("UpdateCardPiecesAndRank"); }
  void InitializeUnlockedUnitCardInfo(const nlohmann::json&, const nlohmann::json&, const nlohmann::json&,
                                      const nlohmann::json&) override { Record("InitializeUnlockedUnitCardInfo"); }
  void InitializeUnlockedHeroCardInfo(const nlohmann::json&, const nlohmann::json&, const nlohmann::json&,
                                      const nlohmann::json&) override { Record("InitializeUnlockedHeroCardInfo"); }
  void EvaluateCareerCardQuest() override { Record("EvaluateCareerCardQuest"); }
};

struct RecordingQuests : QuestServices, CallLog {
  int32_t EarnedExpCount = 0;
  void Initialize() override { Record("Quest.Initialize"); }
  // Keeps a running sum as well as the single amounts: adding 5 and then 10 leaves EarnedExpCount
  // at 15 with two lines in the log. Nothing here resets the sum.
  void AddEarnedExpCount(int32_t amount) override { EarnedExpCount += amount; Record("AddEarnedExpCount " + std::to_string(amount)); }
  void PassQuestData(bool isMatchEnd) override { Record(std::string("PassQuestData ") + (isMatchEnd ? "true" : "false")); }
  void InvokeQuestChangeEvent(QuestTypes questTypes) override { Record("InvokeQuestChangeEvent " + EnumToText(questTypes)); }
};

// One object stands in for four services. Using the same instance for all of them puts their
// initializations in one log, where their order can be compared.
struct RecordingMenuFeatures : BeginnerQuestServices, NewsServices, MailServices, KnowledgeServices, CallLog {
  // The feature's name is part of the line because Initialize alone would not tell whose it is;
  // RecordingQuests writes "Quest.Initialize" in the same way.
  void Initialize() override { Record("BeginnerQuest.Initialize"); }
  void InitializeNewsData(const std::vector<std::string>&, int64_t, bool) override { Record("InitializeNewsData"); }
  void InitializeMailData(const nlohmann::json&, bool) override { Record("InitializeMailData"); }
  void InitializeKnowledgePanel(const std::vector<std::string>&) override { Record("InitializeKnowledgePanel"); }
};

struct RecordingSeasonPass : SeasonPassServices, CallLog {
  int32_t tokens = 0;
  // Replaces the amount rather than adding to it: 5 and then 3 leaves 3.
  void SetToken(int32_t amount) override { tokens = amount; Record("SetToken " + std::to_string(amount)); }
  void SetUserIsPremium(bool isPremium) override { Record(std::string("SetUserIsPremium ") + (isPremium ? "true" : "false")); }
  // Logs the tokens it is given but leaves the `tokens` field alone, so that field shows what
  // SetToken last set. The two reward lists are dropped.
  void InitializeSeasonPassData(int32_t tokens_, const std::vector<bool>&, const std::vector<bool>&) override {
    Record("InitializeSeasonPassData " + std::to_string(tokens_));
  }
};

struct RecordingMenuShell : MainMenuShellServices, CallLog {
  int32_t shopRedNotifCount = 0;
  // Starts at -1 so that a badge set to 0 can be told from one that was never set.
  int32_t badge = -1;
  // The caller changes the count through this reference without a line in the log, so a test
  // checks the field itself.
  int32_t& ShopRedNotifCount() override { return shopRedNotifCount; }
  void ToggleShopButtonNotif(bool active) override { Record(std::string("ToggleShopButtonNotif ") + (active ? "on" : "off")); }
  void ActivateShopBadgeToolTip(bool isActive) override { Record(std::string("ActivateShopBadgeToolTip ") + (isActive ? "on" : "off")); }
  void SetShopRedBadge(int32_t count) override { badge = count; Record("SetShopRedBadge " + std::to_string(count)); }
  // An empty reference, as this double has no popup object to give.
  platform::engine::Ref<platform::engine::Behaviour> adNotLoadedPopup() const override { return {}; }
};

// The three login-reward features as one component (a child of EventManager).
class RecordingLoginRewards : public platform::engine::Behaviour,
                              public SevenDayLoginRefresh,
                              public DailyLoginRefresh,
                              public ZeroToHeroRefresh,
                              public CallLog {
 public:
  // None of the three lines written here is a prefix of another, so Count tells the refreshes
  // apart.
  void HandleSevenDayLoginRefresh() override { Record("SevenDay"); }
  void HandleDailyLoginRefresh() override { Record("Daily"); }
  void HandleZeroToHeroRefresh() override { Record("ZeroToHero"); }
};

// Keeps event names in the call log and names with their custom properties in `events`, both in
// call order.
struct RecordingAnalytics : AnalyticsServices, CallLog {
  struct LoggedEvent {
    std::string name;
    nlohmann::json properties;
  };
  std::vector<LoggedEvent> events;
  // Changes only when the test sets it; a page passed to LogEvent does not alter it.
  std::string currentPage = "MainMenu";
  void LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                const nlohmann::json& customProperties, const std::optional<std::string>& result,
                const std::optional<std::map<std::string, std::string>>& stringProperties) override;
  std::string GetCurrentPageString() const override { return currentPage; }
};

// Notes that a popup was set but does not keep the reference, so the popup itself cannot be
// checked here.
struct RecordingAds : AdsServices, CallLog {
  void SetAdNotLoadedPopup(platform::engine::Ref<platform::engine::Behaviour>) override { Record("SetAdNotLoadedPopup"); }
};

}  // namespace core::testing
