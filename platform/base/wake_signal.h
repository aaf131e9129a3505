// A flag one thread waits on and any thread raises: a frame loop sleeping
// until its next frame wakes at once when another thread hands it work.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class WakeSignal {
 public:
  // Any thread.
  void Notify() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    cv_.notify_one();
  }

  // The waiting thread: true when raised before `deadline` (the flag is then
  // cleared), false when the deadline passed first.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_until(lock, deadline, [this] { return raised_; })) return false;
    raised_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

}  // namespace platform
