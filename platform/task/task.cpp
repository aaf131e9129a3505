#include "platform/task/task.h"

#include "platform/task/scheduler.h"

namespace platform::task::detail {

void StateBase::AddContinuation(std::coroutine_handle<> handle) {
  continuations_.push_back(Continuation{handle, TaskScheduler::Current().Core()});
}

std::vector<StateBase::Continuation> StateBase::Complete() {
  completed_ = true;
  auto waiting = std::move(continuations_);
  continuations_.clear();
  return waiting;
}

void StateBase::Finish() {
  auto waiting = Complete();
  Resume(waiting);
}

void StateBase::Finish(std::shared_ptr<StateBase> self) {
  auto waiting = self->Complete();
  self.reset();
  Resume(waiting);
}

void StateBase::Resume(std::vector<Continuation>& waiting) {
  for (auto& c : waiting) {
    if (!c.core->IsClosed() && TaskScheduler::Current().Core() == c.core) {
      c.handle.resume();
    } else {
      c.core->Post([h = c.handle](bool run) { run ? h.resume() : h.destroy(); });
    }
  }
}

void StateBase::Abandon() {
  if (completed_) return;
  if (!hasOutcome_) {
    exception_ = std::make_exception_ptr(TaskAbandoned());
    hasOutcome_ = true;
  }
  completed_ = true;
  // Abandonment happens while something is being torn down; resuming the
  // awaiters from there would run game code inside a destructor, so they
  // continue (or are released) through their scheduler's queue instead.
  auto waiting = std::move(continuations_);
  continuations_.clear();
  for (auto& c : waiting) {
    c.core->Post([h = c.handle](bool run) { run ? h.resume() : h.destroy(); });
  }
}

void StateBase::CheckResult() const {
  if (!completed_) throw std::logic_error("Task result read before the task completed");
  if (exception_) std::rethrow_exception(exception_);
}

}  // namespace platform::task::detail
