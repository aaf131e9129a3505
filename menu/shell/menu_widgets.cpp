#include "menu/shell/menu_widgets.h"

#include <cmath>
#include <random>

#include "gui/screen_parts.h"
#include "core/lobby/content_text.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/log.h"
#include "platform/ui/text.h"

namespace menu::shell {

namespace ui = platform::ui;

// ---- TipsAndTricksPanel ----

void TipsAndTricksPanel::SetTextArea() {
  if (tips.empty()) {
    if (textArea) textArea->SetText("");
    return;
  }
  static std::mt19937 random{std::random_device{}()};
  currentTipIndex = std::uniform_int_distribution<int>(0, static_cast<int>(tips.size()) - 1)(random);
  ShowTip();
}

void TipsAndTricksPanel::PreviousTips() {
  gui::parts::Click();
  if (tips.empty()) return;
  const int n = static_cast<int>(tips.size());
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
  if (currentTipIndex < 0 || currentTipIndex >= static_cast<int>(tips.size())) currentTipIndex = 0;
  if (textArea) textArea->SetText(tips[static_cast<size_t>(currentTipIndex)]);
}

// ---- NestedScroll ----

void NestedScroll::Awake() {
  if (auto* menu = UIManager::Instance()) WriteFlagsTo(*menu);
}

void NestedScroll::WriteFlagsTo(UIManager& menu) {
  slideLeft = &menu.isMainMenuSlideLeftOnNestedScroll;
  slideRight = &menu.isMainMenuSlideRightOnNestedScroll;
  verticalScroll = &menu.isMainMenuVerticalScroll;
}

void NestedScroll::OnInitializePotentialDrag(ui::PointerEventData& data) {
  if (parentScrollRect) parentScrollRect->OnInitializePotentialDrag(data);
  ScrollRect::OnInitializePotentialDrag(data);
}

void NestedScroll::OnBeginDrag(ui::PointerEventData& data) {
  const float dx = data.delta.x, dy = data.delta.y;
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
}

// ---- ColorHelper ----

std::string ColorHelper::RGBToHex(int32_t r, int32_t g, int32_t b) { return core::lobby::RGBToHex(r, g, b); }

// ---- MainMenuFavUnit ----

void MainMenuFavUnit::CloseAllInfoRenders() {
  for (auto* list : {&Units, &Heroes})
    for (auto* render : *list) gui::parts::Show(render, false);
}

void MainMenuFavUnit::ChangeFavoriteUnit(int unitIndex) {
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
