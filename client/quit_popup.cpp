/*
 * Builds a yes/no question on its own canvas and decides what one press of the back key does.
 * OnBackKey offers the press to the shown panels, the menu's question or the battle's surrender
 * question, and reports whether one took it. Panels are ranked by a shared counter that hands out
 * a higher serial at each enable.
 */
#include "client/quit_popup.h"

#include "battle/screen/battle_ui_manager.h"
#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"

namespace client {

using namespace gui::parts;
namespace ui = platform::ui;

void QuitPopup::Build() {
  canvas_ = Canvas("QuitCanvas", kSortingOrder);
  // The dimmed screen behind the question takes every tap off the menu.
  popup_ = Box("QuitPopup", ui::Rt(*canvas_), {1080, 1920}, 0, {0, 0, 0, 0.6f});
  auto& body = ui::Rt(*Box("Body", ui::Rt(*popup_), {900, 560}, 0, kPanel));
  Label("Text", body, "Quit the game?", 64, {800, 120}, 130);
  MakeButton("YesButton", body, "YES", -20, [this] {
    Click();
    runtime().Quit();
  });
  MakeButton("NoButton", body, "NO", -190, [this] {
    Click();
    Close();
  });
  Show(popup_, false);
}

void QuitPopup::Toggle() {
  // Null before Build and after OnDestroy, when there is nothing to toggle and no click to play.
  if (!popup_) return;
  Click();
  Show(popup_, !shown());
}

void QuitPopup::Close() { Show(popup_, false); }

bool QuitPopup::shown() const { return popup_ && popup_->activeSelf(); }

void QuitPopup::OnDestroy() {
  if (canvas_) platform::engine::GameObject::Destroy(canvas_);
  canvas_ = popup_ = nullptr;
}

namespace {
uint64_t gShownSerial = 0;
}  // namespace

void BackKeyCloses::OnEnable() { shownAt_ = ++gShownSerial; }

BackKeyCloses* BackKeyCloses::Top() {
  BackKeyCloses* top = nullptr;
  for (auto* c : platform::engine::Object::FindObjectsOfType<BackKeyCloses>()) {
    // An empty `close` is passed over too, so OnBackKey can call the result untested.
    if (!c->enabled() || !c->gameObject().activeInHierarchy() || !c->close) continue;
    if (!top || c->shownAt_ > top->shownAt_) top = c;
  }
  return top;
}

bool OnBackKey(QuitPopup* menuQuestion, battle::screen::BattleUIManager* battleScreen) {
  // An open question takes the key before any panel does. In a match the pointer is null, so
  // panels are not asked.
  if (menuQuestion && !menuQuestion->shown()) {
    if (auto* top = BackKeyCloses::Top()) {
      top->close();
      return true;
    }
  }
  if (menuQuestion) {
    menuQuestion->Toggle();
    return true;
  }
  if (!battleScreen) return false;
  if (IsShown("SurrenderPopUpPanel")) {
    battleScreen->OnSurrenderNoPressed();
    return true;
  }
  if (battleScreen->isCoop) return false;
  battleScreen->OnSurrenderButtonPressed();
  return IsShown("SurrenderPopUpPanel");
}

}  // namespace client
