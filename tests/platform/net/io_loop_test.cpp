// A match server's one thread: sockets on an IoLoop run inside the frame
// loop's wait, and a hand-over from another thread ends that wait at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <boost/asio/post.hpp>

#include "platform/engine/runtime.h"
#include "platform/net/io_loop.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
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
TEST(IoLoopTest, TransportsOnALoopStartNoThreadAndServeThroughTheFrames) {
  for (int rate : {200, -1}) {
    SCOPED_TRACE(testing::Message() << "frame rate " << rate);
    auto loop = std::make_shared<IoLoop>();
    engine::RuntimeOptions o;
    o.clock = engine::ClockKind::Real;
    o.targetFrameRate = rate;
    o.frameClock = MakeIoLoopFrameClock(loop);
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

}  // namespace
}  // namespace platform::net
