// Stuck-search checks and pause handling on a socket the test drives by hand.
#include <filesystem>

#include <gtest/gtest.h>

#include "network/matchmaking/gamelift_client.h"
#include "platform/base/settings_store.h"
#include "tests/network/matchmaking/matchmaking_doubles.h"

namespace {

using network::matchmaking::GameliftClient;
using network::matchmaking::GameliftClientOptions;

// Brings a client up to an open socket with its search or friendly connection under way. Members
// are destroyed in reverse order, so the client, declared last, goes before the runtime, port and
// sockets it was built on. The epoch is declared before the runtime because the runtime's clock
// keeps its address.
struct Fixture {
  explicit Fixture(bool friendly = false) {
    GameliftClientOptions options;
    options.endpoints.test = "ws://127.0.0.1:1/matchmaking";
    options.socketFactory = sockets.Factory();
    options.latencyService = std::make_shared<mm_test::FixedLatencies>();
    port.loadDelay = 100;  // no pre-load during these tests
    client = std::make_unique<GameliftClient>(runtime, port, options);
    if (friendly)
      client->FriendlyMatchmakingConnect(0);
    else
      client->MatchMakingConnect();
    // The test opens the socket itself. The frames that follow let the client handle the event
    // before a test body begins.
    sockets.Open();
    Step(0.1);
  }
  static platform::engine::RuntimeOptions Options(int64_t* epoch) {
    platform::engine::RuntimeOptions o;
    o.dataPath = std::filesystem::temp_directory_path() / "mtd-mm-checks";
    // The clock reads through the pointer, so a test moves wall time by changing the fixture's
    // epoch. Stepping frames does not move it.
    o.epochClock = [epoch] { return *epoch; };
    return o;
  }
  // Runs whole frames of 0.02 s, rounding up: 0.1 gives 5 frames and 0.21 gives 11, which is 0.22
  // s. The small tolerance prevents an extra frame when the summed steps land just below the
  // target.
  void Step(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) runtime.Step(0.02f);
  }
  // Counts ordinary searches only. The names of the co-op and event start messages do not contain
  // this text.
  int Starts() const {
    int n = 0;
    for (const auto& s : sockets.sent) n += s.find("start_matchmaking") != std::string::npos;
    return n;
  }
  bool CancelSent() const {
    for (const auto& s : sockets.sent)
      if (s.find("cancel_matchmaking") != std::string::npos) return true;
    return false;
  }
  // Milliseconds, which is why the tests multiply seconds by 1000 before adding them.
  int64_t epoch = 1'800'000'000'000;
  mm_test::HandSocketWorld sockets;
  mm_test::RecordingPort port;
  platform::engine::Runtime runtime{Options(&epoch)};
  std::unique_ptr<GameliftClient> client;
};

TEST(GameliftClientChecksTest, AFailedSendRelogsOnlyWhenNoCloseFollows) {
  struct Case {
    const char* name;
    bool friendly;
    bool closeFollows;
    int scene;
    bool relog;
  };
  // The first row is the only one that relogs. Each of the others changes one condition of it: a
  // close arrives, the connection is friendly, or the scene is not 2.
  for (const Case& c : {Case{"menu, no close", false, false, 2, true}, Case{"close follows", false, true, 2, false},
                        Case{"friendly", true, false, 2, false}, Case{"other scene", false, false, 5, false}}) {
    SCOPED_TRACE(c.name);
    Fixture f(c.friendly);
    f.port.scene = c.scene;
    f.sockets.sendsSucceed = false;
    f.Step(0.21);  // one keep-alive fails
    f.sockets.sendsSucceed = true;
    // 1006 is the WebSocket code for a connection that ended without a close frame.
    if (c.closeFollows) f.sockets.CloseFromService(1006);
    // The two steps bracket the delay. The popup must still be missing 1.9 s after the failing
    // window and, in the one relogging case, be there 0.2 s later.
    f.Step(1.9);
    EXPECT_FALSE(f.port.Saw("Popup(Relog,fromStart)"));
    f.Step(0.2);
    EXPECT_EQ(f.port.Saw("Popup(Relog,fromStart)"), c.relog);
  }
}

TEST(GameliftClientChecksTest, AResumeResendsWithinFifteenSecondsAndCancelsLater) {
  struct Case {
    const char* name;
    int64_t away;
    bool friendly;
    bool resent, cancelled;
  };
  // The limit includes 15 s itself: 15 resends the start message, 16 sends a cancel instead. A
  // friendly connection away for 16 s does neither.
  for (const Case& c : {Case{"15 s", 15, false, true, false}, Case{"16 s", 16, false, false, true},
                        Case{"friendly 16 s", 16, true, false, false}}) {
    SCOPED_TRACE(c.name);
    Fixture f(c.friendly);
    const int before = f.Starts();
    f.client->GameliftClientOnApplicationPause(true);
    // The time away comes from the epoch clock. The few frames stepped next are far too short to
    // reach the limit.
    f.epoch += c.away * 1000;
    f.Step(0.2);
    f.client->GameliftClientOnApplicationPause(false);
    f.Step(0.1);
    EXPECT_EQ(f.Starts() > before, c.resent);
    EXPECT_EQ(f.CancelSent(), c.cancelled);
  }
}

TEST(GameliftClientChecksTest, NoticesWithinATenthOfASecondCountOnce) {
  Fixture f;
  const int before = f.Starts();
  f.client->GameliftClientOnApplicationPause(true);
  // Five seconds away is inside the resend limit, so the resume does send a start message that can
  // be counted.
  f.epoch += 5000;
  f.Step(0.2);
  f.client->GameliftClientOnApplicationPause(false);
  // Three frames pass, so the second resume notice falls inside the tenth of a second and must not
  // send another start.
  f.Step(0.06);
  f.client->GameliftClientOnApplicationPause(false);
  f.Step(0.1);
  EXPECT_EQ(f.Starts(), before + 1);
  // A second pause within 0.1 s keeps the first pause time.
  f.client->GameliftClientOnApplicationPause(true);
  // The stored setting is what a later resume measures from, so the test compares it directly
  // before and after the repeated notice.
  const int32_t stored = f.runtime.settings().GetInt(GameliftClient::APP_PAUSE_TIME_MATCHMAKING);
  f.epoch += 50;
  f.Step(0.04);
  f.client->GameliftClientOnApplicationPause(true);
  EXPECT_EQ(f.runtime.settings().GetInt(GameliftClient::APP_PAUSE_TIME_MATCHMAKING), stored);
}

TEST(GameliftClientChecksTest, AnAcceptedMatchAfterAResumeIsCheckedThenRelogs) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "the backend knows the match" : "no match");
    Fixture f;
    // Sets what the port answers when asked for a running match. The check is made in both runs,
    // and only a negative answer leads to the popup.
    f.port.ongoingAnswer = running;
    f.sockets.Message(R"({"type":0,"acceptance_required":true})");
    f.Step(0.1);
    // Everything below depends on the accepted state, which the proposal message has to produce
    // first.
    ASSERT_TRUE(f.client->matchIsAccepted);
    f.client->GameliftClientOnApplicationPause(true);
    f.client->GameliftClientOnApplicationPause(false);
    // The check is delayed after the resume: not yet made after 1.9 s, made by 2.1 s.
    f.Step(1.9);
    EXPECT_FALSE(f.port.Saw("CheckOngoingMatchAndReconnect"));
    f.Step(0.2);
    EXPECT_TRUE(f.port.Saw("CheckOngoingMatchAndReconnect"));
    EXPECT_EQ(f.port.Saw("Popup(Relog,fromStart)"), !running);
  }
}

TEST(GameliftClientChecksTest, AFailureAfterAcceptingRelogsInAMatchSceneWithoutAMatchId) {
  for (const char* matchId : {"", "m-1"}) {
    SCOPED_TRACE(*matchId ? "with a match id" : "without a match id");
    Fixture f;
    f.sockets.Message(R"({"type":0,"acceptance_required":true})");
    f.Step(0.1);
    ASSERT_TRUE(f.client->matchIsAccepted);
    // The scene changes only after the acceptance, so the failure finds the client accepted and
    // already in the match scene.
    f.port.scene = network::matchmaking::kPvpMatchSceneIndex;
    f.port.matchId = matchId;
    f.sockets.Message(R"({"type":3})");
    f.Step(0.1);
    // Once a match was accepted, a failure does not send a cancel, whether or not the port holds a
    // match id.
    EXPECT_FALSE(f.CancelSent());
    EXPECT_EQ(f.port.Saw("Popup(Relog,fromStart)"), !*matchId);
    f.Step(0.3);
    EXPECT_TRUE(f.client->NewMatchmakingAvailable());
  }
}

TEST(GameliftClientChecksTest, CompletionDataDecidesTheMatchOrTheRunningMatchCheck) {
  const std::string two = R"({"type":2,"success":true,"data":{"players":[{"playerId":"u1","playerSessionId":"ps-1"},)"
                          R"({"playerId":"u2","playerSessionId":"ps-2"}],"ipAddress":"10.0.0.5","port":7001,"gameSessionArn":"m-1","arena":4}})";
  const std::string one = R"({"type":2,"success":true,"data":{"players":[{"playerId":"u1","playerSessionId":"ps-1"}],)"
                          R"("ipAddress":"10.0.0.5","port":7001,"gameSessionArn":"m-1"}})";
  // The client's own entry, u1, stands in the middle. Expecting ps-1 below shows that the session
  // is looked up by player id and not taken from the first entry.
  const std::string three = R"({"type":2,"success":true,"data":{"players":[{"playerId":"u3","playerSessionId":"ps-3"},)"
                            R"({"playerId":"u1","playerSessionId":"ps-1"},{"playerId":"u2","playerSessionId":"ps-2"}],)"
                            R"("ipAddress":"10.0.0.5","port":7001,"gameSessionArn":"m-1"}})";
  const std::string stranger = R"({"type":2,"success":true,"data":{"players":[{"playerId":"u9","playerSessionId":"ps-9"}],)"
                               R"("ipAddress":"10.0.0.5","port":7001,"gameSessionArn":"m-1"}})";
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    bool matched;
    bool bot;
    std::string opponent;
    int checks;  // running-match checks asked for
  };
  // Exactly two players make a match against a person. One or three still connect, but as a bot
  // match. Completions without usable data, or without the client's own id, connect to nothing and
  // ask once for a running match.
  for (const Case& c : {Case{"two players", {two}, true, false, "u2", 0}, Case{"one player", {one}, true, true, "", 0},
                        Case{"three players", {three}, true, true, "", 0},
                        Case{"empty data", {R"({"type":2,"success":true,"data":{}})"}, false, false, "-", 1},
                        Case{"not success", {R"({"type":2,"success":false})"}, false, false, "-", 1},
                        Case{"not among the players", {stranger}, false, false, "-", 1},
                        Case{"a second completion while loading", {two, one}, true, false, "u2", 1}}) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // A marker no message contains. If it is still there at the end, the client never wrote an
    // opponent.
    f.port.opponentId = "-";
    // All texts arrive before the next frames, so in the last case the second completion meets a
    // client already loading. It must keep u2 as opponent and only add a running-match check.
    for (const auto& t : c.texts) f.sockets.Message(t);
    f.Step(0.1);
    EXPECT_EQ(f.port.Saw("CheckSceneLoadAndConnectToGameSession(false)"), c.matched);
    EXPECT_EQ(f.port.Count("CheckOngoingMatchAndReconnect"), c.checks);
    EXPECT_EQ(f.port.opponentId, c.opponent);
    if (c.matched) {
      EXPECT_EQ(f.port.bot, c.bot);
      EXPECT_EQ(f.client->host, "10.0.0.5");
      EXPECT_EQ(f.client->port, 7001);
      EXPECT_EQ(f.client->playerSessionId, "ps-1");
      EXPECT_EQ(f.port.matchId, "m-1");
      EXPECT_TRUE(f.client->loadingMatch);
    }
    EXPECT_GE(f.sockets.closes, 1);  // the search's socket is closed either way
  }
}

TEST(GameliftClientChecksTest, AForcedClearUnderAPreloadedSceneStartsNoNewSearch) {
  Fixture f;
  // The fixture's search began under the long delay, so it is cancelled and a second search
  // started to pre-load with this one.
  f.port.loadDelay = 0;
  f.client->MatchmakingCancel();  // nothing accepted: a normal cancel first, to restart cleanly
  f.sockets.CloseFromService();
  f.Step(0.4);
  f.client->MatchMakingConnect();
  f.sockets.Open();
  f.Step(0.1);
  ASSERT_TRUE(f.client->matchLoadedWaitingMatchmaking);
  // Each connection attempt adds an address, so an unchanged count proves that no new socket was
  // asked for.
  const size_t connects = f.sockets.urls.size();
  f.client->ForceClear();
  // Long enough for a restart after the cooldown to show. A lost socket under a pre-loaded scene
  // would search again, but a forced clear must not.
  f.Step(0.5);
  EXPECT_EQ(f.sockets.urls.size(), connects);
  EXPECT_TRUE(f.CancelSent());
  EXPECT_TRUE(f.client->NewMatchmakingAvailable());
}

}  // namespace
