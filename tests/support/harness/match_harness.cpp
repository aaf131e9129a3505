/*
 * Owns the Runtimes, transports and Networks of one server and its clients and moves them forward
 * frame by frame. Construction ends with the server listening, so clients can connect at once.
 * Waiting is done by stepping: connection changes show up only as frames pass, and the wait
 * methods poll the server's view between them.
 */
#include "tests/support/harness/match_harness.h"

#include <stdexcept>

namespace harness {

using platform::engine::Runtime;
using platform::engine::RuntimeOptions;

// The hub is built from the stored options, so `options_` must stay declared before `hub_`.
MatchHarness::MatchHarness(MatchHarnessOptions options) : options_(std::move(options)), hub_(options_.loopback) {
  server_ = MakeSide("server");
  for (int i = 0; i < options_.clientCount; ++i) clients_.push_back(MakeSide("client-" + std::to_string(i)));
  auto listening = OnServer([&] { return server_.network->server().Listen(*server_.transport, options_.address); });
  if (!listening.ok()) throw std::runtime_error("match harness: " + listening.error().message);
}

MatchHarness::~MatchHarness() {
  // Networks go before their Runtimes, clients before the server.
  for (auto& c : clients_) {
    // Each Network is destroyed with its own Runtime current, as it was when built.
    Runtime::Scope scope(*c.runtime);
    c.network.reset();
  }
  Runtime::Scope scope(*server_.runtime);
  server_.network.reset();
}

MatchHarness::Side MatchHarness::MakeSide(const std::string& name) {
  Side side;
  RuntimeOptions runtimeOptions;
  runtimeOptions.randomSeed = options_.randomSeed;
  runtimeOptions.epochClock = options_.epochClock;
  side.runtime = std::make_unique<Runtime>(runtimeOptions);
  side.transport = hub_.CreateEndpoint(name);
  // The Network refers to the Runtime, so the Runtime comes first and its scope is open while the
  // Network is constructed.
  Runtime::Scope scope(*side.runtime);
  side.network = std::make_unique<platform::net::Network>(*side.runtime, options_.network);
  return side;
}

void MatchHarness::OnEveryClient(const std::function<void(int, platform::net::Network&)>& fn) {
  for (int i = 0; i < clientCount(); ++i) OnClient(i, [&] { fn(i, clientNet(i)); });
}

void MatchHarness::ConnectClient(int i) {
  OnClient(i, [&] {
    auto& c = clients_.at(static_cast<size_t>(i));
    auto connecting = c.network->client().Connect(*c.transport, options_.address);
    if (!connecting.ok()) throw std::runtime_error("match harness: " + connecting.error().message);
  });
}

platform::net::NetworkConnection* MatchHarness::ServerConnectionOf(int i) {
  // The match relies on the endpoint names given in the constructor: client 1 is found as
  // "loopback:client-1". Change both places together.
  const std::string address = "loopback:client-" + std::to_string(i);
  for (auto* c : serverNet().server().connections())
    if (c->address() == address) return c;
  return nullptr;
}

bool MatchHarness::WaitUntilReady(int i, double maxSeconds) {
  return StepUntil(
      [&] {
        auto* c = ServerConnectionOf(i);
        return c && c->isReady();
      },
      maxSeconds);
}

bool MatchHarness::ConnectAll(double maxSeconds) {
  for (int i = 0; i < clientCount(); ++i)
    if (!clientNet(i).client().active()) ConnectClient(i);
  // Readiness is judged on the server, so one missing or unready connection keeps the wait going.
  return StepUntil(
      [&] {
        for (int i = 0; i < clientCount(); ++i) {
          auto* c = ServerConnectionOf(i);
          if (!c || !c->isReady()) return false;
        }
        return true;
      },
      maxSeconds);
}

void MatchHarness::DisconnectClient(int i) {
  OnClient(i, [&] { clientNet(i).client().Disconnect(); });
}

void MatchHarness::Step(float dt) {
  server_.runtime->Step(dt);
  for (auto& c : clients_) c.runtime->Step(dt);
}

void MatchHarness::StepFor(double seconds) {
  // Counted in frames so float rounding never adds or loses one.
  int frames = static_cast<int>(seconds / options_.frameSeconds + 0.5);
  // For 0.2 s at the default rate the quotient falls just under 6; adding 0.5 before truncating
  // keeps 6 frames instead of 5.
  for (int i = 0; i < frames; ++i) Step();
}

bool MatchHarness::StepUntil(const std::function<bool()>& pred, double maxSeconds) {
  int frames = static_cast<int>(maxSeconds / options_.frameSeconds + 0.5);
  // There is one more check than there are steps, so the last frame's result still counts. With
  // maxSeconds 0 the predicate is tested once and nothing is stepped.
  for (int i = 0; i <= frames; ++i) {
    if (pred()) return true;
    if (i < frames) Step();
  }
  return false;
}

}  // namespace harness
