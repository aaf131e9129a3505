// The matchmaking screens, drawn with the platform widgets.
//
// MatchMakingSearchPanel: the searching view on the persistent loading
// canvas (status text with its running dots, a tip, the cancel button) while
// a search runs and while a pre-loaded match scene waits. LoadingManager
// reaches it through LoadingManager::searchingView.
//
// MatchMakingPanel: the main menu's friendly-battle chooser, the room
// chooser, the room-creation view with the new room's code and the join view
// where a code is typed. It starts searches through the matchmaking client
// and forwards the client's screen requests to its views and to the
// searching view.
//
// Widgets carry stable object names ("MatchMakingPanel/FriendlyJoinPanel/
// ConnectButton") so a driver can press them by path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/loading_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class CanvasGroup;
class Graphic;
class Image;
class InputField;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

// The n-th of the tips the loading screen and the searching view show in turn.
std::string LoadingTip(size_t n);

class MatchMakingSearchPanel final : public platform::engine::Behaviour, public SearchingView {
 public:
  // Builds the view under `parent` (the loading canvas) and registers it
  // with the Runtime's LoadingManager.
  void Build(platform::ui::RectTransform& parent);

  // Whether the co-op text is the mode text; read when the view opens.
  std::function<bool()> isCoOpGamePlay;
  // Runs each time the view opens (the menu's tips panel shows a new tip);
  // without it the view shows its own next tip.
  std::function<void()> onShown;

  // SearchingView
  void SetSearchingPanelActive(bool active, std::function<void()> deactivate, bool isCancelButtonClicked) override;
  void SetMatchmakingSearchPanelText(const std::string& text) override;
  platform::ui::Button* cancelButton() override { return cancel_; }
  void SetCancelButton(bool isEnabled) override;

  platform::engine::GameObject& area() const { return *area_; }
  // The tips area ("TipsArea") and its tip line.
  platform::ui::RectTransform& tipsArea() const;
  platform::ui::Text& tip() const { return *tip_; }
  const std::string& statusText() const;
  bool fading() const { return fading_; }

 protected:
  void OnDestroy() override;

 private:
  void FadeAll(float textAlpha, float imageAlpha, float textSeconds, float imageSeconds,
               std::function<void()> onFirstImage);
  platform::engine::GameObject* area_ = nullptr;
  platform::ui::Text *status_ = nullptr, *tip_ = nullptr;
  platform::ui::CanvasGroup* tipsGroup_ = nullptr;
  platform::ui::Button* cancel_ = nullptr;
  std::vector<platform::ui::Text*> texts_;
  std::vector<platform::ui::Image*> images_;
  platform::tween::Sequence dotsSequence_;
  std::vector<platform::tween::Tween> fades_;
  bool fading_ = false;
  size_t tipIndex_ = 0;
};

// What the menu panel needs of the rest of the phone.
struct MatchMakingPanelDeps {
  // The matchmaking client (none: nothing is available).
  std::function<bool()> newMatchmakingAvailable;
  std::function<void()> matchMakingConnect;
  std::function<void(int32_t roomCode)> friendlyMatchmakingConnect;
  std::function<void()> matchmakingCancel;
  // The lobby configuration's friendly switches and the maintenance notice.
  std::function<bool()> friendlyPvpActive, friendlyCoopActive, beforeMaintenance;
  // The root object's match flags.
  std::function<void(bool coop)> setIsCoOpGamePlay;
  std::function<void(const std::string& id)> setGameModeId;
  // The game-mode event the menu's event button searches for (the lobby
  // configuration's challenge event); empty: none.
  std::function<std::string()> challengeEventId;
};

// The matchmaking client of `runtime`, looked up at each call (none before
// the flow creates it).
void UseGameliftClient(platform::engine::Runtime& runtime, MatchMakingPanelDeps& deps);
class ConnectionManager;
// The menu's wiring: the matchmaking client, the live flow controller's
// switches and the root object's flags.
MatchMakingPanelDeps MenuMatchmakingDeps(platform::engine::Runtime& runtime, std::function<ConnectionManager*()> flow);

class MatchMakingPanel final : public platform::engine::Behaviour {
 public:
  // Builds the four views under `parent` (hidden) and wires every button;
  // the loading canvas's cancel button now cancels the search.
  void Initialize(platform::ui::RectTransform& parent, MatchMakingPanelDeps deps,
                  std::function<void()> enableAfterMatchMakingPanelClose = nullptr);

  void OpenMatchMakingPanel();
  void StartDirectMatchMaking();
  void SetMatchMakingCode(const std::string& matchCode);
  void CloseMatchMakingPanel();
  void CloseMatchMakingSearchPanel();
  void SetMatchmakingSearchPanelText(const std::string& text);
  void SetFriendlyJoinMessage();
  void SetMatchmakingCancelButton(bool isEnabled);
  void SetActive(bool active);
  void EnableFriendlyPvpButton(bool enable);
  void EnableFriendlyCoopButton(bool enable);
  void FriendlyMatchCodeJoin(int32_t matchCode);
  // The code's decimal text (the matchmaking client's room report).
  void FriendlyBattleCode(int32_t code) { SetMatchMakingCode(std::to_string(code)); }

  std::vector<std::function<void()>> OnMatchMakingClosed;

  // The join view's typed code: a decimal 32-bit integer, else none.
  static std::optional<int32_t> ParseRoomCode(const std::string& text);

 protected:
  void OnDestroy() override;

 private:
  void FriendlyClick(bool coop);
  void CreateClick();
  void JoinClick();
  void ConnectClick();
  void Cancel();
  void Interactable(platform::ui::Button* button, bool on);
  MatchMakingPanelDeps deps_;
  platform::engine::GameObject *root_ = nullptr, *battleMode_ = nullptr, *friendlyMode_ = nullptr,
                               *friendlyCreate_ = nullptr, *friendlyJoin_ = nullptr;
  platform::ui::Button *pvp_ = nullptr, *coop_ = nullptr, *connect_ = nullptr;
  platform::ui::Text *matchCode_ = nullptr, *placeholder_ = nullptr;
  platform::ui::InputField* codeInput_ = nullptr;
  platform::tween::Tween openTween_;
};

// The matchmaking client's screen requests (the screen part of
// network::matchmaking::GameliftClientPort): the main menu's panel while the
// menu is loaded, the loading canvas's searching view always.
class MatchmakingScreenRequests {
 public:
  explicit MatchmakingScreenRequests(platform::engine::Runtime& runtime) : runtime_(runtime) {}
  // The menu's panel; null outside the main menu.
  MatchMakingPanel* Panel() const;
  bool MainMenuExists() const { return Panel() != nullptr; }
  void CloseMatchMakingSearchPanel();
  void DisableMatchmakingCancelButton() { SetCancelButton(false); }
  void SetMatchmakingSearchButtonActive(bool active) { SetCancelButton(active); }
  void FriendlyBattleCode(int32_t code);
  void SetFriendlyJoinMessage();
  void EnableMatchMakingPanel(bool on) { LoadingManager::Of(runtime_).EnableMatchMakingPanel(on); }
  bool CheckIfMatchmakingPanelIsActive() const { return LoadingManager::Of(runtime_).CheckIfMatchmakingPanelIsActive(); }
  // The search text becomes the "match found" text.
  void ShowMatchFound();
  void ClearCancelButtonClicked() { LoadingManager::Of(runtime_).isCancelButtonClicked = false; }

 private:
  void SetCancelButton(bool enabled);
  platform::engine::Runtime& runtime_;
};

}  // namespace client
