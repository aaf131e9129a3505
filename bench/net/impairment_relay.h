// The loopback impairment relays of the network benchmarks: each forwards
// one client's traffic to the server and back, every datagram or chunk
// after a fixed delay each way, a share of them lost. A TCP stream cannot
// lose bytes here, so a "lost" TCP chunk is held back by the sender's
// retransmission time-out (200 ms, Linux's minimum) together with
// everything behind it, which is what a lost segment costs a TCP stream.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "platform/net/kcp.h"

namespace bench_net {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

struct Impairment {
  double loss = 0;
  int delayMs = 0;
};

// Forwards datagrams between one client and the server, each after the
// delay, a share of them dropped. It counts, each way, the KCP data
// segments it sees again (a resend, of a lost copy or not).
class UdpRelay {
 public:
  UdpRelay(uint16_t serverPort, Impairment im, uint16_t listenPort = 0)
      : socket_(io_, udp::endpoint(asio::ip::make_address("127.0.0.1"), listenPort)),
        server_(asio::ip::make_address("127.0.0.1"), serverPort), im_(im), random_(7) {
    Receive();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~UdpRelay() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return socket_.local_endpoint().port(); }
  // KCP data segments sent again so far: [0] by the server, [1] by the client.
  std::array<uint64_t, 2> resends() const { return {resends_[0].load(), resends_[1].load()}; }
  std::array<uint64_t, 2> datagrams() const { return {datagrams_[0].load(), datagrams_[1].load()}; }

 private:
  // A KCP datagram (kind byte 5, then segments): its data segments' numbers
  // against those seen before from the same side.
  void Count(bool fromServer, const uint8_t* d, size_t n) {
    const size_t side = fromServer ? 0 : 1;
    ++datagrams_[side];
    if (n < 1 || d[0] != 5) return;
    std::span<const uint8_t> rest(d + 1, n - 1);
    platform::net::kcp::Segment s;
    while (size_t used = platform::net::kcp::DecodeSegment(rest, s, rest.size())) {
      if (s.cmd == platform::net::kcp::CMD_PUSH && !seen_[side].insert(s.sn).second) ++resends_[side];
      rest = rest.subspan(used);
    }
  }

  void Receive() {
    socket_.async_receive_from(asio::buffer(buf_), from_, [this](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      const bool fromServer = from_ == server_;
      if (!fromServer) client_ = from_;
      Count(fromServer, buf_.data(), n);
      if (std::uniform_real_distribution<double>(0, 1)(random_) >= im_.loss) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(buf_.begin(), buf_.begin() + static_cast<long>(n));
        auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(im_.delayMs));
        const udp::endpoint to = fromServer ? client_ : server_;
        timer->async_wait([this, bytes, timer, to](const boost::system::error_code&) {
          socket_.async_send_to(asio::buffer(*bytes), to, [bytes](const boost::system::error_code&, size_t) {});
        });
      }
      Receive();
    });
  }

  asio::io_context io_;
  udp::socket socket_;
  udp::endpoint server_, client_, from_;
  std::array<uint8_t, 2048> buf_{};
  Impairment im_;
  std::mt19937 random_;
  std::array<std::set<uint32_t>, 2> seen_;
  std::array<std::atomic<uint64_t>, 2> resends_{}, datagrams_{};
  std::thread thread_;
};

// One client's TCP stream to the server and back, each chunk delayed; a lost
// chunk waits a retransmission time-out more, and the stream keeps order.
class TcpRelay {
 public:
  TcpRelay(uint16_t serverPort, Impairment im, uint16_t listenPort = 0)
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), listenPort)), serverPort_(serverPort), im_(im),
        random_(7) {
    acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket s) {
      if (ec) return;
      client_ = std::make_unique<tcp::socket>(std::move(s));
      server_ = std::make_unique<tcp::socket>(io_);
      server_->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), serverPort_));
      client_->set_option(tcp::no_delay(true));
      server_->set_option(tcp::no_delay(true));
      Pump(*client_, *server_, up_);
      Pump(*server_, *client_, down_);
    });
    thread_ = std::thread([this] { io_.run(); });
  }
  ~TcpRelay() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  struct Direction {
    std::array<uint8_t, 65536> buf{};
    Clock::time_point lastDue{};
    // Chunks waiting for their time, in stream order. Chunks held behind a
    // lost one share its due time, and timers due at the same instant may
    // fire in any order, so each firing writes the oldest chunk, never its
    // own: the oldest is always due by then.
    std::deque<std::shared_ptr<std::vector<uint8_t>>> waiting;
  };
  void Pump(tcp::socket& from, tcp::socket& to, Direction& d) {
    from.async_read_some(asio::buffer(d.buf), [this, &from, &to, &d](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      auto bytes = std::make_shared<std::vector<uint8_t>>(d.buf.begin(), d.buf.begin() + static_cast<long>(n));
      auto due = Clock::now() + std::chrono::milliseconds(im_.delayMs);
      if (std::uniform_real_distribution<double>(0, 1)(random_) < im_.loss) due += std::chrono::milliseconds(200);
      due = std::max(due, d.lastDue);  // in order
      d.lastDue = due;
      d.waiting.push_back(std::move(bytes));
      auto timer = std::make_shared<asio::steady_timer>(io_, due);
      timer->async_wait([timer, &to, &d](const boost::system::error_code&) {
        const auto oldest = std::move(d.waiting.front());
        d.waiting.pop_front();
        boost::system::error_code ignored;
        asio::write(to, asio::buffer(*oldest), ignored);
      });
      Pump(from, to, d);
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  uint16_t serverPort_;
  Impairment im_;
  std::mt19937 random_;
  std::unique_ptr<tcp::socket> client_, server_;
  Direction up_, down_;
  std::thread thread_;
};

}  // namespace bench_net
