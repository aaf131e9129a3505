/*
 * Finds, inspects and presses user interface objects by path for scripted steps, and builds the
 * login screen, a timed advert and the loading and error overlay. The path functions share one
 * cached object list; the pointer functions hit-test a spot, leave the reason for a refusal in
 * tapRefusal and send events as one finger. Drag only presses: FingerFrame has to run each frame
 * to move and release. The login screen and the overlay are built once and then copy the state of
 * the flow controller and LoadingManager to their panels in LateUpdate, while their buttons call
 * back into those.
 */
#include "client/client_screens.h"

#include "core/assets/addressable_handler.h"

#include "gui/screen_parts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets/audio_manager.h"
#include "core/assets/localization.h"
#include "core/constants.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "client/bar_controller.h"
#include "client/loading_manager.h"
#include "client/matchmaking_screens.h"
#include "core/client_manager.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"

namespace client {

namespace ui = platform::ui;
using platform::Color;
using platform::engine::GameObject;

namespace {

using namespace gui::parts;

// The error popup's layer, above every screen.
constexpr int kPopupOrder = 300;

// The active rect transforms in creation order, kept while the Runtime's
// hierarchy stays as it was: the screens' lookups run many times a frame
// over a user interface of thousands of objects that seldom changes.
const std::vector<ui::RectTransform*>& ActiveRects() {
  // The list, one for each thread, is good for one Runtime at one hierarchy version; a change in
  // either rebuilds it. With no Runtime it is emptied, so no pointers from an earlier one remain.
  // Callers hold a reference to the kept vector, which a later call may refill.
  struct Kept {
    const platform::engine::Runtime* runtime = nullptr;
    uint64_t version = 0;
    std::vector<ui::RectTransform*> rects;
  };
  static thread_local Kept kept;
  const auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) {
    kept = {};
  } else if (kept.runtime != runtime || kept.version != runtime->hierarchyVersion()) {
    kept.rects = platform::engine::Object::FindObjectsOfType<ui::RectTransform>();
    kept.runtime = runtime;
    kept.version = runtime->hierarchyVersion();
  }
  return kept.rects;
}

// Whether ObjectPath(g) is `path` or ends with "/" + `path`, compared from
// the object up its parents without building the path.
bool PathMatches(const GameObject& g, std::string_view path) {
  // Each step takes one name off the end of the path. For "Panel/Ok" the object Ok matches the
  // tail after the slash, leaving "Panel" for its parent, which matches whole. If the parents run
  // out while some path is left, there is no match.
  for (const auto* t = &g.transform(); t; t = t->parent()) {
    const std::string_view name = t->gameObject().name;
    if (path.size() <= name.size()) {
      // The path begins inside this name or at its start.
      if (!name.ends_with(path)) return false;
      // A name may hold a slash itself: the path "Ok" matches an object named "Menu/Ok", since a
      // slash stands before the match, but not one named "BigOk".
      return path.size() == name.size() || name[name.size() - path.size() - 1] == '/';
    }
    if (!path.ends_with(name) || path[path.size() - name.size() - 1] != '/') return false;
    path.remove_suffix(name.size() + 1);
  }
  return false;
}

// The first active object whose path is `path` or ends with "/" + `path`;
// else the first inactive one.
GameObject* FindPath(const std::string& path) {
  GameObject* inactive = nullptr;
  for (auto* rect : ActiveRects()) {
    GameObject& g = rect->gameObject();
    if (!PathMatches(g, path)) continue;
    if (g.activeInHierarchy()) return &g;
    if (!inactive) inactive = &g;
  }
  // An inactive object can come back from here, so callers that mean shown test activeInHierarchy
  // themselves.
  return inactive;
}

}  // namespace

// Climbs to the root and puts each parent's name in front: Ok under Body under Popup gives
// "Popup/Body/Ok".
std::string ObjectPath(const GameObject& object) {
  std::string path = object.name;
  for (const auto* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

namespace {

// Asks for activity and the button's own interactable flag only. There is no hit test, so a button
// that lies under another object still counts; TapTarget is the stricter check.
ui::Button* PressableAt(const std::string& path) {
  auto* object = FindPath(path);
  if (!object || !object->activeInHierarchy()) return nullptr;
  auto* button = object->GetComponent<ui::Button>();
  return button && button->interactable() ? button : nullptr;
}

}  // namespace

bool PressButton(const std::string& path) {
  auto* button = PressableAt(path);
  if (button) button->Press();
  return button != nullptr;
}

bool IsPressable(const std::string& path) { return PressableAt(path) != nullptr; }

namespace {

// Fingers of the journeys: above the mouse (0) and a person's touches.
constexpr int kFinger = 9;

// Why the latest pointer check failed, shared by the tap, drag and wheel functions. A check that
// passes clears it, so it has to be read before the next one.
std::string tapRefusal;

std::string Where(platform::Vector2 p) { return fmt::format("({:.0f}, {:.0f})", p.x, p.y); }

// Empty when a finger can reach `p`; else why not (a spot off the screen).
std::string OffScreen(platform::Vector2 p) {
  const auto& screen = ui::Screen::Current();
  if (ui::Rect(0, 0, screen.size().x, screen.size().y).Contains(p)) return {};
  return fmt::format("its centre {} is off the {}x{} screen", Where(p), screen.width(), screen.height());
}

// Where a dim button's dimness comes from: a group above it that takes no
// taps (named), else the button's own state (empty).
std::string DimmedBy(const platform::engine::GameObject& object) {
  // Climbs from the object to the root and stops at the first enabled group that is not
  // interactable. A group with ignoreParentGroups ends the climb after its own object, since
  // groups further up have no effect past it.
  for (const auto* t = &object.transform(); t; t = t->parent()) {
    bool last = false;
    for (const auto* group : t->gameObject().GetComponents<ui::CanvasGroup>()) {
      if (!group->isActiveAndEnabled()) continue;
      if (!group->interactable) return ", by the group on " + ObjectPath(t->gameObject());
      last = last || group->ignoreParentGroups;
    }
    if (last) break;
  }
  return {};
}

// The button a tap at `spot` of `path` (a fraction of its rectangle, the
// centre by default) lands on, or null with the refusal.
ui::Button* TapTarget(const std::string& path, platform::Vector2* centre, platform::Vector2 spot = {0.5f, 0.5f}) {
  auto refuse = [&path](const std::string& why) -> ui::Button* {
    tapRefusal = path + ": " + why;
    return nullptr;
  };
  auto* object = FindPath(path);
  if (!object) {
    // Say how far the path is on, so a miss names the part that is off.
    const size_t cut = path.find('/');
    if (cut == std::string::npos) return refuse("not shown (nothing by that path is on)");
    const std::string head = path.substr(0, cut);
    return refuse(FindPath(head) ? "not shown (" + head + " is on, nothing under it by that path)"
                                 : "not shown (" + head + " is off)");
  }
  if (!object->activeInHierarchy()) return refuse("not shown");
  auto* button = object->GetComponent<ui::Button>();
  if (!button) return refuse("not a button");
  // Tested before the hit test, so a dim button is reported as dim and not as covered.
  if (!button->IsInteractable()) return refuse("shown dim (not interactable" + DimmedBy(*object) + ")");
  auto* runtime = platform::engine::Runtime::Current();
  auto* events = runtime ? ui::EventSystem::Find(*runtime) : nullptr;
  if (!events) return refuse("no event system");
  // Brings pending layout up to date first; otherwise a panel opened in this frame could be
  // measured and hit at its old place.
  ui::Canvas::ForceUpdateCanvases();
  const ui::Rect rect = ui::Rt(*object).ScreenRect();
  // The spot is a share of the rectangle: with x 100, width 400 and a spot of 0.25, the tap goes
  // to 100 + 400 * 0.25 = 200.
  const platform::Vector2 at{rect.x + rect.width * spot.x, rect.y + rect.height * spot.y};
  if (const std::string off = OffScreen(at); !off.empty()) return refuse(off);
  const auto hit = events->Raycast(at);
  // The hit may be a label on the button, so what is compared is the object that handles the click
  // for it, not the hit object itself.
  auto* answers = ui::GetEventHandler<ui::IPointerClickHandler>(hit.gameObject.get());
  if (answers != object) {
    if (!hit.gameObject) return refuse("nothing answers at its centre " + Where(at));
    return refuse("covered by " + ObjectPath(*hit.gameObject) + " at its centre " + Where(at));
  }
  if (centre) *centre = at;
  tapRefusal.clear();
  return button;
}

// A drag under way: the moves still to send, one a frame, then the release.
struct Gesture {
  std::vector<platform::Vector2> moves;
  size_t next = 0;
  bool active = false;
};
// One gesture for the one finger: Drag fills it, FingerFrame empties it, and while it is active a
// new drag is refused.
Gesture gesture;

// The first failure that FailStep was given; empty means no step has failed.
std::string failure;

}  // namespace

bool Tap(const std::string& path) { return TapAt(path, {0.5f, 0.5f}); }

// Presses and releases at the checked point. A refused check sends no event at all, so the finger
// is not left down.
bool TapAt(const std::string& path, platform::Vector2 spot) {
  platform::Vector2 at;
  if (!TapTarget(path, &at, spot)) return false;
  // TapTarget has passed, so the Runtime and its event system both exist and need no check here.
  auto& events = *ui::EventSystem::Find(*platform::engine::Runtime::Current());
  // Sent now, as the frame's input would be: the tap's effects follow at once.
  events.PointerDown(kFinger, at);
  events.PointerUp(kFinger, at);
  events.Process();
  return true;
}

// Taps the centre of a shown object and accepts whichever button answers there, where Tap insists
// on the named object itself. The button's path goes to `landed`, so the caller can tell where the
// tap went; on a refusal `landed` is left as it was.
bool TapOn(const std::string& path, std::string* landed) {
  auto refuse = [&path](const std::string& why) {
    tapRefusal = path + ": " + why;
    return false;
  };
  auto* object = FindPath(path);
  if (!object || !object->activeInHierarchy()) return refuse("not shown");
  auto* runtime = platform::engine::Runtime::Current();
  auto* events = runtime ? ui::EventSystem::Find(*runtime) : nullptr;
  if (!events) return refuse("no event system");
  ui::Canvas::ForceUpdateCanvases();
  const platform::Vector2 at = ui::Rt(*object).ScreenRect().center();
  if (const std::string off = OffScreen(at); !off.empty()) return refuse(off);
  const auto hit = events->Raycast(at);
  auto* answers = ui::GetEventHandler<ui::IPointerClickHandler>(hit.gameObject.get());
  auto* button = answers ? answers->GetComponent<ui::Button>() : nullptr;
  if (!button) return refuse("no button answers at its centre " + Where(at));
  if (!button->IsInteractable()) return refuse(ObjectPath(*answers) + " answers at its centre, dim (not interactable)");
  // Written before the events are sent, because the tap's effects may hide or destroy the button.
  if (landed) *landed = ObjectPath(*answers);
  tapRefusal.clear();
  events->PointerDown(kFinger, at);
  events->PointerUp(kFinger, at);
  events->Process();
  return true;
}

// Runs the full check, so it also sets or clears the refusal text, though nothing is pressed.
bool IsTappable(const std::string& path) { return TapTarget(path, nullptr) != nullptr; }

const std::string& TapRefusal() { return tapRefusal; }

// (-1, -1) means not shown. It cannot be mistaken for a spot on the screen, whose rectangle starts
// at (0, 0).
platform::Vector2 ScreenCentre(const std::string& path) {
  auto* object = FindPath(path);
  if (!object || !object->activeInHierarchy()) return {-1, -1};
  ui::Canvas::ForceUpdateCanvases();
  return ui::Rt(*object).ScreenRect().center();
}

namespace {

// The event system, with `at` the centre of `path`, when what answers the
// hit test there takes `Handler` (a drag, the wheel); else null, with the
// refusal ("nothing takes <what> at its centre ...").
template <class Handler>
ui::EventSystem* ReachableBy(const std::string& path, const char* what, platform::Vector2& at) {
  auto* runtime = platform::engine::Runtime::Current();
  auto* events = runtime ? ui::EventSystem::Find(*runtime) : nullptr;
  if (!IsShown(path) || !events) {
    tapRefusal = path + ": not shown";
    return nullptr;
  }
  // The path is known to be shown by now, so ScreenCentre does not give its (-1, -1) here.
  at = ScreenCentre(path);
  if (const std::string off = OffScreen(at); !off.empty()) {
    tapRefusal = path + ": " + off;
    return nullptr;
  }
  const auto hit = events->Raycast(at);
  // The object at the centre need not be the one named: a drag on a list may land on an entry, and
  // it counts as long as a handler for the drag answers for that entry.
  if (!ui::GetEventHandler<Handler>(hit.gameObject.get())) {
    tapRefusal = path + ": nothing takes " + what + " at its centre " + Where(at) +
                 (hit.gameObject ? " (" + ObjectPath(*hit.gameObject) + " answers)" : std::string());
    return nullptr;
  }
  tapRefusal.clear();
  return events;
}

}  // namespace

bool Drag(const std::string& path, platform::Vector2 by, int moves) {
  // A second press of the same finger before its release would mix two drags, so the caller waits
  // until FingerBusy is false.
  if (gesture.active) {
    tapRefusal = path + ": the finger is still on a drag";
    return false;
  }
  platform::Vector2 from;
  auto* events = ReachableBy<ui::IDragHandler>(path, "a drag", from);
  if (!events) return false;
  gesture = {};
  gesture.active = true;
  // At least one move is queued, so the release in FingerFrame has a last position to use.
  moves = std::max(1, moves);
  // From (100, 200) by (0, 300) in 3 moves, the stops are (100, 300), (100, 400) and (100, 500).
  // The start is left out because the press below already happens there.
  for (int i = 1; i <= moves; ++i)
    gesture.moves.push_back(platform::Vector2::LerpUnclamped(from, from + by, static_cast<float>(i) / moves));
  events->PointerDown(kFinger, from);
  return true;
}

// A wheel turn is a single event, so no gesture is kept and a drag under way does not block it.
bool Wheel(const std::string& path, platform::Vector2 delta) {
  platform::Vector2 at;
  auto* events = ReachableBy<ui::IScrollHandler>(path, "the wheel", at);
  if (!events) return false;
  events->Scroll(at, delta);
  return true;
}

bool FingerBusy() { return gesture.active; }

// Sends one event for each call: with 3 moves, calls 1 to 3 move the finger and call 4 releases it
// where the last move ended.
void FingerFrame() {
  if (!gesture.active) return;
  auto* runtime = platform::engine::Runtime::Current();
  auto* events = runtime ? ui::EventSystem::Find(*runtime) : nullptr;
  if (!events) {
    // With no event system there is nowhere to send the release, so the gesture is dropped and the
    // finger is free for a new drag.
    gesture = {};
    return;
  }
  if (gesture.next < gesture.moves.size()) {
    events->PointerMove(kFinger, gesture.moves[gesture.next++]);
    return;
  }
  events->PointerUp(kFinger, gesture.moves.back());
  gesture = {};
}

namespace {
// Unscaled time runs on while the game's time scale is 0, so a step's time limit still passes
// during a pause. With no Runtime the clock reads 0.
double ClockNow() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? runtime->time().unscaledTime() : 0;
}
}  // namespace

// Also rearms First, so one clock can serve step after step.
void StepClock::Start() {
  start_ = ClockNow();
  started_ = true;
  firstTaken_ = false;
}

// The first call starts the clock by itself, so a step need not call Start before it measures.
double StepClock::Elapsed() {
  if (!started_) Start();
  return ClockNow() - start_;
}

// The exchange hands back the old flag: false on the first call after a start, which gives true
// here, then true, which gives false until Start runs again.
bool StepClock::First() {
  if (!started_) Start();
  return !std::exchange(firstTaken_, true);
}

// Prints each failure but keeps the first, since later ones may only follow from it. The flush
// puts the line out even if the process ends right after.
void FailStep(const std::string& step, const std::string& seen) {
  fmt::print("step FAILED: {}: {}\n", step, seen);
  std::fflush(stdout);
  if (failure.empty()) failure = step + ": " + seen;
}

bool JourneyFailed() { return !failure.empty(); }
const std::string& JourneyFailure() { return failure; }

bool IsShown(const std::string& path) {
  auto* object = FindPath(path);
  return object && object->activeInHierarchy();
}

// Lists direct children only. Their own activeSelf is enough, because the parent is known to be
// active. The result reads like "A, B"; an empty one means either no child is on or the parent is
// not shown.
std::string ShownChildren(const std::string& path) {
  auto* object = FindPath(path);
  if (!object || !object->activeInHierarchy()) return {};
  std::string names;
  const auto& t = object->transform();
  for (int i = 0; i < t.childCount(); ++i) {
    const auto& child = t.GetChild(i)->gameObject();
    if (child.activeSelf()) names += (names.empty() ? "" : ", ") + child.name;
  }
  return names;
}

namespace {

// The alpha the canvas groups above `object` draw it with.
float GroupAlpha(const GameObject& object) {
  // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. Disabled groups are left out, and
  // ignoreParentGroups ends the climb as it does in DimmedBy.
  float alpha = 1;
  for (const auto* t = &object.transform(); t; t = t->parent()) {
    bool last = false;
    for (const auto* group : t->gameObject().GetComponents<ui::CanvasGroup>()) {
      if (!group->isActiveAndEnabled()) continue;
      alpha *= group->alpha;
      last = last || group->ignoreParentGroups;
    }
    if (last) break;
  }
  return alpha;
}

}  // namespace

// Describes what could be seen or pressed on the screen now, one JSON object for each widget. The
// filters run from cheap to costly, and the hit test is made for buttons alone.
nlohmann::json ScreenWidgets() {
  const auto& screen = ui::Screen::Current();
  nlohmann::json widgets = nlohmann::json::array();
  auto* runtime = platform::engine::Runtime::Current();
  auto* events = runtime ? ui::EventSystem::Find(*runtime) : nullptr;
  ui::Canvas::ForceUpdateCanvases();
  const ui::Rect onScreen(0, 0, screen.size().x, screen.size().y);
  for (auto* rect : ActiveRects()) {
    GameObject& g = rect->gameObject();
    if (!g.activeInHierarchy()) continue;
    auto* graphic = g.GetComponent<ui::Graphic>();
    auto* button = g.GetComponent<ui::Button>();
    // A button stays in the list without a graphic of its own, as its drawing may sit on its
    // children; anything else needs an enabled graphic.
    if ((!graphic || !graphic->isActiveAndEnabled()) && !button) continue;
    const ui::Rect r = rect->ScreenRect();
    // Empty rectangles and those wholly outside the screen are left out; a partly visible one
    // stays.
    if (r.width <= 0 || r.height <= 0 || !r.Overlaps(onScreen)) continue;
    Color c = graphic ? graphic->drawColor() : Color{0, 0, 0, 0};
    c.a *= GroupAlpha(g);
    // Graphics that are almost transparent once the groups are counted are skipped. Buttons are
    // kept even then, because being invisible does not by itself stop a tap.
    if (!button && c.a <= 0.01f) continue;
    nlohmann::json w{{"path", ObjectPath(g)},
                     {"name", g.name},
                     {"rect", {r.x, r.y, r.width, r.height}},
                     {"size", {rect->size().x, rect->size().y}},
                     {"color", {c.r, c.g, c.b, c.a}}};
    if (auto* text = dynamic_cast<ui::Text*>(graphic)) {
      w["kind"] = "text";
      w["text"] = text->richText() ? ui::StripRichText(text->text()) : text->text();
    } else if (auto* image = dynamic_cast<ui::Image*>(graphic)) {
      w["kind"] = "image";
      w["white"] = image->resolvedSprite().texture == ui::SpriteCatalog::kWhiteTexture;
    } else {
      w["kind"] = graphic ? "graphic" : "button";
    }
    // The climb starts at the object itself, so a button names itself and a label names the button
    // around it. With no button above, the field is absent.
    for (const auto* t = &g.transform(); t; t = t->parent()) {
      if (t->gameObject().GetComponent<ui::Button>()) {
        w["control"] = ObjectPath(t->gameObject());
        break;
      }
    }
    if (button && events) {
      w["button"] = true;
      w["interactable"] = button->IsInteractable();
      const auto hit = events->Raycast(r.center());
      auto* answers = ui::GetEventHandler<ui::IPointerClickHandler>(hit.gameObject.get());
      // The centre is tested as well, for a button partly off the screen: its rectangle overlaps
      // the screen, yet a tap at its centre could not be made.
      w["reachable"] = answers == &g && onScreen.Contains(r.center());
      if (answers != &g && hit.gameObject) w["covered_by"] = ObjectPath(*hit.gameObject);
    }
    widgets.push_back(std::move(w));
  }
  return {{"screen", {{"width", screen.width()}, {"height", screen.height()}}}, {"widgets", std::move(widgets)}};
}

// Does not ask whether the object is shown, so an inactive one that FindPath returns is read too.
// An empty result can mean no object, no text component or an empty text; IsShown tells the first
// case apart.
std::string TextAt(const std::string& path) {
  auto* object = FindPath(path);
  auto* text = object ? object->GetComponent<ui::Text>() : nullptr;
  if (!text) return {};
  return text->richText() ? ui::StripRichText(text->text()) : text->text();
}

std::string SpriteAt(const std::string& path) {
  auto* object = FindPath(path);
  auto* image = object ? object->GetComponent<ui::Image>() : nullptr;
  return image ? image->sprite() : std::string();
}

using namespace gui::parts;

// ---- Login scene ----

void LoginScreen::Build(std::function<ConnectionManager*()> flow) {
  // Kept as a function because a controller can be replaced while the screen lives; taps and
  // LateUpdate ask for the current one each time.
  flow_ = std::move(flow);
  auto& canvas = ui::Rt(*Canvas("LoginCanvas", 150));
  auto* background = Box("Background", canvas, {0, 0}, 0, {0.05f, 0.07f, 0.13f, 1});
  ui::Rt(*background).Stretch();
  Label("Title", canvas, "<b>Merge TD</b>", 110, {900, 200}, 520);
  // A button's tap on the flow that serves it, while a controller lives.
  auto signIn = [this](void (SignInFlow::*member)()) {
    return [this, member] {
      if (auto* f = flow_()) (f->signInFlow().*member)();
    };
  };
  auto recovery = [this](void (RecoveryFlow::*member)()) {
    return [this, member] {
      if (auto* f = flow_()) (f->recoveryFlow().*member)();
    };
  };

  eula_ = Box("EulaPanel", canvas, {900, 700}, 0, kPanel);
  Label("Text", ui::Rt(*eula_), "Please read and accept the terms of use and the privacy policy.", 48, {820, 300}, 120);
  MakeButton("AcceptButton", ui::Rt(*eula_), "ACCEPT", -200, signIn(&SignInFlow::AcceptEULAOnClick));

  // The options hang from under the title and stack their shown entries,
  // so a provider the platform lacks leaves no gap.
  options_ = Box("LoginOptionsPanel", canvas, {900, 0}, 400, kPanel);
  // With the pivot on the top edge, the panel grows downwards when the size fitter replaces the
  // height of 0 given above.
  ui::Rt(*options_).SetPivot({0.5f, 1});
  auto* stack = options_->AddComponent<ui::VerticalLayoutGroup>();
  stack->padding = {0, 0, 40, 60};
  stack->spacing = 20;
  stack->childAlignment = ui::TextAnchor::UpperCenter;
  // The entries keep the sizes they were made with; the stack only places them.
  stack->childControlWidth = stack->childControlHeight = false;
  options_->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  Label("Text", ui::Rt(*options_), "Choose how to play", 56, {820, 140}, 0);
  MakeButton("AnonymousButton", ui::Rt(*options_), "PLAY AS GUEST", 0, signIn(&SignInFlow::AnonymousLogin));
  MakeButton("FacebookButton", ui::Rt(*options_), "FACEBOOK", 0, signIn(&SignInFlow::FacebookLogin));
  // Shown only where the platform offers that sign-in (the sign-in's appleLoginPanel).
  apple_ = &MakeButton("AppleButton", ui::Rt(*options_), "APPLE", 0, signIn(&SignInFlow::AppleLogin))
                ->gameObject();
  MakeButton("GoogleButton", ui::Rt(*options_), "GOOGLE", 0, signIn(&SignInFlow::GoogleLogin));

  progress_ = Box("ProgressBar", canvas, {900, 120}, -520, kPanel);
  // The fill grows from the left with the flow's loading percentage.
  auto* fill = Box("Fill", ui::Rt(*progress_), {0, 120}, 0, {0.25f, 0.55f, 0.85f, 1});
  // Anchor and pivot both sit on the left edge, so a wider fill extends to the right only.
  ui::Rt(*fill).SetAnchors({0, 0.5f}, {0, 0.5f});
  ui::Rt(*fill).SetPivot({0, 0.5f});
  progressBar_ = progress_->AddComponent<BarController>();
  progressBar_->_barRenderer = fill;
  progressBar_->_barRendererTransform = &ui::Rt(*fill);
  progressBar_->_barBackgroundrTransform = &ui::Rt(*progress_);
  // Comes after the transforms are set, because Init measures the background and returns early
  // without one. With a width of 900, a later 40 percent gives a fill of 360.
  progressBar_->Init(0, 100);
  progressText_ = Label("Status", ui::Rt(*progress_), "", 44, {880, 110});

  forceUpdate_ = Box("ForceUpdatePanel", canvas, {900, 600}, 0, kPanel);
  Label("Text", ui::Rt(*forceUpdate_), "A new version is available. Please update the game.", 52, {820, 260}, 120);
  MakeButton("UpdateButton", ui::Rt(*forceUpdate_), "UPDATE", -160, recovery(&RecoveryFlow::OnForceUpdateButtonPressed));

  maintenance_ = Box("MaintenancePanel", canvas, {900, 500}, 0, kPanel);
  Label("Text", ui::Rt(*maintenance_), "The game is under maintenance. We will be back soon!", 52, {820, 300});

  warning_ = Box("MaintenanceWarning", canvas, {1000, 110}, 760, {0.75f, 0.20f, 0.18f, 1});
  warningText_ = Label("Text", ui::Rt(*warning_), "", 44, {980, 100});

  authRetry_ = &MakeButton("AuthReconnectButton", canvas, "RETRY", -340, signIn(&SignInFlow::OnAuthReconectPressed))
                    ->gameObject();
  reconnect_ =
      &MakeButton("ReconnectButton", canvas, "RECONNECT", -340, recovery(&RecoveryFlow::OnReconnectButtonPressed))
           ->gameObject();
  // Applies the current state at once, so panels that belong hidden do not flash up for a frame.
  // It comes last because it uses the bar and the labels made above.
  LateUpdate();
}

// Copies state one way, from the controller's fields to the panels, so a panel switched by hand
// would be set back on the next frame. With no controller the panels and retry buttons are hidden
// and the texts stay as they were.
void LoginScreen::LateUpdate() {
  ConnectionManager* f = flow_ ? flow_() : nullptr;
  const SignInFlow* signIn = f ? &f->signInFlow() : nullptr;
  Show(eula_, signIn && signIn->EulaPanel);
  Show(options_, signIn && signIn->loginOptionsPanel);
  Show(apple_, signIn && signIn->appleLoginPanel);
  Show(progress_, f && f->loadingProgressBar);
  const RecoveryFlow* recovery = f ? &f->recoveryFlow() : nullptr;
  Show(forceUpdate_, recovery && recovery->forceUpdatePanel);
  Show(maintenance_, recovery && recovery->maintenanceModePanel);
  Show(warning_, recovery && recovery->beforeMaintenanceModePanel);
  Show(authRetry_, signIn && signIn->authReconnectButton);
  Show(reconnect_, f && f->reconnectButton);
  if (!f) return;
  // Only a change starts a tween. Calling UpdateBar every frame would complete the running fill
  // each time, and the bar would jump instead of glide.
  if (f->loadingPercentage != shownPercentage_) {
    shownPercentage_ = f->loadingPercentage;
    progressBar_->UpdateBar(static_cast<float>(shownPercentage_), 100);
  }
  const std::string status = f->loadingStatus + "  " + std::to_string(f->loadingPercentage) + "%";
  if (progressText_->text() != status) progressText_->SetText(status);
  // recovery is set whenever f is, so after the return above it needs no check of its own.
  if (warningText_->text() != recovery->beforeMaintenanceModeText) warningText_->SetText(recovery->beforeMaintenanceModeText);
}

// ---- The stand-in advert ----

void AdvertScreen::Build(float lengthSeconds) {
  length_ = lengthSeconds;
  platform::engine::Object::DontDestroyOnLoad(&gameObject());
  auto* root = Canvas("AdvertCanvas", 300);
  // The canvas is an object of its own, so it is marked as well as the component's object;
  // otherwise a scene load would take the panel away and leave the component.
  platform::engine::Object::DontDestroyOnLoad(root);
  panel_ = Box("Advert", ui::Rt(*root), {0, 0}, 0, {0.10f, 0.04f, 0.16f, 1});
  ui::Rt(*panel_).Stretch();
  title_ = Label("Title", ui::Rt(*panel_), "", 90, {1000, 200}, 300);
  countdown_ = Label("Countdown", ui::Rt(*panel_), "", 52, {1000, 120}, 0);
  MakeButton("CloseButton", ui::Rt(*panel_), "CLOSE", -400, [this] { Close(); });
  panel_->SetActive(false);
}

void AdvertScreen::Show(std::function<void(bool watched)> done) {
  if (done_) {
    // One advert at a time: the new one ends unwatched.
    if (done) done(false);
    return;
  }
  // A set done_ is what marks an advert as running: Update counts down only then, and a further
  // Show is refused.
  done_ = std::move(done);
  remaining_ = length_;
  title_->SetText("<b>ADVERT</b>");
  countdown_->SetText("");
  panel_->SetActive(true);
}

bool AdvertScreen::shown() const { return panel_ && panel_->activeSelf(); }

void AdvertScreen::Update() {
  if (!done_) return;
  // Held at 0 from below, the value Close tests for. Unscaled time keeps the countdown going while
  // the game is paused.
  remaining_ = std::max(0.0f, remaining_ - runtime().time().unscaledDeltaTime());
  // Rounded up, so 4.2 seconds left reads 5, and the last second reads 1 instead of 0.
  const std::string text = remaining_ > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining_))) + " s"
                                          : "Reward earned: close the advert";
  if (countdown_->text() != text) countdown_->SetText(text);
}

// Clears done_ and hides the panel before it reports, so the callback can show another advert at
// once. remaining_ is read for the argument before the callback could reset it. Closing before the
// countdown ends reports false.
void AdvertScreen::Close() {
  auto done = std::exchange(done_, nullptr);
  panel_->SetActive(false);
  if (done) done(remaining_ <= 0);
}

// ---- Error popup and loading canvas ----

void FlowOverlay::Build(std::function<ConnectionManager*()> flow) {
  flow_ = std::move(flow);
  platform::engine::Object::DontDestroyOnLoad(&gameObject());
  // The loading canvas covers the menu and match scenes; the login panels
  // show above it, the error popup above everything.
  auto* loadingRoot = Canvas("LoadingOverlay", 100);
  platform::engine::Object::DontDestroyOnLoad(loadingRoot);
  loading_ = Box("LoadingCanvas", ui::Rt(*loadingRoot), {0, 0}, 0, {0.04f, 0.05f, 0.10f, 1});
  ui::Rt(*loading_).Stretch();
  logo_ = &Label("Logo", ui::Rt(*loading_), "<b>Merge TD</b>", 110, {900, 200}, 200)->gameObject();
  // The tips area: its heading over a tip, a new one at each showing.
  tips_ = Box("Tips", ui::Rt(*loading_), {900, 220}, -300, {0, 0, 0, 0});
  Label("Heading", ui::Rt(*tips_),
        core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::TIP, "TIP"), 48, {860, 70}, 70);
  tip_ = Label("Tip", ui::Rt(*tips_), "", 40, {860, 130}, -30);
  // The matchmaking area: the searching view with its cancel button, also
  // the status line of the info shape.
  search_ = gameObject().AddComponent<MatchMakingSearchPanel>();
  // Built inside the loading canvas, so hiding that canvas hides the searching view too; its area
  // and cancel button are switched separately in LateUpdate.
  search_->Build(ui::Rt(*loading_));
  // Asks the root object at each call, and answers no while there is none.
  search_->isCoOpGamePlay = [] {
    auto* root = core::ClientManager::Instance();
    return root && root->isCoOpGamePlay;
  };
  loading_->SetActive(false);
  // The consent popup of the remote asset download: a popup, so a layer of
  // its own above every screen (the login scene's too); only the error
  // popup is above it.
  auto* download = core::AddressableDownloadPopup::Create(&ui::Rt(*loadingRoot));
  // A nested canvas that overrides sorting leaves the order 100 of its parent and draws at 300 -
  // 10 = 290, above the login canvas's 150.
  auto* downloadLayer = download->gameObject().AddComponent<ui::Canvas>();
  downloadLayer->overrideSorting = true;
  downloadLayer->sortingOrder = kPopupOrder - 10;
  // Above the searching view it closes.
  canceled_ = ui::CreateUiObject("FriendlyMatchCanceledPanel", &ui::Rt(*loadingRoot));
  ui::Rt(*canceled_).Stretch();
  canceled_->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.6f});
  auto* box = Box("PopUp", ui::Rt(*canceled_), {900, 560}, 0, kPanel);
  // Kept apart from the dimming parent, so the opening tween scales the box and not the dark cover
  // behind it.
  canceledBox_ = &ui::Rt(*box);
  Label("Title", *canceledBox_,
        core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::INVITATIONDECLINED,
                                                             "Invitation declined"),
        56, {820, 100}, 180);
  Label("Text", *canceledBox_,
        core::LocalizationManager::GetTextWithKeyWithDefault(
            core::LocalizedStringEnum::YOURFRIENDHASDECLINEDYOURINVITATION, "Your friend has declined your invitation"),
        46, {820, 160}, 40);
  MakeButton("OkButton", *canceledBox_, "OK", -160, [this] {
    Click();
    // Goes through the LoadingManager because LateUpdate shows or hides the panel by that object's
    // flag and would undo a direct change.
    LoadingManager::Of(runtime()).ToggleFriendlyMatchCanceledPanel(false);
  });
  canceled_->SetActive(false);

  auto* popupRoot = Canvas("PopupOverlay", kPopupOrder);
  platform::engine::Object::DontDestroyOnLoad(popupRoot);
  popup_ = ui::CreateUiObject("ErrorPopup", &ui::Rt(*popupRoot));
  ui::Rt(*popup_).Stretch();
  popup_->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.6f});
  auto* body = Box("Body", ui::Rt(*popup_), {900, 640}, 0, kPanel);
  message_ = Label("Message", ui::Rt(*body), "", 50, {820, 320}, 110);
  button_ = MakeButton("Button", ui::Rt(*body), "RESTART", -180, [this] {
    button_->SetInteractable(false);  // a second tap does nothing
    if (auto* f = flow_()) f->errorHandler().Tap();
  });
  // The caption is taken from the button's first child, so this depends on MakeButton putting its
  // label there.
  caption_ = button_->gameObject().transform().GetChild(0)->gameObject().GetComponent<ui::Text>();
  popup_->SetActive(false);
  auto& loading = LoadingManager::Of(runtime());
  // Lets the LoadingManager ask about the popup without knowing the controller. The function
  // captures this overlay, so it must not outlive it; OnDestroy clears it.
  loading.errorPopupActive = [this] {
    ConnectionManager* f = flow_ ? flow_() : nullptr;
    return f && f->errorHandler().CheckIfErrorPopupIsActive();
  };
}

// Ends what could still reach this object's parts: the tween on the box and the function handed to
// the LoadingManager.
void FlowOverlay::OnDestroy() {
  canceledTween_.Kill();
  LoadingManager::Of(runtime()).errorPopupActive = nullptr;
}

void FlowOverlay::LateUpdate() {
  ConnectionManager* f = flow_ ? flow_() : nullptr;
  const bool shown = f && f->errorHandler().CheckIfErrorPopupIsActive();
  Show(popup_, shown);
  if (shown) {
    if (message_->text() != f->errorHandler().contentText()) message_->SetText(f->errorHandler().contentText());
    if (caption_->text() != f->errorHandler().buttonText()) caption_->SetText(f->errorHandler().buttonText());
    // Also turns the button back on after its tap handler switched it off, once the error handler
    // accepts taps again.
    button_->SetInteractable(f->errorHandler().buttonClickable());
  }
  const auto& loading = LoadingManager::Of(runtime());
  Show(loading_, loading.loadingCanvas);
  Show(logo_, loading.gameLogo);
  // The matchmaking area has a tips area of its own; one shows at a time.
  const bool tips = loading.loadingCanvas && loading.tipsParent && !loading.matchMakingParent;
  // Tested before the area is switched on below, so a new tip is picked once for each showing and
  // stays until the area is hidden. The counter goes up after use, so the next showing asks for
  // the following number.
  if (tips && !tips_->activeSelf()) tip_->SetText(LoadingTip(tipsShown_++));
  Show(tips_, tips);
  Show(&search_->area(), loading.matchMakingParent);
  Show(&search_->cancelButton()->gameObject(), loading.cancelButton);
  Show(canceled_, loading.friendlyMatchCanceledPanel);
  // A count of openings is compared instead of the flag, so a panel closed and opened again
  // between two frames still plays its opening.
  if (loading.friendlyMatchCanceledOpenings != canceledOpeningsSeen_) {
    canceledOpeningsSeen_ = loading.friendlyMatchCanceledOpenings;
    // The earlier tween is stopped before the scale is reset, or it would go on writing to the
    // same box. The box then grows from 0.8, passes 1 slightly through OutBack and settles there
    // after 0.2 seconds.
    canceledTween_.Kill();
    canceledBox_->SetLocalScale({0.8f, 0.8f});
    canceledTween_ = ui::TweenScale(*canceledBox_, {1, 1}, 0.2f).SetEase(platform::tween::Ease::OutBack).SetUnscaled();
  }
}

}  // namespace client
