// Message round trips over KCP and TCP side by side on loopback, through an
// impairment relay that delays every datagram or chunk by a fixed time each
// way and loses a share of them. A TCP stream cannot lose bytes here, so a
// "lost" TCP chunk is held back by the sender's retransmission time-out
// (200 ms, Linux's minimum) together with everything behind it, which is
// what a lost segment costs a TCP stream. Reports the median and the 99th
// percentile of the round trips of 100 messages sent 20 ms apart.
//
//   platform_net_bench --benchmark_filter=RoundTrip
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

struct Impairment {
  double loss = 0;
  int delayMs = 0;
};

// Forwards datagrams between one client and the server, each after the
// delay, a share of them dropped.
class UdpRelay {
 public:
  UdpRelay(uint16_t serverPort, Impairment im)
      : socket_(io_, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        server_(asio::ip::make_address("127.0.0.1"), serverPort), im_(im), random_(7) {
    Receive();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~UdpRelay() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return socket_.local_endpoint().port(); }

 private:
  void Receive() {
    socket_.async_receive_from(asio::buffer(buf_), from_, [this](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      const bool fromServer = from_ == server_;
      if (!fromServer) client_ = from_;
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
  std::thread thread_;
};

// One client's TCP stream to the server and back, each chunk delayed; a lost
// chunk waits a retransmission time-out more, and the stream keeps order.
class TcpRelay {
 public:
  TcpRelay(uint16_t serverPort, Impairment im)
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), serverPort_(serverPort), im_(im),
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
  };
  void Pump(tcp::socket& from, tcp::socket& to, Direction& d) {
    from.async_read_some(asio::buffer(d.buf), [this, &from, &to, &d](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      auto bytes = std::make_shared<std::vector<uint8_t>>(d.buf.begin(), d.buf.begin() + static_cast<long>(n));
      auto due = Clock::now() + std::chrono::milliseconds(im_.delayMs);
      if (std::uniform_real_distribution<double>(0, 1)(random_) < im_.loss) due += std::chrono::milliseconds(200);
      due = std::max(due, d.lastDue);  // in order
      d.lastDue = due;
      auto timer = std::make_shared<asio::steady_timer>(io_, due);
      timer->async_wait([bytes, timer, &to](const boost::system::error_code&) {
        boost::system::error_code ignored;
        asio::write(to, asio::buffer(*bytes), ignored);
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

using platform::net::Channel;
using platform::net::Transport;
using platform::net::TransportEvent;

// 100 messages 20 ms apart; the server echoes each. Round trips in ms.
std::vector<double> RoundTrips(Transport& server, Transport& client) {
  constexpr int kMessages = 100;
  std::vector<Clock::time_point> sent(kMessages);
  std::vector<double> trips;
  std::vector<TransportEvent> events;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  int next = 0;
  auto nextSend = Clock::now();
  while (static_cast<int>(trips.size()) < kMessages && Clock::now() < deadline) {
    if (next < kMessages && Clock::now() >= nextSend) {
      std::vector<uint8_t> m(64, 0);
      m[0] = static_cast<uint8_t>(next);
      m[1] = static_cast<uint8_t>(next >> 8);
      sent[static_cast<size_t>(next)] = Clock::now();
      client.Send(platform::net::CLIENT_CONNECTION_ID, m, Channel::Reliable);
      ++next;
      nextSend += std::chrono::milliseconds(20);
    }
    events.clear();
    server.Poll(events);
    for (auto& e : events)
      if (e.type == TransportEvent::Type::Data) server.Send(e.connectionId, e.data, Channel::Reliable);
    events.clear();
    client.Poll(events);
    for (auto& e : events)
      if (e.type == TransportEvent::Type::Data && e.data.size() >= 2) {
        const int i = e.data[0] | e.data[1] << 8;
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[static_cast<size_t>(i)]).count());
      }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return trips;
}

bool WaitConnected(Transport& server, Transport& client) {
  std::vector<TransportEvent> se, ce;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  bool s = false, c = false;
  while (!(s && c) && Clock::now() < deadline) {
    server.Poll(se);
    client.Poll(ce);
    for (auto& e : se) s = s || e.type == TransportEvent::Type::Connected;
    for (auto& e : ce) c = c || e.type == TransportEvent::Type::Connected;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return s && c;
}

void Report(benchmark::State& state, std::vector<double> trips) {
  std::sort(trips.begin(), trips.end());
  if (trips.empty()) {
    state.SkipWithError("no round trip completed");
    return;
  }
  state.counters["median_ms"] = trips[trips.size() / 2];
  state.counters["p99_ms"] = trips[std::min(trips.size() - 1, trips.size() * 99 / 100)];
  state.counters["arrived"] = static_cast<double>(trips.size());
}

Impairment ImpairmentOf(const benchmark::State& state) {
  return {static_cast<double>(state.range(0)) / 100.0, static_cast<int>(state.range(1))};
}

void BM_RoundTripKcp(benchmark::State& state) {
  for (auto _ : state) {
    platform::net::KcpTransport server, client;
    if (!server.Listen("127.0.0.1:0").ok()) return state.SkipWithError("listen");
    UdpRelay relay(server.boundPort(), ImpairmentOf(state));
    (void)client.Connect("127.0.0.1:" + std::to_string(relay.port()));
    if (!WaitConnected(server, client)) return state.SkipWithError("no connection");
    Report(state, RoundTrips(server, client));
  }
}

void BM_RoundTripTcp(benchmark::State& state) {
  for (auto _ : state) {
    platform::net::TcpTransport server, client;
    if (!server.Listen("127.0.0.1:0").ok()) return state.SkipWithError("listen");
    TcpRelay relay(server.boundPort(), ImpairmentOf(state));
    (void)client.Connect("127.0.0.1:" + std::to_string(relay.port()));
    if (!WaitConnected(server, client)) return state.SkipWithError("no connection");
    Report(state, RoundTrips(server, client));
  }
}

void Impairments(benchmark::internal::Benchmark* b) {
  for (int delay : {50, 100})
    for (int loss : {0, 1, 5, 10}) b->Args({loss, delay});
  b->ArgNames({"loss_pct", "delay_ms"})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RoundTripKcp)->Apply(Impairments);
BENCHMARK(BM_RoundTripTcp)->Apply(Impairments);

}  // namespace
