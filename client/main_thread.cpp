/*
 * Collects posted actions in two locked queues and runs them from an EarlyFrame hook, so work
 * posted on other threads executes on the main thread.
 */
#include "client/main_thread.h"

#include <exception>
#include <utility>

#include "platform/base/log.h"

namespace client {

namespace {

template <class F>
void RunLogged(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    platform::log::Error("main thread: a posted action failed: {}", e.what());
  } catch (...) {
    platform::log::Error("main thread: a posted action failed");
  }
}

}  // namespace

MainThread::MainThread(platform::engine::Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddFrameHook(platform::engine::FramePhase::EarlyFrame, [this] {
    sinceDrain_ += runtime_.time().unscaledDeltaTime();
    // The small tolerance lets frame times that should add up to 0.01 count even when rounding
    // leaves the sum just below it.
    if (sinceDrain_ + 1e-9 < kDrainInterval) return;
    // Restarts from zero without carrying the excess: a 0.05 s frame gives one drain, not five.
    sinceDrain_ = 0;
    Drain();
  });
}

MainThread::~MainThread() { runtime_.RemoveFrameHook(hook_); }

void MainThread::Call(Func func) {
  std::lock_guard lock(functionsLock_);
  functions_.push_back(std::move(func));
}

void MainThread::Call(ConnectionDataFunction func, ConnectionData parameter) {
  std::lock_guard lock(callsLock_);
  calls_.push_back(CallInfo{std::move(func), std::move(parameter)});
}

void MainThread::Drain() {
  {
    // The lock is held while actions run; the mutex is recursive, so an action may itself post
    // from this thread.
    std::lock_guard lock(callsLock_);
    while (!calls_.empty()) {
      // A deque keeps the front in place while actions append behind it.
      CallInfo& call = calls_.front();
      RunLogged([&] {
        if (call.func) call.func(call.connectionData);
      });
      calls_.pop_front();
    }
  }
  std::lock_guard lock(functionsLock_);
  while (!functions_.empty()) {
    Func& func = functions_.front();
    RunLogged([&] {
      if (func) func();
    });
    functions_.pop_front();
  }
}

}  // namespace client
