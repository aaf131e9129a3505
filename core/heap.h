// A binary heap of (element, priority) records and a thin priority queue over
// it. Each heap is a min-heap (lowest priority first, the default) or a
// max-heap, fixed at construction. Equal priorities come out in the heap's own
// order, not insertion order: the climb after Add stops on an equal parent,
// and the sink after Pop passes below equal children (preferring the left),
// so A, B, C, D of one priority pop as A, B, D, C. Stored queues of popups and
// promotions rely on that order.
//
// Main thread only. Peek/Pop/First on an empty heap are caller bugs and throw
// std::out_of_range; callers test IsEmpty() first.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

template <class TElement, class TPriority>
struct HeapElement {
  HeapElement(TElement e, TPriority p) : element(std::move(e)), priority(std::move(p)) {}
  TElement element;
  TPriority priority;
};

template <class TElement, class TPriority>
class Heap {
 public:
  using Record = HeapElement<TElement, TPriority>;

  explicit Heap(bool isMax = false) : isMaxHeap(isMax) {}

  int Size() const { return static_cast<int>(elements.size()); }
  bool IsEmpty() const { return elements.empty(); }

  void Add(Record record) {
    elements.push_back(std::move(record));
    RecalculateUp();
  }

  const Record& Peek() const {
    if (elements.empty()) throw std::out_of_range("Heap::Peek on an empty heap");
    return elements[0];
  }

  Record Pop() {
    const size_t n = elements.size();
    if (n == 0) throw std::out_of_range("Heap::Pop on an empty heap");
    Record root = std::move(elements[0]);
    if (n > 1) {
      elements[0] = std::move(elements[n - 1]);
      elements.pop_back();
      RecalculateDown();
    } else {
      elements.pop_back();
    }
    return root;
  }

  void ClearHeap() { elements.clear(); }

  // The heap's own list in array order (live: later Add/Pop show in it).
  std::vector<Record>& GetHeapElements() { return elements; }
  const std::vector<Record>& GetHeapElements() const { return elements; }

  // A new list of the elements alone, in array order.
  std::vector<TElement> GetElements() const {
    std::vector<TElement> out;
    out.reserve(elements.size());
    for (const auto& r : elements) out.push_back(r.element);
    return out;
  }

  bool isMax() const { return isMaxHeap; }

  static int GetLeftChildIndex(int i) { return 2 * i + 1; }
  static int GetRightChildIndex(int i) { return 2 * i + 2; }
  static int GetParentIndex(int i) { return (i - 1) / 2; }
  static bool IsRoot(int i) { return i == 0; }
  bool HasLeftChild(int i) const { return GetLeftChildIndex(i) < Size(); }
  bool HasRightChild(int i) const { return GetRightChildIndex(i) < Size(); }
  const Record& GetLeftChild(int i) const { return elements[GetLeftChildIndex(i)]; }
  const Record& GetRightChild(int i) const { return elements[GetRightChildIndex(i)]; }
  const Record& GetParent(int i) const { return elements[GetParentIndex(i)]; }
  void Swap(int first, int second) { std::swap(elements[first], elements[second]); }

 private:
  // Three-way comparison of priorities: negative, zero or positive.
  static int Compare(const TPriority& a, const TPriority& b) { return a < b ? -1 : (b < a ? 1 : 0); }
  // a is strictly better than b (lower in a min-heap, higher in a max-heap).
  bool Better(const TPriority& a, const TPriority& b) const {
    int c = Compare(a, b);
    return isMaxHeap ? c > 0 : c < 0;
  }

  void RecalculateUp() {
    int index = Size() - 1;
    while (!IsRoot(index)) {
      int parent = GetParentIndex(index);
      if (!Better(elements[index].priority, elements[parent].priority)) break;
      Swap(index, parent);
      index = parent;
    }
  }

  void RecalculateDown() {
    int index = 0;
    while (HasLeftChild(index)) {
      int candidate = GetLeftChildIndex(index);
      if (HasRightChild(index) && Better(GetRightChild(index).priority, GetLeftChild(index).priority))
        candidate = GetRightChildIndex(index);
      // Stop only when the candidate is strictly worse: equal children rise.
      if (Better(elements[index].priority, elements[candidate].priority)) break;
      Swap(index, candidate);
      index = candidate;
    }
  }

  std::vector<Record> elements;
  bool isMaxHeap;
};

template <class TElement, class TPriority>
class PriorityQueue {
 public:
  PriorityQueue() : heap(false) {}
  explicit PriorityQueue(bool isMax) : heap(isMax) {}

  void Insert(TElement element, TPriority priority) {
    heap.Add(HeapElement<TElement, TPriority>(std::move(element), std::move(priority)));
  }
  TElement Pop() { return heap.Pop().element; }
  const TElement& First() const { return heap.Peek().element; }

  // The root's priority when priorities are 32-bit ints, else INT32_MIN.
  int32_t FirstPriorityAsInt() const {
    const auto& root = heap.Peek();
    if constexpr (std::is_same_v<TPriority, int32_t>) return root.priority;
    else return INT32_MIN;
  }
  // The root's priority when priorities are 64-bit ints, else INT32_MIN
  // widened (not INT64_MIN: callers compare against that value).
  int64_t FirstPriorityAsLong() const {
    const auto& root = heap.Peek();
    if constexpr (std::is_same_v<TPriority, int64_t>) return root.priority;
    else return static_cast<int64_t>(INT32_MIN);
  }

  std::vector<HeapElement<TElement, TPriority>>& GetHeapElements() { return heap.GetHeapElements(); }
  std::vector<TElement> GetElements() const { return heap.GetElements(); }
  void ClearQueue() { heap.ClearHeap(); }
  bool IsEmpty() const { return heap.IsEmpty(); }
  int Size() const { return heap.Size(); }

 private:
  Heap<TElement, TPriority> heap;
};

}  // namespace core
