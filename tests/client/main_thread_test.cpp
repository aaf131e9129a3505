/*
 * Posts closures to the dispatcher, plain or carrying a ConnectionData, and steps a runtime by
 * hand to see when they run. The first test pins the order inside one drain and the 0.01 s of
 * stepped time that must pass before it. The second posts from eight threads while the main thread
 * steps, then checks that each action ran once and on the main thread.
 */
#include "client/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace client {
namespace {

TEST(MainThreadTest, DataCallsRunFirstAndANestedPostRunsInTheSameDrain) {
  platform::engine::Runtime runtime;
  std::vector<std::string> order;
  MainThread dispatcher(runtime);
  // Posted before the first frame: kept for the first drain.
  dispatcher.Call([&] {
    order.push_back("plain 1");
    dispatcher.Call([&] { order.push_back("nested"); });
  });
  dispatcher.Call([&] { throw std::runtime_error("broken action"); });
  dispatcher.Call([&] { order.push_back("plain 2"); });
  ConnectionData data;
  data.Int1 = 7;
  data.String1 = "seven";
  dispatcher.Call([&](ConnectionData d) { order.push_back("data " + d.String1 + std::to_string(d.Int1)); }, data);
  data.Int1 = 8;  // the queued call holds its own copy
  runtime.Step(0.004f);
  runtime.Step(0.004f);
  EXPECT_TRUE(order.empty());  // less than 0.01 s: no drain yet
  // Stepped time is now 0.012 s, past the 0.01 s limit, so the four queued calls and the nested
  // one are all taken in this frame.
  runtime.Step(0.004f);
  EXPECT_EQ(order, (std::vector<std::string>{"data seven7", "plain 1", "plain 2", "nested"}));
  order.clear();
  runtime.Step(0.02f);
  EXPECT_TRUE(order.empty());  // the throwing action was removed with the others
}

TEST(MainThreadTest, PostsFromManyThreadsRunOnceEachOnTheMainThread) {
  platform::engine::Runtime runtime;
  MainThread dispatcher(runtime);
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> runs(8 * 1000, 0);
  std::atomic<int> offMain{0};
  std::atomic<int> posted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        const int index = t * 1000 + i;
        auto action = [&, index] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          ++runs[index];
        };
        if (i % 2) {
          dispatcher.Call(action);
        } else {
          dispatcher.Call([action](ConnectionData) { action(); }, ConnectionData{});
        }
        // Counted after Call returns, so once the stepping loop sees 8000 every action is already
        // queued.
        ++posted;
      }
    });
  }
  // Drains run while the threads post.
  while (posted < 8000) runtime.Step(0.01f);
  for (auto& thread : threads) thread.join();
  // Takes what was queued after the loop's last drain; without this step those entries could still
  // be 0.
  runtime.Step(0.01f);
  EXPECT_EQ(offMain, 0);
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i;
}

}  // namespace
}  // namespace client
