// Match server processes on one machine, as real processes on loopback:
//
// - BM_BotMatchesAtOnce/K/build: K hosted match servers, each playing a bot
//   match at 30 frames a second against an idle client, for 20 s; reports
//   each server's CPU share and its CPU (all its threads, user and kernel)
//   and the times its threads ran (each wake-up) per match second, its
//   resident memory, the largest peak (VmHWM) and
//   each one's proportional share (PSS), and the worst 99th-percentile frame
//   interval (a frame over 33 ms means the machine is full). build 0 is this
//   build's server; build 1 the one MTD_BENCH_SERVER_BEFORE names (skipped
//   without it), run in turn with it at each K; build 2 runs both at once,
//   every other server, and reports each build's CPU and wake-ups apart
//   (the same load on both, which a shared machine's turns do not give).
// - BM_WarmAllocation: POST /allocations to the supervisor with a whole warm
//   pool of two (the answer, and until the server's session is ready);
//   MTD_BENCH_SUPERVISOR runs another build of the supervisor.
// - BM_ColdStart: a match server from its start until it reports ready.
//
// MTD_BENCH_SERVER runs another build of the match server (to compare two
// builds in one run; BM_BotMatchesAtOnce also takes MTD_BENCH_SERVER_BEFORE
// beside it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/net/match_programs.h"
#include "platform/net/free_ports.h"
#include "backend/local/local_backend.h"
#include "tests/network/match/process_support.h"
#include "tests/support/host/sidecar_stand_in.h"
#include "tests/support/source_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using process_test::Child;

const char* kUserData = R"({"username": "bench", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
  "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0, "segment": 0,
  "deck": {"hero": {"id": "hero_freezer", "level": 1},
           "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                     {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                     {"id": "unit_ice", "level": 1}]}})";

int FreeBasePort(std::vector<int>& taken) {
  static std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> base(20000, 60000);
  for (int attempt = 0; attempt < 500; ++attempt) {
    const int p = base(pick);
    bool clash = false;
    for (int t : taken) clash = clash || std::abs(t - p) < 300;
    if (!clash && platform::net::MultiplexPortsFree(p)) {
      taken.push_back(p);
      return p;
    }
  }
  return 20000;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A process's resident memory in MB.
double Resident(int pid) {
  double rss = 0;
  std::istringstream status(Read("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
  return rss;
}

// The CPU time of all of a process's threads, user and kernel, in seconds,
// to the nanosecond (schedstat): the tick counts of /proc/PID/stat are too
// coarse for a server that runs a few milliseconds a second.
// With it, the times its threads were switched out (schedstat's third
// field): each sleep and wake of a thread, the part of the cost that a
// loaded machine's timings hide.
std::pair<double, double> ThreadCpu(int pid) {
  double total = 0, switches = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::istringstream in(Read(task.path() / "schedstat"));
    double ns = 0, waited = 0, slices = 0;
    if (in >> ns >> waited >> slices) {
      total += ns / 1e9;
      switches += slices;
    }
  }
  return {total, switches};
}

// A process's peak resident memory (VmHWM) and its proportional set size
// (shared pages divided among the processes that map them), in MB.
std::pair<double, double> PeakAndPss(int pid) {
  double peak = 0, pss = 0;
  std::istringstream status(Read("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
  std::istringstream rollup(Read("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) pss = std::stod(line.substr(4)) / 1024;
  return {peak, pss};
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

struct Backend {
  std::filesystem::path dir;
  std::unique_ptr<backend::local::LocalBackend> backend;
  explicit Backend(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("mtd-host-bench-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    backend::local::LocalBackendOptions o;
    o.databasePath = (dir / "db.sqlite").string();
    o.phoneKeys = {"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
    o.serverKeys = {"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};
    backend = std::make_unique<backend::local::LocalBackend>(o);
    backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  }
  ~Backend() {
    backend.reset();
    std::filesystem::remove_all(dir);
  }
  std::vector<std::string> ServerArgs(int port,
                                      const std::string& program = bench_net::Program("MTD_BENCH_SERVER",
                                                                                      MTD_SERVER_PATH)) const {
    std::vector<std::string> args{program, "-port", std::to_string(port), "--backend",
                                  backend->base(), "--cache", dir.string(),
                                  "--data", test_support::SourcePath("data"), "--log", ""};
    if (program != bench_net::Program("MTD_BENCH_SERVER_BEFORE", ""))
      for (auto& a : bench_net::ServerArgs()) args.push_back(a);
    return args;
  }
};

void BM_BotMatchesAtOnce(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const std::string current = bench_net::Program("MTD_BENCH_SERVER", MTD_SERVER_PATH);
  const std::string before = bench_net::Program("MTD_BENCH_SERVER_BEFORE", "");
  // build 2: both builds at once, every other server, under the same load.
  const bool mixed = state.range(1) == 2;
  if (state.range(1) != 0 && before.empty()) return state.SkipWithError("MTD_BENCH_SERVER_BEFORE names no server");
  auto programOf = [&](int i) { return state.range(1) == 1 || (mixed && i % 2 == 1) ? before : current; };
  Backend b("load");
  for (auto _ : state) {
    std::vector<int> ports;
    std::vector<std::unique_ptr<test_support::SidecarStandIn>> sidecars;
    std::vector<std::unique_ptr<Child>> servers, clients;
    for (int i = 0; i < k; ++i) {
      const std::string user = "u" + std::to_string(i);
      b.backend->SetUserMatchData(user, kUserData);
      sidecars.push_back(std::make_unique<test_support::SidecarStandIn>());
      const int port = FreeBasePort(ports);
      setenv("HOST_SDK_HTTP_PORT", std::to_string(sidecars.back()->port()).c_str(), 1);
      servers.push_back(
          std::make_unique<Child>(b.ServerArgs(port, programOf(i)), (b.dir / ("server" + std::to_string(i))).string()));
    }
    for (int i = 0; i < k; ++i) {
      const std::string user = "u" + std::to_string(i);
      while (sidecars[i]->Count("/ready") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sidecars[i]->Allocate("gs-" + user,
                            R"({"teams": [{"name": "a", "players": [{"playerId": ")" + user + R"(", "attributes": {}}]}]})",
                            "{}", R"([{"player_session_id": "ps-)" + user + R"(", "player_id": ")" + user +
                                      R"(", "status": "RESERVED"}])");
    }
    for (int i = 0; i < k; ++i) {
      const std::string user = "u" + std::to_string(i);
      process_test::WaitForText((b.dir / ("server" + std::to_string(i))).string(), "start ready!", 30);
      // A bot match takes its match data once the bot's name has come; a
      // join before that is refused, and the server would play on with no
      // client.
      process_test::WaitForText((b.dir / ("server" + std::to_string(i))).string(), "opponent_name", 30);
      clients.push_back(std::make_unique<Child>(
          std::vector<std::string>{MTD_CLIENT_PATH, "--connect", "127.0.0.1:" + std::to_string(ports[i]), "--protocol",
                                   "kcp", "--user", user, "--session", "ps-" + user, "--data",
                                   test_support::SourcePath("data")},
          (b.dir / ("client" + std::to_string(i))).string()));
    }
    for (int i = 0; i < k; ++i)
      process_test::WaitForText((b.dir / ("server" + std::to_string(i))).string(), "match started", 30);
    std::vector<std::pair<double, double>> cpuBefore;
    for (auto& s : servers) cpuBefore.push_back(ThreadCpu(s->pid()));
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(20));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = 0, switches = 0, rss = 0, peak = 0, pss = 0;
    std::map<std::string, double> byMapping;
    // Mixed: [0] this build's servers, [1] the build before's.
    std::array<double, 2> groupCpu{}, groupSwitches{};
    for (int i = 0; i < k; ++i) {
      const auto after = ThreadCpu(servers[i]->pid());
      cpu += (after.first - cpuBefore[i].first) / wall;
      switches += (after.second - cpuBefore[i].second) / wall;
      groupCpu[static_cast<size_t>(i % 2)] += (after.first - cpuBefore[i].first) / wall;
      groupSwitches[static_cast<size_t>(i % 2)] += (after.second - cpuBefore[i].second) / wall;
      rss += Resident(servers[i]->pid());
      const auto [hwm, share] = PeakAndPss(servers[i]->pid());
      peak = std::max(peak, hwm);
      pss += share;
      for (const auto& [kind, kb] : bench_net::PrivateByMapping(servers[i]->pid())) byMapping[kind] += kb;
    }
    for (auto& s : servers) s->Signal(SIGTERM);
    double worst = 0;
    std::regex p99("frame p99 ([0-9.]+) ms");
    for (int i = 0; i < k; ++i) {
      servers[i]->Wait(30);
      std::smatch m;
      const std::string out = servers[i]->Output();
      if (std::regex_search(out, m, p99)) worst = std::max(worst, std::stod(m[1]));
    }
    state.counters["cpu_per_server_pct"] = 100 * cpu / k;
    state.counters["rss_per_server_mb"] = rss / k;
    state.counters["peak_rss_per_server_mb"] = peak;
    state.counters["pss_per_server_mb"] = pss / k;
    // What the private pages hold, kB a server (bench_net::PrivateByMapping).
    for (const auto& [kind, kb] : byMapping) state.counters["kB " + kind] = kb / k;
    state.counters["worst_frame_p99_ms"] = worst;
    state.counters["servers_per_8_cores_by_cpu"] = cpu > 0 ? 8 / (cpu / k) : 0;
    state.counters["cpu_ms_per_match_second"] = 1000 * cpu / k;
    state.counters["switches_per_match_second"] = switches / k;
    state.counters["matches_per_core_by_cpu"] = cpu > 0 ? k / cpu : 0;
    if (mixed) {
      const double half = k / 2.0;
      state.counters["cpu_ms_per_match_second_this"] = 1000 * groupCpu[0] / half;
      state.counters["cpu_ms_per_match_second_before"] = 1000 * groupCpu[1] / half;
      state.counters["switches_per_match_second_this"] = groupSwitches[0] / half;
      state.counters["switches_per_match_second_before"] = groupSwitches[1] / half;
    }
  }
}
// Each K with this build, then with the one before: the two alternate.
BENCHMARK(BM_BotMatchesAtOnce)
    ->ArgNames({"k", "build"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int k : {4, 8, 16, 32})
        for (int build : {0, 1, 2}) b->Args({k, build});
    })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_WarmAllocation(benchmark::State& state) {
  Backend b("warm");
  for (const char* u : {"u1", "u2"}) b.backend->SetUserMatchData(u, kUserData);
  std::vector<int> taken;
  const int control = FreeBasePort(taken);
  const int base = FreeBasePort(taken);
  auto server = b.ServerArgs(0);
  // The supervisor starts the program the bench was given (MTD_BENCH_SERVER).
  std::vector<std::string> args{bench_net::Program("MTD_BENCH_SUPERVISOR", MTD_SUPERVISOR_PATH), "--warm", "2", "--max", "16", "--control-port",
                                std::to_string(control), "--base-port", std::to_string(base), "--logs", b.dir.string(),
                                "--server", server[0], "--"};
  args.insert(args.end(), server.begin() + 3, server.end());
  Child supervisor(args, (b.dir / "supervisor.out").string());
  process_test::WaitForText((b.dir / "supervisor.out").string(), "supervisor listening", 30);
  httplib::Client c("127.0.0.1", control);
  // The pool is whole again: both warm processes ready, none starting (the
  // last allocation's replacement has finished its own preparation, which
  // would otherwise share the backend and the cores with this one).
  auto ready = [&] {
    for (int i = 0; i < 3000; ++i) {
      auto r = c.Get("/processes");
      if (r && r->status == 200) {
        int readyCount = 0, starting = 0;
        for (const auto& p : nlohmann::json::parse(r->body)) {
          readyCount += p.value("state", "") == "Ready";
          starting += p.value("state", "") == "Starting";
        }
        if (readyCount >= 2 && starting == 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  std::vector<double> answer, sessionReady;
  const nlohmann::json request{
      {"matchmaker_data", R"({"teams": [{"name": "a", "players": [{"playerId": "u1"}]}, {"name": "b", "players": [{"playerId": "u2"}]}]})"},
      {"players", {"u1", "u2"}}};
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      if (!ready()) break;
      const auto t0 = Clock::now();
      auto r = c.Post("/allocations", request.dump(), "application/json");
      const auto t1 = Clock::now();
      if (!r || r->status != 200) continue;
      answer.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      const int port = nlohmann::json::parse(r->body)["port"];
      process_test::WaitForText((b.dir / ("server-" + std::to_string(port) + ".out")).string(), "start ready!", 30);
      sessionReady.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
  supervisor.Signal(SIGTERM);
  supervisor.Wait(60);
  state.counters["answer_median_ms"] = Percentile(answer, 0.5);
  state.counters["answer_p99_ms"] = Percentile(answer, 0.99);
  state.counters["session_ready_median_ms"] = Percentile(sessionReady, 0.5);
  state.counters["session_ready_p99_ms"] = Percentile(sessionReady, 0.99);
}
BENCHMARK(BM_WarmAllocation)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ColdStart(benchmark::State& state) {
  Backend b("cold");
  std::vector<double> starts;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      test_support::SidecarStandIn sidecar;
      std::vector<int> taken;
      const int port = FreeBasePort(taken);
      setenv("HOST_SDK_HTTP_PORT", std::to_string(sidecar.port()).c_str(), 1);
      const auto t0 = Clock::now();
      Child server(b.ServerArgs(port), (b.dir / "cold.out").string());
      while (sidecar.Count("/ready") == 0 && Clock::now() - t0 < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      starts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      server.Kill();
    }
  }
  state.counters["ready_median_ms"] = Percentile(starts, 0.5);
  state.counters["ready_p99_ms"] = Percentile(starts, 0.99);
}
BENCHMARK(BM_ColdStart)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
