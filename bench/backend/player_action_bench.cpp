// One player's request to the local backend over loopback HTTP, as the phone
// sends it, in microseconds: an update of the player record (read, apply,
// store in one transaction) and the login, which turns the day and refreshes
// every event before it answers the whole player.
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace {

using nlohmann::json;

struct SignedInPlayer {
  SignedInPlayer() {
    auto o = backend::local::ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
    o.databasePath = test_support::TempFolder("player_action_bench") + "/backend.sqlite";
    backend = std::make_unique<backend::local::LocalBackend>(o);
    client = std::make_unique<httplib::Client>("127.0.0.1", backend->port());
    backend::http::KeyGenerator signer;
    signer.SetKeys(o.phoneKeys);
    const std::string path = "/api/auth/account/sign-up/anonymous";
    const auto& h = signer.GenerateHTTPKeys(path, "{}", backend->NowMilliseconds());
    auto r = client->Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, "{}",
                          "application/json");
    token = r ? json::parse(r->body, nullptr, false).value("data", json::object()).value("access_token", "") : "";
    Post("/api/login", "{}");
  }
  bool Post(const std::string& path, const std::string& body) {
    auto r = client->Post(path.c_str(), {{"authorization", token}}, body, "application/json");
    return r && r->status == 200;
  }
  std::unique_ptr<backend::local::LocalBackend> backend;
  std::unique_ptr<httplib::Client> client;
  std::string token;
};

void BM_PlayerUpdate(benchmark::State& state) {
  SignedInPlayer p;
  int i = 0;
  for (auto _ : state)
    if (!p.Post("/api/user/update", json{{"avatar_index", ++i % 5}}.dump())) state.SkipWithError("refused");
}
BENCHMARK(BM_PlayerUpdate)->Unit(benchmark::kMicrosecond);

void BM_Login(benchmark::State& state) {
  SignedInPlayer p;
  int i = 0;
  for (auto _ : state) {
    // A changed record, so the login is applied again rather than resent.
    state.PauseTiming();
    p.Post("/api/user/update", json{{"avatar_index", ++i % 5}}.dump());
    state.ResumeTiming();
    if (!p.Post("/api/login", "{}")) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_Login)->Unit(benchmark::kMicrosecond);

}  // namespace
