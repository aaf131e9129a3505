/*
 * Turns ascending trophy thresholds into a list of arenas and finds the arena of a trophy count.
 * The list has to be built by InitializeArenaMileStoneData before the setters and look-ups give
 * useful results. The setters store 1-based arena numbers, which the matchmaking getters turn into
 * 0-based indexes.
 */
#include "backend/lobby/arena_manager.h"

#include <algorithm>
#include <limits>

#include "backend/lobby/resource_manager.h"
#include "core/runtime_slots.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace backend::lobby {

namespace {

platform::engine::Runtime& CurrentRuntime() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) throw std::logic_error("the arena list is read outside a Runtime");
  return *runtime;
}

}  // namespace

ArenaManager& ArenaManager::Of(platform::engine::Runtime& runtime) {
  auto& arenas = core::GetRuntimeState<ArenaManager>(runtime);
  // Kept so that settings and random numbers come from the list's own Runtime, even while another
  // one is current.
  arenas.runtime_ = &runtime;
  return arenas;
}

ArenaManager& ArenaManager::Current() { return Of(CurrentRuntime()); }

void ArenaManager::InitializeArenaMileStoneData(ResourceManager& hub) {
  ArenaMilestone.clear();
  const auto& tables = hub.tables();
  leagueTrophyThreshold_ = tables.LeagueTrophyThreshold;
  std::vector<int32_t> thresholds;
  if (tables.MileStoneData && tables.MileStoneData->is_array()) {
    for (const auto& t : *tables.MileStoneData) {
      // Skipping an entry joins its neighbours: {0, "x", 300} becomes a single arena from 0 to
      // 300.
      if (!t.is_number_integer()) {
        platform::log::Warn("arena_trophy_thresholds holds {}, not a whole number; skipped", t.dump());
        continue;
      }
      thresholds.push_back(t.get<int32_t>());
    }
  }
  // The last threshold only closes the arena before it, so {0, 100, 300} gives two arenas, 0..99
  // and 100..299, with 100 / 50 - 1 = 1 and 200 / 50 - 1 = 3 milestones.
  for (size_t i = 0; i + 1 < thresholds.size(); ++i) {
    ArenaData arena;
    arena.minTrophy = thresholds[i];
    arena.maxTrophy = thresholds[i + 1];
    arena.milestoneCount = (arena.maxTrophy - arena.minTrophy) / 50 - 1;
    arena.isArenaLeague = arena.minTrophy >= tables.LeagueTrophyThreshold;
    ArenaMilestone.push_back(arena);
  }
  SetFirstLeagueIndexForRewardSystems(hub);
}

void ArenaManager::SetFirstLeagueIndexForRewardSystems(ResourceManager& hub) {
  for (size_t p = 0; p < ArenaMilestone.size(); ++p) {
    if (!ArenaMilestone[p].isArenaLeague) continue;
    // The index is 1-based, which leaves 0 to mean that the list has no league arena. The search
    // ends at the first league arena.
    hub.LeagueArenaIndex = static_cast<int32_t>(p) + 1;
    hub.InitializeArenaNamesArray(static_cast<int32_t>(p) + 1);
    return;
  }
  hub.LeagueArenaIndex = 0;
}

// Stops at the first threshold above the count, so it depends on ascending order. With arenas
// starting at 0 and 100, 99 gives 1, 100 gives 2 and -1 gives 0. maxTrophy is not looked at, so a
// count past the end still gives the last arena.
int32_t ArenaManager::GetSpecificArenaByTrophy(int32_t trophy) const {
  int32_t arena = 0;
  for (const auto& a : ArenaMilestone) {
    if (a.minTrophy > trophy) break;
    ++arena;
  }
  return arena;
}

void ArenaManager::SetCurrentArena(int32_t trophy) {
  currentArena = GetSpecificArenaByTrophy(trophy);
  (runtime_ ? *runtime_ : CurrentRuntime()).settings().SetInt("currentUserArena", currentArena);
}

void ArenaManager::SetCurrentHighestArena(int32_t trophy) { currentHighestArena = GetSpecificArenaByTrophy(trophy); }

ArenaData ArenaManager::GetCurrentArenaMileStone(int32_t trophy) const {
  for (const auto& a : ArenaMilestone)
    if (a.minTrophy <= trophy && trophy < a.maxTrophy) return a;
  if (ArenaMilestone.empty()) {
    platform::log::Warn("no arena list: the arena of {} trophies is an empty record", trophy);
    return {};
  }
  return ArenaMilestone.front();
}

int32_t ArenaManager::GetCurrentArenaMinTrophy(int32_t trophy) const {
  int32_t min = std::numeric_limits<int32_t>::max();
  for (const auto& a : ArenaMilestone)
    if (a.minTrophy <= trophy && trophy < a.maxTrophy) min = a.minTrophy;
  return min;
}

int32_t ArenaManager::GetCurrentArenaMaxTrophy(int32_t trophy) const {
  int32_t max = std::numeric_limits<int32_t>::min();
  for (const auto& a : ArenaMilestone)
    if (a.minTrophy <= trophy && trophy < a.maxTrophy) max = a.maxTrophy;
  return max;
}

bool ArenaManager::IsLeagueUser(int32_t trophy) const {
  return leagueTrophyThreshold_ && trophy >= *leagueTrophyThreshold_;
}

bool ArenaManager::IsLeagueUser() const {
  auto* user = core::User::Instance();
  // Without a user the trophy count is taken as 0.
  return IsLeagueUser(user ? user->Trophy : 0);
}

// Arena numbers 0 and 1 both give index 0, and 13 or more gives 11.
int32_t ArenaManager::GetUserCurrentArenaForMatchMaking() const { return std::clamp(currentArena - 1, 0, 11); }

int32_t ArenaManager::GetUserRandomArenaForMatchmaking() {
  // The upper bound is exclusive. Each call draws again, so two calls for one league player can
  // differ.
  if (IsLeagueUser()) return (runtime_ ? *runtime_ : CurrentRuntime()).random().Range(0, 11);
  return GetUserCurrentArenaForMatchMaking();
}

ArenaIndexManager& ArenaIndexManager::Of(platform::engine::Runtime& runtime) {
  return core::GetRuntimeState<ArenaIndexManager>(runtime);
}

ArenaIndexManager& ArenaIndexManager::Current() { return Of(CurrentRuntime()); }

void ArenaIndexManager::SetCurrentArenaAndIndex(int32_t arenaIndex) {
  currentArenaIndex = arenaIndex;
  // Only the theme falls back: -1 and 11 both take MagicForest, while currentArenaIndex keeps the
  // number as given.
  currentArena = arenaIndex >= 0 && arenaIndex <= 10 ? static_cast<core::Arenas>(arenaIndex) : core::Arenas::MagicForest;
}

}  // namespace backend::lobby
