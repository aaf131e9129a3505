/*
 * Ends matches against the bot and checks who hears what, and in which order. A result may be
 * fetched in advance; ClientFinish then sends one report, and the match end follows once that
 * report answers. The recording backend logs the calls and can hold its answers until Release,
 * which lets a test look at the state in between. Event, tutorial and disconnected matches take
 * their own paths through the same end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "battle/flow/game_manager.h"
#include "battle/flow/pvp_game_managers.h"
#include "platform/task/awaitables.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;

UserGetEndGameSerializable Result(int gold, int trophy) {
  UserGetEndGameSerializable r;
  r.gold = gold;
  r.trophy = trophy;
  return r;
}

// A match against the bot with player 0 at 1000 trophies and the bot's
// record at 1100, playing the bot deck "Chef".
struct BotMatch {
  explicit BotMatch(MatchOptions o = {}) : m(WithBot(std::move(o))) {
    m.Start();
    m.SetUpPlayers();
    m.SetPlaying(true);
    // The cast relies on WithBot, which sets isBotGamePlay before the match is built.
    s = static_cast<BotPvPGameManager*>(m.ServerManager());
    m.h.OnServer([&] { s->syncBotDeckName = "Chef"; });
  }
  // Static because it runs in the initializer of `m`, before the match exists.
  static MatchOptions WithBot(MatchOptions o) {
    o.isBotGamePlay = true;
    return o;
  }
  void FetchCached() {
    // Forget starts the task without waiting for it; Settle then lets it finish.
    m.h.OnServer([&] { platform::task::Forget(s->GetMockResultsFromServer()); });
    m.Settle();
  }
  // `success` is the result from the view of player 0, the person.
  void End(bool success) {
    m.h.OnServer([&] { s->ClientFinish(success, false); });
    m.Settle();
  }
  FlowMatch m;
  BotPvPGameManager* s = nullptr;
};

TEST(BotMatchEnd, ReportCarriesTheBotDeckAndTheClientHearsCachedOrReportedResult) {
  const CachedUserGetEndGameSerializable cached{Result(40, 30), Result(5, -10)};
  struct Case {
    const char* name;
    bool hasCached, success, reportFails;
    int reportedBotTrophy;          // what the backend hears as the bot's trophies
    bool resultBeforeReport;        // the client hears before the report answers
    int gold;                       // the client's currency change
  };
  const Case cases[] = {
      {"cached win", true, true, false, 1234, true, 40},
      {"cached loss", true, false, false, 1234, true, 5},
      {"reported win", false, true, false, 1000, false, 77},
      {"reported loss", false, false, false, 1000, false, 77},
      {"report failed", false, true, true, 1000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BotMatch b;
    CachedUserGetEndGameSerializable withBot = cached;
    // 1234 differs from both starting trophy counts, so the reported number shows its source. It
    // is set on the win result alone, yet the cached loss expects it too: the bot's trophies come
    // from the win result either way.
    withBot.win_result.opponentTrophy = 1234;
    if (c.hasCached) b.m.backend.cached[0] = std::optional(withBot);
    b.m.backend.reports[0] = c.reportFails ? flow_test::RecordingBackend::Result(platform::Fail("backend", "down"))
                                           : flow_test::RecordingBackend::Result(Result(77, 12));
    // Holding the answer separates what happens when the report is sent from what waits for its
    // reply.
    b.m.backend.holdReports = true;
    b.FetchCached();
    EXPECT_EQ(b.s->cachedGameEndResult.has_value(), c.hasCached);
    // Drops the calls made so far, so the count below covers the end alone.
    b.m.backend.calls.clear();
    b.End(c.success);

    ASSERT_EQ(b.m.backend.calls.size(), 1u);
    const auto& call = b.m.backend.calls[0];
    EXPECT_EQ(call.kind, "battle");
    EXPECT_EQ(call.isWin, c.success);
    EXPECT_EQ(call.playerIndex, 0);
    EXPECT_EQ(call.userId, "u0");
    EXPECT_EQ(call.number, c.reportedBotTrophy);
    EXPECT_EQ(call.text, "Chef");

    // Nothing ends on the host while the report is out.
    EXPECT_EQ(b.m.ClientManager(0)->matchResult.has_value(), c.resultBeforeReport);
    EXPECT_EQ(b.m.backend.matchEnds, 0);
    EXPECT_NE(b.s->GetGameState(), GameState::Ending);
    // Lets the held report answer. The match then ends once, even when that answer is a failure.
    b.m.h.OnServer([&] { b.m.backend.Release(); });
    b.m.Settle();
    EXPECT_EQ(b.m.backend.matchEnds, 1);
    EXPECT_EQ(b.s->GetGameState(), GameState::Ending);

    const auto& result = b.m.ClientManager(0)->matchResult;
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->success, c.success);
    // A cached win pays 40 and a cached loss 5. Without a cache the report's 77 counts, and a
    // failed report still delivers a result, with a change of 0.
    EXPECT_EQ(result->firstCurrencyChange, c.gold);
    // Only the person's client hears the end.
    EXPECT_FALSE(b.m.ClientManager(1)->matchResult.has_value());
  }
}

TEST(BotMatchEnd, EventMatchSendsEmptyEndDataAndWaitsForTheEventReport) {
  MatchOptions o;
  o.gameModeId = "challenge";
  BotMatch b(o);
  // The fetch runs without a modifier, but an event end never uses it.
  b.m.backend.cached[0] = std::optional(CachedUserGetEndGameSerializable{Result(40, 30), Result(5, -10)});
  b.FetchCached();
  ASSERT_TRUE(b.s->cachedGameEndResult.has_value());
  b.m.backend.calls.clear();
  b.m.backend.holdReports = true;
  b.m.spawner.enemyNumber = {0, 3};
  b.End(true);

  ASSERT_EQ(b.m.backend.calls.size(), 1u);
  EXPECT_EQ(b.m.backend.calls[0].kind, "event");
  EXPECT_EQ(b.m.backend.calls[0].text, "challenge");
  // The sum is 1256, the same score the client shows below.
  EXPECT_EQ(b.m.backend.calls[0].number, 1000 + 6 + 250);
  const auto& result = b.m.ClientManager(0)->matchResult;
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->success);
  // The cached win holds 40 gold, so a sum of zero shows it was left out.
  EXPECT_EQ(result->firstCurrencyChange + result->secondCurrencyChange, 0);
  EXPECT_EQ(b.m.ClientManager(0)->UserGameModeScore, 1256);
  EXPECT_EQ(b.m.backend.matchEnds, 0);
  b.m.h.OnServer([&] { b.m.backend.Release(); });
  b.m.Settle();
  EXPECT_EQ(b.m.backend.matchEnds, 1);
  EXPECT_EQ(b.s->GetGameState(), GameState::Ending);
}

TEST(BotMatchEnd, AnEventModifierSkipsThePrecomputedFetch) {
  MatchOptions o;
  o.eventModifier = EventModifierTypes::DoubleMana;
  BotMatch b(o);
  b.m.backend.cached[0] = std::optional(CachedUserGetEndGameSerializable{Result(40, 30), Result(5, -10)});
  // Cleared before the fetch here, so that the check below would catch a call made by it.
  b.m.backend.calls.clear();
  b.FetchCached();
  EXPECT_FALSE(b.s->cachedGameEndResult.has_value());
  EXPECT_TRUE(b.m.backend.calls.empty());
}

TEST(BotMatchEnd, PlayerGoneStillReportsAndEnds) {
  BotMatch b;
  // Player 0 has no connection, so no client can be told; the report and the match end must not
  // depend on one.
  b.m.players.connections[0] = nullptr;
  b.m.backend.reports[0] = Result(77, 12);
  b.End(true);
  EXPECT_EQ(b.m.backend.calls.size(), 1u);
  EXPECT_FALSE(b.m.ClientManager(0)->matchResult.has_value());
  EXPECT_EQ(b.m.backend.matchEnds, 1);
  EXPECT_EQ(b.s->GetGameState(), GameState::Ending);
}

TEST(BotMatchEnd, FirstTutorialMatchLeavesTheEndToTheTutorial) {
  MatchOptions o;
  o.isTutorial = true;
  BotMatch b(o);
  b.End(true);
  // The match counts as finished, but nothing is reported, sent to the client or ended on the
  // host.
  EXPECT_TRUE(b.s->finished());
  EXPECT_TRUE(b.m.backend.calls.empty());
  EXPECT_FALSE(b.m.ClientManager(0)->matchResult.has_value());
  EXPECT_EQ(b.m.backend.matchEnds, 0);
  EXPECT_NE(b.s->GetGameState(), GameState::Ending);
}

}  // namespace
}  // namespace battle::flow
