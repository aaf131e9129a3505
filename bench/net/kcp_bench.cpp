// The KCP core's own cost: two conversations in memory on a stepped clock,
// joined by a link that delays every datagram 50 ms each way and loses a
// share of them (seeded). One side sends 8 messages every 10 ms, the other
// 2 (sizes 40 to 1100 bytes, so datagrams carry one segment or several),
// for 60 simulated seconds. Reports the CPU time per segment delivered, the
// resends (time-outs and fast), the bytes on the wire per segment delivered
// and the delivery latency (median and 99th percentile, stepped ms). CPU
// per million segments: 1e9 / items_per_second, in ms.
//
//   platform_net_kcp_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/net/kcp.h"

namespace {

using platform::net::kcp::Config;
using platform::net::kcp::Kcp;

constexpr uint32_t kStepMs = 10;
constexpr uint32_t kDelayMs = 50;
constexpr int kSteps = 6000;  // 60 s

// Datagrams in flight, due in order of sending (one delay for all): a ring
// of reused buffers, so the link itself costs little next to KCP.
class Link {
 public:
  Link(double loss, uint32_t seed) : loss_(loss), random_(seed) {}
  Kcp::Output To(int end) {
    return [this, end](std::span<const uint8_t> d) {
      wireBytes += d.size();
      if (loss_ > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < loss_) return;
      if (size_ == ring_.size()) Grow();
      Datagram& slot = ring_[(head_ + size_) % ring_.size()];
      slot.due = now + kDelayMs;
      slot.end = end;
      slot.bytes.assign(d.begin(), d.end());
      ++size_;
    };
  }
  void Deliver(Kcp& a, Kcp& b) {
    while (size_ > 0 && static_cast<int32_t>(now - ring_[head_].due) >= 0) {
      Datagram& d = ring_[head_];
      (d.end == 0 ? a : b).Input(d.bytes);
      head_ = (head_ + 1) % ring_.size();
      --size_;
    }
  }
  uint32_t now = 0;
  uint64_t wireBytes = 0;

 private:
  struct Datagram {
    uint32_t due = 0;
    int end = 0;
    std::vector<uint8_t> bytes;
  };
  void Grow() {
    std::vector<Datagram> bigger(std::max<size_t>(64, ring_.size() * 2));
    for (size_t i = 0; i < size_; ++i) bigger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    ring_ = std::move(bigger);
    head_ = 0;
  }
  double loss_;
  std::mt19937 random_;
  std::vector<Datagram> ring_;
  size_t head_ = 0, size_ = 0;
};

struct Totals {
  uint64_t delivered = 0;
  uint64_t resends = 0;
  uint64_t wireBytes = 0;
  std::vector<uint32_t> latencies;
};

// A message carries its send time in its first four bytes.
void Play(double loss, uint32_t seed, Totals& t) {
  Link link(loss, seed);
  Config config;
  Kcp a(0x51, config, link.To(1)), b(0x51, config, link.To(0));
  std::mt19937 sizes(seed + 1);
  std::uniform_int_distribution<size_t> size(40, 1100);
  std::vector<uint8_t> message;
  auto send = [&](Kcp& k, int count) {
    for (int i = 0; i < count; ++i) {
      message.assign(size(sizes), 0);
      for (int byte = 0; byte < 4; ++byte) message[static_cast<size_t>(byte)] = static_cast<uint8_t>(link.now >> (8 * byte));
      k.Send(message);
    }
  };
  auto take = [&](Kcp& k) {
    while (auto m = k.Receive()) {
      const uint32_t sent = (*m)[0] | (*m)[1] << 8 | (*m)[2] << 16 | static_cast<uint32_t>((*m)[3]) << 24;
      t.latencies.push_back(link.now - sent);
      ++t.delivered;
    }
  };
  a.Update(0);
  b.Update(0);
  for (int step = 0; step < kSteps; ++step) {
    send(a, 8);
    send(b, 2);
    link.now += kStepMs;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    take(a);
    take(b);
  }
  t.resends += a.timeoutResends() + a.fastResends() + b.timeoutResends() + b.fastResends();
  t.wireBytes += link.wireBytes;
}

void BM_KcpSegments(benchmark::State& state) {
  const double loss = static_cast<double>(state.range(0)) / 100.0;
  Totals t;
  // Every run plays the same seeded match of datagrams.
  for (auto _ : state) Play(loss, 1, t);
  std::sort(t.latencies.begin(), t.latencies.end());
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(t.delivered));
  state.counters["delivered"] = static_cast<double>(t.delivered) / runs;
  state.counters["resends"] = static_cast<double>(t.resends) / runs;
  state.counters["wire_B_per_seg"] = static_cast<double>(t.wireBytes) / static_cast<double>(std::max<uint64_t>(1, t.delivered));
  if (!t.latencies.empty()) {
    state.counters["median_ms"] = t.latencies[t.latencies.size() / 2];
    state.counters["p99_ms"] = t.latencies[std::min(t.latencies.size() - 1, t.latencies.size() * 99 / 100)];
  }
}

BENCHMARK(BM_KcpSegments)->ArgName("loss_pct")->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
