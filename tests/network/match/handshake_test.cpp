// The join and rejoin handshake and the player registry, on the loopback
// harness: a match server and up to three phones, each with its network
// manager and the player objects the server makes per connection.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "network/match/game_network_manager.h"
#include "network/match/player_manager.h"
#include "network/match/reconnection_records.h"
#include "platform/engine/game_object.h"
#include "platform/net/network_identity.h"
#include "tests/support/harness/match_harness.h"

namespace network::match {
namespace {

using platform::engine::GameObject;

platform::engine::GameObject* MakePlayer() {
  GameObject* go = GameObject::Create("Player");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(PlayerManager::ASSET);
  go->AddComponent<PlayerManager>();
  return go;
}

MatchData TwoPlayers() {
  MatchData d;
  d.gameSessionId = "gs-1";
  for (int i = 0; i < 2; ++i) {
    MatchedPlayer p;
    p.record.UserId = "u" + std::to_string(i + 1);
    p.record.PlayerIndex = i;
    p.playerSessionId = "ps-" + std::to_string(i + 1);
    d.players.push_back(p);
  }
  return d;
}

struct Phone {
  std::string user, session, device = "d1";
};

harness::MatchHarnessOptions Options(int clients) {
  harness::MatchHarnessOptions o;
  o.clientCount = clients;
  o.network.autoAddPlayer = true;
  return o;
}

// A server and phones; a phone connects only when told.
class Handshake {
 public:
  explicit Handshake(int clients, std::optional<MatchData> data) : h(Options(clients)) {
    h.OnServer([&] {
      server = std::make_unique<GameNetworkManager>(h.server(), h.serverNet());
      if (data) server->SetMatchData(*data);
      h.serverNet().server().SetPlayerFactory([](platform::net::NetworkConnection&) { return MakePlayer(); });
    });
    for (int i = 0; i < clients; ++i) {
      h.OnClient(i, [&] {
        auto m = std::make_unique<GameNetworkManager>(h.client(i), h.clientNet(i));
        m->cancelGame = [this, i](bool loadFromStart) { refused[i] = loadFromStart ? 2 : 1; };
        m->OnReconnect.Add([this, i](int) { ++rejoins[i]; });
        phones.push_back(std::move(m));
        h.clientNet(i).client().RegisterSpawnHandler(PlayerManager::ASSET,
                                                     [](const platform::net::SpawnInfo&) { return MakePlayer(); });
      });
    }
  }
  ~Handshake() {
    for (int i = 0; i < h.clientCount(); ++i) h.OnClient(i, [&] { h.clientNet(i).Stop(); phones[i].reset(); });
    h.OnServer([&] { h.serverNet().Stop(); server.reset(); });
  }

  void Connect(int i, const Phone& p) {
    phones[i]->userId = p.user;
    phones[i]->playerSessionId = p.session;
    phones[i]->deviceId = p.device;
    h.ConnectClient(i);
    h.StepFor(0.5);
  }
  // The player index the server bound to phone i's connection; -1 none.
  int BoundIndex(int i) {
    auto* conn = h.ServerConnectionOf(i);
    return conn ? h.OnServer([&] { return server->ServerGetPlayerIndexByConnectionId(conn->connectionId()); }) : -1;
  }

  // The server, waiting for its session, holds the joins (as a hosted
  // server does until its match is built).
  void HoldJoins() {
    h.OnServer([&] { server->HoldJoins(); });
  }
  // The session's players arrive and the held joins are served.
  void MatchBuilt(const MatchData& data) {
    h.OnServer([&] {
      server->SetMatchData(data);
      server->ServeHeldJoins();
    });
    h.StepFor(0.5);
  }

  harness::MatchHarness h;
  std::unique_ptr<GameNetworkManager> server;
  std::vector<std::unique_ptr<GameNetworkManager>> phones;
  int refused[3] = {0, 0, 0};  // 1: sent to the menu, 2: signed out
  int rejoins[3] = {0, 0, 0};
};

TEST(HandshakeTest, JoinBindsEachMatchedPlayerToItsOwnSeat) {
  Handshake t(2, TwoPlayers());
  t.Connect(1, {"u2", "ps-2"});
  t.Connect(0, {"u1", "ps-1"});
  EXPECT_EQ(t.BoundIndex(0), 0);
  EXPECT_EQ(t.BoundIndex(1), 1);
  EXPECT_EQ(t.h.OnClient(1, [&] { return t.phones[1]->localPlayerIndex; }), 1);
  EXPECT_EQ(t.server->activePlayerIDs.size(), 2u);
  EXPECT_EQ(t.server->players[1].DeviceId, "d1");
  // PvP: the ready that found both players handed the data over.
  EXPECT_TRUE(t.server->isServerDataInitialized);
}

// Through the phones' own sessions: the join's answer, a seat or a refusal,
// ends the first-load guard, so neither phone meets its 30 s time-out.
TEST(HandshakeTest, TheJoinsAnswerEndsTheFirstLoadGuard) {
  Handshake t(2, TwoPlayers());
  std::vector<bool> popups[2];
  const Phone phones[2] = {{"u1", "ps-1"}, {"u9", "ps-2"}};  // the second is no match player
  for (int i = 0; i < 2; ++i) {
    t.h.OnClient(i, [&] {
      auto& m = *t.phones[static_cast<size_t>(i)];
      m.userId = phones[i].user;
      m.playerSessionId = phones[i].session;
      m.deviceId = phones[i].device;
      m.host = t.h.options().address;
      m.matchId = "m-1";
      m.transport = &t.h.clientTransport(i);
      m.openErrorPopup = [&popups, i](bool errorRelog) { popups[i].push_back(errorRelog); };
      m.ClientConnectToGameSession();
    });
  }
  t.h.StepFor(40);
  EXPECT_EQ(t.BoundIndex(0), 0);
  EXPECT_TRUE(popups[0].empty());
  EXPECT_EQ(t.refused[1], 1);
  EXPECT_TRUE(popups[1].empty());
  for (int i = 0; i < 2; ++i) t.h.OnClient(i, [&] { t.phones[static_cast<size_t>(i)]->isClientShutDown = true; });
}

// Each case: the phones, in connect order, and what becomes of each.
struct RefusalCase {
  const char* name;
  std::vector<Phone> phones;
  std::vector<int> bound;    // per phone: index, or -1
  std::vector<int> refused;  // per phone: 0 none, 1 menu, 2 signed out
};

class HandshakeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(HandshakeRefusalTest, OutcomePerPhone) {
  const auto& c = GetParam();
  Handshake t(static_cast<int>(c.phones.size()), TwoPlayers());
  for (size_t i = 0; i < c.phones.size(); ++i) t.Connect(static_cast<int>(i), c.phones[i]);
  for (size_t i = 0; i < c.phones.size(); ++i) {
    EXPECT_EQ(t.BoundIndex(static_cast<int>(i)), c.bound[i]) << "phone " << i;
    EXPECT_EQ(t.refused[i], c.refused[i]) << "phone " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandshakeRefusalTest,
    ::testing::Values(
        RefusalCase{"UnmatchedId", {{"u9", "ps-1"}}, {-1}, {1}},
        // A matched player's own ticket does not open the other seat, and
        // the seat's owner is not signed out.
        RefusalCase{"SessionNotTheIds", {{"u1", "ps-1"}, {"u1", "ps-2"}}, {0, -1}, {0, 1}},
        RefusalCase{"NoSession", {{"u1", ""}}, {-1}, {1}},
        // The same user from another device takes the seat; the old device is signed out.
        RefusalCase{"AnotherDevice", {{"u1", "ps-1", "d1"}, {"u1", "ps-1", "d2"}}, {-1, 0}, {2, 0}},
        // The same device on a second connection is turned into a rejoin and rebinds.
        RefusalCase{"SameDeviceNewConnection", {{"u1", "ps-1"}, {"u1", "ps-1"}}, {-1, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandshakeTest, RejoinAfterADropRebindsAndRaisesTheReconnectEvent) {
  Handshake t(1, TwoPlayers());
  int asked = 0;
  // The hosting service accepts a session once; a rejoin with it stays accepted.
  t.server->acceptPlayerSession = [&](const std::string&) { return ++asked == 1; };
  t.Connect(0, {"u1", "ps-1"});
  ASSERT_EQ(t.BoundIndex(0), 0);
  t.h.DisconnectClient(0);
  t.h.StepFor(0.3);
  EXPECT_TRUE(t.server->activePlayerIDs.empty());
  EXPECT_EQ(t.server->ConnectionOfPlayer(0), nullptr);
  t.Connect(0, {"u1", "ps-1"});
  EXPECT_EQ(t.BoundIndex(0), 0);
  EXPECT_EQ(t.rejoins[0], 1);
  EXPECT_EQ(t.refused[0], 0);
  EXPECT_FALSE(t.server->isServerDataInitialized);  // a rejoin's ready hands nothing over
}

TEST(HandshakeTest, AReconnectionTextThatDoesNotDecodeTakesTheRelog) {
  Handshake t(1, TwoPlayers());
  t.Connect(0, {"u1", "ps-1"});
  ASSERT_EQ(t.BoundIndex(0), 0);
  t.h.DisconnectClient(0);
  t.h.StepFor(0.3);
  t.server->reconnectionData = [](int, const std::string&) { return std::string("not a record text"); };
  std::vector<bool> relogs;
  t.h.OnClient(0, [&] {
    t.phones[0]->applyReconnection = [](const std::string& text, float) {
      return core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text).has_value();
    };
    t.phones[0]->showPopupAndRelog = [&](bool isError, bool) { relogs.push_back(isError); };
  });
  t.Connect(0, {"u1", "ps-1"});
  EXPECT_EQ(relogs, std::vector<bool>{true});
  EXPECT_EQ(t.rejoins[0], 0);
}

TEST(HandshakeTest, BotMatchHandsTheDataOverAtTheFirstReady) {
  MatchData one = TwoPlayers();
  one.players.pop_back();
  Handshake t(1, one);
  EXPECT_TRUE(t.server->isBotMatch);
  t.Connect(0, {"u1", "ps-1"});
  EXPECT_TRUE(t.server->isServerDataInitialized);
}

TEST(HandshakeTest, PvpWaitsForTheSecondPlayersReady) {
  Handshake t(1, TwoPlayers());
  t.Connect(0, {"u1", "ps-1"});
  EXPECT_EQ(t.BoundIndex(0), 0);
  EXPECT_FALSE(t.server->isServerDataInitialized);
  t.h.OnServer([&] { t.server->StartBattle(false); });
  EXPECT_FALSE(t.server->isMatchStarted);
}

TEST(HandshakeTest, DevelopmentJoinOnlyWithoutMatchDataAndNeverInProduction) {
  struct Case {
    bool matchData;
    ServerEnvironment env;
    bool accepted;
  };
  for (Case c : {Case{false, ServerEnvironment::Development, true}, Case{false, ServerEnvironment::Production, false},
                 Case{true, ServerEnvironment::Staging, false}}) {
    Handshake t(3, c.matchData ? std::optional<MatchData>(TwoPlayers()) : std::nullopt);
    t.server->SetEnvironment(c.env);
    for (int i = 0; i < 3; ++i) {
      // The phone's automatic join is refused without match data; the
      // development join follows on the same connection.
      t.Connect(i, {std::string("dev").append(std::to_string(i)), "s", std::string("d").append(std::to_string(i))});
      t.h.OnClient(i, [&] {
        ASSERT_NE(t.phones[i]->localPlayerManager, nullptr);
        t.phones[i]->localPlayerManager->CmdPlayerJoinGameEditor(
            "dev" + std::to_string(i), 0, 0, 1, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, "name", 0, 100, 50, "", 0, "s",
            "d" + std::to_string(i), "", "", false, "", "eu");
      });
      t.h.StepFor(0.3);
    }
    if (c.accepted) {
      EXPECT_EQ(t.server->playerIDs, (std::vector<std::string>{"dev0", "dev1"}));
      // A third user id has no seat: refused and sent away.
      EXPECT_EQ(t.BoundIndex(2), -1);
      EXPECT_EQ(t.refused[2], 1);
    } else {
      EXPECT_EQ(t.server->players.size(), c.matchData ? 2u : 0u);
      EXPECT_EQ(t.refused[0], 1);
    }
  }
}

// Joins that come while the server waits for its session's players: none
// is answered until the players are known; then a matched player takes its
// seat, a stranger is sent to the menu, and a phone that left meanwhile is
// forgotten.
TEST(HandshakeTest, AJoinBeforeTheMatchDataWaitsForItAndIsThenChecked) {
  Handshake t(3, std::nullopt);
  t.HoldJoins();
  t.Connect(0, {"u2", "ps-2"});
  t.Connect(1, {"u9", "ps-1"});
  t.Connect(2, {"u1", "ps-1"});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.BoundIndex(i), -1) << "phone " << i;
    EXPECT_EQ(t.refused[i], 0) << "phone " << i;
  }
  t.h.DisconnectClient(2);
  t.h.StepFor(0.5);
  t.MatchBuilt(TwoPlayers());
  EXPECT_EQ(t.BoundIndex(0), 1);
  EXPECT_EQ(t.h.OnClient(0, [&] { return t.phones[0]->localPlayerIndex; }), 1);
  EXPECT_EQ(t.refused[0], 0);
  EXPECT_EQ(t.refused[1], 1);
  EXPECT_EQ(t.server->activePlayerIDs, (std::vector<std::string>{"u2"}));
  // Joins from now on are answered at once.
  t.Connect(2, {"u1", "ps-1"});
  EXPECT_EQ(t.BoundIndex(2), 0);
}

TEST(HandshakeTest, AutoStartWithAPlayerMissingWhoCanStillJoin) {
  Handshake t(2, TwoPlayers());
  t.Connect(0, {"u1", "ps-1"});
  t.h.OnServer([&] { t.server->AutoStartBattle(); });
  EXPECT_TRUE(t.server->isServerDataInitialized);
  EXPECT_EQ(t.server->activePlayerIDs, (std::vector<std::string>{"u1"}));
  t.Connect(1, {"u2", "ps-2"});
  EXPECT_EQ(t.BoundIndex(1), 1);
}

}  // namespace
}  // namespace network::match
