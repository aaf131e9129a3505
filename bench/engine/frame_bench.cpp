// Cost of one stepped frame with many behaviours and running tweens: the
// platform's own share of a frame, which must stay far below the game's.
// Every allocation of the process is counted, so `allocs` shows what a
// steady frame allocates (nothing, once warm).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/anim/animator.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/physics/physics_world.h"
#include "tests/support/counting_new.h"


namespace {

using namespace platform;
using namespace platform::engine;

class Drifter : public Behaviour {
 protected:
  void Update() override {
    Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + Vector3{0.001f, 0, 0});
  }
  void FixedUpdate() override { ++fixedSteps; }

 public:
  long fixedSteps = 0;
};

// A looping idle with an event each cycle, as the units' models have.
std::shared_ptr<const anim::AnimatorController> IdleController() {
  auto r = anim::AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Attack", "type": "trigger"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Idle",
      "states": [ {"name": "Idle", "length": 1, "loop": true, "events": [ {"time": 0.5, "name": "Step"} ]},
                  {"name": "Attack", "length": 0.5} ],
      "transitions": [ {"from": "Attack", "to": "Idle", "exitTime": 1},
                       {"from": "Idle", "to": "Attack", "conditions": [ {"parameter": "Attack", "mode": "if"} ]} ] } ] })");
  return r.ok() ? r.value() : nullptr;
}

// Behaviours (with fixed steps), tweens of both update kinds and animators,
// stepped at 30 frames a second with 0.02 s fixed steps as the match server
// runs.
void BM_SteppedFrame(benchmark::State& state) {
  const int behaviours = static_cast<int>(state.range(0));
  const int tweens = static_cast<int>(state.range(1));
  const int animators = static_cast<int>(state.range(2));
  RuntimeOptions options;
  options.randomSeed = 1;
  options.fixedDeltaTime = 0.02f;
  options.epochClock = [] { return int64_t{0}; };
  Runtime rt(options);
  Runtime::Scope scope(rt);
  for (int i = 0; i < behaviours; ++i) GameObject::Create("mover")->AddComponent<Drifter>();
  for (int i = 0; i < tweens; ++i) {
    Transform& t = GameObject::Create("tweened")->transform();
    auto tween = TweenLocalMove(t, {1, 2, 3}, 2.0f);
    tween.SetLoops(-1, tween::LoopType::Yoyo);
    if (i % 2) tween.SetUpdate(tween::UpdateKind::Fixed);
  }
  auto controller = IdleController();
  long events = 0;
  for (int i = 0; i < animators; ++i) {
    auto* a = GameObject::Create("model")->AddComponent<anim::Animator>(controller);
    a->AddEventListener("Step", [&events](const anim::AnimationEvent&) { ++events; });
  }
  // Start everything and let the lists settle before measuring.
  for (int i = 0; i < 3; ++i) rt.Step(1.0f / 30);
  const long long allocationsBefore = gAllocations.load();
  for (auto _ : state) rt.Step(1.0f / 30);
  const long long allocations = gAllocations.load() - allocationsBefore;
  const double items = static_cast<double>(behaviours + tweens + animators);
  state.counters["items"] = items;
  state.counters["per_item"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(events);
}

BENCHMARK(BM_SteppedFrame)
    ->ArgNames({"behaviours", "tweens", "animators"})
    ->Args({10'000, 10'000, 0})
    ->Args({10'000, 0, 0})
    ->Args({0, 10'000, 0})
    ->Args({0, 0, 10'000})
    ->Args({1'000, 1'000, 1'000})
    ->Unit(benchmark::kMicrosecond);

// Walks along x, turning at the ends, as enemies on their path do.
class Walker : public Behaviour {
 public:
  float speed = 1;

 protected:
  void FixedUpdate() override {
    Transform& t = transform();
    Vector3 p = t.localPosition();
    if ((p.x > 20 && speed > 0) || (p.x < -20 && speed < 0)) speed = -speed;
    t.SetLocalPosition(p + Vector3{speed * 0.02f, 0, 0});
  }
};

class Counter : public Behaviour, public physics::ITriggerListener {
 public:
  long events = 0;
  void OnTriggerEnter(physics::Collider&) override { ++events; }
  void OnTriggerStay(physics::Collider&) override { ++events; }
};

// The trigger step of a board: still bodies (the units' own) and walking
// triggers that overtake each other, so the sweep's order changes from step
// to step; one frame of 30 a second, with its fixed steps.
void BM_TriggerStep(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  const int triggers = static_cast<int>(state.range(1));
  RuntimeOptions options;
  options.randomSeed = 1;
  options.fixedDeltaTime = 0.02f;
  options.epochClock = [] { return int64_t{0}; };
  Runtime rt(options);
  Runtime::Scope scope(rt);
  for (int i = 0; i < bodies; ++i) {
    GameObject* go = GameObject::Create("body");
    go->transform().SetPosition({static_cast<float>(i % 15) * 3 - 21, 0, static_cast<float>(i / 15) * 2});
    go->AddComponent<physics::SphereCollider>()->SetRadius(0.5f);
  }
  long events = 0;
  std::vector<Counter*> counters;
  for (int i = 0; i < triggers; ++i) {
    GameObject* go = GameObject::Create("walker");
    go->transform().SetPosition({static_cast<float>((i * 7) % 40) - 20, 0, static_cast<float>(i % 4)});
    auto* c = go->AddComponent<physics::SphereCollider>();
    c->SetRadius(1.5f);
    c->SetTrigger(true);
    go->AddComponent<Walker>()->speed = 0.5f + static_cast<float>(i % 5);
    counters.push_back(go->AddComponent<Counter>());
  }
  for (int i = 0; i < 3; ++i) rt.Step(1.0f / 30);
  const long long allocationsBefore = gAllocations.load();
  for (auto _ : state) rt.Step(1.0f / 30);
  const long long allocations = gAllocations.load() - allocationsBefore;
  for (Counter* c : counters) events += c->events;
  state.counters["colliders"] = bodies + triggers;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(events);
}

BENCHMARK(BM_TriggerStep)
    ->ArgNames({"bodies", "triggers"})
    ->Args({30, 8})
    ->Args({300, 80})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
