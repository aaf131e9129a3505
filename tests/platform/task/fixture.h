// A scheduler bound on the test thread, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/task/scheduler.h"

namespace platform::task::testing {

class TaskTest : public ::testing::Test {
 protected:
  // Advances both clocks by dt (scaled by timeScale) and runs one Update.
  void Step(double dt = 0.1, double timeScale = 1.0) {
    scaled += dt * timeScale;
    unscaled += dt;
    scheduler.Update(scaled, unscaled, ++frame);
  }

  TaskScheduler scheduler;
  TaskScheduler::Scope scope{scheduler};
  double scaled = 0;
  double unscaled = 0;
  int64_t frame = 0;
};

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};

}  // namespace platform::task::testing
