// Message round trips over KCP and TCP side by side on loopback, through the
// impairment relay (impairment_relay.h) that delays every datagram or chunk
// by a fixed time each way and loses a share of them. Reports the median and
// the 99th percentile of the round trips of 100 messages sent 20 ms apart.
//
//   platform_net_bench --benchmark_filter=RoundTrip
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/net/impairment_relay.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"

namespace {

using bench_net::Clock;
using bench_net::Impairment;
using bench_net::TcpRelay;
using bench_net::UdpRelay;

using platform::net::Channel;
using platform::net::Transport;
using platform::net::TransportEvent;

// 100 messages 20 ms apart; the server echoes each. Round trips in ms.
std::vector<double> RoundTrips(Transport& server, Transport& client) {
  constexpr int kMessages = 100;
  // Indexed by the message number each payload carries, so an echo finds its own send time even
  // when echoes come back out of order.
  std::vector<Clock::time_point> sent(kMessages);
  std::vector<double> trips;
  std::vector<TransportEvent> events;
  // Bounds the whole exchange, so heavy loss ends the loop with fewer than 100 trips instead of
  // hanging it.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  int next = 0;
  auto nextSend = Clock::now();
  while (static_cast<int>(trips.size()) < kMessages && Clock::now() < deadline) {
    // At most one send a pass. The due time moves in fixed 20 ms steps from the start, not from
    // the actual send, so a late pass does not shift the later messages: number 5 stays due at 100
    // ms.
    if (next < kMessages && Clock::now() >= nextSend) {
      std::vector<uint8_t> m(64, 0);
      // The number goes in low byte first and comes back untouched in the echo; message 99 is sent
      // as 99, 0.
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
    // Both ends share this vector, so it is emptied before the client's poll to keep what the
    // server received from being counted as echoes.
    events.clear();
    client.Poll(events);
    for (auto& e : events)
      if (e.type == TransportEvent::Type::Data && e.data.size() >= 2) {
        const int i = e.data[0] | e.data[1] << 8;
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[static_cast<size_t>(i)]).count());
      }
    // Keeps the loop from spinning; the pause is also part of the measured trips, as an arrival
    // waits for the next poll.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return trips;
}

// Polls both ends until each has reported Connected, or returns false after 10 s. Events seen here
// are dropped, so it must run before any message is sent.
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

// Takes a copy to sort. With all 100 trips the median is index 50 and the 99th percentile index
// 99, the slowest one. Only completed trips enter, so read both beside "arrived".
void Report(benchmark::State& state, std::vector<double> trips) {
  std::sort(trips.begin(), trips.end());
  // Must come before the percentiles: size() - 1 would wrap round on an empty vector.
  if (trips.empty()) {
    state.SkipWithError("no round trip completed");
    return;
  }
  state.counters["median_ms"] = trips[trips.size() / 2];
  state.counters["p99_ms"] = trips[std::min(trips.size() - 1, trips.size() * 99 / 100)];
  state.counters["arrived"] = static_cast<double>(trips.size());
}

// Argument 0 is the loss in percent and argument 1 the delay, the order Impairments registers: {5,
// 100} becomes a share of 0.05 and 100 ms.
Impairment ImpairmentOf(const benchmark::State& state) {
  return {static_cast<double>(state.range(0)) / 100.0, static_cast<int>(state.range(1))};
}

void BM_RoundTripKcp(benchmark::State& state) {
  for (auto _ : state) {
    platform::net::KcpTransport server, client;
    if (!server.Listen("127.0.0.1:0").ok()) return state.SkipWithError("listen");
    // The relay needs the port the system chose for the server, so it follows Listen. The client
    // then dials the relay, which puts the impairment on the path.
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
  // One iteration already holds the 100 messages, at least 1.98 s of sending, and Report
  // overwrites its counters each time.
  b->ArgNames({"loss_pct", "delay_ms"})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RoundTripKcp)->Apply(Impairments);
BENCHMARK(BM_RoundTripTcp)->Apply(Impairments);

}  // namespace
