/*
 * Fixes the contract of Task itself: a coroutine runs at once up to its first real wait, keeps its
 * result or exception for its readers, and resumes on the scheduler that was current when it
 * suspended. The tests drive Update by hand and record the order of events in vectors. Others
 * count copies of a result and live coroutine frames, to check who owns a value and when a frame
 * is destroyed.
 */
#include "platform/task/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"
#include "tests/platform/task/fixture.h"

namespace platform::task {
namespace {

using testing::Boom;
using testing::TaskTest;

TEST_F(TaskTest, RunsEagerlyUpToTheFirstSuspension) {
  std::vector<std::string> trace;
  auto immediate = [&]() -> Task<int> {
    trace.push_back("body");
    co_return 7;
  };
  auto suspending = [&]() -> Task<int> {
    trace.push_back("before wait");
    co_await NextFrame();
    trace.push_back("after wait");
    co_return 8;
  };

  Task<int> done = immediate();
  trace.push_back("caller");
  EXPECT_TRUE(done.IsCompleted());
  EXPECT_FALSE(done.IsFaulted());
  EXPECT_EQ(done.Result(), 7);

  Task<int> waiting = suspending();
  trace.push_back("caller again");
  EXPECT_FALSE(waiting.IsCompleted());
  // Result does not block: on a task that is still pending it throws.
  EXPECT_THROW(waiting.Result(), std::logic_error);
  Step();
  EXPECT_EQ(waiting.Result(), 8);
  EXPECT_EQ(trace, (std::vector<std::string>{"body", "caller", "before wait", "caller again", "after wait"}));
}

TEST_F(TaskTest, AwaitingACompletedTaskContinuesSynchronously) {
  auto seven = []() -> Task<int> { co_return 7; };
  auto outer = [&]() -> Task<int> {
    // An await of a finished task does not suspend, so outer runs to its end inside the call, with
    // no Step.
    int a = co_await seven();
    int b = co_await seven();
    co_return a + b;
  };
  Task<int> t = outer();
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), 14);
}

TEST_F(TaskTest, ExceptionReachesEveryAwaiter) {
  auto failsAtOnce = []() -> Task<int> {
    throw Boom();
    // Unreachable, but it makes the lambda a coroutine, so the exception ends up in the task and
    // not at the call.
    co_return 0;
  };
  auto failsLater = []() -> Task<int> {
    co_await NextFrame();
    throw Boom();
  };
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "fails after a wait" : "fails in the synchronous part");
    Task<int> source = later ? failsLater() : failsAtOnce();
    std::vector<std::string> caught;
    // The name is taken by value, so it lives in the coroutine frame and is still there after the
    // wait.
    auto awaiter = [&](std::string name) -> Task<void> {
      try {
        co_await source;
        caught.push_back(name + ": no exception");
      } catch (const Boom&) {
        caught.push_back(name);
      }
    };
    Task<void> a = awaiter("a");
    Task<void> b = awaiter("b");
    Step();
    // The fault is already stored, so c catches it during this call and needs no further Step.
    Task<void> c = awaiter("c");  // after the fault
    EXPECT_EQ(caught, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(source.IsFaulted());
    EXPECT_THROW(source.Result(), Boom);
    // The awaiter caught the exception, so its own task ends normally.
    EXPECT_TRUE(a.IsCompleted() && !a.IsFaulted());
  }
}

TEST_F(TaskTest, SeveralAwaitersResumeInOrderWithTheKeptResult) {
  TaskCompletionSource<std::string> source;
  Task<std::string> shared = source.GetTask();
  std::vector<std::string> seen;
  auto awaiter = [&](int id) -> Task<void> {
    std::string v = co_await shared;
    seen.push_back(std::to_string(id) + ":" + v);
  };
  std::vector<Task<void>> awaiters;
  // The ids are out of numeric order to tell registration order from sorted order.
  for (int id : {3, 1, 2}) awaiters.push_back(awaiter(id));
  source.SetResult("cfg");
  EXPECT_TRUE(seen.empty());
  Step();
  // Joins after completion and reads the kept result at once.
  awaiters.push_back(awaiter(4));
  EXPECT_EQ(seen, (std::vector<std::string>{"3:cfg", "1:cfg", "2:cfg", "4:cfg"}));
  EXPECT_EQ(shared.Result(), "cfg");
}

// A result that counts how often it was copied.
struct Counted {
  explicit Counted(std::string t) : text(std::move(t)) {}
  Counted(const Counted& o) : text(o.text) { ++copies; }
  // Moves are not counted, so copies shows just the real duplications of a result.
  Counted(Counted&&) noexcept = default;
  Counted& operator=(const Counted& o) {
    text = o.text;
    ++copies;
    return *this;
  }
  Counted& operator=(Counted&&) noexcept = default;
  std::string text;
  // Shared by all instances, so each part of the test sets it back to 0 first.
  static inline int copies = 0;
};

TEST_F(TaskTest, AResultMovesToItsLastReaderAndIsCopiedWhileOthersCanStillReadIt) {
  auto later = []() -> Task<Counted> {
    co_await NextFrame();
    co_return Counted("document");
  };
  auto atOnce = []() -> Task<Counted> { co_return Counted("document"); };
  auto posted = [] {
    TaskCompletionSource<Counted> source;
    source.SetResult(Counted("posted"));
    // The source is destroyed on return, but its result is already posted, so the task delivers
    // that instead of being abandoned.
    return source.GetTask();
  };
  std::vector<std::string> got;
  // The handle is a parameter, so the coroutine owns it. Awaiting it as an rvalue gives it up,
  // which lets the last reader move the result out.
  auto reader = [&](Task<Counted> t) -> Task<void> { got.push_back((co_await std::move(t)).text); };

  // The only reader: waiting before completion, after it, and on a result
  // posted by a completion source.
  Counted::copies = 0;
  auto sole = [&]() -> Task<void> {
    got.push_back((co_await later()).text);
    got.push_back((co_await atOnce()).text);
    got.push_back((co_await posted()).text);
  };
  Task<void> s = sole();
  // later() and posted() both have to wait for an Update; atOnce() does not.
  for (int i = 0; i < 3; ++i) Step();
  ASSERT_TRUE(s.IsCompleted() && !s.IsFaulted());
  EXPECT_EQ(got, (std::vector<std::string>{"document", "document", "posted"}));
  EXPECT_EQ(Counted::copies, 0);

  // A handle that is kept, or awaited through an lvalue, still reads the
  // result: every reader gets a copy.
  got.clear();
  Counted::copies = 0;
  Task<Counted> kept = later();
  auto byName = [&]() -> Task<void> { got.push_back((co_await kept).text); };
  // kept holds the result throughout, so none of the three readers is the last one and each makes
  // a copy.
  Task<void> a = reader(kept), b = byName(), c = reader(kept);
  Step();
  EXPECT_EQ(got, (std::vector<std::string>{"document", "document", "document"}));
  EXPECT_EQ(Counted::copies, 3);
  EXPECT_EQ(kept.Result().text, "document");

  // Two readers and no kept handle: the first copies, the last takes it.
  got.clear();
  Counted::copies = 0;
  Task<Counted> one = later();
  Task<Counted> two = one;
  // Both handles move into the coroutine frames. The first reader copies because the second still
  // holds a handle; the second then moves, which makes one copy in all.
  Task<void> d = reader(std::move(one)), e = reader(std::move(two));
  Step();
  EXPECT_EQ(got, (std::vector<std::string>{"document", "document"}));
  EXPECT_EQ(Counted::copies, 1);
  // A moved-from handle is empty, like a default-constructed one.
  EXPECT_FALSE(one.IsValid());
}

TEST_F(TaskTest, EmptyHandleThrowsInsteadOfCrashing) {
  Task<int> empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.IsCompleted());
  EXPECT_THROW(empty.Result(), std::logic_error);
  auto awaitEmpty = [&]() -> Task<int> { co_return co_await empty; };
  // The await throws inside the coroutine, so the error reaches the caller through the returned
  // task.
  EXPECT_THROW(awaitEmpty().Result(), std::logic_error);
}

TEST_F(TaskTest, DroppingTheLastHandleMidFlightLetsTheCoroutineFinish) {
  bool finished = false;
  // flow must outlive its coroutine, which reaches finished through the lambda's captures.
  // Dropping the returned handle does not shorten that need.
  auto flow = [&]() -> Task<std::string> {
    auto buffer = std::make_unique<std::string>(1000, 'x');
    co_await Delay(0.25);
    auto inner = []() -> Task<int> {
      co_await NextFrame();
      co_return 1;
    };
    int n = co_await inner();
    finished = true;
    co_return *buffer + std::to_string(n);
  };
  { flow(); }  // handle dropped at once
  // Steps are 0.1 s: the delay of 0.25 is passed at the third, the inner NextFrame resumes at the
  // fourth, and the fifth is spare.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(finished);
}

// Counts live instances so the test sees a destroyed frame's locals go away.
struct Tracked {
  explicit Tracked(int& live) : live(live) { ++live; }
  ~Tracked() { --live; }
  int& live;
};

TEST(TaskSchedulerShutdown, DestroyingTheSchedulerReleasesWaitingFrames) {
  int live = 0;
  bool resumed = false;
  // Declared outside the block, like live and resumed, so it can be examined once the scheduler is
  // gone.
  Task<void> outer;
  {
    TaskScheduler scheduler;
    TaskScheduler::Scope scope(scheduler);
    auto inner = [&]() -> Task<int> {
      Tracked t(live);
      co_await Delay(10, DelayKind::Unscaled);
      co_return 1;
    };
    auto flow = [&]() -> Task<void> {
      Tracked t(live);
      co_await inner();
      resumed = true;
    };
    outer = flow();
    auto dropped = [&]() -> Task<void> {
      Tracked t(live);
      co_await NextFrame();
    };
    dropped();
    // Declared after the scheduler, so it is destroyed first, and with its result still queued.
    TaskCompletionSource<int> source(scheduler);
    auto waitsOnSource = [&](Task<int> t) -> Task<void> {
      Tracked tr(live);
      co_await t;
    };
    waitsOnSource(source.GetTask());
    source.SetResult(5);  // queued, never delivered
    // Four frames are suspended, each with one Tracked: flow, the inner it awaits, dropped and
    // waitsOnSource.
    EXPECT_EQ(live, 4);
  }
  // The frames were destroyed, not resumed, so their locals are gone while the code after each
  // await never ran.
  EXPECT_EQ(live, 0);
  EXPECT_FALSE(resumed);
  ASSERT_TRUE(outer.IsFaulted());
  EXPECT_THROW(outer.Result(), TaskAbandoned);
}

TEST(TaskSchedulerBinding, ResumesOnTheSchedulerCurrentAtSuspension) {
  TaskScheduler a;
  TaskScheduler b;
  // The source delivers through b, while the coroutine below suspends under a. This separates the
  // scheduler that completes a task from the one that resumes its awaiter.
  TaskCompletionSource<int> source(b);
  std::vector<std::string> trace;
  auto body = [&]() -> Task<void> {
    int v = co_await source.GetTask();
    trace.push_back(&TaskScheduler::Current() == &a ? "on a" : "elsewhere");
    trace.push_back(std::to_string(v));
  };
  Task<void> flow;
  {
    TaskScheduler::Scope scope(a);
    flow = body();
  }
  source.SetResult(3);
  {
    TaskScheduler::Scope scope(b);
    b.Update(0, 0, 1);  // completes the source; the awaiter belongs to a
  }
  // b has completed the source's task, but the continuation is queued on a and waits for a's own
  // Update.
  EXPECT_TRUE(trace.empty());
  {
    TaskScheduler::Scope scope(a);
    a.Update(0, 0, 1);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"on a", "3"}));
  EXPECT_TRUE(flow.IsCompleted());
}

TEST(TaskSchedulerBinding, ScopesNestAndFallBackToTheDefault) {
  // Taken before any Scope exists, so the last check can compare against the same default object.
  TaskScheduler& fallback = TaskScheduler::Current();
  TaskScheduler a;
  TaskScheduler b;
  {
    TaskScheduler::Scope sa(a);
    EXPECT_EQ(&TaskScheduler::Current(), &a);
    {
      TaskScheduler::Scope sb(b);
      EXPECT_EQ(&TaskScheduler::Current(), &b);
    }
    // Leaving the inner scope restores the scheduler that was current before it, not the default.
    EXPECT_EQ(&TaskScheduler::Current(), &a);
  }
  EXPECT_EQ(&TaskScheduler::Current(), &fallback);
}

}  // namespace
}  // namespace platform::task
