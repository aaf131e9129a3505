/*
 * Gives menu buttons their press feedback, fits canvases to the screen and measures rects inside
 * scroll views. A press shrinks the button through a tween, and a release or the start of a drag
 * bounces it, while drag events travel on to the scroll view that Start found. Start has to run
 * first, since it supplies the rect, the resting scale and the scroll view. The geometry helpers
 * build on one another: ScrollToCenter uses NormalizeScrollDistance, which uses TransformBoundsTo,
 * which passes through screen space by way of GetCorners.
 */
#include "menu/shell/ui_utilities.h"

#include <algorithm>
#include <cmath>

#include "core/assets/addressable_handler.h"
#include "menu/shell/safe_area.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::shell {

namespace ui = platform::ui;
namespace tw = platform::tween;
using platform::Vector2;

// ---- ButtonResponse ----

void ButtonResponse::Start() {
  buttonRect = &ui::Rt(gameObject());
  if (!button) button = gameObject().GetComponent<ui::Button>();
  // Only x is read and later written to both axes, so the button is expected to rest at a uniform
  // scale.
  initialScale = buttonRect->localScale().x;
  if (!isDraggableButton) return;
  // The search begins at the parent, so a scroll view on the button's own object is not
  // considered. Finding none turns the button into a plain one.
  const auto* parent = transform().parent();
  parentScrollRect = parent ? parent->gameObject().GetComponentInParent<ui::ScrollRect>() : nullptr;
  if (!parentScrollRect) isDraggableButton = false;
}

void ButtonResponse::OnDestroy() { animationTween.Kill(); }

bool ButtonResponse::Usable() const { return button && button->enabled() && button->interactable(); }

// Goes 0.05 above the resting scale and back, so 1 runs to 1.05 and then to 1. The running
// sequence is killed first, or two tweens would write the same scale.
void ButtonResponse::Bounce() {
  animationTween.Kill();
  animationTween = tw::TweenRunner::Current().NewSequence();
  animationTween
      .Append(ui::TweenScale(*buttonRect, {initialScale + 0.05f, initialScale + 0.05f}, 0.1f).SetEase(tw::Ease::Linear))
      .Append(ui::TweenScale(*buttonRect, {initialScale, initialScale}, 0.1f).SetEase(tw::Ease::Linear));
}

void ButtonResponse::OnPointerDown(ui::PointerEventData&) {
  // A scroll view switched off at the press makes this press a plain one.
  if (isDraggableButton) isDraggableButton = parentScrollRect && parentScrollRect->enabled();
  if (!Usable() || !buttonRect) return;
  animationTween.Kill();
  animationTween = tw::TweenRunner::Current().NewSequence();
  animationTween.Append(
      ui::TweenScale(*buttonRect, {initialScale - 0.05f, initialScale - 0.05f}, 0.1f).SetEase(tw::Ease::Linear));
}

void ButtonResponse::OnPointerUp(ui::PointerEventData&) {
  if (!Usable() || !buttonRect) return;
  const Vector2 s = buttonRect->localScale();
  if ((s.x - 1) * (s.x - 1) + (s.y - 1) * (s.y - 1) < 1e-10f) return;
  Bounce();
}

void ButtonResponse::OnInitializePotentialDrag(ui::PointerEventData& data) {
  if (isDraggableButton && parentScrollRect) parentScrollRect->OnInitializePotentialDrag(data);
}

void ButtonResponse::OnDrag(ui::PointerEventData& data) {
  if (isDraggableButton && parentScrollRect) parentScrollRect->OnDrag(data);
}

void ButtonResponse::OnBeginDrag(ui::PointerEventData& data) {
  if (!isDraggableButton || !parentScrollRect) return;
  // The view gets the drag before the button is checked, so a list still scrolls when the drag
  // begins on a button that cannot be pressed.
  parentScrollRect->OnBeginDrag(data);
  if (!Usable() || !buttonRect) return;
  // The drag must not click the button.
  button->SetEnabled(false);
  // Remembers that this drag switched the button off, so OnEndDrag does not switch on one that was
  // already off before the drag.
  isButtonAlreadyActive = true;
  // The bounce has to start here: with the button off, Usable() is false and OnPointerUp returns
  // without one.
  Bounce();
}

void ButtonResponse::OnEndDrag(ui::PointerEventData& data) {
  if (!isDraggableButton || !parentScrollRect) return;
  parentScrollRect->OnEndDrag(data);
  if (isButtonAlreadyActive && button) button->SetEnabled(true);
  isButtonAlreadyActive = false;
}

// ---- Canvas fitting ----

float CanvasResize::Factor(float baseWHRatio, float screenRatio) {
  // A ratio of 0, which Start passes for a screen without height, leaves the scale at 1 and keeps
  // zero out of the divisions.
  if (screenRatio <= 0 || baseWHRatio <= 0) return 1;
  // Divides the smaller ratio by the larger. With a base of 0.5, a screen of 0.4 gives 0.8 and a
  // screen of 1 gives 0.5.
  return baseWHRatio / screenRatio > 1 ? screenRatio / baseWHRatio : baseWHRatio / screenRatio;
}

void CanvasResize::Start() {
  const auto& screen = ui::Screen::Of(runtime());
  const float r = screen.height() > 0 ? static_cast<float>(screen.width()) / static_cast<float>(screen.height()) : 0;
  const float factor = Factor(baseWHRatio, r);
  transform().SetLocalScale({factor, factor, factor});
}

void CanvasTabletChecker::Apply() {
  auto* safeArea = SafeAreaManager::Instance();
  if (!safeArea || safeArea->deviceType != SafeAreaManager::ENUM_Device_Type::Tablet) return;
  if (auto* scaler = gameObject().GetComponent<ui::CanvasScaler>()) scaler->matchWidthOrHeight = 1;
}

// ---- MenuScrollCanvasSetter ----

void MenuScrollCanvasSetter::Apply() {
  const ui::Rect own = ui::Rt(gameObject()).rect();
  // Default rounding: halves go to the even neighbour.
  mainCanvasRectWidth = static_cast<int>(std::nearbyint(own.width));
  // The rounded sizes are stored before the content is checked, so they are set even when there is
  // nothing to lay out. A width of 1080.5 becomes 1080 and 1081.5 becomes 1082.
  mainCanvasRectHeight = static_cast<int>(std::nearbyint(own.height));
  const auto w = static_cast<float>(mainCanvasRectWidth), h = static_cast<float>(mainCanvasRectHeight);
  if (!menuScrollerContentRect) return;
  menuScrollerContentRect->SetSizeDelta({5 * w, h});
  menuScrollerContentRect->SetAnchoredPosition({0, 0});
  struct Page {
    ui::RectTransform* rect;
    float x;
  };
  // Offsets are page centres measured from the content's middle. At a width of 1080 the content is
  // 5400 wide and the order from the left is shop -2160, deck -1080, battle 0, events 1080, social
  // 2160.
  const Page pages[] = {{battleCanvasRect, 0}, {deckCanvasRect, -w}, {shopCanvasRect, -2 * w},
                        {eventsCanvasRect, w}, {socialCanvasRect, 2 * w}};
  for (const auto& page : pages) {
    if (!page.rect) continue;
    page.rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    page.rect->SetPivot({0.5f, 0.5f});
    page.rect->SetSizeDelta({w, h});
    page.rect->SetAnchoredPosition({page.x, 0});
  }
  for (const auto& page : pages)
    if (page.rect) page.rect->SetParent(menuScrollerContentRect, true);
}

// ---- UIExtensions ----

std::array<Vector2, 4> UIExtensions::GetCorners(const ui::RectTransform& rect) {
  const ui::Rect r = rect.rect();
  // MinX, MaxX, MinY and MaxY pick corners by index, so this order must not change.
  return {rect.LocalToScreenPoint({r.xMin(), r.yMin()}), rect.LocalToScreenPoint({r.xMin(), r.yMax()}),
          rect.LocalToScreenPoint({r.xMax(), r.yMax()}), rect.LocalToScreenPoint({r.xMax(), r.yMin()})};
}

ui::Rect UIExtensions::TransformBoundsTo(const ui::RectTransform* source, const ui::RectTransform& target) {
  if (!source) return {};
  // Starts inside out so the first corner sets both bounds. All four corners are tested because a
  // rotated source can have its extremes at any of them.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector2& corner : GetCorners(*source)) {
    const Vector2 p = target.ScreenToLocal(corner);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return ui::Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

namespace {
const ui::RectTransform& ViewOf(ui::ScrollRect& scroll) {
  if (scroll.viewport) return *scroll.viewport;
  return ui::Rt(scroll.gameObject());
}
}  // namespace

float UIExtensions::NormalizeScrollDistance(ui::ScrollRect& scroll, int axis, float distance) {
  if (axis < 0 || axis > 2) {
    platform::log::Warn("scroll distance: no axis {}", axis);
    return 0;
  }
  if (axis == 2) return 0;  // a flat view has no depth to scroll
  const auto& view = ViewOf(scroll);
  const ui::Rect viewBox = view.rect();
  const ui::Rect content = scroll.content ? TransformBoundsTo(scroll.content.get(), view) : ui::Rect{};
  const float room = axis == 0 ? content.width - viewBox.width : content.height - viewBox.height;
  // Content no larger than its view has nowhere to go.
  if (std::abs(room) < 1e-4f) return 0;
  // Content 1500 high in a view 500 high has 1000 to scroll, so a distance of 100 becomes 0.1.
  return distance / room;
}

void UIExtensions::ScrollToCenter(ui::ScrollRect& scroll, const ui::RectTransform& target) {
  const auto& view = ViewOf(scroll);
  // Positive when the target lies below the view's centre, which must lower the scroll position.
  // With 1000 to scroll, a target 100 too low moves the position from 1 to 0.9. The clamp stops
  // items near either end short of the centre.
  const float d = view.rect().center().y - TransformBoundsTo(&target, view).center().y;
  Vector2 position = scroll.normalizedPosition();
  position.y = std::clamp(position.y - NormalizeScrollDistance(scroll, 1, d), 0.0f, 1.0f);
  scroll.SetNormalizedPosition(position);
}

// The white names are refused by comparison, so they count as no picture even when the catalogue
// holds them.
bool SpriteDrawable(const std::string& sprite) {
  return !sprite.empty() && sprite != core::AddressableHandler::whitePixel &&
         sprite != ui::SpriteCatalog::kWhiteSprite && ui::UiSystem::Current().sprites().Has(sprite);
}

}  // namespace menu::shell
