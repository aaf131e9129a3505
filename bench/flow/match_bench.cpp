// A whole scripted PvP match on the real boards, enemies and attack loops in
// the loopback harness (server and two clients, stepped time), from the
// battle data to its result. Reports simulated match seconds per wall second
// and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/flow/match_quest_counters.h"
#include "tests/support/flow/real_match.h"
#include "tests/support/source_files.h"

namespace {

// The server's quest counters as the match scene sets them up; `factions`
// off leaves out only the per-faction summon and merge counts.
class BenchQuestCounters final : public battle::flow::MatchQuestCounters {
 public:
  explicit BenchQuestCounters(bool factions) : factions_(factions) {
    const auto& lobby = flow_test::ProjectContent().lobby;
    std::vector<std::string> ids;
    for (const auto& unit : lobby.UnitData())
      if (unit && !unit->faction_id.empty() && std::find(ids.begin(), ids.end(), unit->faction_id) == ids.end())
        ids.push_back(unit->faction_id);
    SetFactions(std::move(ids), [&lobby](int kind) {
      const auto* unit = lobby.Unit(kind);
      return unit ? unit->faction_id : std::string();
    });
  }
  void UpdateFactionSummonCounts(int p, int unitIndex) override {
    if (factions_) MatchQuestCounters::UpdateFactionSummonCounts(p, unitIndex);
  }
  void UpdateFactionMergeCounts(int p, int unitIndex) override {
    if (factions_) MatchQuestCounters::UpdateFactionMergeCounts(p, unitIndex);
  }

 private:
  bool factions_;
};

// Argument: 0 without quest counters, 1 with them but without the faction
// counts, 2 with the faction counts (as the match server runs).
void BM_ScriptedPvPMatch(benchmark::State& state) {
  double simulated = 0;
  int32_t seed = 1000;
  for (auto _ : state) {
    BenchQuestCounters counters(state.range(0) == 2);  // outlives the match
    flow_test::RealMatch m;
    m.Start(seed++, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
    battle::flow::BaseGameManager* s = m.ServerManager();
    if (state.range(0) > 0) s->SetQuestCounters(&counters);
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
BENCHMARK(BM_ScriptedPvPMatch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
