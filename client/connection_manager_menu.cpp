// The flow controller's menu side: the main-menu data load with its 250 s
// guard, the after-match reload, the menu timers (day end, daily quests,
// the light configuration refresh), the online notice and the tokens.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/lobby/arena_manager.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/client_reporting.h"
#include "core/services/content.h"
#include "core/services/host_and_social.h"
#include "core/services/liveops.h"
#include "core/services/main_menu.h"
#include "core/services/progression.h"
#include "core/user.h"
#include "core/client_manager.h"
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

// These names are the keys by which timers are started and cancelled, so both sides have to use
// the same constant.
constexpr const char* kDayEndTimer = "DayEndRefreshTimer";
constexpr const char* kQuestTimer = "DailyQuestRefreshTimer";
constexpr const char* kConfigCheck = "CheckConfigDataWithoutChangingVersion";
constexpr const char* kOnline = "SendUserOnline";
constexpr int64_t kHourMs = 3'600'000, kDayMs = 86'400'000;
// The log text in FirstLoadTimeout repeats this number and has to change along with it.
constexpr double kFirstLoadTimeoutSeconds = 250;


// Formats with fixed decimals, then groups only the whole part. The value must not be negative,
// because a minus sign would be counted as a digit.
std::string FormatNumber(double value, int decimals) {
  // en-US: thousands separated by commas.
  std::string digits = fmt::format("{:.{}f}", value, decimals);
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point == std::string::npos ? digits.size() : point);
  const std::string fraction = point == std::string::npos ? "" : digits.substr(point);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: for 1234567 that
    // is before index 1 and index 4, giving 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped + fraction;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// Gives a size in steps of 1024 with its unit, for example 1536 with one decimal as "1.5 KB".
// Negative sizes and negative decimal counts come back as errors.
platform::Result<std::string> SizeSuffixString(int64_t value, int decimalPlaces) {
  static constexpr const char* kSuffixes[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
  if (decimalPlaces < 0) return platform::Error{"client", "decimalPlaces out of range"};
  if (value < 0) return platform::Error{"client", "a size below 0 has no text"};
  // Zero is answered apart because its logarithm is not finite and could not be turned into a unit
  // index.
  if (value == 0) return FormatNumber(0, decimalPlaces) + " B";
  int mag = static_cast<int>(std::log(static_cast<double>(value)) / std::log(1024.0));
  double adjusted = static_cast<double>(value) / std::pow(2.0, 10.0 * mag);
  const double scale = std::pow(10.0, decimalPlaces);
  // A value that would round to 1000 or more moves up one unit, so four-digit numbers are not
  // shown. 1000 bytes with two decimals becomes 1000 / 1024 = 0.9766, shown as "0.98 KB". The step
  // also corrects a logarithm quotient that lands just under a whole number.
  if (std::round(adjusted * scale) / scale >= 1000 && mag + 1 < 9) {
    mag += 1;
    adjusted /= 1024;
  }
  return FormatNumber(adjusted, decimalPlaces) + " " + kSuffixes[mag];
}

// Quest boundaries lie at 02, 08, 14 and 20 o'clock UTC, and the result is the next one as an
// offset from midnight. From 20 o'clock on it is 26 hours, which is 02 o'clock of the following
// day, so callers can add it to the start of today.
int64_t NextQuestBoundaryOffsetMs(int utcHour) {
  if (utcHour < 2) return 2 * kHourMs;
  if (utcHour < 8) return 8 * kHourMs;
  if (utcHour < 14) return 14 * kHourMs;
  if (utcHour < 20) return 20 * kHourMs;
  return 26 * kHourMs;
}

// Waits get shorter towards 20:00 so that the turn is not overshot: 18:59 waits an hour and lands
// on 19:59, 19:30 waits a minute, and 19:58 waits one second. Zero, from 21:00 on, tells the
// caller not to start the timer again.
int DayEndTimerWaitSeconds(int utcHour, int utcMinute) {
  if (utcHour > 20) return 0;
  if (20 - utcHour >= 2) return 3600;
  if (59 - utcMinute >= 2) return 60;
  return 1;
}

// ---- Tutorial decision ----

bool ConnectionManager::TutorialEnabled() const {
  const auto* root = core::ClientManager::Instance();
  return root && root->tutorialEnabled;
}

// Finishing either the whole tutorial or just its first match is enough to end the tutorial match.
bool ConnectionManager::TutorialMatchExists() const {
  return TutorialEnabled() && !IsTutorialFinished && !FirstTutorialMatchFinished;
}

// Not a plain query: when the tutorial match is due, it also marks the session as tutorial play
// and moves analytics to the tutorial page.
bool ConnectionManager::SetTutorialMatchProcess() {
  if (!TutorialMatchExists()) return false;
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = true;
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(ctx_.runtime))
    analytics->SetCurrentPage(core::CurrentPage::Tutorial);
  return true;
}

// Unlike SetTutorialMatchProcess, this looks only at whether the whole tutorial is finished, so
// tutorial mode stays on in the menu after the first match has been played.
void ConnectionManager::SetTutorialProcess() {
  if (!TutorialEnabled()) return;
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = !IsTutorialFinished;
  if (auto* menu = Menu()) menu->SetTutorialGameplay(!IsTutorialFinished);
}

// ---- The 250 s guard ----

void ConnectionManager::FirstLoadTimeout() {
  // The guard is marked as spent before the popup opens. The reconnect itself waits for the
  // popup's action.
  firstLoadGuardActive_ = false;
  Funnel(33);
  core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "FirstLoadTimeout, user timed out on login after 250");
  errorHandler_.OpenErrorPopUp(core::ErrorTypes::ConnectionError, [this] { recoveryFlow_.OnReconnectButtonPressed(); });
}

bool ConnectionManager::firstLoadTimeoutActive() const { return firstLoadGuardActive_; }

// Clears both halves of the guard: the named timer, and the flag that the timer's callback tests
// before it acts. The name has to match the one used in LoadMainMenuData.
void ConnectionManager::KillFirstLoadTimeout() {
  firstLoadGuardActive_ = false;
  ctx_.timers->CancelInvoke("FirstLoadTimeout");
}

// ---- Remote asset sets ----

Task<std::optional<nlohmann::json>> ConnectionManager::ContentPorts::GetContentData() {
  std::weak_ptr<bool> alive = flow_.ctx_.alive;
  auto call = flow_.ctx_.actions.GetContentData();
  auto answer = co_await call;
  // The answer is dropped when the controller has gone during the request, and the caller sees the
  // same empty result as for no content data.
  if (alive.expired()) co_return std::nullopt;
  co_return answer;
}

void ConnectionManager::ContentPorts::UpdateLoadingText(const std::string& text, bool) {
  flow_.loadingStatus = text;
}

void ConnectionManager::ContentPorts::UpdateLoadingProgressFromStart(float progress, const std::string& text) {
  // The cast cuts off the fraction, so 71.9 is shown as 71.
  flow_.UpdateLoadingProgressFromStart(static_cast<int>(progress), text);
}

// Returns true when the load may go on, and false when the controller has gone or the asset
// handler asks for a relog. Without a delivery service there is nothing to fetch, and the answer
// is true at once.
Task<bool> ConnectionManager::DownloadRemoteAssets(bool tutorialMatchExists) {
  using core::AddressableHandler;
  if (!AddressableHandler::S().delivery) co_return true;
  std::weak_ptr<bool> alive = ctx_.alive;
  // The signed query comes from this player's backend session.
  AddressableHandler::S().contentData = &contentPorts_;
  // The handler receives the address of a member of this controller, so both pointers are good
  // only for as long as the controller lives.
  AddressableHandler::S().loadingScreen = &contentPorts_;
  {
    // The tutorial set is awaited on both paths, before the decision whether the full set has to
    // be waited for.
    auto tutorialSet = AddressableHandler::TutorialMatchTextureDownloadTask();
    co_await tutorialSet;
  }
  if (alive.expired()) co_return false;
  if (tutorialMatchExists) {
    if (AddressableHandler::S().relogUser) co_return false;
    // The full set loads in the background during the tutorial match.
    (void)AddressableHandler::TextureDownloadTask(true);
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

Task<bool> ConnectionManager::LoadMainMenuData(bool isLogin) {
  std::weak_ptr<bool> alive = ctx_.alive;
  loadingMatchScene = false;
  auto* root = core::ClientManager::Instance();
  if (root) root->matchID.clear();
  if (ctx_.options.battery) {
    const auto [level, status] = ctx_.options.battery();
    // A level below 0 stands for an unknown one. A level of exactly 0.2 already counts as low and
    // is logged as a warning.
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
  Funnel(32);
  ActivateMenuLatencyCounter(true);
  int64_t start = EpochMilliseconds();
  // An earlier guard is cancelled before a new one is armed, so a repeated load gets its full time
  // and only one timeout can fire.
  KillFirstLoadTimeout();
  firstLoadGuardActive_ = true;
  ctx_.timers->Invoke("FirstLoadTimeout", static_cast<float>(kFirstLoadTimeoutSeconds), [this] {
    if (firstLoadGuardActive_) FirstLoadTimeout();
  });
  if (isLogin) {
    StartSendUserOnlineInterval();
    // The hook runs only if it is set and there is reconnection data to pass, because the
    // conditions are evaluated from left to right. The data is then cleared, so one sign-in uses
    // it once.
    isLoginGameExist = ctx_.options.checkOngoingMatchOnStart && reconnectionMatchData &&
                       ctx_.options.checkOngoingMatchOnStart(*reconnectionMatchData);
    reconnectionMatchData.reset();
  } else {
    isLoginGameExist = false;
  }
  // After a match the registration starts here; the sign-in's starts once
  // its menu has shown, so that its funnel steps (50 on) follow the menu's.
  if (auto* analytics = isLogin ? nullptr : core::Service<core::AnalyticsClient>::Get(ctx_.runtime))
    analytics->TrySendOrvaneUserData();
  // This call also switches the session to tutorial mode, so it has to come before the downloads
  // and scene loads that depend on the answer.
  const bool tutorialMatchExists = SetTutorialMatchProcess();
  const bool dontLoadMenu = tutorialMatchExists || isLoginGameExist;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BeforeSetAfterLobbyAndUserData",
                                fmt::format("BeforeSetAfterData data ready in {} --- isLogin: {}",
                                            EpochMilliseconds() - start, TrueFalse(isLogin)));
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "BeforeTextureDownloadCheck", "");
  UpdateLoadingProgressFromStart(71, "Checking for updates...");
  {
    auto download = DownloadRemoteAssets(tutorialMatchExists);
    const bool downloaded = co_await download;
    if (alive.expired() || !downloaded) {
      // The guard belongs to the controller, so it is touched only while the controller lives.
      // Cancelling it keeps the timeout popup from appearing once the load has been given up.
      if (!alive.expired()) KillFirstLoadTimeout();
      co_return false;
    }
  }
  try {
    // Runs without suspending, so the player, deck and arena data are complete before the first
    // scene is loaded. An exception from any of these steps ends the load through the handler
    // below.
    SetAfterLobbyAndUserData();
    SetArenas(isLogin);
    if (isLogin) UpdateLoadingProgressFromStart(86, "Loading...");
    else FpsEvent(false);
    Funnel(36);
    auto& loading = Loading();
    loading.ResetLoadingBackground();
    loading.EnableLogo(true);
    loading.EnableLoadingCanvas(true);
    UpdateLoadingProgressFromStart(100, "Loading...");
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                  fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin), e.what()));
    co_return false;
  }
  if (dontLoadMenu) {
    // The splash closes without the menu; the loading canvas stays for the match.
    ctx_.runtime.tweens().KillAll();
    // LoadMainMenuAndShowIt would normally send this event. It is skipped on this path, so the
    // event is sent here, still at most once because of appOpenSend.
    if (isLogin && !appOpenSend) FirstMainMenuLoadEvent();
    if (auto* ads = core::Service<core::RewardedAds>::Get(ctx_.runtime)) ads->RequestAds();
    if (isLoginGameExist) Loading().OpenReconnectionAndInfoPanel(InfoState::Reconnect);
  }
  // BattleCompleted ignores calls while this flag is set. Clearing it before a match scene loads
  // lets the end of that match start a new reload.
  loadingMenuAfterMatch = false;
  // Both run when both apply: the tutorial match first, then the rejoin.
  if (tutorialMatchExists) {
    Funnel(46);
    std::string failure;
    try {
      auto load = LoadTutorialMatchScene();
      co_await load;
    } catch (const std::exception& e) {
      // The text is carried out of the handler so that the liveness check comes before the failure
      // is logged.
      failure = e.what();
    }
    if (alive.expired()) co_return false;
    if (!failure.empty()) {
      core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                    fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin),
                                                failure));
      co_return false;
    }
    Funnel(47);
    AFTutorialStartEvent();
  }
  if (isLoginGameExist) {
    // Cleared before the load starts, so the pending rejoin is used up even if loading the scene
    // fails.
    isLoginGameExist = false;
    Funnel(44);
    try {
      // The first argument changes only the log line, and -1 lets LoadMatchScene choose the arena.
      auto load = LoadMatchScene(true, false, -1);
      co_await load;
    } catch (const std::exception& e) {
      core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "LoadMainMenuData/SetAfterData",
                                    fmt::format("SetAfterData Error, First Login: {} - {}", TrueFalse(isLogin),
                                                e.what()));
      co_return false;
    }
    if (alive.expired()) co_return false;
    Funnel(45);
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenuData/SetAfterData",
                                fmt::format("SetAfterData data ready in {} --- isLogin: {}",
                                            EpochMilliseconds() - start, TrueFalse(isLogin)));
  Funnel(34);
  Funnel(35);
  // The clock starts again here, so lastMenuLoadMs covers the menu step alone. With the menu
  // skipped it stays close to 0.
  start = EpochMilliseconds();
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
  // The guard ends only here on the successful path, so its 250 seconds also cover the downloads
  // and any match scene loaded above.
  KillFirstLoadTimeout();
  lastMenuLoadMs = EpochMilliseconds() - start;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenuData/LoadMainMenu",
                                fmt::format("Scene Loaded in {}", lastMenuLoadMs));
  Funnel(43);
  // The timers are started only when the menu was loaded, since RestartRefreshTimer gives up in
  // any other scene.
  if (!dontLoadMenu && !recoveryFlow_.isForegroundAfterSleep) TimeBasedSystemsCheck();
  AdjustTrophyThreeHundredEvent();
  AdjustTrophyThousandEvent();
  ++menuLoads;
  co_return true;
}

// Derives the data the menu reads from the freshly loaded tables. A missing card collection, user
// or quest service is passed over; a player step that does not finish at once throws and fails the
// whole load.
void ConnectionManager::SetAfterLobbyAndUserData() {
  auto& tables = ctx_.lobby.tables;
  // Chest odds: an id without a chest is skipped, so that one bad entry does
  // not fail every load of the same cached configuration.
  for (const auto& id : core::lobby::ApplyChestCardProbabilities(tables))
    platform::log::Warn("chest card odds for \"{}\", which is not a chest; skipped", id);
  ctx_.resources.WriteEmojiData();
  auto* cards = core::Service<core::CardCollectionServices>::Get(ctx_.runtime);
  if (cards) cards->UpdateCardPiecesAndRank();
  else platform::log::Warn("menu load: no card collection, the card records keep their values");
  if (auto* user = core::User::Instance()) {
    // Finished at once: the steps have nothing to wait for.
    std::vector<Task<void>> steps;
    // The steps are started in this order and not awaited, because this method is no coroutine.
    // The check below therefore insists that each has already completed.
    steps.push_back(user->CalculateExperience());
    steps.push_back(user->GenerateDeckData());
    steps.push_back(user->SetTrophyClaimStatus());
    steps.push_back(user->SetUserExperienceRequirements());
    for (auto& step : steps)
      if (!step.IsCompleted()) throw std::logic_error("a menu-load step of the player model did not finish at once");
  }
  SetBotDecks();
  if (auto* quests = core::Service<core::QuestServices>::Get(ctx_.runtime)) quests->Initialize();
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SetAfterLobbyAndUserData",
                                fmt::format("emoji {}, cards {}, player steps 4, bot decks {}", ctx_.resources.Emojis.size(),
                                            cards ? "updated" : "skipped", tables.BotDecks.size()));
}

// Fills in the hero and unit indexes of both deck tables in place, so later code need not search
// by id. Null decks are passed over.
void ConnectionManager::SetBotDecks() {
  auto& tables = ctx_.lobby.tables;
  // The card indexes from the ids; a deck without all five units is skipped.
  for (auto* decks : {&tables.BotDecks, &tables.GameModeBotDecks}) {
    for (auto& deck : *decks) {
      if (!deck) continue;
      // Counts the units with an empty id. With two of the five empty, the warning reports 3 units
      // and the deck keeps its old indexes.
      const auto missing = std::count_if(deck->units.begin(), deck->units.end(),
                                         [](const auto& unit) { return unit.id.empty(); });
      if (missing > 0) {
        platform::log::Warn("bot deck \"{}\" has {} units, not five; skipped", deck->name, 5 - missing);
        continue;
      }
      // An unknown hero or unit is only logged. The deck stays in the table with a negative index.
      deck->hero.index = ctx_.resources.GetHeroIndex(deck->hero.id);
      if (deck->hero.index < 0) platform::log::Warn("bot deck \"{}\" names the unknown hero \"{}\"", deck->name, deck->hero.id);
      for (auto& unit : deck->units) {
        unit.index = ctx_.resources.GetUnitIndex(unit.id);
        if (unit.index < 0) platform::log::Warn("bot deck \"{}\" names the unknown unit \"{}\"", deck->name, unit.id);
      }
    }
  }
}

// Initializes the milestones before placing the player's current and highest trophies on them.
// Without a user both trophy counts are 0.
void ConnectionManager::SetArenas(bool isLogin) {
  auto& arenas = backend::lobby::ArenaManager::Of(ctx_.runtime);
  arenas.InitializeArenaMileStoneData(ctx_.resources);
  auto* user = core::User::Instance();
  const int32_t trophy = user ? user->Trophy : 0, highest = user ? user->HighestTrophy : 0;
  arenas.SetCurrentArena(trophy);
  arenas.SetCurrentHighestArena(highest);
  if (isLogin) {
    // No arena holds the trophies (above the last threshold): the largest
    // bound, never the look-up's minimum, so the trophy road's new-arena
    // sequence does not replay at every arrival.
    const int32_t bound = arenas.GetCurrentArenaMaxTrophy(highest);
    // The look-up's minimum means that no arena matched and is stored as the largest integer; a
    // bound of 400, say, is stored unchanged. An after-match load leaves the setting alone.
    ctx_.runtime.settings().SetInt("PrevLastReachedTrophyMileStone",
                               bound == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : bound);
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "SetArenas",
                                fmt::format("arenas {}, current {}, highest {}, league index {}",
                                            arenas.ArenaMilestone.size(), arenas.currentArena,
                                            arenas.currentHighestArena, ctx_.resources.LeagueArenaIndex));
}

// Loads the menu scene, fills the menu while the loading canvas still covers it, and uncovers it
// last. A build without the menu scene skips the load and still returns true; a load that could
// not be started returns false.
Task<bool> ConnectionManager::LoadMainMenuAndShowIt(bool isLogin) {
  std::weak_ptr<bool> alive = ctx_.alive;
  auto& scenes = ctx_.runtime.scenes();
  if (scenes.sceneCountInBuildSettings() > kMainMenuScene) {
    Funnel(38);
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/BeforeLoadMenuScene");
    auto load = scenes.LoadSceneAsync(kMainMenuScene);
    // AwaitSceneLoad would take a null operation for a finished one, so it is turned into a
    // failure here.
    if (!load) co_return false;
    co_await AwaitSceneLoad(load);
    if (alive.expired()) co_return false;
  }
  Funnel(39);
  ctx_.runtime.tweens().KillAll();
  // The themed event's scene over the menu, not awaited.
  if (auto* themed = core::Service<core::ThematicEventScene>::Get(ctx_.runtime); themed && themed->IsLiveOpsActive()) {
    if (!themed->LoadAdditively()) platform::log::Warn("menu load: the themed event's scene could not be loaded");
  }
  auto* menu = Menu();
  // The menu is looked up only after the scene load. Without one the remaining steps still run,
  // and the loading canvas still closes.
  if (menu) {
    menu->Initialize();
    if (auto* user = core::User::Instance()) menu->SetUserName(user->UserName);
    // The switches as the configuration and a maintenance warning leave them.
    recoveryFlow_.SetBeforeMaintenance(recoveryFlow_.BeforeMaintenance, true);
  }
  Funnel(40);
  // Follows the menu's Initialize, because it hands the tutorial state to the menu as well as to
  // the client manager.
  SetTutorialProcess();
  Funnel(42);
  std::string lastGameModeMatch;
  if (auto* root = core::ClientManager::Instance(); root && !root->gameModeId.empty()) {
    // The event id is taken out and cleared in one step. GetArenaIndexForMatch reads the same
    // field, so an id left behind would make the next ordinary match use that event's arena.
    lastGameModeMatch = std::exchange(root->gameModeId, std::string());
    ctx_.runtime.settings().SetString("gameModeID", "");
  }
  errorHandler_.CloseErrorPopUp();
  if (menu) {
    menu->ActivateMainMenuCanvas(lastGameModeMatch);
    if (recoveryFlow_.BeforeMaintenance) recoveryFlow_.ChangeMaintenanceTextInMenu();
  }
  // The splash closes.
  if (isLogin) {
    if (!appOpenSend) FirstMainMenuLoadEvent();
  } else if (ctx_.options.frameRateSampler) {
    ctx_.options.frameRateSampler(true);
  }
  Loading().EnableLoadingCanvas(false);
  co_return true;
}

// ---- After-match reload ----

void ConnectionManager::BattleCompleted() {
  // A match end reported twice starts one reload. LoadMainMenuData clears the flag once the data
  // has been applied.
  if (loadingMenuAfterMatch) return;
  loadingMenuAfterMatch = true;
  Funnel(61);
  Loading().EnableLoadingCanvas(true);
  Loading().EnableLogo(true);
  // The time scale is engine-wide, so a slowed or paused match would otherwise carry over into the
  // menu.
  ctx_.runtime.time().SetTimeScale(1);
  ctx_.runtime.tweens().KillAll();
  // The task is kept in a member, so the reload stays owned after this method returns.
  afterMatchTask_ = UserGetAndLoadMainMenuAfterMatch();
}

// Fetches the user and lobby data again while the boot scene loads, then runs the menu load. Every
// failure with the controller still alive ends in the same relog popup.
Task<void> ConnectionManager::UserGetAndLoadMainMenuAfterMatch() {
  std::weak_ptr<bool> alive = ctx_.alive;
  errorHandler_.Clear();
  errorHandler_.isErrorProcessOngoing = false;
  Funnel(62);
  const int64_t start = EpochMilliseconds();
  platform::log::Info("Getting Lobby & User Data from Server!");
  // All three operations are started before the first wait, so they overlap and the total time is
  // nearer to the slowest one than to their sum.
  auto login = ctx_.user.UserLogin(false);
  auto lobby = signInFlow_.GetAllLobbyData();
  auto loading = LoadLoadingSceneAsync();
  const nlohmann::json loggedIn = co_await login;
  const bool lobbyApplied = co_await lobby;
  const bool loaded = co_await loading;
  if (alive.expired()) co_return;
  // Only the JSON value true counts as a login. An object, a number or null compares unequal and
  // leads to the error path.
  bool ok = loggedIn == true && !CheckIfMaintenanceOrForceUpdate(loggedIn) && lobbyApplied && loaded;
  if (ok) {
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                  fmt::format("User&LobbyData data ready in {}", EpochMilliseconds() - start));
    Funnel(64);
    ok = co_await StartMenuLoad(false);
    if (alive.expired()) co_return;
    if (ok) {
      Funnel(66);
      core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                    fmt::format("Everything finished after {}", EpochMilliseconds() - start));
      co_return;
    }
    // This step marks data that arrived but a menu load that failed. The step after it is recorded
    // for both kinds of failure.
    Funnel(65);
  }
  // The guard of a load that failed would show its popup after the relog.
  Funnel(63);
  KillFirstLoadTimeout();
  core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserGetAndLoadMainMenuAfterMatch",
                                fmt::format("UserGet get error after: {}", EpochMilliseconds() - start));
  platform::log::Error("User Get Error! Won't load MainMenu.");
  errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog,
                                                   true, false);
}

// Does nothing but log when the boot scene is already active or not in the build. False is
// returned only when the controller has gone during the load.
Task<bool> ConnectionManager::LoadLoadingSceneAsync() {
  std::weak_ptr<bool> alive = ctx_.alive;
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/BeforeLoadLoadingScene");
  auto& scenes = ctx_.runtime.scenes();
  if (scenes.sceneCountInBuildSettings() > kBootScene && scenes.activeSceneIndex() != kBootScene) {
    auto load = scenes.LoadSceneAsync(kBootScene);
    co_await AwaitSceneLoad(load);
    if (alive.expired()) co_return false;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LoadMainMenu/AfterLoadLoadingScene");
  co_return true;
}

// ---- Menu timers ----

void ConnectionManager::TimeBasedSystemsCheck() {
  DayEndRefreshTimer();
  DailyQuestRefreshTimer();
  // Cancelled first, so that repeated menu loads do not stack several checks. The first run comes
  // after 60 seconds, then one every 60 seconds.
  ctx_.timers->CancelInvoke(kConfigCheck);
  ctx_.timers->InvokeRepeating(kConfigCheck, 60, 60, [this] { Track(CheckConfigDataWithoutChangingVersion()); });
}

void ConnectionManager::CancelTimeBasedSystemsCheck() {
  ctx_.timers->CancelInvoke(kQuestTimer);
  ctx_.timers->CancelInvoke(kDayEndTimer);
  ctx_.timers->CancelInvoke(kConfigCheck);
}

// Compares against cachedLastLogin, which the refresh timers set from the user just before they
// ask.
bool ConnectionManager::SeasonPassExpiredAtLastLogin() const {
  // No season pass (no expiry) never counts as expired.
  const int64_t expiry = ctx_.lobby.tables.SeasonPass.SeasonPassExiprationDate;
  return expiry > 0 && cachedLastLogin >= expiry;
}

// Common start of both refresh timers: it drops the pending timer, then reads the clock. With no
// menu scene or no user it returns nothing, and the timer stays cancelled until
// TimeBasedSystemsCheck runs again.
std::optional<ConnectionManager::RefreshClock> ConnectionManager::RestartRefreshTimer(const char* timer) {
  ctx_.timers->CancelInvoke(timer);
  if (ActiveScene() != kMainMenuScene) return std::nullopt;
  auto* user = core::User::Instance();
  if (!user) {
    core::KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::Error, "DayEndRefreshTimerError",
                                  "_userAPIManager is null FalseUser.Instance is null True");
    return std::nullopt;
  }
  RefreshClock clock;
  clock.now = EpochMilliseconds();
  // Splits epoch milliseconds into UTC parts with remainders. For 1,700,000,000,000 the remainder
  // of the day is 80,000,000 ms, which gives hour 22 and minute 13.
  clock.startOfDay = clock.now - clock.now % kDayMs;
  clock.hour = static_cast<int>((clock.now % kDayMs) / kHourMs);
  clock.minute = static_cast<int>((clock.now % kHourMs) / 60'000);
  clock.lastLogin = user->LastLogin;
  return clock;
}

// Runs the given refresh unless the season pass had expired by the last login. In that case the
// relog popup opens, and false tells the timer not to start again.
bool ConnectionManager::RunDueRefresh(void (backend::user::UserAPIManager::*refresh)()) {
  if (SeasonPassExpiredAtLastLogin()) {
    errorHandler_.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError,
                                                     core::PredefinedActionTypes::Relog, true, false);
    return false;
  }
  // Set before the refresh is called. Both timers test it and stop on their next tick.
  isDayEndRefreshEventInvoked = true;
  (ctx_.user.*refresh)();
  return true;
}

// Waits for 20:00 UTC and refreshes the player's data when the turn is passed. It stops from 21:00
// on, or when the last login is later than today's turn.
void ConnectionManager::DayEndRefreshTimer() {
  const auto clock = RestartRefreshTimer(kDayEndTimer);
  if (!clock) return;
  const int64_t dayEnd = clock->startOfDay + 20 * kHourMs;
  if (clock->hour > 20 || clock->lastLogin > dayEnd) return;
  cachedLastLogin = clock->lastLogin;
  if (isDayEndRefreshEventInvoked) return;
  // Due once the turn is reached while the player's data predates it. The
  // turn is also a quest boundary, and the one refresh a controller runs
  // takes the day's new quests too (the quest timer stops once it has run).
  if (clock->now >= dayEnd && cachedLastLogin < dayEnd) {
    if (!RunDueRefresh(&backend::user::UserAPIManager::HandleDayEndRefresh)) return;
    ctx_.user.HandleDailyQuestsRefresh();
  }
  // For example, 17:40 gives 3600 seconds and 19:40 gives 60. The timer runs once and is set again
  // with a fresh wait on every tick.
  const int wait = DayEndTimerWaitSeconds(clock->hour, clock->minute);
  if (wait <= 0) return;
  cachedLastLogin += int64_t{wait} * 1000;
  ctx_.timers->Invoke(kDayEndTimer, static_cast<float>(wait), [this] { DayEndRefreshTimer(); });
}

void ConnectionManager::DailyQuestRefreshTimer() {
  const auto clock = RestartRefreshTimer(kQuestTimer);
  if (!clock) return;
  // At 21:15 the next boundary is 26 hours after midnight and the one before it 20 hours. At 01:00
  // they are 02:00 today and 20:00 yesterday, so the offset of the earlier one goes negative,
  // which is fine for a sum of milliseconds.
  const int64_t next = clock->startOfDay + NextQuestBoundaryOffsetMs(clock->hour);
  const int64_t last = next - 6 * kHourMs;  // the boundary before it
  cachedLastLogin = clock->lastLogin;
  if (isDayEndRefreshEventInvoked) return;
  // Due when the player's data predates the latest boundary.
  if (clock->now >= last && cachedLastLogin > 0 && cachedLastLogin < last &&
      !RunDueRefresh(&backend::user::UserAPIManager::HandleDailyQuestsRefresh))
    return;
  // Boundaries fall on full hours, so the timer looks once a minute and changes to once a second
  // in minutes 58 and 59 of each hour.
  const int wait = 59 - clock->minute >= 2 ? 60 : 1;
  cachedLastLogin += int64_t{wait} * 1000;
  ctx_.timers->Invoke(kQuestTimer, static_cast<float>(wait), [this] { DailyQuestRefreshTimer(); });
}

// Refreshes configuration, mail and promotions one after another, checking after each wait that
// the controller still lives. A failed configuration refresh does not stop the other two; it only
// leaves the news alone and logs an error.
Task<void> ConnectionManager::CheckConfigDataWithoutChangingVersion() {
  std::weak_ptr<bool> alive = ctx_.alive;
  if (ActiveScene() != kMainMenuScene) {
    // The repeating timer ends itself on the first tick outside the menu. The next
    // TimeBasedSystemsCheck starts it again.
    ctx_.timers->CancelInvoke(kConfigCheck);
    co_return;
  }
  ++configChecks;
  auto config = ctx_.lobby.CheckConfigDataWithoutChangingVersion(signInFlow_.lobbyDataVersion);
  const bool refreshed = co_await config;
  if (alive.expired()) co_return;
  auto mail = ctx_.user.UserMailRefresh();
  co_await mail;
  if (alive.expired()) co_return;
  // The menu's mail and news follow the refreshed lists (each keeps its list when nothing is new).
  if (auto* user = core::User::Instance()) {
    if (user->mailManager) user->mailManager->InitializeMailData(user->Mails, true);
    if (refreshed && user->newsManager)
      user->newsManager->InitializeNewsData(user->ReadNewsIds, user->LastNewsPanelOpened, true);
  }
  auto promotions = ctx_.user.UserPromotionsDayEndRefresh();
  co_await promotions;
  if (alive.expired()) co_return;
  if (refreshed) platform::log::Info("CheckConfigDataWithoutChangingVersion ready!");
  else platform::log::Error("No CheckConfigDataWithoutChangingVersion from server!");
}

// ---- Online notice, tokens and test users ----

void ConnectionManager::StartSendUserOnlineInterval() {
  // A new sign-in replaces the running notice instead of adding a second one. The first notice
  // goes out after 5 seconds, then one every 30 seconds.
  ctx_.timers->CancelInvoke(kOnline);
  ctx_.timers->InvokeRepeating(kOnline, 5, 30, [this] { SendUserOnline(); });
}

void ConnectionManager::SendUserOnline() {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(ctx_.runtime);
  if (!analytics) return;
  std::string page = analytics->GetCurrentPageString();
  // Bot matches are reported under their own page names, so "Pvp" becomes "BotPvp". Other pages
  // are sent unchanged.
  if (page == "Pvp" || page == "Coop") {
    auto* role = core::Service<core::AppRoleServices>::Get(ctx_.runtime);
    if (role && role->IsBotGamePlay()) page = "Bot" + page;
  }
  analytics->LogEvent("online", page, nlohmann::json::object(), std::nullopt, std::nullopt);
}

// An empty result means that no token could be obtained. The failure is logged only while the
// controller lives, but the result goes back to the caller either way.
Task<std::optional<std::string>> ConnectionManager::GetToken() {
  std::weak_ptr<bool> alive = ctx_.alive;
  const int64_t start = EpochMilliseconds();
  auto token = ctx_.auth.GetToken();
  std::optional<std::string> result = co_await token;
  if (!result && !alive.expired()) {
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "GetToken",
                                  fmt::format("GetToken error after {}", EpochMilliseconds() - start));
  }
  co_return result;
}

Task<std::optional<std::string>> ConnectionManager::GetSocialApiAccessToken() {
  auto token = ctx_.auth.GetSocialApiAccessToken();
  co_return co_await token;
}

void ConnectionManager::SetDomain() {
  // The services switch in this order, and an exception ends the sequence at the one that threw.
  // It is logged here and does not reach the caller.
  try {
    ctx_.gateway.SetEnvironment();
    ctx_.auth.SetEnvironment();
    ctx_.lobby.SetEnvironment();
    ctx_.user.SetEnvironment();
  } catch (const std::exception& e) {
    platform::log::Error("the domain switch found no backend address: {}", e.what());
  }
}

void ConnectionManager::DisableEventsForTest() {
  // Logged before the flag is set, so repeated calls write the line once. The SDK switches below
  // are applied on each call.
  if (!eventsDisabledForTest) platform::log::Info("analytics collection is off for this test build or user");
  eventsDisabledForTest = true;
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(ctx_.runtime)) mobile->SetCollectionEnabled(false);
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(ctx_.runtime)) attribution->SetDebugMode(true);
  if (auto* milestones = core::Service<core::MilestoneSdk>::Get(ctx_.runtime)) milestones->SetEnabled(false);
}

// ---- Battle-button switches ----

void ConnectionManager::EnablePvpButton(bool on) {
  // The configured value is stored without the maintenance state, which only affects what the menu
  // shows. The setting therefore survives a maintenance warning and is there to apply again
  // afterwards.
  pvpActiveConfig = on;
  if (auto* menu = Menu()) menu->EnablePvpButton(on && !recoveryFlow_.BeforeMaintenance);
}

void ConnectionManager::EnableCoopButton(bool on) {
  coopActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableCoopButton(on && !recoveryFlow_.BeforeMaintenance);
}

// More than a look-up: it also shows or hides the common friendly button, which is on if either
// friendly mode is. It returns null when there is no menu or both modes are off, so callers then
// skip their own button.
core::MainMenuServices* ConnectionManager::FriendlyMenu() const {
  auto* menu = Menu();
  if (!menu) return nullptr;
  const bool shown = friendlyPvpActiveConfig || friendlyCoopActiveConfig;
  menu->EnableFriendlyButton(shown);
  return shown ? menu : nullptr;
}

void ConnectionManager::EnableFriendlyPvpButton(bool on) {
  // Stored before FriendlyMenu is called, because that method reads both friendly flags to decide
  // on the common button.
  friendlyPvpActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyPvpButton(on && !recoveryFlow_.BeforeMaintenance);
}

void ConnectionManager::EnableFriendlyCoopButton(bool on) {
  friendlyCoopActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyCoopButton(on && !recoveryFlow_.BeforeMaintenance);
}

// Sends both stored friendly settings to the menu as they are, without looking at the maintenance
// flag that the two setters above take into account.
void ConnectionManager::ApplyFriendlySwitches() {
  if (auto* menu = FriendlyMenu()) {
    menu->EnableFriendlyPvpButton(friendlyPvpActiveConfig);
    menu->EnableFriendlyCoopButton(friendlyCoopActiveConfig);
  }
}

void ConnectionManager::EnableRandomKravoButton(bool on) {
  randomKravoActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableRandomKravoButton(on && !recoveryFlow_.BeforeMaintenance);
}

void ConnectionManager::EnableEventsKravoButton(bool on) {
  eventsKravoActiveConfig = on;
  if (auto* menu = Menu()) menu->EnableEventsKravoButton(on && !recoveryFlow_.BeforeMaintenance);
}

}  // namespace client
