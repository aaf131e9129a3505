/*
 * Checks that actions posted to a queue run only inside Drain, on the thread that calls it.
 * Actions record what they did in locals captured by reference, and the tests compare those
 * records with the count Drain returns. Covered are concurrent producers, posting from within an
 * action, and actions that throw or are empty.
 */
#include "platform/base/action_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"

namespace platform {
namespace {

TEST(ActionQueue, EightThreadsEachActionRunsOnceOnTheDrainingThread) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 1000;
  ActionQueue queue;
  std::vector<int> runs(kThreads * kPosts, 0);
  std::vector<int> lastSeen(kThreads, -1);
  // Plain ints suffice because the actions that touch them run on the draining thread; only
  // producersDone is shared with the producers.
  int outOfOrder = 0;
  int offThread = 0;
  const auto drainer = std::this_thread::get_id();

  std::atomic<int> producersDone{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        queue.Post([&, t, i] {
          if (std::this_thread::get_id() != drainer) ++offThread;
          // Starting from -1 lets index 0 pass; a repeated or earlier index counts as out of
          // order.
          if (i <= lastSeen[t]) ++outOfOrder;
          lastSeen[t] = i;
          ++runs[t * kPosts + i];
        });
      }
      producersDone.fetch_add(1);
    });
  }
  // Drain while the producers are still posting.
  size_t total = 0;
  while (producersDone.load() < kThreads) total += queue.Drain();
  for (auto& p : producers) p.join();
  // Picks up whatever was posted after the loop's last Drain began; once joined, no producer can
  // add more.
  total += queue.Drain();

  EXPECT_EQ(total, static_cast<size_t>(kThreads * kPosts));
  for (int r : runs) ASSERT_EQ(r, 1);
  EXPECT_EQ(offThread, 0);
  EXPECT_EQ(outOfOrder, 0) << "each producer's actions run in post order";
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(ActionQueue, PostsDuringDrainWaitForTheNextDrain) {
  ActionQueue queue;
  std::vector<std::string> trace;
  queue.Post([&] {
    trace.push_back("a");
    queue.Post([&] { trace.push_back("c"); });
  });
  queue.Post([&] { trace.push_back("b"); });
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ActionQueue, ThrowingActionIsLoggedAndTheRestRun) {
  std::vector<std::string> errors;
  int id = log::AddListener([&](log::Level level, std::string_view text) {
    if (level == log::Level::Error) errors.emplace_back(text);
  });
  ActionQueue queue;
  int ran = 0;
  queue.Post([] { throw std::runtime_error("socket gone"); });
  queue.Post([&] { ++ran; });
  // Not a std::exception, yet it must be logged too and must not stop the next action.
  queue.Post([] { throw 42; });
  queue.Post([&] { ++ran; });
  queue.Post({});
  // Five posts give 4: throwing actions count, the empty one does not.
  EXPECT_EQ(queue.Drain(), 4u);
  log::RemoveListener(id);
  EXPECT_EQ(ran, 2);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("socket gone"), std::string::npos);
}

}  // namespace
}  // namespace platform
