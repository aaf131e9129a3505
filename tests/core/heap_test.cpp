/*
 * Pins down the order in which the heap and the priority queue hand out items and how they behave
 * when empty. Equal priorities make the result depend on insert order and on the exact sift steps.
 * PopAll empties the queue it is given, so the array order has to be read before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/heap.h"

namespace core {
namespace {

using Queue = PriorityQueue<std::string, int32_t>;

std::string PopAll(Queue& q) {
  std::string out;
  while (!q.IsEmpty()) out += q.Pop();
  return out;
}

std::string Elements(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s;
  return out;
}

TEST(Heap, MinAndMaxOrderWithRepeatedPriorities) {
  Queue min;
  Queue max(true);
  for (auto [e, p] : std::vector<std::pair<std::string, int>>{{"A", 5}, {"B", 3}, {"C", 5}, {"D", 1}, {"E", 3}}) {
    min.Insert(e, p);
    max.Insert(e, p);
  }
  EXPECT_EQ(Elements(min.GetElements()), "DBCAE");  // array order, not sorted
  EXPECT_EQ(PopAll(min), "DBEAC");
  EXPECT_EQ(PopAll(max), "ACBED");
}

// The expected text fits a sift down that swaps on a tie and prefers the left child: when A leaves
// ABCD, D moves to the root and trades places with B, which leaves BDC, then DC.
TEST(Heap, EqualPrioritiesPopInTheHeapsOwnOrder) {
  struct Case { std::string input; std::string expected; };
  for (bool isMax : {false, true}) {
    for (const auto& c : {Case{"ABCD", "ABDC"}, Case{"ABCDEFG", "ABDGFEC"}}) {
      Queue q(isMax);
      for (char ch : c.input) q.Insert(std::string(1, ch), 7);
      EXPECT_EQ(PopAll(q), c.expected) << c.input << (isMax ? " max" : " min");
    }
  }
}

TEST(Heap, EmptyHeapThrowsAndLiveListFollowsChanges) {
  Heap<int, int> heap;
  heap.Add({42, 1});
  auto& live = heap.GetHeapElements();
  EXPECT_EQ(heap.Pop().element, 42);
  EXPECT_TRUE(heap.IsEmpty());
  EXPECT_THROW(heap.Pop(), std::out_of_range);
  EXPECT_THROW(heap.Peek(), std::out_of_range);
  // The reference taken before the pop must show this later item, so emptying the heap may not
  // replace the list object.
  heap.Add({7, 2});
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].element, 7);
  Queue q;
  EXPECT_THROW(q.First(), std::out_of_range);
}

TEST(Heap, PriorityReadsOfTheOtherWidthGiveInt32Min) {
  PriorityQueue<int, int32_t> narrow;
  PriorityQueue<int, int64_t> wide;
  narrow.Insert(1, 12);
  wide.Insert(1, int64_t{1} << 40);
  EXPECT_EQ(narrow.FirstPriorityAsInt(), 12);
  // The marker stays the 32-bit minimum even when read as 64 bits.
  EXPECT_EQ(narrow.FirstPriorityAsLong(), int64_t{INT32_MIN});
  EXPECT_EQ(wide.FirstPriorityAsLong(), int64_t{1} << 40);
  EXPECT_EQ(wide.FirstPriorityAsInt(), INT32_MIN);
}

}  // namespace
}  // namespace core
