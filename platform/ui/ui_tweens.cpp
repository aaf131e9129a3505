/*
 * Builds tweens that drive one property of a widget through its own getter and setter, on the
 * tween runner of the widget's Runtime. All but the text reveal go through Make, which joins a
 * getter and a setter to an end value and a duration; the reveal runs a plain number up from zero
 * and feeds it to the text. The callbacks hold raw pointers to the widget, so a tween must not run
 * on after the widget is gone, and for that reason each one names the component as its target.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace platform::ui {

namespace {
tween::TweenRunner& Runner(engine::Component& c) { return c.runtime().tweens(); }

// T is named at the call, as in `Make<float>`, while the component and callback types are deduced
// from the arguments.
template <class T, class C, class Get, class Set>
tween::Tween Make(C& c, Get get, Set set, T to, float duration) {
  C* p = &c;
  // The target is passed as an untyped address, so it has to be the address of the
  // engine::Component base. In a class with several bases, such as Slider, a pointer to the widget
  // itself may differ from it and would not compare equal.
  return Runner(c)
      .template To<T>([p, get] { return get(*p); }, [p, set](T v) { set(*p, v); }, to, duration)
      .SetTarget(static_cast<const void*>(static_cast<engine::Component*>(p)));
}
}  // namespace

// Tween targets are the components themselves: the destroy pass kills tweens
// that target an object's components.
tween::Tween TweenAnchorPos(RectTransform& rt, Vector2 to, float d) {
  return Make<Vector2>(rt, [](RectTransform& r) { return r.anchoredPosition(); },
                       [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); }, to, d);
}
tween::Tween TweenSizeDelta(RectTransform& rt, Vector2 to, float d) {
  return Make<Vector2>(rt, [](RectTransform& r) { return r.sizeDelta(); },
                       [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); }, to, d);
}
tween::Tween TweenScale(RectTransform& rt, Vector2 to, float d) {
  return Make<Vector2>(rt, [](RectTransform& r) { return r.localScale(); },
                       [](RectTransform& r, Vector2 v) { r.SetLocalScale(v); }, to, d);
}
tween::Tween TweenRotation(RectTransform& rt, float to, float d) {
  return Make<float>(rt, [](RectTransform& r) { return r.localRotation(); },
                     [](RectTransform& r, float v) { r.SetLocalRotation(v); }, to, d);
}
tween::Tween TweenColor(Graphic& g, Color to, float d) {
  return Make<Color>(g, [](Graphic& x) { return x.color(); }, [](Graphic& x, Color c) { x.SetColor(c); }, to, d);
}
tween::Tween TweenFade(Graphic& g, float alpha, float d) {
  return Make<float>(g, [](Graphic& x) { return x.color().a; },
                     [](Graphic& x, float a) {
                       // Reads the colour afresh at each step, so a red, green or blue set by
                       // other code during the fade is kept.
                       Color c = x.color();
                       c.a = a;
                       x.SetColor(c);
                     },
                     alpha, d);
}
tween::Tween TweenFade(CanvasGroup& group, float alpha, float d) {
  return Make<float>(group, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float a) { x.alpha = a; }, alpha, d);
}
tween::Tween TweenFill(Image& image, float to, float d) {
  return Make<float>(image, [](Image& x) { return x.fillAmount(); }, [](Image& x, float v) { x.SetFillAmount(v); }, to, d);
}
tween::Tween TweenValue(Slider& slider, float to, float d) {
  return Make<float>(slider, [](Slider& x) { return x.value(); }, [](Slider& x, float v) { x.SetValue(v); }, to, d);
}
tween::Tween TweenNormalizedPosition(ScrollRect& scroll, Vector2 to, float d) {
  return Make<Vector2>(scroll, [](ScrollRect& x) { return x.normalizedPosition(); },
                       [](ScrollRect& x, Vector2 v) { x.SetNormalizedPosition(v); }, to, d);
}
tween::Tween TweenMaterialFloat(Graphic& g, const std::string& property, float to, float d) {
  g.material();  // its own copy, so other graphics keep their value
  // The name is captured by value, because the caller's string may be gone by the time the
  // callbacks run.
  return Make<float>(g, [property](Graphic& x) { return x.material().GetFloat(property); },
                     [property](Graphic& x, float v) { x.material().SetFloat(property, v); }, to, d);
}
tween::Tween TweenReveal(Text& text, float d) {
  text.SetMaxVisibleCharacters(0);
  // Counted once, so text set during the reveal does not move the end value. The cast in the
  // setter drops fractions: 10 characters over 2 seconds reach 2.5 after half a second, which
  // shows 2.
  int total = text.layout().characterCount;
  return Runner(text)
      .Value<float>(0, static_cast<float>(total), d,
                    [p = &text](float v) { p->SetMaxVisibleCharacters(static_cast<int>(v)); })
      .SetTarget(static_cast<const void*>(static_cast<engine::Component*>(&text)))
      .SetEase(tween::Ease::Linear)
      .OnComplete([p = &text] { p->SetMaxVisibleCharacters(-1); });
}

}  // namespace platform::ui
