// The arena list over the trophy thresholds: arena numbers at the bounds,
// the containing arena's sentinels, the league index and the match arena.
#include <gtest/gtest.h>

#include <limits>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

// Builds an ArenaManager from a short list of trophy thresholds and checks its answers for
// trophies inside, at and past the bounds. Build fills the tables first, because the manager reads
// the thresholds through the hub when the list is initialized. Lookups by trophy give one-based
// arena numbers, while matchmaking uses zero-based indexes derived from the stored current arena.
// The last test covers a separate manager, which holds the index and theme of a match.
class ArenaManagerTest : public ::testing::Test {
 protected:
  // A second call on the same fixture replaces the thresholds and rebuilds the list; the test with
  // too few thresholds relies on that.
  ArenaManager& Build(nlohmann::ordered_json thresholds, int32_t league) {
    tables.MileStoneData = std::move(thresholds);
    tables.LeagueTrophyThreshold = league;
    auto& arenas = ArenaManager::Of(runtime);
    arenas.InitializeArenaMileStoneData(hub);
    return arenas;
  }

  platform::engine::Runtime runtime;
  // Members are built in this order and destroyed in reverse: the scope needs a living runtime,
  // and the hub needs both the runtime and the tables.
  platform::engine::Runtime::Scope scope{runtime};
  LobbyTables tables;
  ResourceManager hub{runtime, tables};
};

TEST_F(ArenaManagerTest, FourThresholdsGiveThreeArenasAndTheLeagueIndex) {
  auto& arenas = Build({0, 300, 600, 1000}, 600);
  // Each pair of neighbouring thresholds makes one arena, upper bound first. The milestone counts
  // fit width / 50 - 1: 300 trophies give 5 and 400 give 7.
  const std::vector<ArenaData> expected = {{300, 0, 5, false}, {600, 300, 5, false}, {1000, 600, 7, true}};
  EXPECT_EQ(arenas.ArenaMilestone, expected);
  // One-based: the arena that starts at the league threshold of 600 is the third.
  EXPECT_EQ(hub.LeagueArenaIndex, 3);
  EXPECT_EQ(hub.ArenaNameCount(), 3);
}

TEST_F(ArenaManagerTest, ArenaNumbersAtTheBounds) {
  auto& arenas = Build({0, 300, 600, 1000}, 600);
  const struct {
    int32_t trophy, arena, min, max;
  } cases[] = {
      {-5, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
      {0, 1, 0, 300},
      {299, 1, 0, 300},
      {300, 2, 300, 600},
      {600, 3, 600, 1000},
      {5000, 3, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trophy);
    EXPECT_EQ(arenas.GetSpecificArenaByTrophy(c.trophy), c.arena);
    // Outside the list the minimum is the largest int32 and the maximum the smallest, so callers
    // must not take the pair for a real range.
    EXPECT_EQ(arenas.GetCurrentArenaMinTrophy(c.trophy), c.min);
    EXPECT_EQ(arenas.GetCurrentArenaMaxTrophy(c.trophy), c.max);
  }
  // No arena holds 5000: the first one stands in.
  EXPECT_EQ(arenas.GetCurrentArenaMileStone(5000), arenas.ArenaMilestone.front());
  EXPECT_EQ(arenas.GetCurrentArenaMileStone(450).minTrophy, 300);
}

TEST_F(ArenaManagerTest, NarrowArenasAndAnUnreachedLeague) {
  auto& arenas = Build({0, 50, 80}, 100);
  EXPECT_EQ(arenas.ArenaMilestone[0].milestoneCount, 0);
  // 80 - 50 is 30, and 30 / 50 - 1 in whole numbers is -1: the count is not raised to zero.
  EXPECT_EQ(arenas.ArenaMilestone[1].milestoneCount, -1);
  // No arena starts at 100, so the index stays 0, yet IsLeagueUser still compares trophies with
  // the threshold itself.
  EXPECT_EQ(hub.LeagueArenaIndex, 0);
  EXPECT_FALSE(arenas.IsLeagueUser(90));
  EXPECT_TRUE(arenas.IsLeagueUser(100));
}

TEST_F(ArenaManagerTest, TooFewThresholdsLeaveNoArena) {
  for (auto thresholds : {nlohmann::ordered_json::array(), nlohmann::ordered_json{300}}) {
    auto& arenas = Build(thresholds, 0);
    EXPECT_TRUE(arenas.ArenaMilestone.empty());
    EXPECT_EQ(arenas.GetSpecificArenaByTrophy(500), 0);
    EXPECT_EQ(arenas.GetCurrentArenaMileStone(500), ArenaData{});
    EXPECT_EQ(arenas.GetCurrentArenaMinTrophy(500), std::numeric_limits<int32_t>::max());
  }
}

TEST_F(ArenaManagerTest, CurrentArenaIsStoredAndGivesTheMatchmakingIndex) {
  auto& arenas = Build({0, 300, 600, 1000}, 600);
  arenas.SetCurrentArena(-5);
  EXPECT_EQ(arenas.GetUserCurrentArenaForMatchMaking(), 0);
  arenas.SetCurrentArena(450);
  EXPECT_EQ(runtime.settings().GetInt("currentUserArena", -1), 2);
  EXPECT_EQ(arenas.GetUserCurrentArenaForMatchMaking(), 1);
  // The index is the arena number less one, held between 0 and 11: 0 stays at 0, and 15 would give
  // 14 but is cut to 11.
  for (auto [current, index] : {std::pair{0, 0}, {1, 0}, {15, 11}}) {
    arenas.currentArena = current;
    EXPECT_EQ(arenas.GetUserCurrentArenaForMatchMaking(), index) << current;
  }
  arenas.SetCurrentHighestArena(700);
  EXPECT_EQ(arenas.GetUserHighestArena(), 3);
}

TEST_F(ArenaManagerTest, LeaguePlayersDrawTheirMatchmakingArena) {
  auto& arenas = Build({0, 300, 600, 1000}, 600);
  auto& user = *runtime.CreateGameObject("user")->AddComponent<core::User>();
  user.Trophy = 300;
  arenas.SetCurrentArena(user.Trophy);
  EXPECT_FALSE(arenas.IsLeagueUser());
  // Below the league nothing is drawn: 300 trophies are arena 2, so the index is 1.
  EXPECT_EQ(arenas.GetUserRandomArenaForMatchmaking(), 1);
  user.Trophy = 650;
  ASSERT_TRUE(arenas.IsLeagueUser());
  // The draw is random, so it is repeated and only its bounds are checked.
  for (int i = 0; i < 50; ++i) {
    const int32_t drawn = arenas.GetUserRandomArenaForMatchmaking();
    ASSERT_GE(drawn, 0);
    ASSERT_LE(drawn, 10);
  }
}

TEST_F(ArenaManagerTest, NoOneIsInTheLeagueBeforeTheListIsBuilt) {
  EXPECT_FALSE(ArenaManager::Of(runtime).IsLeagueUser(0));
}

TEST_F(ArenaManagerTest, TheGameDataThresholdsTopOutAtArenaEleven) {
  LobbySectionWriters writers{tables, LobbyRole::Phone};
  ASSERT_TRUE(writers.WriteAllSections(nlohmann::ordered_json::parse(
                                           test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  auto& arenas = ArenaManager::Of(runtime);
  arenas.InitializeArenaMileStoneData(hub);
  EXPECT_EQ(arenas.GetSpecificArenaByTrophy(5500), 11);
  EXPECT_EQ(arenas.GetSpecificArenaByTrophy(99999), 11);
  EXPECT_EQ(hub.LeagueArenaIndex, 0);  // the league threshold is the last one: no arena starts there
}

TEST(ArenaIndexManagerTest, TheLeagueIndexPlaysOnTheFirstTheme) {
  platform::engine::Runtime runtime;
  auto& match = ArenaIndexManager::Of(runtime);
  match.SetCurrentArenaAndIndex(11);
  EXPECT_EQ(match.CurrentArenaIndex(), 11);
  EXPECT_EQ(match.currentArena, core::Arenas::MagicForest);
  match.SetCurrentArenaAndIndex(10);
  EXPECT_EQ(match.currentArena, core::Arenas::SkyRise);
}

}  // namespace
}  // namespace backend::lobby
