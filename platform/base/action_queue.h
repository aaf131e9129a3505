// A thread-safe queue of actions that one owner thread runs: other threads
// (sockets, HTTP, timers) Post work, and the owner runs it with Drain, so the
// work touches owner-thread state only on the owner thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/wake_signal.h"

namespace platform {

class ActionQueue {
 public:
  using Action = std::function<void()>;

  // Any thread. Actions posted before the first Drain are kept; an empty
  // action is ignored.
  void Post(Action action);

  // On the owner thread: runs, in post order, every action posted before this
  // call started; actions they post run at the next Drain. An action that
  // throws is logged and the rest still run. Returns how many ran.
  size_t Drain();

  // Raised by every Post from now on (none: nothing is raised).
  void SetWake(std::shared_ptr<WakeSignal> wake);

 private:
  std::shared_ptr<WakeSignal> wake_;
  std::mutex mutex_;
  std::vector<Action> pending_;
  // Set by a Post (under the lock) until a Drain takes it, so a Drain with
  // nothing posted returns without taking the lock.
  std::atomic<bool> posted_{false};
  std::vector<Action> spare_;  // keeps a drained buffer's capacity for reuse
};

}  // namespace platform
