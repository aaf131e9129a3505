#include "platform/task/await_tween.h"

#include <coroutine>
#include <memory>

namespace platform::task {

namespace {

// Shared by the listener and the waiting coroutine. The coroutine holds no
// tween handle, so a runner that drops the tween also drops the listener.
struct TweenWait {
  std::coroutine_handle<> handle;  // set once the coroutine suspends
  std::shared_ptr<detail::SchedulerCore> core;
  bool fired = false;
  bool completed = false;

  void Fire(bool done, bool mayResumeInline) {
    if (fired) return;
    fired = true;
    completed = done;
    if (!handle) return;  // the coroutine has not suspended yet: it reads the outcome
    if (mayResumeInline && !core->IsClosed() && TaskScheduler::Current().Core() == core) {
      handle.resume();
    } else {
      core->Post([h = handle](bool run) { run ? h.resume() : h.destroy(); });
    }
  }
};

// Lives inside the listener. A runner destroyed with the tween drops the
// listener without calling it; the awaiting task then still continues (as not
// completed), from the queue rather than from inside the teardown.
struct ListenerGuard {
  explicit ListenerGuard(std::shared_ptr<TweenWait> w) : wait(std::move(w)) {}
  ListenerGuard(const ListenerGuard&) = delete;
  ListenerGuard& operator=(const ListenerGuard&) = delete;
  ~ListenerGuard() { wait->Fire(false, false); }
  std::shared_ptr<TweenWait> wait;
};

struct TweenAwaiter {
  std::shared_ptr<TweenWait> wait;
  bool await_ready() const noexcept { return wait->fired; }
  void await_suspend(std::coroutine_handle<> h) {
    wait->handle = h;
    wait->core = TaskScheduler::Current().Core();
  }
  bool await_resume() const noexcept { return wait->completed; }
};

Task<bool> WaitFor(std::shared_ptr<TweenWait> wait) {
  TweenAwaiter awaiter{std::move(wait)};
  bool completed = co_await awaiter;
  co_return completed;
}

}  // namespace

Task<bool> AwaitTween(tween::TweenRef tween) {
  auto wait = std::make_shared<TweenWait>();
  auto guard = std::make_shared<ListenerGuard>(wait);
  tween.AddCompletionListener([guard](bool completed) { guard->wait->Fire(completed, true); });
  return WaitFor(std::move(wait));
}

}  // namespace platform::task
