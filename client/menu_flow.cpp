// The main menu's seams, its tutorial and its switches: what the menu's
// actions, its tutorial and the foundation ask of the flow controller, the
// battle buttons as the configuration switches them, the tutorial's
// progress and the user-name panel.
#include "client/menu_flow.h"

#include "client/connection_manager.h"
#include "core/client_manager.h"
#include "core/constants.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/main_menu.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace client {

using platform::task::Task;

// ---- The menu's backend actions ----

void MenuFlow::SetUserNameAndUpdateUI(const std::string& userName) {
  // Either half may be absent: without a loaded user only the menu changes, and without a menu the
  // name still reaches the user object, from which LoadMainMenuAndShowIt hands it to the next
  // menu.
  if (auto* user = core::User::Instance()) user->UserName = userName;
  if (auto* menu = flow_.Menu()) menu->SetUserName(userName);
}

void MenuFlow::CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel) {
  flow_.matchFlow().CheckSceneLoadAndConnectToGameSession(showReconnectionPanel);
}

void MenuFlow::SetUserNameSet() {
  // The member answers IsUserNameSet during this run, while the stored 1 is what the next start-up
  // reads; both have to change together.
  userNameSet = true;
  context_.runtime.settings().SetInt(core::Constants::IS_USER_NAME_SET, 1);
}

void MenuFlow::InvokeDayEndRefreshEvent() {
  // Quest listeners hang on an event of their own, raised by InvokeDayEndQuestRefreshEvent, so a
  // day-end caller that also wants new quests has to make both calls.
  dayEndRefreshForDailies.Raise();
  DayEndRefreshForGameModeEvents.Raise();
}

void MenuFlow::InvokeDayEndQuestRefreshEvent() { DayEndRefreshForQuest.Raise(); }

// ---- The main-menu tutorial ----

void MenuFlow::SetTutorialFinished(bool finished) {
  tutorialFinished = finished;
  context_.runtime.settings().SetInt(core::Constants::TUTORIAL_FINISHED, finished ? 1 : 0);
}

bool MenuFlow::BeforeMaintenance() const { return flow_.recoveryFlow_.BeforeMaintenance; }

bool MenuFlow::ModeActive(std::string_view configSwitch) const {
  // Matches the exact, case-sensitive name and returns the raw configuration switch. Maintenance
  // is not mixed in; a caller asks BeforeMaintenance for that. An unknown name counts as off.
  if (configSwitch == "pvpActiveConfig") return pvpActiveConfig;
  if (configSwitch == "coopActiveConfig") return coopActiveConfig;
  if (configSwitch == "friendlyPvpActiveConfig") return friendlyPvpActiveConfig;
  if (configSwitch == "friendlyCoopActiveConfig") return friendlyCoopActiveConfig;
  platform::log::Warn("tutorial: no configuration switch {}", configSwitch);
  return false;
}

void MenuFlow::SetIsTutorialGameplay(bool on) {
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = on;
}

int32_t MenuFlow::HighestTrophy() const {
  auto* user = core::User::Instance();
  return user ? user->HighestTrophy : 0;
}

int32_t MenuFlow::TotalMatchCount() const {
  auto* user = core::User::Instance();
  // Wins plus losses, so 7 won and 3 lost give 10. Without a loaded user the count is 0, the same
  // as for a new player.
  return user ? user->MatchWinCount + user->MatchLoseCount : 0;
}

// ---- Tutorial decision ----

bool MenuFlow::TutorialEnabled() const {
  const auto* root = core::ClientManager::Instance();
  return root && root->tutorialEnabled;
}

bool MenuFlow::TutorialMatchExists() const {
  // All three conditions must hold. A player who finished the first match but not the whole
  // tutorial gets false here and so loads the menu, where SetTutorialProcess still marks the
  // session as tutorial play.
  return TutorialEnabled() && !tutorialFinished && !firstTutorialMatchFinished;
}

bool MenuFlow::SetTutorialMatchProcess() {
  // When no tutorial match is due, the root flag and the analytics page stay as they were.
  // LoadMainMenuData keeps the result in a local, because the call has side effects and must run
  // once per load.
  if (!TutorialMatchExists()) return false;
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = true;
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(context_.runtime))
    analytics->SetCurrentPage(core::CurrentPage::Tutorial);
  return true;
}

void MenuFlow::SetTutorialProcess() {
  if (!TutorialEnabled()) return;
  // The negated flag also clears an older true: once the tutorial is finished, the root object and
  // the menu both receive false.
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = !tutorialFinished;
  if (auto* menu = flow_.Menu()) menu->SetTutorialGameplay(!tutorialFinished);
}

// ---- Tutorial progress and user name ----

void MenuFlow::TutorialProgressLog(int32_t value) {
  auto* user = core::User::Instance();
  // Progress only moves forward. With state 300 a value of 403 is sent; with state 403 another
  // 403, or anything lower, is dropped.
  if (!user || user->TutorialProgressState >= value) return;
  flow_.Track(context_.user.TutorialProgressLog(value));
}

void MenuFlow::SetTutorialMatchEnd() {
  TutorialProgressLog(403);
  context_.runtime.settings().SetInt(core::Constants::FIRST_TUTORIAL_MATCH_FINISHED, 1);
}

void MenuFlow::ActivateUserNameSettingProcess() {
  auto* menu = flow_.Menu();
  if (!menu) return;
  auto* user = core::User::Instance();
  // The callback can run more than once, because a refused name leaves the panel open with its
  // button enabled again. Without a user the panel starts with an empty name.
  menu->OpenUserNameSetPanel(user ? user->UserName : std::string(),
                             [this](const std::string& userName) { flow_.Track(ConfirmUserName(userName)); });
}

// The name is taken by value because the coroutine frame must own it after the panel's callback,
// and the reference it was given, are gone.
Task<void> MenuFlow::ConfirmUserName(std::string userName) {
  // Copied into the frame before the first suspension: afterwards this object may no longer exist,
  // and only a local can tell.
  std::weak_ptr<bool> alive = context_.alive;
  auto* menu = flow_.Menu();
  // Blocks a second press while a request is running. UsernameSetFail switches the button back on;
  // success closes the panel.
  if (menu) menu->EnableUserNameConfirmButton(false);
  auto* user = core::User::Instance();
  if (user && user->UserName == userName) {
    UsernameSetSuccess(std::nullopt, userName);  // the same name: nothing to send
    co_return;
  }
  auto call = context_.user.UserSetUserName(userName);
  backend::http::UserNameGetResponse* answer = co_await call;
  if (alive.expired()) co_return;
  // A null answer becomes an ordinary failure, so the branch below handles one shape. The messsage
  // field has two roles: the stored name on success, the text for the player on failure.
  const backend::http::UserNameGetResponse result =
      answer ? *answer : backend::http::UserNameGetResponse{false, "Connection Error!"};
  if (result.success) UsernameSetSuccess(result.messsage, userName);
  else UsernameSetFail(result.messsage);
}

void MenuFlow::UsernameSetFail(const std::string& message) {
  if (auto* menu = flow_.Menu()) {
    menu->EnableUserNameConfirmButton(true);
    menu->SetUserNamePanelMessage(message);
  }
}

void MenuFlow::UsernameSetSuccess(const std::optional<std::string>& storedName, const std::string& typed) {
  flow_.AdjustRegistrationCompleteEvent();
  // Accepting a name also ends the tutorial. Both members and both settings are written, so
  // TutorialMatchExists is false from now on and the next start-up reads the same state.
  userNameSet = true;
  context_.runtime.settings().SetInt(core::Constants::IS_USER_NAME_SET, 1);
  context_.runtime.settings().SetInt(core::Constants::TUTORIAL_FINISHED, 1);
  flow_.AdjustCompletedTutorialEvent();
  tutorialFinished = true;
  if (auto* menu = flow_.Menu()) menu->CloseUserNameSetPanel();
  // The backend's form wins over the typed one: stored "Ann" with typed "ann" shows "Ann". With no
  // stored form, the unchanged-name case, the typed text is used.
  SetUserNameAndUpdateUI(storedName ? *storedName : typed);
  if (!flow_.signInFlow_.EulaAgreed) flow_.signInFlow_.EulaPanel = true;
}

// ---- The foundation ----

void MenuFlow::EventLogDontCall(const core::EventLogRecord& r) {
  auto* root = core::ClientManager::Instance();
  context_.gateway.EventLogDontCall(r.level, r.type, r.module, r.exceptionMessage, r.exceptionStackTrace,
                                    r.backendResponse, root ? root->MatchID() : std::string());
}

void MenuFlow::SaveAvatarIndex() { context_.actions.SaveAvatarIndex(); }
void MenuFlow::SaveDecks() { context_.actions.SaveDecks(); }

// ---- Battle-button switches ----

void MenuFlow::EnablePvpButton(bool on) {
  // The switch keeps the configuration's raw wish and maintenance only masks the button. Switched
  // on during maintenance, it stays true here while the menu gets false, so the wish is still
  // known afterwards. The co-op, friendly and Kravo setters follow the same pattern.
  pvpActiveConfig = on;
  if (auto* menu = flow_.Menu()) menu->EnablePvpButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

void MenuFlow::EnableCoopButton(bool on) {
  coopActiveConfig = on;
  if (auto* menu = flow_.Menu()) menu->EnableCoopButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

core::MainMenuServices* MenuFlow::FriendlyMenu() const {
  auto* menu = flow_.Menu();
  if (!menu) return nullptr;
  // One active kind is enough to show the parent button: PvP off and co-op on returns the menu,
  // both off hides the button and returns null.
  const bool shown = friendlyPvpActiveConfig || friendlyCoopActiveConfig;
  menu->EnableFriendlyButton(shown);
  return shown ? menu : nullptr;
}

void MenuFlow::EnableFriendlyPvpButton(bool on) {
  // Stored before FriendlyMenu runs, because that call reads both friendly switches; in the other
  // order the parent button would follow the old value.
  friendlyPvpActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyPvpButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

void MenuFlow::EnableFriendlyCoopButton(bool on) {
  friendlyCoopActiveConfig = on;
  if (auto* menu = FriendlyMenu()) menu->EnableFriendlyCoopButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

void MenuFlow::ApplyFriendlySwitches() {
  if (auto* menu = FriendlyMenu()) {
    menu->EnableFriendlyPvpButton(friendlyPvpActiveConfig);
    menu->EnableFriendlyCoopButton(friendlyCoopActiveConfig);
  }
}

void MenuFlow::EnableRandomKravoButton(bool on) {
  randomKravoActiveConfig = on;
  if (auto* menu = flow_.Menu()) menu->EnableRandomKravoButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

void MenuFlow::EnableEventsKravoButton(bool on) {
  eventsKravoActiveConfig = on;
  if (auto* menu = flow_.Menu()) menu->EnableEventsKravoButton(on && !flow_.recoveryFlow_.BeforeMaintenance);
}

}  // namespace client
