// The host ping of the region latency measurement: the time a TCP connection
// to a host takes to open, measured on a worker thread. Start it, poll
// isDone() from the frame loop, read the round trip in milliseconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ws {

class HostPing {
 public:
  virtual ~HostPing() = default;
  // True once the connection opened; a host that refuses or does not answer
  // within the limit never finishes.
  virtual bool isDone() const = 0;
  // Milliseconds the connection took to open; meaningful once done.
  virtual int64_t time() const = 0;
};

// "host:port" or "host" (port 443). Dropping the ping early is fine: the
// worker finishes on its own within `limit`.
std::unique_ptr<HostPing> StartTcpPing(const std::string& address,
                                       std::chrono::milliseconds limit = std::chrono::milliseconds(1000));

using PingStarter = std::function<std::unique_ptr<HostPing>(const std::string& address)>;

}  // namespace platform::ws
