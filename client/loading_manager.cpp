/*
 * Switches the parts of the loading canvas by writing plain flags and, when one is registered,
 * driving the searching view. The panel methods set their own flags directly but pass the canvas
 * flag through CheckAndSetEnableLoadingCanvas, which can refuse to hide it. Flags that a method
 * leaves alone keep their value from earlier calls, so the order of calls shapes the screen.
 */
#include "client/loading_manager.h"

#include "gui/screen_parts.h"
#include "core/runtime_slots.h"

namespace client {

LoadingManager& LoadingManager::Of(platform::engine::Runtime& runtime) {
  return core::GetRuntimeState<LoadingManager>(runtime);
}

void LoadingManager::CheckAndSetEnableLoadingCanvas(bool enable) {
  if (!enable && errorPopupActive && errorPopupActive()) return;
  loadingCanvas = enable;
}

void LoadingManager::EnableLoadingCanvas(bool enable) {
  tipsParent = true;
  backgroundTinted = true;
  matchMakingParent = false;
  CheckAndSetEnableLoadingCanvas(enable);
}

void LoadingManager::EnableMatchmakingParent(bool enable) {
  gameLogo = true;
  matchMakingParent = enable;
}

void LoadingManager::EnableMatchMakingPanel(bool enable, std::function<void()> deactivate) {
  gameLogo = false;
  cancelButton = enable;
  CheckAndSetEnableLoadingCanvas(enable);
  matchMakingParent = enable;
  // With no view to fade out, `deactivate` runs here at once, so the caller's follow-up is not
  // lost.
  if (!searchingView) {
    if (deactivate) deactivate();
    return;
  }
  // A call without `deactivate` passes false for the cancel click even when
  // `isCancelButtonClicked` is set, so the view does not take its fade-out path.
  if (deactivate) searchingView->SetSearchingPanelActive(enable, std::move(deactivate), isCancelButtonClicked);
  else searchingView->SetSearchingPanelActive(enable, nullptr, false);
}

void LoadingManager::ToggleFriendlyMatchCanceledPanel(bool active) {
  if (!active) {
    friendlyMatchCanceledPanel = false;
    EnableMatchMakingPanel(false);
    return;
  }
  gui::parts::Click();
  friendlyMatchCanceledPanel = true;
  ++friendlyMatchCanceledOpenings;
}

void LoadingManager::SetMatchmakingTexts(const MatchmakingTexts& configured) {
  auto set = [](std::string& to, const std::string& text) {
    if (!text.empty()) to = text;
  };
  set(texts.reconnectingLocalizedString, configured.reconnectingLocalizedString);
  set(texts.lookingForBattleLocalizedString, configured.lookingForBattleLocalizedString);
  set(texts.lookingCoopLocalizedString, configured.lookingCoopLocalizedString);
  set(texts.waitingForOpponentLocalizedString, configured.waitingForOpponentLocalizedString);
  set(texts.matchFoundLocalizedString, configured.matchFoundLocalizedString);
  set(texts.matchFinishedString, configured.matchFinishedString);
}

// The tips stay hidden until EnableLoadingCanvas turns them on again. The status text is stored
// even without a view, and the final request is not subject to the popup check, which applies to
// hiding alone.
void LoadingManager::OpenReconnectionAndInfoPanel(InfoState info) {
  gameLogo = false;
  matchMakingParent = true;
  tipsParent = false;
  cancelButton = false;
  switch (info) {
    case InfoState::OpponentConnecting: infoText = texts.waitingForOpponentLocalizedString; break;
    case InfoState::Reconnect: infoText = texts.reconnectingLocalizedString; break;
    case InfoState::MatchCancel: infoText = texts.matchFinishedString; break;
    case InfoState::NoConnection: infoText = "NO CONNECTION"; break;
    case InfoState::MoreThan1Device: infoText = "SIGNING OUT"; break;
    case InfoState::Empty: infoText = "LOADING"; break;
  }
  if (searchingView) searchingView->SetMatchmakingSearchPanelText(infoText);
  CheckAndSetEnableLoadingCanvas(true);
}

}  // namespace client
