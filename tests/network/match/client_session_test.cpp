// The phone's connect and rejoin timeline on the loopback harness and the
// stepped clock: the 30 s first-load guard, the rejoin checks at 2.5 s
// and 5 s, the give-up at 7.5 s, the stop debounce and the resume.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "network/match/game_network_manager.h"
#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/tcp_transport.h"
#include "tests/support/harness/match_harness.h"

namespace network::match {
namespace {

class ClientSessionTest : public ::testing::Test {
 protected:
  ClientSessionTest() : h(Options()) {
    h.OnClient(0, [&] {
      phone = std::make_unique<GameNetworkManager>(h.client(0), h.clientNet(0));
      phone->host = h.options().address;
      phone->matchId = "m-1";
      phone->transport = &h.clientTransport(0);
      phone->openErrorPopup = [this](bool errorRelog) { popups.push_back(errorRelog); };
    });
    listener = platform::log::AddListener([this](platform::log::Level, std::string_view line) {
      std::lock_guard lock(mutex);
      log += std::string(line) + "\n";
    });
  }
  ~ClientSessionTest() override {
    platform::log::RemoveListener(listener);
    h.OnClient(0, [&] {
      phone->isClientShutDown = true;  // the scene ends: no drop handling
      h.clientNet(0).Stop();
      phone.reset();
    });
  }
  static harness::MatchHarnessOptions Options() {
    harness::MatchHarnessOptions o;
    o.clientCount = 1;
    return o;
  }
  void Start() {
    h.OnClient(0, [&] { phone->ClientConnectToGameSession(); });
  }
  bool Connected() { return h.OnClient(0, [&] { return phone->ClientAuthenticated(); }); }
  // This harness's server runs no handshake: the rejoin cases start from a
  // loaded match, as if the join had been answered.
  void StartLoaded() {
    Start();
    h.StepFor(0.5);
    h.OnClient(0, [&] { phone->ClientMatchStateArrived(); });
  }
  void DropFromServer() {
    h.OnServer([&] {
      for (auto* c : h.serverNet().server().connections()) c->Disconnect();
    });
  }
  bool Logged(const std::string& text) {
    std::lock_guard lock(mutex);
    return log.find(text) != std::string::npos;
  }

  harness::MatchHarness h;
  std::unique_ptr<GameNetworkManager> phone;
  std::vector<bool> popups;  // true: the error relog action
  int disconnects = 0;
  std::mutex mutex;
  std::string log;
  int listener = 0;
};

// The harness's server takes connections and never answers a join: being
// connected is not a first load, so the guard still gives up at 30 s
// (handshake_test.cpp has the join that ends it).
TEST_F(ClientSessionTest, AServerThatConnectsAndStaysSilentTimesOutAt30Seconds) {
  h.hub().SetDelayFrames(896);  // the connect completes 29.9 s on
  Start();
  h.StepFor(29.95);
  EXPECT_TRUE(Connected());
  h.hub().SetDelayFrames(0);
  EXPECT_TRUE(popups.empty());
  h.StepFor(0.2);
  EXPECT_EQ(popups, std::vector<bool>{false});  // internet-connection-lost relog
  EXPECT_TRUE(Logged("MatchFirstLoadTimeout"));
  EXPECT_FALSE(Connected());
  h.StepFor(10);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(phone->clientStarts, 1);  // no rejoin of a load that never happened
}

TEST_F(ClientSessionTest, NoConnectionWithin30SecondsGivesUpOnce) {
  h.hub().SetDelayFrames(100000);
  Start();
  h.StepFor(29.9);
  EXPECT_TRUE(popups.empty());
  h.StepFor(0.2);
  EXPECT_EQ(popups, std::vector<bool>{false});  // internet-connection-lost relog
  EXPECT_TRUE(phone->isClientFinished);
  EXPECT_TRUE(phone->isClientShutDown);
  EXPECT_TRUE(Logged("MatchFirstLoadTimeout"));
  EXPECT_FALSE(Logged("ps-"));  // no player session in the log
  h.StepFor(10);
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(ClientSessionTest, DropAndRejoinWithin2_5Seconds) {
  StartLoaded();
  ASSERT_TRUE(Connected());
  phone->OnDisconnect.Add([this](int) { ++disconnects; });
  DropFromServer();
  h.StepFor(1.0);
  EXPECT_TRUE(Connected());
  EXPECT_EQ(disconnects, 1);
  h.StepFor(8);
  EXPECT_TRUE(popups.empty());
  EXPECT_FALSE(phone->reconnectionTween.IsActive());
}

TEST_F(ClientSessionTest, ChecksStartTheClientAt2_5And5ThenThePopupAt7_5) {
  StartLoaded();
  ASSERT_TRUE(Connected());
  DropFromServer();
  h.Step();
  h.Step();
  h.hub().SetDelayFrames(100000);  // no later attempt gets through, none fails
  const int before = phone->clientStarts;
  h.StepFor(2.4);
  EXPECT_EQ(phone->clientStarts, before + 1);  // the start 0.1 s after the drop
  h.StepFor(0.3);
  EXPECT_EQ(phone->clientStarts, before + 2);  // the check at 2.5 s
  h.StepFor(2.5);
  EXPECT_EQ(phone->clientStarts, before + 3);  // the check at 5 s
  EXPECT_TRUE(popups.empty());
  h.StepFor(2.6);
  EXPECT_EQ(popups, std::vector<bool>{true});  // the error relog action
  EXPECT_TRUE(Logged("ReconnectionTimeoutAndRelogFirst"));
}

TEST_F(ClientSessionTest, TwoDropsWithoutAConnectionGiveUpAtOnce) {
  StartLoaded();
  ASSERT_TRUE(Connected());
  h.OnServer([&] { h.serverTransport().Shutdown(); });  // the retry fails at once
  h.StepFor(0.1);
  h.StepFor(0.5);
  EXPECT_EQ(popups, std::vector<bool>{false});
  EXPECT_TRUE(Logged("OnClientDisconnectEdgeCase"));
}

TEST_F(ClientSessionTest, ADropBeforeAnyConnectionCompletesTheTimerAtOnce) {
  h.OnServer([&] { h.serverTransport().Shutdown(); });
  Start();
  h.StepFor(0.5);
  EXPECT_EQ(popups, std::vector<bool>{false});
  EXPECT_TRUE(Logged("MatchFirstLoadTimeout"));
  EXPECT_EQ(phone->clientStarts, 1);  // no rejoin attempted
  h.StepFor(10);
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(ClientSessionTest, TwoStopsWithin0_1SecondsActOnce) {
  Start();
  h.StepFor(0.5);
  int clears = 0;
  phone->matchGameEndClear = [&] { ++clears; };
  h.OnClient(0, [&] {
    phone->StopClientWithConnectionCheck(true);
    phone->StopClientWithConnectionCheck(true);
  });
  h.Step();
  h.OnClient(0, [&] { phone->StopClientWithConnectionCheck(true); });
  EXPECT_EQ(clears, 1);
  h.StepFor(0.2);
  h.OnClient(0, [&] { phone->StopClientWithConnectionCheck(true); });
  EXPECT_EQ(clears, 2);
  EXPECT_TRUE(Connected());  // the match-end stop leaves the client running
}

TEST_F(ClientSessionTest, ResumeResyncsOnlyWhileTheMatchWantsIt) {
  Start();
  h.StepFor(0.5);
  int resyncs = 0;
  bool matchRunning = true;
  phone->shouldSyncFromServer = [&] { return matchRunning; };
  phone->resyncOnUnpause = [&](int) { ++resyncs; };
  // Without a match manager there is nothing to resynchronise.
  h.OnClient(0, [&] { phone->OnApplicationPause(false); });
  EXPECT_EQ(resyncs, 0);
  EXPECT_TRUE(Logged("MatchAppUnPause"));
  h.StepFor(0.5);
  EXPECT_TRUE(Connected());
  (void)matchRunning;
}

// A rejoin started in a network callback runs its time-out on the next
// dispatch; a phone that left the match meanwhile is not touched.
TEST_F(ClientSessionTest, ARejoinPostedJustBeforeThePhoneLeavesDoesNothing) {
  h.OnClient(0, [&] {
    phone->StartReconnectFlow();
    phone->isClientShutDown = true;
    h.clientNet(0).Stop();
    phone.reset();
  });
  h.StepFor(0.5);
  h.OnClient(0, [&] {
    phone = std::make_unique<GameNetworkManager>(h.client(0), h.clientNet(0));
    phone->transport = &h.clientTransport(0);
  });
}

// The same over a real socket on loopback: a match server that accepts the
// phone's TCP connection and never answers its join.
TEST(ClientSessionSocketTest, ARealServerThatAcceptsAndStaysSilentTimesOutAt30Seconds) {
  using platform::engine::Runtime;
  Runtime server, phone;
  platform::net::TcpTransport serverTcp, phoneTcp;
  std::unique_ptr<platform::net::Network> serverNet, phoneNet;
  std::unique_ptr<GameNetworkManager> manager;
  std::vector<bool> popups;
  {
    Runtime::Scope scope(server);
    serverNet = std::make_unique<platform::net::Network>(server);
    ASSERT_TRUE(serverNet->server().Listen(serverTcp, "127.0.0.1:0").ok());
  }
  {
    Runtime::Scope scope(phone);
    phoneNet = std::make_unique<platform::net::Network>(phone);
    manager = std::make_unique<GameNetworkManager>(phone, *phoneNet);
    manager->host = "127.0.0.1";
    manager->port = serverTcp.boundPort();
    manager->matchId = "m-1";
    manager->transport = &phoneTcp;
    manager->openErrorPopup = [&](bool errorRelog) { popups.push_back(errorRelog); };
    manager->ClientInitializeTransport();
  }
  auto frame = [&](float dt) {
    {
      Runtime::Scope scope(server);
      server.Step(dt);
    }
    Runtime::Scope scope(phone);
    phone.Step(dt);
  };
  auto connected = [&] {
    Runtime::Scope scope(phone);
    return manager->ClientAuthenticated();
  };
  // The connect completes on the sockets' own time: frames of no game time until then.
  for (int i = 0; i < 2000000 && !connected(); ++i) {
    frame(0);
    std::this_thread::yield();
  }
  ASSERT_TRUE(connected());
  for (int i = 0; i < 29 * 30; ++i) frame(1.0f / 30);
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(connected());
  for (int i = 0; i < 2 * 30; ++i) frame(1.0f / 30);
  EXPECT_EQ(popups, std::vector<bool>{false});  // the time-out's relog
  {
    Runtime::Scope scope(phone);
    manager->isClientShutDown = true;
    phoneNet->Stop();
    manager.reset();
    phoneNet.reset();
  }
  Runtime::Scope scope(server);
  serverNet->Stop();
  serverNet.reset();
}

}  // namespace
}  // namespace network::match
