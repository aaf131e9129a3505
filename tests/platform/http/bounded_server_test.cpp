// The bounded front of every HTTP server of the programs, over a real
// loopback socket: floods of idle and slow connections, requests no worker
// takes in time, and the framing of bodies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/bounded_http_server.h"
#include "tests/support/http/raw_connection.h"
#include "tests/support/http/test_server.h"

namespace platform::net {
namespace {

using test_support::RawConnection;

class BoundedServerTest : public ::testing::Test {
 protected:
  void Start(RequestBounds bounds) {
    auto server = std::make_unique<BoundedServer<httplib::Server>>(bounds);
    server->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.body.size()) + ":" + req.body, "text/plain");
    });
    server->Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      res.set_content("held", "text/plain");
    });
    auto* bounded = server.get();
    thread_ = std::make_unique<test_support::ServerThread>(std::move(server));
    ASSERT_TRUE(bounded->DeepenBacklog());  // a flood's connects are not dropped
  }
  void TearDown() override { Release(); }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int port() const { return thread_->port(); }
  // The answer to a whole request sent on a new connection, up to its close.
  std::string Ask(const std::string& request) {
    RawConnection raw(port());
    raw.Send(request);  // a refusal may close the connection before the last bytes are taken
    std::string answer;
    while (auto part = raw.Answer(3000)) {
      if (part->empty()) return answer;
      answer += *part;
    }
    return answer.empty() ? "no answer" : answer;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::unique_ptr<test_support::ServerThread> thread_;
};

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Each held connection took a worker of the library's pool for the head's
// whole time (10 s), and the ones accepted behind them waited in its queue
// without bound: 300 of them kept every request unanswered for minutes.
TEST_F(BoundedServerTest, AFloodOfIdleOrSlowConnectionsLeavesARequestAnswered) {
  Start(RequestBounds{});
  for (const auto& flood : test_support::kFloods) {
    SCOPED_TRACE(flood.name);
    auto held = test_support::Flood(port(), test_support::kFloodConnections, flood.head);
    EXPECT_TRUE(Ask(kHealth).starts_with("HTTP/1.1 200")) << Ask(kHealth);
  }
}

TEST_F(BoundedServerTest, ConnectionsBeyondTheBoundCloseTheOldestStillSendingItsHead) {
  RequestBounds bounds;
  bounds.connections = 64;
  Start(bounds);
  auto held = test_support::Flood(port(), 200, "");
  EXPECT_TRUE(Ask(kHealth).starts_with("HTTP/1.1 200"));
  // The first of the flood was closed to make room.
  const auto first = held.front()->Answer(3000);
  ASSERT_TRUE(first) << "the oldest idle connection is still open";
  EXPECT_TRUE(first->empty()) << *first;
}

TEST_F(BoundedServerTest, ARequestNoWorkerTakesWithinTheHeadTimeIsAnswered503) {
  RequestBounds bounds;
  bounds.workers = 1;
  bounds.headTime = std::chrono::milliseconds(300);
  Start(bounds);
  RawConnection holding(port());
  ASSERT_TRUE(holding.Send("GET /hold HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(Ask(kHealth).starts_with("HTTP/1.1 503"));
  Release();
  const auto held = holding.Answer(3000);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->starts_with("HTTP/1.1 200")) << *held;
  EXPECT_TRUE(Ask(kHealth).starts_with("HTTP/1.1 200"));
}

// The library read a chunked body whole whatever its payload limit (and a
// chunk's size line however long), and took the first of two lengths.
TEST_F(BoundedServerTest, ABodyIsFramedOneWayAndAChunkedOneIsBounded) {
  RequestBounds bounds;
  bounds.bodyBytes = 1024;
  Start(bounds);
  const std::string post = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::string large;
  for (int i = 0; i < 16; ++i) large += "1000\r\n" + std::string(4096, ' ') + "\r\n";
  const struct {
    const char* name;
    std::string request;
    const char* answer;
  } cases[] = {
      {"chunks within the limit", post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nT: 1\r\n\r\n",
       "11:hello world"},
      {"chunks within the limit after 100 Continue",
       post + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n2\r\nhi\r\n0\r\n\r\n", "HTTP/1.1 100"},
      {"64 KB of chunks", post + "Transfer-Encoding: chunked\r\n\r\n" + large + "0\r\n\r\n", "HTTP/1.1 413"},
      {"a chunk declared over the limit", post + "Transfer-Encoding: chunked\r\n\r\nA00000\r\n", "HTTP/1.1 413"},
      {"a chunk size line of 8 KB", post + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(8192, 'x') + "\r\n",
       "HTTP/1.1 400"},
      {"a chunk without its line end", post + "Transfer-Encoding: chunked\r\n\r\n2\r\nhiX\r\n0\r\n\r\n", "HTTP/1.1 400"},
      {"two lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc", "HTTP/1.1 400"},
      {"a list of lengths", post + "Content-Length: 2, 3\r\n\r\nabc", "HTTP/1.1 400"},
      {"a length beside chunks", post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       "HTTP/1.1 400"},
      {"a length named with a space", post + "Content-Length : 3\r\n\r\nabc", "HTTP/1.1 400"},
      {"another coding", post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
      {"one length twice", post + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", "3:abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Ask(c.request);
    EXPECT_NE(answer.find(c.answer), std::string::npos) << answer.substr(0, 80);
  }
}

}  // namespace
}  // namespace platform::net
