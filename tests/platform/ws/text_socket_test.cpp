/*
 * Runs the client text socket against loopback servers and checks which events it reports, in what
 * order and with which close codes. Callbacks write short strings into a Log, and the tests wait
 * for an entry before they assert, since events arrive asynchronously. EchoServer keeps a Log of
 * its own, so both ends of a connection can be compared, and its text commands let the client ask
 * for a particular ending. SilentListener stands for a peer that connects but never answers the
 * handshake. A Log has to outlive the socket or server that writes to it. The address parser is
 * tested on its own, without a network.
 */
#include "platform/ws/text_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ws/text_server.h"

namespace platform::ws {
namespace {

using namespace std::chrono_literals;

// What one side saw, in order, with a bounded wait for the next thing.
class Log {
 public:
  void Add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Looks through the whole history, so an entry already present returns at once. A limit of 0ms
  // turns the wait into a check of what has been logged so far.
  bool WaitFor(const std::string& entry, std::chrono::milliseconds limit = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return std::find(entries_.begin(), entries_.end(), entry) != entries_.end(); });
  }
  std::vector<std::string> Entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// The close reason follows the code with no space, so waiting for "close 1000" also requires an
// empty reason: a reason "x" would log "close 1000x".
TextSocketEvents Recording(Log& log) {
  TextSocketEvents events;
  events.on_open = [&log] { log.Add("open"); };
  events.on_message = [&log](std::string text) { log.Add("message " + text); };
  events.on_close = [&log](int code, std::string reason) { log.Add("close " + std::to_string(code) + reason); };
  events.on_error = [&log](std::string) { log.Add("error"); };
  events.on_sent = [&log](bool sent) { log.Add(sent ? "sent" : "not sent"); };
  return events;
}

// A loopback server that answers each text with "echo:<text>" and obeys a few
// commands: "close:<code>", "drop", "big:<bytes>".
class EchoServer {
 public:
  // The handlers capture this, so the object must stay where it was built. Port 0 asks for a free
  // port, and the result carries the one bound.
  EchoServer() {
    TextServer::Handlers handlers;
    handlers.on_open = [this](std::shared_ptr<TextServer::Peer> peer) { log.Add("open " + peer->Target()); };
    handlers.on_message = [this](std::shared_ptr<TextServer::Peer> peer, std::string text) {
      log.Add("message " + text);
      // rfind with position 0 is a prefix test. "close:4002" leaves "4002" after the six
      // characters of the prefix.
      if (text.rfind("close:", 0) == 0) return peer->Close(std::stoi(text.substr(6)));
      if (text == "drop") return peer->Drop();
      if (text.rfind("big:", 0) == 0) return peer->Send(std::string(std::stoul(text.substr(4)), 'x'));
      peer->Send("echo:" + text);
    };
    handlers.on_close = [this](std::shared_ptr<TextServer::Peer>) { log.Add("closed"); };
    auto bound = server.Start("/matchmaking", 0, std::move(handlers));
    // A constructor cannot use ASSERT, so a failed start is recorded here and leaves port at 0.
    EXPECT_TRUE(bound.ok());
    port = bound.ok() ? bound.value() : 0;
  }
  std::string Url(const std::string& target = "/matchmaking?user_id=a%20b") const {
    return "ws://127.0.0.1:" + std::to_string(port) + target;
  }
  // Declared before server, so it is destroyed after it and handlers still have a log to write to
  // while the server shuts down.
  Log log;
  TextServer server;
  uint16_t port = 0;
};

// A listener that never accepts: connects succeed, handshakes never finish.
class SilentListener {
 public:
  // The kernel completes TCP connects into the listen backlog of 4 without any accept, so a client
  // gets connected and then waits for a handshake reply that never comes.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    // The bind used port 0, so the port actually chosen has to be read back.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  uint16_t port = 0;

 private:
  int fd_ = -1;
};

TEST(TextSocketTest, OpensAtThePathWithItsQueryEchoesInOrderAndClosesNormally) {
  EchoServer server;
  Log log;
  auto socket = MakeTextSocket(Recording(log));
  socket->Connect(server.Url());
  ASSERT_TRUE(log.WaitFor("open"));
  EXPECT_TRUE(socket->IsOpen());
  // The query arrives exactly as written, with %20 still encoded.
  ASSERT_TRUE(server.log.WaitFor("open /matchmaking?user_id=a%20b"));
  socket->Send("one");
  socket->Send("two");
  ASSERT_TRUE(log.WaitFor("message echo:two"));
  socket->Close();
  ASSERT_TRUE(log.WaitFor("close 1000"));
  ASSERT_TRUE(server.log.WaitFor("closed"));
  EXPECT_FALSE(socket->IsOpen());
  auto entries = log.Entries();
  // A "sent" entry may fall before or after an echo, so these are counted and removed before the
  // exact order is compared.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "sent"), 2);
  std::erase(entries, "sent");
  EXPECT_EQ(entries, (std::vector<std::string>{"open", "message echo:one", "message echo:two", "close 1000"}));
}

TEST(TextSocketTest, EndingsReachTheClientWithTheirCode) {
  struct Case {
    std::string command;
    std::string close;
  };
  // A drop sends no close frame, which the client reports as 1006. For "big:5000" the server
  // answers with 5000 bytes, over the client's limit of 4096, so the client itself ends the
  // connection with 1009, message too big.
  for (const Case& c : {Case{"close:4002", "close 4002"}, Case{"close:1000", "close 1000"}, Case{"drop", "close 1006"},
                        Case{"big:5000", "close 1009"}}) {
    SCOPED_TRACE(c.command);
    EchoServer server;
    Log log;
    TextSocketOptions options;
    options.max_message_bytes = 4096;
    auto socket = MakeTextSocket(Recording(log), options);
    socket->Connect(server.Url());
    ASSERT_TRUE(log.WaitFor("open"));
    socket->Send(c.command);
    ASSERT_TRUE(log.WaitFor(c.close));
    EXPECT_TRUE(server.log.WaitFor("closed"));
    // A send after the end must still be answered, with a failure, and must not cause a second
    // close event.
    socket->Send("late");
    EXPECT_TRUE(log.WaitFor("not sent"));
    auto entries = log.Entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.rfind("close", 0) == 0; }), 1);
  }
}

TEST(TextSocketTest, FailedConnectsReportAnErrorThenClose1006) {
  EchoServer server;
  SilentListener silent;
  // The temporary listener is destroyed at the end of this statement, which leaves a port that
  // nobody listens on.
  const std::string refused = "ws://127.0.0.1:" + std::to_string(SilentListener().port) + "/matchmaking";
  struct Case {
    std::string name;
    std::string url;
    std::chrono::milliseconds wait;
  };
  // The 10 s limits are longer than the 5 s that WaitFor allows, so those cases must fail on their
  // own and not by timing out. Only the silent listener depends on its limit, 200 ms.
  for (const Case& c : {Case{"wrong path", server.Url("/social?x=1"), 10s}, Case{"nobody listening", refused, 10s},
                        Case{"no handshake answer", "ws://127.0.0.1:" + std::to_string(silent.port) + "/", 200ms},
                        Case{"tls to a plain server", "wss://127.0.0.1:" + std::to_string(server.port) + "/matchmaking", 10s},
                        Case{"not a websocket address", "http://127.0.0.1/", 10s}, Case{"empty", "", 10s}}) {
    SCOPED_TRACE(c.name);
    Log log;
    auto socket = MakeTextSocket(Recording(log), TextSocketOptions{c.wait, 1 << 20, {}});
    socket->Connect(c.url);
    ASSERT_TRUE(log.WaitFor("close 1006"));
    // The whole history is compared: the error comes first, then one close, and never an open.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"error", "close 1006"}));
  }
  // A handshake for the wrong path must not reach the server's open handler.
  EXPECT_FALSE(server.log.WaitFor("open /social?x=1", 0ms));
}

TEST(TextSocketTest, SendBeforeOpenIsDroppedWithAnError) {
  EchoServer server;
  Log log;
  auto socket = MakeTextSocket(Recording(log));
  socket->Send("early");
  ASSERT_TRUE(log.WaitFor("not sent"));
  socket->Connect(server.Url());
  ASSERT_TRUE(log.WaitFor("open"));
  socket->Send("after");
  ASSERT_TRUE(log.WaitFor("message echo:after"));
  // "after" has already made its round trip, so an "early" that had been queued until the open
  // would be in the log by now.
  EXPECT_FALSE(server.log.WaitFor("message early", 0ms));
}

TEST(TextSocketTest, ClosingOrDestroyingWhileConnectingIsSafe) {
  SilentListener silent;
  const std::string url = "ws://127.0.0.1:" + std::to_string(silent.port) + "/";
  {
    Log log;
    auto socket = MakeTextSocket(Recording(log));
    socket->Connect(url);
    // Closing before the handshake has finished counts as a normal end: 1000, with neither an
    // error nor an open.
    socket->Close();
    ASSERT_TRUE(log.WaitFor("close 1000"));
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"close 1000"}));
  }
  // Repeated because the moment at which the destruction meets the pending connect varies from run
  // to run.
  for (int i = 0; i < 20; ++i) {
    auto log = std::make_unique<Log>();
    auto socket = MakeTextSocket(Recording(*log));
    socket->Connect(url);
    socket.reset();  // an event after this would touch the freed log
    log.reset();
  }
}

TEST(TextSocketTest, AnEventMayDestroyItsOwnSocket) {
  EchoServer server;
  Log log;
  std::unique_ptr<TextSocket> socket;
  TextSocketEvents events = Recording(log);
  // The handler destroys the socket that is calling it, so the destructor must not wait for this
  // call to return. It then goes on to use its captures and text, so the closure has to stay alive
  // until it finishes.
  events.on_message = [&](std::string text) {
    socket.reset();
    log.Add("destroyed after " + text);
  };
  socket = MakeTextSocket(events);
  socket->Connect(server.Url());
  ASSERT_TRUE(log.WaitFor("open"));
  socket->Send("bye");
  ASSERT_TRUE(log.WaitFor("destroyed after echo:bye"));
  EXPECT_TRUE(server.log.WaitFor("closed"));
}

TEST(TextSocketTest, StoppingTheServerDropsItsClients) {
  auto server = std::make_unique<EchoServer>();
  Log log;
  auto socket = MakeTextSocket(Recording(log));
  socket->Connect(server->Url());
  ASSERT_TRUE(log.WaitFor("open"));
  // Only the inner server stops; the EchoServer and its log remain for the last check. Clients get
  // no close frame and so report 1006.
  server->server.Stop();
  ASSERT_TRUE(log.WaitFor("close 1006"));
  EXPECT_FALSE(server->log.WaitFor("closed", 0ms));  // no handler after Stop
}

// A peer the server's owner still holds after its connection ended (as the
// matchmaking stand-in holds a player's connection in its match) keeps its
// stream's idle timer; stopping must not wait for that timer to run out.
TEST(TextSocketTest, StoppingIsPromptWhileEndedPeersAreStillHeld) {
  for (const char* ending : {"drop", "close:1000"}) {
    SCOPED_TRACE(ending);
    // The vector, its mutex and the log are declared before the server, so they outlive it and its
    // handlers.
    std::vector<std::shared_ptr<TextServer::Peer>> held;
    // Handlers run outside the test's own thread, so the vector needs a lock.
    std::mutex heldMutex;
    Log serverLog;
    TextServer server;
    TextServer::Handlers handlers;
    handlers.on_open = [&](std::shared_ptr<TextServer::Peer> peer) {
      std::lock_guard lock(heldMutex);
      held.push_back(peer);
    };
    handlers.on_message = [&](std::shared_ptr<TextServer::Peer> peer, std::string text) {
      if (text == "drop") return peer->Drop();
      peer->Close(1000);
    };
    handlers.on_close = [&](std::shared_ptr<TextServer::Peer>) { serverLog.Add("closed"); };
    auto bound = server.Start("/", 0, std::move(handlers));
    ASSERT_TRUE(bound.ok());
    Log log;
    auto socket = MakeTextSocket(Recording(log));
    socket->Connect("ws://127.0.0.1:" + std::to_string(bound.value()) + "/");
    ASSERT_TRUE(log.WaitFor("open"));
    socket->Send(ending);
    ASSERT_TRUE(log.WaitFor(std::string(ending) == "drop" ? "close 1006" : "close 1000"));
    ASSERT_TRUE(serverLog.WaitFor("closed"));
    // Stop runs on another thread so that its duration can be bounded: more than 20 s fails the
    // test. The wait that follows keeps the server alive until Stop has returned.
    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    EXPECT_EQ(stopped.wait_for(20s), std::future_status::ready);
    stopped.wait();
  }
}

TEST(TextSocketTest, ParsesWebsocketAddresses) {
  // The defaults let a rejected address be written as just its text and false.
  struct Case {
    std::string url;
    bool ok = false;
    bool secure = false;
    std::string host = "";
    uint16_t port = 0;
    std::string target = "";
  };
  // Without a port, ws takes 80 and wss 443. A missing path becomes "/", also in front of a bare
  // query, so "?x=1" turns into "/?x=1". 65536 is one above the largest port. The other rejected
  // forms have port 0, an empty or non-numeric port, no host, a user part, a space, or a different
  // scheme.
  for (const Case& c : {
           Case{"ws://127.0.0.1:7000/matchmaking?user_id=1", true, false, "127.0.0.1", 7000, "/matchmaking?user_id=1"},
           Case{"wss://mm.example.com/matchmaking", true, true, "mm.example.com", 443, "/matchmaking"},
           Case{"ws://host", true, false, "host", 80, "/"},
           Case{"ws://host?x=1", true, false, "host", 80, "/?x=1"},
           Case{"ws://host:0/", false}, Case{"ws://host:65536/", false}, Case{"ws://host:/", false},
           Case{"ws://:80/", false}, Case{"ws://user@host/", false}, Case{"ws://host/a b", false},
           Case{"http://host/", false}, Case{"ws://host:8x/", false},
       }) {
    SCOPED_TRACE(c.url);
    auto parsed = ParseWsUrl(c.url);
    // Has to be an ASSERT, because the checks below dereference the result.
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(parsed->secure, c.secure);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->target, c.target);
  }
}

}  // namespace
}  // namespace platform::ws
