#include "core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/counting_new.h"

namespace {

TEST(EventTest, HandlersRemovedWhileRunningAreSkippedAndTheRestKeepTheirOrder) {
  core::Event<int> event;
  std::vector<std::string> calls;
  int second = 0;
  event.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    event.Unsubscribe(second);
  });
  second = event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  event.Subscribe([&](int v) {
    calls.push_back("c" + std::to_string(v));
    event.Subscribe([&](int w) { calls.push_back("d" + std::to_string(w)); });
  });
  event.Raise(1);
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "a2", "c2", "d2"}));
  EXPECT_EQ(event.subscriberCount(), 4u);
}

TEST(EventTest, AnEventThatIsNeverRaisedDoesNotGrowWithHandlersComingAndGoing) {
  core::Event<int> event;
  int seen = 0;
  event.Unsubscribe(event.Subscribe([&](int v) { seen += v; }));
  const long long before = gAllocations.load();
  for (int i = 0; i < 10000; ++i) event.Unsubscribe(event.Subscribe([&](int v) { seen += v; }));
  EXPECT_EQ(gAllocations.load(), before);
  EXPECT_EQ(event.subscriberCount(), 0u);
  event.Subscribe([&](int v) { seen += v; });
  event.Raise(5);
  EXPECT_EQ(seen, 5);
}

}  // namespace
