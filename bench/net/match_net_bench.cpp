// A two-player match as real processes on loopback, over KCP and TCP side by
// side: `mtd_server` and two scripted `mtd_client --play` at 30 frames a
// second in real time. One player's phone is killed after 40 s and started
// again. Reports:
//
// - bytes_per_s: what the other phone received per second over the first
//   60 s, in all and by message kind (State: synchronised lists and
//   variables, Rpc: remote calls, Spawn/Despawn: objects, Pong: the clock);
// - merge_median_ms / merge_p99_ms: from the script's CmdMerge to the changed
//   board entry on that phone (whole frames of the server and the phone);
// - rejoin_ms: from the restarted phone's connection start to the restored
//   match, restore_ms: the reconnection record's restore alone.
//
// BM_MergeLatencyImpaired: the same match with the measuring phone behind
// the impairment relay (impairment_relay.h: loss and delay each way), its
// merge-to-mirror latency and traffic over 60 s, KCP and TCP side by side.
// BM_FullMatch: the match played to its end; the phone's totals over the
// whole match by kind, and the state bytes by behaviour kind and member
// position (State.<kind>.<position>, "mask" the behaviour's change mask; the
// rest of State is the messages' and objects' headers). BM_MatchesAtOnce/K: K matches at once, each a server
// process with two playing socket clients, for 20 s: each server's CPU share,
// its peak resident memory and its proportional share of memory (PSS: the
// binary's and libraries' pages divided among the K servers), the worst
// 99th-percentile frame interval and the longest one, the worst 99th
// percentile of a frame's own work and of how late a frame started against
// its schedule (work near 33 ms, or lateness growing, means the machine is
// full; the interval itself is the period plus the timer's jitter).
//
//   platform_net_match_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "bench/net/impairment_relay.h"
#include "bench/net/match_programs.h"
#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

using bench_net::Program;
using bench_net::Read;
const std::string kServer = Program("MTD_BENCH_SERVER", MTD_SERVER_PATH);
const std::string kClient = Program("MTD_BENCH_CLIENT", MTD_CLIENT_PATH);
const std::string kPvPMatch = process_test::PvPMatchDocument("gs-bench");

// The words of the last line of `text` that starts with `prefix`.
std::vector<std::string> LastLine(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) last = line;
  std::istringstream words(last);
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// "name value" pairs of a traffic line.
std::map<std::string, double> Pairs(const std::vector<std::string>& words) {
  std::map<std::string, double> out;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    try {
      out[words[i]] = std::stod(words[i + 1]);
    } catch (...) {
    }
  }
  return out;
}

void BM_MatchTraffic(benchmark::State& state) {
  const char* protocol = state.range(0) == 0 ? "kcp" : "tcp";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("mtd-net-bench-" + std::to_string(getpid()) + "-" + protocol);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "pvp.json") << kPvPMatch;
  const int port = process_test::FreeBasePort();
  const std::string data = test_support::SourcePath("data");
  auto client = [&](const std::string& name, const std::string& user, const std::string& session) {
    return std::make_unique<Child>(
        std::vector<std::string>{kClient, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol",
                                 protocol, "--user", user, "--session", session, "--data", data, "--play",
                                 "--traffic-every", "10"},
        (dir / (name + ".out")).string());
  };
  for (auto _ : state) {
    Child server({kServer, "-port", std::to_string(port), "--match", (dir / "pvp.json").string(), "--data",
                  data, "--log", (dir / "serverlog-{0}.txt").string()},
                 (dir / "server.out").string());
    if (!process_test::WaitForText((dir / ("serverlog-" + std::to_string(port) + ".txt")).string(), "listening", 30)) {
      state.SkipWithError("the match server did not listen");
      break;
    }
    auto alice = client("alice", "u1", "ps-1");
    auto bob = client("bob", "u2", "ps-2");
    std::this_thread::sleep_for(std::chrono::seconds(40));
    alice->Kill();
    auto again = client("again", "u1", "ps-1");
    process_test::WaitForText((dir / "again.out").string(), "rejoined player", 30);
    std::this_thread::sleep_for(std::chrono::seconds(25));
    const auto traffic = Pairs(LastLine(Read(dir / "bob.out"), "traffic"));
    const auto rejoin = LastLine(Read(dir / "again.out"), "rejoined player");
    again->Kill();
    bob->Kill();
    server.Signal(SIGTERM);
    server.Wait(10);
    const double seconds = traffic.count("traffic") ? traffic.at("traffic") : 0;
    if (seconds <= 0) {
      state.SkipWithError("no traffic line from the phone");
      break;
    }
    for (const char* kind : {"total", "State", "Rpc", "Spawn", "Despawn", "Pong"})
      state.counters[std::string(kind) + "_B_per_s"] = traffic.count(kind) ? traffic.at(kind) / seconds : 0;
    state.counters["merges"] = traffic.count("merges") ? traffic.at("merges") : 0;
    state.counters["merge_median_ms"] = traffic.count("merge_median_ms") ? traffic.at("merge_median_ms") : 0;
    state.counters["merge_p99_ms"] = traffic.count("merge_p99_ms") ? traffic.at("merge_p99_ms") : 0;
    // "rejoined player P in X ms (restore Y ms)"
    state.counters["rejoin_ms"] = rejoin.size() > 4 ? std::stod(rejoin[4]) : -1;
    state.counters["restore_ms"] = rejoin.size() > 7 ? std::stod(rejoin[7]) : -1;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MatchTraffic)->Arg(0)->Arg(1)->ArgName("tcp")->Iterations(1)->Unit(benchmark::kSecond);

// One match's folder, server and phones.
struct Match {
  std::filesystem::path dir;
  int port = 0;
  std::string protocol;
  std::string data = test_support::SourcePath("data");
  Match(const std::string& name, const std::string& proto) : protocol(proto) {
    dir = std::filesystem::temp_directory_path() / ("mtd-net-bench-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "pvp.json") << kPvPMatch;
    port = process_test::FreeBasePort();
  }
  ~Match() { std::filesystem::remove_all(dir); }
  std::unique_ptr<Child> Server(const std::vector<std::string>& extra = {}, const std::string& program = kServer) {
    std::vector<std::string> args{program, "-port", std::to_string(port), "--match", (dir / "pvp.json").string(),
                                  "--data", data, "--log", (dir / "serverlog-{0}.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (program == kServer)
      for (auto& a : bench_net::ServerArgs()) args.push_back(a);
    auto server = std::make_unique<Child>(args, (dir / "server.out").string());
    if (!process_test::WaitForText((dir / ("serverlog-" + std::to_string(port) + ".txt")).string(), "listening", 30))
      return nullptr;
    return server;
  }
  // A playing phone; `via` is the base port it connects to (the server's by default).
  std::unique_ptr<Child> Phone(const std::string& name, const std::string& user, const std::string& session,
                               int via = 0) {
    return std::make_unique<Child>(
        std::vector<std::string>{kClient, "--connect", "127.0.0.1:" + std::to_string(via ? via : port),
                                 "--protocol", protocol, "--user", user, "--session", session, "--data", data, "--play",
                                 "--traffic-every", "10"},
        (dir / (name + ".out")).string());
  }
  std::map<std::string, double> Traffic(const std::string& name) const {
    return Pairs(LastLine(Read(dir / (name + ".out")), "traffic"));
  }
};

double Value(const std::map<std::string, double>& m, const std::string& key) {
  auto it = m.find(key);
  return it != m.end() ? it->second : 0;
}

void BM_MergeLatencyImpaired(benchmark::State& state) {
  const std::string protocol = state.range(0) == 0 ? "kcp" : "tcp";
  const bench_net::Impairment impairment{static_cast<double>(state.range(1)) / 100.0, static_cast<int>(state.range(2))};
  for (auto _ : state) {
    Match m("impaired-" + protocol, protocol);
    auto server = m.Server();
    if (!server) return state.SkipWithError("the match server did not listen");
    // The relay's base port: KCP datagrams on it, the TCP stream 100 above.
    const int relayBase = process_test::FreeBasePort();
    std::unique_ptr<bench_net::UdpRelay> udp;
    std::unique_ptr<bench_net::TcpRelay> tcp;
    if (protocol == "kcp")
      udp = std::make_unique<bench_net::UdpRelay>(m.port, impairment, relayBase);
    else
      tcp = std::make_unique<bench_net::TcpRelay>(m.port + 100, impairment, relayBase + 100);
    auto alice = m.Phone("alice", "u1", "ps-1");
    auto bob = m.Phone("bob", "u2", "ps-2", relayBase);
    std::this_thread::sleep_for(std::chrono::seconds(65));
    if (udp) {
      // The phone behind the relay: what the server sent it again, and what
      // it sent the server again.
      const auto resent = udp->resends();
      const auto sent = udp->datagrams();
      state.counters["resends_to_phone"] = static_cast<double>(resent[0]);
      state.counters["resends_to_server"] = static_cast<double>(resent[1]);
      state.counters["datagrams_to_phone"] = static_cast<double>(sent[0]);
      state.counters["datagrams_to_server"] = static_cast<double>(sent[1]);
    }
    const auto traffic = m.Traffic("bob");
    bob->Kill();
    alice->Kill();
    server->Signal(SIGTERM);
    server->Wait(10);
    const double seconds = Value(traffic, "traffic");
    if (seconds <= 0) return state.SkipWithError("no traffic line from the phone behind the relay");
    state.counters["total_B_per_s"] = Value(traffic, "total") / seconds;
    state.counters["merges"] = Value(traffic, "merges");
    state.counters["merge_median_ms"] = Value(traffic, "merge_median_ms");
    state.counters["merge_p99_ms"] = Value(traffic, "merge_p99_ms");
  }
}
BENCHMARK(BM_MergeLatencyImpaired)
    ->ArgsProduct({{0, 1}, {0, 1, 5, 10}, {50, 100}})
    ->ArgNames({"tcp", "loss_pct", "delay_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_FullMatch(benchmark::State& state) {
  const std::string protocol = state.range(0) == 0 ? "kcp" : "tcp";
  for (auto _ : state) {
    Match m("full-" + protocol, protocol);
    auto server = m.Server();
    if (!server) return state.SkipWithError("the match server did not listen");
    auto alice = m.Phone("alice", "u1", "ps-1");
    auto bob = m.Phone("bob", "u2", "ps-2");
    const int code = server->Wait(3600);
    alice->Wait(30);
    bob->Wait(30);
    const auto traffic = m.Traffic("bob");
    const double seconds = Value(traffic, "traffic");
    if (code != 0 || seconds <= 0) return state.SkipWithError("the match did not end with the phone's figures");
    state.counters["match_s"] = seconds;
    for (const char* kind : {"total", "State", "Rpc", "Spawn", "Despawn", "Pong"}) {
      state.counters[std::string(kind) + "_B_per_s"] = Value(traffic, kind) / seconds;
      state.counters[std::string(kind) + "_kB"] = Value(traffic, kind) / 1000;
      if (kind != std::string("total"))
        state.counters[std::string(kind) + "_per_s"] = Value(traffic, std::string(kind) + "_messages") / seconds;
    }
    state.counters["merges"] = Value(traffic, "merges");
    state.counters["merge_p99_ms"] = Value(traffic, "merge_p99_ms");
    // Where the state bytes go: each behaviour kind's members by position.
    for (const auto& [key, bytes] : traffic)
      if (key.rfind("State.", 0) == 0) state.counters[key + "_B_per_s"] = bytes / seconds;
  }
}
BENCHMARK(BM_FullMatch)->Arg(0)->Arg(1)->ArgName("tcp")->Iterations(1)->Unit(benchmark::kSecond);

// A process's proportional set size in MB (shared pages divided among the
// processes that map them), 0 when the kernel does not tell.
double Pss(int pid) {
  std::istringstream rollup(Read("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024;
  return 0;
}

// utime + stime of a process in seconds, and its peak resident memory in MB.
std::pair<double, double> Usage(int pid) {
  std::istringstream stat(Read("/proc/" + std::to_string(pid) + "/stat"));
  std::vector<std::string> fields;
  for (std::string field; stat >> field;) fields.push_back(field);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double cpu = fields.size() > 15 ? (std::stod(fields[13]) + std::stod(fields[14])) / ticks : 0;
  double peak = 0;
  std::istringstream status(Read("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
  return {cpu, peak};
}

// The CPU seconds of a process's threads (schedstat's first field, to the
// nanosecond, where /proc/PID/stat counts clock ticks).
double ThreadCpu(int pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(Read(task.path() / "schedstat"));
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

// The times a process's threads were put on a core (schedstat's third
// field): each wake-up.
double ThreadRuns(int pid) {
  double runs = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(Read(task.path() / "schedstat"));
    double ns = 0, waited = 0, slices = 0;
    if (in >> ns >> waited >> slices) runs += slices;
  }
  return runs;
}

// With MTD_BENCH_SERVER_BEFORE, every other match runs that server, and the
// thread runs are also reported for each build apart (the same load on both).
void BM_MatchesAtOnce(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const std::string before = Program("MTD_BENCH_SERVER_BEFORE", "");
  for (auto _ : state) {
    std::vector<std::unique_ptr<Match>> matches;
    std::vector<std::unique_ptr<Child>> servers, phones;
    for (int i = 0; i < k; ++i) {
      matches.push_back(std::make_unique<Match>("load-" + std::to_string(i), "kcp"));
      // Ended by its time limit, so it prints its frame figures.
      servers.push_back(
          matches.back()->Server({"--time-limit", "45"}, !before.empty() && i % 2 == 1 ? before : kServer));
      if (!servers.back()) return state.SkipWithError("a match server did not listen");
    }
    for (auto& m : matches) {
      phones.push_back(m->Phone("alice", "u1", "ps-1"));
      phones.push_back(m->Phone("bob", "u2", "ps-2"));
    }
    std::this_thread::sleep_for(std::chrono::seconds(10));  // both joined, the match running
    std::vector<double> cpuBefore;
    std::vector<double> runsBefore, threadCpuBefore;
    for (auto& s : servers) {
      cpuBefore.push_back(Usage(s->pid()).first);
      threadCpuBefore.push_back(ThreadCpu(s->pid()));
      runsBefore.push_back(ThreadRuns(s->pid()));
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = 0, peak = 0, pss = 0;
    std::array<double, 2> runs{}, cpuByBuild{};
    std::map<std::string, double> byMapping;
    for (int i = 0; i < k; ++i) {
      const auto after = Usage(servers[i]->pid());
      cpu += (after.first - cpuBefore[i]) / wall;
      cpuByBuild[static_cast<size_t>(before.empty() ? 0 : i % 2)] +=
          (ThreadCpu(servers[i]->pid()) - threadCpuBefore[i]) / wall;
      peak = std::max(peak, after.second);
      pss += Pss(servers[i]->pid());
      runs[static_cast<size_t>(before.empty() ? 0 : i % 2)] += (ThreadRuns(servers[i]->pid()) - runsBefore[i]) / wall;
      for (const auto& [kind, kb] : bench_net::PrivateByMapping(servers[i]->pid())) byMapping[kind] += kb;
    }
    double worst = 0, longest = 0, work = 0, late = 0;
    const std::regex frames("frame p99 ([0-9.]+) ms, max ([0-9.]+) ms");
    const std::regex busy("work p99 ([0-9.]+) ms, late p99 ([0-9.]+) ms");
    for (auto& s : servers) {
      s->Wait(120);
      std::smatch found;
      const std::string out = s->Output();
      if (std::regex_search(out, found, frames)) {
        worst = std::max(worst, std::stod(found[1]));
        longest = std::max(longest, std::stod(found[2]));
      }
      if (std::regex_search(out, found, busy)) {
        work = std::max(work, std::stod(found[1]));
        late = std::max(late, std::stod(found[2]));
      }
    }
    for (auto& p : phones) p->Kill();
    state.counters["cpu_per_server_pct"] = 100 * cpu / k;
    state.counters["peak_rss_per_server_mb"] = peak;
    state.counters["pss_per_server_mb"] = pss / k;
    // What the private pages hold, kB a server (bench_net::PrivateByMapping).
    for (const auto& [kind, kb] : byMapping) state.counters["kB " + kind] = kb / k;
    state.counters["worst_frame_p99_ms"] = worst;
    state.counters["longest_frame_ms"] = longest;
    // A frame's own work, and how late it started (both 0 from a server that
    // does not print them).
    state.counters["worst_work_p99_ms"] = work;
    state.counters["worst_late_p99_ms"] = late;
    state.counters["matches_per_core_by_cpu"] = cpu > 0 ? 1 / (cpu / k) : 0;
    if (before.empty()) {
      state.counters["switches_per_match_second"] = runs[0] / k;
    } else {
      state.counters["switches_per_match_second_this"] = runs[0] / (k - k / 2);
      state.counters["switches_per_match_second_before"] = runs[1] / (k / 2);
      // CPU ms of a server's threads a match-second, each build apart.
      state.counters["cpu_ms_per_match_second_this"] = 1000 * cpuByBuild[0] / (k - k / 2);
      state.counters["cpu_ms_per_match_second_before"] = 1000 * cpuByBuild[1] / (k / 2);
    }
  }
}
BENCHMARK(BM_MatchesAtOnce)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
