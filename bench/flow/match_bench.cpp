// A whole scripted PvP match on the real boards, enemies and attack loops in
// the loopback harness (server and two clients, stepped time), from the
// battle data to its result. Reports simulated match seconds per wall second
// and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include "tests/support/flow/real_match.h"
#include "tests/support/source_files.h"

namespace {

void BM_ScriptedPvPMatch(benchmark::State& state) {
  double simulated = 0;
  int32_t seed = 1000;
  for (auto _ : state) {
    flow_test::RealMatch m;
    m.Start(seed++, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
    battle::flow::BaseGameManager* s = m.ServerManager();
    const double start = m.h.server().time().time();
    for (int second = 0; second < 3600 && !s->finished(); ++second) {
      m.h.StepFor(1.0);
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
    }
    simulated += m.h.server().time().time() - start;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["sim_s_per_match"] = simulated / static_cast<double>(state.iterations());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ScriptedPvPMatch)->Unit(benchmark::kMillisecond);

}  // namespace
