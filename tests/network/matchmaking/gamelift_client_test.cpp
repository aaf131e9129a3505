// The matchmaking client against the matchmaking stand-in over real loopback
// websockets, each phone on its own stepped Runtime; the stand-in's clock
// follows the phones' stepped time.
#include "network/matchmaking/gamelift_client.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/network/matchmaking/matchmaking_world.h"
#include "platform/tween/runner.h"

namespace {

using namespace mm_test;


TEST(GameliftClientTest, TwoSearchesMeetThroughTheProposalAndCompleteWithTheirSessions) {
  for (bool acceptance : {true, false}) {
    SCOPED_TRACE(acceptance ? "acceptance required" : "no acceptance");
    MatchmakingStandInOptions options;
    options.acceptanceRequired = acceptance;
    options.botWaitSeconds = 600;  // the two must meet each other, however slow the machine
    World world(options);
    Phone& a = world.Add("u1");
    Phone& b = world.Add("u2");
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    b.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    // Both phones are stepped together, since neither search can finish without the other's
    // progress.
    ASSERT_TRUE(world.StepUntil([&] { return Completed(a) && Completed(b); }));
    for (Phone* p : {&a, &b}) {
      EXPECT_EQ(p->client->host, "127.0.0.1");
      EXPECT_EQ(p->client->port, 7777);
      // Each player's session id is built from the user id, so a client that picked the other
      // player's entry would fail here.
      EXPECT_EQ(p->client->playerSessionId, "ps-" + p->port.userId);
      EXPECT_EQ(p->port.matchId, "m-1");
      EXPECT_FALSE(p->port.bot);
      EXPECT_TRUE(p->port.Saw("ConnectToGameSession(-1)"));  // the proposal pre-loads
      // An accept message must reach the service exactly when the proposal asks for one. The
      // pre-load above happens in both runs.
      EXPECT_EQ(world.Received(p->port.userId + " accept_match"), acceptance);
    }
    EXPECT_EQ(a.port.opponentId, "u2");
    EXPECT_EQ(b.port.opponentId, "u1");
    // The socket closes after the completion and the client is free again.
    ASSERT_TRUE(world.StepUntil([&] { return a.client->NewMatchmakingAvailable() && b.client->NewMatchmakingAvailable(); }, 2));
    // A search that ends in a match must not close the search panel the way a failed one does.
    EXPECT_FALSE(a.port.Saw("CloseMatchMakingSearchPanel"));
  }
}

TEST(GameliftClientTest, CoopAndEventSearchesPairWithTheirOwnKind) {
  struct Case {
    const char* name;
    bool coop;
    std::string eventA, eventB;
    bool pair;
    const char* mode;
  };
  // Searches for different events must not meet. Each phone then ends in its own bot match, which
  // gives two allocations instead of one.
  for (const Case& c : {Case{"co-op", true, "", "", true, "coop"}, Case{"same event", false, "random_kravo", "random_kravo", true, "pvp"},
                        Case{"different events", false, "random_kravo", "challenge_1", false, "pvp"}}) {
    SCOPED_TRACE(c.name);
    MatchmakingStandInOptions options;
    // Short enough for the pair that never meets to get its bots within the six seconds allowed
    // below.
    options.botWaitSeconds = 3;
    World world(options);
    Phone& a = world.Add("u1");
    Phone& b = world.Add("u2");
    a.port.coop = b.port.coop = c.coop;
    a.port.gameModeId = c.eventA;
    b.port.gameModeId = c.eventB;
    a.Do([](GameliftClient& cl) { cl.MatchMakingConnect(); });
    b.Do([](GameliftClient& cl) { cl.MatchMakingConnect(); });
    ASSERT_TRUE(world.StepUntil([&] { return Completed(a) && Completed(b); }, 6));
    const auto allocations = world.standIn().Allocations();
    // Stops the case on a wrong count, because the next lines index the first allocation.
    ASSERT_EQ(allocations.size(), c.pair ? 1u : 2u);
    EXPECT_EQ(allocations[0]["game_properties"]["game_mode"], c.mode);
    EXPECT_EQ(allocations[0]["game_properties"]["is_event_match"], c.eventA.empty() ? "0" : "1");
    EXPECT_EQ(a.port.bot, !c.pair);
    if (!c.eventA.empty()) {
      EXPECT_EQ(a.port.modifier, 2);
    }
    // Each kind of search has its own start message. Two of them means one per phone, with no
    // resend.
    EXPECT_EQ(world.CountReceived(c.coop ? "start_coop_matchmaking" : c.eventA.empty() ? "start_matchmaking" : "start_event_matchmaking"), 2);
  }
}

TEST(GameliftClientTest, DestroyingTheClientMidSearchLeavesNothingRunning) {
  World world;
  // This phone is created outside the world's own list so that its client can be destroyed while
  // its runtime and port live on. The test therefore has to step it by hand.
  auto phone = std::make_unique<Phone>("u1", world.standIn().Endpoint());
  phone->Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  // Stepped frames alone do not move a real socket, so each round also sleeps to give the network
  // threads time. The loop gives up after 200 frames, or 4 s of stepped time.
  for (int i = 0; i < 200 && world.CountReceived("start_matchmaking") == 0; ++i) {
    phone->runtime.Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(world.CountReceived("start_matchmaking"), 1);
  world.standIn().Tick(100);  // a heartbeat and the bot proposal are on their way
  phone->Do([](GameliftClient&) {});
  // Only the client goes. Events already queued on the runtime still run in the following frames
  // and must not touch the destroyed object.
  phone->client.reset();
  for (int i = 0; i < 50; ++i) {
    phone->runtime.Step(0.02f);  // whatever the socket queued finds the client gone
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Handling the bot proposal would have pre-loaded the match scene, so this call would be the
  // trace of a callback that outlived its client.
  EXPECT_FALSE(phone->port.Saw("ConnectToGameSession(-1)"));
}

TEST(GameliftClientTest, ALonePlayerGetsABotMatchAfterTheWait) {
  World world;
  Phone& a = world.Add("u1");
  a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  ASSERT_TRUE(world.StepUntil([&] { return Completed(a); }, 8));
  // The bot wait is about five seconds here, and the bound sits slightly below that to leave room
  // for stepping. Completing earlier would mean the wait was skipped.
  EXPECT_GE(world.now, 4.98);
  EXPECT_TRUE(a.port.bot);
  EXPECT_EQ(a.port.opponentId, "");
  ASSERT_EQ(world.standIn().Allocations().size(), 1u);
  // A bot match is allocated for the one real player, and the bot does not appear in the player
  // list.
  EXPECT_EQ(world.standIn().Allocations()[0]["players"].size(), 1u);
  // Heartbeats came all along and changed nothing.
  EXPECT_EQ(a.port.Count("CheckSceneLoadAndConnectToGameSession(false)"), 1);
}

// The match scene's load kills every tween, the search's cooldown among
// them: the next search (the second match of a run) starts all the same.
TEST(GameliftClientTest, ASearchAfterAMatchStartsThoughTheSceneChangeKilledTheCooldown) {
  World world;
  Phone& a = world.Add("u1");
  a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  ASSERT_TRUE(world.StepUntil([&] { return Completed(a); }, 8));
  // The scene change, every frame until the socket's close has come and gone.
  ASSERT_TRUE(world.StepUntil([&] {
    // Killing once would not be enough. The close arrives from a real socket in some later frame,
    // and a cooldown tween started then would survive an earlier kill.
    a.runtime.tweens().KillAll();
    return a.client->NewMatchmakingAvailable();
  }, 2));
  // Taken before the second search, so that the wait below looks for exactly one further
  // allocation whatever the first search left behind.
  const size_t allocations = world.standIn().Allocations().size();
  a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  ASSERT_TRUE(world.StepUntil([&] { return world.standIn().Allocations().size() == allocations + 1; }, 8));
  // One start message for each of the two searches. A higher count would mean the client had also
  // restarted by itself.
  EXPECT_EQ(world.CountReceived("start_matchmaking"), 2);
}

TEST(GameliftClientTest, TheServicesFailuresEndAsTheClientPromises) {
  using S = MatchmakingStandIn::Switch;
  struct Case {
    const char* name;
    S fault;
    bool completes;    // a later search still reaches a match
    int starts;        // start messages the service saw by the end
    bool cancelSent;
    bool panelClosed;
  };
  // Drop and fail end the search for good and close the panel, and fail also sends a cancel. After
  // a time out the client starts again by itself, hence two starts and a match. Garbage is passed
  // over, and the same search completes with its single start.
  for (const Case& c : {Case{"drop", S::Drop, false, 1, false, true}, Case{"fail", S::Fail, false, 1, true, true},
                        Case{"time out", S::TimeOut, true, 2, false, false},
                        Case{"garbage", S::Garbage, true, 1, false, false}}) {
    SCOPED_TRACE(c.name);
    World world;
    world.standIn().SetSwitch(c.fault);
    Phone& a = world.Add("u1");
    a.Do([](GameliftClient& cl) { cl.MatchMakingConnect(); });
    // The result is not asserted here because two of the faults never complete. Those cases use up
    // the whole eight seconds, which also gives an unwanted restart time to show.
    world.StepUntil([&] { return Completed(a); }, 8);
    EXPECT_EQ(Completed(a), c.completes);
    EXPECT_EQ(world.CountReceived("start_matchmaking"), c.starts);
    EXPECT_EQ(world.Received("u1 cancel_matchmaking"), c.cancelSent);
    EXPECT_EQ(a.port.Saw("CloseMatchMakingSearchPanel"), c.panelClosed);
    if (!c.completes) {
      // After a failure the client must be idle and without a socket, or the player could not
      // begin another search.
      EXPECT_TRUE(a.client->NewMatchmakingAvailable());
      EXPECT_FALSE(a.client->hasSocket());
    }
    EXPECT_FALSE(a.port.Saw("Popup(Relog,fromStart)"));
  }
}

TEST(GameliftClientTest, VersionRefusalAndARunningMatchHandTheFlowControllerItsRelogOrRejoin) {
  {
    MatchmakingStandInOptions options;
    options.refusedVersions = {"0.9.0"};
    World world(options);
    Phone& a = world.Add("u1");
    // The phone reports the version the service was told to refuse, so its search is turned away.
    a.port.version = "0.9.0";
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    ASSERT_TRUE(world.StepUntil([&] { return a.port.Saw("Popup(InternetConnectionLostRelog)"); }, 2));
    EXPECT_TRUE(a.port.Saw("CloseMatchMakingSearchPanel"));
    EXPECT_TRUE(world.StepUntil([&] { return a.client->NewMatchmakingAvailable(); }, 1));
  }
  {
    MatchmakingStandInOptions options;
    options.runningMatch = [](const std::string& user) -> std::optional<json> {
      return json{{"IsMatchFound", true},
                  {"GameSessionInfo", {{"MatchId", "m-9"}, {"GameMode", "coop"}, {"IsFriendly", "1"}, {"IsBotMatch", false}, {"Arena", 3}}},
                  {"Host", "10.1.1.1"},
                  {"Port", 7001}};
    };
    World world(options);
    Phone& a = world.Add("u1");
    // The running-match answer carries no player session id. The client has to keep the one it
    // already holds, and the marker set here shows that it does.
    a.client->playerSessionId = "ps-old";
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    // The argument is true for a rejoin. A freshly completed search makes the same call with
    // false.
    ASSERT_TRUE(world.StepUntil([&] { return a.port.Saw("CheckSceneLoadAndConnectToGameSession(true)"); }, 2));
    EXPECT_EQ(a.client->host, "10.1.1.1");
    EXPECT_EQ(a.client->port, 7001);
    EXPECT_EQ(a.client->playerSessionId, "ps-old");
    EXPECT_EQ(a.port.matchId, "m-9");
    // Mode and friendliness are taken from the answer: the text coop and the text 1 become the
    // port's two flags.
    EXPECT_TRUE(a.port.coop);
    EXPECT_TRUE(a.port.friendly);
  }
}

TEST(GameliftClientTest, FriendlyRoomsByCodeWithAnInvalidCodeOnTheSameSocket) {
  MatchmakingStandInOptions options;
  options.botWaitSeconds = 600;
  World world(options);
  Phone& host = world.Add("u1");
  Phone& guest = world.Add("u2");
  // Code 0 asks for a new room. Any other number is a room to join, which is how the guest uses
  // the same method below.
  host.Do([](GameliftClient& c) { c.FriendlyMatchmakingConnect(0); });
  int32_t code = 0;
  ASSERT_TRUE(world.StepUntil([&] {
    // The code exists only inside the recorded call text. The rfind at position 0 is a prefix
    // test, and the prefix is 19 characters long, so a call ending in (4821) yields 4821, with
    // stoi stopping at the bracket.
    for (const auto& call : host.port.calls)
      if (call.rfind("FriendlyBattleCode(", 0) == 0) code = std::stoi(call.substr(19));
    return code != 0;
  }, 3));
  EXPECT_GT(world.standIn().KeepAlivesReceived(), 0u);
  EXPECT_EQ(world.CountReceived("connect_room"), 0);  // the creator sends only keep-alives

  // 1 stands for a code that matches no room, and the service answers with a message instead of a
  // match.
  guest.Do([](GameliftClient& c) { c.FriendlyMatchmakingConnect(1); });
  ASSERT_TRUE(world.StepUntil([&] { return guest.port.Saw("SetFriendlyJoinMessage"); }, 2));
  ASSERT_TRUE(world.StepUntil([&] { return guest.client->NewMatchmakingAvailable(); }, 1));
  // A refused code frees the client for another try but keeps the socket open, with the
  // keep-alives stopped. The two open connections are the host's and the guest's.
  EXPECT_TRUE(guest.client->websocketConnected);
  EXPECT_FALSE(guest.client->keepAliveRunning());
  EXPECT_EQ(world.standIn().OpenConnections(), 2u);

  // The lambda copies the real code, and the second attempt starts while the guest's socket is
  // still connected.
  guest.Do([code](GameliftClient& c) { c.FriendlyMatchmakingConnect(code); });
  ASSERT_TRUE(world.StepUntil([&] { return Completed(host) && Completed(guest); }, 3));
  EXPECT_EQ(world.standIn().Allocations().back()["game_properties"]["is_friendly"], "1");
  EXPECT_TRUE(host.port.friendly && guest.port.friendly);
  // Friendly matches go from the joined room straight to completion, so neither side sends an
  // acceptance.
  EXPECT_EQ(world.CountReceived("accept_match"), 0);
}

TEST(GameliftClientTest, AReservedRoomBringsBothInvitedPlayersIntoOneMatch) {
  for (bool coop : {false, true}) {
    SCOPED_TRACE(coop ? "co-op" : "pvp");
    World world;
    // The room exists before either player connects. Neither of them is its creator, and both join
    // with the same code.
    const int32_t code = world.standIn().ReserveRoom();
    Phone& inviter = world.Add("u1");
    Phone& invited = world.Add("u2");
    inviter.port.coop = invited.port.coop = coop;
    invited.Do([code](GameliftClient& c) { c.FriendlyMatchmakingConnect(code); });
    // Waits until the first player is in the room before the second connects, which fixes the
    // order of arrival. Co-op joins under a message name of its own.
    ASSERT_TRUE(world.StepUntil([&] { return world.CountReceived(coop ? "connect_room_coop" : "connect_room") == 1; }, 2));
    inviter.Do([code](GameliftClient& c) { c.FriendlyMatchmakingConnect(code); });
    ASSERT_TRUE(world.StepUntil([&] { return Completed(inviter) && Completed(invited); }, 3));
    ASSERT_EQ(world.standIn().Allocations().size(), 1u);
    const json properties = world.standIn().Allocations()[0]["game_properties"];
    EXPECT_EQ(properties["is_friendly"], "1");
    EXPECT_EQ(properties["game_mode"], coop ? "coop" : "pvp");
    EXPECT_EQ(inviter.port.opponentId, "u2");
  }
}

TEST(GameliftClientTest, CancelsAndRepeatedStarts) {
  {
    SCOPED_TRACE("cancel before the socket opens");
    World world;
    Phone& a = world.Add("u1");
    // Both calls run in one go with no frame between them, so the cancel comes while the socket is
    // still opening.
    a.Do([](GameliftClient& c) {
      c.MatchMakingConnect();
      c.MatchmakingCancel();
    });
    // The cancel is kept until it can be sent: it still reaches the service, while the start
    // message is never sent.
    ASSERT_TRUE(world.StepUntil([&] { return world.Received("u1 cancel_matchmaking"); }, 2));
    world.StepFor(0.5);
    EXPECT_EQ(world.CountReceived("start_matchmaking"), 0);
    EXPECT_TRUE(a.client->NewMatchmakingAvailable());
  }
  {
    SCOPED_TRACE("a second start only asks for a running match");
    World world;
    Phone& a = world.Add("u1");
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    // The first start must have reached the service before the second call, otherwise the counts
    // below could not tell the two apart.
    ASSERT_TRUE(world.StepUntil([&] { return world.CountReceived("start_matchmaking") == 1; }, 2));
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    world.StepFor(0.5);
    EXPECT_EQ(a.port.Count("CheckOngoingMatchAndReconnect"), 1);
    // The repeated call neither opens a second socket nor sends a second start.
    EXPECT_EQ(world.standIn().OpenConnections(), 1u);
    EXPECT_EQ(world.CountReceived("start_matchmaking"), 1);
  }
  {
    SCOPED_TRACE("a cancel after the acceptance does nothing");
    // These three are captured by reference in the allocation callback, so they are declared
    // before the world that uses it and outlive it.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    MatchmakingStandInOptions options;
    options.botWaitSeconds = 0.5;
    // Holds the match between acceptance and completion for as long as the test needs. The wait
    // checks the flag first, so a release that comes before the callback does not leave it
    // waiting.
    options.allocate = [&](const json& request) -> std::optional<json> {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
      return FakeAllocation(request);
    };
    World world(options);
    Phone& a = world.Add("u1");
    a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    ASSERT_TRUE(world.StepUntil([&] { return a.client->matchIsAccepted; }, 3));
    a.Do([](GameliftClient& c) { c.MatchmakingCancel(); });
    world.StepFor(0.3);
    EXPECT_FALSE(world.Received("u1 cancel_matchmaking"));
    // The ignored cancel must leave the connection open, because the completion still has to
    // arrive over it.
    EXPECT_TRUE(a.client->hasSocket());
    {
      // The flag changes under the mutex so that the waiting thread cannot miss it between its
      // check and its sleep. The inner scope frees the lock before the notification.
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    EXPECT_TRUE(world.StepUntil([&] { return Completed(a); }, 3));
  }
}

TEST(GameliftClientTest, PreloadsAtOnceInTheFirstArenaElseAfterTheDelay) {
  struct Case {
    const char* name;
    int32_t randomArena;
    bool coop;
    std::string eventId;
    double preloadedBy;  // stepped seconds after the socket opened
  };
  // Only an ordinary search in arena 0 pre-loads at once. Co-op and event searches also have arena
  // 0 here and still wait the full 1.5 s, so the arena alone does not decide.
  for (const Case& c : {Case{"pvp arena 0", 0, false, "", 0.05}, Case{"pvp arena 3", 3, false, "", 1.5},
                        Case{"coop", 0, true, "", 1.5}, Case{"event", 0, false, "random_kravo", 1.5}}) {
    SCOPED_TRACE(c.name);
    // Hand-driven sockets keep real network delay out of the measurement, so the times below
    // depend on stepped frames alone.
    mm_test::HandSocketWorld sockets;
    mm_test::RecordingPort port;
    port.randomArena = c.randomArena;
    port.coop = c.coop;
    port.gameModeId = c.eventId;
    platform::engine::Runtime rt;
    GameliftClientOptions options;
    options.endpoints.test = "ws://127.0.0.1:1/matchmaking";
    options.socketFactory = sockets.Factory();
    options.latencyService = std::make_shared<mm_test::FixedLatencies>();
    auto client = std::make_unique<GameliftClient>(rt, port, options);
    client->MatchMakingConnect();
    sockets.Open();
    rt.Step(0.02f);  // the open event reaches the main thread
    const double opened = rt.time().unscaledTime();
    // Co-op and event searches pre-load with -1 in place of an arena. An ordinary search passes
    // its arena number, for example ConnectToGameSession(3).
    const std::string preload = "ConnectToGameSession(" + std::to_string(c.coop || !c.eventId.empty() ? -1 : c.randomArena) + ")";
    while (!port.Saw(preload) && rt.time().unscaledTime() - opened < 3) rt.Step(0.02f);
    // The loop also ends after 3 s, so a pre-load that never comes yields about 3 here and fails
    // the comparison.
    const double at = rt.time().unscaledTime() - opened;
    EXPECT_NEAR(at, c.preloadedBy, 0.05);
    // Once the scene is pre-loaded, the client waits in it for the match and the player can no
    // longer cancel with the button.
    EXPECT_TRUE(client->matchLoadedWaitingMatchmaking);
    EXPECT_TRUE(port.Saw("DisableMatchmakingCancelButton"));
  }
}

TEST(GameliftClientTest, ASocketLostUnderThePreloadedSceneSearchesAgainAfterTheCooldown) {
  World world;
  world.standIn().SetSwitch(MatchmakingStandIn::Switch::Drop);
  Phone& a = world.Add("u1");
  a.port.randomArena = 0;  // pre-loads at once
  a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  // Both conditions matter. A socket lost before the pre-load would end the search, while a loss
  // after it has to lead to a new one.
  ASSERT_TRUE(world.StepUntil([&] { return a.client->matchLoadedWaitingMatchmaking && !a.client->hasSocket(); }, 2));
  const double lost = world.now;
  ASSERT_TRUE(world.StepUntil([&] { return world.CountReceived("start_matchmaking") == 2; }, 2));
  // The second start must not follow at once, since the client lets its cooldown pass before
  // connecting again.
  EXPECT_GE(world.now - lost, 0.28);
  // The restart is an ordinary new search, not a question about a match already running.
  EXPECT_FALSE(a.port.Saw("CheckOngoingMatchAndReconnect"));
  EXPECT_TRUE(world.StepUntil([&] { return Completed(a); }, 8));
}

}  // namespace
