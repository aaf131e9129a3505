// Two phones' matchmaking clients from their start messages to both
// completions, through the matchmaking stand-in (acceptance required) and a
// supervisor with a warm pool of real match servers, over loopback. Each
// sample waits for the pool to be warm again. Reports the median and the
// 99th percentile, and the supervisor's own allocation answer beside them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backend/local/local_backend.h"
#include "tests/network/match/process_support.h"
#include "tests/network/matchmaking/matchmaking_world.h"
#include "tests/support/backend/match_data_fixture.h"
#include "tests/support/source_files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mm_test;

// Takes a copy, so sorting leaves the caller's samples in order. The index q * n is cut to a whole
// number and held to the last element: with 30 samples, 0.5 gives index 15 (the 16th smallest) and
// 0.99 gives 29.7, so 29, the largest. No samples give 0.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void BM_TwoSearchesToCompletion(benchmark::State& state) {
  // The process id keeps runs at the same time apart. The folder holds the database, the cache and
  // the logs, and is removed at the end.
  const auto dir = std::filesystem::temp_directory_path() / ("mtd-mm-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  backend::local::LocalBackendOptions o;
  o.databasePath = (dir / "db.sqlite").string();
  o.phoneKeys = {"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
  o.serverKeys = {"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};
  auto backend = std::make_unique<backend::local::LocalBackend>(o);
  backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  const int control = process_test::FreeBasePort();
  const int base = process_test::FreeBasePort();
  process_test::Child supervisor(
      {MTD_SUPERVISOR_PATH, "--warm", "2", "--max", "64", "--control-port", std::to_string(control), "--base-port",
       std::to_string(base), "--logs", dir.string(), "--", "--backend", backend->base(), "--cache", dir.string(),
       "--data", test_support::SourcePath("data"), "--log", ""},
      (dir / "supervisor.out").string());
  // The control port is not asked anything until the supervisor has printed this line.
  process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30);
  httplib::Client control_client("127.0.0.1", control);
  // Polls up to 3000 times with 10 ms between, so at least 30 s before it gives up. A failed
  // request counts as no ready process and is tried again.
  auto warm = [&] {
    for (int i = 0; i < 3000; ++i) {
      auto r = control_client.Get("/processes");
      int ready = 0;
      if (r && r->status == 200)
        for (const auto& p : nlohmann::json::parse(r->body)) ready += p.value("state", "") == "Ready";
      if (ready >= 2) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  std::vector<double> searches, answers;
  MatchmakingStandInOptions options;
  options.botWaitSeconds = 600;
  const std::string allocator = "http://127.0.0.1:" + std::to_string(control);
  // Captures answers and allocator by reference; both are declared before world, so they outlive
  // it. The time is recorded before the status check, so failed allocations count in the median
  // too. Each call uses a new client, so its connection is part of the time.
  options.allocate = [&](const json& request) -> std::optional<json> {
    httplib::Client c(allocator);
    const auto t0 = Clock::now();
    auto r = c.Post("/allocations", request.dump(), "application/json");
    answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (!r || r->status != 200) return std::nullopt;
    return json::parse(r->body);
  };
  World world(options);
  for (auto _ : state) {
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
      // A pool that does not get warm ends the remaining samples, which shows as a lower completed
      // count.
      if (!warm()) break;
      // The match server takes its players' data before it answers the allocation.
      for (const std::string& user : {"a" + std::to_string(i), "b" + std::to_string(i)})
        backend->SetUserMatchData(user, test_support::PlayerMatchDataJson(user));
      // New user names for each sample (a0 and b0, then a1 and b1), so no search starts with a
      // player from an earlier one.
      Phone a("a" + std::to_string(i), world.standIn().Endpoint());
      Phone b("b" + std::to_string(i), world.standIn().Endpoint());
      // Started after both phones are built, so their setup is not counted.
      const auto t0 = Clock::now();
      a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
      b.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
      while (!(Completed(a) && Completed(b)) && Clock::now() - t0 < std::chrono::seconds(30)) {
        a.runtime.Step(0.02f);
        b.runtime.Step(0.02f);
        world.now += 0.02;
        world.standIn().Tick(world.now);
        std::this_thread::yield();
      }
      // A search that ran out of time adds no sample, so the percentiles cover finished searches
      // alone; read them beside completed.
      if (Completed(a) && Completed(b)) searches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
  // The supervisor is stopped before the backend and the folder go, since its servers were given
  // both.
  supervisor.Signal(SIGTERM);
  supervisor.Wait(60);
  state.counters["searches_median_ms"] = Percentile(searches, 0.5);
  state.counters["searches_p99_ms"] = Percentile(searches, 0.99);
  state.counters["allocation_answer_median_ms"] = Percentile(answers, 0.5);
  state.counters["completed"] = static_cast<double>(searches.size());
  backend.reset();
  std::filesystem::remove_all(dir);
}
// One iteration runs all 30 samples, so the benchmark's own time also includes the waits for a
// warm pool; the counters hold the figures for each search.
BENCHMARK(BM_TwoSearchesToCompletion)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
