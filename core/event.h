// A small multicast event: handlers run in subscription order on the thread
// that raises it (the main thread). A handler removed while the event runs is
// not called afterwards in that run; its slot goes when the outermost run
// ends. A handler removed at any other time gives up its slot at once, so an
// event that is seldom raised (a pooled enemy's "poisoned", say) does not keep
// a slot for every handler it ever had.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace core {

template <class... Args>
class Event {
 public:
  int Subscribe(std::function<void(Args...)> handler) {
    handlers_.push_back({nextId_, std::move(handler)});
    return nextId_++;
  }
  void Unsubscribe(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->id != id) continue;
      if (depth_ > 0) it->fn = nullptr;
      else handlers_.erase(it);
      return;
    }
  }
  void Raise(Args... args) {
    ++depth_;
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n && i < handlers_.size(); ++i) {
      auto fn = handlers_[i].fn;  // copy: a handler may unsubscribe itself
      if (fn) fn(args...);
    }
    if (--depth_ == 0) std::erase_if(handlers_, [](const Handler& h) { return !h.fn; });
  }
  size_t subscriberCount() const {
    size_t n = 0;
    for (const auto& h : handlers_) n += h.fn ? 1 : 0;
    return n;
  }

 private:
  struct Handler {
    int id;
    std::function<void(Args...)> fn;
  };
  std::vector<Handler> handlers_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace core
