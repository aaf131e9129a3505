// Weak handles to engine objects. A Ref tests empty as soon as the object or
// component it points at is destroyed, even though the memory is freed only at
// the end of the frame; holding a Ref never keeps an object alive.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform::engine {

namespace detail {
// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Lifetime {
  bool alive = true;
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
  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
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
  std::shared_ptr<const detail::Lifetime> life_;
};

}  // namespace platform::engine
