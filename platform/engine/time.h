// A Runtime's time, advanced once per frame by its clock. Times are seconds
// since the Runtime started; the scaled values follow the time scale (0
// freezes them and stops fixed steps), the unscaled ones follow the clock.
// Inside a fixed step, time() and deltaTime() read fixedTime() and
// fixedDeltaTime(), so code written for either pass reads the right clock.
#pragma once

#include <cstdint>

namespace platform::engine {

class Time {
 public:
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled time at the start of the current frame's update pass, also inside fixed steps.
  double frameTime() const { return time_; }

  float timeScale() const { return timeScale_; }
  // Negative values are taken as 0. Applies from the next frame.
  void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }

  // Frames run so far; 1 during the first frame.
  int64_t frameCount() const { return frameCount_; }

  float fixedDeltaTime() const { return fixedDeltaTime_; }
  // Values <= 0 are ignored.
  void SetFixedDeltaTime(float seconds) {
    if (seconds > 0) fixedDeltaTime_ = seconds;
  }
  // Scaled time of the last fixed step.
  double fixedTime() const { return fixedTime_; }
  bool inFixedTimeStep() const { return inFixedStep_; }

  // Most fixed steps a frame runs to catch up; steps still due after that are
  // dropped, so a long frame cannot snowball into longer ones.
  int maximumFixedStepsPerFrame() const { return maxFixedSteps_; }
  void SetMaximumFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps > 0 ? steps : 1; }

 private:
  friend class Runtime;
  double time_ = 0;
  float deltaTime_ = 0;
  double unscaledTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  float fixedDeltaTime_ = 0.02f;
  double fixedTime_ = 0;
  bool inFixedStep_ = false;
  int maxFixedSteps_ = 16;
};

}  // namespace platform::engine
