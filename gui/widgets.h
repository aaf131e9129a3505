// The kit's plain builders, each making one object of a size at a place on
// its parent: a node, a picture, a text, a button with a coloured face, and
// the small button of rows and popups whose label is fitted to it. Nodes
// anchored to a part of the parent (the battle screen's) are built the same.
#pragma once

#include <functional>
#include <string>

// The look and its builders (Box, Label, MakeButton, Show); they declare
// the platform widgets these builders make.
#include "gui/screen_parts.h"
#include "platform/base/math.h"
#include "platform/engine/game_object.h"

namespace platform::tween {
class TweenRunner;
}

namespace gui::parts {

// An empty object of `size` at `at` from the parent's centre.
platform::engine::GameObject* Obj(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                  platform::Vector2 at = {});
// A flat picture of `colour`; it takes taps only when `raycast`.
platform::ui::Image* Img(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                         platform::Vector2 at, platform::Color colour, bool raycast = false);
// A one-box text that takes no taps.
platform::ui::Text* Txt(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                        float fontSize, platform::Vector2 size, platform::Vector2 at = {});
// A coloured face that is a button, with a "Label" text over all of it
// when `label` is not empty.
platform::ui::Button* Btn(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                          platform::Vector2 at, platform::Color colour, const std::string& label = {},
                          float labelSize = 40);

// How a small button's label sits on it: `fontSize` high (at most 45% of
// the button's height when `toHeight`), keeping `inset` inside the button's
// edges on each axis.
struct LabelFit {
  float fontSize = 60;
  platform::Vector2 inset{};
  bool toHeight = false;
};
// The label's font size on a button `height` high.
float FittedFontSize(const LabelFit& fit, float height);
// A button of the kit's look (MakeButton) made `size` at `at`, its label
// fitted to it as `fit` says.
platform::ui::Button* SmallButton(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                                  platform::Vector2 at, platform::Vector2 size, const LabelFit& fit,
                                  std::function<void()> onClick = {});

// The current runtime's tweens, on the stepped clock.
platform::tween::TweenRunner& Tweens();

// Shows or hides a component's object (a null one is left alone).
template <class C>
void Show(C* component, bool shown) {
  if (component) Show(&component->gameObject(), shown);
}

// An object anchored to the part of `parent` from `anchorMin` to
// `anchorMax`, `position` from the anchors and `size` beyond them.
platform::engine::GameObject* Node(const std::string& name, platform::ui::RectTransform* parent,
                                   platform::Vector2 anchorMin, platform::Vector2 anchorMax,
                                   platform::Vector2 position = {}, platform::Vector2 size = {});
// A picture of `sprite` tinted `colour` on `object`.
platform::ui::Image* AddImage(platform::engine::GameObject* object, const std::string& sprite, platform::Color colour,
                              bool raycast = false);
// A text over all of `parent` that takes no taps.
platform::ui::Text* AddLabel(platform::ui::RectTransform* parent, const std::string& name, const std::string& text,
                             float size, platform::Color colour = platform::Color::white());

}  // namespace gui::parts
