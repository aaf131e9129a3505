// The main menu's load and refreshes: the main-menu data load with its
// 250 s guard, the remote asset sets, the after-match reload and the menu
// timers (day end, daily quests, the light configuration refresh, the
// online notice).
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "backend/lobby/arena_manager.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "client/menu_flow.h"
#include "core/client_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/services/host_and_social.h"
#include "core/services/liveops.h"
#include "core/services/main_menu.h"
#include "core/services/progression.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

// These names are the keys by which a timer is armed and cancelled, so both sides must use the
// same constant or a cancel misses its timer.
constexpr const char* kDayEndTimer = "DayEndRefreshTimer";
constexpr const char* kQuestTimer = "DailyQuestRefreshTimer";
constexpr const char* kConfigCheck = "CheckConfigDataWithoutChangingVersion";
constexpr const char* kOnline = "SendUserOnline";
constexpr int64_t kHourMs = 3'600'000, kDayMs = 86'400'000;
constexpr double kFirstLoadTimeoutSeconds = 250;

// The log texts use capitalised words, while fmt would print a bool as "true" or "false".
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// A boundary hour already belongs to the next interval: hour 8 gives 14:00. Hours 20 to 23 give 26
// h, which is 02:00 of the following day, so that subtracting six hours still yields the previous
// boundary, 20:00.
int64_t NextQuestBoundaryOffsetMs(int utcHour) {
  if (utcHour < 2) return 2 * kHourMs;
  if (utcHour < 8) return 8 * kHourMs;
  if (utcHour < 14) return 14 * kHourMs;
  if (utcHour < 20) return 20 * kHourMs;
  return 26 * kHourMs;
}

// The wait shrinks as 20:00 comes near. At 18:59 it is 3600 s, which leads to 19:59; from 19:00 to
// 19:57 it is 60 s; at 19:58 and 19:59 it is 1 s. Hour 20 still follows the minute rule, and 21
// onwards gives 0.
int DayEndTimerWaitSeconds(int utcHour, int utcMinute) {
  if (utcHour > 20) return 0;
  if (20 - utcHour >= 2) return 3600;
  if (59 - utcMinute >= 2) return 60;
  return 1;
}

MenuFlow::~MenuFlow() {
  // The asset handler outlives the controller: it must not call back into it.
  if (platform::engine::Runtime::Current() == &context_.runtime) {
    // Each pointer is cleared only while it still refers to this object's ports, so that a
    // registration made by someone else in the meantime survives.
    auto& assets = core::AddressableHandler::S();
    if (assets.contentData == &contentPorts_) assets.contentData = nullptr;
    if (assets.loadingScreen == &contentPorts_) assets.loadingScreen = nullptr;
  }
}

bool MenuFlow::busy() const {
  // The after-match task is checked as well because it spends time on login and lobby data before
  // any menu load exists. Finished tasks stay in their members, so completion counts, not
  // presence.
  if (afterMatchTask_ && !afterMatchTask_->IsCompleted()) return true;
  return menuLoadTask_ && !menuLoadTask_->IsCompleted();
}

Task<bool> MenuFlow::StartMenuLoad(bool isLogin) {
  // Kept in the member as well as returned, because busy() knows a load only through it. A direct
  // call to LoadMainMenuData would go unnoticed there.
  menuLoadTask_ = LoadMainMenuData(isLogin);
  return *menuLoadTask_;
}

// ---- The 250 s guard ----

void MenuFlow::FirstLoadTimeout() {
  // This reports the timeout but does not cancel the load coroutine. If that load still reaches
  // the menu, LoadMainMenuAndShowIt closes the error popup again.
  firstLoadGuardActive_ = false;
  flow_.Funnel(33);
  core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "FirstLoadTimeout, user timed out on login after 250");
  flow_.errorHandler_.OpenErrorPopUp(core::ErrorTypes::ConnectionError,
                                     [this] { flow_.recoveryFlow_.OnReconnectButtonPressed(); });
}

void MenuFlow::KillFirstLoadTimeout() {
  // The flag is cleared along with the timer because the timer's callback tests it before acting.
  firstLoadGuardActive_ = false;
  context_.timers->CancelInvoke("FirstLoadTimeout");
}

// ---- Remote asset sets ----

Task<std::optional<nlohmann::json>> MenuFlow::ContentPorts::GetContentData() {
  // The menu may be destroyed while the request runs, so the liveness token is held in the frame
  // and tested without going through menu_.
  std::weak_ptr<bool> alive = menu_.context_.alive;
  auto call = menu_.context_.actions.GetContentData();
  auto answer = co_await call;
  if (alive.expired()) co_return std::nullopt;
  co_return answer;
}

void MenuFlow::ContentPorts::UpdateLoadingText(const std::string& text, bool) {
  menu_.flow_.loadingStatus = text;
}

void MenuFlow::ContentPorts::UpdateLoadingProgressFromStart(float progress, const std::string& text) {
  // The cast drops the fraction: 42.9 is shown as 42.
  menu_.flow_.UpdateLoadingProgressFromStart(static_cast<int>(progress), text);
}

Task<bool> MenuFlow::DownloadRemoteAssets(bool tutorialMatchExists) {
  using core::AddressableHandler;
  if (!AddressableHandler::S().delivery) co_return true;
  std::weak_ptr<bool> alive = context_.alive;
  // The signed query comes from this player's backend session.
  AddressableHandler::S().contentData = &contentPorts_;
  // Both ports are registered before the first download starts, since the handler calls back into
  // them while it runs. The destructor withdraws them.
  AddressableHandler::S().loadingScreen = &contentPorts_;
  {
    auto tutorialSet = AddressableHandler::TutorialMatchTextureDownloadTask();
    co_await tutorialSet;
  }
  if (alive.expired()) co_return false;
  if (tutorialMatchExists) {
    if (AddressableHandler::S().relogUser) co_return false;
    // The full set loads in the background during the tutorial match.
    (void)AddressableHandler::TextureDownloadTask(true);
    // True speaks for the tutorial set only; the result of the background download is not seen by
    // this load.
    co_return true;
  }
  {
    auto fullSet = AddressableHandler::TextureDownloadTask(false);
    co_await fullSet;
  }
  if (alive.expired()) co_return false;
  co_return !AddressableHandler::S().relogUser;
}

// ---- Main-menu data load ----

Task<bool> MenuFlow::LoadMainMenuData(bool isLogin) {
  // Every wait below can outlast the controller, so this token is tested before members are used
  // again, and a vanished controller ends the load with false.
  std::weak_ptr<bool> alive = context_.alive;
  // Leftovers of the previous match go first; until the id is cleared, EventLogDontCall could
  // still file reports under the old match.
  flow_.matchFlow().loadingMatchScene = false;
  auto* root = core::ClientManager::Instance();
  if (root) root->matchID.clear();
  if (context_.options.battery) {
    const auto [level, status] = context_.options.battery();
    // A negative level means there is no reading. The bound itself counts as low: 0.5 is logged as
    // information, 0.2 as a warning.
    if (level < 0) {
      core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BatteryStatus",
                                    "Battery Status: " + status + "Battery Level not available.");
    } else if (level > 0.2f) {
      core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BatteryStatusWithLevel",
                                    fmt::format("Battery Status: {}Battery Level: {}", status, level));
    } else {
      core::KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::Warning, "BatteryStatusLowLevel",
                                    fmt::format("Battery Status: {}Battery Level: {}", status, level));
    }
  }
  flow_.Funnel(32);
  flow_.ActivateMenuLatencyCounter(true);
  int64_t start = context_.EpochMilliseconds();
  // A guard left over from an earlier load is removed before the new one is armed, so one load
  // cannot be reported with another's time. A failed download kills the new guard below; after a
  // match, UserGetAndLoadMainMenuAfterMatch does so for the other failures.
  KillFirstLoadTimeout();
  firstLoadGuardActive_ = true;
  context_.timers->Invoke("FirstLoadTimeout", static_cast<float>(kFirstLoadTimeoutSeconds), [this] {
    if (firstLoadGuardActive_) FirstLoadTimeout();
  });
  if (isLogin) {
    StartSendUserOnlineInterval();
    // The conditions stop at the first false, so the check is called only when it is configured
    // and the login carried a match; it dereferences that match data.
    isLoginGameExist = context_.options.checkOngoingMatchOnStart && flow_.matchFlow().reconnectionMatchData &&
                       context_.options.checkOngoingMatchOnStart(*flow_.matchFlow().reconnectionMatchData);
    // Dropped only after the check has read it, so a later load does not consider the same match
    // again.
    flow_.matchFlow().reconnectionMatchData.reset();
  } else {
    isLoginGameExist = false;
  }
  // After a match the registration starts here; the sign-in's starts once
  // its menu has shown, so that its funnel steps (50 on) follow the menu's.
  if (auto* analytics = isLogin ? nullptr : core::Service<core::AnalyticsClient>::Get(context_.runtime))
    analytics->TrySendOrvaneUserData();
  // Decided before the download, because the answer chooses which asset sets to wait for, and kept
  // constant for the branches further down.
  const bool tutorialMatchExists = SetTutorialMatchProcess();
  const bool dontLoadMenu = tutorialMatchExists || isLoginGameExist;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BeforeSetAfterLobbyAndUserData",
                                fmt::format("BeforeSetAfterData data ready in {} --- isLogin: {}",
                                            context_.EpochMilliseconds() - start, TrueFalse(isLogin)));
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BeforeTextureDownloadCheck", "");
  flow_.UpdateLoadingProgressFromStart(71, "Checking for updates...");
  {
    auto download = DownloadRemoteAssets(tutorialMatchExists);
    const bool downloaded = co_await download;
    // Liveness comes first: stopping the guard touches members and is possible only while the
    // controller exists.
    if (alive.expired() || !downloaded) {
      if (!alive.expired()) KillFirstLoadTimeout();
      co_return false;
    }
  }
  // This stretch has no waits, so an exception from the player, deck or arena preparation ends
  // here as a logged failure and a false result instead of leaving the coroutine.
  try {
    SetAfterLobbyAndUserData();
    SetArenas(isLogin);
    if (isLogin) flow_.UpdateLoadingProgressFromStart(86, "flow_.Loading...");
    else flow_.FpsEvent(false);
    flow_.Funnel(36);
    auto& loading = flow_.Loading();
    loading.ResetLoadingBackground();
    loading.EnableLogo(true);
    loading.EnableLoadingCanvas(true);
    flow_.UpdateLoadingProgressFromStart(100, "flow_.Loading...");
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                  fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin), e.what()));
    co_return false;
  }
  if (dontLoadMenu) {
    // The splash closes without the menu; the loading canvas stays for the match.
    context_.runtime.tweens().KillAll();
    if (isLogin && !flow_.appOpenSend) flow_.FirstMainMenuLoadEvent();
    if (auto* ads = core::Service<core::RewardedAds>::Get(context_.runtime)) ads->RequestAds();
    if (isLoginGameExist) flow_.Loading().OpenReconnectionAndInfoPanel(InfoState::Reconnect);
  }
  // Released before a match scene is loaded, because BattleCompleted ignores calls while it is
  // set, and the match started below needs its own reload when it ends.
  loadingMenuAfterMatch = false;
  // Both run when both apply: the tutorial match first, then the rejoin.
  if (tutorialMatchExists) {
    flow_.Funnel(46);
    // The error text is carried out of the handler so that liveness is tested first; if the
    // controller is gone, the load ends without a log entry.
    std::string failure;
    try {
      auto load = flow_.matchFlow().LoadTutorialMatchScene();
      co_await load;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (alive.expired()) co_return false;
    if (!failure.empty()) {
      core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                    fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin),
                                                failure));
      co_return false;
    }
    flow_.Funnel(47);
    flow_.AFTutorialStartEvent();
  }
  if (isLoginGameExist) {
    // Cleared before the wait so the rejoin is taken once. The choice to skip the menu does not
    // change with it, as dontLoadMenu already holds the answer.
    isLoginGameExist = false;
    flow_.Funnel(44);
    try {
      auto load = flow_.matchFlow().LoadMatchScene(true, false, -1);
      co_await load;
    } catch (const std::exception& e) {
      core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                    fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin),
                                                e.what()));
      co_return false;
    }
    if (alive.expired()) co_return false;
    flow_.Funnel(45);
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenuData/SetAfterData",
                                fmt::format("SetAfterData data ready in {} --- isLogin: {}",
                                            context_.EpochMilliseconds() - start, TrueFalse(isLogin)));
  flow_.Funnel(34);
  flow_.Funnel(35);
  // The clock restarts, so lastMenuLoadMs covers the menu part alone. With data ready after 4000
  // ms and the menu shown at 5500 ms, the log above says 4000 and the member gets 1500.
  start = context_.EpochMilliseconds();
  if (!dontLoadMenu) {
    auto menu = LoadMainMenuAndShowIt(isLogin);
    const bool shown = co_await menu;
    if (alive.expired()) co_return false;
    if (!shown) {
      core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/LoadMainMenu",
                                    fmt::format("LoadMainMenu Error, isLogin: {} the menu scene did not load",
                                                TrueFalse(isLogin)));
      co_return false;
    }
  }
  // The guard stays armed until the menu, or the match loaded in its place, has arrived; an
  // earlier stop would leave a hanging scene load unreported.
  KillFirstLoadTimeout();
  lastMenuLoadMs = context_.EpochMilliseconds() - start;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenuData/LoadMainMenu",
                                fmt::format("Scene Loaded in {}", lastMenuLoadMs));
  flow_.Funnel(43);
  // The refresh timers belong to the menu: RestartRefreshTimer gives up in any other scene, so
  // starting them on the way into a match would have no effect.
  if (!dontLoadMenu && !flow_.recoveryFlow_.isForegroundAfterSleep) TimeBasedSystemsCheck();
  flow_.AdjustTrophyThreeHundredEvent();
  flow_.AdjustTrophyThousandEvent();
  // Loads that ended in a tutorial match or a rejoin count too, as they also return true.
  ++menuLoads;
  co_return true;
}

// Runs to its end without suspending, inside the try block of LoadMainMenuData, so an exception
// here fails the load. Missing services are tolerated: without a card collection or a quest
// service the other steps still run.
void MenuFlow::SetAfterLobbyAndUserData() {
  auto& tables = context_.lobby.tables;
  // Chest odds: an id without a chest is skipped, so that one bad entry does
  // not fail every load of the same cached configuration.
  for (const auto& id : core::lobby::ApplyChestCardProbabilities(tables))
    platform::log::Warn("chest card odds for \"{}\", which is not a chest; skipped", id);
  context_.resources.WriteEmojiData();
  auto* cards = core::Service<core::CardCollectionServices>::Get(context_.runtime);
  if (cards) cards->UpdateCardPiecesAndRank();
  else platform::log::Warn("menu load: no card collection, the card records keep their values");
  if (auto* user = core::User::Instance()) {
    // Finished at once: the steps have nothing to wait for.
    std::vector<Task<void>> steps;
    steps.push_back(user->CalculateExperience());
    steps.push_back(user->GenerateDeckData());
    steps.push_back(user->SetTrophyClaimStatus());
    steps.push_back(user->SetUserExperienceRequirements());
    // Nothing awaits these tasks, so an unfinished one would leave the player's model half
    // prepared for the code that follows. Throwing turns that into a failed, logged load.
    for (auto& step : steps)
      if (!step.IsCompleted()) throw std::logic_error("a menu-load step of the player model did not finish at once");
  }
  SetBotDecks();
  if (auto* quests = core::Service<core::QuestServices>::Get(context_.runtime)) quests->Initialize();
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SetAfterLobbyAndUserData",
                                fmt::format("emoji {}, cards {}, player steps 4, bot decks {}", context_.resources.Emojis.size(),
                                            cards ? "updated" : "skipped", tables.BotDecks.size()));
}

void MenuFlow::SetBotDecks() {
  auto& tables = context_.lobby.tables;
  // The card indexes from the ids; a deck without all five units is skipped.
  for (auto* decks : {&tables.BotDecks, &tables.GameModeBotDecks}) {
    for (auto& deck : *decks) {
      // The lists may hold empty entries, which are passed over without a warning.
      if (!deck) continue;
      const auto missing = std::count_if(deck->units.begin(), deck->units.end(),
                                         [](const auto& unit) { return unit.id.empty(); });
      if (missing > 0) {
        // The subtraction relies on five unit slots per deck: with two empty ids the text says 3
        // units.
        platform::log::Warn("bot deck \"{}\" has {} units, not five; skipped", deck->name, 5 - missing);
        continue;
      }
      deck->hero.index = context_.resources.GetHeroIndex(deck->hero.id);
      // An unknown hero or unit is reported but does not remove the deck; the negative index stays
      // in it, so code that reads the decks can meet one.
      if (deck->hero.index < 0) platform::log::Warn("bot deck \"{}\" names the unknown hero \"{}\"", deck->name, deck->hero.id);
      for (auto& unit : deck->units) {
        unit.index = context_.resources.GetUnitIndex(unit.id);
        if (unit.index < 0) platform::log::Warn("bot deck \"{}\" names the unknown unit \"{}\"", deck->name, unit.id);
      }
    }
  }
}

void MenuFlow::SetArenas(bool isLogin) {
  auto& arenas = backend::lobby::ArenaManager::Of(context_.runtime);
  arenas.InitializeArenaMileStoneData(context_.resources);
  auto* user = core::User::Instance();
  // Without a user both values are 0, so the current and highest arena are still set.
  const int32_t trophy = user ? user->Trophy : 0, highest = user ? user->HighestTrophy : 0;
  arenas.SetCurrentArena(trophy);
  arenas.SetCurrentHighestArena(highest);
  if (isLogin) {
    // No arena holds the trophies (above the last threshold): the largest
    // bound, never the look-up's minimum, so the trophy road's new-arena
    // sequence does not replay at every arrival.
    const int32_t bound = arenas.GetCurrentArenaMaxTrophy(highest);
    // An ordinary bound is stored as it is, for example 400; the minimum, meaning no arena was
    // found, becomes 2147483647. Loads after a match skip this block and leave the earlier value
    // in the settings.
    context_.runtime.settings().SetInt("PrevLastReachedTrophyMileStone",
                               bound == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : bound);
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SetArenas",
                                fmt::format("arenas {}, current {}, highest {}, league index {}",
                                            arenas.ArenaMilestone.size(), arenas.currentArena,
                                            arenas.currentHighestArena, context_.resources.LeagueArenaIndex));
}

Task<bool> MenuFlow::LoadMainMenuAndShowIt(bool isLogin) {
  std::weak_ptr<bool> alive = context_.alive;
  auto& scenes = context_.runtime.scenes();
  // The count must exceed the scene's index: for scene 2 at least three scenes are needed. In a
  // build without it, the load is skipped and the rest runs with whatever menu exists, possibly
  // none.
  if (scenes.sceneCountInBuildSettings() > kMainMenuScene) {
    flow_.Funnel(38);
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/BeforeLoadMenuScene");
    auto load = scenes.LoadSceneAsync(kMainMenuScene);
    if (!load) co_return false;
    co_await AwaitSceneLoad(load);
    if (alive.expired()) co_return false;
  }
  flow_.Funnel(39);
  // Stopped after the scene change but before the menu is initialised, so that tweens from the old
  // scene end and those the menu starts itself survive.
  context_.runtime.tweens().KillAll();
  // The themed event's scene over the menu, not awaited.
  if (auto* themed = core::Service<core::ThematicEventScene>::Get(context_.runtime); themed && themed->IsLiveOpsActive()) {
    // A failure here costs only the themed scene; the menu opens regardless.
    if (!themed->LoadAdditively()) platform::log::Warn("menu load: the themed event's scene could not be loaded");
  }
  auto* menu = flow_.Menu();
  if (menu) {
    menu->Initialize();
    if (auto* user = core::User::Instance()) menu->SetUserName(user->UserName);
    // The switches as the configuration and a maintenance warning leave them.
    flow_.recoveryFlow_.SetBeforeMaintenance(flow_.recoveryFlow_.BeforeMaintenance, true);
  }
  flow_.Funnel(40);
  // Placed after Initialize and before the canvas is activated, so the menu already knows its
  // tutorial state when it appears.
  SetTutorialProcess();
  flow_.Funnel(42);
  std::string lastGameModeMatch;
  if (auto* root = core::ClientManager::Instance(); root && !root->gameModeId.empty()) {
    // Taken and cleared in one step, with the stored copy emptied as well: the canvas is told
    // about the last game-mode match once, and the next load passes an empty id.
    lastGameModeMatch = std::exchange(root->gameModeId, std::string());
    context_.runtime.settings().SetString("gameModeID", "");
  }
  flow_.errorHandler_.CloseErrorPopUp();
  if (menu) {
    menu->ActivateMainMenuCanvas(lastGameModeMatch);
    if (flow_.recoveryFlow_.BeforeMaintenance) flow_.recoveryFlow_.ChangeMaintenanceTextInMenu();
  }
  // The splash closes.
  if (isLogin) {
    if (!flow_.appOpenSend) flow_.FirstMainMenuLoadEvent();
  } else if (context_.options.frameRateSampler) {
    context_.options.frameRateSampler(true);
  }
  // Hidden last. There is no wait between the scene's arrival and this line, so the player does
  // not see a menu that is only partly set up.
  flow_.Loading().EnableLoadingCanvas(false);
  co_return true;
}

// ---- After-match reload ----

void MenuFlow::BattleCompleted() {
  // The flag stays set until LoadMainMenuData has prepared its data, so repeated reports of the
  // same match end neither restart the reload nor replace the running task.
  if (loadingMenuAfterMatch) return;
  loadingMenuAfterMatch = true;
  flow_.Funnel(61);
  flow_.Loading().EnableLoadingCanvas(true);
  flow_.Loading().EnableLogo(true);
  // The reload and the menu run at normal speed whatever time scale the match left behind.
  context_.runtime.time().SetTimeScale(1);
  context_.runtime.tweens().KillAll();
  afterMatchTask_ = UserGetAndLoadMainMenuAfterMatch();
}

Task<void> MenuFlow::UserGetAndLoadMainMenuAfterMatch() {
  std::weak_ptr<bool> alive = context_.alive;
  // Errors left from the match are cleared first, so that they do not stand in the way of
  // reporting one from this reload.
  flow_.errorHandler_.Clear();
  flow_.errorHandler_.isErrorProcessOngoing = false;
  flow_.Funnel(62);
  const int64_t start = context_.EpochMilliseconds();
  platform::log::Info("Getting Lobby & User Data from Server!");
  // All three tasks are started before the first is awaited, so they overlap: 800, 500 and 1200 ms
  // take about 1200 ms together, not 2500.
  auto login = context_.user.UserLogin(false);
  auto lobby = flow_.signInFlow_.GetAllLobbyData();
  auto loading = flow_.LoadLoadingSceneAsync();
  const nlohmann::json loggedIn = co_await login;
  const bool lobbyApplied = co_await lobby;
  const bool loaded = co_await loading;
  // One check after the three waits is enough, because only locals are used between them. All
  // three are awaited even if the login has already failed.
  if (alive.expired()) co_return;
  // The login answer must be the JSON value true; an object, such as one carrying a message, fails
  // this first test.
  bool ok = loggedIn == true && !ConnectionManager::CheckIfMaintenanceOrForceUpdate(loggedIn) && lobbyApplied && loaded;
  if (ok) {
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                  fmt::format("User&LobbyData data ready in {}", context_.EpochMilliseconds() - start));
    flow_.Funnel(64);
    ok = co_await StartMenuLoad(false);
    if (alive.expired()) co_return;
    if (ok) {
      flow_.Funnel(66);
      core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                    fmt::format("Everything finished after {}", context_.EpochMilliseconds() - start));
      co_return;
    }
    // Step 65 marks a failure inside the menu load and 63 any failure of the reload. A failed menu
    // load therefore records 64, 65, 63, while a failed data fetch records 63 without the other
    // two.
    flow_.Funnel(65);
  }
  // The guard of a load that failed would show its popup after the relog.
  flow_.Funnel(63);
  KillFirstLoadTimeout();
  core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                fmt::format("UserGet get error after: {}", context_.EpochMilliseconds() - start));
  platform::log::Error("User Get Error! Won't load MainMenu.");
  flow_.errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog,
                                                   true, false);
}

// ---- Menu timers ----

void MenuFlow::TimeBasedSystemsCheck() {
  // The day-end timer goes first. At 20:00 both are due, and the refresh it runs sets
  // isDayEndRefreshEventInvoked, on which the quest timer then stops instead of refreshing a
  // second time.
  DayEndRefreshTimer();
  DailyQuestRefreshTimer();
  // Cancelled before arming, so that returning to the menu repeatedly leaves one check per minute,
  // not several.
  context_.timers->CancelInvoke(kConfigCheck);
  context_.timers->InvokeRepeating(kConfigCheck, 60, 60, [this] { flow_.Track(CheckConfigDataWithoutChangingVersion()); });
}

void MenuFlow::CancelTimeBasedSystemsCheck() {
  context_.timers->CancelInvoke(kQuestTimer);
  context_.timers->CancelInvoke(kDayEndTimer);
  context_.timers->CancelInvoke(kConfigCheck);
}

bool MenuFlow::SeasonPassExpiredAtLastLogin() const {
  // No season pass (no expiry) never counts as expired.
  const int64_t expiry = context_.lobby.tables.SeasonPass.SeasonPassExiprationDate;
  // Relies on cachedLastLogin, which both timers set from the user's LastLogin before they ask for
  // a refresh.
  return expiry > 0 && cachedLastLogin >= expiry;
}

std::optional<MenuFlow::RefreshClock> MenuFlow::RestartRefreshTimer(const char* timer) {
  context_.timers->CancelInvoke(timer);
  // Away from the main menu the chain ends here, as the old timer is already cancelled and nothing
  // arms a new one until TimeBasedSystemsCheck runs again.
  if (flow_.ActiveScene() != kMainMenuScene) return std::nullopt;
  auto* user = core::User::Instance();
  if (!user) {
    core::KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::Error, "DayEndRefreshTimerError",
                                  "_userAPIManager is null FalseUser.Instance is null True");
    return std::nullopt;
  }
  RefreshClock clock;
  clock.now = context_.EpochMilliseconds();
  // Plain arithmetic on UTC epoch time. For now = 1,000,000,000 the remainder of the day is
  // 49,600,000 ms, so the day starts at 950,400,000 and the clock reads 13:46.
  clock.startOfDay = clock.now - clock.now % kDayMs;
  clock.hour = static_cast<int>((clock.now % kDayMs) / kHourMs);
  clock.minute = static_cast<int>((clock.now % kHourMs) / 60'000);
  clock.lastLogin = user->LastLogin;
  return clock;
}

bool MenuFlow::RunDueRefresh(void (backend::user::UserAPIManager::*refresh)()) {
  if (SeasonPassExpiredAtLastLogin()) {
    flow_.errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError,
                                                     core::PredefinedActionTypes::Relog, true, false);
    return false;
  }
  // Set before the refresh is called, so a timer that runs as a consequence already finds the
  // refresh marked as done.
  isDayEndRefreshEventInvoked = true;
  (context_.user.*refresh)();
  return true;
}

void MenuFlow::DayEndRefreshTimer() {
  const auto clock = RestartRefreshTimer(kDayEndTimer);
  if (!clock) return;
  const int64_t dayEnd = clock->startOfDay + 20 * kHourMs;
  // Hour 20 itself passes, because the refresh is due within it. Data fetched after today's 20:00
  // needs no refresh, so the timer ends there too.
  if (clock->hour > 20 || clock->lastLogin > dayEnd) return;
  cachedLastLogin = clock->lastLogin;
  if (isDayEndRefreshEventInvoked) return;
  // Due once the turn is reached while the player's data predates it. The
  // turn is also a quest boundary, and the one refresh a controller runs
  // takes the day's new quests too (the quest timer stops once it has run).
  if (clock->now >= dayEnd && cachedLastLogin < dayEnd) {
    // With a last login at 18:30 and the clock at 20:00 the refresh is due. If the season pass had
    // expired, the relog popup is open instead and the timer is not armed again.
    if (!RunDueRefresh(&backend::user::UserAPIManager::HandleDayEndRefresh)) return;
    context_.user.HandleDailyQuestsRefresh();
  }
  const int wait = DayEndTimerWaitSeconds(clock->hour, clock->minute);
  if (wait <= 0) return;
  // Moved on by the coming wait, but only until the next run, which starts again from the user's
  // LastLogin; the additions do not pile up.
  cachedLastLogin += int64_t{wait} * 1000;
  context_.timers->Invoke(kDayEndTimer, static_cast<float>(wait), [this] { DayEndRefreshTimer(); });
}

void MenuFlow::DailyQuestRefreshTimer() {
  const auto clock = RestartRefreshTimer(kQuestTimer);
  if (!clock) return;
  // At 09:15 the next boundary is 14:00 and the last one 08:00, so data from 07:40 is due and data
  // from 08:10 is not. At 01:00 the last boundary lies before the start of the day, at 20:00
  // yesterday.
  const int64_t next = clock->startOfDay + NextQuestBoundaryOffsetMs(clock->hour);
  const int64_t last = next - 6 * kHourMs;  // the boundary before it
  cachedLastLogin = clock->lastLogin;
  if (isDayEndRefreshEventInvoked) return;
  // Due when the player's data predates the latest boundary.
  if (clock->now >= last && cachedLastLogin > 0 && cachedLastLogin < last &&
      !RunDueRefresh(&backend::user::UserAPIManager::HandleDailyQuestsRefresh))
    return;
  // Up to minute 57 the timer waits 60 s; in minutes 58 and 59 it ticks every second, so a
  // boundary on the full hour is noticed promptly. Unlike the day-end timer it has no hour at
  // which it stops.
  const int wait = 59 - clock->minute >= 2 ? 60 : 1;
  cachedLastLogin += int64_t{wait} * 1000;
  context_.timers->Invoke(kQuestTimer, static_cast<float>(wait), [this] { DailyQuestRefreshTimer(); });
}

Task<void> MenuFlow::CheckConfigDataWithoutChangingVersion() {
  std::weak_ptr<bool> alive = context_.alive;
  if (flow_.ActiveScene() != kMainMenuScene) {
    // The repeating timer outlives a scene change, so the check cancels it by itself; the next
    // menu load arms it again.
    context_.timers->CancelInvoke(kConfigCheck);
    co_return;
  }
  ++configChecks;
  auto config = context_.lobby.CheckConfigDataWithoutChangingVersion(flow_.signInFlow_.lobbyDataVersion);
  const bool refreshed = co_await config;
  if (alive.expired()) co_return;
  // Mail and promotions are fetched whether or not the configuration arrived; only the news list
  // below depends on it.
  auto mail = context_.user.UserMailRefresh();
  co_await mail;
  if (alive.expired()) co_return;
  // The menu's mail and news follow the refreshed lists (each keeps its list when nothing is new).
  if (auto* user = core::User::Instance()) {
    // The user is looked up after the waits, not before, because the instance may have changed or
    // gone in the meantime.
    if (user->mailManager) user->mailManager->InitializeMailData(user->Mails, true);
    if (refreshed && user->newsManager)
      user->newsManager->InitializeNewsData(user->ReadNewsIds, user->LastNewsPanelOpened, true);
  }
  auto promotions = context_.user.UserPromotionsDayEndRefresh();
  co_await promotions;
  if (alive.expired()) co_return;
  if (refreshed) platform::log::Info("CheckConfigDataWithoutChangingVersion ready!");
  else platform::log::Error("No CheckConfigDataWithoutChangingVersion from server!");
}

// ---- Online notice ----

void MenuFlow::StartSendUserOnlineInterval() {
  // A repeated login replaces the old interval instead of doubling the notices. The first goes out
  // after 5 s, the next ones every 30 s, and leaving the menu does not stop them.
  context_.timers->CancelInvoke(kOnline);
  context_.timers->InvokeRepeating(kOnline, 5, 30, [this] { SendUserOnline(); });
}

void MenuFlow::SendUserOnline() {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(context_.runtime);
  if (!analytics) return;
  std::string page = analytics->GetCurrentPageString();
  if (page == "Pvp" || page == "Coop") {
    auto* role = core::Service<core::AppRoleServices>::Get(context_.runtime);
    // In a bot match "Pvp" is reported as "BotPvp" and "Coop" as "BotCoop". Without the role
    // service the plain page name is kept.
    if (role && role->IsBotGamePlay()) page = "Bot" + page;
  }
  analytics->LogEvent("online", page, nlohmann::json::object(), std::nullopt, std::nullopt);
}

}  // namespace client
