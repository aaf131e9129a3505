// The client flow's screens, drawn with the platform widgets: the login
// scene's panels (licence, login options, progress, forced update,
// maintenance, the maintenance warning bar, the retry buttons), the one
// error popup, the loading canvas, and the small main menu (battle buttons,
// announcement line, trophies, user-name panel) that stands in for the menu
// shell behind core::MainMenuServices.
//
// Widgets carry stable object names so that a driver (a test, the
// autoplay) can press them by path, as "LoginCanvas/EulaPanel/AcceptButton".
#pragma once

#include <functional>
#include <string>

#include "client/connection_manager.h"
#include "client/emoji_deck_screen.h"
#include "client/matchmaking_screens.h"
#include "core/services/main_menu.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"

namespace platform::ui {
class Button;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

// "/"-joined names from the root object down.
std::string ObjectPath(const platform::engine::GameObject& object);
// A `path` names the object whose full path is it or ends with "/" + it.
// Presses the active, interactable button at `path`; false when none is there.
bool PressButton(const std::string& path);
// Whether an object at `path` is active in the hierarchy.
bool IsShown(const std::string& path);
// The text of the Text component at `path` as it shows (markup stripped,
// what a no-parse section holds kept); empty when none.
std::string TextAt(const std::string& path);

// The login scene's panels, following the controller's state every frame.
// Its buttons call the controller; `flow` returns the live controller (none
// while a restart replaces it).
class LoginScreen final : public platform::engine::Behaviour {
 public:
  void Build(std::function<ConnectionManager*()> flow);

 protected:
  void LateUpdate() override;

 private:
  std::function<ConnectionManager*()> flow_;
  platform::engine::GameObject *eula_ = nullptr, *options_ = nullptr, *progress_ = nullptr, *forceUpdate_ = nullptr,
                               *maintenance_ = nullptr, *warning_ = nullptr, *authRetry_ = nullptr,
                               *reconnect_ = nullptr, *apple_ = nullptr;
  platform::ui::Text *progressText_ = nullptr, *warningText_ = nullptr;
};

// The error popup and the loading canvas, on one persistent canvas above
// every scene; they follow the live controller's error handler and the
// LoadingManager.
class FlowOverlay final : public platform::engine::Behaviour {
 public:
  void Build(std::function<ConnectionManager*()> flow);

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  std::function<ConnectionManager*()> flow_;
  platform::engine::GameObject *popup_ = nullptr, *loading_ = nullptr, *logo_ = nullptr, *tips_ = nullptr;
  platform::ui::Text *message_ = nullptr, *caption_ = nullptr, *tip_ = nullptr;
  size_t tipsShown_ = 0;
  MatchMakingSearchPanel* search_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  // The friendly-match-cancelled popup and its growing box.
  platform::engine::GameObject* canceled_ = nullptr;
  platform::ui::RectTransform* canceledBox_ = nullptr;
  platform::tween::Tween canceledTween_;
  int canceledOpeningsSeen_ = 0;
};

// The stand-in ad SDK's advert on screen: a full-screen panel above every
// scene that counts down the advert's length; its close button ends the
// advert, watched once the count reached zero, closed early before.
class AdvertScreen final : public platform::engine::Behaviour {
 public:
  void Build(float lengthSeconds = 3);
  // Shows an advert; `done(watched)` runs once, on close.
  void Show(std::function<void(bool watched)> done);
  bool shown() const;

 protected:
  void Update() override;

 private:
  void Close();
  float length_ = 3, remaining_ = 0;
  std::function<void(bool)> done_;
  platform::engine::GameObject* panel_ = nullptr;
  platform::ui::Text *title_ = nullptr, *countdown_ = nullptr;
};

// The small main menu of scene 2.
class MainMenuScreen final : public platform::engine::Behaviour, public core::MainMenuServices {
 public:
  struct Actions {
    // The PvP battle button; none: a PvP search (DirectMatchMaking(true)).
    std::function<void()> pvp;
    // The friendly button's matchmaking panel.
    MatchMakingPanelDeps matchmaking;
    // The emoji page's save of the player's emoji deck.
    std::function<void()> saveEmojiDeck;
  };
  // On its own canvas "MainMenuCanvas", or under `host` (whose root canvas
  // the entry sequence shows).
  void Build(Actions actions, platform::ui::RectTransform* host = nullptr);

  void SetAnnouncementText(const std::string& text) override;
  void EnablePvpButton(bool enable) override;
  void EnableCoopButton(bool enable) override;
  void EnableFriendlyButton(bool enable) override;
  void EnableFriendlyPvpButton(bool enable) override;
  void EnableFriendlyCoopButton(bool enable) override;
  void EnableRandomKravoButton(bool enable) override;
  void EnableEventsKravoButton(bool enable) override;
  void Initialize() override;
  void ActivateMainMenuCanvas(const std::string& lastGameModeMatchIDToLink) override;
  void SetTutorialGameplay(bool on) override { tutorialGameplay_ = on; }
  void OpenUserNameSetPanel(const std::string& userName,
                            std::function<void(const std::string& userName)> onConfirm) override;
  void EnableUserNameConfirmButton(bool enable) override;
  void SetUserNamePanelMessage(const std::string& text) override;
  void CloseUserNameSetPanel() override;
  void SetUserName(const std::string& userName) override;

  // The battle buttons' searches, only while no search runs: the root
  // object's co-op flag (not `isPvp`) and no event, or the event's id and
  // no co-op, then the searching view and the matchmaking client's search.
  void DirectMatchMaking(bool isPvp);
  void GameModeMatchmaking(const std::string& eventId);

  // The user-name panel's input (the platform widgets have no text field).
  std::string userNameInput;
  bool initialized() const { return initialized_; }
  const std::string& lastGameModeMatchLinked() const { return lastGameModeMatch_; }
  MatchMakingPanel* matchMakingPanel() const { return matchMaking_; }
  EmojiDeckManager* emojiDeckManager() const { return emojiDeck_; }

 protected:
  void OnDestroy() override;

 private:
  platform::ui::Button* MakeBattleButton(const std::string& name, const std::string& label, float y);
  void StartSearch(bool coop, const std::string& eventId);
  Actions actions_;
  // What the searches read of the matchmaking wiring (the panel holds the rest).
  MatchMakingPanelDeps searchDeps_;
  platform::ui::Button *pvp_ = nullptr, *coop_ = nullptr, *friendly_ = nullptr, *friendlyPvp_ = nullptr,
                       *friendlyCoop_ = nullptr, *randomKravo_ = nullptr, *eventsKravo_ = nullptr;
  platform::ui::Text *announcement_ = nullptr, *userName_ = nullptr, *trophies_ = nullptr, *nameMessage_ = nullptr;
  platform::engine::GameObject* namePanel_ = nullptr;
  platform::ui::Button* nameConfirm_ = nullptr;
  MatchMakingPanel* matchMaking_ = nullptr;
  EmojiDeckManager* emojiDeck_ = nullptr;
  platform::ui::RectTransform* root_ = nullptr;
  platform::engine::GameObject* shown_ = nullptr;
  std::function<void(const std::string&)> onNameConfirm_;
  bool initialized_ = false, tutorialGameplay_ = false;
  std::string lastGameModeMatch_;
};

}  // namespace client
