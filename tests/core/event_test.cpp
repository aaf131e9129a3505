/*
 * Checks how events treat handlers that come and go, also while a raise is running. The typed
 * tests run the same body on Event and LazyEvent, and the last test counts allocations on Event
 * alone.
 */
#include "core/event.h"
#include "core/lazy_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/counting_new.h"

namespace {

// An Event and the pooled objects' LazyEvent behave alike.
template <class E>
class EventKindsTest : public ::testing::Test {};
using EventKinds = ::testing::Types<core::Event<int>, core::LazyEvent<int>>;
TYPED_TEST_SUITE(EventKindsTest, EventKinds);

// On Raise(1), a removes b before its turn, and the d that c adds has to wait. Raise(2) runs a, c
// and that d, while c adds a second d, leaving four subscribers: a, c, d and d.
TYPED_TEST(EventKindsTest, HandlersRemovedWhileRunningAreSkippedAndTheRestKeepTheirOrder) {
  TypeParam event;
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

// A handler's id is never given again, even once every handler has left: a
// late Unsubscribe with an old id must not remove a newer handler.
TYPED_TEST(EventKindsTest, AnOldIdRemovesNoLaterHandler) {
  TypeParam event;
  event.Raise(0);
  int seen = 0;
  const int first = event.Subscribe([&](int v) { seen += v; });
  event.Unsubscribe(first);
  const int second = event.Subscribe([&](int v) { seen += 10 * v; });
  EXPECT_NE(first, second);
  event.Unsubscribe(first);
  event.Raise(1);
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(event.subscriberCount(), 1u);
}

TEST(EventTest, AnEventThatIsNeverRaisedDoesNotGrowWithHandlersComingAndGoing) {
  core::Event<int> event;
  int seen = 0;
  // One round before the count is read lets any first-time allocation happen outside the
  // measurement. The 10000 rounds after it must then allocate nothing.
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
