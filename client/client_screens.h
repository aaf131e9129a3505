// The client flow's screens, drawn with the platform widgets: the login
// scene's panels (licence, login options, progress, forced update,
// maintenance, the maintenance warning bar, the retry buttons), the one
// error popup and the loading canvas.
//
// Widgets carry stable object names so that a driver (a test, the
// autoplay) can press them by path, as "LoginCanvas/EulaPanel/AcceptButton".
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "client/connection_manager.h"
#include "client/emoji_deck_screen.h"
#include "client/matchmaking_screens.h"
#include "core/services/main_menu.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/ui/geometry.h"

namespace platform::ui {
class Button;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {

// "/"-joined names from the root object down.
std::string ObjectPath(const platform::engine::GameObject& object);
// A `path` names the object whose full path is it or ends with "/" + it.
// Presses the active, interactable button at `path` by its path, whatever is
// drawn over it; false when none is there. For tests of one screen's wiring
// only: journeys tap (Tap below).
bool PressButton(const std::string& path);

// ---- A finger on the screen, for the journeys ----
// Journeys tap as a finger does: a press and a release at the widget's
// on-screen centre, through the event system's hit test. The tap is refused
// (nothing is sent) when the widget is not shown, is dim, or something else
// answers the hit test there (a panel over it, a spot off the screen);
// TapRefusal() then says what was seen.
bool Tap(const std::string& path);
// The same at a spot of `path` other than its centre: `at` is a fraction of
// its rectangle from the lower left (a dimmer tapped beside the panel on it).
bool TapAt(const std::string& path, platform::Vector2 at);
// A tap at the centre of what `path` shows (a highlight, a pointing hand),
// landing on whatever answers the hit test there, as a finger taps where it
// is shown to. Refused (nothing is sent) when `path` is not shown or off the
// screen, or no interactable button answers there; `landed` (when given)
// gets the path of the button that took it.
bool TapOn(const std::string& path, std::string* landed = nullptr);
// Whether Tap(path) would land on the button at `path` now.
bool IsTappable(const std::string& path);
// Why the last Tap or IsTappable refused ("BattlePage/QuestButton: covered by
// Overlays/ShopPanel/Blocker at (270, 812)"); empty after one that landed.
const std::string& TapRefusal();
// A drag of the finger from the centre of `path` by `by` pixels (screen
// pixels, y up), one move a frame over `moves` frames, then the release
// (a swipe of the pages, a drag of a scroll view). Refused when nothing at
// the centre takes drags or the finger is already busy.
bool Drag(const std::string& path, platform::Vector2 by, int moves = 8);
// The mouse wheel over the centre of `path` (`delta` in wheel steps, y up);
// refused when nothing there takes the wheel.
bool Wheel(const std::string& path, platform::Vector2 delta);
// Whether a drag is still under way; the loop calls FingerFrame() once a
// frame (after the journey's own frame) to move it on.
bool FingerBusy();
void FingerFrame();
// The screen-space centre of `path` ({-1, -1} when it is not there).
platform::Vector2 ScreenCentre(const std::string& path);

// ---- Journey steps ----
// The clock time a journey step has waited on its condition: unscaled
// seconds of the Runtime's clock (the real one, or the stepped one where
// asked), never a count of frames. It starts at Start, or when first asked.
class StepClock {
 public:
  void Start();
  double Elapsed();
  // Still inside `seconds` (a wait's limit, or a showcase's length).
  bool Within(double seconds) { return Elapsed() < seconds; }
  bool Past(double seconds) { return Elapsed() > seconds; }
  // True once after each Start (the step's first frame).
  bool First();
  bool started() const { return started_; }
  void Reset() { started_ = false; }

 private:
  double start_ = 0;
  bool started_ = false, firstTaken_ = false;
};
// A step that did not reach its condition: prints "step FAILED: <step>:
// <seen>" and records it; the first failure ends the journey with exit
// status 1 (JourneyFailed).
void FailStep(const std::string& step, const std::string& seen);
bool JourneyFailed();
const std::string& JourneyFailure();
// Whether an object at `path` is active in the hierarchy.
bool IsShown(const std::string& path);
// The names of the shown children of `path`, comma-separated (what a stalled
// journey reports it saw); empty when none.
std::string ShownChildren(const std::string& path);
// The text of the Text component at `path` as it shows (markup stripped,
// what a no-parse section holds kept); empty when none.
std::string TextAt(const std::string& path);
// The sprite of the Image component at `path`; empty when none.
std::string SpriteAt(const std::string& path);

// What the screen shows now, for a picture's checks: the screen's size and
// every drawn widget in drawing order, each with its path, its object name,
// its kind (button, text, image), its screen rectangle (pixels, y up), its
// size on the canvas, its colour, its text, the button it is part of, and
// for a button whether a tap at its centre lands on it (else what covers it).
// An image that draws the plain white fallback says so ("white": true).
nlohmann::json ScreenWidgets();

// The login scene's panels, following the controller's state every frame.
// Its buttons call the controller; `flow` returns the live controller (none
// while a restart replaces it).
class BarController;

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
  BarController* progressBar_ = nullptr;
  int shownPercentage_ = 0;
};

// The error popup and the loading canvas, on one persistent canvas above
// every scene; they follow the live controller's error handler and the
// LoadingManager.
class FlowOverlay final : public platform::engine::Behaviour {
 public:
  void Build(std::function<ConnectionManager*()> flow);
  // The matchmaking area's searching view.
  MatchMakingSearchPanel& searchingView() const { return *search_; }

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

}  // namespace client
