// Per-frame routines: C++20 coroutines that a Behaviour starts and the Runtime
// resumes once per frame, after Update (see Runtime for the frame order).
//
//   Routine Blink(Behaviour& b) {
//     for (int i = 0; i < 3; ++i) {
//       b.gameObject().SetActive(true);
//       co_await WaitForSeconds{0.5f};   // scaled time
//       co_await NextFrame{};
//       co_await Fade(b);                // another Routine, run to its end
//     }
//   }
//   StartCoroutine(Blink(*this));
//
// A routine runs synchronously up to its first wait when started. Every wait
// lasts at least until the next frame. A routine stops at its end, when
// stopped, or when its behaviour's object is destroyed or deactivated; a
// stopped routine never resumes. An exception ends the routine and is logged.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform::engine {

// Waits `seconds` of scaled time (frozen while the time scale is 0).
struct WaitForSeconds {
  float seconds = 0;
};
// Waits `seconds` of unscaled time.
struct WaitForSecondsRealtime {
  float seconds = 0;
};
// Waits for the next frame.
struct NextFrame {};

// Identifies a started routine for StopCoroutine; empty when the start failed.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  enum class WaitKind { None, NextFrame, Scaled, Unscaled };

  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Started by StartCoroutine or by the routine that awaits it.
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.parent) {
          p.root->leaf = p.parent;
          return std::coroutine_handle<promise_type>::from_promise(*p.parent);
        }
        p.root->leaf = nullptr;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct WaitAwaiter {
      promise_type* self;
      WaitKind kind;
      float seconds;
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type>) noexcept {
        self->root->waitKind = kind;
        self->root->waitSeconds = seconds;
        self->root->waitRequested = true;
      }
      void await_resume() noexcept {}
    };
    WaitAwaiter await_transform(WaitForSeconds w) { return {this, WaitKind::Scaled, w.seconds}; }
    WaitAwaiter await_transform(WaitForSecondsRealtime w) { return {this, WaitKind::Unscaled, w.seconds}; }
    WaitAwaiter await_transform(NextFrame) { return {this, WaitKind::NextFrame, 0}; }

    struct ChildAwaiter {
      promise_type* self;
      std::coroutine_handle<promise_type> child;
      bool await_ready() noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type>) noexcept {
        promise_type& c = child.promise();
        c.parent = self;
        c.root = self->root;
        self->root->leaf = &c;
        return child;
      }
      void await_resume() {
        if (child && child.promise().error) std::rethrow_exception(child.promise().error);
      }
    };
    // Runs `child` to its end inside this routine; its exception reaches here.
    // The child's frame lives in the awaiting expression, so stopping the
    // outer routine destroys it too.
    ChildAwaiter await_transform(Routine&& child) { return {this, child.handle_}; }

    // Chain bookkeeping: the outermost routine holds the wait of whichever
    // nested routine is suspended.
    promise_type* parent = nullptr;
    promise_type* root = this;
    promise_type* leaf = this;
    WaitKind waitKind = WaitKind::None;
    float waitSeconds = 0;
    bool waitRequested = false;
    std::exception_ptr error;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to its runner (the Runtime).
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace platform::engine
