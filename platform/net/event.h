// A small multi-subscriber event for the network layer's notices (connected,
// disconnected, ...). Main thread only. Raise calls the subscribers present
// when it starts, in subscription order; a subscriber removed meanwhile is
// skipped.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::net {

template <class... Args>
class NetEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler handler) {
    if (!state_) state_ = std::make_unique<State>();
    int id = state_->nextId++;
    state_->handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  void Remove(int id) {
    if (state_) std::erase_if(state_->handlers, [id](const Entry& e) { return e.id == id; });
  }
  void Raise(Args... args) const {
    if (!state_) return;
    auto snapshot = state_->handlers;
    for (const Entry& e : snapshot) {
      bool present = false;
      for (const Entry& now : state_->handlers) present = present || now.id == e.id;
      if (present && *e.handler) (*e.handler)(args...);
    }
  }
  size_t size() const { return state_ ? state_->handlers.size() : 0; }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Handler> handler;
  };
  // Made with the first handler: most events (an object's destruction) are
  // never listened to.
  struct State {
    std::vector<Entry> handlers;
    int nextId = 1;
  };
  std::unique_ptr<State> state_;
};

}  // namespace platform::net
