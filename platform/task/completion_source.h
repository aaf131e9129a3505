// TaskCompletionSource<T>: the producer side of a Task whose result comes
// from outside a coroutine, typically an HTTP or socket thread. SetResult and
// SetException may be called from any thread, and only the first call counts.
// The task completes on its scheduler's thread in the next Update, never on
// the calling thread, so awaiters always continue in the frame loop.
//
// The source is a copyable handle; when the last copy goes away without a
// result, the task faults with TaskAbandoned instead of hanging its awaiters.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/task/scheduler.h"
#include "platform/task/task.h"

namespace platform::task {

template <class T = void>
class TaskCompletionSource {
 public:
  // The task completes on `scheduler` (by default the one current on the
  // constructing thread).
  explicit TaskCompletionSource(TaskScheduler& scheduler = TaskScheduler::Current())
      : producer_(std::make_shared<Producer>(scheduler.Core())) {}

  Task<T> GetTask() const { return Task<T>(producer_->state); }

  // Each returns true when this call set the outcome, false when an outcome
  // was already set (the call is then ignored).
  template <class U = T>
    requires(!std::is_void_v<U>)
  bool SetResult(U value) {
    return producer_->Complete([state = producer_->state, v = std::move(value)]() mutable {
      state->SetValue(std::move(v));
    });
  }
  template <class U = T>
    requires std::is_void_v<U>
  bool SetResult() {
    return producer_->Complete([state = producer_->state] { state->SetValue(); });
  }
  bool SetException(std::exception_ptr error) {
    return producer_->Complete([state = producer_->state, e = std::move(error)] { state->SetException(e); });
  }

 private:
  struct Producer {
    explicit Producer(std::shared_ptr<detail::SchedulerCore> c)
        : core(std::move(c)), state(std::make_shared<detail::State<T>>()) {}
    ~Producer() {
      if (!set) Post([] {});
    }

    template <class Apply>
    bool Complete(Apply apply) {
      {
        std::lock_guard lock(mutex);
        if (set) return false;
        set = true;
      }
      Post(std::move(apply));
      return true;
    }

    // `apply` sets the outcome on the scheduler's thread; if nothing set one
    // (the producer was dropped) or the scheduler is gone, the task is
    // abandoned so its awaiters are released. The posted call lets go of its
    // own references before the awaiters resume, so they do not count as
    // readers of the result.
    template <class Apply>
    void Post(Apply apply) {
      core->Post([state = state, apply = std::optional<Apply>(std::move(apply))](bool run) mutable {
        if (run) (*apply)();
        apply.reset();
        if (run && state->HasOutcome()) {
          detail::StateBase::Finish(std::move(state));
        } else {
          state->Abandon();
        }
      });
    }

    std::mutex mutex;
    bool set = false;
    std::shared_ptr<detail::SchedulerCore> core;
    std::shared_ptr<detail::State<T>> state;
  };

  std::shared_ptr<Producer> producer_;
};

}  // namespace platform::task
