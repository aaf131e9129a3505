// LoadingManager: the loading canvas that covers every scene change, as
// state for the overlay to draw. Three shapes: the logo with the tips area
// (scene and data loads), the matchmaking area (a search), and the info
// panel with a status line (reconnecting, no connection ...). One per
// Runtime; it outlives the flow controllers.
#pragma once

#include <functional>
#include <string>

#include "core/lobby/menu_records.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
}

namespace client {

// The matchmaking screen's six texts: the lobby configuration's record.
using core::lobby::MatchmakingTexts;

enum class InfoState { OpponentConnecting = 0, Reconnect = 1, NoConnection = 2, MatchCancel = 3, MoreThan1Device = 4, Empty = 5 };

// The searching view of the matchmaking area (client/matchmaking_screens.h).
class SearchingView {
 public:
  virtual ~SearchingView() = default;
  // Off after a cancel click fades the view out, then runs `deactivate` and
  // hides the loading canvas; otherwise `deactivate` runs at once.
  virtual void SetSearchingPanelActive(bool active, std::function<void()> deactivate, bool isCancelButtonClicked) = 0;
  // The status text with its running dots.
  virtual void SetMatchmakingSearchPanelText(const std::string& text) = 0;
  virtual platform::ui::Button* cancelButton() = 0;
  // Red and pressable, or grey and not.
  virtual void SetCancelButton(bool isEnabled) = 0;
};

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
  // The logo hidden; the cancel button, the canvas and the matchmaking area
  // shown or hidden; then the searching view switched (with `deactivate`,
  // after a cancel click it fades out first).
  void EnableMatchMakingPanel(bool enable, std::function<void()> deactivate = nullptr);
  // The small popup telling that the invited friend refused: true plays the
  // click and opens it (its box grows from 0.8 to full size, again on every
  // opening); false closes it with the searching view.
  void ToggleFriendlyMatchCanceledPanel(bool active);

  bool loadingCanvas = false, gameLogo = false, matchMakingParent = false, tipsParent = true, cancelButton = false,
       backgroundTinted = true;
  bool friendlyMatchCanceledPanel = false;
  // Counts the openings, so that the overlay grows the box again on each.
  int friendlyMatchCanceledOpenings = 0;
  std::string infoText;
  // The searching panel's cancel button was used (the searching view, the
  // matchmaking client and the reconnect path set it).
  bool isCancelButtonClicked = false;
  // A sent invitation's cancel: the cancel button runs it once.
  std::function<void()> invitationCancel;
  // Registered by the view itself while it exists.
  SearchingView* searchingView = nullptr;
  // Whether the error popup shows (the live controller's handler); none: never.
  std::function<bool()> errorPopupActive;
  // The searching view's and the status line's texts, until the lobby
  // configuration sets them.
  MatchmakingTexts texts{"Reconnecting",         "Looking for battle", "Looking for partner",
                         "Waiting for opponent", "Match found",        "Match is finished"};
  // The lobby configuration's texts; an empty one keeps the text shown so far.
  void SetMatchmakingTexts(const MatchmakingTexts& configured);
};

}  // namespace client
