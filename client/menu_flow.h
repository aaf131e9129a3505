// MenuFlow: what the main menu's actions, its tutorial and the foundation
// ask of the phone client's flow controller: the after-match reload, the
// accepted user name, the day-end refresh events, the tutorial's state and
// switches, the player's saves and the diagnostic upload. Main thread
// only; it lives inside the ConnectionManager that builds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/event.h"
#include "core/services/client_flow.h"
#include "core/services/menu_actions.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"

namespace client {

class ConnectionManager;
struct FlowContext;

class MenuFlow final : public core::MenuActionFlow,
                       public core::PlayerActionFlow,
                       public core::MenuTutorialFlow,
                       public core::ClientFlowServices {
 public:
  MenuFlow(ConnectionManager& flow, FlowContext& context) : flow_(flow), context_(context) {}
  MenuFlow(const MenuFlow&) = delete;
  MenuFlow& operator=(const MenuFlow&) = delete;

  // ---- The menu's backend actions ----
  void BattleCompleted() override;
  void SetUserNameAndUpdateUI(const std::string& userName) override;
  void CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel) override;
  void SetUserNameSet() override;
  void InvokeDayEndRefreshEvent() override;
  void InvokeDayEndQuestRefreshEvent() override;

  // ---- The main-menu tutorial ----
  bool IsUserNameSet() const override;
  bool IsTutorialFinished() const override;
  void SetTutorialFinished(bool finished) override;
  bool BeforeMaintenance() const override;
  bool ModeActive(std::string_view configSwitch) const override;
  void TutorialProgressLog(int32_t phase) override;
  void OpenUserNamePanel() override;
  void SetIsTutorialGameplay(bool on) override;
  int32_t HighestTrophy() const override;
  int32_t TotalMatchCount() const override;

  // ---- The foundation ----
  // Through the gateway client, with the running match's id as game id.
  void EventLogDontCall(const core::EventLogRecord& record) override;
  void SaveAvatarIndex() override;
  void SaveDecks() override;
  bool FirstTutorialMatchFinished() const override;
  core::Event<>& DayEndRefreshForDailies() override;

 private:
  ConnectionManager& flow_;
  FlowContext& context_;
};

}  // namespace client
