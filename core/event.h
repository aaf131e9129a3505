// A small multicast event: handlers run in subscription order on the thread
// that raises it (the main thread). A handler removed while the event runs is
// not called afterwards in that run.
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
    for (auto& h : handlers_)
      if (h.id == id) h.fn = nullptr;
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
