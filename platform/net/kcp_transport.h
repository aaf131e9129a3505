// KCP transport: our KCP over one UDP socket per transport. Reliable
// messages go through a KCP conversation (fragments within a 1200-byte
// datagram, the kind byte included); unreliable ones go beside it as plain
// datagrams and may be lost. Every datagram starts with one kind byte:
//
//   1 HELLO        client: conv u32 (random), then 4 zero bytes, so the
//                  challenge is no larger; an older client's 5-byte form
//                  is answered only on its second try
//   2 CHALLENGE    server: conv u32, cookie u32 (from the client's address
//                  and conv under the server's secret; nothing is kept)
//   3 HELLO_COOKIE client: conv u32, cookie u32; the server opens the
//                  connection only for a cookie it made
//   4 WELCOME      server: conv u32
//   5 RELIABLE     KCP segments of the connection's conversation
//   6 UNRELIABLE   conv u32, then one message
//   7 DISCONNECT   conv u32
//   8 PING         conv u32 (keeps an idle connection open)
//
// A connection that sends nothing for `idleTimeoutSeconds` is closed. A
// datagram that breaks these forms, or carries another conversation than
// that of the connection its address names, is dropped and counted: the
// address may be forged, so it closes nothing. A close (Disconnect) sends
// DISCONNECT once the peer has acknowledged every reliable message queued
// before it, or after `closeSeconds`. A stranger (not joined yet) gets a
// small receive window until it joins.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "platform/net/kcp.h"
#include "platform/net/socket_transport.h"

namespace platform::net {

struct KcpTransportOptions {
  SocketTransportOptions socket;
  kcp::Config kcp;
  double idleTimeoutSeconds = 10.0;
  double pingIntervalSeconds = 1.0;
  // A client gives up connecting after this long.
  double connectTimeoutSeconds = 10.0;
};

class KcpTransport final : public detail::SocketTransportBase {
 public:
  explicit KcpTransport(KcpTransportOptions options = {});
  ~KcpTransport() override;

  platform::Result<void> Listen(std::string_view address) override;
  platform::Result<void> Connect(std::string_view address) override;
  size_t MaxMessageSize(Channel channel) const override;
  uint16_t boundPort() const { return boundPort_; }
  // Datagrams dropped so far: malformed, or not of the conversation of the
  // connection their address names.
  uint64_t droppedDatagrams() const { return dropped_.load(std::memory_order_relaxed); }

  // One datagram's kind, conversation, cookie (the handshake's) and payload
  // (RELIABLE: the segments; UNRELIABLE: the message); none when it breaks
  // the forms above.
  struct Datagram {
    uint8_t kind = 0;
    uint32_t conv = 0;
    uint32_t cookie = 0;
    std::span<const uint8_t> payload;
  };
  static std::optional<Datagram> ParseDatagram(std::span<const uint8_t> bytes);

  enum Kind : uint8_t {
    HELLO = 1, CHALLENGE = 2, HELLO_COOKIE = 3, WELCOME = 4, RELIABLE = 5, UNRELIABLE = 6, DISCONNECT = 7, PING = 8,
  };

 private:
  struct Impl;
  void SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) override;
  void SocketClose(int connectionId) override;
  void SocketCloseAfterWrites(int connectionId) override;
  void SocketSendsDone() override;
  void SocketCloseAll() override;
  void SocketAdmitted(int connectionId) override;
  bool SocketsOnLibrary() const override { return !options().loop; }

  KcpTransportOptions kcpOptions_;
  std::atomic<uint64_t> dropped_{0};
  std::unique_ptr<Impl> impl_;
  std::atomic<uint16_t> boundPort_{0};
};

}  // namespace platform::net
