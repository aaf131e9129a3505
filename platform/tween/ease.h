// Easing functions: map a tween's linear progress t in [0, 1] to an eased
// progress. Every ease maps 0 to 0 and 1 to 1; Back and Elastic overshoot in
// between. Pure functions, safe on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::tween {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Flash, InFlash, OutFlash, InOutFlash,
  // Evaluated from an EaseCurve; set through SetEase(EaseCurve).
  Curve,
};

// Marks "use the ease's own default" for EvaluateEase's parameter.
inline constexpr float kEaseDefaultParam = -1e30f;

// `param` is the overshoot of the Back eases (default 1.70158), the amplitude
// of the Elastic eases (default 1, at least 1) and the number of flashes of
// the Flash eases (default 1, rounded, at least 1). `period` is the Elastic
// period as a fraction of the duration (0 means 0.3). Ease::Curve evaluates
// as Linear here; curves go through EaseCurve::Evaluate.
float EvaluateEase(Ease ease, float t, float param = kEaseDefaultParam, float period = 0.0f);

// A key of an evaluated curve: cubic Hermite between keys, with the slopes
// given per key (0 gives a flat, smooth key).
struct CurveKey {
  float time = 0;
  float value = 0;
  float inSlope = 0;
  float outSlope = 0;
};

// A custom ease: either keys (sorted by time on construction; outside the
// first and last key the end values hold) or a function of t.
class EaseCurve {
 public:
  EaseCurve() = default;
  explicit EaseCurve(std::vector<CurveKey> keys);
  explicit EaseCurve(std::function<float(float)> fn);
  // Keys with slopes taken so the curve passes straight through each key
  // (linear pieces).
  static EaseCurve Linear(std::vector<CurveKey> keys);

  float Evaluate(float t) const;
  bool empty() const { return keys_.empty() && !fn_; }

 private:
  std::vector<CurveKey> keys_;
  std::function<float(float)> fn_;
};

}  // namespace platform::tween
