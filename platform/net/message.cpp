#include "platform/net/message.h"

#include <exception>

#include "platform/base/log.h"

namespace platform::net {

bool MessageHandlers::Register(std::string_view name, Handler handler) {
  MessageId id = MessageIdOf(name);
  auto it = handlers_.find(id);
  if (it != handlers_.end() && it->second.name != name) {
    platform::log::Error("network message '{}' has the same id {} as '{}'; not registered", name, id,
                         it->second.name);
    return false;
  }
  handlers_[id] = Entry{std::string(name), std::make_shared<Handler>(std::move(handler))};
  return true;
}

void MessageHandlers::Unregister(std::string_view name) {
  auto it = handlers_.find(MessageIdOf(name));
  if (it != handlers_.end() && it->second.name == name) handlers_.erase(it);
}

MessageHandlers::Outcome MessageHandlers::Dispatch(NetworkConnection& from, std::span<const uint8_t> message,
                                                   std::string& name, std::string& reason) const {
  NetworkReader r(message);
  MessageId id = r.ReadUInt16();
  if (!r.ok()) {
    reason = "shorter than a message id";
    return Outcome::Malformed;
  }
  auto it = handlers_.find(id);
  if (it == handlers_.end()) {
    name = fmt::format("#{}", id);
    reason = "unknown message id";
    return Outcome::UnknownMessage;
  }
  name = it->second.name;
  // Held by a copy so a handler may unregister itself.
  std::shared_ptr<Handler> handler = it->second.handler;
  bool handled = false;
  try {
    handled = (*handler)(from, r);
  } catch (const std::exception& e) {
    // A handler that throws on odd input must not take the server down.
    reason = std::string("handler failed: ") + e.what();
    return Outcome::Malformed;
  }
  if (!handled || !r.ok()) {
    reason = r.ok() ? "malformed fields" : r.error();
    return Outcome::Malformed;
  }
  return Outcome::Handled;
}

}  // namespace platform::net
