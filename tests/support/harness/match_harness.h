// A match in one process for tests: a server Runtime and client Runtimes (two
// by default) on stepped clocks, each with its own Network, joined by a
// loopback hub. The harness steps them in turn (the server first, then each
// client, one frame each), and runs test code inside a chosen Runtime's
// scope so it can script commands and read that side's state. It knows
// nothing of the game: tests register their own spawn handlers and objects.
//
//   harness::MatchHarness h;
//   h.OnEveryClient([](int, Network& net) { net.client().RegisterSpawnHandler(...); });
//   ASSERT_TRUE(h.ConnectAll());
//   h.OnServer([&] { h.serverNet().server().Spawn(board); });
//   h.StepFor(0.5);
//   h.OnClient(0, [&] { EXPECT_EQ(...); });
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/net/loopback_transport.h"
#include "platform/net/network.h"

namespace harness {

struct MatchHarnessOptions {
  int clientCount = 2;
  // Seconds of one harness frame (Step with no argument).
  float frameSeconds = 1.0f / 30.0f;
  platform::net::LoopbackOptions loopback;
  platform::net::NetworkOptions network;
  std::string address = "match";
  // Seed of every Runtime's general random source.
  int32_t randomSeed = 1;
  // Every Runtime's UTC epoch clock; empty: the system clock.
  platform::engine::EpochClock epochClock;
};

class MatchHarness {
 public:
  explicit MatchHarness(MatchHarnessOptions options = {});
  ~MatchHarness();
  MatchHarness(const MatchHarness&) = delete;
  MatchHarness& operator=(const MatchHarness&) = delete;

  platform::engine::Runtime& server() { return *server_.runtime; }
  platform::engine::Runtime& client(int i) { return *clients_.at(static_cast<size_t>(i)).runtime; }
  platform::net::Network& serverNet() { return *server_.network; }
  platform::net::Network& clientNet(int i) { return *clients_.at(static_cast<size_t>(i)).network; }
  platform::net::LoopbackHub& hub() { return hub_; }
  platform::net::LoopbackTransport& serverTransport() { return *server_.transport; }
  platform::net::LoopbackTransport& clientTransport(int i) { return *clients_.at(static_cast<size_t>(i)).transport; }
  int clientCount() const { return static_cast<int>(clients_.size()); }
  const MatchHarnessOptions& options() const { return options_; }

  // Runs fn(i, network) for every client, inside that client's scope.
  void OnEveryClient(const std::function<void(int, platform::net::Network&)>& fn);

  // Starts client i's connection (the server listens from construction).
  void ConnectClient(int i);
  // Connects every client not yet active and steps until all are ready on
  // the server; false when that takes more than maxSeconds.
  bool ConnectAll(double maxSeconds = 5.0);
  // Steps until client i is ready on the server.
  bool WaitUntilReady(int i, double maxSeconds = 5.0);
  void DisconnectClient(int i);
  // Client i's connection as the server sees it; null when not connected.
  platform::net::NetworkConnection* ServerConnectionOf(int i);

  // One frame of dt seconds for the server, then for each client.
  void Step(float dt);
  void Step() { Step(options_.frameSeconds); }
  // Frames of frameSeconds until `seconds` have passed.
  void StepFor(double seconds);
  // Steps until pred() holds (checked before each frame, outside any
  // Runtime's scope); false when it still fails after maxSeconds.
  bool StepUntil(const std::function<bool()>& pred, double maxSeconds);

  // Runs fn inside the server's (client i's) scope and returns its result.
  template <class F>
  auto OnServer(F&& fn) -> std::invoke_result_t<F> {
    platform::engine::Runtime::Scope scope(server());
    return fn();
  }
  template <class F>
  auto OnClient(int i, F&& fn) -> std::invoke_result_t<F> {
    platform::engine::Runtime::Scope scope(client(i));
    return fn();
  }

 private:
  struct Side {
    std::unique_ptr<platform::engine::Runtime> runtime;
    std::unique_ptr<platform::net::LoopbackTransport> transport;
    std::unique_ptr<platform::net::Network> network;
  };
  Side MakeSide(const std::string& name);

  MatchHarnessOptions options_;
  platform::net::LoopbackHub hub_;
  Side server_;
  std::vector<Side> clients_;
};

}  // namespace harness
