// One client frame of a full match against the bot in the window renderer
// (offscreen without a display): the local match server's step, the client's
// frame with the battle screen and its drawing (unit looks, enemy bars,
// pooled effects), and the draw. Both boards are filled first and the match
// plays until the paths hold enemies; a third of the own units wear the ice
// and shield looks; the counters say how many units, enemies and live
// effects the measured frames drew, and process_cpu_ms the CPU time of all
// the process's threads per frame (the figure for the one-core goal), and
// draws the batches a frame's draw took (runs sharing texture, clip and
// blending). The NoArt run
// draws the same match without the art catalogue (the placeholder shapes),
// which tells what the art's drawing costs. With MTD_FRAME_SHOT set to a
// folder, each run saves its last measured frame there as a PNG and a
// digest of every measured frame's pixels (frame_art.png, frame_art.digest),
// to compare what two builds draw (its times then count the read-backs).
// Under callgrind
// (--instr-atstart=no) only the measured frames are counted.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "battle/enemies/active_targets.h"
#include "battle/flow/base_game_manager.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/enemies/spawner.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "battle/screen/battle_art.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "tests/support/ui/ui_world.h"
#include "tests/support/source_files.h"

namespace {

namespace engine = platform::engine;
namespace render = platform::render;
using battle::screen::BattleSession;

constexpr float kFrame = 1.0f / 60.0f;

void BattleScreenFrame(benchmark::State& state, bool art) {
  auto content = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  if (!content.ok()) {
    state.SkipWithError("no game data");
    return;
  }
  engine::Runtime rt;
  bool window = false;
  std::unique_ptr<render::Renderer> renderer = mtd::test::WindowOrOffscreenRenderer(rt, 540, 960, window);
  engine::Runtime::Scope scope(rt);
  battle::screen::LocalMatchOptions options;
  options.seed = 11;
  options.trophy = 3000;
  (void)battle::screen::BattleVisuals::Load(rt, test_support::SourcePath("data"));
  // The game's art, as the client loads it.
  if (art)
    (void)platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(rt).sprites(),
                                        test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art");
  auto session = std::make_unique<BattleSession>(rt, content.value(), options);
  auto frame = [&] {
    session->Frame(kFrame);
    rt.Step(kFrame);
    renderer->Render();
  };
  auto* targets = session->match().clientScene().targets();
  auto enemies = [&] { return targets ? targets->EnemyCount(0) + targets->EnemyCount(1) : 0; };
  auto units = [&] {
    return static_cast<int>(session->match().clientScene().unitManager(0).board().ActiveUnits().size() +
                            session->match().clientScene().unitManager(1).board().ActiveUnits().size());
  };
  // Set-up, then the player's board filled by the server's own summons.
  for (int i = 0; i < 600 && !(session->match().serverManager() && session->match().serverManager()->IsPlaying.Get()); ++i)
    frame();
  for (int i = 0; i < 3600 && (units() < 30 || enemies() < 60); ++i) {
    if (auto* m = session->match().serverManager(); m && i % 10 == 0) {
      m->UpdateMana(100, 0);
      m->BotSummon(0);
    }
    frame();
  }
  // Top the paths up to 60 enemies with the server's own spawns, spread
  // along them.
  for (int i = 0; i < 600 && enemies() < 60; ++i) {
    if (auto* spawner = session->match().serverScene().spawner(); spawner && i % 3 == 0) {
      engine::Runtime::Scope server(session->match().serverRuntime());
      spawner->SpawnMob(i % 2, false, false, 0.05f + 0.3f * static_cast<float>((i / 2) % 10) / 10.0f);
    }
    frame();
  }
  for (int i = 0; i < 15; i += 3) {
    auto& u = session->match().clientScene().unit(0, i);
    u.IsFrozen = true;
    u.isPeacemakerShieldActive = true;
    u.isBabaYagaStunned = true;
  }
  int drawnUnits = 0, drawnEnemies = 0;
  size_t liveEffects = 0;
  long drawCalls = 0;
  // The process's CPU time counts the rasteriser's own threads too (a
  // software GL spreads a frame over every core it finds).
  auto processCpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  const char* shots = std::getenv("MTD_FRAME_SHOT");
  uint64_t digest = 1469598103934665603ull;  // FNV-1a over every measured frame
  const double cpuStart = processCpu();
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    frame();
    if (shots)
      if (auto pixels = renderer->ReadPixels(); pixels.ok())
        for (uint32_t px : pixels.value().rgba) digest = (digest ^ px) * 1099511628211ull;
    drawnUnits += units();
    drawnEnemies += enemies();
    liveEffects += session->screen().effects()->liveCount();
    drawCalls += renderer->lastDrawCalls();
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  const double cpuMs = processCpu() - cpuStart;
  if (shots) {
    const std::string base = std::string(shots) + "/" + (art ? "frame_art" : "frame_noart");
    auto pixels = renderer->ReadPixels();
    if (pixels.ok()) (void)render::SavePng(pixels.value(), base + ".png");
    std::ofstream(base + ".digest") << std::hex << digest << "\n";
  }
  state.SetLabel(window ? "window" : "offscreen");
  const double n = static_cast<double>(state.iterations());
  state.counters["process_cpu_ms"] = n > 0 ? cpuMs / n : 0;
  // Frames per second of wall time (the benchmark runs on real time): the
  // main thread waits on the renderer, so its CPU time would flatter it.
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["units"] = n > 0 ? drawnUnits / n : 0;
  state.counters["enemies"] = n > 0 ? drawnEnemies / n : 0;
  state.counters["draws"] = n > 0 ? static_cast<double>(drawCalls) / n : 0;
  state.counters["effects"] = n > 0 ? static_cast<double>(liveEffects) / n : 0;
  session.reset();
}
void BM_BattleScreenFrame(benchmark::State& state) { BattleScreenFrame(state, true); }
void BM_BattleScreenFrameNoArt(benchmark::State& state) { BattleScreenFrame(state, false); }
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();
BENCHMARK(BM_BattleScreenFrameNoArt)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// What the art adds to the client's content load: the atlas catalogue read
// and its pages decoded into a sprite catalogue.
void BM_ArtAtlasLoad(benchmark::State& state) {
  const std::string file = test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue);
  for (auto _ : state) {
    platform::ui::SpriteCatalog sprites;
    auto loaded = platform::render::LoadAtlasFile(sprites, file, "art");
    if (!loaded.ok()) {
      state.SkipWithError(loaded.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(sprites);
  }
}
BENCHMARK(BM_ArtAtlasLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

