// Waits and combinators for Task<T>: frame-clock delays, next frame, waiting
// for several tasks, turning a failure into an empty result, and starting a
// task nobody awaits without losing its error.
#pragma once

#include <exception>
#include <optional>
#include <vector>

#include "platform/task/scheduler.h"
#include "platform/task/task.h"

namespace platform::task {

// Completes once `seconds` have passed on the current scheduler's scaled
// clock (frozen while the time scale is 0) or unscaled clock, counted from
// the current frame time. 0, negative or NaN seconds complete on the next
// frame, never inline.
Task<void> Delay(double seconds, DelayKind kind = DelayKind::Scaled);

// Completes in the first Update of a later frame.
Task<void> NextFrame();

// Completes when every task has finished. The results keep the order of
// `tasks`. If any task faulted, the combined task faults with the exception of
// the first faulted task in list order, but only after all have finished.
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  std::vector<T> results;
  results.reserve(tasks.size());
  std::exception_ptr firstError;
  for (auto& task : tasks) {
    try {
      results.push_back(co_await task);
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
  co_return results;
}

Task<void> WhenAll(std::vector<Task<void>> tasks);

// The common guard around calls that may throw: the result, or an empty
// optional when the task faulted. Logs nothing; the caller decides.
template <class T>
Task<std::optional<T>> Catch(Task<T> task) {
  std::optional<T> result;
  try {
    result.emplace(co_await task);
  } catch (...) {
    result.reset();
  }
  co_return result;
}

// The Task<void> form: true when the task finished without an exception.
Task<bool> Catch(Task<void> task);

namespace detail {
// Logs the exception of a task nobody awaits.
void ReportUnobserved(const std::exception_ptr& error);

template <class T>
Task<void> Observe(Task<T> task) {
  try {
    co_await task;
  } catch (...) {
    ReportUnobserved(std::current_exception());
  }
}
}  // namespace detail

// Lets a task run to its end with nobody awaiting it. If it faults, the
// exception is logged as an error (never rethrown to anyone). An empty handle
// is ignored.
template <class T>
void Forget(Task<T> task) {
  if (!task.IsValid()) return;
  detail::Observe(std::move(task));
}

}  // namespace platform::task
