// The deck page's frame cost headless: a press of the unit sort button with
// all 64 unit kinds of the game data (half of them found), which returns
// every tile to its pool and draws the grids again in the next order, then
// the frame's layout and draw list. No tile is made or destroyed by a
// re-sort (the counter "tiles" stays at the page's start). Goal: within the
// 16.7 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "menu/economy/deck_building_panel.h"
#include "menu/economy/deck_page.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"

namespace {

using json = nlohmann::ordered_json;
namespace ui = platform::ui;

struct DeckPage {
  DeckPage() {
    auto written = writers.WriteAllSections(json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")));
    if (!written.ok()) error = written.error().message;
    user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    user->Trophy = user->HighestTrophy = 1500;
    user->Gold = 5000;
    // Every other kind found, at levels 1 to 4, so both unit grids and the
    // tile looks vary.
    for (size_t i = 0; i < tables.Units.size(); ++i)
      if (tables.Units[i] && i % 2 == 0)
        user->Units.push_back({tables.Units[i]->model.id, 1 + static_cast<int32_t>(i % 4), static_cast<int32_t>(i % 7)});
    cards.UpdateCardPiecesAndRank();
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    panel = menu::economy::BuildDeckPage(runtime, [] { return nullptr; }, ui::Rt(*canvas), deck, nullptr);
    deck.Initialize();
  }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  platform::render::HeadlessRenderer renderer{runtime, 1080, 1920};
  backend::lobby::LobbyTables tables;
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  backend::lobby::ResourceManager hub{runtime, tables};
  meta::economy::CardManager cards{runtime, &core::User::Instance};
  meta::economy::DeckBuildingManager deck{runtime, cards, [] { return nullptr; }};
  core::User* user = nullptr;
  menu::economy::DeckBuildingPanel* panel = nullptr;
  std::string error;
};

void BM_DeckPageResortFrame64Units(benchmark::State& state) {
  DeckPage page;
  if (!page.error.empty()) {
    state.SkipWithError(page.error.c_str());
    return;
  }
  const int32_t tiles = page.panel->tilesCreated();
  page.renderer.Render();
  for (auto _ : state) {
    page.deck.SortUnitCollectionCards(true);
    page.runtime.Step(1.0f / 60.0f);
    page.renderer.Render();
    benchmark::DoNotOptimize(page.renderer.lastDrawList().commands.size());
  }
  if (page.panel->tilesCreated() != tiles) state.SkipWithError("a re-sort made tiles");
  state.counters["units"] = static_cast<double>(page.deck.unitCardData.size());
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["commands"] = static_cast<double>(page.renderer.lastDrawList().commands.size());
}
BENCHMARK(BM_DeckPageResortFrame64Units)->Unit(benchmark::kMillisecond);

}  // namespace
