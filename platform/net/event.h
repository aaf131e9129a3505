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

  // Returns an id for Remove.
  int Add(Handler handler) {
    int id = nextId_++;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Raise(Args... args) const {
    auto snapshot = handlers_;
    for (const Entry& e : snapshot) {
      bool present = false;
      for (const Entry& now : handlers_) present = present || now.id == e.id;
      if (present && *e.handler) (*e.handler)(args...);
    }
  }
  size_t size() const { return handlers_.size(); }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> handlers_;
  int nextId_ = 1;
};

}  // namespace platform::net
