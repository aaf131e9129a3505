// Websocket transport (Boost.Beast): one websocket per connection, each
// message one binary websocket message of one channel byte (0 reliable, 1
// unreliable) then the message. The stream is reliable, so unreliable
// messages arrive too, in order with the rest. The websocket reader refuses
// a message over the limit before it is buffered; a text message, an empty
// one or an unknown channel byte closes that connection. A close sends what
// was queued before it, then the websocket close, and waits (up to the
// close deadline) for the peer's answer.
#pragma once

#include <memory>
#include <span>

#include "platform/net/socket_transport.h"

namespace platform::net {

class WsTransport final : public detail::SocketTransportBase {
 public:
  explicit WsTransport(SocketTransportOptions options = {});
  ~WsTransport() override;

  // "host:port" or "host" (the transport's port); the path is "/".
  platform::Result<void> Listen(std::string_view address) override;
  platform::Result<void> Connect(std::string_view address) override;
  uint16_t boundPort() const { return boundPort_; }
  // Reads one websocket message: its channel and the message after the
  // channel byte, or false when it is malformed (text, empty, unknown channel).
  static bool ParseMessage(std::span<const uint8_t> message, bool binary, Channel& channel,
                           std::span<const uint8_t>& payload);

 private:
  struct Conn;
  struct Impl;
  void Accept();
  void Start(std::shared_ptr<Conn> conn);
  void Read(std::shared_ptr<Conn> conn);
  void WriteNext(std::shared_ptr<Conn> conn);
  void Close(std::shared_ptr<Conn> conn);
  void SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) override;
  void SocketClose(int connectionId) override;
  void SocketCloseAfterWrites(int connectionId) override;
  void SocketCloseAll() override;
  void SocketAdmitted(int connectionId) override;
  void EndWrites(std::shared_ptr<Conn> conn);

  std::unique_ptr<Impl> impl_;
  std::atomic<uint16_t> boundPort_{0};
};

}  // namespace platform::net
