// TaskScheduler: the frame-bound executor behind Task<T>. One per Runtime;
// the Runtime calls Update once a frame and every suspended task of that
// Runtime resumes from there (or inline, when what it awaits completes on the
// scheduler's own thread). Delays run on the clock values Update is given, so
// tests drive them by stepping time.
//
// Threads: Post may be called from any thread. Everything else (Update,
// AddTimer, AddNextFrame, time reads) belongs to the thread that drives the
// scheduler.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/wake_signal.h"

namespace platform::task {

enum class DelayKind { Scaled, Unscaled };

namespace detail {

// The part of a scheduler that outlives it: what other threads and pending
// continuations hold, so a late hand-over after the scheduler is gone is
// discarded instead of touching freed memory.
class SchedulerCore {
 public:
  // A posted item is called once: with true from Update on the scheduler's
  // thread, or with false when the scheduler is closed (on the posting thread,
  // or while the scheduler is destroyed) so it can release what it holds.
  using Work = std::function<void(bool run)>;

  // Returns false when the scheduler is closed (the item was given false).
  bool Post(Work work);
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }
  // Something was posted and not yet taken (a Post still in its lock may
  // not show yet).
  bool HasQueued() const { return queued_.load(std::memory_order_acquire); }

  std::vector<Work> Take();
  // Raised by every Post from now on.
  void SetWake(std::shared_ptr<WakeSignal> wake);
  // Marks the core closed and returns what was still queued.
  std::vector<Work> Close();

 private:
  std::mutex mutex_;
  std::vector<Work> queue_;
  std::shared_ptr<WakeSignal> wake_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> queued_{false};
};

}  // namespace detail

class TaskScheduler {
 public:
  TaskScheduler();
  // Destroys the frames of every coroutine still waiting here (their awaiters
  // fault with TaskAbandoned, or are destroyed too when they wait on a closed
  // scheduler), so shutting a Runtime down mid-flow leaks nothing.
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Once a frame. Resumes, in this order: work posted from other threads
  // before this call, next-frame waiters registered before this call (and in
  // an earlier frame), then due delays (scaled, then unscaled, each by due
  // time then registration order). Anything registered while this runs waits
  // for a later Update. Times are seconds; frameCount must not go backwards.
  void Update(double scaledTime, double unscaledTime, int64_t frameCount);

  // Records the current frame's clock without resuming anything. A Runtime
  // calls this at the start of its frame so delays and next-frame waits
  // registered before Update count from this frame, not the previous one.
  void SetFrameTime(double scaledTime, double unscaledTime, int64_t frameCount);

  // Between frames: runs the work other threads posted, as the first step of
  // Update would, and nothing else (next-frame waits and delays keep to the
  // frames).
  void RunPosted();

  double ScaledTime() const { return scaledTime_; }
  double UnscaledTime() const { return unscaledTime_; }
  int64_t FrameCount() const { return frameCount_; }

  // Resume `handle` once the clock of `kind` has advanced `seconds` from the
  // current frame time. seconds <= 0 resumes on the next frame.
  void AddTimer(DelayKind kind, double seconds, std::coroutine_handle<> handle);
  // Resume `handle` in the first Update of a later frame.
  void AddNextFrame(std::coroutine_handle<> handle);

  // Thread-safe: run `work(true)` in the next Update on this scheduler's
  // thread. Returns false if the scheduler is already closed.
  bool Post(detail::SchedulerCore::Work work) { return core_->Post(std::move(work)); }

  const std::shared_ptr<detail::SchedulerCore>& Core() const { return core_; }

  // The scheduler bound on this thread, or a process-wide default one when
  // none is bound (for unit tests and tools; it is never destroyed).
  static TaskScheduler& Current();

  // Binds a scheduler on this thread for the scope's life and restores the
  // previous binding afterwards.
  class Scope {
   public:
    explicit Scope(TaskScheduler& scheduler);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    TaskScheduler* previous_;
  };

 private:
  struct Timer {
    double due;
    uint64_t sequence;
    std::coroutine_handle<> handle;
  };
  struct TimerLater {
    bool operator()(const Timer& a, const Timer& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };
  struct FrameWaiter {
    int64_t registeredFrame;
    std::coroutine_handle<> handle;
  };

  static void PopDue(std::vector<Timer>& heap, double now, std::vector<std::coroutine_handle<>>& out);
  static bool AnyDue(const std::vector<Timer>& heap, double now) { return !heap.empty() && heap.front().due <= now; }

  std::shared_ptr<detail::SchedulerCore> core_;
  std::vector<Timer> scaledTimers_;    // min-heap by (due, sequence)
  std::vector<Timer> unscaledTimers_;  // min-heap by (due, sequence)
  std::vector<FrameWaiter> nextFrame_;
  // Update's lists of what it resumes, kept with their room from frame to frame.
  std::vector<FrameWaiter> waiting_;
  std::vector<std::coroutine_handle<>> frameDue_, timersDue_;
  uint64_t nextSequence_ = 0;
  double scaledTime_ = 0;
  double unscaledTime_ = 0;
  int64_t frameCount_ = 0;
  bool updating_ = false;
};

}  // namespace platform::task
