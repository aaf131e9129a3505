// The arena list: the player's arena from the trophy count, over the lobby's
// ascending trophy thresholds and its league threshold. One list per Runtime,
// rebuilt on every arrival in the main menu; the readers (matchmaking, the
// host, the shop, the trophy road) see the values of the last menu load.
// Also the arena of the match being loaded or played (ArenaIndexManager),
// on the phone and on the match server. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/enums.h"

namespace platform::engine {
class Runtime;
}

namespace backend::lobby {

class ResourceManager;

struct ArenaData {
  int32_t maxTrophy = 0;  // exclusive: the next threshold
  int32_t minTrophy = 0;  // inclusive: this arena's threshold
  // Trophy-road milestones inside the arena: width / 50 - 1 (a 30-wide arena has -1).
  int32_t milestoneCount = 0;
  bool isArenaLeague = false;

  bool operator==(const ArenaData&) const = default;
};

class ArenaManager {
 public:
  static ArenaManager& Of(platform::engine::Runtime& runtime);
  // The current Runtime's list (there is always a current Runtime on the main thread).
  static ArenaManager& Current();

  std::vector<ArenaData> ArenaMilestone;
  // 1-based arena numbers; 0 below the first threshold or before the first build.
  int32_t currentArena = 0;
  int32_t currentHighestArena = 0;

  // Rebuilds the list from the hub's thresholds (fewer than two give no
  // arena) and then sets the hub's league arena index.
  void InitializeArenaMileStoneData(ResourceManager& hub);
  void SetFirstLeagueIndexForRewardSystems(ResourceManager& hub);

  // The first also stores "currentUserArena" in the settings store.
  void SetCurrentArena(int32_t trophy);
  void SetCurrentHighestArena(int32_t trophy);
  int32_t GetUserCurrentArena() const { return currentArena; }
  int32_t GetUserHighestArena() const { return currentHighestArena; }
  // The arena number of any count, without storing it: the count of arenas
  // whose threshold is at or below it.
  int32_t GetSpecificArenaByTrophy(int32_t trophy) const;

  // The arena that contains the count (min <= count < max): the first one;
  // the first arena of the list when none does, an empty record (logged)
  // when the list is empty.
  ArenaData GetCurrentArenaMileStone(int32_t trophy) const;
  // The bounds of the containing arena; 2147483647 / -2147483648 when none contains it.
  int32_t GetCurrentArenaMinTrophy(int32_t trophy) const;
  int32_t GetCurrentArenaMaxTrophy(int32_t trophy) const;

  // The player (core::User's trophies) plays in the league. False before
  // the list was first built, when the league threshold is not known.
  bool IsLeagueUser() const;
  bool IsLeagueUser(int32_t trophy) const;
  // currentArena - 1, clamped to 0..11.
  int32_t GetUserCurrentArenaForMatchMaking() const;
  // League players: a random arena 0..10 from the Runtime's generator.
  int32_t GetUserRandomArenaForMatchmaking();

 private:
  platform::engine::Runtime* runtime_ = nullptr;
  std::optional<int32_t> leagueTrophyThreshold_;
};

// The arena of the match that is loading or playing: the index selects the
// spawner's per-arena rows, the theme names the arena's look (the league,
// index 11, plays on the first arena's theme).
class ArenaIndexManager {
 public:
  static ArenaIndexManager& Of(platform::engine::Runtime& runtime);
  static ArenaIndexManager& Current();

  core::Arenas currentArena = core::Arenas::MagicForest;
  int32_t currentArenaIndex = 0;

  void SetCurrentArenaAndIndex(int32_t arenaIndex);
  int32_t CurrentArenaIndex() const { return currentArenaIndex; }
};

}  // namespace backend::lobby
