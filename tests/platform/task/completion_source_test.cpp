/*
 * Checks that a TaskCompletionSource can be set from any thread while its task completes, and its
 * awaiters resume, only in an Update of the scheduler it belongs to. It also covers the ways this
 * can end early: a source dropped unset, and a scheduler destroyed before the result arrives.
 */
#include "platform/task/completion_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/platform/task/fixture.h"

namespace platform::task {
namespace {

using testing::Boom;
using testing::TaskTest;

TEST_F(TaskTest, SourceSetOnAnotherThreadResumesOnTheMainThreadAtUpdate) {
  constexpr int kSources = 8;
  const auto mainThread = std::this_thread::get_id();
  std::vector<TaskCompletionSource<int>> sources(kSources);
  std::vector<int> results;
  int offThread = 0;
  auto awaiter = [&](Task<int> t) -> Task<void> {
    int v = co_await t;
    if (std::this_thread::get_id() != mainThread) ++offThread;
    results.push_back(v);
  };
  std::vector<Task<void>> awaiters;
  for (auto& s : sources) awaiters.push_back(awaiter(s.GetTask()));

  // Counts successful sets over all threads. Each source accepts one of its three, so eight
  // sources give 8.
  std::atomic<int> firstWins{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kSources; ++i) {
    threads.emplace_back([&, i] {
      if (sources[i].SetResult(i)) ++firstWins;
      if (sources[i].SetResult(-1)) ++firstWins;  // ignored: already set
      if (sources[i].SetException(std::make_exception_ptr(Boom()))) ++firstWins;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(firstWins.load(), kSources);
  EXPECT_TRUE(results.empty());
  // The value is posted, but the task does not complete until the Update below.
  EXPECT_FALSE(sources[0].GetTask().IsCompleted());

  Step();
  // The threads post in any order, so the results are sorted before they are compared.
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(offThread, 0);
}

TEST_F(TaskTest, SourceSetOnTheMainThreadStillWaitsForUpdate) {
  TaskCompletionSource<> done;
  bool resumed = false;
  auto awaiter = [&]() -> Task<void> {
    co_await done.GetTask();
    resumed = true;
  };
  Task<void> t = awaiter();
  done.SetResult();
  EXPECT_FALSE(resumed);
  Step();
  EXPECT_TRUE(resumed);
}

TEST_F(TaskTest, SourceExceptionReachesTheAwaiter) {
  TaskCompletionSource<int> source;
  Task<int> t = source.GetTask();
  std::thread([&] { source.SetException(std::make_exception_ptr(Boom())); }).join();
  Step();
  EXPECT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), Boom);
}

TEST_F(TaskTest, DroppedSourceAbandonsItsTask) {
  Task<int> t;
  {
    TaskCompletionSource<int> source;
    t = source.GetTask();
  }
  // Dropping the source does not end the task at once either; the abandonment is also delivered by
  // Update.
  EXPECT_FALSE(t.IsCompleted());
  Step();
  EXPECT_THROW(t.Result(), TaskAbandoned);
}

TEST(TaskCompletionSourceShutdown, LateResultAfterTheSchedulerIsGoneIsDiscarded) {
  auto scheduler = std::make_unique<TaskScheduler>();
  TaskCompletionSource<std::vector<int>> source(*scheduler);
  bool resumed = false;
  auto awaiter = [&](Task<std::vector<int>> t) -> Task<void> {
    co_await t;
    resumed = true;
  };
  Task<void> waiting;
  {
    TaskScheduler::Scope scope(*scheduler);
    // Suspends while the scheduler is current, so its destruction below ends this wait with
    // TaskAbandoned.
    waiting = awaiter(source.GetTask());
  }
  scheduler.reset();
  // SetResult still returns true, because it is the first set, although no scheduler is left to
  // deliver the value.
  std::thread([&] { EXPECT_TRUE(source.SetResult(std::vector<int>(100, 1))); }).join();
  EXPECT_FALSE(resumed);
  EXPECT_THROW(waiting.Result(), TaskAbandoned);
}

}  // namespace
}  // namespace platform::task
