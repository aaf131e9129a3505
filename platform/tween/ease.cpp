/*
 * Computes eased progress in two independent ways: closed-form formulas picked by a switch, and a
 * custom curve read from sorted keys or a caller's function. The formula path settles both ends
 * before the switch, so the formulas need not hit 0 and 1 exactly. Bounce, elastic and flash
 * shapes each come from one helper, and their other variants mirror it or squeeze it into half the
 * run. The curve path has no such end check, so a curve may start and end at other values.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "platform/base/math.h"

namespace platform::tween {

namespace {

constexpr float kPi = Mathf::PI;
constexpr float kHalfPi = Mathf::PI * 0.5f;

// Four parabolas that meet at height 1. Because n is d squared, the first reaches 1 at t = 1/d;
// the second is centred on 1.5/d, where it dips to 0.75, and is back at 1 by 2/d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Decaying sine with amplitude a (>= 1) and period p (fraction of the run).
float OutElastic(float t, float a, float p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // The phase shift makes the sine term exactly -1 at t = 0, so the curve leaves 0 without a jump.
  // An amplitude below 1 would put asin outside its domain and give NaN.
  const float s = p / (2 * kPi) * std::asin(1 / a);
  return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

// Brightness pulses: n pulses, then the last rise ends at 1.
float FlashWave(float t, int n) {
  // The extra half makes the last rise stop on a peak: with n = 1 the wave peaks at t = 1/3, is
  // dark at 2/3 and ends at 1.
  const float s = std::sin(kPi * (n + 0.5f) * t);
  return s * s;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float param, float period) {
  // Some formulas miss their ends, so these checks are needed: InExpo would give 2^-10 at t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const bool defaultParam = param == kEaseDefaultParam;
  switch (ease) {
    case Ease::Linear:
    case Ease::Curve:
      return t;
    case Ease::InSine: return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: {
      const float s = defaultParam ? 1.70158f : param;
      return t * t * ((s + 1) * t - s);
    }
    case Ease::OutBack: {
      const float s = defaultParam ? 1.70158f : param;
      const float u = t - 1;
      return 1 + u * u * ((s + 1) * u + s);
    }
    case Ease::InOutBack: {
      const float s = (defaultParam ? 1.70158f : param) * 1.525f;
      if (t < 0.5f) {
        const float u = 2 * t;
        return u * u * ((s + 1) * u - s) / 2;
      }
      const float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: {
      const float a = defaultParam ? 1.0f : std::max(param, 1.0f);
      const float p = period > 0 ? period : 0.3f;
      if (ease == Ease::OutElastic) return OutElastic(t, a, p);
      if (ease == Ease::InElastic) return 1 - OutElastic(1 - t, a, p);
      // Each half runs at double speed, so a period of 0.3 becomes 0.45 of a half, or 0.225 of the
      // whole run.
      return t < 0.5f ? (1 - OutElastic(1 - 2 * t, a, p * 1.5f)) / 2
                      : (1 + OutElastic(2 * t - 1, a, p * 1.5f)) / 2;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: {
      // Halves round away from zero, so 2.5 gives 3 pulses, while 0.4 rounds to 0 and is raised to
      // 1.
      const int n = defaultParam ? 1 : std::max(1, static_cast<int>(std::lround(param)));
      // Flash pulses evenly; InFlash grows into its pulses, OutFlash settles
      // out of them (the time-mirror of InFlash).
      auto in = [n](float x) { return x * FlashWave(x, n); };
      auto out = [&in](float x) { return 1 - in(1 - x); };
      if (ease == Ease::Flash) return FlashWave(t, n);
      if (ease == Ease::InFlash) return in(t);
      if (ease == Ease::OutFlash) return out(t);
      return t < 0.5f ? in(2 * t) / 2 : 0.5f + out(2 * t - 1) / 2;
    }
  }
  return t;
}

EaseCurve::EaseCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  // Stable order matters for keys sharing a time: they form a step, with the earlier key ending
  // the span before it and the later one starting the span after.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

EaseCurve::EaseCurve(std::function<float(float)> fn) : fn_(std::move(fn)) {}

EaseCurve EaseCurve::Linear(std::vector<CurveKey> keys) {
  EaseCurve c(std::move(keys));
  auto& k = c.keys_;
  for (size_t i = 0; i + 1 < k.size(); ++i) {
    const float dt = k[i + 1].time - k[i].time;
    // Equal times would divide by zero; Evaluate never interpolates across such a pair, so 0 does
    // no harm.
    const float slope = dt > 0 ? (k[i + 1].value - k[i].value) / dt : 0;
    k[i].outSlope = slope;
    k[i + 1].inSlope = slope;
  }
  return c;
}

float EaseCurve::Evaluate(float t) const {
  if (fn_) return fn_(t);
  if (keys_.empty()) return t;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  const float u = (t - a.time) / dt;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // Slopes are per unit of time while u runs from 0 to 1, hence the factor dt. From (0, 0) to
  // (0.5, 1) at t = 0.125, u is 0.25: flat slopes give 0.156, slopes of 2 give the straight line's
  // 0.25.
  return h00 * a.value + h10 * dt * a.outSlope + h01 * b.value + h11 * dt * b.inSlope;
}

}  // namespace platform::tween
