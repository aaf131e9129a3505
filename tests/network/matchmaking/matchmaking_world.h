// Phones with a matchmaking client on their own stepped Runtimes and the
// matchmaking stand-in they search through, stepped together.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "network/matchmaking/gamelift_client.h"
#include "tests/network/matchmaking/matchmaking_doubles.h"
#include "network/matchmaking/local/matchmaking_stand_in.h"

namespace mm_test {

using json = nlohmann::json;
using network::matchmaking::GameliftClient;
using network::matchmaking::GameliftClientOptions;
using network::matchmaking::local::MatchmakingStandIn;
using network::matchmaking::local::MatchmakingStandInOptions;

// The supervisor's answer for an allocation request, without a process.
inline json FakeAllocation(const json& request) {
  // Starts from json::array() so that an empty player list answers with [] and not null. A request
  // for player "a" gets the session "ps-a". The request must hold "players", because operator[] on
  // a const json does not cope with a missing key.
  json sessions = json::array();
  for (const auto& id : request["players"]) sessions.push_back({{"player_id", id}, {"player_session_id", "ps-" + id.get<std::string>()}});
  return {{"address", "127.0.0.1"}, {"port", 7777}, {"session_id", "m-1"}, {"player_sessions", sessions}};
}

struct Phone {
  Phone(const std::string& user, const std::string& endpoint, std::function<void(GameliftClientOptions&)> tune = {}) {
    port.userId = user;
    GameliftClientOptions options;
    options.endpoints = {"wss://unused/matchmaking", endpoint, endpoint, endpoint};
    options.latencyService = std::make_shared<mm_test::FixedLatencies>();
    if (tune) tune(options);
    // Bound before the client is built and held to the end of the constructor. tune has already
    // run by then, and the options are moved away on the next line.
    platform::engine::Runtime::Scope scope(runtime);
    client = std::make_unique<GameliftClient>(runtime, port, std::move(options));
  }
  ~Phone() {
    // The client is released by hand while its Runtime is bound; left to member destruction, it
    // would go after this scope had closed.
    platform::engine::Runtime::Scope scope(runtime);
    client.reset();
  }
  void Do(const std::function<void(GameliftClient&)>& f) {
    platform::engine::Runtime::Scope scope(runtime);
    f(*client);
  }
  mm_test::RecordingPort port;
  static platform::engine::RuntimeOptions Options() {
    platform::engine::RuntimeOptions o;
    o.dataPath = std::filesystem::temp_directory_path() / "mtd-mm-test";
    return o;
  }
  platform::engine::Runtime runtime{Options()};
  std::unique_ptr<GameliftClient> client;
};

class World {
 public:
  explicit World(MatchmakingStandInOptions options = {}) : standIn_(Defaults(std::move(options))) {
    auto bound = standIn_.Start();
    if (!bound.ok()) throw std::runtime_error("the matchmaking stand-in did not start: " + bound.error().message);
  }
  static MatchmakingStandInOptions Defaults(MatchmakingStandInOptions o) {
    // FakeAllocation steps in only when the caller set neither a function nor an address, so a
    // test's own allocator stays in use.
    if (!o.allocate && o.allocatorUrl.empty()) o.allocate = FakeAllocation;
    return o;
  }
  Phone& Add(const std::string& user, std::function<void(GameliftClientOptions&)> tune = {}) {
    // Phones are held by pointer, so a returned reference stays good when the vector grows.
    phones_.push_back(std::make_unique<Phone>(user, standIn_.Endpoint(), std::move(tune)));
    return *phones_.back();
  }
  // Steps every phone by 20 ms until done() holds (false after `limit`
  // stepped seconds, or 20 s of real time).
  // Stepped time runs at most five times faster than real time, so that the
  // sockets' real round trips stay short in stepped time.
  bool StepUntil(const std::function<bool()>& done, double limit = 20) {
    const auto start = std::chrono::steady_clock::now();
    const double from = now, end = now + limit;
    while (now < end) {
      Step();
      if (done()) return true;
      // One 20 ms step allows 4 ms of real time, so a 20 s limit takes at least 4 s. The deadline
      // counts from the start, so a slow step is made up for by shorter sleeps later.
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>((now - from) / 5)));
    }
    return false;
  }
  void StepFor(double seconds) { StepUntil([] { return false; }, seconds); }
  void Step() {
    for (auto& p : phones_) p->runtime.Step(0.02f);
    now += 0.02;
    standIn_.Tick(now);
  }
  MatchmakingStandIn& standIn() { return standIn_; }
  bool Received(const std::string& userAndType) const {
    // "u1 search" is cut at its first space: the entry must start with u1 and hold "search" in
    // quotes, so a longer type name does not match.
    for (const auto& r : standIn_.Received())
      if (r.find(userAndType.substr(0, userAndType.find(' '))) == 0 &&
          r.find(std::string("\"").append(userAndType.substr(userAndType.find(' ') + 1)).append("\"")) != std::string::npos)
        return true;
    return false;
  }
  int CountReceived(const std::string& type) const {
    int n = 0;
    for (const auto& r : standIn_.Received()) n += r.find("\"" + type + "\"") != std::string::npos;
    return n;
  }
  double now = 0;

 private:
  MatchmakingStandIn standIn_;
  std::vector<std::unique_ptr<Phone>> phones_;
};

inline bool Completed(Phone& p) { return p.port.Saw("CheckSceneLoadAndConnectToGameSession(false)"); }

}  // namespace mm_test
