// Weak handles to engine objects. A Ref tests empty as soon as the object or
// component it points at is destroyed, even though the memory is freed only at
// the end of the frame; holding a Ref never keeps an object alive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace platform::engine {

namespace detail {
// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Lifetime {
  bool alive = true;
  // The object's own hold and one for each Ref: the last frees it.
  std::atomic<uint32_t> holders{1};
};

// One hold on a Lifetime (a pointer, where a shared pointer took two).
class LifeHold {
 public:
  LifeHold() = default;
  explicit LifeHold(Lifetime* life) : life_(life) {
    if (life_) life_->holders.fetch_add(1, std::memory_order_relaxed);
  }
  LifeHold(const LifeHold& other) : LifeHold(other.life_) {}
  LifeHold(LifeHold&& other) noexcept : life_(std::exchange(other.life_, nullptr)) {}
  LifeHold& operator=(LifeHold other) noexcept {
    std::swap(life_, other.life_);
    return *this;
  }
  ~LifeHold() { Release(life_); }

  const Lifetime* get() const { return life_; }
  void reset() { Release(std::exchange(life_, nullptr)); }
  static void Release(Lifetime* life) {
    if (life && life->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete life;
  }

 private:
  Lifetime* life_ = nullptr;
};
}  // namespace detail

class Object;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // From a live object pointer (null gives an empty Ref).
  Ref(T* object);
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  // The object, or null once it has been destroyed.
  T* get() const { return life_.get() && life_.get()->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ptr_ = nullptr; life_.reset(); }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  detail::LifeHold life_;
};

}  // namespace platform::engine
