/*
 * Takes the player from launch to a loaded menu: licence, version and login gate, choice of login,
 * then user and lobby data, and last the menu. The auth check starts at once and overlaps the
 * licence panel; the second start-up part waits for its result. Start-up and recoveries enter
 * through UserSignAndLoadMainMenuFromStart, where signingIn_ keeps a second request out during the
 * downloads. Running tasks are held in members, which busy() asks. The small setters at the end
 * pass values on to the menu and match flows.
 */
#include "client/sign_in_flow.h"

#include <exception>

#include "battle/screen/tutorial_menu.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "core/assets/audio_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/device_services.h"
#include "core/test_utility.h"
#include "core/user.h"
#include "platform/base/log.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

// An empty optional is a step that has not started and counts as idle. The initial auth check
// yields a bool and so has another task type, which is why it is tested outside the loop. The A/B
// fetch is not counted here, since it is handed to Track.
bool SignInFlow::busy() const {
  for (const auto* task : {&secondPartTask_, &authTask_, &signInTask_}) {
    if (*task && !(*task)->IsCompleted()) return true;
  }
  return initialAuthCheckTask_ && !initialAuthCheckTask_->IsCompleted();
}

// ---- Start-up ----

void SignInFlow::Start() {
  // Runs whether or not the licence was accepted; without acceptance it stops short of the second
  // part, which AcceptEULAOnClick then starts.
  InitialFunctionsFirstPart(EulaAgreed);
  if (!EulaAgreed) {
    flow_.Loading().EnableLogo(true);
    flow_.Loading().EnableLoadingCanvas(true);
    EulaPanel = true;
    flow_.Funnel(6);
  }
}

void SignInFlow::InitialFunctionsFirstPart(bool eulaAgreed) {
  flow_.Funnel(2);
  // Must be set before InitialFunctionsSecondPart is called, which returns at once when this task
  // is missing.
  initialAuthCheckTask_ = context_.auth.AuthCheck();  // runs while the licence panel shows
  // The device's A/B categories are fetched meanwhile; a configuration
  // applied after they landed takes its A/B section.
  flow_.Track(SetABCategory());
  flow_.Funnel(eulaAgreed ? 5 : 4);
  if (eulaAgreed) secondPartTask_ = InitialFunctionsSecondPart();
}

void SignInFlow::AcceptEULAOnClick() {
  // The flag drops on the first tap, so a second one ends here and cannot accept twice.
  if (!EulaPanel) return;
  flow_.Funnel(7);
  EulaPanel = false;
  // The terms panel owns the acceptance (funnel step 8, the click, the flag
  // and the stored key); this button only hands it over.
  struct Terms : core::TermsFlow {
    SignInFlow& signIn;
    explicit Terms(SignInFlow& s) : signIn(s) {}
    void SetEulaAgreed(bool agreed) override { signIn.EulaAgreed = agreed; }
    void FunnelStep(int32_t step) override { signIn.flow_.Funnel(step); }
    void PlayMenuSound(const std::string& sound, float volume) override {
      if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx(sound, core::SFX::Menu, volume);
    }
    void OpenExternalUrl(const std::string& url) override { signIn.flow_.OpenURL(url); }
  } terms(*this);
  platform::engine::GameObject* panel = context_.runtime.CreateGameObject("TermsAndConditions");
  // The component receives the address of `terms`, which lives on this stack frame. AgreeToEULA
  // therefore has to do its work within the call, and the component must not use the pointer after
  // this function returns.
  panel->AddComponent<battle::screen::TermsAndConditions>(&terms)->AgreeToEULA();
  platform::engine::Object::Destroy(panel);
  secondPartTask_ = InitialFunctionsSecondPart();
}

Task<void> SignInFlow::InitialFunctionsSecondPart() {
  // Runs once per object. The flag is set before the first wait, so a call that comes while the
  // gate is pending returns too. A call without an auth check leaves the flag down, and a later
  // one can still start.
  if (secondPartStarted_ || !initialAuthCheckTask_) co_return;
  secondPartStarted_ = true;
  std::weak_ptr<bool> alive = context_.alive;
  flow_.loadingProgressBar = true;
  flow_.Funnel(9);
  // This platform has no tracking-permission explanation screen to take down
  // once the SDK runs.
  if (auto* sdk = core::Service<core::AdSdk>::Get(context_.runtime); sdk && !sdk->IsInitialized()) InitializeMaxSdk();
  // Waits on a copy of the task handle; the member stays filled, so busy() can keep asking it.
  auto gate = *initialAuthCheckTask_;
  const bool passed = co_await gate;
  if (alive.expired() || !passed) co_return;  // the gate showed its popup or screen
  auto* user = core::User::Instance();
  if (user && user->RegisteredUser()) {
    flow_.Funnel(11);
    UserSignAndLoadMainMenuFromStart();
  } else {
    ShowLoginOptionsPanel();
  }
}

// True means that the backend answered and did not turn the client away. No answer opens a popup
// whose action starts the check again; a refusal opens none here, as it has its own screens. False
// also covers the case that the owner went away during the request, so callers must test for that
// before they touch it.
Task<bool> SignInFlow::AuthVersionCheck() {
  std::weak_ptr<bool> alive = context_.alive;
  auto check = context_.lobby.VersionCheck();
  const std::optional<nlohmann::json> answer = co_await check;
  if (alive.expired()) co_return false;
  if (!answer) {
    platform::log::Warn("Auth Version Check Failed!");
    flow_.reconnectButton = false;
    authReconnectButton = true;
    flow_.Loading().EnableMatchmakingParent(false);
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "AuthVersionCheck", "error!");
    flow_.errorHandler().OpenErrorPopUp(core::ErrorTypes::AuthVersionCheck, [this] { OnAuthReconectPressed(); });
    co_return false;
  }
  if (ConnectionManager::CheckIfMaintenanceOrForceUpdate(*answer)) {
    platform::log::Info("Maintenance or Force Update!");
    flow_.reconnectButton = false;
    co_return false;
  }
  platform::log::Info("Auth Version Check Success!");
  co_return true;
}

void SignInFlow::OnAuthReconectPressed() {
  flow_.Funnel(12);
  authReconnectButton = false;
  // The retry runs the login along with the check and sits in authTask_, so ExpressLoginWith stays
  // out until it completes.
  authTask_ = context_.auth.AuthCheckAndLoginOnReconnect();
}

void SignInFlow::InitializeMaxSdk() {
  auto* sdk = core::Service<core::AdSdk>::Get(context_.runtime);
  if (!sdk) return;
  sdk->SetSdkKey(context_.options.adSdkKey);
  sdk->InitializeSdk([] {});
  if (auto* tracking = core::Service<core::TrackingPermission>::Get(context_.runtime)) tracking->RequestAuthorization();
  // Records that the start was requested, not that the SDK is ready: the completion callback above
  // is empty.
  maxSDKInitialized = true;
}

Task<void> SignInFlow::SetABCategory() {
  std::weak_ptr<bool> alive = context_.alive;
  if (auto* test = core::TestUtility::Instance(); test && test->TestUtilityEnabledCheck()) {
    // The developer test switches pick the next-unit category instead.
    if (auto* user = core::User::Instance()) {
      const auto& vars = test->testVariables;
      user->nextUnitCategory = vars && vars->specificNextUnitCategoryEnabled ? vars->nextUnitCategory
                                                                               : core::NextUnitCategory::NextUnit;
    }
    // abCategorySet stays as it is on this path, since nothing was fetched.
    co_return;
  }
  auto fetch = context_.http.SetABCategory();
  bool fetched = false;
  // Start-up does not depend on the categories, so a failure is logged and ends here;
  // abCategorySet then stays down.
  try {
    fetched = co_await fetch;
  } catch (const std::exception& e) {
    platform::log::Error("A/B categories: {}", e.what());
  }
  if (alive.expired()) co_return;
  if (fetched) abCategorySet = true;
}

void SignInFlow::ShowLoginOptionsPanel() {
  flow_.GetPrefs();
  flow_.UpdateLoadingProgressFromStart(40, "");
  flow_.loadingProgressBar = false;
  appleLoginPanel = false;
  loginOptionsPanel = true;
  flow_.Funnel(10);
}

void SignInFlow::LoginWith(core::LoginProvider provider) {
  // The panel's flag is also the lock: it drops before the login starts, so a double tap starts
  // one login.
  if (!loginOptionsPanel) return;
  if (auto* audio = core::AudioManager::Instance()) audio->PlaySfx("click", core::SFX::Menu, 0.2f);
  loginOptionsPanel = false;
  flow_.loadingProgressBar = true;
  authTask_ = context_.auth.LoginWith(provider, true);
}

void SignInFlow::ExpressLoginWith(core::LoginProvider provider) {
  // No panel flag guards this entry, so it tests for a running login itself; otherwise the
  // assignment below would replace the handle of a task still at work.
  if (signingIn_ || (authTask_ && !authTask_->IsCompleted())) {
    platform::log::Warn("sign-in: a login is running; the express login is ignored");
    return;
  }
  authTask_ = context_.auth.ExpressLoginWith(provider, true);
}

// ---- Sign-in ----

void SignInFlow::UserSignAndLoadMainMenuFromStart() {
  if (signingIn_) {
    platform::log::Warn("sign-in: already running; the second request is ignored");
    return;
  }
  signInTask_ = SignIn();
}

Task<void> SignInFlow::SignIn() {
  signingIn_ = true;
  std::weak_ptr<bool> alive = context_.alive;
  ErrorHandler& errors = flow_.errorHandler();
  errors.Clear();
  // RelogUser raises this flag and returns early while it is up, so lowering it here lets a later
  // failure relog again.
  errors.isErrorProcessOngoing = false;
  flow_.Funnel(13);
  loginOptionsPanel = authReconnectButton = flow_.reconnectButton = false;
  flow_.loadingProgressBar = true;
  const int64_t start = context_.EpochMilliseconds();
  if (!flow_.appOpenSend) flow_.openingTime = start;
  flow_.UpdateLoadingProgressFromStart(40, "Checking for updates...");
  platform::log::Info("Getting Lobby & User Data from Server!");
  // All three tasks are started before the first is awaited and so overlap: if they take 2, 3 and
  // 1 seconds, the wait is about 3, not 6. Each is awaited even when an earlier one failed, so
  // none is still running when the result is judged. Nothing of this object is touched between the
  // waits, so one alive test after them is enough.
  auto login = context_.user.UserLogin(true);
  auto lobby = GetAllLobbyData();
  auto loading = flow_.LoadLoadingSceneAsync();
  const nlohmann::json loggedIn = co_await login;
  const bool lobbyApplied = co_await lobby;
  const bool loaded = co_await loading;
  if (alive.expired()) co_return;
  // Lowered on success and failure alike, before any popup opens, so that the relog offered there
  // can sign in again. The menu load below is no longer covered by it, though busy() still reports
  // signInTask_.
  signingIn_ = false;
  const bool maintenance = ConnectionManager::CheckIfMaintenanceOrForceUpdate(loggedIn);
  // The JSON has to be the boolean true; an object, a null or the number 1 compares unequal and
  // counts as a failed login.
  if (loggedIn != true || !lobbyApplied || !loaded) {
    flow_.Funnel(24);
    if (maintenance) flow_.Funnel(25);
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                  "User&Lobby get error after: " + std::to_string(context_.EpochMilliseconds() - start));
    // Maintenance and forced update bring their own panel, and a relog popup on top would only
    // lead back to the same refusal.
    if (!maintenance) {
      errors.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true,
                                                false);
    }
    co_return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "User&LobbyData data ready in " + std::to_string(context_.EpochMilliseconds() - start));
  flow_.Funnel(26);
  // The ad SDK started with the second start-up functions; its funnel step
  // is the sign-in's, after the login and the lobby data.
  if (maxSDKInitialized) flow_.Funnel(27);
  flow_.GooglePlayInstallReferrerData();
  signedIn_ = true;
  const bool menuLoaded = co_await flow_.menuFlow().StartMenuLoad(true);
  if (alive.expired()) co_return;
  if (menuLoaded) {
    flow_.Funnel(48);
    flow_.ReportEmojiMapStep();
    if (auto* analytics = core::Service<core::AnalyticsClient>::Get(context_.runtime))
      analytics->TrySendOrvaneUserData();
    core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                  "Everything finished after " + std::to_string(context_.EpochMilliseconds() - start));
    co_return;
  }
  core::KZEventLogger::EventLog(EventLogLevel::Warning, EventLogType::None, "UserSignAndLoadMainMenuFromStart",
                                "Error after " + std::to_string(context_.EpochMilliseconds() - start));
  flow_.Funnel(47);
  // Stopped before the popup opens, so the first-load timeout cannot run out behind it.
  flow_.menuFlow().KillFirstLoadTimeout();
  errors.OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError, core::PredefinedActionTypes::Relog, true,
                                            false);
}

Task<bool> SignInFlow::GetAllLobbyData() {
  std::weak_ptr<bool> alive = context_.alive;
  flow_.ReportIdHandover();
  flow_.Funnel(21);
  const int64_t start = context_.EpochMilliseconds();
  auto download = context_.lobby.GetAllLobbyData(lobbyDataVersion);
  bool applied = false;
  // SignIn awaits this task without a try block. An exception passed on would end it before
  // signingIn_ is lowered, and every later sign-in request would be ignored.
  try {
    applied = co_await download;
  } catch (const std::exception& e) {
    platform::log::Error("lobby data: {}", e.what());
  }
  // From here on a false result stands for a failed download, tables that were not applied or an
  // owner that is gone; SignIn treats the first two alike and tests for the third itself.
  if (alive.expired()) co_return false;
  if (!applied) {
    flow_.Funnel(22);
    platform::log::Error("No Lobby Data from server!");
    co_return false;
  }
  // The texts are optional in the tables; when absent, the loading screen's are not touched.
  if (const auto& t = context_.lobby.tables.matchmakingTexts) LoadingManager::Of(context_.runtime).SetMatchmakingTexts(*t);
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "LobbyData",
                                "lobby data ready in " + std::to_string(context_.EpochMilliseconds() - start));
  flow_.Funnel(23);
  platform::log::Info("Lobby Data ready!");
  co_return true;
}

// ---- What the downloads report ----

void SignInFlow::SetTestServerEnvironment() {
  // Nothing switches here: the request is logged, and the call below decides whether events stay
  // on.
  platform::log::Warn("the backend asks for the test environment; this client stays on its own");
  CheckAppAndServerEnvironment();
}

void SignInFlow::CheckAppAndServerEnvironment() {
  auto* role = core::Service<core::AppRoleServices>::Get(context_.runtime);
  // A missing service counts as production, so the client's own environment then decides alone.
  // Events stay on just when both sides are production: a production client on a test backend
  // turns them off.
  const bool serverProduction = !role || role->ServerEnvironment() == core::KZEnvironment::PRODUCTION;
  if (context_.environment != core::KZEnvironment::PRODUCTION || !serverProduction) flow_.DisableEventsForTest();
}

void SignInFlow::CheckTestUser() {
  auto* role = core::Service<core::AppRoleServices>::Get(context_.runtime);
  // The user is not looked at; the call itself is the report. Here a missing service does nothing,
  // unlike in CheckAppAndServerEnvironment, and a backend outside production is left to that
  // method.
  if (role && role->ServerEnvironment() == core::KZEnvironment::PRODUCTION) flow_.DisableEventsForTest();
}

void SignInFlow::EnablePvpButton(bool on) { flow_.menuFlow().EnablePvpButton(on); }
void SignInFlow::EnableCoopButton(bool on) { flow_.menuFlow().EnableCoopButton(on); }
void SignInFlow::EnableFriendlyPvpButton(bool on) { flow_.menuFlow().EnableFriendlyPvpButton(on); }
void SignInFlow::EnableFriendlyCoopButton(bool on) { flow_.menuFlow().EnableFriendlyCoopButton(on); }
void SignInFlow::EnableRandomKravoButton(bool on) { flow_.menuFlow().EnableRandomKravoButton(on); }
void SignInFlow::EnableEventsKravoButton(bool on) { flow_.menuFlow().EnableEventsKravoButton(on); }
void SignInFlow::SetMatchmakingMatchLoadDelay(float seconds) {
  // Zero or a negative value keeps the delay already set.
  if (seconds > 0) flow_.matchFlow().MatchmakingMatchLoadDelay = seconds;
}

void SignInFlow::SetShowLatencyOnMatch(bool show) { flow_.matchFlow().showLatencyOnMatch = show; }
void SignInFlow::SetDefaultRegion(const std::string& awsZone) { flow_.matchFlow().defaultRegion = awsZone; }
void SignInFlow::SetFirstTutorialMatchFinished() { flow_.menuFlow().firstTutorialMatchFinished = true; }
void SignInFlow::SetTutorialFinished() { flow_.menuFlow().SetTutorialFinished(true); }
void SignInFlow::SetUserNameSet() { flow_.menuFlow().SetUserNameSet(); }
void SignInFlow::TutorialProgressLog(int32_t phase) { flow_.menuFlow().TutorialProgressLog(phase); }
void SignInFlow::SetReconnectionMatchData(const nlohmann::json& match) {
  flow_.matchFlow().reconnectionMatchData = match;
}

}  // namespace client
