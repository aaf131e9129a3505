#include "platform/base/shared_library.h"

#include <dlfcn.h>

namespace platform::base {

SharedLibrary::SharedLibrary(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : name_ + " cannot be opened";
  }
}

void* SharedLibrary::Symbol(const char* symbol) {
  if (!handle_) return nullptr;
  void* found = dlsym(handle_, symbol);
  if (!found && error_.empty()) error_ = name_ + " has no " + symbol;
  return found;
}

}  // namespace platform::base
