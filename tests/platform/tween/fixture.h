// A runner of its own per test, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include "platform/tween/runner.h"

namespace platform::tween::testing {

class TweenTest : public ::testing::Test {
 public:
  // One frame of `dt` seconds, scaled and unscaled alike.
  void Step(float dt) { runner.Update(UpdateKind::Frame, dt, dt); }
  void StepN(int n, float dt) {
    for (int i = 0; i < n; ++i) Step(dt);
  }
  // A linear float tween over `value` from its current value to `end`.
  Tween Float(float end, float duration) {
    return runner.To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }

  TweenRunner runner;
  float value = 0;
};

}  // namespace platform::tween::testing
