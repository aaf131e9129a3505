// Hands work to a Runtime's main thread. A Dispatcher is a small copyable
// handle; copies may be kept and used on any thread (socket and HTTP threads)
// and outlive the Runtime (posts after it is gone are dropped). The Runtime
// drains the queue early in every frame; actions posted before the first
// frame are kept for it.
#pragma once

#include <functional>
#include <memory>

namespace platform::engine {

namespace detail {
struct DispatchState;
}

class Dispatcher {
 public:
  Dispatcher() = default;
  explicit Dispatcher(std::shared_ptr<detail::DispatchState> state) : state_(std::move(state)) {}

  // Any thread. Runs `action` on the main thread in the next drain; an action
  // that throws is logged and the drain goes on.
  void Post(std::function<void()> action) const;
  explicit operator bool() const { return static_cast<bool>(state_); }

 private:
  std::shared_ptr<detail::DispatchState> state_;
};

}  // namespace platform::engine
