// Waiting on real sockets in tests: polls a transport until the events it
// has gathered satisfy a test, for at most a few seconds of real time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <boost/asio/ip/udp.hpp>

#include "platform/net/io_loop.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/transport.h"

namespace net_test {

using platform::net::Transport;
using platform::net::TransportEvent;

// Polls every transport (events of transports[i] go to events[i]) until
// done() holds; false after `seconds`. Between polls it runs `loop` (the
// sockets of transports built on it) for a millisecond, or sleeps as long.
inline bool PollUntil(std::vector<Transport*> transports, std::vector<std::vector<TransportEvent>*> events,
                      const std::function<bool()>& done, double seconds = 5.0,
                      platform::net::IoLoop* loop = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    for (size_t i = 0; i < transports.size(); ++i) transports[i]->Poll(*events[i]);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    if (loop) loop->RunUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline int CountOf(const std::vector<TransportEvent>& events, TransportEvent::Type type) {
  int n = 0;
  for (const auto& e : events) n += e.type == type;
  return n;
}

// A raw UDP peer passes the KCP handshake as conversation `conv`; the
// cookie it was given.
inline void KcpHandshake(boost::asio::ip::udp::socket& s, const boost::asio::ip::udp::endpoint& server,
                         uint32_t conv = 7) {
  using platform::net::KcpTransport;
  std::array<uint8_t, 64> in{};
  boost::asio::ip::udp::endpoint from;
  const auto c0 = static_cast<uint8_t>(conv), c1 = static_cast<uint8_t>(conv >> 8),
             c2 = static_cast<uint8_t>(conv >> 16), c3 = static_cast<uint8_t>(conv >> 24);
  std::vector<uint8_t> hello{KcpTransport::HELLO, c0, c1, c2, c3, 0, 0, 0, 0};
  s.send_to(boost::asio::buffer(hello), server);
  ASSERT_EQ(s.receive_from(boost::asio::buffer(in), from), 9u);  // challenge: conv, cookie
  std::vector<uint8_t> answer{KcpTransport::HELLO_COOKIE, c0, c1, c2, c3, in[5], in[6], in[7], in[8]};
  s.send_to(boost::asio::buffer(answer), server);
  ASSERT_EQ(s.receive_from(boost::asio::buffer(in), from), 5u);  // welcome
}

}  // namespace net_test
