// LoadingManager: the loading canvas that covers every scene change, as
// state for the overlay to draw. Three shapes: the logo with the tips area
// (scene and data loads), the matchmaking area (a search), and the info
// panel with a status line (reconnecting, no connection ...). One per
// Runtime; it outlives the flow controllers.
#pragma once

#include <functional>
#include <string>

namespace platform::engine {
class Runtime;
}

namespace client {

enum class InfoState { OpponentConnecting = 0, Reconnect = 1, NoConnection = 2, MatchCancel = 3, MoreThan1Device = 4, Empty = 5 };

class LoadingManager {
 public:
  static LoadingManager& Of(platform::engine::Runtime& runtime);

  // Tips shown, the matchmaking area hidden, then the checked switch.
  void EnableLoadingCanvas(bool enable);
  // A request to hide the canvas is ignored while the error popup shows.
  void CheckAndSetEnableLoadingCanvas(bool enable);
  void EnableLogo(bool enable) { gameLogo = enable; }
  void ResetLoadingBackground() { backgroundTinted = true; }
  // The logo shows with the matchmaking area shown or hidden.
  void EnableMatchmakingParent(bool enable);
  void OpenReconnectionAndInfoPanel(InfoState info);
  bool CheckIfMatchmakingPanelIsActive() const { return loadingCanvas && matchMakingParent; }

  bool loadingCanvas = false, gameLogo = false, matchMakingParent = false, tipsParent = true, cancelButton = false,
       backgroundTinted = true;
  std::string infoText;
  // Whether the error popup shows (the live controller's handler); none: never.
  std::function<bool()> errorPopupActive;
  // The status texts of the matchmaking configuration.
  std::string waitingForOpponentText = "Waiting for opponent", reconnectingText = "Reconnecting",
              matchFinishedText = "Match finished";
};

}  // namespace client
