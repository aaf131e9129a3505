// The match-scene load of the flow controller on stepped time: the guards
// that keep a placement from loading the scene twice, the arena choice, the
// reconnect of a scene that is up, and a load that fails.
#include <gtest/gtest.h>

#include "backend/lobby/arena_manager.h"

#include "backend/lobby/lobby_tables.h"
#include "client/connection_manager.h"
#include "client/loading_manager.h"
#include "client/matchmaking_port.h"
#include "client/matchmaking_screens.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/engine/scene.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

// A controller in the main menu whose match scene counts its connections.
struct MatchWorld {
  // Sets the hooks before NewController, then boots the client root, adds a user and the empty
  // scenes, and starts in the main menu. The hooks capture this, so a MatchWorld has to stay where
  // it was built.
  MatchWorld() {
    w.configure = [this](ConnectionManagerOptions& o) {
      // The network exists only while the switch is on and the match scene is active, so in the
      // menu the answer is false even with the switch on.
      o.matchNetworkExists = [this] { return network && w.world.runtime.scenes().activeSceneIndex() == kPvpScene; };
      o.connectToMatchServer = [this] { ++connects; };
      o.dropMatchNetwork = [this] { ++drops; };
    };
    w.NewController();
    root = &core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
    auto* user = w.world.runtime.CreateGameObject("User");
    user->AddComponent<core::User>();
    AddEmptyScenes(w.world.runtime);
    w.world.runtime.scenes().LoadScene(kMainMenuScene);
  }
  int Scene() { return w.world.runtime.scenes().activeSceneIndex(); }

  FlowWorld w;
  core::ClientManager* root = nullptr;
  bool network = true;
  int connects = 0, drops = 0;
};

// The repeat in the same frame and the one half a second later must both leave the load count at
// 1; a placement after the guard's second must raise it to 2.
TEST(MatchSceneTest, APlacementLoadsTheSceneOnceThroughTheBootSceneAndConnects) {
  MatchWorld m;
  auto& flow = *m.w.flow;
  // Two placements of the same match in one frame, then one within a second.
  flow.matchFlow().ConnectToGameSession(2);
  flow.matchFlow().ConnectToGameSession(2);
  m.w.Run(0.5, 0.01f);
  EXPECT_EQ(m.Scene(), kPvpScene);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 1);
  EXPECT_EQ(flow.matchFlow().currentMatchArena, 2);
  EXPECT_FALSE(flow.matchFlow().loadingMatchScene);
  EXPECT_EQ(m.connects, 1);
  // Going back to the menu by hand makes a wrong second load visible twice: in the count and in
  // the active scene.
  m.w.world.runtime.scenes().LoadScene(kMainMenuScene);
  flow.matchFlow().ConnectToGameSession(2);
  m.w.Run(0.3, 0.01f);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 1);
  EXPECT_EQ(m.Scene(), kMainMenuScene);
  // Past the second the next placement loads again.
  flow.matchFlow().loadingMatchScene = false;
  // Stepped time is now 0.5 + 0.3 + 1.0 = 1.8 s after the first placement and 1.3 s after the
  // refused one, so the second is over counted from either.
  m.w.Run(1.0, 0.05f);
  flow.matchFlow().ConnectToGameSession(2);
  m.w.Run(0.3, 0.01f);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 2);
  EXPECT_EQ(m.drops, 0);
}

// The match scene is loaded directly here, not through the flow, so matchSceneLoads stays 0 and
// the connection comes from the call itself.
TEST(MatchSceneTest, AReconnectWithTheSceneUpConnectsAgainAndWithoutItsNetworkRelogs) {
  MatchWorld m;
  auto& flow = *m.w.flow;
  m.w.world.runtime.scenes().LoadScene(kPvpScene);
  flow.matchFlow().CheckSceneLoadAndConnectToGameSession(true);
  EXPECT_EQ(m.connects, 1);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 0);
  EXPECT_EQ(LoadingManager::Of(m.w.world.runtime).infoText, "Reconnecting");
  m.network = false;
  flow.matchFlow().CheckSceneLoadAndConnectToGameSession(false);
  // The relog shows as a restart of the session. The connect count stays at 1, which tells this
  // path from a second connection attempt.
  m.w.Wait([&] { return m.w.restarts == 1; });
  EXPECT_EQ(m.connects, 1);
}

TEST(MatchSceneTest, AConnectRequestInTheMenuLoadsTheSceneAfterAFifthOfASecond) {
  MatchWorld menu;
  menu.w.flow->matchFlow().CheckSceneLoadAndConnectToGameSession(false);
  // 0.15 s is short of the 0.2 s delay, so nothing has loaded; the next run brings the total to
  // 0.45 s, which covers the delay, the load and the connect.
  menu.w.Run(0.15, 0.01f);
  EXPECT_EQ(menu.w.flow->matchFlow().matchSceneLoads, 0);
  menu.w.Run(0.3, 0.01f);
  EXPECT_EQ(menu.w.flow->matchFlow().matchSceneLoads, 1);
  EXPECT_EQ(menu.connects, 1);
}

// Each case sets the match kind, event and trophies, then asks for the arena. Local and co-op give
// 0 even at 900 trophies, an event gives its own index, and an ordinary match goes by trophies.
TEST(MatchSceneTest, TheArenaFollowsTheMatchKindTheLeagueAndTheEvent) {
  MatchWorld m;
  auto& flow = *m.w.flow;
  auto& tables = flow.lobbyApi().tables;
  // The entries are the trophies at which each arena starts: 399 is still below 400 and gives
  // index 0, while 800 reaches the third entry and gives index 2.
  tables.MileStoneData = nlohmann::json::array({0, 400, 800, 1200});
  // The threshold itself counts as league: at exactly 5500 the answer is the MatchArena 9 set
  // below, not an index from the milestones.
  tables.LeagueTrophyThreshold = 5500;
  backend::lobby::GameModeEventChallengeModeData challenge;
  challenge.GameModeArenaIndex = 7;
  tables.GameModeChallengeEvents["weekend_rush"] = challenge;
  backend::lobby::GameModeEventRandomKravoData kravo;
  kravo.GameModeArenaIndex = 5;
  tables.GameModeRandomKravoEvents["random_kravo"] = kravo;
  MatchFacts::Of(m.w.world.runtime).MatchArena = 9;
  struct Case {
    const char* name;
    bool local, coop;
    std::string event;
    int32_t trophy;
    int32_t arena;  // -1: the choice fails
  };
  const Case cases[] = {
      {"local", true, false, "", 900, 0},
      {"co-op", false, true, "", 900, 0},
      {"first arena", false, false, "", 399, 0},
      {"third arena", false, false, "", 800, 2},
      {"league player", false, false, "", 5500, 9},
      {"challenge event", false, false, "weekend_rush", 900, 7},
      {"random deck event", false, false, "random_kravo", 900, 5},
      {"unknown event", false, false, "gone", 900, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are written in every case, so co-op or an event id from the case before cannot
    // decide this one.
    m.root->isCoOpGamePlay = c.coop;
    m.root->gameModeId = c.event;
    core::User::Instance()->Trophy = c.trophy;
    // The arena is the last menu load's.
    auto& arenas = backend::lobby::ArenaManager::Of(m.w.world.runtime);
    arenas.InitializeArenaMileStoneData(flow.resources());
    arenas.SetCurrentArena(c.trophy);
    auto got = flow.matchFlow().GetArenaIndexForMatch(c.local);
    // The unknown event must fail instead of falling back to an arena. Its value is then not read.
    ASSERT_EQ(got.ok(), c.arena >= 0);
    if (got.ok()) {
      EXPECT_EQ(got.value(), c.arena);
    }
  }
}

// Wins come from the user's record and the rule from the lobby tables. The two event kinds keep
// separate maps, and an id found in neither gives 0 for both.
TEST(MatchSceneTest, AnEventSearchCarriesThePlayersWinsAndTheEventsRule) {
  MatchWorld m;
  auto& tables = m.w.flow->lobbyApi().tables;
  backend::lobby::GameModeEventChallengeModeData challenge;
  challenge.GameModeEventModifierType = 3;
  tables.GameModeChallengeEvents["weekend_rush"] = challenge;
  backend::lobby::GameModeEventRandomKravoData kravo;
  kravo.GameModeEventModifierType = 2;
  tables.GameModeRandomKravoEvents["random_kravo"] = kravo;
  auto* user = core::User::Instance();
  user->ChallengeGameModeEvents["weekend_rush"].winCount = 4;
  user->RandomKravoGameModeEvents["random_kravo"].winCount = 6;
  // A challenge record under the random-deck id is not the random-deck one.
  user->ChallengeGameModeEvents["random_kravo"].winCount = 9;
  FlowMatchmakingPort port(m.w.world.runtime, [&m] { return m.w.flow.get(); });
  struct Case {
    std::string event;
    int32_t wins, rule;
  };
  for (const Case& c : {Case{"weekend_rush", 4, 3}, Case{"random_kravo", 6, 2}, Case{"gone", 0, 0}}) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(port.EventWinCount(c.event), c.wins);
    EXPECT_EQ(port.EventModifierType(c.event), c.rule);
  }
  // The menu's event button searches for the configured challenge event.
  EXPECT_EQ(MenuMatchmakingDeps(m.w.world.runtime, [&m] { return m.w.flow.get(); }).challengeEventId(),
            "weekend_rush");
  // With no challenge event configured the id is empty, which the menu's event button takes as
  // nothing to search for.
  tables.GameModeChallengeEvents.clear();
  EXPECT_EQ(MenuMatchmakingDeps(m.w.world.runtime, [&m] { return m.w.flow.get(); }).challengeEventId(), "");
}

// An index of -1 makes the flow choose the arena itself. The unknown event makes that choice fail,
// so no load is counted, the flag is cleared and the error popup comes up.
TEST(MatchSceneTest, AFailedLoadClearsItsFlagAndRelogsThroughThePopup) {
  MatchWorld m;
  auto& flow = *m.w.flow;
  m.root->gameModeId = "gone";  // not in the event tables
  flow.matchFlow().ConnectToGameSession(-1);
  m.w.Run(0.1, 0.01f);
  EXPECT_FALSE(flow.matchFlow().loadingMatchScene);
  EXPECT_EQ(flow.matchFlow().matchSceneLoads, 0);
  EXPECT_TRUE(flow.errorHandler().CheckIfErrorPopupIsActive());
  // An index other than -1 is used unchanged, also for co-op.
  m.root->gameModeId.clear();
  m.root->isCoOpGamePlay = true;
  flow.errorHandler().Clear();
  m.w.Run(1.1, 0.05f);  // past the failed load's second
  // For co-op the flow's own choice would be arena 0, so ending with 4 shows that the given index
  // was kept.
  flow.matchFlow().MainThreadLoadMatchScene(4);
  m.w.Run(0.3, 0.01f);
  EXPECT_EQ(flow.matchFlow().currentMatchArena, 4);
}

}  // namespace
}  // namespace client
