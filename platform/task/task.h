// Task<T>: the coroutine type for long-running game flows (backend calls,
// loads, matchmaking). A task starts eagerly: calling the coroutine runs its
// body up to the first real suspension, so one that never suspends is already
// complete when the call returns. Its result (or exception) is kept; any number
// of awaiters may await it, before or after it completes, and each gets the
// result or the rethrown exception. Awaiters resume in the order they awaited,
// on the scheduler that was current when they suspended.
//
// A Task is a cheap handle to shared state; dropping every handle while the
// coroutine still runs is fine: the coroutine frame keeps itself alive until
// it finishes (or until the scheduler it waits on is destroyed).
//
// Awaiting a task through an rvalue (`co_await Fetch()`, `co_await
// std::move(task)`) moves the result out when that awaiter holds the last
// reference to it: no other handle or awaiter can read it any more, so a
// large result is handed over instead of copied. Every other awaiter gets its
// own copy.
//
// Task state is touched on its scheduler's thread only; hand results over
// from other threads with TaskCompletionSource.
//
// Compiler note: g++ 12 destroys a brace-initialised aggregate temporary
// twice when it is the operand of co_await (`co_await Waiter{ptr}`). Give
// hand-written awaitables a constructor, or await a named local.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/task/scheduler.h"

namespace platform::task {

// The exception a task faults with when it can never finish: its coroutine was
// destroyed while suspended (its scheduler was destroyed), or the last
// TaskCompletionSource for it went away without a result.
class TaskAbandoned : public std::runtime_error {
 public:
  TaskAbandoned() : std::runtime_error("task abandoned before it completed") {}
};

template <class T>
class Task;

namespace detail {

class StateBase {
 public:
  StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

  bool IsCompleted() const { return completed_; }
  bool IsFaulted() const { return completed_ && exception_ != nullptr; }
  bool HasOutcome() const { return hasOutcome_; }
  const std::exception_ptr& Exception() const { return exception_; }

  void SetException(std::exception_ptr e) {
    exception_ = std::move(e);
    hasOutcome_ = true;
  }
  // Marks the task complete and resumes the awaiters in the order they
  // awaited: inline when their scheduler is the one current here, otherwise
  // posted to theirs.
  void Finish();
  // Finish for the finishing coroutine: `self` is its reference, dropped
  // before the awaiters resume so that it does not count as a reader.
  static void Finish(std::shared_ptr<StateBase> self);
  // Registers `handle` to resume when the task completes, on the scheduler
  // current now.
  void AddContinuation(std::coroutine_handle<> handle);
  // Completes with TaskAbandoned unless an outcome is already set.
  void Abandon();

  // Throws the stored exception, or std::logic_error when not completed.
  void CheckResult() const;

 protected:
  ~StateBase() = default;
  bool hasOutcome_ = false;

 private:
  struct Continuation {
    std::coroutine_handle<> handle;
    std::shared_ptr<SchedulerCore> core;
  };
  std::vector<Continuation> Complete();
  static void Resume(std::vector<Continuation>& waiting);

  bool completed_ = false;
  std::exception_ptr exception_;
  std::vector<Continuation> continuations_;
};

template <class T>
class State final : public StateBase {
 public:
  template <class U>
  void SetValue(U&& value) {
    value_.emplace(std::forward<U>(value));
    hasOutcome_ = true;
  }
  const T& Value() const {
    CheckResult();
    return *value_;
  }
  // Moves the result out; for a reader that nobody else shares the state with.
  T TakeValue() {
    CheckResult();
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
};

template <>
class State<void> final : public StateBase {
 public:
  void SetValue() { hasOutcome_ = true; }
  void Value() const { CheckResult(); }
};

// Resumes the awaiters after the frame is gone, so the coroutine's locals are
// released before anyone continues.
template <class Promise>
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Promise> h) noexcept {
    std::shared_ptr<StateBase> state = std::move(h.promise().state);
    h.destroy();
    StateBase::Finish(std::move(state));
  }
  void await_resume() const noexcept {}
};

template <class T>
struct PromiseBase {
  std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

  std::suspend_never initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { state->SetException(std::current_exception()); }
  ~PromiseBase() {
    // Destroyed while suspended: nobody will ever finish this task. (A
    // finished frame has handed its state on already.)
    if (state && !state->HasOutcome()) state->Abandon();
  }
};

template <class T>
struct Promise : PromiseBase<T> {
  Task<T> get_return_object() noexcept;
  FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
  template <class U = T>
  void return_value(U&& value) {
    this->state->SetValue(std::forward<U>(value));
  }
};

template <>
struct Promise<void> : PromiseBase<void> {
  Task<void> get_return_object() noexcept;
  FinalAwaiter<Promise> final_suspend() noexcept { return {}; }
  void return_void() noexcept { state->SetValue(); }
};

template <class T>
struct TaskAwaiter {
  // `last`: awaited through an rvalue handle, so the result may be moved out
  // if no other reference to it is left by the time it is read.
  TaskAwaiter(std::shared_ptr<State<T>> s, bool last) : state(std::move(s)), mayTake(last) {}
  std::shared_ptr<State<T>> state;
  bool mayTake;
  bool await_ready() const noexcept { return state->IsCompleted(); }
  void await_suspend(std::coroutine_handle<> h) { state->AddContinuation(h); }
  // Several awaiters may share one result: each gets its own copy, unless
  // this one is the only reader left.
  T await_resume() {
    if constexpr (std::is_void_v<T>) {
      state->Value();
    } else {
      if (mayTake && state.use_count() == 1) return state->TakeValue();
      return state->Value();
    }
  }
};

}  // namespace detail

template <class T = void>
class Task {
 public:
  static_assert(std::is_void_v<T> || std::is_copy_constructible_v<T>,
                "a task's result is shared by every awaiter, so it must be copyable");
  using promise_type = detail::Promise<T>;
  using value_type = T;

  // An empty handle (IsValid() false); awaiting it or reading it throws.
  Task() = default;
  explicit Task(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  bool IsValid() const { return state_ != nullptr; }
  // True once the task has finished, successfully or not.
  bool IsCompleted() const { return state_ && state_->IsCompleted(); }
  // True once the task has finished with an exception.
  bool IsFaulted() const { return state_ && state_->IsFaulted(); }
  // The kept result. Rethrows the task's exception when it faulted; throws
  // std::logic_error when it has not completed yet (or the handle is empty).
  decltype(auto) Result() const {
    Check();
    return state_->Value();
  }
  // The stored exception, or null.
  std::exception_ptr Exception() const { return state_ ? state_->Exception() : nullptr; }

  // The handle stays readable: the awaiter gets a copy of the result.
  detail::TaskAwaiter<T> operator co_await() const& {
    Check();
    return detail::TaskAwaiter<T>(state_, false);
  }
  // The handle is given up (empty afterwards); the result is moved to the
  // awaiter when nothing else refers to it.
  detail::TaskAwaiter<T> operator co_await() && {
    Check();
    return detail::TaskAwaiter<T>(std::move(state_), true);
  }

 private:
  void Check() const {
    if (!state_) throw std::logic_error("empty Task handle");
  }
  std::shared_ptr<detail::State<T>> state_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(this->state);
}
inline Task<void> Promise<void>::get_return_object() noexcept { return Task<void>(state); }
}  // namespace detail

}  // namespace platform::task
