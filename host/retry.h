// The match server's retry rule for its backend calls: up to `attempts`
// requests, one after another, waiting `wait(k)` seconds on the frame loop
// after failed attempt k. An error raised by a request ends the call with
// that error, without retrying.
#pragma once

#include <functional>

#include "platform/task/awaitables.h"
#include "platform/task/task.h"

namespace host {

template <class T>
platform::task::Task<T> RetryRequest(std::function<platform::task::Task<T>()> request,
                                     std::function<bool(const T&)> success, std::function<double(int)> wait,
                                     int attempts) {
  auto first = request();
  T result = co_await first;
  for (int k = 1; k < attempts && !success(result); ++k) {
    auto pause = platform::task::Delay(wait(k), platform::task::DelayKind::Unscaled);
    co_await pause;
    auto next = request();
    result = co_await next;
  }
  co_return result;
}

// The rule of the reports and look-ups: nine requests, k x 300 ms apart.
inline double GrowingWait(int k) { return 0.3 * k; }
// The players' match data: nine requests, 300 ms apart each time.
inline double FixedWait(int) { return 0.3; }
inline constexpr int kRequestAttempts = 9;

}  // namespace host
