// InterfaceRef<I>: a reference to an implementation of interface I that reads
// as null once the engine object owning it is destroyed (the owner is usually
// the implementing manager itself). With no owner it is a plain pointer, for
// providers that outlive their users (tests).
#pragma once

#include "platform/engine/object.h"
#include "platform/engine/ref.h"

namespace core {

template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(I* ptr, platform::engine::Object* owner = nullptr) { Set(ptr, owner); }

  void Set(I* ptr, platform::engine::Object* owner = nullptr) {
    ptr_ = ptr;
    owner_ = platform::engine::Ref<platform::engine::Object>(owner);
    owned_ = owner != nullptr;
  }
  // Binds an implementation that is itself an engine object.
  template <class T>
  void SetObject(T* object) { Set(object, object); }
  void reset() { Set(nullptr); }

  I* get() const { return owned_ && !owner_ ? nullptr : ptr_; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  I* ptr_ = nullptr;
  platform::engine::Ref<platform::engine::Object> owner_;
  bool owned_ = false;
};

}  // namespace core
