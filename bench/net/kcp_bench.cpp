// The KCP core's own cost: 32 pairs of conversations in memory on a stepped
// clock (updated every 10 ms), each joined by a link that delays every
// datagram 50 ms each way and loses a share of them (seeded). As in a
// match, one side sends a message of 60 to 600 bytes every 30 ms, the
// other one of 20 to 200 bytes every 50 ms, for 60 simulated seconds. Reports the CPU time per segment delivered, the
// resends (time-outs and fast), the bytes on the wire per segment delivered
// and the delivery latency (median and 99th percentile, stepped ms). CPU
// per million segments: 1e9 / items_per_second, in ms.
//
//   platform_net_kcp_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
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
constexpr int kPairs = 32;

// Datagrams in flight, due in order of sending (one delay for all): a ring
// of reused buffers, so the link itself costs little next to KCP.
class Link {
 public:
  Link(double loss, uint32_t seed) : loss_(loss), random_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  Kcp::Output To(int end) {
    return [this, end](std::span<const uint8_t> d) {
      wireBytes += d.size();
      if (loss_ > 0 && Uniform() < loss_) return;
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
  // xorshift64*: a cheap seeded stream, so the link costs little.
  double Uniform() {
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    return static_cast<double>((random_ * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
  }
  double loss_;
  uint64_t random_;
  std::vector<Datagram> ring_;
  size_t head_ = 0, size_ = 0;
};

// Latencies in whole steps of the clock: a histogram, so recording one
// costs next to nothing.
struct Totals {
  uint64_t delivered = 0;
  uint64_t resends = 0;
  uint64_t wireBytes = 0;
  std::vector<uint64_t> bySteps = std::vector<uint64_t>(4096, 0);
  uint32_t Percentile(double p) const {
    const auto want = static_cast<uint64_t>(p * static_cast<double>(delivered));
    uint64_t seen = 0;
    for (size_t i = 0; i < bySteps.size(); ++i)
      if ((seen += bySteps[i]) > want) return static_cast<uint32_t>(i) * kStepMs;
    return static_cast<uint32_t>(bySteps.size()) * kStepMs;
  }
};

uint64_t Next(uint64_t& s) {
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return s * 0x2545F4914F6CDD1Dull;
}

// A message carries its send time in its first four bytes.
void Play(double loss, uint32_t seed, Totals& t) {
  struct Pair {
    Pair(double loss, uint32_t seed) : link(loss, seed), a(0x51, Config{}, link.To(1)), b(0x51, Config{}, link.To(0)) {}
    Link link;
    Kcp a, b;
  };
  std::vector<std::unique_ptr<Pair>> pairs;
  for (int i = 0; i < kPairs; ++i) pairs.push_back(std::make_unique<Pair>(loss, seed + static_cast<uint32_t>(i)));
  uint64_t sizes = seed * 0x9E3779B97F4A7C15ull + 7;
  auto serverSize = [&] { return 60 + Next(sizes) % 541; };
  auto phoneSize = [&] { return 20 + Next(sizes) % 181; };
  std::vector<uint8_t> message(1200, 0);
  uint32_t now = 0;
  auto send = [&](Kcp& k, size_t size) {
    for (int byte = 0; byte < 4; ++byte) message[static_cast<size_t>(byte)] = static_cast<uint8_t>(now >> (8 * byte));
    k.Send(std::span<const uint8_t>(message.data(), size));
  };
  auto take = [&](Kcp& k) {
    while (auto m = k.Receive()) {
      const uint32_t sent = (*m)[0] | (*m)[1] << 8 | (*m)[2] << 16 | static_cast<uint32_t>((*m)[3]) << 24;
      ++t.bySteps[std::min<size_t>((now - sent) / kStepMs, t.bySteps.size() - 1)];
      ++t.delivered;
    }
  };
  for (auto& p : pairs) {
    p->a.Update(0);
    p->b.Update(0);
  }
  for (int step = 0; step < kSteps; ++step) {
    for (auto& p : pairs) {
      if (step % 3 == 0) send(p->a, serverSize());
      if (step % 5 == 0) send(p->b, phoneSize());
    }
    now += kStepMs;
    for (auto& p : pairs) {
      p->link.now = now;
      p->a.Update(now);
      p->b.Update(now);
      p->link.Deliver(p->a, p->b);
      take(p->a);
      take(p->b);
    }
  }
  for (auto& p : pairs) {
    t.resends += p->a.timeoutResends() + p->a.fastResends() + p->b.timeoutResends() + p->b.fastResends();
    t.wireBytes += p->link.wireBytes;
  }
}

void BM_KcpSegments(benchmark::State& state) {
  const double loss = static_cast<double>(state.range(0)) / 100.0;
  Totals t;
  // Every run plays the same seeded match of datagrams.
  for (auto _ : state) Play(loss, 1, t);
  const double runs = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(t.delivered));
  state.counters["delivered"] = static_cast<double>(t.delivered) / runs;
  state.counters["resends"] = static_cast<double>(t.resends) / runs;
  state.counters["wire_B_per_seg"] = static_cast<double>(t.wireBytes) / static_cast<double>(std::max<uint64_t>(1, t.delivered));
  if (t.delivered > 0) {
    state.counters["median_ms"] = t.Percentile(0.5);
    state.counters["p99_ms"] = t.Percentile(0.99);
  }
}

BENCHMARK(BM_KcpSegments)->ArgName("loss_pct")->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
