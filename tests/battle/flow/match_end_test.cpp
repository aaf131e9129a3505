/*
 * Ends matches in different ways and checks what follows: the mode score, the reports to the
 * backend, the result each client holds, the delay before the result screen and the moment the
 * host ends. The fixture starts a match and keeps its server-side manager in s. A test scripts the
 * backend's replies first, then ends the match by a forfeit or EnemyFinished, and lets the harness
 * settle so that reports and messages have run before it looks. Server state is changed inside
 * OnServer, and a client's clock inside OnClient.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/flow/game_manager.h"
#include "battle/flow/pvp_game_managers.h"
#include "platform/task/awaitables.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;
using flow_test::ScriptedPlayer;

// The chest id follows the win flag, so a client holding the wrong player's result shows up in the
// chest as well as in the numbers.
UserGetEndGameSerializable Result(int gold, int trophy, bool win) {
  UserGetEndGameSerializable r;
  r.gold = gold;
  r.trophy = trophy;
  r.is_win = win;
  r.chest_id = win ? "chest_w" : "";
  return r;
}

class MatchEndTest : public ::testing::Test {
 protected:
  // The options go in before Start, so a derived fixture can choose the mode for the whole match.
  // The manager pointer is borrowed from m and must not be deleted.
  explicit MatchEndTest(MatchOptions o = {}) : m(o) {
    m.Start();
    m.SetUpPlayers();
    m.SetPlaying(true);
    s = m.ServerManager();
  }
  // Goes through the player's own command and then settles, so the consequences have run by the
  // time it returns.
  void Forfeit(int player) {
    m.AsPlayer(player, [](ScriptedPlayer& p) { p.CmdForfeitMatch(); });
    m.Settle();
  }
  FlowMatch m;
  BaseGameManager* s = nullptr;
};

TEST_F(MatchEndTest, GameModeScoresByModeWinnerLivesAndEnemies) {
  struct Case {
    std::string mode;
    bool isWin, bothWin;
    std::array<int, 2> lives, enemies, scores;
  };
  // The winner gets 1000 plus 2 per enemy left on the loser's path plus 50 per own life: 7 enemies
  // and 3 lives give 1000 + 14 + 150. With player 1 winning, 9 enemies and 2 lives give 1000 + 18
  // + 100 = 1118. When both win, lives and enemies add nothing.
  const Case cases[] = {
      {"", true, false, {3, 0}, {0, 7}, {0, 0}},                     // normal battle
      {"random_kravo", true, false, {3, 0}, {0, 7}, {0, 0}},         // random-deck event
      {"challenge", true, false, {3, 0}, {0, 7}, {1164, 0}},         // 1000 + 14 + 150
      {"challenge", true, false, {5, 2}, {4, 0}, {1250, 0}},         // loser's path only
      {"challenge", false, false, {0, 2}, {9, 3}, {0, 1118}},        // player 1 wins
      {"challenge", true, true, {5, 5}, {9, 9}, {1000, 1000}},       // both win
  };
  for (const Case& c : cases) {
    m.h.OnServer([&] {
      // Starting from the current options changes nothing but the mode between cases.
      MatchOptions o = s->options();
      o.gameModeId = c.mode;
      s->SetOptions(o);
      s->PlayerHealths.Set(0, c.lives[0]);
      s->PlayerHealths.Set(1, c.lives[1]);
      m.spawner.enemyNumber = c.enemies;
      s->CalculateGameModeScore(c.isWin, c.bothWin);
    });
    EXPECT_EQ((std::array<int, 2>{s->UserGameModeScore, s->OpponentGameModeScore}), c.scores) << c.mode;
  }
}

TEST_F(MatchEndTest, ForfeitReportsBothPlayersAndEachClientGetsItsOwnResult) {
  // Replies are used in report order: the first answers player 0's report, the second player 1's.
  m.backend.reports = {Result(30, 25, true), Result(0, -20, false)};
  m.h.OnServer([&] { Forfeit(1); });
  ASSERT_TRUE(s->finished());
  // Player 0's report is a win against player 1's trophies, and the other way round.
  ASSERT_EQ(m.backend.calls.size(), 2u);
  EXPECT_EQ(m.backend.calls[0].kind, "battle");
  EXPECT_TRUE(m.backend.calls[0].isWin);
  EXPECT_EQ(m.backend.calls[0].number, 1100);
  EXPECT_EQ(m.backend.calls[0].userId, "u0");
  EXPECT_FALSE(m.backend.calls[1].isWin);
  EXPECT_EQ(m.backend.calls[1].number, 1000);
  EXPECT_EQ(m.backend.matchEnds, 1);
  EXPECT_EQ(s->GetGameState(), GameState::Ending);

  for (int c = 0; c < 2; ++c) {
    const auto& result = m.ClientManager(c)->matchResult;
    ASSERT_TRUE(result.has_value()) << c;
    EXPECT_EQ(result->success, c == 0);
    EXPECT_EQ(result->firstCurrencyChange, c == 0 ? 30 : 0);
    EXPECT_EQ(result->secondCurrencyChange, c == 0 ? 25 : -20);
    EXPECT_EQ(result->chestId, c == 0 ? "chest_w" : "");
    EXPECT_TRUE(result->isOnlineMatch);
  }
  // The outsider's client receives nothing.
  EXPECT_FALSE(m.ClientManager(FlowMatch::OUTSIDER)->matchResult.has_value());

  // Notices after the end change nothing: no second report, result or host end.
  m.h.OnServer([&] {
    // Taken at face value, this would make player 1 the winner, which is why the winner index is
    // checked again below.
    s->EnemyFinished(0, 5);
    s->ClientFinish(false, false);
    s->OnGameServerWillBeTerminated();
  });
  m.Settle();
  EXPECT_EQ(m.backend.calls.size(), 2u);
  EXPECT_EQ(m.backend.matchEnds, 1);
  EXPECT_EQ(s->winnerUserIndex(), 0);
}

TEST_F(MatchEndTest, ResultScreenOpensOneUnscaledSecondAfterTheEnd) {
  // With the scale at 0, a delay on scaled time would never run out, so the panel can open only if
  // the wait uses unscaled time.
  m.h.OnClient(0, [&] { m.h.client(0).time().SetTimeScale(0); });
  const double ended = m.h.OnClient(0, [&] { return m.h.client(0).time().unscaledTime(); });
  m.h.OnServer([&] { s->EnemyFinished(1, 5); });  // player 1 out of lives
  m.h.StepFor(0.5);
  EXPECT_TRUE(m.clients[0].screen.endPanels.empty());
  m.h.StepFor(1.0);
  ASSERT_EQ(m.clients[0].screen.endPanels.size(), 1u);
  EXPECT_TRUE(m.clients[0].screen.endPanels[0].success);
  // The panel must be absent at 0.5 s and present at 1.5 s; the upper bound leaves a little room
  // for the size of a step.
  EXPECT_GE(m.clients[0].screen.endPanelAt - ended, 1.0);
  EXPECT_LT(m.clients[0].screen.endPanelAt - ended, 1.6);
}

TEST_F(MatchEndTest, PrecomputedResultsGoOutBeforeTheReportsAndTheHostWaitsForThem) {
  // Each cached pair holds the win result first and the loss result second. Player 0 loses below
  // and gets 5, while player 1 wins and gets 41.
  CachedUserGetEndGameSerializable c0{Result(40, 30, true), Result(5, -10, false)};
  CachedUserGetEndGameSerializable c1{Result(41, 31, true), Result(6, -11, false)};
  m.backend.cached = {std::optional(c0), std::optional(c1)};
  // Holding the reports open separates the two stages: clients already have their cached results
  // while the host has not ended yet.
  m.backend.holdReports = true;
  auto* pvp = static_cast<PvPGameManager*>(s);
  // Nothing awaits this task, so the match may be ended only after Settle has let it store the
  // pair.
  m.h.OnServer([&] { platform::task::Forget(s->GetMockResultsFromServer()); });
  m.Settle();
  ASSERT_TRUE(pvp->cachedGameEndResults.has_value());
  m.h.OnServer([&] { s->EnemyFinished(0, 5); });  // player 0 out: player 1 wins
  m.Settle();
  EXPECT_EQ(m.ClientManager(0)->matchResult->firstCurrencyChange, 5);
  EXPECT_EQ(m.ClientManager(1)->matchResult->firstCurrencyChange, 41);
  EXPECT_EQ(m.backend.matchEnds, 0);  // the reports still run
  EXPECT_NE(s->GetGameState(), GameState::Ending);
  m.h.OnServer([&] { m.backend.Release(); });
  m.Settle();
  EXPECT_EQ(m.backend.matchEnds, 1);
  EXPECT_EQ(s->GetGameState(), GameState::Ending);
}

TEST_F(MatchEndTest, APartialPrecomputedPairOrAFailedReportLeavesNoChanges) {
  CachedUserGetEndGameSerializable c0{Result(40, 30, true), Result(5, -10, false)};
  // One missing half discards the pair. Otherwise player 0 would be shown the cached loss of 5
  // instead of 0.
  m.backend.cached = {std::optional(c0), std::optional<CachedUserGetEndGameSerializable>()};
  m.backend.reports = {platform::Fail("backend", "down after retries"), Result(12, 9, true)};
  m.h.OnServer([&] { platform::task::Forget(s->GetMockResultsFromServer()); });
  m.Settle();
  EXPECT_FALSE(static_cast<PvPGameManager*>(s)->cachedGameEndResults.has_value());
  m.h.OnServer([&] { s->EnemyFinished(0, 5); });
  m.Settle();
  // A failed report still produces a result, a loss with zero changes, and it does not keep the
  // host from ending.
  const auto& lost = m.ClientManager(0)->matchResult;
  ASSERT_TRUE(lost.has_value());
  EXPECT_FALSE(lost->success);
  EXPECT_EQ(lost->firstCurrencyChange, 0);
  EXPECT_EQ(m.ClientManager(1)->matchResult->firstCurrencyChange, 12);
  EXPECT_EQ(m.backend.matchEnds, 1);
}

class EventMatchEndTest : public MatchEndTest {
 protected:
  // Static because it runs in the initializer list, before the base fixture exists.
  static MatchOptions Event() {
    MatchOptions o;
    o.gameModeId = "challenge";
    return o;
  }
  EventMatchEndTest() : MatchEndTest(Event()) {}
};

TEST_F(EventMatchEndTest, EventReportsCarryTheScoresAndTheClientsSeeNoChanges) {
  m.spawner.enemyNumber = {0, 3};
  m.h.OnServer([&] { s->EnemyFinished(1, 5); });
  m.Settle();
  ASSERT_EQ(m.backend.calls.size(), 2u);
  EXPECT_EQ(m.backend.calls[0].kind, "event");
  // Player 1 leaves 3 enemies and player 0 keeps 5 lives: 3 x 2 = 6 and 5 x 50 = 250.
  EXPECT_EQ(m.backend.calls[0].number, 1000 + 6 + 250);
  EXPECT_EQ(m.backend.calls[1].number, 0);
  EXPECT_TRUE(m.ClientManager(0)->matchResult->success);
  EXPECT_EQ(m.ClientManager(0)->matchResult->secondCurrencyChange, 0);
  // Each client stores scores from its own side, so player 0's 1256 is the user score on client 0
  // and the opponent score on client 1.
  EXPECT_EQ(m.ClientManager(0)->UserGameModeScore, 1256);
  EXPECT_EQ(m.ClientManager(1)->OpponentGameModeScore, 1256);
}

}  // namespace
}  // namespace battle::flow
