// Cost of one runner pass over many running tweens (the engine frame runs
// 10,000 of them; the goal is about 100 ns a tween).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/tween/runner.h"

namespace {

using platform::Vector3;
using namespace platform::tween;

void FloatTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TweenRunner runner;
  // Sized once before the loop below: each tween keeps a raw pointer into this buffer, so growing
  // the vector later would leave them dangling.
  std::vector<float> values(n);
  for (int i = 0; i < n; ++i) {
    float* v = &values[i];
    // Durations run from 1 to 7 seconds (i = 6 gives 7, i = 7 gives 1 again), so the tweens don't
    // all reach their ends in the same pass.
    runner.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 10.0f, 1.0f + i % 7)
        .SetEase(Ease::OutQuad)
        .SetLoops(-1, LoopType::Yoyo);
  }
  for (auto _ : state) {
    runner.Update(UpdateKind::Frame, 0.016f, 0.016f);
    benchmark::DoNotOptimize(values.data());
  }
  // Counts tweens, not passes: 100 passes over 10,000 tweens are 1,000,000 items, which makes the
  // rate comparable with the goal per tween.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(FloatTweens)->Arg(10000);

void Vector3TweensWithOnUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TweenRunner runner;
  std::vector<Vector3> values(n);
  int updates = 0;
  for (int i = 0; i < n; ++i) {
    Vector3* v = &values[i];
    runner.To<Vector3>([v] { return *v; }, [v](Vector3 x) { *v = x; }, Vector3{1, 2, 3}, 2.0f)
        .SetEase(Ease::InOutCubic)
        .SetLoops(-1)
        .OnUpdate([&updates] { ++updates; });
  }
  for (auto _ : state) {
    runner.Update(UpdateKind::Frame, 0.016f, 0.016f);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Vector3TweensWithOnUpdate)->Arg(10000);

// Two-step sequences: each pass drives the sequence and its children.
void Sequences(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TweenRunner runner;
  // Two neighbouring floats for each sequence: i = 3 drives slots 6 and 7.
  std::vector<float> values(n * 2);
  for (int i = 0; i < n; ++i) {
    float* a = &values[2 * i];
    float* b = a + 1;
    Sequence s = runner.NewSequence();
    s.Append(runner.To<float>([a] { return *a; }, [a](float x) { *a = x; }, 1.0f, 1.0f))
        .Join(runner.To<float>([b] { return *b; }, [b](float x) { *b = x; }, 1.0f, 0.5f))
        .AppendInterval(0.5f)
        .SetLoops(-1);
  }
  for (auto _ : state) {
    runner.Update(UpdateKind::Frame, 0.016f, 0.016f);
    benchmark::DoNotOptimize(values.data());
  }
  // An item here is a whole sequence, so its cost includes both child tweens and the interval.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Sequences)->Arg(10000);

// Making and finishing short tweens every frame (pooled effects).
void ChurnOfDelayedCalls(benchmark::State& state) {
  TweenRunner runner;
  int calls = 0;
  for (auto _ : state) {
    // Creation sits inside the timed loop, unlike in the benchmarks above. The zero delay makes
    // the calls due by the update that follows.
    for (int i = 0; i < 100; ++i) runner.DelayedCall(0.0f, [&calls] { ++calls; });
    runner.Update(UpdateKind::Frame, 0.016f, 0.016f);
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(ChurnOfDelayedCalls);

}  // namespace
