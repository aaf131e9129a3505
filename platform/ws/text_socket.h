// Text websocket client for the outside services (matchmaking, social): one
// connection per object, JSON text messages, the library's keep-alive pings.
// Not for match traffic (platform/net's transports carry that).
//
// Events run on the socket's own thread; callers hand them to the main
// thread and touch no game state in them. Destroying the socket from any
// state (connecting, open, closing, closed, even from inside one of its own
// events) is safe, and no event runs once the destructor has returned.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ws {

struct TextSocketEvents {
  std::function<void()> on_open;
  std::function<void(std::string text)> on_message;
  // Once per connection: after the close handshake, a dropped peer (1006) or
  // a failed connect (1006, after on_error).
  std::function<void(int code, std::string reason)> on_close;
  std::function<void(std::string message)> on_error;
  // Optional: the outcome of each Send, in order (false: dropped or failed).
  std::function<void(bool sent)> on_sent;
};

struct TextSocketOptions {
  // Connect and handshake limit; with no traffic for half of it the socket
  // pings, with none for all of it the connection is dropped (1006).
  std::chrono::milliseconds wait_time{10000};
  // A longer incoming message drops the connection (close 1009).
  size_t max_message_bytes = 1 << 20;
  // PEM certificates trusted for wss:// beside the system's own (a local
  // service's authority); empty: the system's only.
  std::string extra_ca_pem;
};

class TextSocket {
 public:
  virtual ~TextSocket() = default;
  // "ws://host:port/path?query" ("wss://" where TLS is built; otherwise, and
  // for any malformed address, on_error then on_close(1006)). Once per socket.
  virtual void Connect(const std::string& url) = 0;
  // Queued in order; dropped with on_error when the socket is not open.
  virtual void Send(std::string text) = 0;
  // Normal close (1000); before the socket opened, the connect is abandoned
  // and on_close(1000) follows.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

std::unique_ptr<TextSocket> MakeTextSocket(TextSocketEvents events, TextSocketOptions options = {});

// Whether "wss://" addresses can be opened in this build.
bool TlsAvailable();

// The parts of a websocket address.
struct WsUrl {
  bool secure = false;
  std::string host;
  uint16_t port = 0;
  std::string target;  // path?query, "/" at least
};
// Reads "ws://host[:port][/path][?query]" or "wss://..."; nothing when the
// scheme, host or port is malformed. The default ports are 80 and 443.
std::optional<WsUrl> ParseWsUrl(const std::string& url);

}  // namespace platform::ws
