// A core::Event for an object made many times whose events are seldom
// listened to (a pooled enemy has sixteen): one pointer until the first
// handler comes, where an Event is four words. Handlers, their ids and the
// order they run in are an Event's; the Event, once made, stays, so ids keep
// counting as they would.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/event.h"

namespace core {

template <class... Args>
class LazyEvent {
 public:
  int Subscribe(std::function<void(Args...)> handler) {
    if (!event_) event_ = std::make_unique<Event<Args...>>();
    return event_->Subscribe(std::move(handler));
  }
  void Unsubscribe(int id) {
    if (event_) event_->Unsubscribe(id);
  }
  void Raise(Args... args) {
    if (event_) event_->Raise(args...);
  }
  size_t subscriberCount() const { return event_ ? event_->subscriberCount() : 0; }

 private:
  std::unique_ptr<Event<Args...>> event_;
};

}  // namespace core
