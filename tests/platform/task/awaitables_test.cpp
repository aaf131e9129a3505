/*
 * Pins down the timing and error rules of the helpers that coroutines wait on: delays, next-frame
 * waits, WhenAll, Catch, LazyTask and Forget. Most tests start coroutines that suspend on the
 * fixture's scheduler, then advance its clocks by hand and look at which ones have resumed.
 * Nothing that waits on time or frames moves until an Update runs, so the checks between steps are
 * exact.
 */
#include "platform/task/awaitables.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/task/completion_source.h"
#include "platform/task/lazy_task.h"
#include "tests/platform/task/fixture.h"

namespace platform::task {
namespace {

using testing::Boom;
using testing::TaskTest;

TEST_F(TaskTest, ScaledDelaysFreezeAtTimeScaleZeroAndUnscaledOnesDoNot) {
  std::vector<std::string> trace;
  auto wait = [&](std::string name, double seconds, DelayKind kind) -> Task<void> {
    co_await Delay(seconds, kind);
    trace.push_back(name);
  };
  // All three start at time 0 on both clocks, so they fall due at scaled 1.0, unscaled 1.0 and
  // unscaled 0.5.
  Task<void> scaled1 = wait("scaled 1", 1.0, DelayKind::Scaled);
  Task<void> unscaled1 = wait("unscaled 1", 1.0, DelayKind::Unscaled);
  Task<void> unscaled05 = wait("unscaled 0.5", 0.5, DelayKind::Unscaled);

  // Steps of 0.25 s keep the sums exact.
  Step(0.25, 0.0);
  EXPECT_TRUE(trace.empty());
  Step(0.25, 0.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"unscaled 0.5"}));
  Step(0.25, 0.0);
  Step(0.25, 0.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"unscaled 0.5", "unscaled 1"}));
  // Unscaled time goes on to 3.0 while the scaled clock stays at 0, so the scaled delay still has
  // its full second to wait.
  for (int i = 0; i < 8; ++i) Step(0.25, 0.0);
  EXPECT_FALSE(scaled1.IsCompleted());
  // Scaled time is now 0.75, and the next step brings it to exactly 1.0, which already counts as
  // due.
  Step(0.75, 1.0);
  EXPECT_FALSE(scaled1.IsCompleted());
  Step(0.25, 1.0);
  EXPECT_TRUE(scaled1.IsCompleted());
}

TEST_F(TaskTest, DueDelaysResumeByDueTimeThenRegistrationOrder) {
  std::vector<std::string> trace;
  auto wait = [&](std::string name, double seconds) -> Task<void> {
    co_await Delay(seconds);
    trace.push_back(name);
  };
  Task<void> tasks[] = {wait("c", 0.3), wait("a", 0.1), wait("b1", 0.2), wait("b2", 0.2)};
  // One Update passes every due time at once. b1 and b2 tie at 0.2, so the order in which they
  // were registered decides between them.
  Step(1.0);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b1", "b2", "c"}));
}

TEST_F(TaskTest, DelaysCountFromTheCurrentFrameTime) {
  Step(5.0);
  Task<void> d = Delay(1.0);
  // The delay began at 5.0 and is due at 6.0, so 5.9 is too early.
  Step(0.9);
  EXPECT_FALSE(d.IsCompleted());
  Step(0.1);
  EXPECT_TRUE(d.IsCompleted());

  // A Runtime announces the new frame before its behaviours run.
  scheduler.SetFrameTime(scaled + 10.0, unscaled + 10.0, ++frame);
  // scaled is 6.0, so the announced frame time is 16.0 and the delay is due at 17.0. Counted from
  // the last Update it would be due at 7.0 and complete too soon, at 16.5.
  Task<void> late = Delay(1.0);
  scheduler.Update(scaled + 10.5, unscaled + 10.5, frame);
  EXPECT_FALSE(late.IsCompleted());
  scheduler.Update(scaled + 11.0, unscaled + 11.0, ++frame);
  EXPECT_TRUE(late.IsCompleted());
}

TEST_F(TaskTest, NextFrameAndZeroDelaysWaitForALaterUpdate) {
  struct Case {
    const char* name;
    std::function<Task<void>()> wait;
  };
  const Case cases[] = {
      {"next frame", [] { return NextFrame(); }},
      {"zero delay", [] { return Delay(0); }},
      {"negative delay", [] { return Delay(-1, DelayKind::Unscaled); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int resumes = 0;
    Task<void> chained;
    auto second = [&]() -> Task<void> {
      co_await c.wait();
      ++resumes;
    };
    auto flow = [&]() -> Task<void> {
      co_await c.wait();
      ++resumes;
      chained = second();  // registered during an Update: not resumed in it
    };
    Task<void> t = flow();
    EXPECT_EQ(resumes, 0);
    // No time passes in this step. An Update with a new frame number is enough to release all
    // three kinds of wait.
    Step(0.0);
    EXPECT_EQ(resumes, 1);
    Step(0.0);
    EXPECT_EQ(resumes, 2);
  }
}

TEST_F(TaskTest, NextFrameRegisteredAfterTheFrameStartedWaitsForTheFollowingFrame) {
  scheduler.SetFrameTime(scaled, unscaled, ++frame);
  Task<void> t = NextFrame();
  // The frame number is the one SetFrameTime announced, so to the waiting task this is still the
  // frame it was registered in.
  scheduler.Update(scaled, unscaled, frame);
  EXPECT_FALSE(t.IsCompleted());
  Step();
  EXPECT_TRUE(t.IsCompleted());
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskAndKeepsOrder) {
  TaskCompletionSource<int> a, b, c;
  Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()});
  // Results arrive as c, a, b, yet the vector below follows the list passed in: 1, 2, 3.
  c.SetResult(3);
  a.SetResult(1);
  Step();
  EXPECT_FALSE(all.IsCompleted());
  b.SetResult(2);
  Step();
  ASSERT_TRUE(all.IsCompleted());
  EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

  // With nothing to wait for, the task is complete on return, without an Update.
  EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).IsCompleted());
  EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsCompleted());
}

TEST_F(TaskTest, WhenAllWithOneFailureFaultsOnlyAfterTheRestFinish) {
  struct Other : std::runtime_error {
    Other() : std::runtime_error("other") {}
  };
  TaskCompletionSource<> a, b, c;
  Task<void> all = WhenAll(std::vector<Task<void>>{a.GetTask(), b.GetTask(), c.GetTask()});
  b.SetException(std::make_exception_ptr(Boom()));
  Step();
  // b's failure is held back while a and c are pending, so no task of the group is still running
  // when the awaiter sees the error.
  EXPECT_FALSE(all.IsCompleted());
  c.SetException(std::make_exception_ptr(Other()));
  a.SetResult();
  Step();
  ASSERT_TRUE(all.IsFaulted());
  EXPECT_THROW(all.Result(), Boom);  // the first failure in list order

  TaskCompletionSource<int> x, y;
  Task<std::vector<int>> typed = WhenAll(std::vector<Task<int>>{x.GetTask(), y.GetTask()});
  x.SetException(std::make_exception_ptr(Boom()));
  y.SetResult(2);
  Step();
  EXPECT_THROW(typed.Result(), Boom);
}

TEST_F(TaskTest, CatchTurnsAFailureIntoAnEmptyResult) {
  auto fails = []() -> Task<int> {
    co_await NextFrame();
    throw Boom();
  };
  auto works = []() -> Task<int> {
    co_await NextFrame();
    co_return 4;
  };
  auto failsVoid = []() -> Task<void> {
    co_await NextFrame();
    throw Boom();
  };
  // Catch gives an optional for a task with a value and a bool for Task<void>, where true means
  // that it finished without throwing.
  Task<std::optional<int>> bad = Catch(fails());
  Task<std::optional<int>> good = Catch(works());
  Task<bool> badVoid = Catch(failsVoid());
  Task<bool> goodVoid = Catch(NextFrame());
  Step();
  EXPECT_EQ(bad.Result(), std::nullopt);
  EXPECT_FALSE(bad.IsFaulted());
  EXPECT_EQ(good.Result(), 4);
  EXPECT_FALSE(badVoid.Result());
  EXPECT_TRUE(goodVoid.Result());
}

TEST_F(TaskTest, LazyTaskStartsOnceAndSharesItsResult) {
  int starts = 0;
  TaskCompletionSource<std::string> fetch;
  // The factory runs at the first await or Get, not here. It hands out a task that stays pending
  // until fetch is set.
  LazyTask<std::string> config([&] {
    ++starts;
    return fetch.GetTask();
  });
  EXPECT_FALSE(config.IsStarted());
  EXPECT_EQ(starts, 0);

  std::vector<std::string> seen;
  auto reader = [&]() -> Task<void> { seen.push_back(co_await config); };
  Task<void> r1 = reader();
  Task<void> r2 = reader();
  // The first reader starts the fetch and the second joins the same pending task.
  EXPECT_EQ(starts, 1);
  fetch.SetResult("v1");
  Step();
  Task<void> r3 = reader();  // after completion: same kept result, no new start
  EXPECT_EQ(seen, (std::vector<std::string>{"v1", "v1", "v1"}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(config.Get().Result(), "v1");

  LazyTask<int> reentrant;
  // The factory's coroutine asks for the very task that is still being started. It captures the
  // variable by reference, so it sees the object assigned here.
  reentrant = LazyTask<int>([&]() -> Task<int> { co_return co_await reentrant.Get(); });
  EXPECT_THROW(reentrant.Get().Result(), std::logic_error);
  // Without a factory there is nothing to start, so Get itself throws.
  EXPECT_THROW(LazyTask<int>().Get(), std::logic_error);
}

// Collects error lines from the log while alive.
class LogCapture {
 public:
  LogCapture() {
    // The listener keeps a pointer to this object, so the object must stay in place until the
    // destructor has removed the listener.
    id_ = log::AddListener([this](log::Level level, std::string_view message) {
      if (level != log::Level::Error) return;
      std::lock_guard lock(mutex_);
      errors_.emplace_back(message);
    });
  }
  ~LogCapture() { log::RemoveListener(id_); }
  std::vector<std::string> Errors() {
    // Returns a copy made under the lock, so the caller holds no reference into a vector that the
    // listener may still grow.
    std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  int id_;
  std::mutex mutex_;
  std::vector<std::string> errors_;
};

TEST_F(TaskTest, ForgottenTaskErrorsAreLoggedNotLost) {
  LogCapture capture;
  auto failsLater = []() -> Task<int> {
    co_await Delay(0.5);
    throw Boom();
  };
  // The co_return is never reached, but it makes the lambda a coroutine. Without it the exception
  // would leave the call itself instead of being stored in the task.
  auto failsAtOnce = []() -> Task<void> { throw std::runtime_error("at once"); co_return; };
  auto works = []() -> Task<void> { co_await NextFrame(); };

  Forget(failsLater());
  Forget(works());
  Forget(failsAtOnce());
  // The task had already failed when it was forgotten, so its error is logged without any Step.
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("at once"), std::string::npos);
  Step(0.1);
  EXPECT_EQ(capture.Errors().size(), 1u);
  // Scaled time reaches 0.5, when failsLater resumes and throws. The successful task has added no
  // line.
  Step(0.4);
  ASSERT_EQ(capture.Errors().size(), 2u);
  EXPECT_NE(capture.Errors()[1].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace platform::task
