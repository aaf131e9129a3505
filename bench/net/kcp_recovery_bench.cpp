// How the KCP core recovers on a rough link: two conversations in memory on
// a stepped clock (updated every 10 ms), joined by a link that delays each
// datagram 20 ms each way plus up to 10 ms of jitter, holds back 10 % of them
// by 30 ms more (so later ones overtake them), sends 5 % twice and loses a
// seeded share.
//
//   BM_KcpBurst/loss_pct: 346 messages, 3.2 MB in all, queued at once: the
//     stepped ms until the last one is read, the resends (in all, fast and
//     at time-outs) and wire bytes (means over five seeded links).
//   BM_KcpBulk/loss_pct: the sender keeps 512 segments waiting (in flight
//     and queued) for 30 s: messages read per second, delivery latency (median, p99).
//   BM_KcpWindowProbe: the reader stops reading until its window closes,
//     then stays away 40 s; its first datagram after reading again (the
//     window's news) is lost. Reports when the sender's window probes left
//     (ms after the window closed) and how long after reading again new
//     data arrived.
//
// CPU per million segments: 1e9 / items_per_second, in ms.
//
//   platform_net_kcp_recovery_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <span>
#include <vector>

#include "platform/net/kcp.h"

namespace {

using platform::net::kcp::Config;
using platform::net::kcp::Kcp;

constexpr uint32_t kStepMs = 10;
// Segments the bulk sender keeps waiting (sent or queued).
constexpr size_t kBulkQueued = 512;

uint64_t Next(uint64_t& s) {
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return s * 0x2545F4914F6CDD1Dull;
}
double Uniform(uint64_t& s) { return static_cast<double>(Next(s) >> 11) * 0x1.0p-53; }

// Datagrams in flight, each due at its own time (jitter and reordering), in
// a heap by due time and order of sending.
class RoughLink {
 public:
  RoughLink(double loss, uint64_t seed) : loss_(loss), random_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  Kcp::Output To(int end) {
    return [this, end](std::span<const uint8_t> d) {
      wireBytes += d.size();
      if (end == 0 && dropNextToSender > 0) {
        --dropNextToSender;
        return;
      }
      if (Uniform(random_) < loss_) return;
      uint32_t delay = 20 + static_cast<uint32_t>(Next(random_) % 11);
      if (Uniform(random_) < 0.10) delay += 30;
      Push(end, d, delay);
      if (Uniform(random_) < 0.05) Push(end, d, delay + 5);
    };
  }
  void Deliver(uint32_t now, Kcp& a, Kcp& b) {
    while (!heap_.empty() && static_cast<int32_t>(now - heap_.top().due) >= 0) {
      const Datagram& d = heap_.top();
      (d.end == 0 ? a : b).Input(d.bytes);
      heap_.pop();
    }
  }
  uint64_t wireBytes = 0;
  // Datagrams to the sender (end 0) still to be lost on purpose.
  int dropNextToSender = 0;
  uint32_t now = 0;

 private:
  struct Datagram {
    uint32_t due = 0;
    uint64_t order = 0;
    int end = 0;
    std::vector<uint8_t> bytes;
  };
  struct Later {
    bool operator()(const Datagram& x, const Datagram& y) const {
      const int32_t d = static_cast<int32_t>(x.due - y.due);
      return d != 0 ? d > 0 : x.order > y.order;
    }
  };
  void Push(int end, std::span<const uint8_t> d, uint32_t delay) {
    heap_.push(Datagram{now + delay, order_++, end, std::vector<uint8_t>(d.begin(), d.end())});
  }
  double loss_;
  uint64_t random_;
  uint64_t order_ = 0;
  std::priority_queue<Datagram, std::vector<Datagram>, Later> heap_;
};

// A sender (a) and a reader (b) over one rough link; a message carries its
// send time in its first four bytes.
struct Pair {
  using Tap = std::function<void(std::span<const uint8_t>)>;
  Pair(double loss, uint64_t seed, Tap tap = {})
      : link(loss, seed),
        a(0x51, Config{},
          [this, tap, out = link.To(1)](std::span<const uint8_t> d) {
            if (tap) tap(d);
            out(d);
          }),
        b(0x51, Config{}, link.To(0)) {}
  void Step() {
    now += kStepMs;
    link.now = now;
    a.Update(now);
    b.Update(now);
    link.Deliver(now, a, b);
  }
  bool Send(size_t size) {
    message.resize(std::max<size_t>(size, 4));
    for (int byte = 0; byte < 4; ++byte) message[static_cast<size_t>(byte)] = static_cast<uint8_t>(now >> (8 * byte));
    return a.Send(message);
  }
  // Reads what has arrived; calls `took(latency_ms)` for each message.
  template <typename F>
  int Read(F&& took) {
    int count = 0;
    while (auto m = b.Receive()) {
      const uint32_t sent = (*m)[0] | (*m)[1] << 8 | (*m)[2] << 16 | static_cast<uint32_t>((*m)[3]) << 24;
      took(now - sent);
      ++count;
    }
    return count;
  }
  RoughLink link;
  Kcp a, b;
  uint32_t now = 0;
  std::vector<uint8_t> message;
};

uint32_t Percentile(std::vector<uint32_t>& v, double p) {
  if (v.empty()) return 0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

void BM_KcpBurst(benchmark::State& state) {
  const double loss = static_cast<double>(state.range(0)) / 100.0;
  constexpr int kMessages = 346;
  constexpr size_t kTotal = 3200 * 1024;
  uint64_t delivered = 0, timeouts = 0, fast = 0, wire = 0, elapsed = 0, runs = 0;
  for (auto _ : state) {
   // Five seeded links, so one unlucky loss pattern does not make the figure.
   for (uint64_t seed = 1; seed <= 5; ++seed) {
    Pair pair(loss, seed);
    pair.a.Update(0);
    pair.b.Update(0);
    // Sizes around the mean, the same every run.
    uint64_t sizes = 7;
    size_t left = kTotal;
    for (int i = 0; i < kMessages; ++i) {
      const size_t mean = left / static_cast<size_t>(kMessages - i);
      const size_t size = i + 1 == kMessages ? left : mean / 2 + Next(sizes) % mean;
      pair.Send(size);
      left -= size;
    }
    int read = 0;
    while (read < kMessages && pair.now < 600000) {
      pair.Step();
      read += pair.Read([](uint32_t) {});
    }
    delivered += static_cast<uint64_t>(read);
    timeouts += pair.a.timeoutResends();
    fast += pair.a.fastResends();
    wire += pair.link.wireBytes;
    elapsed += pair.now;
    ++runs;
   }
  }
  state.SetItemsProcessed(static_cast<int64_t>(wire / 1200));
  const auto r = static_cast<double>(std::max<uint64_t>(1, runs));
  state.counters["burst_ms"] = static_cast<double>(elapsed) / r;
  state.counters["delivered"] = static_cast<double>(delivered) / r;
  state.counters["resends"] = static_cast<double>(timeouts + fast) / r;
  state.counters["fast"] = static_cast<double>(fast) / r;
  state.counters["timeouts"] = static_cast<double>(timeouts) / r;
  state.counters["wire_MB"] = static_cast<double>(wire) / r / 1e6;
}
BENCHMARK(BM_KcpBurst)->ArgName("loss_pct")->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_KcpBulk(benchmark::State& state) {
  const double loss = static_cast<double>(state.range(0)) / 100.0;
  constexpr uint32_t kRunMs = 30000;
  std::vector<uint32_t> latencies;
  uint64_t timeouts = 0, fast = 0, wire = 0, runs = 0;
  for (auto _ : state) {
    latencies.clear();
    Pair pair(loss, 3);
    pair.a.Update(0);
    pair.b.Update(0);
    uint64_t sizes = 11;
    while (pair.now < kRunMs) {
      while (pair.a.WaitSnd() < kBulkQueued) pair.Send(500 + Next(sizes) % 3500);
      pair.Step();
      pair.Read([&](uint32_t ms) { latencies.push_back(ms); });
    }
    timeouts += pair.a.timeoutResends();
    fast += pair.a.fastResends();
    wire += pair.link.wireBytes;
    ++runs;
  }
  state.SetItemsProcessed(static_cast<int64_t>(wire / 1200));
  const auto r = static_cast<double>(std::max<uint64_t>(1, runs));
  state.counters["msgs_per_s"] = static_cast<double>(latencies.size()) / (kRunMs / 1000.0);
  state.counters["resends"] = static_cast<double>(timeouts + fast) / r;
  state.counters["fast"] = static_cast<double>(fast) / r;
  state.counters["timeouts"] = static_cast<double>(timeouts) / r;
  state.counters["median_ms"] = Percentile(latencies, 0.5);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
}
BENCHMARK(BM_KcpBulk)->ArgName("loss_pct")->Arg(0)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_KcpWindowProbe(benchmark::State& state) {
  constexpr uint32_t kAwayMs = 40000;
  std::vector<uint32_t> probes;
  uint32_t resume = 0;
  // WASK segments the sender puts on the wire, by time.
  for (auto _ : state) {
    probes.clear();
    uint32_t closedAt = 0;
    const uint32_t* clock = nullptr;
    Pair pair(0, 5, [&](std::span<const uint8_t> d) {
      for (size_t at = 0; at + platform::net::kcp::OVERHEAD <= d.size();) {
        const uint32_t len = d[at + 20] | d[at + 21] << 8 | d[at + 22] << 16 | static_cast<uint32_t>(d[at + 23]) << 24;
        if (d[at + 4] == platform::net::kcp::CMD_WASK && closedAt != 0) probes.push_back(*clock - closedAt);
        at += platform::net::kcp::OVERHEAD + len;
      }
    });
    clock = &pair.now;
    pair.a.Update(0);
    pair.b.Update(0);
    // Fill the reader's window without reading it.
    while (pair.a.remoteWindow() != 0 && pair.now < 60000) {
      while (pair.a.WaitSnd() < 2 * Config{}.sndWnd) pair.Send(1000);
      pair.Step();
    }
    closedAt = pair.now;
    while (pair.now < closedAt + kAwayMs) pair.Step();
    // Reading again opens the window; the news of it is lost on its way.
    pair.link.dropNextToSender = 1;
    const uint32_t readAt = pair.now;
    pair.Read([](uint32_t) {});
    while (pair.a.remoteWindow() == 0 && pair.now < readAt + 200000) {
      pair.Step();
      pair.Read([](uint32_t) {});
    }
    resume = pair.now - readAt;
  }
  for (size_t i = 0; i < std::min<size_t>(4, probes.size()); ++i)
    state.counters["probe" + std::to_string(i + 1) + "_ms"] = probes[i];
  state.counters["resume_ms"] = resume;
}
BENCHMARK(BM_KcpWindowProbe)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
