// Keep-alive and latency on the loopback harness and the stepped clock.
#include "network/match/keep_alive.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"

namespace network::match {
namespace {

using platform::engine::GameObject;

// Used on both sides: the server spawns this object, and phone 1's spawn handler builds its
// counterpart under the same asset id.
GameObject* MakeKeepAlive() {
  GameObject* go = GameObject::Create("NetworkConnectionManager");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(NetworkConnectionManager::ASSET);
  go->AddComponent<NetworkConnectionManager>();
  return go;
}

// Connects the phones, spawns the manager on the server and registers both connections, but starts
// no loops. Tests therefore send pings and run checks by hand unless they call ServerStartLoops.
class KeepAliveTest : public ::testing::Test {
 protected:
  KeepAliveTest() {
    // Only phone 1 shows the manager (and so answers pings); phone 0 stays silent.
    h.OnClient(1, [&] {
      // Registered before ConnectAll, so the handler is in place when the server's spawn reaches
      // the phone.
      h.clientNet(1).client().RegisterSpawnHandler(NetworkConnectionManager::ASSET,
                                                   [](const platform::net::SpawnInfo&) { return MakeKeepAlive(); });
    });
    EXPECT_TRUE(h.ConnectAll());
    h.OnServer([&] {
      manager = MakeKeepAlive()->GetComponent<NetworkConnectionManager>();
      EXPECT_TRUE(h.serverNet().server().Spawn(&manager->gameObject()));
      for (int i = 0; i < 2; ++i) manager->InitializeConnection(Id(i));
    });
    h.StepFor(0.2);
  }
  int Id(int i) { return h.ServerConnectionOf(i)->connectionId(); }
  void Server(const std::function<void()>& fn) { h.OnServer(fn); }

  harness::MatchHarness h;
  NetworkConnectionManager* manager = nullptr;
};

TEST_F(KeepAliveTest, PingsOnlyAfterTheFirstTenSecondsAndIdsWrap) {
  // The fixture has already stepped 0.2 s, so this makes 9 s; the 1.2 s step below brings it to
  // 10.2 s, past the quiet period.
  h.StepFor(8.8);  // 9 s after the connections were accepted
  Server([&] { manager->SendPingToActiveConnections(); });
  EXPECT_TRUE(manager->_sentPings.empty());
  h.StepFor(1.2);
  Server([&] {
    // Two connections take the next two ids: 65535, then 0 after the 16-bit wrap.
    manager->_lastUsedId = 65534;
    manager->SendPingToActiveConnections();
  });
  ASSERT_EQ(manager->_sentPings.size(), 2u);
  EXPECT_TRUE(manager->_sentPings.count(65535));
  EXPECT_TRUE(manager->_sentPings.count(0));  // wrapped
}

TEST_F(KeepAliveTest, SilentConnectionKickedOnceAnsweringOneKept) {
  h.StepFor(10.5);
  Server([&] { manager->ServerStartLoops(); });
  // The first round goes out 2 s on; phone 0 leaves it unanswered and is
  // kicked at the first check more than 3 s after it; phone 1 answers.
  h.StepFor(4.9);
  EXPECT_NE(h.ServerConnectionOf(0), nullptr);
  h.StepFor(1.5);
  EXPECT_EQ(h.ServerConnectionOf(0), nullptr);
  EXPECT_NE(h.ServerConnectionOf(1), nullptr);
  for (const auto& [id, ping] : manager->_sentPings) EXPECT_NE(ping.connId, 0);
  // Several more rounds pass here, so phone 1 stays because it keeps answering and not just
  // because its first ping was young.
  h.StepFor(10);
  EXPECT_NE(h.ServerConnectionOf(1), nullptr);
  Server([&] { manager->ServerStopLoops(); });
}

TEST_F(KeepAliveTest, TwoStalePingsOneKickAndBothDropped) {
  // Taken before the kick, because afterwards ServerConnectionOf(0) is null and Id(0) would
  // dereference it.
  const int silent = Id(0);
  Server([&] {
    // Stamped near the clock's start, so both are over 3 s old after the 3.5 s step. The
    // connection must still be listed for disconnection once, not once per ping.
    manager->_sentPings[7] = {0.0, false, silent};
    manager->_sentPings[8] = {0.1, false, silent};
  });
  h.StepFor(3.5);
  Server([&] { manager->CheckConnections(); });
  EXPECT_EQ(manager->_disconnectedConnections, std::vector<int>{silent});
  EXPECT_TRUE(manager->_sentPings.empty());
  h.StepFor(0.1);
  EXPECT_EQ(h.ServerConnectionOf(0), nullptr);
}

// A pong counts only when it comes from the connection the ping was sent to; otherwise one phone
// could keep another's dead connection alive.
TEST_F(KeepAliveTest, AStrangersPongIsIgnored) {
  const int silent = Id(0);
  Server([&] { manager->_sentPings[42] = {h.serverNet().time().time(), false, silent}; });
  // Phone 1 answers the ping meant for phone 0.
  h.OnClient(1, [&] { NetworkConnectionManager::Instance()->CmdClientPong(42); });
  h.StepFor(0.2);
  EXPECT_FALSE(manager->_sentPings.at(42).clientResponded);
}

// The two means are fed separately: CollectLatencyData fills a window of ten, while
// UpdateAverageLatency keeps a running count, mean and maximum. The twelve window samples
// therefore leave sampleCount at 3.
TEST(LatencyCheckerTest, ShortMeanOfTheLastTenAndMatchLongMeanAndMaximum) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  auto* checker = runtime.CreateGameObject("LatencyChecker")->AddComponent<LatencyChecker>();
  double rtt = 0;
  checker->roundTrip = [&] { return rtt; };
  for (int i = 1; i <= 12; ++i) {
    rtt = i * 0.1;  // 100 ms .. 1200 ms
    checker->CollectLatencyData();
  }
  EXPECT_EQ(checker->latencyBuffer.size(), 10u);
  // Samples 100 and 200 have dropped out of the window, so the mean is (300 + 1200) / 2 = 750.
  EXPECT_FLOAT_EQ(checker->currentAverageLatency, 750.0f);  // mean of 300 .. 1200
  EXPECT_DOUBLE_EQ(checker->lastLatency, 1200.0);
  for (double v : {0.2, 0.6, 0.1}) {
    rtt = v;
    checker->UpdateAverageLatency();
  }
  EXPECT_EQ(checker->sampleCount, 3);
  // (200 + 600 + 100) / 3 = 300; the maximum stays 600 although a lower sample follows it.
  EXPECT_FLOAT_EQ(checker->averageLatency, 300.0f);
  EXPECT_FLOAT_EQ(checker->maxLatency, 600.0f);
}

// Keeps the icon state that ShowIcon and HideIcon set and counts the ShowIcon calls, so a repeated
// show is noticed even though the flag would look the same.
class FakePingPort : public PingDisplayPort {
 public:
  void SetLatencyTextVisible(bool v) override { textVisible = v; }
  void SetLatencyText(const std::string& t) override { text = t; }
  bool IsIconShown() const override { return shown; }
  void HideIcon() override { shown = false; }
  void ShowIcon() override {
    shown = true;
    ++shows;
  }
  bool textVisible = false, shown = false;
  int shows = 0;
  std::string text;
};

TEST(NetworkPingDisplayTest, RoundsHalvesToEvenAndWarnsFrom500) {
  // Both halves go to the even neighbour; rounding halves up would turn 498.5 into 499.
  EXPECT_EQ(NetworkPingDisplay::RoundMs(499.5), 500);
  EXPECT_EQ(NetworkPingDisplay::RoundMs(498.5), 498);
  platform::engine::Runtime runtime;
  FakePingPort port;
  NetworkPingDisplay display(runtime, port);
  display.showLatency = true;
  // Seconds, shown as 500 ms: exactly the warning limit, which already counts as high.
  double rtt = 0.5;
  display.roundTrip = [&] { return rtt; };
  display.Refresh();
  EXPECT_EQ(port.text, "RTT: 500ms");
  EXPECT_TRUE(port.shown);
  display.Refresh();
  EXPECT_EQ(port.shows, 1);  // shown once while it stays high
  rtt = 0.12;
  display.Refresh();
  EXPECT_EQ(port.text, "RTT: 120ms");
  EXPECT_FALSE(port.shown);
}

}  // namespace
}  // namespace network::match
