/*
 * Suspends coroutines on the current scheduler's timers or next-frame list, and turns task
 * failures into a combined error, a bool or a log line.
 */
#include "platform/task/awaitables.h"

#include <string>

#include "platform/base/log.h"

namespace platform::task {

namespace {
struct TimerAwaiter {
  TimerAwaiter(DelayKind k, double s, bool n) : kind(k), seconds(s), nextFrame(n) {}
  DelayKind kind;
  double seconds;
  bool nextFrame;
  // Always suspends, so even a zero delay goes through the scheduler.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    auto& scheduler = TaskScheduler::Current();
    if (nextFrame) {
      scheduler.AddNextFrame(h);
    } else {
      scheduler.AddTimer(kind, seconds, h);
    }
  }
  void await_resume() const noexcept {}
};
}  // namespace

Task<void> Delay(double seconds, DelayKind kind) { co_await TimerAwaiter{kind, seconds, false}; }

// With the flag true, the kind and seconds are ignored.
Task<void> NextFrame() { co_await TimerAwaiter{DelayKind::Scaled, 0, true}; }

Task<void> WhenAll(std::vector<Task<void>> tasks) {
  std::exception_ptr firstError;
  for (auto& task : tasks) {
    try {
      co_await task;
    } catch (...) {
      // Keeps the first error in list order and goes on, so the remaining tasks are still awaited
      // before the rethrow.
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

Task<bool> Catch(Task<void> task) {
  bool ok = true;
  try {
    co_await task;
  } catch (...) {
    ok = false;
  }
  co_return ok;
}

namespace detail {
void ReportUnobserved(const std::exception_ptr& error) {
  std::string what = "unknown exception";
  try {
    // Rethrowing is how the exception's type is recovered; one not derived from std::exception
    // keeps the default text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  platform::log::Error("unobserved task exception: {}", what);
}
}  // namespace detail

}  // namespace platform::task
