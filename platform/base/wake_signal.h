// A flag one thread waits on and any thread raises: a frame loop sleeping
// until its next frame wakes at once when another thread hands it work.
// A loop that sleeps in something else (an event loop's wait) takes the
// flag with TakeRaised and has Notify end its wait through an interrupt.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace platform {

class WakeSignal {
 public:
  // Any thread.
  void Notify() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
      if (interrupt_) interrupt_();
    }
    cv_.notify_one();
  }

  // Called by every Notify, on the notifying thread, after the flag is
  // raised (null: none). It must not call back into this signal.
  void SetInterrupt(std::function<void()> interrupt) {
    std::lock_guard lock(mutex_);
    interrupt_ = std::move(interrupt);
  }

  // The waiting thread, without waiting: true when raised (then cleared).
  bool TakeRaised() {
    std::lock_guard lock(mutex_);
    return std::exchange(raised_, false);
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
  std::function<void()> interrupt_;
};

}  // namespace platform
