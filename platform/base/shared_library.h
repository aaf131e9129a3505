// A shared library opened at run time instead of linked, so a process that
// never needs it maps none of it (nor the libraries it pulls in).
#pragma once

#include <string>
#include <type_traits>

namespace platform::base {

class SharedLibrary {
 public:
  // Opens `name` (an soname such as "libcurl.so.4"); it stays loaded for the
  // life of the process, since unloading a library whose constructors ran is
  // not safe.
  explicit SharedLibrary(const char* name);

  // Resolves the function `symbol` into `slot`. The first one missing makes
  // the library unusable and says so in error().
  template <class F>
  void Find(F& slot, const char* symbol) {
    static_assert(std::is_pointer_v<F>);
    slot = reinterpret_cast<F>(Symbol(symbol));
  }

  bool ok() const { return error_.empty(); }
  // Why the library cannot be used; empty when it can.
  const std::string& error() const { return error_; }

 private:
  void* Symbol(const char* symbol);

  std::string name_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform::base
