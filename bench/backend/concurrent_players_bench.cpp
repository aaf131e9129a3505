// Many phones at once on one local backend over loopback HTTP: each client
// is its own signed-in player and sends its requests one after another, as a
// phone does. Per client count, the requests answered a second (all clients
// together) and the latency of one request: median, p99 and the longest.
//
//   BM_ConcurrentPlayers/<clients>/0: "/api/user/update" (read, apply, store)
//   BM_ConcurrentPlayers/<clients>/1: "/api/login" after a changed record
//
// Each run is a fresh backend on a fresh store file. Pin it to the cores it
// may use, e.g. taskset -c 4-6 concurrent_players_bench; with a build of an
// earlier version beside it, alternate the two with --benchmark_filter.
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kRequestsPerClient = 200;

struct Phone {
  // The sign-up carries the phone's number as its nonce: two sign-ups in one
  // millisecond would otherwise be the same signed bytes, which the backend
  // refuses the second time.
  Phone(backend::local::LocalBackend& backend, const backend::http::SigningKeys& keys, int number)
      : client("127.0.0.1", backend.port()) {
    backend::http::KeyGenerator signer;
    signer.SetKeys(keys);
    const std::string path = "/api/auth/account/sign-up/anonymous";
    const std::string body = json{{"nonce", std::to_string(number)}}.dump();
    const auto& h = signer.GenerateHTTPKeys(path, body, backend.NowMilliseconds());
    auto r = client.Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, body,
                         "application/json");
    const json answer = r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
    token = answer.is_object() ? answer.value("data", json::object()).value("access_token", "") : "";
    Post("/api/login", "{}");
  }
  bool Post(const std::string& path, const std::string& body) {
    auto r = client.Post(path.c_str(), {{"authorization", token}}, body, "application/json");
    return r && r->status == 200;
  }
  httplib::Client client;
  std::string token;
};

void BM_ConcurrentPlayers(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const bool login = state.range(1) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto o = backend::local::ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
    o.databasePath = test_support::TempFolder("concurrent_players_bench") + "/backend.sqlite";
    backend::local::LocalBackend backend(o);
    std::vector<std::unique_ptr<Phone>> phones;
    for (int c = 0; c < clients; ++c) phones.push_back(std::make_unique<Phone>(backend, o.phoneKeys, c));
    std::vector<std::vector<double>> waits(static_cast<size_t>(clients));
    std::atomic<int> refused{0};
    state.ResumeTiming();
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        Phone& p = *phones[static_cast<size_t>(c)];
        auto& mine = waits[static_cast<size_t>(c)];
        for (int i = 0; i < kRequestsPerClient; ++i) {
          const auto sent = Clock::now();
          const bool ok = login ? p.Post("/api/user/update", json{{"avatar_index", i % 5}}.dump()) &&
                                      p.Post("/api/login", "{}")
                                : p.Post("/api/user/update", json{{"avatar_index", i % 5}}.dump());
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          if (!ok) ++refused;
        }
      });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    std::vector<double> all;
    for (const auto& w : waits) all.insert(all.end(), w.begin(), w.end());
    std::sort(all.begin(), all.end());
    const auto at = [&](double q) { return all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))]; };
    state.counters["per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all.back();
    if (refused > 0) state.SkipWithError("a request was refused");
    phones.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConcurrentPlayers)
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
