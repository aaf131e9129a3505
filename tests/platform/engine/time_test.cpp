/*
 * Checks the frame clock and the fixed-step loop by stepping the runtime with chosen deltas.
 * FixedCounter counts its FixedUpdate calls and keeps the clock values seen inside the latest one,
 * which the tests compare with the clock after the frame. A zero-length Step comes first so that
 * the behaviour has started before time passes.
 */
#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

class FixedCounter : public Behaviour {
 public:
  int fixed = 0;
  // The -1 here and below marks a value that no fixed step has written yet.
  float fixedDelta = -1;
  double fixedTimeSeen = -1;

 protected:
  void FixedUpdate() override {
    ++fixed;
    fixedDelta = runtime().time().deltaTime();
    fixedTimeSeen = runtime().time().time();
  }
};

struct FixedCase {
  float dt;
  int frames;
  int expectedSteps;  // over all frames, counting from the frame after start
};

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, RunsAsManyStepsAsDue) {
  const FixedCase c = GetParam();
  auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
  runtime.Step(0);  // starts the behaviour; no time passes
  for (int i = 0; i < c.frames; ++i) runtime.Step(c.dt);
  EXPECT_EQ(counter->fixed, c.expectedSteps);
  EXPECT_NEAR(runtime.time().fixedTime(), c.expectedSteps * 0.02, 1e-6);
}

// The expected count is total time over the 0.02 step: 30 frames of 1/30 make 1 second, so 50
// steps, while at 0.01 it takes two frames to fill one step.
INSTANTIATE_TEST_SUITE_P(Deltas, FixedStepTest,
                         ::testing::Values(FixedCase{0.02f, 10, 10},   // one per frame
                                           FixedCase{0.01f, 10, 5},    // every other frame
                                           FixedCase{1.0f / 30, 30, 50},  // 30 fps server: 1 or 2
                                           FixedCase{0.05f, 4, 10},    // 2 or 3 per frame
                                           FixedCase{0.1f, 3, 15},
                                           FixedCase{0.0f, 5, 0}));

TEST_F(EngineTest, FixedStepCatchUpIsCappedAndTheBacklogDropped) {
  runtime.time().SetMaximumFixedStepsPerFrame(4);
  auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
  runtime.Step(0);
  // The cap lets 4 of the 50 steps run and the other 46 are lost, so the next 0.02 frame brings
  // the count to 5, not 8.
  runtime.Step(1.0f);  // 50 due
  EXPECT_EQ(counter->fixed, 4);
  runtime.Step(0.02f);  // the dropped steps do not come back
  EXPECT_EQ(counter->fixed, 5);
}

TEST_F(EngineTest, InsideAFixedStepTimeReadsTheFixedClock) {
  auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
  runtime.Step(0);
  // 0.05 holds two whole steps, so the last one sees time 0.04, and 0.01 is left over for later
  // frames.
  runtime.Step(0.05f);
  EXPECT_FLOAT_EQ(counter->fixedDelta, 0.02f);
  EXPECT_NEAR(counter->fixedTimeSeen, 0.04, 1e-6);
  EXPECT_FLOAT_EQ(runtime.time().deltaTime(), 0.05f);
  EXPECT_NEAR(runtime.time().time(), 0.05, 1e-6);
}

TEST_F(EngineTest, TimeScaleZeroFreezesScaledTimeAndFixedSteps) {
  auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
  runtime.Step(0);
  runtime.Step(0.1f);
  int stepsBefore = counter->fixed;
  runtime.time().SetTimeScale(0);
  for (int i = 0; i < 10; ++i) runtime.Step(0.1f);
  EXPECT_EQ(counter->fixed, stepsBefore);
  EXPECT_NEAR(runtime.time().time(), 0.1, 1e-6);
  EXPECT_FLOAT_EQ(runtime.time().deltaTime(), 0.0f);
  // Unscaled time kept running: 0.1 before the freeze plus ten frames of 0.1. The frame count of
  // 12 also includes the zero-length step.
  EXPECT_NEAR(runtime.time().unscaledTime(), 1.1, 1e-5);
  EXPECT_FLOAT_EQ(runtime.time().unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(runtime.time().frameCount(), 12);

  runtime.time().SetTimeScale(2);
  // Scale 2 turns 0.1 into 0.2 of game time, so time goes from 0.1 to 0.3 and ten more fixed steps
  // fall due.
  runtime.Step(0.1f);
  EXPECT_FLOAT_EQ(runtime.time().deltaTime(), 0.2f);
  EXPECT_NEAR(runtime.time().time(), 0.3, 1e-6);
  EXPECT_EQ(counter->fixed, stepsBefore + 10);
}

TEST_F(EngineTest, FixedDeltaTimeDefaultsAndCanChange) {
  EXPECT_FLOAT_EQ(runtime.time().fixedDeltaTime(), 0.02f);
  runtime.time().SetFixedDeltaTime(0.1f);
  auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
  runtime.Step(0);
  runtime.Step(0.3f);
  EXPECT_EQ(counter->fixed, 3);
  runtime.time().SetFixedDeltaTime(0);  // ignored
  EXPECT_FLOAT_EQ(runtime.time().fixedDeltaTime(), 0.1f);
}

}  // namespace
}  // namespace platform::engine::enginetest
