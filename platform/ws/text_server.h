// Loopback text websocket server for the local stand-ins of the outside
// services: listens on 127.0.0.1, upgrades only requests for one path (any
// query), everything else gets 404. Handlers run on the server's own thread,
// one at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/result.h"

namespace platform::ws {

class TextServer {
 public:
  struct Peer {
    virtual ~Peer() = default;
    // Queued; ignored once the peer closed or the server stopped.
    virtual void Send(std::string text) = 0;
    // Close handshake with this code (1000 normal, 4000-4999 private ones).
    virtual void Close(int code) = 0;
    // Drops the TCP connection without a close handshake (the client sees 1006).
    virtual void Drop() = 0;
    // The request target: path?query as the client sent it.
    virtual std::string Target() const = 0;
  };
  struct Handlers {
    std::function<void(std::shared_ptr<Peer>)> on_open;
    std::function<void(std::shared_ptr<Peer>, std::string)> on_message;
    std::function<void(std::shared_ptr<Peer>)> on_close;  // once per opened peer
  };

  TextServer();
  ~TextServer();  // stops
  TextServer(const TextServer&) = delete;
  TextServer& operator=(const TextServer&) = delete;

  // Listens on 127.0.0.1:port (0 takes a free port) for `path` ("/matchmaking").
  // Returns the bound port. Once per server.
  platform::Result<uint16_t> Start(const std::string& path, uint16_t port, Handlers handlers);
  // Drops every peer (no on_close after Stop returns), closes the listener
  // and joins the thread. Safe to call twice; not from a handler.
  void Stop();
  uint16_t port() const;

  struct Core;  // the server thread's state; shared with the peers it made

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace platform::ws
