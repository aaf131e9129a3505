// LazyTask<T>: a task that starts on first use and is then shared, e.g. a
// configuration fetched once and awaited by every screen that needs it. The
// factory runs at the first Get() or co_await; every later caller gets the
// same task (and so the same kept result or exception). Assign a new
// LazyTask to replace it with a fresh fetch.
//
// Main thread only.
#pragma once

#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/task/task.h"

namespace platform::task {

template <class T = void>
class LazyTask {
 public:
  LazyTask() = default;
  explicit LazyTask(std::function<Task<T>()> factory) : factory_(std::move(factory)) {}
  LazyTask(LazyTask&&) noexcept = default;
  LazyTask& operator=(LazyTask&&) noexcept = default;
  LazyTask(const LazyTask&) = delete;
  LazyTask& operator=(const LazyTask&) = delete;

  // Starts the task on first call; throws std::logic_error without a factory
  // or when the factory itself asks for this task while starting it.
  Task<T> Get() {
    if (task_.IsValid()) return task_;
    if (!factory_) throw std::logic_error("LazyTask has no factory");
    if (starting_) throw std::logic_error("LazyTask started from inside its own factory");
    starting_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{starting_};
    task_ = factory_();
    return task_;
  }

  bool IsStarted() const { return task_.IsValid(); }

  detail::TaskAwaiter<T> operator co_await() { return Get().operator co_await(); }

 private:
  std::function<Task<T>()> factory_;
  Task<T> task_;
  bool starting_ = false;
};

}  // namespace platform::task
