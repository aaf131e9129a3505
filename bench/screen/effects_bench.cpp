// The battle screen's frame with the effect layer busy: the full match of
// the screen frame benchmark (both boards filled, 60 enemies walking), and
// each frame the effect layer plays a number of effects (the argument; 0
// for none) from a rotating list of spawn-front tags at the units' places,
// so it keeps that many times their life of composed and own looks live. Counters: live
// effects, draw batches and process CPU per frame, and the heap allocations
// per frame. BM_EffectLayerSync times the layer's own per-frame read of
// both boards and counts its allocations (the goal: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/effect_layer.h"
#include "battle/screen/effect_triggers.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/render/renderer.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace {
// Raised by every thread that allocates, so a difference of two readings covers the whole process,
// not just the benchmark's thread. Relaxed order is enough for a plain count.
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global allocation function for the whole program. The default array and nothrow
// forms end up here too, while over-aligned allocations and direct malloc calls are not counted. A
// size of 0 asks for one byte, because malloc(0) may return null and would then look like a
// failure.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both deletes must use free, to match the malloc above; the sized form is replaced as well
// because the compiler may call either.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace engine = platform::engine;
namespace render = platform::render;
using battle::enemies::EffectTaker;
using battle::enemies::EffectTakers;
using battle::screen::BattleSession;

constexpr float kFrame = 1.0f / 60.0f;

// A full match with both boards filled and the paths holding enemies.
struct BusyMatch {
  // Members are destroyed in reverse order, so the runtime is declared first to outlive the
  // renderer, the scope and the session, which are all built on it.
  engine::Runtime rt;
  bool window = false;
  std::unique_ptr<render::Renderer> renderer;
  std::unique_ptr<engine::Runtime::Scope> scope;
  std::unique_ptr<BattleSession> session;

  // Brings the match to its busy state by running real frames. On false the run is already marked
  // as skipped and there is no session, so the caller must return without calling Frame.
  bool Start(benchmark::State& state) {
    auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
    if (!content.ok()) {
      state.SkipWithError("no game data");
      return false;
    }
    renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
    scope = std::make_unique<engine::Runtime::Scope>(rt);
    battle::screen::LocalMatchOptions options;
    options.seed = 11;
    options.trophy = 3000;
    (void)battle::screen::BattleVisuals::Load(rt, test_support::SourcePath("data"));
    session = std::make_unique<BattleSession>(rt, content.value(), options);
    // Waits up to 600 frames, 10 s of game time, for the server's manager to exist and report that
    // it is playing.
    for (int i = 0; i < 600 && !(session->match().serverManager() && session->match().serverManager()->IsPlaying.Get());
         ++i)
      Frame();
    // Up to a minute of game time. Every tenth frame player 0 gets mana and a summon, until the
    // two boards hold 30 units together and the paths 60 enemies.
    for (int i = 0; i < 3600 && (Units() < 30 || Enemies() < 60); ++i) {
      if (auto* m = session->match().serverManager(); m && i % 10 == 0) {
        m->UpdateMana(100, 0);
        m->BotSummon(0);
      }
      Frame();
    }
    // Makes up missing enemies, one every third frame, alternating between the two sides. The last
    // argument spreads them from 0.05 to 0.32: at i = 9 the side is 1 and the value 0.05 + 0.3 * 4
    // / 10 = 0.17.
    for (int i = 0; i < 600 && Enemies() < 60; ++i) {
      if (auto* spawner = session->match().serverScene().spawner(); spawner && i % 3 == 0) {
        // The spawn belongs to the server's runtime; this scope ends with the block, before Frame
        // steps the client.
        engine::Runtime::Scope server(session->match().serverRuntime());
        spawner->SpawnMob(i % 2, false, false, 0.05f + 0.3f * static_cast<float>((i / 2) % 10) / 10.0f);
      }
      Frame();
    }
    return true;
  }
  // Advances the match by a fixed 1/60 s however long the drawing takes, so a slow machine plays
  // as much game per frame as a fast one.
  void Frame() {
    session->Frame(kFrame);
    rt.Step(kFrame);
    renderer->Render();
  }
  // Counts on the client's scene, which is what gets drawn. Without targets it gives 0, so the
  // set-up loops keep going.
  int Enemies() {
    auto* targets = session->match().clientScene().targets();
    return targets ? targets->EnemyCount(0) + targets->EnemyCount(1) : 0;
  }
  int Units() {
    return static_cast<int>(session->match().clientScene().unitManager(0).board().ActiveUnits().size() +
                            session->match().clientScene().unitManager(1).board().ActiveUnits().size());
  }
  // Ends the session explicitly while the scope, renderer and runtime still exist.
  ~BusyMatch() { session.reset(); }
};

// CPU time of all the process's threads, so it can grow faster than wall time; 2 s and 500000000
// ns give 2500 ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_BattleScreenFrameWithEffects(benchmark::State& state) {
  BusyMatch m;
  if (!m.Start(state)) return;
  // The spawn lambda wraps at 8, which must stay equal to the number of entries here.
  static const EffectTaker* kTags[] = {&EffectTakers::FreezeIce,  &EffectTakers::Skull,
                                       &EffectTakers::PaladinBlast, &EffectTakers::Snowball,
                                       &EffectTakers::StunnedCirclingStars, &EffectTakers::BoneBreaker,
                                       &EffectTakers::Clock,      &EffectTakers::MagicianSparkle};
  const int perFrame = static_cast<int>(state.range(0));
  auto& client = m.session->match().clientScene();
  battle::screen::EffectLayer& layer = m.session->screen().effectTriggers()->layer();
  // Runs on across frames, so with 6 effects a frame the second frame starts at tag 6. As 2 and 15
  // share no factor, 30 steps visit all 15 units of both players; step 17 plays tag 1 at player
  // 1's unit 2.
  int next = 0;
  auto spawn = [&] {
    for (int k = 0; k < perFrame; ++k, ++next) {
      const EffectTaker& taker = *kTags[next % 8];
      layer.Play(taker.tag, client.unit(next % 2, next % 15).WorldPosition() + taker.offset);
    }
  };
  // Warm the pools to their steady size.
  for (int i = 0; i < 120; ++i) {
    spawn();
    m.Frame();
  }
  size_t live = 0;
  long draws = 0, allocations = 0;
  // Read after the warm-up, so filling the pools is not charged to the measured frames.
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    // The window holds only the spawns and the frame; the counter reads below fall outside it.
    const long before = g_allocations.load(std::memory_order_relaxed);
    spawn();
    m.Frame();
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    live += m.session->screen().effects()->liveCount();
    draws += m.renderer->lastDrawCalls();
  }
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(m.window ? "window" : "offscreen");
  state.counters["process_cpu_ms"] = n > 0 ? (ProcessCpuMs() - cpuStart) / n : 0;
  // A rate over real time, as registered below: 300 frames in 5 s show as 60.
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["effects"] = n > 0 ? static_cast<double>(live) / n : 0;
  state.counters["draws"] = n > 0 ? static_cast<double>(draws) / n : 0;
  state.counters["allocs"] = n > 0 ? static_cast<double>(allocations) / n : 0;
}
// The run with 0 effects is the baseline; its difference from the run with 6 is the cost of the
// effects.
BENCHMARK(BM_BattleScreenFrameWithEffects)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

void BM_EffectLayerSync(benchmark::State& state) {
  BusyMatch m;
  if (!m.Start(state)) return;
  battle::screen::EffectLayer& layer = m.session->screen().effectTriggers()->layer();
  auto& scene = m.session->match().clientScene();
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load(std::memory_order_relaxed);
    // No frame runs between the calls, so each one reads the same standing match.
    layer.Sync(scene, 0, true);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  const double n = static_cast<double>(state.iterations());
  // An average over 2000 calls: a single stray allocation shows as 0.0005, not as 0.
  state.counters["allocs"] = n > 0 ? static_cast<double>(allocations) / n : 0;
}
BENCHMARK(BM_EffectLayerSync)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
