/*
 * Measures how much of the screen's top and bottom lies outside the safe area, in canvas units,
 * and fits panels to those cuts. Create sets up a scaled canvas first, because the manager's Awake
 * adds a stretched holder to it and measures on that. The panel methods read the stored cuts,
 * which stay as they are until CalculateSafeArea runs again.
 */
#include "menu/shell/safe_area.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

namespace menu::shell {

namespace ui = platform::ui;
using Device = SafeAreaManager::ENUM_Device_Type;

namespace {

// Pixels over dpi give inches: 1080 by 1920 at 400 dpi is 2.7 by 4.8, a diagonal of about 5.5.
float Diagonal(int width, int height, float dpi) {
  const float w = static_cast<float>(width) / dpi, h = static_cast<float>(height) / dpi;
  return std::sqrt(w * w + h * h);
}

}  // namespace

Device DeviceTypeFor(int width, int height, float dpi) {
  if (Diagonal(width, height, dpi) <= 6.5f) return Device::Phone;
  const int longSide = std::max(width, height), shortSide = std::min(width, height);
  // Whole-number division drops the fraction. Above 6.5 inches, 1920 by 1080 gives 1 and counts as
  // a tablet, while 2400 by 1080 gives 2 and counts as a phone.
  const int ratio = shortSide == 0 ? 0 : longSide / shortSide;
  return ratio < 2 ? Device::Tablet : Device::Phone;
}

SafeAreaManager* SafeAreaManager::Create(platform::engine::Runtime& runtime) {
  platform::engine::Runtime::Scope scope(runtime);
  auto* object = ui::CreateUiObject("SafeAreaCanvas");
  object->AddComponent<ui::Canvas>();
  // Scaled as the menu's canvases are, so the cuts are in their units.
  object->AddComponent<ui::CanvasScaler>()->matchWidthOrHeight = 0.5f;
  return object->AddComponent<SafeAreaManager>();
}

void SafeAreaManager::Awake() {
  GenericSingletonClass::Awake();
  if (IsSingletonDuplicate()) return;
  auto* own = gameObject().GetComponent<ui::RectTransform>();
  if (!own) {
    platform::log::Error("safe area: the manager needs a canvas object; nothing is fitted");
    return;
  }
  holder_ = &ui::Rt(*ui::CreateUiObject("SafeArea", own));
  holder_->Stretch();
  GetDeviceType();
  CalculateSafeArea();
}

float SafeAreaManager::DeviceDiagonalSizeInInches() const {
  const ui::Screen& s = ui::Screen::Of(runtime());
  return Diagonal(s.width(), s.height(), s.dpi());
}

void SafeAreaManager::GetDeviceType() {
  const ui::Screen& s = ui::Screen::Of(runtime());
  deviceType = DeviceTypeFor(s.width(), s.height(), s.dpi());
}

void SafeAreaManager::CalculateSafeArea() {
  if (!holder_) return;
  const ui::Screen& s = ui::Screen::Of(runtime());
  if (s.width() <= 0 || s.height() <= 0) return;
  ui::Canvas::ForceUpdateCanvases();
  const ui::Rect area = s.safeArea();
  const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
  const platform::Vector2 low{area.xMin() / w, area.yMin() / h}, high{area.xMax() / w, area.yMax() / h};
  ui::RectTransform& rt = *holder_;
  // The safe area comes in pixels, so the cuts are found by re-anchoring the holder and comparing
  // heights. For a height of 2000 and a safe area from 0.02 to 0.95, the two spans are 1900 and
  // 1960, giving a top cut of 100 and a bottom cut of 40.
  const float full = rt.rect().height;
  rt.SetAnchors(low, high);
  // From the screen's bottom to the safe area's top, then from the safe
  // area's bottom to the screen's top.
  rt.SetAnchorMin({low.x, 0});
  const float toSafeTop = rt.rect().height;
  rt.SetAnchorMin(low);
  rt.SetAnchorMax({high.x, 1});
  const float fromSafeBottom = rt.rect().height;
  // Back to full stretch before the offsets are set; with the safe anchors still in place the cuts
  // would count twice.
  rt.SetAnchors({0, 0}, {1, 1});
  TOP_CUT = full - toSafeTop;
  BOTTOM_CUT = full - fromSafeBottom;
  rt.SetOffsetMax({rt.offsetMax().x, -TOP_CUT});
  rt.SetOffsetMin({rt.offsetMin().x, BOTTOM_CUT});
  isSafeAreaRequired = TOP_CUT != 0 || BOTTOM_CUT != 0;
  // True when nothing is cut at the bottom, so a cut at the top alone sets both flags.
  isSwitchPanelCutRequired = BOTTOM_CUT == 0;
}

void SafeAreaManager::SetSliderPanelSafeArea(ui::RectTransform& panelRect, bool setSafeArea) const {
  // Read before the anchors change, because the rect of a stretched panel depends on them; with
  // both anchors at one point the size delta is the size itself.
  const platform::Vector2 size = panelRect.rect().size();
  panelRect.SetAnchors({0.5f, 0}, {0.5f, 0});
  panelRect.SetPivot({0.5f, 0});
  panelRect.SetSizeDelta(size);
  if (!setSafeArea) return;
  const float cut = isSafeAreaRequired ? TOP_CUT : 0;
  panelRect.SetSizeDelta({size.x, size.y - cut - kSliderPanelGap});
}

void SafeAreaManager::SetTopSliderPanelSafeArea(ui::RectTransform& panelRect, bool setSafeArea) const {
  const platform::Vector2 size = panelRect.rect().size();
  panelRect.SetAnchors({0.5f, 1}, {0.5f, 1});
  panelRect.SetPivot({0.5f, 1});
  panelRect.SetSizeDelta(size);
  if (!setSafeArea || !isSafeAreaRequired) return;
  const float height = size.y + TOP_CUT;
  panelRect.SetSizeDelta({size.x, height});
  // Leaves the panel just above its parent: a 300 high panel with a cut of 100 becomes 400 high,
  // and its top edge goes 400 above the parent's top.
  panelRect.SetAnchoredPosition({0, height});
}

// The cuts are offsets from the parent's edges, so they fit a parent that spans the full screen
// height.
void SafeAreaManager::SetStrecthPanelSafeArea(ui::RectTransform& panelRect) const {
  panelRect.SetAnchors({0, 0}, {1, 1});
  panelRect.SetOffsetMax({panelRect.offsetMax().x, -TOP_CUT});
  panelRect.SetOffsetMin({panelRect.offsetMin().x, BOTTOM_CUT});
}

}  // namespace menu::shell
