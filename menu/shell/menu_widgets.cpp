/*
 * Gives the main menu its matchmaking tips, its nested list scrolling and its render switch.
 * PlaceTipsAndTricks hangs a tips panel on the search view, whose onShown callback refills the
 * list and draws a random tip; the arrows then step from that index. NestedScroll decides once,
 * when a drag begins, whether the view or its parent gets it, and the later drag events follow
 * that choice. It reports the drag through pointers to flags inside UIManager, so the menu must
 * outlive the views that write to it.
 */
#include "menu/shell/menu_widgets.h"

#include <cmath>
#include <random>
#include <tuple>
#include <utility>

#include "client/matchmaking_screens.h"
#include "gui/screen_parts.h"
#include "core/lobby/content_text.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;

// ---- TipsAndTricksPanel ----

void TipsAndTricksPanel::SetTextArea() {
  // With no tips the draw's upper bound would be -1, below its lower bound, so the line is cleared
  // and the draw skipped.
  if (tips.empty()) {
    if (textArea) textArea->SetText("");
    return;
  }
  // Seeded once and shared by the panels, so reopening the view continues the sequence.
  static std::mt19937 random{std::random_device{}()};
  currentTipIndex = std::uniform_int_distribution<int>(0, static_cast<int>(tips.size()) - 1)(random);
  ShowTip();
}

void TipsAndTricksPanel::PreviousTips() {
  gui::parts::Click();
  if (tips.empty()) return;
  const int n = static_cast<int>(tips.size());
  // Adding n before the remainder keeps the result from going negative: with 5 tips, index 0 gives
  // (0 - 1 + 5) % 5 = 4, the last tip.
  currentTipIndex = (currentTipIndex - 1 + n) % n;
  ShowTip();
}

void TipsAndTricksPanel::NextTips() {
  gui::parts::Click();
  if (tips.empty()) return;
  currentTipIndex = (currentTipIndex + 1) % static_cast<int>(tips.size());
  ShowTip();
}

void TipsAndTricksPanel::ShowTip() {
  // The list and the index are public and can change apart, so an index outside the list falls
  // back to the first tip. Callers must rule out an empty list, where index 0 is out of range too.
  if (currentTipIndex < 0 || currentTipIndex >= static_cast<int>(tips.size())) currentTipIndex = 0;
  if (textArea) textArea->SetText(tips[static_cast<size_t>(currentTipIndex)]);
}

TipsAndTricksPanel& PlaceTipsAndTricks(client::MatchMakingSearchPanel& view,
                                       std::function<std::vector<std::string>()> lobbyTips) {
  auto& area = view.tipsArea();
  auto* panel = area.gameObject().AddComponent<TipsAndTricksPanel>();
  panel->textArea = &view.tip();
  for (const auto& [name, label, x] : {std::tuple{"PreviousTip", "<", -390.0f}, std::tuple{"NextTip", ">", 390.0f}}) {
    auto* arrow = gui::parts::MakeButton(name, area, label, 0, nullptr);
    ui::Rt(arrow->gameObject()).SetSizeDelta({90, 90});
    ui::Rt(arrow->gameObject()).SetAnchoredPosition({x, -30});
    // The sign of the offset picks the direction: -390 steps back, 390 steps forward.
    const bool next = x > 0;
    arrow->onClick.AddListener([panel, next] { next ? panel->NextTips() : panel->PreviousTips(); });
  }
  // The tip line leaves room for the arrows.
  ui::Rt(view.tip().gameObject()).SetSizeDelta({680, 130});
  // Replaces whatever onShown held. An empty lobbyTips keeps the panel's present tips, and a
  // random one is still drawn.
  view.onShown = [panel, lobbyTips = std::move(lobbyTips)] {
    if (lobbyTips) panel->tips = lobbyTips();
    panel->SetTextArea();
  };
  return *panel;
}

// ---- NestedScroll ----

void NestedScroll::Awake() {
  // Without a menu the flag pointers stay as they are, and Set skips null ones.
  if (auto* menu = UIManager::Instance()) WriteFlagsTo(*menu);
}

void NestedScroll::Start() {
  if (parentScrollRect) return;
  // The search starts at the parent's object, so the view cannot find itself.
  if (const auto* parent = transform().parent())
    parentScrollRect = parent->gameObject().GetComponentInParent<ui::ScrollRect>();
}

NestedScroll& NestedScroll::AddTo(ui::RectTransform& view, ui::RectTransform& content) {
  auto* scroll = view.gameObject().AddComponent<NestedScroll>();
  ui::SetUpPageScroll(*scroll, view, content);
  scroll->passCrossDragsToParent = false;
  return *scroll;
}

void NestedScroll::WriteFlagsTo(UIManager& menu) {
  slideLeft = &menu.isMainMenuSlideLeftOnNestedScroll;
  slideRight = &menu.isMainMenuSlideRightOnNestedScroll;
  verticalScroll = &menu.isMainMenuVerticalScroll;
}

void NestedScroll::OnInitializePotentialDrag(ui::PointerEventData& data) {
  // The parent gets this event too, because the drag's owner is not known until OnBeginDrag.
  if (parentScrollRect) parentScrollRect->OnInitializePotentialDrag(data);
  ScrollRect::OnInitializePotentialDrag(data);
}

void NestedScroll::OnBeginDrag(ui::PointerEventData& data) {
  const float dx = data.delta.x, dy = data.delta.y;
  // Both tests are strict: an exactly diagonal drag counts as neither, so this view keeps it.
  const bool alongX = std::abs(dx) > std::abs(dy), alongY = std::abs(dx) < std::abs(dy);
  if (!parentScrollRect) {
    if ((horizontal && alongX) || (vertical && alongY)) {
      Set(dx < 0 ? slideRight : slideLeft, true);
    } else {
      Set(slideLeft, false);
      Set(slideRight, false);
    }
    ScrollRect::OnBeginDrag(data);
    return;
  }
  // For a vertical list, a delta of (-12, 3) runs along x, so the parent takes the drag and
  // slideRight is set; (3, -12) stays here and sets verticalScroll.
  if ((!horizontal && alongX) || (!vertical && alongY)) {
    _routeToParent = true;
    Set(verticalScroll, false);
    Set(dx < 0 ? slideRight : slideLeft, true);
    parentScrollRect->OnBeginDrag(data);
  } else {
    _routeToParent = false;
    Set(slideLeft, false);
    Set(slideRight, false);
    Set(verticalScroll, true);
    ScrollRect::OnBeginDrag(data);
  }
}

void NestedScroll::OnDrag(ui::PointerEventData& data) {
  // The choice holds for the whole drag, even if the finger changes direction.
  if (_routeToParent && parentScrollRect) parentScrollRect->OnDrag(data);
  else ScrollRect::OnDrag(data);
}

void NestedScroll::OnEndDrag(ui::PointerEventData& data) {
  if (!parentScrollRect) {
    Set(slideLeft, false);
    Set(slideRight, false);
    ScrollRect::OnEndDrag(data);
    return;
  }
  if (_routeToParent) parentScrollRect->OnEndDrag(data);
  else ScrollRect::OnEndDrag(data);
  _routeToParent = false;
  Set(slideLeft, false);
  Set(slideRight, false);
  // The drag this view kept is over: left set, the flag would make the
  // strip ignore its next drag begun outside any list.
  Set(verticalScroll, false);
}

// ---- ColorHelper ----

std::string ColorHelper::RGBToHex(int32_t r, int32_t g, int32_t b) { return core::lobby::RGBToHex(r, g, b); }

// ---- MainMenuFavUnit ----

void MainMenuFavUnit::CloseAllInfoRenders() {
  for (auto* list : {&Units, &Heroes})
    for (auto* render : *list) gui::parts::Show(render, false);
}

void MainMenuFavUnit::ChangeFavoriteUnit(int unitIndex) {
  // Both lists are hidden first, so a unit replaces a hero and a bad index leaves nothing shown.
  CloseAllInfoRenders();
  if (unitIndex < 0 || unitIndex >= static_cast<int>(Units.size())) {
    platform::log::Warn("favourite unit: no render for unit {} ({} renders)", unitIndex, Units.size());
    return;
  }
  gui::parts::Show(Units[static_cast<size_t>(unitIndex)], true);
}

void MainMenuFavUnit::ChangeHeroRender(int heroIndex) {
  CloseAllInfoRenders();
  if (heroIndex < 0 || heroIndex >= static_cast<int>(Heroes.size())) {
    platform::log::Warn("favourite unit: no render for hero {} ({} renders)", heroIndex, Heroes.size());
    return;
  }
  gui::parts::Show(Heroes[static_cast<size_t>(heroIndex)], true);
}

}  // namespace menu::shell
