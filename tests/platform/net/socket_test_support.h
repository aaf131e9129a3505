// Waiting on real sockets in tests: polls a transport until the events it
// has gathered satisfy a test, for at most a few seconds of real time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/net/transport.h"

namespace net_test {

using platform::net::Transport;
using platform::net::TransportEvent;

// Polls every transport (events of transports[i] go to events[i]) until
// done() holds; false after `seconds`.
inline bool PollUntil(std::vector<Transport*> transports, std::vector<std::vector<TransportEvent>*> events,
                      const std::function<bool()>& done, double seconds = 5.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    for (size_t i = 0; i < transports.size(); ++i) transports[i]->Poll(*events[i]);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline int CountOf(const std::vector<TransportEvent>& events, TransportEvent::Type type) {
  int n = 0;
  for (const auto& e : events) n += e.type == type;
  return n;
}

}  // namespace net_test
