#include "client/menu_flow.h"

#include "client/connection_manager.h"
#include "core/client_manager.h"
#include "core/constants.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace client {

void MenuFlow::BattleCompleted() { flow_.BattleCompleted(); }
void MenuFlow::SetUserNameAndUpdateUI(const std::string& userName) { flow_.SetUserNameAndUpdateUI(userName); }
void MenuFlow::CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel) {
  flow_.CheckSceneLoadAndConnectToGameSession(showReconnectionPanel);
}
void MenuFlow::SetUserNameSet() { flow_.SetUserNameSet(); }

void MenuFlow::InvokeDayEndRefreshEvent() {
  flow_.DayEndRefreshForDailies.Raise();
  flow_.DayEndRefreshForGameModeEvents.Raise();
}

void MenuFlow::InvokeDayEndQuestRefreshEvent() { flow_.DayEndRefreshForQuest.Raise(); }

bool MenuFlow::IsUserNameSet() const { return flow_.IsUserNameSet; }
bool MenuFlow::IsTutorialFinished() const { return flow_.IsTutorialFinished; }

void MenuFlow::SetTutorialFinished(bool finished) {
  if (finished) {
    flow_.SetTutorialFinished();
    return;
  }
  flow_.IsTutorialFinished = false;
  context_.runtime.settings().SetInt(core::Constants::TUTORIAL_FINISHED, 0);
}

bool MenuFlow::BeforeMaintenance() const { return flow_.recoveryFlow().BeforeMaintenance; }

bool MenuFlow::ModeActive(std::string_view configSwitch) const {
  if (configSwitch == "pvpActiveConfig") return flow_.pvpActiveConfig;
  if (configSwitch == "coopActiveConfig") return flow_.coopActiveConfig;
  if (configSwitch == "friendlyPvpActiveConfig") return flow_.friendlyPvpActiveConfig;
  if (configSwitch == "friendlyCoopActiveConfig") return flow_.friendlyCoopActiveConfig;
  platform::log::Warn("tutorial: no configuration switch {}", configSwitch);
  return false;
}

void MenuFlow::TutorialProgressLog(int32_t phase) { flow_.TutorialProgressLog(phase); }
void MenuFlow::OpenUserNamePanel() { flow_.ActivateUserNameSettingProcess(); }

void MenuFlow::SetIsTutorialGameplay(bool on) {
  if (auto* root = core::ClientManager::Instance()) root->isTutorialGameplay = on;
}

int32_t MenuFlow::HighestTrophy() const {
  auto* user = core::User::Instance();
  return user ? user->HighestTrophy : 0;
}

int32_t MenuFlow::TotalMatchCount() const {
  auto* user = core::User::Instance();
  return user ? user->MatchWinCount + user->MatchLoseCount : 0;
}

void MenuFlow::EventLogDontCall(const core::EventLogRecord& r) {
  auto* root = core::ClientManager::Instance();
  context_.gateway.EventLogDontCall(r.level, r.type, r.module, r.exceptionMessage, r.exceptionStackTrace,
                                    r.backendResponse, root ? root->MatchID() : std::string());
}

void MenuFlow::SaveAvatarIndex() { context_.actions.SaveAvatarIndex(); }
void MenuFlow::SaveDecks() { context_.actions.SaveDecks(); }
bool MenuFlow::FirstTutorialMatchFinished() const { return flow_.FirstTutorialMatchFinished; }
core::Event<>& MenuFlow::DayEndRefreshForDailies() { return flow_.DayEndRefreshForDailies; }

}  // namespace client
