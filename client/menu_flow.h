// MenuFlow: the phone client's main menu, from its data load to the
// after-match reload. It owns the main-menu load (the remote asset sets,
// the player's and the configuration's menu data, the tutorial match or
// the rejoin ahead of the menu) with its 250 s guard, the after-match
// reload, the menu timers (day end, daily quests, the light configuration
// refresh, the online notice), the battle buttons' switches, the menu
// tutorial's state and the user-name panel.
//
// It is also what the main menu's actions, its tutorial and the foundation
// ask of the flow controller: the accepted user name, the day-end refresh
// events, the tutorial's state and switches, the player's saves and the
// diagnostic upload. Main thread only; it lives inside the ConnectionManager
// that builds it, whose shared parts (funnel, scenes, loading screen, error
// popup, tracked tasks) it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/user/user_api_manager.h"
#include "core/event.h"
#include "core/services/client_flow.h"
#include "core/assets/addressable_handler.h"
#include "core/services/menu_actions.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "platform/task/task.h"

namespace core {
class MainMenuServices;
}

namespace client {

class ConnectionManager;
struct FlowContext;

// The next daily-quest boundary (02, 08, 14, 20 UTC, then 02 of the next
// day) as ms after the start of the UTC day, for a UTC hour.
int64_t NextQuestBoundaryOffsetMs(int utcHour);
// The day-end timer's next wait in seconds for a UTC hour and minute; 0: it
// does not re-arm (after 20:00).
int DayEndTimerWaitSeconds(int utcHour, int utcMinute);

class MenuFlow final : public core::MenuActionFlow,
                       public core::PlayerActionFlow,
                       public core::MenuTutorialFlow,
                       public core::ClientFlowServices {
 public:
  MenuFlow(ConnectionManager& flow, FlowContext& context) : flow_(flow), context_(context), contentPorts_(*this) {}
  ~MenuFlow();
  MenuFlow(const MenuFlow&) = delete;
  MenuFlow& operator=(const MenuFlow&) = delete;

  // ---- Main menu (scene 2) ----
  // Ends in one of three shapes: the menu (scene 2), the tutorial match
  // first (scene 5), or the rejoin of the match the login carried; in the
  // last two the menu comes with the reload after that match.
  platform::task::Task<bool> LoadMainMenuData(bool isLogin);
  // Starts a main-menu load that busy() sees.
  platform::task::Task<bool> StartMenuLoad(bool isLogin);
  bool SetTutorialMatchProcess();
  bool TutorialMatchExists() const;
  // The root object's tutorial switch (off without a root object).
  bool TutorialEnabled() const;
  // The menu and the root object take the tutorial state of the player.
  void SetTutorialProcess();
  void FirstLoadTimeout();
  bool firstLoadTimeoutActive() const { return firstLoadGuardActive_; }
  void KillFirstLoadTimeout();
  // The two remote asset sets of a menu load, tutorial set first; false when
  // the handler asks for a relog. Nothing runs without a configured delivery
  // system (no content server).
  platform::task::Task<bool> DownloadRemoteAssets(bool tutorialMatchExists);
  // A menu load or the after-match reload still runs.
  bool busy() const;
  bool loadingMenuAfterMatch = false, isLoginGameExist = false;
  int menuLoads = 0;          // main-menu loads that finished with true
  int configChecks = 0;       // light configuration refreshes started
  int64_t lastMenuLoadMs = 0; // how long the last one took

  // ---- Menu timers ----
  void TimeBasedSystemsCheck();
  void DayEndRefreshTimer();
  void DailyQuestRefreshTimer();
  void CancelTimeBasedSystemsCheck();
  platform::task::Task<void> CheckConfigDataWithoutChangingVersion();
  void StartSendUserOnlineInterval();
  void SendUserOnline();
  core::Event<> DayEndRefreshForQuest, DayEndRefreshForGameModeEvents, dayEndRefreshForDailies;
  bool isDayEndRefreshEventInvoked = false;
  int64_t cachedLastLogin = 0;

  // ---- The battle buttons' switches (the configuration's) ----
  void EnablePvpButton(bool on);
  void EnableCoopButton(bool on);
  void EnableFriendlyPvpButton(bool on);
  void EnableFriendlyCoopButton(bool on);
  void EnableRandomKravoButton(bool on);
  void EnableEventsKravoButton(bool on);
  // The friendly button and its two kinds as the switches leave them.
  void ApplyFriendlySwitches();
  bool pvpActiveConfig = false, coopActiveConfig = false, friendlyPvpActiveConfig = false,
       friendlyCoopActiveConfig = false, randomKravoActiveConfig = false, eventsKravoActiveConfig = false;

  // ---- Tutorial progress and user name ----
  void SetTutorialMatchEnd();
  // Opens the menu's user-name panel with the player's name; its confirm sends the name.
  void ActivateUserNameSettingProcess();
  void UsernameSetFail(const std::string& message);
  // `storedName`: the backend's stored form; none when nothing was sent.
  void UsernameSetSuccess(const std::optional<std::string>& storedName, const std::string& typed);
  // The player's tutorial state, read from the device's settings at start-up.
  bool tutorialFinished = false, userNameSet = false, firstTutorialMatchFinished = false;

  // ---- The menu's backend actions ----
  // The match is over: one reload of the menu however often it is called.
  void BattleCompleted() override;
  // The accepted name into User.UserName and onto the main menu.
  void SetUserNameAndUpdateUI(const std::string& userName) override;
  void CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel) override;
  void SetUserNameSet() override;
  void InvokeDayEndRefreshEvent() override;
  void InvokeDayEndQuestRefreshEvent() override;

  // ---- The main-menu tutorial ----
  bool IsUserNameSet() const override { return userNameSet; }
  bool IsTutorialFinished() const override { return tutorialFinished; }
  void SetTutorialFinished(bool finished) override;
  bool BeforeMaintenance() const override;
  bool ModeActive(std::string_view configSwitch) const override;
  void TutorialProgressLog(int32_t phase) override;
  void OpenUserNamePanel() override { ActivateUserNameSettingProcess(); }
  void SetIsTutorialGameplay(bool on) override;
  int32_t HighestTrophy() const override;
  int32_t TotalMatchCount() const override;

  // ---- The foundation ----
  // Through the gateway client, with the running match's id as game id.
  void EventLogDontCall(const core::EventLogRecord& record) override;
  void SaveAvatarIndex() override;
  void SaveDecks() override;
  bool FirstTutorialMatchFinished() const override { return firstTutorialMatchFinished; }
  core::Event<>& DayEndRefreshForDailies() override { return dayEndRefreshForDailies; }

 private:
  // What the remote asset download needs of the menu load: the backend's
  // "/file-sync" answer and the loading screen's texts.
  class ContentPorts final : public core::ContentDataSource, public core::LoadingScreenPort {
   public:
    explicit ContentPorts(MenuFlow& menu) : menu_(menu) {}
    platform::task::Task<std::optional<nlohmann::json>> GetContentData() override;
    void UpdateLoadingText(const std::string& text, bool progressDisplay) override;
    void UpdateLoadingProgressFromStart(float progress, const std::string& text) override;

   private:
    MenuFlow& menu_;
  };
  // The UTC clock a refresh timer works from, and the player's last login.
  struct RefreshClock {
    int64_t now = 0, startOfDay = 0, lastLogin = 0;
    int hour = 0, minute = 0;
  };
  // Cancels `timer`; on the main menu with a loaded player, the clock.
  std::optional<RefreshClock> RestartRefreshTimer(const char* timer);
  // A due refresh; false when a season pass that expired at the last login
  // sent the player to relog instead.
  bool RunDueRefresh(void (backend::user::UserAPIManager::*refresh)());
  bool SeasonPassExpiredAtLastLogin() const;
  void SetAfterLobbyAndUserData();
  // The bot decks' card indexes from their ids (a deck without five units is skipped).
  void SetBotDecks();
  // The arena list and the current and highest arena; on a login also the
  // trophy road's "PrevLastReachedTrophyMileStone".
  void SetArenas(bool isLogin);
  platform::task::Task<bool> LoadMainMenuAndShowIt(bool isLogin);
  platform::task::Task<void> UserGetAndLoadMainMenuAfterMatch();
  platform::task::Task<void> ConfirmUserName(std::string userName);
  // The menu with its friendly button shown, or null: with neither friendly
  // kind switched on the button is hidden and there is nothing more to set.
  core::MainMenuServices* FriendlyMenu() const;

  ConnectionManager& flow_;
  FlowContext& context_;
  ContentPorts contentPorts_;
  std::optional<platform::task::Task<void>> afterMatchTask_;
  std::optional<platform::task::Task<bool>> menuLoadTask_;
  bool firstLoadGuardActive_ = false;
};

}  // namespace client
