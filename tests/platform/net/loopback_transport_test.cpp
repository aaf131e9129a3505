/*
 * Exercises loopback endpoints that one hub joins by address inside the process, with no sockets.
 * Each test acts on one endpoint and then polls: events wait in the endpoint they are meant for
 * until it polls, so the order and number of polls is part of what is checked. The server
 * addresses a peer by the id in its Connected event, while a client uses CLIENT_CONNECTION_ID.
 * Delay and loss are set on the hub, not on an endpoint.
 */
#include "platform/net/loopback_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::net {
namespace {

using Type = TransportEvent::Type;

// Starts from an empty vector, so a size check counts the events of this one poll.
std::vector<TransportEvent> Poll(Transport& t) {
  std::vector<TransportEvent> out;
  t.Poll(out);
  return out;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

TEST(LoopbackTransportTest, ConnectSendAndDisconnectFromEitherSide) {
  LoopbackHub hub;
  auto server = hub.CreateEndpoint("server");
  auto client = hub.CreateEndpoint("phone");
  ASSERT_TRUE(server->Listen("match").ok());
  ASSERT_TRUE(client->Connect("match").ok());

  auto s = Poll(*server);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].type, Type::Connected);
  int id = s[0].connectionId;
  EXPECT_GT(id, 0);
  EXPECT_EQ(server->Address(id), "loopback:phone");
  auto c = Poll(*client);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].type, Type::Connected);

  EXPECT_TRUE(client->Send(CLIENT_CONNECTION_ID, Bytes({1, 2}), Channel::Reliable));
  EXPECT_TRUE(server->Send(id, Bytes({3}), Channel::Unreliable));
  s = Poll(*server);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].data, Bytes({1, 2}));
  c = Poll(*client);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].channel, Channel::Unreliable);

  // Sending to the id fails at once, before either side has polled its Disconnected event.
  server->Disconnect(id);
  EXPECT_FALSE(server->Send(id, Bytes({4}), Channel::Reliable));
  EXPECT_EQ(Poll(*server).at(0).type, Type::Disconnected);
  EXPECT_EQ(Poll(*client).at(0).type, Type::Disconnected);
  EXPECT_EQ(client->connectionCount(), 0u);
}

TEST(LoopbackTransportTest, NoListenerGivesErrorThenDisconnect) {
  LoopbackHub hub;
  auto client = hub.CreateEndpoint();
  // Connect succeeds even though nobody listens; the failure arrives later as events.
  ASSERT_TRUE(client->Connect("nowhere").ok());
  auto c = Poll(*client);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].type, Type::Error);
  EXPECT_EQ(c[1].type, Type::Disconnected);
}

TEST(LoopbackTransportTest, DelayHoldsMessagesForTheReceiversPolls) {
  LoopbackHub hub(LoopbackOptions{.delayFrames = 2});
  auto server = hub.CreateEndpoint();
  auto client = hub.CreateEndpoint();
  ASSERT_TRUE(server->Listen("m").ok());
  ASSERT_TRUE(client->Connect("m").ok());
  EXPECT_TRUE(Poll(*server).empty());
  EXPECT_TRUE(Poll(*server).empty());
  EXPECT_EQ(Poll(*server).size(), 1u);  // the third poll
  client->Send(CLIENT_CONNECTION_ID, Bytes({1}), Channel::Reliable);
  // The first message still has two polls to wait, so a zero delay would let the second out ahead
  // of it.
  hub.SetDelayFrames(0);
  client->Send(CLIENT_CONNECTION_ID, Bytes({2}), Channel::Reliable);
  // The second message may not overtake the first.
  std::vector<uint8_t> order;
  for (int i = 0; i < 4; ++i)
    for (auto& e : Poll(*server)) order.push_back(e.data.at(0));
  EXPECT_EQ(order, Bytes({1, 2}));
}

TEST(LoopbackTransportTest, LossDropsOnlyUnreliableAndRepeatsWithTheSeed) {
  auto run = [](uint32_t seed) {
    LoopbackHub hub(LoopbackOptions{.unreliableLoss = 0.5, .seed = seed});
    auto server = hub.CreateEndpoint();
    auto client = hub.CreateEndpoint();
    EXPECT_TRUE(server->Listen("m").ok());
    EXPECT_TRUE(client->Connect("m").ok());
    // Takes out the Connected event, so that the later loop counts messages alone.
    Poll(*server);
    // The values 0 to 199 each fit a byte and differ, so the result tells which messages survived,
    // not just how many.
    for (int i = 0; i < 200; ++i) {
      client->Send(CLIENT_CONNECTION_ID, Bytes({static_cast<uint8_t>(i)}), Channel::Unreliable);
      client->Send(CLIENT_CONNECTION_ID, Bytes({255}), Channel::Reliable);
    }
    std::vector<uint8_t> unreliable;
    int reliable = 0;
    for (auto& e : Poll(*server)) {
      if (e.channel == Channel::Reliable) ++reliable;
      else unreliable.push_back(e.data[0]);
    }
    EXPECT_EQ(reliable, 200);
    EXPECT_EQ(client->stats().lost, 200 - static_cast<int64_t>(unreliable.size()));
    EXPECT_EQ(client->stats().messages[1], 200);
    return unreliable;
  };
  auto a = run(7);
  // Half of 200 is 100 with a standard deviation near 7, so these bounds leave ample room.
  EXPECT_GT(a.size(), 50u);
  EXPECT_LT(a.size(), 150u);
  EXPECT_EQ(a, run(7));
}

TEST(LoopbackTransportTest, ShutdownClosesPeersAndDropsOwnEvents) {
  LoopbackHub hub;
  auto server = hub.CreateEndpoint();
  auto client = hub.CreateEndpoint();
  ASSERT_TRUE(server->Listen("m").ok());
  ASSERT_TRUE(client->Connect("m").ok());
  Poll(*server);
  server->Shutdown();
  EXPECT_TRUE(Poll(*server).empty());
  auto c = Poll(*client);
  // The client has not polled since Connect, so its connect event still comes first.
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].type, Type::Disconnected);
  // The address is free again.
  auto again = hub.CreateEndpoint();
  EXPECT_TRUE(again->Listen("m").ok());
}

}  // namespace
}  // namespace platform::net
