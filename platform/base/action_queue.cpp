/*
 * Swaps the pending actions out under the mutex and runs them outside it, so an action may Post to
 * the same queue without deadlocking.
 */
#include "platform/base/action_queue.h"

#include <exception>

#include "platform/base/log.h"

namespace platform {

void ActionQueue::Post(Action action) {
  if (!action) return;
  std::shared_ptr<WakeSignal> wake;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
    posted_.store(true, std::memory_order_release);
    wake = wake_;
  }
  // Notified outside the lock, so a thread it wakes need not wait for this one to release the
  // mutex; the local copy keeps the signal alive if SetWake replaces it meanwhile.
  if (wake) wake->Notify();
}

void ActionQueue::SetWake(std::shared_ptr<WakeSignal> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

size_t ActionQueue::Drain() {
  // A Post still in its lock counts as made after this call.
  if (!posted_.load(std::memory_order_acquire)) return 0;
  std::vector<Action> batch;
  {
    std::lock_guard lock(mutex_);
    posted_.store(false, std::memory_order_relaxed);
    batch.swap(pending_);
    pending_.swap(spare_);
  }
  for (Action& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      log::Error("queued action threw: {}", e.what());
    } catch (...) {
      log::Error("queued action threw a non-standard exception");
    }
  }
  size_t ran = batch.size();
  // Destroys the actions before locking, since a capture's destructor may Post; the vector keeps
  // its capacity for reuse.
  batch.clear();
  {
    std::lock_guard lock(mutex_);
    if (spare_.capacity() < batch.capacity()) spare_.swap(batch);
  }
  return ran;
}

}  // namespace platform
