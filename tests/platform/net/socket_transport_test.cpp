// The socket transports on real loopback sockets: each is driven through the
// same cases by a factory (a server and a client of one kind).
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/net/io_loop.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/ws_transport.h"
#include "tests/platform/net/socket_test_support.h"

namespace platform::net {
namespace {

using net_test::CountOf;
using net_test::PollUntil;
using Type = TransportEvent::Type;

struct Kind {
  std::string name;
  // A server with these options listening on a free loopback port, and
  // that port.
  std::function<std::pair<std::unique_ptr<Transport>, uint16_t>(SocketTransportOptions)> listen;
  std::function<std::unique_ptr<Transport>()> client;
  // Raw bytes that break the transport's framing, or empty when the kind
  // has no raw-socket case.
  std::function<void(uint16_t port)> sendMalformed;
  // The server runs no thread: its sockets run on a loop that the test's
  // own thread runs while it waits, as a match server's frame loop does.
  bool onLoop = false;
};

void SendRawTcp(uint16_t port, std::vector<uint8_t> bytes) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket s(io);
  s.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  boost::asio::write(s, boost::asio::buffer(bytes));
  boost::system::error_code ec;
  std::array<uint8_t, 16> sink{};
  s.read_some(boost::asio::buffer(sink), ec);  // until the server closes it
}

// A websocket client that sends a text message (ours are binary).
void SendRawWebsocketText(uint16_t port) {
  boost::asio::io_context io;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(io);
  ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
  ws.handshake("127.0.0.1", "/");
  ws.text(true);
  ws.write(boost::asio::buffer(std::string("\x00hello")));
  boost::beast::flat_buffer sink;
  boost::system::error_code ec;
  ws.read(sink, ec);  // until the server closes it
}

std::vector<Kind> Kinds() {
  Kind tcp;
  tcp.name = "tcp";
  tcp.listen = [](SocketTransportOptions o) {
    auto t = std::make_unique<TcpTransport>(o);
    EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
    uint16_t port = t->boundPort();
    return std::pair<std::unique_ptr<Transport>, uint16_t>{std::move(t), port};
  };
  tcp.client = [] { return std::make_unique<TcpTransport>(); };
  // A length far over the limit: refused before anything is allocated.
  tcp.sendMalformed = [](uint16_t port) { SendRawTcp(port, {0xff, 0xff, 0xff, 0x7f, 0}); };
  Kind ws;
  ws.name = "websocket";
  ws.listen = [](SocketTransportOptions o) {
    auto t = std::make_unique<WsTransport>(o);
    EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
    uint16_t port = t->boundPort();
    return std::pair<std::unique_ptr<Transport>, uint16_t>{std::move(t), port};
  };
  ws.client = [] { return std::make_unique<WsTransport>(); };
  ws.sendMalformed = SendRawWebsocketText;
  Kind kcp;
  kcp.name = "kcp";
  kcp.listen = [](SocketTransportOptions o) {
    KcpTransportOptions k;
    k.socket = o;
    auto t = std::make_unique<KcpTransport>(k);
    EXPECT_TRUE(t->Listen("127.0.0.1:0").ok());
    uint16_t port = t->boundPort();
    return std::pair<std::unique_ptr<Transport>, uint16_t>{std::move(t), port};
  };
  kcp.client = [] {
    KcpTransportOptions o;
    o.connectTimeoutSeconds = 1;
    return std::make_unique<KcpTransport>(o);
  };
  // No KCP case: a malformed datagram closes nothing (its address may be
  // forged); hostile_peers_test.cpp covers it.
  std::vector<Kind> kinds{tcp, ws, kcp};
  for (size_t i = 0, n = kinds.size(); i < n; ++i) {
    Kind onLoop = kinds[i];
    onLoop.name += "_on_a_frame_loop";
    onLoop.onLoop = true;
    kinds.push_back(onLoop);
  }
  return kinds;
}

class SocketTransportTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    SocketTransportOptions o;
    if (GetParam().onLoop) {
      loop = std::make_shared<IoLoop>();
      o.loop = loop;
    }
    auto [s, port] = GetParam().listen(o);
    server = std::move(s);
    this->port = port;
    client = GetParam().client();
    Join();
  }
  bool Wait(const std::function<bool()>& done) {
    return PollUntil({server.get(), client.get()}, {&se, &ce}, done, 5.0, loop.get());
  }
  // A fresh client connection after the last one closed.
  void Reconnect() {
    client->Shutdown();
    se.clear();
    ce.clear();
    Join();
  }
  // Connects the client and waits until both ends have the connection.
  void Join() {
    ASSERT_TRUE(client->Connect("127.0.0.1:" + std::to_string(port)).ok());
    ASSERT_TRUE(Wait([&] { return CountOf(se, Type::Connected) == 1 && CountOf(ce, Type::Connected) == 1; }));
    for (auto& e : se)
      if (e.type == Type::Connected) id = e.connectionId;
    se.clear();
    ce.clear();
  }

  std::shared_ptr<IoLoop> loop;  // before the server, which runs on it
  std::unique_ptr<Transport> server, client;
  std::vector<TransportEvent> se, ce;
  uint16_t port = 0;
  int id = 0;
};

TEST_P(SocketTransportTest, BothChannelsBothWaysAndA64KbMessage) {
  EXPECT_GT(id, 0);
  EXPECT_NE(server->Address(id), "");
  std::vector<uint8_t> big(64 * 1024);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{1, 2, 3}, Channel::Reliable));
  ASSERT_TRUE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{4}, Channel::Unreliable));
  ASSERT_TRUE(server->Send(id, big, Channel::Reliable));
  ASSERT_TRUE(server->Send(id, std::vector<uint8_t>{5}, Channel::Unreliable));
  ASSERT_TRUE(Wait([&] { return se.size() == 2 && ce.size() == 2; }));
  // Each channel keeps its own order; a datagram channel may overtake.
  auto on = [](const std::vector<TransportEvent>& events, Channel c) {
    for (const auto& e : events)
      if (e.channel == c) return e.data;
    return std::vector<uint8_t>{};
  };
  EXPECT_EQ(on(se, Channel::Reliable), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(on(se, Channel::Unreliable), (std::vector<uint8_t>{4}));
  EXPECT_EQ(on(ce, Channel::Reliable), big);
  EXPECT_EQ(on(ce, Channel::Unreliable), (std::vector<uint8_t>{5}));
  // Over the limit: refused at the sender.
  EXPECT_FALSE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>(client->MaxMessageSize(Channel::Reliable) + 1),
                            Channel::Reliable));
  EXPECT_FALSE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{}, Channel::Reliable));
}

TEST_P(SocketTransportTest, ServerCloseReachesBothEnds) {
  server->Disconnect(id);
  ASSERT_TRUE(Wait([&] { return CountOf(se, Type::Disconnected) == 1 && CountOf(ce, Type::Disconnected) == 1; }));
  EXPECT_FALSE(server->Send(id, std::vector<uint8_t>{1}, Channel::Reliable));
  EXPECT_FALSE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{1}, Channel::Reliable));
}

// The i-th message of a burst: its number in the first two bytes, then a
// pattern of its own.
std::vector<uint8_t> BurstMessage(int i, size_t size) {
  std::vector<uint8_t> m(size);
  for (size_t k = 0; k < size; ++k) m[k] = static_cast<uint8_t>(i * 13 + k * 7);
  m[0] = static_cast<uint8_t>(i);
  m[1] = static_cast<uint8_t>(i >> 8);
  return m;
}

// What reached `events` is exactly messages 0..count-1 of `size` bytes, in
// order, and none after the Disconnected.
void ExpectWholeBurst(const std::vector<TransportEvent>& events, int count, size_t size) {
  std::vector<int> got;
  bool dataAfterClose = false, closed = false;
  for (const auto& e : events) {
    if (e.type == Type::Disconnected) closed = true;
    if (e.type != Type::Data) continue;
    dataAfterClose |= closed;
    const int i = e.data.size() >= 2 ? e.data[0] | e.data[1] << 8 : -1;
    ASSERT_EQ(e.data, BurstMessage(i, size));
    got.push_back(i);
  }
  EXPECT_FALSE(dataAfterClose);
  ASSERT_EQ(got.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(got[i], i);
}

// Many messages handed over at once, as a server frame does, share the
// hand-over to the socket thread; the close queued behind them must not
// overtake them, nor drop those the socket has not written yet. The large
// burst is more than a KCP send window holds.
TEST_P(SocketTransportTest, ABurstOfMessagesThenACloseArrivesWholeAndInOrder) {
  constexpr int kCount = 200;
  for (size_t size : {size_t{64}, size_t{1500}}) {
    SCOPED_TRACE(testing::Message() << size << "-byte messages");
    if (size != 64) {
      ASSERT_NO_FATAL_FAILURE(Reconnect());
    }
    auto send = [&](int i) { ASSERT_TRUE(server->Send(id, BurstMessage(i, size), Channel::Reliable)); };
    // Held sends stay with the sender until the release hands them over.
    server->HoldSends(true);
    send(0);
    EXPECT_FALSE(PollUntil({client.get()}, {&ce}, [&] { return CountOf(ce, Type::Data) > 0; }, 0.05, loop.get()));
    server->HoldSends(false);
    ASSERT_TRUE(Wait([&] { return CountOf(ce, Type::Data) == 1; }));
    for (int i = 1; i < kCount; ++i) send(i);
    server->Disconnect(id);
    // Nothing more is taken for a closing connection.
    EXPECT_FALSE(server->Send(id, BurstMessage(kCount, size), Channel::Reliable));
    ASSERT_TRUE(Wait([&] { return CountOf(ce, Type::Disconnected) == 1 && CountOf(se, Type::Disconnected) == 1; }));
    ExpectWholeBurst(ce, kCount, size);
  }
}

TEST_P(SocketTransportTest, ClientCloseReachesBothEnds) {
  client->Disconnect(CLIENT_CONNECTION_ID);
  ASSERT_TRUE(Wait([&] { return CountOf(se, Type::Disconnected) == 1 && CountOf(ce, Type::Disconnected) == 1; }));
  // The client can connect again after a shut-down.
  client->Shutdown();
  ce.clear();
  se.clear();
  ASSERT_TRUE(client->Connect("127.0.0.1:" + std::to_string(port)).ok());
  ASSERT_TRUE(Wait([&] { return CountOf(se, Type::Connected) == 1 && CountOf(ce, Type::Connected) == 1; }));
}

TEST_P(SocketTransportTest, MalformedFrameClosesOnlyItsConnection) {
  if (!GetParam().sendMalformed) GTEST_SKIP();
  // The raw peer waits for the server's close, which a server on a loop
  // only makes while this thread runs the loop.
  std::thread raw([&] { GetParam().sendMalformed(port); });
  // The stranger connected, was refused, and went; the first client stays.
  const bool went = Wait([&] { return CountOf(se, Type::Disconnected) == 1; });
  raw.join();
  ASSERT_TRUE(went);
  EXPECT_EQ(CountOf(se, Type::Connected), 1);
  EXPECT_EQ(CountOf(se, Type::Data), 0);
  EXPECT_GE(CountOf(se, Type::Error), 1);
  ASSERT_TRUE(client->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{9}, Channel::Reliable));
  ASSERT_TRUE(Wait([&] { return CountOf(se, Type::Data) == 1; }));
}

TEST_P(SocketTransportTest, ConnectToNothingReportsErrorThenDisconnected) {
  server->Shutdown();
  auto lonely = GetParam().client();
  std::vector<TransportEvent> le;
  ASSERT_TRUE(lonely->Connect("127.0.0.1:" + std::to_string(port)).ok());
  ASSERT_TRUE(PollUntil({lonely.get()}, {&le}, [&] { return CountOf(le, Type::Disconnected) == 1; }));
  EXPECT_EQ(le.at(0).type, Type::Error);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SocketTransportTest, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) { return info.param.name; });

TEST(TcpTransportTest, ConnectionCapRefusesTheExtraClient) {
  SocketTransportOptions o;
  o.maxConnections = 1;
  TcpTransport server(o);
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  TcpTransport a, b;
  std::vector<TransportEvent> se, ae, be;
  ASSERT_TRUE(a.Connect("127.0.0.1:" + std::to_string(server.boundPort())).ok());
  ASSERT_TRUE(PollUntil({&server, &a}, {&se, &ae}, [&] { return CountOf(se, Type::Connected) == 1; }));
  ASSERT_TRUE(b.Connect("127.0.0.1:" + std::to_string(server.boundPort())).ok());
  ASSERT_TRUE(PollUntil({&server, &b}, {&se, &be}, [&] { return CountOf(be, Type::Disconnected) == 1; }));
  EXPECT_EQ(CountOf(se, Type::Connected), 1);
  EXPECT_EQ(server.connectionCount(), 1u);
}

// A closing stream connection waits for its peer to read what was queued
// and to end its side, but not for ever: a peer that neither reads nor
// closes is cut off at the close deadline.
TEST(StreamCloseTest, APeerThatNeverReadsIsClosedAtTheDeadline) {
  using boost::asio::ip::tcp;
  SocketTransportOptions o;
  o.closeSeconds = 0.3;
  for (bool websocket : {false, true}) {
    SCOPED_TRACE(websocket ? "websocket" : "tcp");
    std::unique_ptr<Transport> server;
    uint16_t port = 0;
    if (websocket) {
      auto t = std::make_unique<WsTransport>(o);
      ASSERT_TRUE(t->Listen("127.0.0.1:0").ok());
      port = t->boundPort();
      server = std::move(t);
    } else {
      auto t = std::make_unique<TcpTransport>(o);
      ASSERT_TRUE(t->Listen("127.0.0.1:0").ok());
      port = t->boundPort();
      server = std::move(t);
    }
    boost::asio::io_context io;
    boost::beast::websocket::stream<tcp::socket> ws(io);
    tcp::socket& raw = ws.next_layer();
    raw.open(tcp::v4());
    raw.set_option(boost::asio::socket_base::receive_buffer_size(4096));
    raw.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    if (websocket) ws.handshake("127.0.0.1", "/");
    std::vector<TransportEvent> se;
    ASSERT_TRUE(PollUntil({server.get()}, {&se}, [&] { return CountOf(se, Type::Connected) == 1; }));
    const int id = se.front().connectionId;
    // More than the socket buffers hold: the writes stall on the peer.
    for (int i = 0; i < 48; ++i) ASSERT_TRUE(server->Send(id, std::vector<uint8_t>(64 * 1024, 1), Channel::Reliable));
    server->Disconnect(id);
    ASSERT_TRUE(PollUntil({server.get()}, {&se}, [&] { return CountOf(se, Type::Disconnected) == 1; }, 5.0));
    EXPECT_EQ(static_cast<detail::SocketTransportBase*>(server.get())->connectionCount(), 0u);
  }
}

// A UDP relay between a KCP client and server that drops a share of the
// reliable datagrams each way; the handshake and the disconnect pass.
class LossyRelay {
 public:
  using udp = boost::asio::ip::udp;
  LossyRelay(uint16_t serverPort, double loss, uint32_t seed)
      : front_(io_, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
        back_(io_, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
        server_(boost::asio::ip::make_address("127.0.0.1"), serverPort),
        loss_(loss),
        random_(seed) {
    FromClient();
    FromServer();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~LossyRelay() {
    io_.stop();
    thread_.join();
  }
  uint16_t port() const { return front_.local_endpoint().port(); }
  int dropped() const { return dropped_; }

 private:
  bool Drop(const std::array<uint8_t, 1500>& d, size_t n) {
    if (n == 0 || d[0] != KcpTransport::RELIABLE) return false;
    if (std::uniform_real_distribution<double>(0, 1)(random_) >= loss_) return false;
    ++dropped_;
    return true;
  }
  void FromClient() {
    front_.async_receive_from(boost::asio::buffer(up_), client_, [this](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      boost::system::error_code ignored;
      if (!Drop(up_, n)) back_.send_to(boost::asio::buffer(up_.data(), n), server_, 0, ignored);
      FromClient();
    });
  }
  void FromServer() {
    back_.async_receive_from(boost::asio::buffer(down_), from_, [this](const boost::system::error_code& ec, size_t n) {
      if (ec) return;
      boost::system::error_code ignored;
      if (!Drop(down_, n)) front_.send_to(boost::asio::buffer(down_.data(), n), client_, 0, ignored);
      FromServer();
    });
  }

  boost::asio::io_context io_;
  udp::socket front_, back_;
  udp::endpoint server_, client_, from_;
  std::array<uint8_t, 1500> up_{}, down_{};
  double loss_;
  std::mt19937 random_;
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

TEST(KcpCloseTest, ABurstThenACloseArrivesWholeUnderLoss) {
  KcpTransportOptions o;
  o.socket.closeSeconds = 10;
  KcpTransport server(o), client(o);
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  LossyRelay relay(server.boundPort(), 0.1, 5);
  ASSERT_TRUE(client.Connect("127.0.0.1:" + std::to_string(relay.port())).ok());
  std::vector<TransportEvent> se, ce;
  auto wait = [&](const std::function<bool()>& done) { return PollUntil({&server, &client}, {&se, &ce}, done, 15.0); };
  ASSERT_TRUE(wait([&] { return CountOf(se, Type::Connected) == 1 && CountOf(ce, Type::Connected) == 1; }));
  const int id = se.front().connectionId;
  constexpr int kCount = 200;
  constexpr size_t kSize = 1500;
  server.HoldSends(true);
  for (int i = 0; i < kCount; ++i) ASSERT_TRUE(server.Send(id, BurstMessage(i, kSize), Channel::Reliable));
  server.Disconnect(id);
  server.HoldSends(false);
  ASSERT_TRUE(wait([&] { return CountOf(ce, Type::Disconnected) == 1 && CountOf(se, Type::Disconnected) == 1; }));
  EXPECT_GT(relay.dropped(), 0);
  ExpectWholeBurst(ce, kCount, kSize);
}

// A peer that never acknowledges gets the queued segment again and again
// while the close waits, then the disconnect message at the deadline.
TEST(KcpCloseTest, APeerThatNeverAcknowledgesIsClosedAtTheDeadline) {
  using boost::asio::ip::udp;
  KcpTransportOptions o;
  o.socket.closeSeconds = 0.5;
  KcpTransport server(o);
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  boost::asio::io_context io;
  udp::socket peer(io, udp::endpoint(udp::v4(), 0));
  ASSERT_NO_FATAL_FAILURE(net_test::KcpHandshake(peer, {boost::asio::ip::make_address("127.0.0.1"), server.boundPort()}));
  std::vector<TransportEvent> se;
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Connected) == 1; }));
  const int id = se.front().connectionId;
  ASSERT_TRUE(server.Send(id, std::vector<uint8_t>(100, 1), Channel::Reliable));
  server.Disconnect(id);
  peer.non_blocking(true);
  std::map<uint32_t, int> pushes;  // sn -> times sent
  bool bye = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!bye && std::chrono::steady_clock::now() < end) {
    server.Poll(se);
    std::array<uint8_t, 1500> in{};
    udp::endpoint from;
    boost::system::error_code ec;
    const size_t n = peer.receive_from(boost::asio::buffer(in), from, 0, ec);
    if (ec) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (in[0] == KcpTransport::DISCONNECT) bye = true;
    if (in[0] != KcpTransport::RELIABLE) continue;
    std::span<const uint8_t> rest(in.data() + 1, n - 1);
    kcp::Segment seg;
    while (size_t used = kcp::DecodeSegment(rest, seg, in.size())) {
      if (seg.cmd == kcp::CMD_PUSH) ++pushes[seg.sn];
      rest = rest.subspan(used);
    }
  }
  EXPECT_TRUE(bye);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_GE(pushes.begin()->second, 2);
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Disconnected) == 1; }));
  EXPECT_EQ(server.connectionCount(), 0u);
}

// A peer whose goodbye was lost keeps speaking in the closed conversation
// and is told again; another address, or another conversation, is not.
TEST(KcpCloseTest, APeerThatMissedTheGoodbyeIsToldAgain) {
  using boost::asio::ip::udp;
  KcpTransport server;
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  const udp::endpoint to{boost::asio::ip::make_address("127.0.0.1"), server.boundPort()};
  boost::asio::io_context io;
  udp::socket peer(io, udp::endpoint(udp::v4(), 0)), other(io, udp::endpoint(udp::v4(), 0));
  ASSERT_NO_FATAL_FAILURE(net_test::KcpHandshake(peer, to, 7));
  std::vector<TransportEvent> se;
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Connected) == 1; }));
  server.Disconnect(se.front().connectionId);
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Disconnected) == 1; }));
  peer.non_blocking(true);
  other.non_blocking(true);
  // Whatever was sent before is "lost": read and thrown away.
  std::array<uint8_t, 1500> in{};
  udp::endpoint from;
  boost::system::error_code ec;
  auto drain = [&](udp::socket& s) {
    while (!ec || ec != boost::asio::error::would_block) {
      ec = {};
      s.receive_from(boost::asio::buffer(in), from, 0, ec);
    }
    ec = {};
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  drain(peer);
  // The next datagram of `peer` in conversation 7, its reply within 2 s.
  auto replyTo = [&](udp::socket& s, uint32_t conv) -> int {
    std::vector<uint8_t> ping{KcpTransport::PING, static_cast<uint8_t>(conv), static_cast<uint8_t>(conv >> 8),
                              static_cast<uint8_t>(conv >> 16), static_cast<uint8_t>(conv >> 24)};
    s.send_to(boost::asio::buffer(ping), to);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
      server.Poll(se);
      ec = {};
      const size_t n = s.receive_from(boost::asio::buffer(in), from, 0, ec);
      if (!ec) return n == 5 && in[1] == static_cast<uint8_t>(conv) ? in[0] : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;  // no answer
  };
  EXPECT_EQ(replyTo(other, 7), 0);
  EXPECT_EQ(replyTo(peer, 8), 0);
  EXPECT_EQ(replyTo(peer, 7), KcpTransport::DISCONNECT);
  EXPECT_EQ(replyTo(peer, 7), KcpTransport::DISCONNECT);
}

// What the transport sends stays within the 1200-byte datagram its
// settings name, the kind byte included: a long reliable message's
// fragments and the longest unreliable one.
TEST(KcpDatagramTest, DatagramsStayWithinTheMtuWithTheKindByte) {
  using boost::asio::ip::udp;
  KcpTransport server;
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  boost::asio::io_context io;
  udp::socket peer(io, udp::endpoint(udp::v4(), 0));
  ASSERT_NO_FATAL_FAILURE(net_test::KcpHandshake(peer, {boost::asio::ip::make_address("127.0.0.1"), server.boundPort()}));
  std::vector<TransportEvent> se;
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] { return CountOf(se, Type::Connected) == 1; }));
  const int id = se.front().connectionId;
  const size_t unreliable = server.MaxMessageSize(Channel::Unreliable);
  ASSERT_TRUE(server.Send(id, std::vector<uint8_t>(10000, 1), Channel::Reliable));
  ASSERT_TRUE(server.Send(id, std::vector<uint8_t>(unreliable, 2), Channel::Unreliable));
  EXPECT_FALSE(server.Send(id, std::vector<uint8_t>(unreliable + 1, 2), Channel::Unreliable));
  size_t pushed = 0, largest = 0;
  bool sawUnreliable = false;
  peer.non_blocking(true);
  ASSERT_TRUE(PollUntil({&server}, {&se}, [&] {
    std::array<uint8_t, 2000> in{};
    udp::endpoint from;
    boost::system::error_code ec;
    const size_t n = peer.receive_from(boost::asio::buffer(in), from, 0, ec);
    if (ec) return false;
    largest = std::max(largest, n);
    sawUnreliable |= in[0] == KcpTransport::UNRELIABLE;
    if (in[0] == KcpTransport::RELIABLE) {
      std::span<const uint8_t> rest(in.data() + 1, n - 1);
      kcp::Segment seg;
      while (size_t used = kcp::DecodeSegment(rest, seg, in.size())) {
        if (seg.cmd == kcp::CMD_PUSH) pushed += seg.data.size();
        rest = rest.subspan(used);
      }
    }
    return sawUnreliable && pushed >= 10000;
  }));
  EXPECT_EQ(largest, 1200u);
}

TEST(StreamCloseTest, CloseDeadlineMustBePositive) {
  for (double seconds : {0.0, -1.0, 61.0}) {
    SocketTransportOptions o;
    o.closeSeconds = seconds;
    EXPECT_EQ(o.Validate(), "closeSeconds") << seconds;
    EXPECT_FALSE(TcpTransport(o).Listen("127.0.0.1:0").ok()) << seconds;
  }
}

}  // namespace
}  // namespace platform::net
