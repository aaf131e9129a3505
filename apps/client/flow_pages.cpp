#include "apps/client/flow_pages.h"

#include <fmt/format.h>

#include "menu/shell/ui_manager.h"
#include "platform/engine/runtime.h"

namespace apps::client {

namespace {

using menu::shell::MainMenuCanvasPanel;

// A move: a swipe towards `to` (the finger goes the other way), or its bar button.
struct Move {
  bool swipe;
  MainMenuCanvasPanel to;
};
constexpr Move kWalk[] = {
    {true, MainMenuCanvasPanel::DeckBuilding}, {true, MainMenuCanvasPanel::Shop},
    {true, MainMenuCanvasPanel::DeckBuilding}, {true, MainMenuCanvasPanel::Battle},
    {true, MainMenuCanvasPanel::GameModeEvents}, {true, MainMenuCanvasPanel::Social},
    {false, MainMenuCanvasPanel::Shop},         {false, MainMenuCanvasPanel::DeckBuilding},
    {false, MainMenuCanvasPanel::GameModeEvents}, {false, MainMenuCanvasPanel::Social},
    {false, MainMenuCanvasPanel::Battle},
};

const char* BarButton(MainMenuCanvasPanel page) {
  switch (page) {
    case MainMenuCanvasPanel::Shop: return "MainMenuCanvas/SwitchPanel/ShopButton";
    case MainMenuCanvasPanel::DeckBuilding: return "MainMenuCanvas/SwitchPanel/DeckButton";
    case MainMenuCanvasPanel::Battle: return "MainMenuCanvas/SwitchPanel/BattleButton";
    case MainMenuCanvasPanel::GameModeEvents: return "MainMenuCanvas/SwitchPanel/EventsButton";
    case MainMenuCanvasPanel::Social: return "MainMenuCanvas/SwitchPanel/SocialButton";
  }
  return "";
}

std::string Name(MainMenuCanvasPanel page) { return std::string(menu::shell::PanelName(page)); }

// The strip has come to rest on `page`: the page fills the screen, its
// centre on the screen's.
bool RestsOn(MainMenuCanvasPanel page) {
  const std::string path = "MainMenuCanvas/Strip/" + Name(page) + "Page";
  if (!::client::IsShown(path)) return false;
  const float centre = ::client::ScreenCentre("MainMenuCanvas").x;
  const float x = ::client::ScreenCentre(path).x;
  return x > centre - 4 && x < centre + 4;
}

}  // namespace

bool StripSettled() {
  auto* shell = menu::shell::UIManager::Instance();
  if (!shell) return true;
  // A screen over the strip switches its pages off: nothing slides then.
  if (!::client::IsShown("MainMenuCanvas/Strip/" + Name(shell->currentPanel()) + "Page")) return true;
  // Its move's end is the arrival (the battle page gives the popup queue
  // its turn there), a few frames after the page looks still: a tap before
  // it opens a screen the arrival's popup then covers.
  return RestsOn(shell->currentPanel()) && !shell->moving();
}

namespace {

// The limit of a move (a limit, not a wait: the strip slides in well under a second).
constexpr double kLimit = 30;

}  // namespace

bool PagesVisitor::Frame(const std::function<void(const std::string&)>& step,
                         const std::function<void(const std::string&)>& shot) {
  auto* shell = menu::shell::UIManager::Instance();
  if (done()) return false;
  if (!shell) {
    move_ = kMoves;
    return false;
  }
  const Move& m = kWalk[move_];
  const auto from = shell->currentPanel();
  if (!moving_) {
    const float width = ::client::ScreenCentre("MainMenuCanvas").x * 2;
    // Towards a page on the left the finger moves right.
    const float dx = (static_cast<int>(m.to) < static_cast<int>(from) ? 1.0f : -1.0f) * width * 0.6f;
    // The finger starts on the page shown (the strip's own centre lies off
    // the screen unless the middle page is shown).
    const std::string shown = "MainMenuCanvas/Strip/" + std::string(menu::shell::PanelName(from)) + "Page";
    const bool sent = m.swipe ? ::client::Drag(shown, {dx, 0}, 8) : ::client::Tap(BarButton(m.to));
    if (!sent) {
      ::client::FailStep(fmt::format("pages: {} to {}", m.swipe ? "swipe" : "bar", Name(m.to)), ::client::TapRefusal());
      move_ = kMoves;
      return false;
    }
    moving_ = true;
    clock_.Start();
    return true;
  }
  // The strip rests on the page aimed at once the finger is up and it has slid there.
  const bool there = !::client::FingerBusy() && from == m.to && RestsOn(m.to);
  if (!there) {
    if (clock_.Within(kLimit)) return true;
    ::client::FailStep(fmt::format("pages: {} to {}", m.swipe ? "swipe" : "bar", Name(m.to)),
                       "the strip stays on " + Name(from) + (shell->MainMenuSwipeEnabled() ? "" : " (swipes are off)"));
    move_ = kMoves;
    return false;
  }
  const int bit = 1 << static_cast<int>(m.to);
  if (shot && !(pictured_ & bit)) {
    pictured_ |= bit;
    shot("page_" + Name(m.to) + ".png");
  }
  step(fmt::format("pages: {} to {}, now on {}", m.swipe ? "swipe" : "bar", Name(m.to), Name(from)));
  moving_ = false;
  ++move_;
  return true;
}

}  // namespace apps::client
