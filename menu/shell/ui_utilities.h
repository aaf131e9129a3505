// Small pieces of the menu's interface: the press feedback of buttons that
// may sit inside scroll views (ButtonResponse), the fitting of a canvas to
// the screen's aspect (CanvasResize) and to tablets (CanvasTabletChecker),
// the five menu pages laid side by side (MenuScrollCanvasSetter) and the
// geometry that centres an item in a scroll view (UIExtensions). Main thread.
#pragma once

#include <array>
#include <string>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_types.h"
#include "platform/ui/geometry.h"

namespace platform::ui {
class Button;
class RectTransform;
class ScrollRect;
}  // namespace platform::ui

namespace menu::shell {

// Whether the sprite catalogue holds `sprite` as a real picture: an unknown
// name (or the atlases' white stand-in) would draw as a white box.
bool SpriteDrawable(const std::string& sprite);

// The press feedback: down shrinks the button by 0.05 of its scale, up
// bounces it. A draggable one (inside a scroll view) passes its drags on to
// the view and is not clicked by a drag.
class ButtonResponse final : public platform::engine::Behaviour,
                             public platform::ui::IPointerDownHandler,
                             public platform::ui::IPointerUpHandler,
                             public platform::ui::IInitializePotentialDragHandler,
                             public platform::ui::IBeginDragHandler,
                             public platform::ui::IDragHandler,
                             public platform::ui::IEndDragHandler {
 public:
  bool isDraggableButton = false;
  platform::ui::Button* button = nullptr;
  platform::ui::RectTransform* buttonRect = nullptr;
  float initialScale = 1;
  platform::ui::ScrollRect* parentScrollRect = nullptr;
  bool isButtonAlreadyActive = false;

  void OnPointerDown(platform::ui::PointerEventData& data) override;
  void OnPointerUp(platform::ui::PointerEventData& data) override;
  void OnInitializePotentialDrag(platform::ui::PointerEventData& data) override;
  void OnBeginDrag(platform::ui::PointerEventData& data) override;
  void OnDrag(platform::ui::PointerEventData& data) override;
  void OnEndDrag(platform::ui::PointerEventData& data) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool Usable() const;
  void Bounce();
  platform::tween::Sequence animationTween;
};

// The object's scale fitted to the screen's width-to-height ratio: 1 at
// the reference ratio, below 1 for wider and narrower screens.
class CanvasResize final : public platform::engine::Behaviour {
 public:
  static constexpr float kReferenceRatio = 0.46182266f;  // 1125 by 2436
  float baseWHRatio = kReferenceRatio;
  static float Factor(float baseWHRatio, float screenRatio);

 protected:
  void Start() override;
};

// On a tablet the object's canvas scaler matches the screen height fully.
class CanvasTabletChecker final : public platform::engine::Behaviour {
 public:
  // What its start does (for an owner that lays its canvas out at once).
  void Apply();

 protected:
  void Start() override { Apply(); }
};

// The five menu pages side by side in the menu scroller's content, each the
// size of this object's rect (rounded, halves to even).
class MenuScrollCanvasSetter final : public platform::engine::Behaviour {
 public:
  platform::ui::RectTransform *menuScrollerContentRect = nullptr, *battleCanvasRect = nullptr,
                              *deckCanvasRect = nullptr, *shopCanvasRect = nullptr, *eventsCanvasRect = nullptr,
                              *socialCanvasRect = nullptr;
  int mainCanvasRectWidth = 0, mainCanvasRectHeight = 0;
  // Lays the pages out (also when the object starts).
  void Apply();

 protected:
  void Start() override { Apply(); }
};

struct UIExtensions {
  // The box of `source`'s four corners in `target`'s local space (empty at
  // the origin without a source).
  static platform::ui::Rect TransformBoundsTo(const platform::ui::RectTransform* source,
                                              const platform::ui::RectTransform& target);
  // `distance` over the room the content has to scroll along `axis` (0 x,
  // 1 y, 2 z, which has none); 0 when the content is no larger than its view.
  static float NormalizeScrollDistance(platform::ui::ScrollRect& scrollRect, int axis, float distance);
  // Scrolls vertically so `target` sits at the view's centre, within 0..1.
  static void ScrollToCenter(platform::ui::ScrollRect& scrollRect, const platform::ui::RectTransform& target);
  // The rect's screen corners: bottom-left, top-left, top-right, bottom-right.
  static std::array<platform::Vector2, 4> GetCorners(const platform::ui::RectTransform& rect);
  static float MinX(const platform::ui::RectTransform& rect) { return GetCorners(rect)[0].x; }
  static float MaxX(const platform::ui::RectTransform& rect) { return GetCorners(rect)[2].x; }
  static float MinY(const platform::ui::RectTransform& rect) { return GetCorners(rect)[0].y; }
  static float MaxY(const platform::ui::RectTransform& rect) { return GetCorners(rect)[1].y; }
};

}  // namespace menu::shell
