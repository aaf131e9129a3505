// Tweens of widgets, made on the widget's Runtime. Each has the widget (or
// its RectTransform) as its target, so destroying the widget stops the tween
// before it could write into it. Durations are seconds; the handle takes the
// usual settings (ease, delay, loops, unscaled).
#pragma once

#include <memory>
#include <string>

#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace platform::ui {

class RectTransform;
class Graphic;
class Text;
class CanvasGroup;
class Image;
class Slider;
class ScrollRect;
class Material;

tween::Tween TweenAnchorPos(RectTransform& rt, Vector2 to, float duration);
tween::Tween TweenSizeDelta(RectTransform& rt, Vector2 to, float duration);
tween::Tween TweenScale(RectTransform& rt, Vector2 to, float duration);
// Degrees about z.
tween::Tween TweenRotation(RectTransform& rt, float to, float duration);
// Images and texts: colour, or alpha only.
tween::Tween TweenColor(Graphic& g, Color to, float duration);
tween::Tween TweenFade(Graphic& g, float alpha, float duration);
tween::Tween TweenFade(CanvasGroup& group, float alpha, float duration);
tween::Tween TweenFill(Image& image, float to, float duration);
tween::Tween TweenValue(Slider& slider, float to, float duration);
tween::Tween TweenNormalizedPosition(ScrollRect& scroll, Vector2 to, float duration);
// A float property of the graphic's own material (it gets its own copy).
tween::Tween TweenMaterialFloat(Graphic& g, const std::string& property, float to, float duration);
// Reveals the text's characters one by one from none to all.
tween::Tween TweenReveal(Text& text, float duration);

}  // namespace platform::ui
