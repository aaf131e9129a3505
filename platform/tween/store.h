// Memory for tweens' state, reused on the thread that frees it: a walk's
// dozen tweens, its sequence's children and its corner paths' points are
// made at every spawn and freed when the walk ends, in blocks of a few
// sizes. A freed block goes to its size's list on this thread and the next
// block of that size comes from there, without malloc; what a thread's
// lists hold goes back to the heap when the thread ends. Not part of the
// public interface.
#pragma once

#include <cstddef>
#include <new>

namespace platform::tween::detail {

// Blocks up to this size are kept; larger ones go straight to the heap.
inline constexpr std::size_t kStoreLargest = 512;

// A block of at least `bytes`, aligned for any tween state.
void* StoreTake(std::size_t bytes);
// Gives back a block StoreTake gave for the same `bytes`.
void StoreGive(void* block, std::size_t bytes) noexcept;

// A standard allocator over the store, for the vectors a tween keeps.
template <class T>
struct StoreAllocator {
  using value_type = T;
  StoreAllocator() = default;
  template <class U>
  StoreAllocator(const StoreAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(StoreTake(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { StoreGive(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const StoreAllocator<U>&) const noexcept {
    return true;
  }
};

// Gives a class's objects their memory from the store.
struct FromStore {
  static void* operator new(std::size_t bytes) { return StoreTake(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { StoreGive(block, bytes); }
};

}  // namespace platform::tween::detail
