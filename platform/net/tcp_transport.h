// TCP transport: one stream per connection, each message framed as a 32-bit
// little-endian length, then one channel byte (0 reliable, 1 unreliable),
// then the message. The stream is reliable, so unreliable messages arrive
// too, in order with the rest; Nagle's delay is off. A frame whose length is
// 0, over the message limit, or whose channel byte is neither value closes
// that connection before anything is allocated for it. A close sends what
// was queued before it, ends the stream and waits (up to the close
// deadline) for the peer to end its side.
//
//   TcpTransport server;                 TcpTransport client;
//   server.Listen("0.0.0.0:7877");       client.Connect("127.0.0.1:7877");
#pragma once

#include <memory>
#include <span>

#include "platform/net/socket_transport.h"

namespace platform::net {

class TcpTransport final : public detail::SocketTransportBase {
 public:
  explicit TcpTransport(SocketTransportOptions options = {});
  ~TcpTransport() override;

  // "host:port" or "host" (the transport's port). Port 0 listens on a free
  // port; boundPort() tells which.
  platform::Result<void> Listen(std::string_view address) override;
  platform::Result<void> Connect(std::string_view address) override;
  uint16_t boundPort() const { return boundPort_; }

  // Bytes of a frame's header.
  static constexpr size_t HEADER_SIZE = 5;
  // Reads a frame header: the message length and channel, or false when
  // the frame is malformed (empty, longer than `maxMessage`, unknown channel).
  static bool ParseHeader(std::span<const uint8_t, HEADER_SIZE> header, size_t maxMessage, size_t& length,
                          Channel& channel);

 private:
  struct Conn;
  void Accept();
  void StartReading(const std::shared_ptr<Conn>& conn);
  void SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) override;
  void SocketClose(int connectionId) override;
  void SocketCloseAfterWrites(int connectionId) override;
  void SocketCloseAll() override;
  void SocketAdmitted(int connectionId) override;
  void Close(std::shared_ptr<Conn> conn);
  void WriteNext(const std::shared_ptr<Conn>& conn);
  void EndWrites(const std::shared_ptr<Conn>& conn);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<uint16_t> boundPort_{0};
};

}  // namespace platform::net
