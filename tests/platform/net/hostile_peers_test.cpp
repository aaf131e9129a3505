// The socket transports against hostile peers on real loopback sockets:
// forged and malformed KCP datagrams, handshakes that ask for more than they
// send, websocket upgrades that never finish, and strangers (connections
// that never join) from several addresses (127.0.0.2 and up are loopback
// too) trying to hold the caps.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/kcp.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/ws_transport.h"
#include "tests/platform/net/socket_test_support.h"

namespace platform::net {
namespace {

using boost::asio::ip::make_address;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;
using net_test::CountOf;
using net_test::PollUntil;
using Type = TransportEvent::Type;

std::vector<uint8_t> Le32(uint8_t kind, uint32_t v) {
  return {kind, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// One KCP segment's bytes.
std::vector<uint8_t> Segment(uint32_t conv, uint8_t cmd, uint32_t sn, std::vector<uint8_t> data = {}) {
  kcp::Segment s;
  s.conv = conv;
  s.cmd = cmd;
  s.wnd = 128;
  s.sn = sn;
  s.data = std::move(data);
  std::vector<uint8_t> out;
  kcp::EncodeSegment(s, out);
  return out;
}

std::vector<uint8_t> Reliable(std::vector<uint8_t> segments) {
  segments.insert(segments.begin(), KcpTransport::RELIABLE);
  return segments;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The next datagram on a raw socket, or none within a few seconds.
std::optional<std::vector<uint8_t>> ReceiveWithin(udp::socket& s, double seconds = 5.0) {
  s.non_blocking(true);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<uint8_t> in(1500);
  while (std::chrono::steady_clock::now() < end) {
    udp::endpoint from;
    boost::system::error_code ec;
    const size_t n = s.receive_from(boost::asio::buffer(in), from, 0, ec);
    if (!ec) {
      in.resize(n);
      return in;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// A handshaken raw peer sends what a forger with its address (or a broken
// peer) could: each is dropped and counted, and none closes the connection
// or changes its state, not even a valid segment in front of a broken one.
TEST(KcpHostileDatagrams, ForgedOrMalformedDatagramsChangeNothing) {
  KcpTransport server;
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  boost::asio::io_context io;
  udp::socket peer(io, udp::endpoint(make_address("127.0.0.1"), 0));
  const udp::endpoint to(make_address("127.0.0.1"), server.boundPort());
  ASSERT_NO_FATAL_FAILURE(net_test::KcpHandshake(peer, to, 7));
  std::vector<TransportEvent> se;
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Connected) == 1; }));
  const int id = se.front().connectionId;
  se.clear();

  const std::vector<uint8_t> push0 = Segment(7, kcp::CMD_PUSH, 0, {1, 2, 3});
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> hostile = {
      {"unknown kind", std::vector<uint8_t>(30, 0xEE)},
      {"truncated segment", Reliable(std::vector<uint8_t>(push0.begin(), push0.begin() + 20))},
      {"another conversation", Reliable(Segment(8, kcp::CMD_PUSH, 0, {9}))},
      {"unknown command", Reliable(Segment(7, 99, 0))},
      {"a valid segment, then a truncated one", Reliable(Cat(push0, std::vector<uint8_t>(10, 0)))},
      {"a valid segment, then another conversation's", Reliable(Cat(push0, Segment(8, kcp::CMD_ACK, 0)))},
      {"unreliable of another conversation", Cat(Le32(KcpTransport::UNRELIABLE, 8), {5})},
      {"disconnect of another conversation", Le32(KcpTransport::DISCONNECT, 8)},
      {"ping of the wrong size", Cat(Le32(KcpTransport::PING, 7), {0})},
      {"hello cookie with a wrong cookie", Cat(Le32(KcpTransport::HELLO_COOKIE, 7), {1, 2, 3, 4})},
  };
  for (const auto& [name, bytes] : hostile) peer.send_to(boost::asio::buffer(bytes), to);
  // The same socket's next datagrams arrive after the hostile ones.
  peer.send_to(boost::asio::buffer(Cat(Le32(KcpTransport::UNRELIABLE, 7), {42})), to);
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Data) == 1; }));
  EXPECT_EQ(se.back().data, std::vector<uint8_t>{42});
  EXPECT_EQ(server.droppedDatagrams(), hostile.size());
  // Serial number 0 is still the next one expected: it arrives now, once.
  peer.send_to(boost::asio::buffer(Reliable(push0)), to);
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Data) == 2; }));
  EXPECT_EQ(se.back().data, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(CountOf(se, Type::Disconnected), 0);
  EXPECT_EQ(CountOf(se, Type::Error), 0);
  EXPECT_EQ(server.connectionCount(), 1u);
  EXPECT_TRUE(server.Send(id, std::vector<uint8_t>{1}, Channel::Reliable));
}

// A forged source address gets back no more bytes than were sent in its
// name: a padded hello is answered at once with a challenge of its size; an
// older client's short hello only on its second try; other sizes never.
TEST(KcpHandshake, AChallengeIsNeverLargerThanWhatAskedForIt) {
  KcpTransport server;
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  boost::asio::io_context io;
  udp::socket s(io, udp::endpoint(make_address("127.0.0.1"), 0));
  const udp::endpoint to(make_address("127.0.0.1"), server.boundPort());
  auto padded = [](uint32_t conv) { return Cat(Le32(KcpTransport::HELLO, conv), {0, 0, 0, 0}); };
  auto challengeFor = [&](uint32_t conv) {
    auto got = ReceiveWithin(s);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(got->begin(), got->begin() + 5), Le32(KcpTransport::CHALLENGE, conv));
  };
  s.send_to(boost::asio::buffer(padded(1)), to);
  ASSERT_NO_FATAL_FAILURE(challengeFor(1));
  // Unanswered forms: the next answer is that of the padded hello behind them.
  s.send_to(boost::asio::buffer(Le32(KcpTransport::HELLO, 2)), to);
  s.send_to(boost::asio::buffer(Cat(Le32(KcpTransport::HELLO, 3), {0})), to);
  s.send_to(boost::asio::buffer(padded(4)), to);
  ASSERT_NO_FATAL_FAILURE(challengeFor(4));
  s.send_to(boost::asio::buffer(Le32(KcpTransport::HELLO, 2)), to);
  ASSERT_NO_FATAL_FAILURE(challengeFor(2));
  EXPECT_EQ(server.connectionCount(), 0u);
}

// A server that knows only the short hello still lets our client in.
TEST(KcpHandshake, ANewClientConnectsToAServerThatTakesOnlyTheShortHello) {
  boost::asio::io_context io;
  udp::socket old(io, udp::endpoint(make_address("127.0.0.1"), 0));
  old.non_blocking(true);
  KcpTransportOptions o;
  o.connectTimeoutSeconds = 5;
  KcpTransport client(o);
  ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(old.local_endpoint().port())).ok());
  std::vector<TransportEvent> ce;
  int padded = 0;
  ASSERT_TRUE(PollUntil({&client}, {&ce}, [&] {
    std::array<uint8_t, 64> in{};
    udp::endpoint from;
    boost::system::error_code ec;
    const size_t n = old.receive_from(boost::asio::buffer(in), from, 0, ec);
    if (ec) return CountOf(ce, Type::Connected) == 1;
    std::vector<uint8_t> reply;
    if (in[0] == KcpTransport::HELLO && n == 5) reply = {KcpTransport::CHALLENGE, in[1], in[2], in[3], in[4], 1, 2, 3, 4};
    if (in[0] == KcpTransport::HELLO && n != 5) ++padded;  // the old server drops these
    if (in[0] == KcpTransport::HELLO_COOKIE && n == 9 && in[5] == 1 && in[8] == 4)
      reply = {KcpTransport::WELCOME, in[1], in[2], in[3], in[4]};
    if (!reply.empty()) old.send_to(boost::asio::buffer(reply), from, 0, ec);
    return CountOf(ce, Type::Connected) == 1;
  }));
  EXPECT_GE(padded, 1);
}

// A raw TCP socket from `local` connected to the port; it sends nothing.
std::unique_ptr<tcp::socket> RawTcp(boost::asio::io_context& io, const std::string& local, uint16_t port) {
  auto s = std::make_unique<tcp::socket>(io);
  s->open(tcp::v4());
  s->bind({make_address(local), 0});
  s->connect({make_address("127.0.0.1"), port});
  s->non_blocking(true);
  return s;
}

// True once the server has closed the socket (end of stream or reset).
bool ClosedByServer(tcp::socket& s) {
  std::array<uint8_t, 256> sink{};
  boost::system::error_code ec;
  s.read_some(boost::asio::buffer(sink), ec);
  return ec && ec != boost::asio::error::would_block && ec != boost::asio::error::try_again;
}

// Upgrades that never finish hold places under the cap (the extra ones are
// refused at once) and end at the handshake deadline; then a real client
// connects. A transport shut down with upgrades in progress goes cleanly.
TEST(WsUpgrades, UnfinishedUpgradesCountAgainstTheCapAndEndAtTheDeadline) {
  SocketTransportOptions o;
  o.maxConnections = 3;
  o.handshakeSeconds = 0.5;
  auto server = std::make_unique<WsTransport>(o);
  ASSERT_TRUE(server->Listen("127.0.0.1:0").ok());
  boost::asio::io_context io;
  std::vector<std::unique_ptr<tcp::socket>> raw;
  for (int i = 0; i < 5; ++i) raw.push_back(RawTcp(io, "127.0.0.1", server->boundPort()));
  std::vector<bool> closed(raw.size(), false);
  auto closedCount = [&] {
    for (size_t i = 0; i < raw.size(); ++i) closed[i] = closed[i] || ClosedByServer(*raw[i]);
    return static_cast<int>(std::count(closed.begin(), closed.end(), true));
  };
  std::vector<TransportEvent> se;
  ASSERT_TRUE(PollUntil({server.get()}, {&se}, [&] { return closedCount() >= 2; }));
  EXPECT_LE(server->connectionCount(), 3u);
  ASSERT_TRUE(PollUntil({server.get()}, {&se}, [&] { return closedCount() == 5; }));
  EXPECT_EQ(CountOf(se, Type::Connected), 0);
  EXPECT_EQ(server->connectionCount(), 0u);
  WsTransport client;
  std::vector<TransportEvent> ce;
  ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(server->boundPort())).ok());
  ASSERT_TRUE(PollUntil({server.get(), &client}, {&se, &ce}, [&] { return CountOf(ce, Type::Connected) == 1; }));
  client.Shutdown();

  raw.clear();
  for (int i = 0; i < 3; ++i) raw.push_back(RawTcp(io, "127.0.0.1", server->boundPort()));
  ASSERT_TRUE(PollUntil({server.get()}, {&se}, [&] { return server->connectionCount() == 3; }));
  server.reset();
}

// The transport kinds as a server with small stranger limits, and a way to
// open a stranger (a connection that never joins) from a local address.
struct StrangerKind {
  std::string name;
  std::function<std::unique_ptr<detail::SocketTransportBase>(SocketTransportOptions)> listen;
  std::function<uint16_t(detail::SocketTransportBase&)> port;
  std::function<std::unique_ptr<Transport>()> client;
  // Opens a stranger; what it returns keeps it open.
  std::function<std::shared_ptr<void>(boost::asio::io_context&, const std::string& local, uint16_t port)> stranger;
};

std::vector<StrangerKind> StrangerKinds() {
  auto tcpStranger = [](boost::asio::io_context& io, const std::string& local, uint16_t port) {
    return std::shared_ptr<void>(RawTcp(io, local, port));
  };
  StrangerKind tcpKind{"tcp",
                       [](SocketTransportOptions o) {
                         auto t = std::make_unique<TcpTransport>(o);
                         EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
                         return std::unique_ptr<detail::SocketTransportBase>(std::move(t));
                       },
                       [](detail::SocketTransportBase& t) { return static_cast<TcpTransport&>(t).boundPort(); },
                       [] { return std::make_unique<TcpTransport>(); }, tcpStranger};
  StrangerKind wsKind{"websocket",
                      [](SocketTransportOptions o) {
                        auto t = std::make_unique<WsTransport>(o);
                        EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
                        return std::unique_ptr<detail::SocketTransportBase>(std::move(t));
                      },
                      [](detail::SocketTransportBase& t) { return static_cast<WsTransport&>(t).boundPort(); },
                      [] { return std::make_unique<WsTransport>(); }, tcpStranger};
  StrangerKind kcpKind{"kcp",
                       [](SocketTransportOptions o) {
                         KcpTransportOptions k;
                         k.socket = o;
                         auto t = std::make_unique<KcpTransport>(k);
                         EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
                         return std::unique_ptr<detail::SocketTransportBase>(std::move(t));
                       },
                       [](detail::SocketTransportBase& t) { return static_cast<KcpTransport&>(t).boundPort(); },
                       [] { return std::make_unique<KcpTransport>(); },
                       [](boost::asio::io_context& io, const std::string& local, uint16_t port) {
                         auto s = std::make_shared<udp::socket>(io, udp::endpoint(make_address(local), 0));
                         static uint32_t conv = 100;
                         net_test::KcpHandshake(*s, {make_address("127.0.0.1"), port}, ++conv);
                         return std::shared_ptr<void>(s);
                       }};
  return {tcpKind, wsKind, kcpKind};
}

class StrangersTest : public ::testing::TestWithParam<StrangerKind> {};

// Eight strangers from two addresses against a cap of six: they hold at
// most the strangers' quota (four, two per address); a player still gets
// in, and eight more strangers while it joins do not push it out; once it
// has joined, the strangers' join deadline clears them out while the
// player stays.
TEST_P(StrangersTest, StrangersCannotHoldTheCapAndGoAtTheirJoinDeadline) {
  SocketTransportOptions o;
  o.maxConnections = 6;
  o.maxUnjoined = 4;
  o.maxUnjoinedPerAddress = 2;
  o.joinSeconds = 1;
  auto server = GetParam().listen(o);
  const uint16_t port = GetParam().port(*server);
  boost::asio::io_context io;
  std::vector<std::shared_ptr<void>> strangers;
  auto flood = [&] {
    for (int i = 0; i < 8; ++i) {
      strangers.push_back(GetParam().stranger(io, "127.0.0." + std::to_string(2 + i % 2), port));
      ASSERT_NE(strangers.back(), nullptr);
    }
  };
  ASSERT_NO_FATAL_FAILURE(flood());
  std::vector<TransportEvent> se, ce;
  // The strangers settle at their quota (an accept in progress may hold a
  // fifth place for a moment, until the oldest has been closed).
  ASSERT_TRUE(PollUntil({server.get()}, {&se},
                        [&] { return server->unjoinedCount() == 4 && server->connectionCount() == 4; }));

  auto player = GetParam().client();
  ASSERT_TRUE(player->Connect("127.0.0.1:" + std::to_string(port)).ok());
  int id = -1;
  ASSERT_TRUE(PollUntil({server.get(), player.get()}, {&se, &ce}, [&] {
    for (const auto& e : se)
      if (e.type == Type::Connected && server->Address(e.connectionId).rfind("127.0.0.1:", 0) == 0) id = e.connectionId;
    return id > 0 && CountOf(ce, Type::Connected) == 1;
  }));
  ASSERT_NO_FATAL_FAILURE(flood());
  ASSERT_TRUE(PollUntil({server.get(), player.get()}, {&se, &ce}, [&] { return server->unjoinedCount() == 4; }));
  EXPECT_NE(server->Address(id), "");
  server->Admit(id);
  ASSERT_TRUE(PollUntil({server.get(), player.get()}, {&se, &ce},
                        [&] { return server->unjoinedCount() == 0 && server->connectionCount() == 1; }));
  ASSERT_TRUE(player->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{7}, Channel::Reliable));
  ASSERT_TRUE(PollUntil({server.get(), player.get()}, {&se, &ce}, [&] {
    for (const auto& e : se)
      if (e.type == Type::Data && e.connectionId == id) return true;
    return false;
  }));
  EXPECT_EQ(CountOf(ce, Type::Disconnected), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StrangersTest, ::testing::ValuesIn(StrangerKinds()),
                         [](const auto& info) { return info.param.name; });

// A stranger's buffer is small: a message over it closes the connection
// before it is buffered, while the same message from a joined player arrives.
TEST(StrangerBuffers, AStrangersLongMessageIsRefusedAJoinedPlayersArrives) {
  for (bool websocket : {false, true}) {
    SCOPED_TRACE(websocket ? "websocket" : "tcp");
    SocketTransportOptions o;
    o.joinSeconds = 30;
    o.unjoinedQueuedBytes = 16 * 1024;
    auto kind = StrangerKinds()[websocket ? 1 : 0];
    auto server = kind.listen(o);
    const std::string address = "127.0.0.1:" + std::to_string(kind.port(*server));
    const std::vector<uint8_t> message(40 * 1024, 3);
    for (bool joined : {false, true}) {
      auto client = kind.client();
      std::vector<TransportEvent> se, ce;
      ASSERT_TRUE(client->Connect(address).ok());
      ASSERT_TRUE(PollUntil({server.get(), client.get()}, {&se, &ce},
                            [&] { return CountOf(se, Type::Connected) == 1 && CountOf(ce, Type::Connected) == 1; }));
      const int id = se.front().connectionId;
      if (joined) server->Admit(id);
      ASSERT_TRUE(client->Send(CLIENT_CONNECTION_ID, message, Channel::Reliable));
      ASSERT_TRUE(PollUntil({server.get(), client.get()}, {&se, &ce},
                            [&] { return CountOf(se, Type::Data) + CountOf(se, Type::Disconnected) == 1; }));
      EXPECT_EQ(CountOf(se, Type::Data), joined ? 1 : 0);
      client->Shutdown();
    }
  }
}

}  // namespace
}  // namespace platform::net
