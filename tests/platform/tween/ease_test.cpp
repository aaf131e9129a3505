/*
 * Pins down the easing math by numbers alone, with no runner or tween involved. EvaluateEase is
 * checked at both ends for the listed eases, then at single points worked out by hand, then with
 * its optional third argument. EaseCurve is checked last, built from keys and from a plain
 * function. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/ease.h"

namespace platform::tween {
namespace {

// Kept by hand: an ease missing from this list gets no end point check.
constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,    Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,   Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,  Ease::InCirc,    Ease::OutCirc,      Ease::InOutCirc,  Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,  Ease::InElastic, Ease::OutElastic,   Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce, Ease::Flash,    Ease::InFlash,      Ease::OutFlash,   Ease::InOutFlash, Ease::Curve,
};

TEST(Ease, EveryEaseMapsZeroToZeroAndOneToOne) {
  for (Ease e : kAll) {
    EXPECT_EQ(EvaluateEase(e, 0), 0) << static_cast<int>(e);
    // Exact on purpose: the plain formula 1 - 2^(-10t) for OutExpo gives about 0.999 at t = 1 and
    // would fail here.
    EXPECT_EQ(EvaluateEase(e, 1), 1) << static_cast<int>(e);
    // Close to the ends too: no jump at the edges.
    EXPECT_NEAR(EvaluateEase(e, 1e-5f), 0, 0.01f) << static_cast<int>(e);
    // The tolerance leaves room for steep ends: a circular ease is already sqrt(2e-5), about
    // 0.0045, away from its end here.
    EXPECT_NEAR(EvaluateEase(e, 1 - 1e-5f), 1, 0.01f) << static_cast<int>(e);
    // Only finiteness is asked between the ends, since Back and Elastic rightly leave the range 0
    // to 1.
    for (float t = 0.05f; t < 1; t += 0.05f) EXPECT_TRUE(std::isfinite(EvaluateEase(e, t)));
  }
}

struct Midpoint {
  Ease ease;
  float t;
  float expected;
};

class EaseMidpoints : public ::testing::TestWithParam<Midpoint> {};

TEST_P(EaseMidpoints, KnownValues) {
  const Midpoint m = GetParam();
  EXPECT_NEAR(EvaluateEase(m.ease, m.t), m.expected, 1e-4f);
}

// The bounce cases sit where the first arc lands: 7.5625 * t^2 is 1 at t = 1 / 2.75, and InBounce
// mirrors it to 0.
INSTANTIATE_TEST_SUITE_P(
    Values, EaseMidpoints,
    ::testing::Values(Midpoint{Ease::Linear, 0.3f, 0.3f}, Midpoint{Ease::InQuad, 0.5f, 0.25f},
                      Midpoint{Ease::OutQuad, 0.5f, 0.75f}, Midpoint{Ease::InOutQuad, 0.25f, 0.125f},
                      Midpoint{Ease::InCubic, 0.5f, 0.125f}, Midpoint{Ease::OutCubic, 0.5f, 0.875f},
                      Midpoint{Ease::InOutCubic, 0.5f, 0.5f}, Midpoint{Ease::InOutSine, 0.5f, 0.5f},
                      Midpoint{Ease::OutSine, 0.5f, 0.70710678f}, Midpoint{Ease::OutExpo, 0.5f, 0.96875f},
                      Midpoint{Ease::InExpo, 0.5f, 0.03125f}, Midpoint{Ease::OutBounce, 1 / 2.75f, 1.0f},
                      Midpoint{Ease::InBounce, 1 - 1 / 2.75f, 0.0f}, Midpoint{Ease::InOutBack, 0.5f, 0.5f},
                      // Back with overshoot s: 1 + u^2((s + 1)u + s) at u = -0.5.
                      Midpoint{Ease::OutBack, 0.5f, 1 + 0.25f * (-0.5f * 2.70158f + 1.70158f)}));

TEST(Ease, BackOvershootParameterChangesTheOvershoot) {
  float peakDefault = 0, peakStrong = 0;
  for (float t = 0; t <= 1; t += 0.01f) {
    peakDefault = std::max(peakDefault, EvaluateEase(Ease::OutBack, t));
    peakStrong = std::max(peakStrong, EvaluateEase(Ease::OutBack, t, 3.0f));
  }
  // By the OutBack formula above, the peak is 1 + 4s^3 / (27(s + 1)^2): about 1.1 for s = 1.70158
  // and 1.25 for s = 3.
  EXPECT_GT(peakDefault, 1.05f);
  EXPECT_GT(peakStrong, peakDefault);
  EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-5);  // no overshoot: OutCubic
}

TEST(Ease, FlashEndsLitAfterItsPulses) {
  // Two flashes: lit near 0.2 and 0.6 (pulse peaks), dark between, lit at 1.
  EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.2f, 2), 1, 1e-4);
  // For Flash the third argument counts pulses: two make five equal legs, rising to 0.2, falling
  // to 0.4, rising to 0.6.
  EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.4f, 2), 0, 1e-4);
  EXPECT_NEAR(EvaluateEase(Ease::Flash, 0.6f, 2), 1, 1e-4);
}

TEST(EaseCurve, KeysAndFunctions) {
  EaseCurve flat({{0, 0}, {1, 1}});
  EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-6);  // smooth step with flat keys
  // 3t^2 - 2t^3 at 0.25 is 0.1875 - 0.03125.
  EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);
  EaseCurve lin = EaseCurve::Linear({{1, 2}, {0, 0}, {0.5f, 1}});  // unsorted input
  EXPECT_NEAR(lin.Evaluate(0.25f), 0.5f, 1e-6);
  EXPECT_NEAR(lin.Evaluate(0.75f), 1.5f, 1e-6);
  // Outside the keys the nearest key's value holds; extending the line would give -2 here and 4
  // below.
  EXPECT_EQ(lin.Evaluate(-1), 0);
  EXPECT_EQ(lin.Evaluate(2), 2);
  EaseCurve fn([](float t) { return t * t; });
  EXPECT_FLOAT_EQ(fn.Evaluate(0.5f), 0.25f);
}

}  // namespace
}  // namespace platform::tween
