// Cost of one match-server frame with 60 live enemies on each side: every
// enemy walks its path (fixed-step tween), takes a poison and a cactivist
// tick each frame and is slowed, and the target lists (five per side) are
// re-sorted by path progress. The sort alone is measured apart.
#include <benchmark/benchmark.h>

#include "tests/support/enemies/recording_match.h"

namespace {

using battle::enemies::Enemy;
using battle::enemies::testing::BattleWorld;

constexpr int kPerSide = 60;

struct Field {
  BattleWorld world{2 * kPerSide + 4};

  Field() {
    auto& sp = *world.spawner;
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < kPerSide; ++i) {
        // Spread along the path in a scrambled order so each sort has work.
        const float start = static_cast<float>((i * 37) % kPerSide) / kPerSide * 0.9f;
        Enemy* e = world.pooler->SpawnEnemy(
            "Monster", side == 0 ? sp.userPath[0] : sp.opponentPath[0], 1, side, start, false, 1000000000,
            side == 0 ? sp.userPath : sp.opponentPath, side == 0 ? sp.userRotationRightPath : sp.OpponentRotationRightPath,
            side == 0 ? sp.userRotationDownPath : sp.OpponentRotationDownPath, true, 1, 0, false, false);
        e->pathDuration = 1e7f;  // the walk lasts for the whole run
        e->SetEnemyIsActive(true);
        world.targets->SubscribeEnemy(*e);
        e->PoisonEffect(1, side, false, -1, "cobra", 0.01f, 0, 0);
        e->CactivistEffect(1, side, false, -1, "cactivist", 0.01f, 0, 0);
        e->SlowEffect(10, 5);
      }
    }
    world.targets->Interval = 0;  // the benchmark sorts every frame itself
  }
};

void BM_FrameWith60EnemiesPerSide(benchmark::State& state) {
  Field f;
  for (auto _ : state) {
    f.world.runtime.Step(0.02f);
    f.world.targets->SortLists();
  }
  state.counters["enemies"] = f.world.targets->EnemyNumber(0) + f.world.targets->EnemyNumber(1);
}
BENCHMARK(BM_FrameWith60EnemiesPerSide)->Unit(benchmark::kMicrosecond);

void BM_TargetListSort(benchmark::State& state) {
  Field f;
  for (auto _ : state) f.world.targets->SortLists();
}
BENCHMARK(BM_TargetListSort)->Unit(benchmark::kMicrosecond);

}  // namespace
