// Cost of one stepped frame with many behaviours and running tweens: the
// platform's own share of a frame, which must stay far below the game's.
#include <benchmark/benchmark.h>

#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"

namespace {

using namespace platform;
using namespace platform::engine;

class Drifter : public Behaviour {
 protected:
  void Update() override {
    Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + Vector3{0.001f, 0, 0});
  }
};

void BM_SteppedFrame(benchmark::State& state) {
  const int behaviours = static_cast<int>(state.range(0));
  const int tweens = static_cast<int>(state.range(1));
  RuntimeOptions options;
  options.randomSeed = 1;
  options.epochClock = [] { return int64_t{0}; };
  Runtime rt(options);
  Runtime::Scope scope(rt);
  for (int i = 0; i < behaviours; ++i) GameObject::Create("mover")->AddComponent<Drifter>();
  for (int i = 0; i < tweens; ++i) {
    Transform& t = GameObject::Create("tweened")->transform();
    TweenLocalMove(t, {1, 2, 3}, 2.0f).SetLoops(-1, tween::LoopType::Yoyo);
  }
  rt.Step(1.0f / 60);  // Start everything before measuring
  for (auto _ : state) rt.Step(1.0f / 60);
  const double items = static_cast<double>(behaviours + tweens);
  state.counters["items"] = items;
  state.counters["per_item"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

BENCHMARK(BM_SteppedFrame)->Args({10'000, 10'000})->Args({10'000, 0})->Args({0, 10'000})->Unit(benchmark::kMicrosecond);

}  // namespace
