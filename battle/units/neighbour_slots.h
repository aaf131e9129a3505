// The neighbour slots of one board slot: at most four indexes, held in place
// so a neighbourhood query allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>

namespace battle::units {

class NeighbourSlots {
 public:
  static constexpr int kCapacity = 4;

  NeighbourSlots() = default;
  NeighbourSlots(std::initializer_list<int> slots) {
    for (int s : slots) push_back(s);
  }
  void push_back(int slot) {
    assert(size_ < kCapacity && "a slot has at most four orthogonal neighbours");
    slots_[size_++] = slot;
  }

  const int* begin() const { return slots_.data(); }
  const int* end() const { return slots_.data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int operator[](size_t i) const { return slots_[i]; }
  friend bool operator==(const NeighbourSlots& a, const NeighbourSlots& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<int, kCapacity> slots_{};
  size_t size_ = 0;
};

}  // namespace battle::units
