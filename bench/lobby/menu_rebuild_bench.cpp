// The collection managers' share of a main-menu load, beside the apply of
// the whole configuration document it follows (the two in one run, so the
// figures compare): the emoji records, the card records from the player
// fixture (data/backend/player.json), the unlocked lists and their counts,
// the arena list with the current arena, and the deck page's card records
// and selected deck.
#include <benchmark/benchmark.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace {

using json = nlohmann::ordered_json;

// One lobby on one runtime: the writers fill the same tables that the resource manager is built
// over, so Apply has to run before Rebuild. The constructor only loads the player fixture and
// writes no tables.
struct Menu {
  Menu() {
    const json player = json::parse(test_support::ReadSourceFile("data/backend/player.json"));
    // The members are built before this body runs, so no user exists yet when cards is made; it is
    // given the function core::User::Instance instead of a pointer.
    user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    for (const auto& [id, u] : player["units"].items())
      user->Units.push_back({id, u.value("level", 1), u.value("count", 0)});
    for (const auto& [id, h] : player["heroes"].items())
      user->Heroes.push_back({id, h.value("level", 1), h.value("count", 0), h.value("summoned", false) ? 1 : 0});
    unlockedUnits = player["unlocked_units"];
    unlockedHeroes = player["unlocked_heroes"];
    user->Gold = player.value("gold", 0);
    // Both trophy counts are 1500, so the current and the highest arena are looked up from the
    // same number.
    user->Trophy = user->HighestTrophy = 1500;
  }
  // Parsing happens in here, so it counts in the timed runs. A failed write marks the benchmark as
  // skipped with an error but still returns normally.
  void Apply(benchmark::State& state, const std::string& text) {
    auto written = writers.WriteAllSections(json::parse(text));
    if (!written.ok()) state.SkipWithError(written.error().message.c_str());
  }
  void Rebuild() {
    hub.WriteEmojiData();
    cards.UpdateCardPiecesAndRank();
    // Copies the ordered lists into plain json on each rebuild, and that cost is part of the
    // measured time. Both are const, so the lookups below can't insert a missing key: the fixture
    // must hold "0" to "3" in each list.
    const nlohmann::json u = unlockedUnits, h = unlockedHeroes;
    cards.InitializeUnlockedUnitCardInfo(u["0"], u["1"], u["2"], u["3"]);
    cards.InitializeUnlockedHeroCardInfo(h["0"], h["1"], h["2"], h["3"]);
    cards.EvaluateCareerCardQuest();
    auto& arenas = backend::lobby::ArenaManager::Of(runtime);
    arenas.InitializeArenaMileStoneData(hub);
    arenas.SetCurrentArena(user->Trophy);
    arenas.SetCurrentHighestArena(user->HighestTrophy);
    deck.Initialize();
    benchmark::DoNotOptimize(deck.unitCardData.size());
  }

  // Order matters here: members are built top down and destroyed bottom up, so the runtime and the
  // tables outlive the managers that refer to them.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  backend::lobby::LobbyTables tables;
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  backend::lobby::ResourceManager hub{runtime, tables};
  meta::economy::CardManager cards{runtime, &core::User::Instance};
  meta::economy::DeckBuildingManager deck{runtime, cards, [] { return nullptr; }};
  core::User* user = nullptr;
  json unlockedUnits, unlockedHeroes;
};

void BM_ConfigurationApply(benchmark::State& state) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  Menu menu;
  for (auto _ : state) menu.Apply(state, text);
}
BENCHMARK(BM_ConfigurationApply)->Unit(benchmark::kMillisecond);

void BM_CollectionMenuRebuild(benchmark::State& state) {
  Menu menu;
  // Applied once outside the timed loop, so only the rebuild is measured, over tables that are
  // already filled.
  menu.Apply(state, test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  for (auto _ : state) menu.Rebuild();
}
BENCHMARK(BM_CollectionMenuRebuild)->Unit(benchmark::kMicrosecond);

void BM_ApplyThenCollectionMenuRebuild(benchmark::State& state) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  Menu menu;
  for (auto _ : state) {
    menu.Apply(state, text);
    menu.Rebuild();
  }
}
BENCHMARK(BM_ApplyThenCollectionMenuRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
