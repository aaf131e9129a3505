// A match server under a flood of strangers, as real processes on loopback:
// `mtd_server` and two scripted `mtd_client --play`; once the match runs,
// strangers from 8 loopback addresses (127.0.0.2 and up) open as many
// connections as they can hold on all three transports for 8 s (at most 400
// held and 4,000 opened per transport): KCP handshakes that never join, TCP
// connections that stop inside a frame header, websocket upgrades that stop
// inside the request. Two seconds in, one player's phone is killed and
// started again. Reports:
//
// - rejoin_ms: from the restarted phone's connection start to the restored
//   match (its own measure), while the flood goes on; -1 when it did not
//   rejoin within 30 s;
// - rss_before_MB, rss_peak_MB, rss_after_MB: the server's resident memory
//   before the flood, its highest while the flood lasts (sampled every
//   100 ms) and 12 s after the flood has ended (past the strangers' join
//   deadline and idle time-out).
//
// MTD_BENCH_SERVER / MTD_BENCH_CLIENT run other builds of the programs (to
// compare two builds in one run).
//
//   platform_net_flood_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/net/match_programs.h"
#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

namespace {

using boost::asio::ip::make_address;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;
using process_test::Child;
using Clock = std::chrono::steady_clock;

using bench_net::Program;
using bench_net::Read;
const std::string kServer = Program("MTD_BENCH_SERVER", MTD_SERVER_PATH);
const std::string kClient = Program("MTD_BENCH_CLIENT", MTD_CLIENT_PATH);
const std::string kPvPMatch = process_test::PvPMatchDocument("gs-flood");

double RssMb(int pid) {
  std::istringstream status(Read("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// The strangers: one thread, non-blocking sockets, bounded in count and time.
class Flood {
 public:
  Flood(int basePort, double seconds) : base_(basePort), seconds_(seconds) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Flood() {
    stop_ = true;
    thread_.join();
  }
  bool done() const { return done_; }

 private:
  static constexpr size_t kHeld = 400;
  static constexpr int kOpened = 4000;

  std::string Address() { return "127.0.0." + std::to_string(2 + (next_++ % 8)); }

  std::unique_ptr<tcp::socket> Stream(uint16_t port, const std::string& first) {
    auto s = std::make_unique<tcp::socket>(io_);
    boost::system::error_code ec;
    s->open(tcp::v4(), ec);
    if (!ec) s->bind({make_address(Address()), 0}, ec);
    if (!ec) s->connect({make_address("127.0.0.1"), port}, ec);
    if (ec) return nullptr;
    boost::asio::write(*s, boost::asio::buffer(first), ec);
    s->non_blocking(true, ec);
    return s;
  }

  // A KCP stranger: the hello (both forms), the challenge, the answer.
  std::unique_ptr<udp::socket> Datagrams() {
    auto s = std::make_unique<udp::socket>(io_);
    boost::system::error_code ec;
    s->open(udp::v4(), ec);
    if (!ec) s->bind({make_address(Address()), 0}, ec);
    if (ec) return nullptr;
    const udp::endpoint server(make_address("127.0.0.1"), static_cast<uint16_t>(base_));
    const uint32_t conv = 1000 + static_cast<uint32_t>(next_);
    std::vector<uint8_t> hello{1, static_cast<uint8_t>(conv), static_cast<uint8_t>(conv >> 8), 0, 0, 0, 0, 0, 0};
    s->send_to(boost::asio::buffer(hello), server, 0, ec);
    hello.resize(5);
    s->send_to(boost::asio::buffer(hello), server, 0, ec);
    s->send_to(boost::asio::buffer(hello), server, 0, ec);
    s->non_blocking(true, ec);
    std::array<uint8_t, 64> in{};
    udp::endpoint from;
    const auto until = Clock::now() + std::chrono::milliseconds(50);
    while (Clock::now() < until && !stop_) {
      const size_t n = s->receive_from(boost::asio::buffer(in), from, 0, ec);
      if (!ec && n == 9 && in[0] == 2) {
        std::vector<uint8_t> answer{3, in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8]};
        s->send_to(boost::asio::buffer(answer), server, 0, ec);
        return s;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
  }

  static bool Closed(tcp::socket& s) {
    std::array<uint8_t, 256> sink{};
    boost::system::error_code ec;
    s.read_some(boost::asio::buffer(sink), ec);
    return ec && ec != boost::asio::error::would_block && ec != boost::asio::error::try_again;
  }

  void Run() {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds_);
    std::vector<std::unique_ptr<tcp::socket>> tcp, ws;
    std::vector<std::unique_ptr<udp::socket>> kcp;
    int opened[3] = {0, 0, 0};
    const std::string slowFrame("\x10\x00", 2);  // a length, then nothing
    const std::string slowUpgrade = "GET / HTTP/1.1\r\nHost: x\r\n";
    while (!stop_ && Clock::now() < end) {
      std::erase_if(tcp, [](auto& s) { return Closed(*s); });
      std::erase_if(ws, [](auto& s) { return Closed(*s); });
      bool any = false;
      if (tcp.size() < kHeld && opened[0] < kOpened) {
        ++opened[0];
        any = true;
        if (auto s = Stream(static_cast<uint16_t>(base_ + 100), slowFrame)) tcp.push_back(std::move(s));
      }
      if (ws.size() < kHeld && opened[1] < kOpened) {
        ++opened[1];
        any = true;
        if (auto s = Stream(static_cast<uint16_t>(base_ + 200), slowUpgrade)) ws.push_back(std::move(s));
      }
      if (kcp.size() < kHeld && opened[2] < kOpened) {
        ++opened[2];
        any = true;
        if (auto s = Datagrams()) kcp.push_back(std::move(s));
        // A held KCP stranger is replaced once the server has had it for a while.
        if (kcp.size() >= kHeld) kcp.erase(kcp.begin(), kcp.begin() + kHeld / 4);
      }
      if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done_ = true;
  }

  boost::asio::io_context io_;
  int base_;
  double seconds_;
  int next_ = 0;
  std::atomic<bool> stop_{false}, done_{false};
  std::thread thread_;
};

void BM_RejoinUnderStrangers(benchmark::State& state) {
  const std::string protocol = state.range(0) == 0 ? "kcp" : "tcp";
  for (auto _ : state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mtd-flood-bench-" + std::to_string(getpid()) + "-" + protocol);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "pvp.json") << kPvPMatch;
    const int port = process_test::FreeBasePort();
    const std::string data = test_support::SourcePath("data");
    auto phone = [&](const std::string& name, const std::string& user, const std::string& session) {
      return std::make_unique<Child>(
          std::vector<std::string>{kClient, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol", protocol,
                                   "--user", user, "--session", session, "--data", data, "--play"},
          (dir / (name + ".out")).string());
    };
    Child server({kServer, "-port", std::to_string(port), "--match", (dir / "pvp.json").string(), "--data", data,
                  "--log", (dir / "serverlog-{0}.txt").string()},
                 (dir / "server.out").string());
    if (!process_test::WaitForText((dir / ("serverlog-" + std::to_string(port) + ".txt")).string(), "listening", 30)) {
      state.SkipWithError("the match server did not listen");
      break;
    }
    auto alice = phone("alice", "u1", "ps-1");
    auto bob = phone("bob", "u2", "ps-2");
    std::this_thread::sleep_for(std::chrono::seconds(10));  // both joined, the match running
    const double before = RssMb(server.pid());
    double peak = before;
    double rejoin = -1;
    {
      Flood flood(port, 8.0);
      auto sample = [&](double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
          peak = std::max(peak, RssMb(server.pid()));
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      };
      sample(2.0);
      alice->Kill();
      auto again = phone("again", "u1", "ps-1");
      const auto until = Clock::now() + std::chrono::seconds(30);
      while (Clock::now() < until && Read(dir / "again.out").find("rejoined player") == std::string::npos) sample(0.1);
      std::istringstream out(Read(dir / "again.out"));
      for (std::string line; std::getline(out, line);)
        if (line.rfind("rejoined player", 0) == 0) {
          // "rejoined player P in X ms (restore Y ms)"
          std::istringstream words(line);
          std::string w[5];
          for (auto& x : w) words >> x;
          rejoin = std::stod(w[4]);
        }
      while (!flood.done()) sample(0.1);
      again->Kill();
    }
    // Past the strangers' join deadline and idle time-out (10 s each).
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const double after = RssMb(server.pid());
    bob->Kill();
    server.Signal(SIGTERM);
    server.Wait(10);
    std::filesystem::remove_all(dir);
    state.counters["rejoin_ms"] = rejoin;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_peak_MB"] = peak;
    state.counters["rss_after_MB"] = after;
  }
}
BENCHMARK(BM_RejoinUnderStrangers)->Arg(0)->Arg(1)->ArgName("tcp")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
