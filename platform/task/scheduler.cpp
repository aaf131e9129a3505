/*
 * Queues work from other threads and resumes waiting coroutines frame by frame. Posted work goes
 * into the shared core under its mutex, while timers and next-frame waiters sit in plain lists
 * touched only by the driving thread. Update moves what is due out of both and then runs it.
 * Closing the core turns later posts and waits into immediate releases.
 */
#include "platform/task/scheduler.h"

#include <algorithm>
#include <stdexcept>

namespace platform::task {

namespace detail {

// The lock covers only the queue. The wake-up and the work(false) call come after it is released,
// because releasing an item may post again and the mutex is not recursive.
bool SchedulerCore::Post(Work work) {
  std::shared_ptr<WakeSignal> wake;
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    if (!closed_.load(std::memory_order_relaxed)) {
      queue_.push_back(std::move(work));
      queued_.store(true, std::memory_order_release);
      wake = wake_;
      queued = true;
    }
  }
  if (queued) {
    if (wake) wake->Notify();
    return true;
  }
  work(false);
  return false;
}

void SchedulerCore::SetWake(std::shared_ptr<WakeSignal> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

std::vector<SchedulerCore::Work> SchedulerCore::Take() {
  std::vector<Work> out;
  // Skips the lock when nothing is queued; a post that just misses this check is found by the next
  // Take.
  if (!HasQueued()) return out;
  std::lock_guard lock(mutex_);
  queued_.store(false, std::memory_order_relaxed);
  out.swap(queue_);
  return out;
}

std::vector<SchedulerCore::Work> SchedulerCore::Close() {
  std::lock_guard lock(mutex_);
  // Set under the same lock as Post's check, so an item is either in the returned list or refused,
  // never left behind in the queue.
  closed_.store(true, std::memory_order_release);
  queued_.store(false, std::memory_order_relaxed);
  std::vector<Work> out;
  out.swap(queue_);
  return out;
}

}  // namespace detail

namespace {
thread_local TaskScheduler* t_bound = nullptr;
}

TaskScheduler::TaskScheduler() : core_(std::make_shared<detail::SchedulerCore>()) {}

TaskScheduler::~TaskScheduler() {
  // Closing first makes every later hand-over (including ones made while the
  // frames below are destroyed) release itself instead of queueing here.
  for (auto& work : core_->Close()) work(false);
  while (!scaledTimers_.empty() || !unscaledTimers_.empty() || !nextFrame_.empty()) {
    // Handles are moved to a local list first, since destroying a frame can run code that reaches
    // back into this scheduler.
    std::vector<std::coroutine_handle<>> frames;
    for (auto& t : scaledTimers_) frames.push_back(t.handle);
    for (auto& t : unscaledTimers_) frames.push_back(t.handle);
    for (auto& w : nextFrame_) frames.push_back(w.handle);
    scaledTimers_.clear();
    unscaledTimers_.clear();
    nextFrame_.clear();
    for (auto h : frames) h.destroy();
  }
}

TaskScheduler& TaskScheduler::Current() {
  if (t_bound) return *t_bound;
  // Never destroyed: frames left waiting on it at exit stay reachable rather
  // than being torn down during static destruction.
  static TaskScheduler* fallback = new TaskScheduler();
  return *fallback;
}

// Scopes nest: each remembers the binding it replaced, so they must end in reverse order on the
// same thread.
TaskScheduler::Scope::Scope(TaskScheduler& scheduler) : previous_(t_bound) { t_bound = &scheduler; }
TaskScheduler::Scope::~Scope() { t_bound = previous_; }

void TaskScheduler::SetFrameTime(double scaledTime, double unscaledTime, int64_t frameCount) {
  scaledTime_ = scaledTime;
  unscaledTime_ = unscaledTime;
  frameCount_ = frameCount;
}

void TaskScheduler::AddTimer(DelayKind kind, double seconds, std::coroutine_handle<> handle) {
  // NaN and non-positive waits mean "the next frame".
  if (!(seconds > 0)) {
    AddNextFrame(handle);
    return;
  }
  // Nothing will resume a wait on a closed scheduler, so its frame is destroyed here. The caller
  // must not use the handle afterwards.
  if (core_->IsClosed()) {
    handle.destroy();
    return;
  }
  auto& heap = kind == DelayKind::Scaled ? scaledTimers_ : unscaledTimers_;
  double now = kind == DelayKind::Scaled ? scaledTime_ : unscaledTime_;
  // At time 10 a wait of 0.5 is due at 10.5. The sequence number keeps equal due times in
  // registration order.
  heap.push_back(Timer{now + seconds, nextSequence_++, handle});
  std::push_heap(heap.begin(), heap.end(), TimerLater{});
}

void TaskScheduler::AddNextFrame(std::coroutine_handle<> handle) {
  if (core_->IsClosed()) {
    handle.destroy();
    return;
  }
  nextFrame_.push_back(FrameWaiter{frameCount_, handle});
}

void TaskScheduler::PopDue(std::vector<Timer>& heap, double now, std::vector<std::coroutine_handle<>>& out) {
  // TimerLater puts the earliest timer at the front, so the loop can stop at the first one not yet
  // due.
  while (!heap.empty() && heap.front().due <= now) {
    std::pop_heap(heap.begin(), heap.end(), TimerLater{});
    out.push_back(heap.back().handle);
    heap.pop_back();
  }
}

void TaskScheduler::Update(double scaledTime, double unscaledTime, int64_t frameCount) {
  // Thrown before the clock or any list is changed, so the outer Update carries on undisturbed.
  if (updating_) throw std::logic_error("TaskScheduler::Update called from inside Update");
  SetFrameTime(scaledTime, unscaledTime, frameCount);
  // Most frames have nothing posted, no next-frame waiter and no delay due.
  if (nextFrame_.empty() && !core_->HasQueued() && !AnyDue(scaledTimers_, scaledTime) &&
      !AnyDue(unscaledTimers_, unscaledTime))
    return;
  updating_ = true;
  struct Reset {
    TaskScheduler& s;
    // Also runs when resumed work throws, so no handle from this pass is left to be resumed a
    // second time.
    ~Reset() {
      s.frameDue_.clear();
      s.timersDue_.clear();
      s.updating_ = false;
    }
  } reset{*this};

  // Everything due is collected before anything runs, so what the resumed
  // code registers waits for a later Update.
  auto posted = core_->Take();
  waiting_.swap(nextFrame_);
  for (auto& w : waiting_) {
    // A waiter registered in frame 7 stays listed if Update runs with frame 7 and is resumed with
    // frame 8.
    if (w.registeredFrame < frameCount) {
      frameDue_.push_back(w.handle);
    } else {
      nextFrame_.push_back(w);
    }
  }
  waiting_.clear();
  PopDue(scaledTimers_, scaledTime, timersDue_);
  PopDue(unscaledTimers_, unscaledTime, timersDue_);

  for (auto& work : posted) work(true);
  // New waits go to nextFrame_ or the heaps, and a nested Update throws, so these lists do not
  // change while being walked.
  for (auto h : frameDue_) h.resume();
  for (auto h : timersDue_) h.resume();
}

void TaskScheduler::RunPosted() {
  // Called from inside Update this does nothing; newly posted items stay queued for a later call.
  if (updating_) return;
  for (auto& work : core_->Take()) work(true);
}

}  // namespace platform::task
