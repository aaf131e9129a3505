/*
 * Checks when a coroutine awaiting a tween resumes, and with which bool, as the tween completes,
 * is killed, is already dead or loses its runner. Each frame steps the task scheduler first and
 * the tween runner second, so a tween that ends releases its awaiter after that frame's scheduler
 * update.
 */
#include "platform/task/await_tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/tween/runner.h"
#include "tests/platform/task/fixture.h"

namespace platform::task {
namespace {

using testing::TaskTest;

class AwaitTweenTest : public TaskTest {
 protected:
  // The order matters to the tests: an awaiter resumed in the tween pass sees the frame number
  // that Step has just set.
  void Frame(float dt) {
    Step(dt);
    tweens->Update(tween::UpdateKind::Frame, dt, dt);
  }
  std::unique_ptr<tween::TweenRunner> tweens = std::make_unique<tween::TweenRunner>();
};

TEST_F(AwaitTweenTest, ContinuesWithHowTheTweenEnded) {
  struct Case {
    const char* name;
    std::function<void(tween::TweenRunner&, tween::Tween&)> end;  // run after the first frame
    bool completed;
  };
  const Case cases[] = {
      {"runs to its end", [](tween::TweenRunner&, tween::Tween&) {}, true},
      {"killed", [](tween::TweenRunner&, tween::Tween& t) { t.Kill(false); }, false},
      {"killed completing", [](tween::TweenRunner&, tween::Tween& t) { t.Kill(true); }, true},
      {"killed by target", [](tween::TweenRunner& r, tween::Tween&) { r.KillTarget(&r); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float value = 0;
    tween::Tween t = tweens->Value<float>(0.f, 1.f, 0.5f, [&](float v) { value = v; });
    // The runner doubles as the target, so KillTarget(&r) in the last case matches this tween.
    t.SetTarget(tweens.get());
    std::vector<std::string> trace;
    auto flow = [&]() -> Task<void> {
      bool done = co_await AwaitTween(t);
      trace.push_back(done ? "completed" : "killed");
    };
    Task<void> f = flow();
    Frame(0.25f);
    EXPECT_TRUE(trace.empty());
    c.end(*tweens, t);
    Frame(0.25f);
    // One frame more than the 0.5 s tween needs, so a second resume would show up as a longer
    // trace.
    Frame(0.25f);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0], c.completed ? "completed" : "killed");
  }
}

TEST_F(AwaitTweenTest, ResumesInsideTheTweenPassThatEndedIt) {
  int frameSeen = -1;
  tween::Tween t = tweens->DelayedCall(0.5f, [] {});
  auto flow = [&]() -> Task<void> {
    co_await AwaitTween(t);
    frameSeen = static_cast<int>(frame);
  };
  Task<void> f = flow();
  Frame(0.5f);
  // The single Frame call is frame 1. A resume put off to the next scheduler update would leave -1
  // here.
  EXPECT_EQ(frameSeen, 1);
}

TEST_F(AwaitTweenTest, DeadOrEmptyTweenContinuesAtOnce) {
  tween::Tween t = tweens->DelayedCall(0.1f, [] {});
  t.Kill();
  Task<bool> dead = AwaitTween(t);
  Task<bool> empty = AwaitTween(tween::TweenRef());
  ASSERT_TRUE(dead.IsCompleted());
  EXPECT_FALSE(dead.Result());
  EXPECT_TRUE(empty.IsCompleted());
}

TEST_F(AwaitTweenTest, RunnerDestroyedWithTheTweenStillReleasesTheAwaiter) {
  tween::Tween t = tweens->DelayedCall(10.f, [] {});
  bool done = true;
  bool resumed = false;
  auto flow = [&]() -> Task<void> {
    done = co_await AwaitTween(t);
    resumed = true;
  };
  Task<void> f = flow();
  // Drops the test's handle, so that only the runner and the pending await are left to deal with
  // the tween.
  t = tween::Tween();
  tweens.reset();
  EXPECT_FALSE(resumed);
  // Losing the runner releases the awaiter through the scheduler, not on the spot. done starts as
  // true, so the false below must come from the await.
  Step();
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace platform::task
