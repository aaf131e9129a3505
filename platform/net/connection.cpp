/*
 * Passes sends, admission and closing to the link only while the connection is open; Disconnect,
 * called directly or by NoteMalformed at its limit, ends that, and nothing here reopens it.
 */
#include "platform/net/connection.h"

#include "platform/base/log.h"

namespace platform::net {

NetworkConnection::NetworkConnection(int connectionId, std::string address, detail::Link* link, bool isLocal)
    : id_(connectionId), address_(std::move(address)), link_(link), isLocal_(isLocal) {}

bool NetworkConnection::SendBytes(std::span<const uint8_t> message, Channel channel) {
  if (!isOpen_ || !link_) return false;
  if (message.size() > MAX_MESSAGE_SIZE) {
    platform::log::Error("connection {}: message of {} bytes is over the {} byte limit; not sent", id_,
                         message.size(), MAX_MESSAGE_SIZE);
    return false;
  }
  return link_->Send(id_, message, channel);
}

void NetworkConnection::Admit() {
  if (isOpen_ && link_) link_->Admit(id_);
}

void NetworkConnection::Disconnect() {
  if (!isOpen_) return;
  // Cleared before Close, so a call that comes back here while the link closes finds the
  // connection closed and returns.
  isOpen_ = false;
  if (link_) link_->Close(id_);
}

void NetworkConnection::NoteMalformed(std::string_view message, std::string_view reason, int limit) {
  ++malformed_;
  platform::log::Warn("connection {} ({}): dropped message {}: {}", id_, address_.empty() ? "no address" : address_,
                      message.empty() ? "?" : message, reason);
  // With a limit of 3 the third message closes; later ones are still counted and logged.
  if (malformed_ >= limit && isOpen_) {
    platform::log::Warn("connection {} closed after {} malformed messages", id_, malformed_);
    Disconnect();
  }
}

}  // namespace platform::net
