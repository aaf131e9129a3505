// What the client flow controller needs of the main menu's controller
// (UIManager): present only while the main-menu scene is loaded. The battle
// buttons, the scrolling announcement line, the menu's entry sequence and
// the user-name panel.
#pragma once

#include <functional>
#include <string>

namespace core {

class MainMenuServices {
 public:
  virtual ~MainMenuServices() = default;
  virtual void SetAnnouncementText(const std::string& text) = 0;
  virtual void EnablePvpButton(bool enable) = 0;
  virtual void EnableCoopButton(bool enable) = 0;
  virtual void EnableFriendlyButton(bool enable) = 0;
  virtual void EnableFriendlyPvpButton(bool enable) = 0;
  virtual void EnableFriendlyCoopButton(bool enable) = 0;
  virtual void EnableRandomKravoButton(bool enable) = 0;
  virtual void EnableEventsKravoButton(bool enable) = 0;
  // Binds the menu (once per menu scene).
  virtual void Initialize() = 0;
  // The menu's entry sequence; `lastGameModeMatchIDToLink` is the event id of
  // the game-mode match just played, or empty.
  virtual void ActivateMainMenuCanvas(const std::string& lastGameModeMatchIDToLink) = 0;
  virtual void SetTutorialGameplay(bool on) = 0;
  // The user-name panel: opened with the name in its input and the action
  // its confirm button runs with the input's text.
  virtual void OpenUserNameSetPanel(const std::string& userName,
                                    std::function<void(const std::string& userName)> onConfirm) = 0;
  virtual void EnableUserNameConfirmButton(bool enable) = 0;
  virtual void SetUserNamePanelMessage(const std::string& text) = 0;
  virtual void CloseUserNameSetPanel() = 0;
  virtual void SetUserName(const std::string& userName) = 0;
};

}  // namespace core
