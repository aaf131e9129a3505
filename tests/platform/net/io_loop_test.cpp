// A match server's one thread: sockets on an IoLoop run inside the frame
// loop's wait, and a hand-over from another thread ends that wait at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/engine/runtime.h"
#include "platform/net/io_loop.h"
#include "platform/net/kcp.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/udp_batch.h"
#include "tests/platform/net/socket_test_support.h"

namespace platform::net {
namespace {

size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Paced, the sockets move in the waits between frames; unpaced (or late),
// a frame never waits and runs what is ready of them before it starts.
// Read only at frame times, the handshake and the echo get through too.
TEST(IoLoopTest, TransportsOnALoopStartNoThreadAndServeThroughTheFrames) {
  for (auto [rate, atFrames] : {std::pair(200, false), std::pair(-1, false), std::pair(200, true)}) {
    SCOPED_TRACE(testing::Message() << "frame rate " << rate << (atFrames ? ", reads at frames" : ""));
    auto loop = std::make_shared<IoLoop>();
    engine::RuntimeOptions o;
    o.clock = engine::ClockKind::Real;
    o.targetFrameRate = rate;
    o.frameClock = MakeIoLoopFrameClock(loop, 1.0, atFrames);
    engine::Runtime runtime(o);
    SocketTransportOptions onLoop;
    onLoop.loop = loop;
    KcpTransportOptions kcpOptions;
    kcpOptions.socket = onLoop;
    KcpTransport kcp(kcpOptions);
    TcpTransport tcp(onLoop);
    const size_t threads = ThreadCount();
    ASSERT_TRUE(kcp.Listen("127.0.0.1:0").ok());
    ASSERT_TRUE(tcp.Listen("127.0.0.1:0").ok());
    EXPECT_EQ(ThreadCount(), threads);

    // Clients of their own (threaded); the servers answer an echo.
    KcpTransport kcpClient;
    TcpTransport tcpClient;
    ASSERT_TRUE(kcpClient.Connect("127.0.0.1:" + std::to_string(kcp.boundPort())).ok());
    ASSERT_TRUE(tcpClient.Connect("127.0.0.1:" + std::to_string(tcp.boundPort())).ok());
    std::vector<TransportEvent> ke, te, kce, tce;
    auto echo = [](Transport& server, std::vector<TransportEvent>& events) {
      server.Poll(events);
      for (const auto& e : events)
        if (e.type == TransportEvent::Type::Data) server.Send(e.connectionId, e.data, e.channel);
      events.clear();
    };
    using Type = TransportEvent::Type;
    bool sent = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end &&
           (net_test::CountOf(kce, Type::Data) == 0 || net_test::CountOf(tce, Type::Data) == 0)) {
      runtime.RunFrame();
      echo(kcp, ke);
      echo(tcp, te);
      kcpClient.Poll(kce);
      tcpClient.Poll(tce);
      if (!sent && net_test::CountOf(kce, Type::Connected) == 1 && net_test::CountOf(tce, Type::Connected) == 1) {
        sent = true;
        kcpClient.Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{1, 2}, Channel::Reliable);
        tcpClient.Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{3}, Channel::Reliable);
      }
    }
    EXPECT_EQ(net_test::CountOf(kce, Type::Data), 1);
    EXPECT_EQ(net_test::CountOf(tce, Type::Data), 1);
  }
}

// An action another thread posts while the frame loop waits on its
// sockets runs in that wait at once, not when the wait times out: here it
// ends the first frame's wait, a period of 20 real seconds (one frame a
// second on a clock at 0.05 of real time).
TEST(IoLoopTest, AHandOverFromAnotherThreadEndsTheSocketWait) {
  auto loop = std::make_shared<IoLoop>();
  engine::RuntimeOptions o;
  o.clock = engine::ClockKind::Real;
  o.targetFrameRate = 1;
  o.frameClock = MakeIoLoopFrameClock(loop, 0.05);
  engine::Runtime runtime(o);
  std::atomic<int64_t> ranAtFrame{-1};
  std::thread other;
  // The other thread starts from inside the wait.
  loop->Post([&] {
    other = std::thread([&] {
      runtime.dispatcher().Post([&] {
        ranAtFrame = runtime.time().frameCount();
        runtime.Quit();
      });
    });
  });
  const auto start = std::chrono::steady_clock::now();
  runtime.RunFrame();
  const auto waited = std::chrono::steady_clock::now() - start;
  other.join();
  EXPECT_EQ(ranAtFrame.load(), 0);
  EXPECT_LT(waited, std::chrono::seconds(10));
}

// A socket watched at frames does not end a frame's wait: what lands in it
// is read when the wait ends at its deadline, or before an alarm fires
// (which may find its work done), each datagram with the time it came.
// Any other wait reads it as it comes.
TEST(IoLoopTest, ASocketWatchedAtFramesIsReadAtTheFramesEndWithItsArrivalTimes) {
  using namespace std::chrono;
  using Clock = steady_clock;
  boost::asio::io_context io;
  boost::asio::ip::udp::socket in(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::ip::udp::socket out(io, {boost::asio::ip::udp::v4(), 0});
  ASSERT_TRUE(UdpBatch::StampArrivals(in.native_handle()));
  auto loop = std::make_shared<IoLoop>();
  // Work of the socket library's on the loop, as a transport's: the
  // library's set is then read when it wakes.
  boost::asio::steady_timer later(loop->context(), hours(1));
  later.async_wait([](const boost::system::error_code&) {});
  UdpBatch batch;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> reads;  // read, arrived
  WakeSignal wake;
  const int watch = loop->Watch(
      in.native_handle(),
      [&] {
        for (size_t i = 0, n = batch.Receive(in.native_handle()); i < n; ++i)
          reads.emplace_back(Clock::now(), batch.Arrived(i));
        wake.Notify();
      },
      true);
  ASSERT_GT(watch, 0);
  auto send = [&] {
    const std::array<uint8_t, 1> one{7};
    const auto before = Clock::now();
    out.send_to(boost::asio::buffer(one), in.local_endpoint());
    return std::pair(before, Clock::now());
  };

  // A frame's wait: read at its end, the datagram dated by its arrival.
  auto [sentFrom, sentBy] = send();
  const auto deadline = sentBy + milliseconds(40);
  loop->RunUntil(deadline, nullptr, {}, true);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_GE(reads[0].first, deadline);
  EXPECT_GE(reads[0].second, sentFrom);
  EXPECT_LE(reads[0].second, sentBy + milliseconds(5));
  (void)wake.TakeRaised();

  // An alarm due in a frame's wait fires after the socket is read.
  size_t readBeforeAlarm = 99;
  const int alarm = loop->AddAlarm([&] {
    readBeforeAlarm = reads.size();
    wake.Notify();
  });
  send();
  loop->SetAlarm(alarm, Clock::now() + milliseconds(5));
  EXPECT_TRUE(loop->RunUntil(Clock::now() + seconds(60), &wake, {}, true));
  EXPECT_EQ(readBeforeAlarm, 2u);

  // One due just before the frame waits for it, and finds the frame's read
  // done: one wake-up, not two.
  Clock::time_point fired;
  const int justBefore = loop->AddAlarm([&] {
    fired = Clock::now();
    readBeforeAlarm = reads.size();
  });
  send();
  const auto frameDue = Clock::now() + milliseconds(30);
  loop->SetAlarm(justBefore, frameDue - milliseconds(3));
  loop->RunUntil(frameDue, nullptr, {}, true);
  EXPECT_GE(fired, frameDue);
  EXPECT_EQ(readBeforeAlarm, 3u);
  (void)wake.TakeRaised();

  // Another wait reads at once (the reader ends it).
  send();
  EXPECT_TRUE(loop->RunUntil(Clock::now() + seconds(60), &wake));
  EXPECT_EQ(reads.size(), 4u);
  loop->Unwatch(watch);
}

// A raw UDP peer of a KCP server on `loop`: the handshake (conversation
// 7), run with the loop turning, and datagrams of its own.
class RawKcpPeer {
 public:
  RawKcpPeer(IoLoop& loop, uint16_t port) : loop_(loop), to_(boost::asio::ip::make_address("127.0.0.1"), port) {
    socket_.non_blocking(true);
    UdpBatch::StampArrivals(socket_.native_handle());
  }
  bool Handshake() {
    auto challenge = Exchange({KcpTransport::HELLO, 7, 0, 0, 0, 0, 0, 0, 0});
    if (challenge.size() != 9) return false;
    auto welcome = Exchange({KcpTransport::HELLO_COOKIE, 7, 0, 0, 0, challenge[5], challenge[6], challenge[7],
                             challenge[8]});
    return welcome.size() == 5 && welcome[0] == KcpTransport::WELCOME;
  }
  // An unreliable message of two bytes: the number `i`.
  void SendNumber(int i) {
    Send({KcpTransport::UNRELIABLE, 7, 0, 0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
  }
  // A reliable message of one segment, number `sn`: the number `i`.
  void SendReliableNumber(uint32_t sn, int i) {
    kcp::Segment s;
    s.conv = 7;
    s.cmd = kcp::CMD_PUSH;
    s.wnd = 128;
    s.sn = sn;
    s.data = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
    std::vector<uint8_t> d{KcpTransport::RELIABLE};
    kcp::EncodeSegment(s, d);
    Send(d);
  }
  // The segments of the reliable datagrams already here, without turning
  // the loop.
  std::vector<kcp::Segment> ReliableSegmentsWaiting() {
    std::vector<kcp::Segment> got;
    std::array<uint8_t, 1500> in{};
    boost::asio::ip::udp::endpoint from;
    boost::system::error_code ec;
    for (size_t n; (n = socket_.receive_from(boost::asio::buffer(in), from, 0, ec)), !ec;) {
      if (n == 0 || in[0] != KcpTransport::RELIABLE) continue;
      std::span<const uint8_t> rest(in.data() + 1, n - 1);
      kcp::Segment s;
      while (size_t used = kcp::DecodeSegment(rest, s, 1500)) {
        got.push_back(s);
        rest = rest.subspan(used);
      }
    }
    return got;
  }

  // When the acknowledgement of segment `sn` came, by the kernel's stamp,
  // among the datagrams already here.
  std::optional<std::chrono::steady_clock::time_point> AckArrival(uint32_t sn) {
    UdpBatch batch;
    for (size_t n; (n = batch.Receive(socket_.native_handle())) > 0;)
      for (size_t i = 0; i < n; ++i) {
        auto d = batch.Data(i);
        if (d.empty() || d[0] != KcpTransport::RELIABLE) continue;
        kcp::Segment s;
        for (auto rest = d.subspan(1); size_t used = kcp::DecodeSegment(rest, s, 1500); rest = rest.subspan(used))
          if (s.cmd == kcp::CMD_ACK && s.sn == sn) return batch.Arrived(i);
      }
    return std::nullopt;
  }

 private:
  void Send(const std::vector<uint8_t>& d) { socket_.send_to(boost::asio::buffer(d), to_); }
  std::vector<uint8_t> Exchange(const std::vector<uint8_t>& d) {
    Send(d);
    std::array<uint8_t, 64> in{};
    boost::asio::ip::udp::endpoint from;
    for (int i = 0; i < 2000; ++i) {
      loop_.RunUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
      boost::system::error_code ec;
      const size_t n = socket_.receive_from(boost::asio::buffer(in), from, 0, ec);
      if (!ec) return {in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    return {};
  }

  IoLoop& loop_;
  boost::asio::io_context io_;
  boost::asio::ip::udp::socket socket_{io_, boost::asio::ip::udp::endpoint(boost::asio::ip::udp::v4(), 0)};
  boost::asio::ip::udp::endpoint to_;
};

// The numbers the Data events carry, in order.
std::vector<int> Numbers(const std::vector<TransportEvent>& events) {
  std::vector<int> got;
  for (const auto& e : events)
    if (e.type == TransportEvent::Type::Data && e.data.size() == 2) got.push_back(e.data[0] | e.data[1] << 8);
  return got;
}

// A KCP server listening on a loop of its own.
class KcpOnALoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Listen("127.0.0.1:0").ok()); }
  static KcpTransportOptions OnLoop(std::shared_ptr<IoLoop> loop) {
    KcpTransportOptions o;
    o.socket.loop = std::move(loop);
    return o;
  }

  std::shared_ptr<IoLoop> loop = std::make_shared<IoLoop>();
  KcpTransport server{OnLoop(loop)};
};

// The loop reads a socket until it is empty each time it finds it ready:
// a burst of several receive batches queued while the loop did other work
// arrives whole and in order from one look at the sockets.
TEST_F(KcpOnALoopTest, ABurstOfSeveralBatchesArrivesWholeAndInOrderFromOneLook) {
  RawKcpPeer peer(*loop, server.boundPort());
  ASSERT_TRUE(peer.Handshake());
  constexpr int kCount = 3 * static_cast<int>(UdpBatch::kCount) + 5;
  for (int i = 0; i < kCount; ++i) peer.SendNumber(i);
  loop->Poll();
  std::vector<TransportEvent> events;
  server.Poll(events);
  EXPECT_EQ(net_test::CountOf(events, TransportEvent::Type::Connected), 1);
  std::vector<int> expected(kCount);
  for (int i = 0; i < kCount; ++i) expected[static_cast<size_t>(i)] = i;
  EXPECT_EQ(Numbers(events), expected);
}

// On a loop, what a reliable datagram leaves owed leaves with the read
// that brought it: the acknowledgement is out when the loop has looked at
// the socket once, without waiting for a flush of its own.
TEST_F(KcpOnALoopTest, AReliableDatagramIsAcknowledgedInTheReadThatBringsIt) {
  RawKcpPeer peer(*loop, server.boundPort());
  ASSERT_TRUE(peer.Handshake());
  peer.SendReliableNumber(0, 5);
  loop->Poll();
  const auto segments = peer.ReliableSegmentsWaiting();
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                          [](const kcp::Segment& s) { return s.cmd == kcp::CMD_ACK && s.sn == 0 && s.conv == 7; }));
  std::vector<TransportEvent> events;
  server.Poll(events);
  EXPECT_EQ(Numbers(events), std::vector<int>{5});
}

// A wait woken within its slack of the deadline (the frame's) ends then,
// with what woke it read, rather than sleeping out the rest.
TEST_F(KcpOnALoopTest, AWaitWokenWithinItsSlackEndsThenWithWhatWokeItRead) {
  using namespace std::chrono;
  RawKcpPeer peer(*loop, server.boundPort());
  ASSERT_TRUE(peer.Handshake());
  peer.SendNumber(9);
  const auto start = steady_clock::now();
  EXPECT_FALSE(loop->RunUntil(start + seconds(60), nullptr, seconds(60)));
  EXPECT_LT(steady_clock::now() - start, seconds(30));
  std::vector<TransportEvent> events;
  server.Poll(events);
  EXPECT_EQ(Numbers(events), std::vector<int>{9});
}

// Servers on a loop that reads at frames.
class KcpReadsAtFramesTest : public ::testing::Test {
 protected:
  KcpReadsAtFramesTest() {
    loop->SetReadsAtFrames(true);
    options.socket.loop = loop;
  }
  std::shared_ptr<IoLoop> loop = std::make_shared<IoLoop>();
  KcpTransportOptions options;
};

// A server whose loop reads at frames still hears a peer's data at once: the
// kernel steers it to a socket of its own, out of the frame's wait, so it
// is acknowledged long before the frame comes.
TEST_F(KcpReadsAtFramesTest, APeersDataIsAcknowledgedBetweenFrames) {
  using namespace std::chrono;
  KcpTransport server(options);
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  RawKcpPeer peer(*loop, server.boundPort());
  ASSERT_TRUE(peer.Handshake());
  const auto sent = steady_clock::now();
  peer.SendReliableNumber(0, 5);
  loop->RunUntil(sent + milliseconds(600), nullptr, {}, true);
  const auto acked = peer.AckArrival(0);
  ASSERT_TRUE(acked.has_value());
  EXPECT_LT(*acked - sent, milliseconds(300));
  std::vector<TransportEvent> events;
  server.Poll(events);
  EXPECT_EQ(Numbers(events), std::vector<int>{5});
}

// Two servers reading at frames never share a port: a second one told
// the first's port is refused, as without the second socket, and one
// given a free port gets a port of its own.
TEST_F(KcpReadsAtFramesTest, AServerDoesNotJoinAnotherServersPort) {
  KcpTransport first(options);
  ASSERT_TRUE(first.Listen("127.0.0.1:0").ok());
  KcpTransport second(options);
  EXPECT_FALSE(second.Listen("127.0.0.1:" + std::to_string(first.boundPort())).ok());
  KcpTransport third(options);
  ASSERT_TRUE(third.Listen("127.0.0.1:0").ok());
  EXPECT_NE(third.boundPort(), first.boundPort());
}

// A socket closed while datagrams wait in it leaves the loop's set: the
// loop runs on without it, and the transport listens again on a fresh
// socket that hears only its own peer.
TEST_F(KcpOnALoopTest, ASocketClosedWhileReadableLeavesTheLoopAndTheTransportListensAgain) {
  {
    RawKcpPeer peer(*loop, server.boundPort());
    ASSERT_TRUE(peer.Handshake());
    for (int i = 0; i < 10; ++i) peer.SendNumber(i);
    server.Shutdown();
  }
  for (int i = 0; i < 5; ++i) loop->RunUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
  std::vector<TransportEvent> events;
  server.Poll(events);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(server.Listen("127.0.0.1:0").ok());
  RawKcpPeer again(*loop, server.boundPort());
  ASSERT_TRUE(again.Handshake());
  again.SendNumber(42);
  ASSERT_TRUE(net_test::PollUntil({&server}, {&events}, [&] { return !Numbers(events).empty(); }, 5.0, loop.get()));
  EXPECT_EQ(Numbers(events), std::vector<int>{42});
}

}  // namespace
}  // namespace platform::net
