/*
 * Builds single UI objects in layers: Obj makes a sized object placed from the parent's centre,
 * Img and Txt put a picture or text on it, and Btn combines the two. SmallButton instead starts
 * from MakeButton and overrides its fixed measures. Node is the counterpart for objects anchored
 * to a part of the parent, and AddLabel uses it to cover the parent entirely.
 */
#include "gui/widgets.h"

#include <algorithm>
#include <utility>

#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace gui::parts {

namespace ui = platform::ui;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

GameObject* Obj(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at) {
  auto* object = ui::CreateUiObject(name, &parent);
  ui::Rt(*object).SetSizeDelta(size);
  ui::Rt(*object).SetAnchoredPosition(at);
  return object;
}

ui::Image* Img(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, Color colour,
               bool raycast) {
  auto* image = Obj(name, parent, size, at)->AddComponent<ui::Image>();
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

ui::Text* Txt(const std::string& name, ui::RectTransform& parent, const std::string& text, float fontSize, Vector2 size,
              Vector2 at) {
  auto* t = Obj(name, parent, size, at)->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(fontSize);
  t->raycastTarget = false;
  return t;
}

// The face is made with raycast on, as it has to catch the taps, while the label from Txt lets
// them through to it.
ui::Button* Btn(const std::string& name, ui::RectTransform& parent, Vector2 size, Vector2 at, Color colour,
                const std::string& label, float labelSize) {
  auto* image = Img(name, parent, size, at, colour, true);
  auto* button = image->gameObject().AddComponent<ui::Button>();
  if (!label.empty()) Txt("Label", image->rectTransform(), label, labelSize, size);
  return button;
}

// MakeButton places its 560 x 150 box at x = 0, so size and position are set again here. A 200 x
// 80 button with an inset of {20, 10} gets a label box of 180 x 70, and an inset larger than the
// button gives a box of zero, not a negative one.
ui::Button* SmallButton(const std::string& name, ui::RectTransform& parent, const std::string& text, Vector2 at,
                        Vector2 size, const LabelFit& fit, std::function<void()> onClick) {
  auto* button = MakeButton(name, parent, text, at.y, std::move(onClick));
  auto& rt = ui::Rt(button->gameObject());
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(at);
  if (auto* label = button->gameObject().GetComponentInChildren<ui::Text>(true)) {
    label->SetFontSize(FittedFontSize(fit, size.y));
    ui::Rt(label->gameObject())
        .SetSizeDelta({std::max(0.0f, size.x - fit.inset.x), std::max(0.0f, size.y - fit.inset.y)});
  }
  return button;
}

// Needs a current Runtime: the pointer is used without a check.
platform::tween::TweenRunner& Tweens() { return platform::engine::Runtime::Current()->tweens(); }

// With `toHeight` and a size of 60, a button 80 high gets 36, while one 150 high keeps 60 because
// 67.5 is above it.
float FittedFontSize(const LabelFit& fit, float height) {
  return fit.toHeight ? std::min(fit.fontSize, std::max(0.0f, height * 0.45f)) : fit.fontSize;
}

// The size is added to the anchored area, so anchors {0, 0} to {1, 1} with a zero size cover the
// parent exactly and follow it when it is resized.
GameObject* Node(const std::string& name, ui::RectTransform* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 position, Vector2 size) {
  GameObject* object = ui::CreateUiObject(name, parent);
  ui::RectTransform& rt = ui::Rt(*object);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return object;
}

// Adds the picture to an object that exists already, so unlike Img it leaves place and size alone.
ui::Image* AddImage(GameObject* object, const std::string& sprite, Color colour, bool raycast) {
  auto* image = object->AddComponent<ui::Image>();
  image->SetSprite(sprite);
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

ui::Text* AddLabel(ui::RectTransform* parent, const std::string& name, const std::string& text, float size,
                   Color colour) {
  auto* t = Node(name, parent, {0, 0}, {1, 1})->AddComponent<ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(colour);
  t->raycastTarget = false;
  return t;
}

}  // namespace gui::parts
