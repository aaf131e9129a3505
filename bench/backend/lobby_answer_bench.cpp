// The local backend's answer to the match server's configuration copy
// ("/api/lobby/all/server", the body a session start waits for), in ms, over
// data/lobby/lobby_config.json: the whole document (the server's copy is of
// another version) and the document without its units (the copy is
// current).
//
//   BM_LobbyAnswer/written/current: the answer built as a document from the
//     cached one and written out, as the route did.
//   BM_LobbyAnswer/text/current: the answer put together from the cached
//     members' texts, as the route does now.
//   BM_ServerLobbyRoute/current: the signed request over loopback HTTP.
//
//   player_action_bench is the neighbour; run this one with
//   lobby_answer_bench --benchmark_repetitions=5
//   (repetitions alternate the two ways within one run).
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "backend/http/key_generator.h"
#include "backend/local/local_backend.h"
#include "backend/local/lobby_routes.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace {

constexpr int64_t kNowMs = 1767225600000;

std::multimap<std::string, std::string> Query(bool current) {
  static const std::string version =
      nlohmann::json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"))["version"].get<std::string>();
  return {{"version", current ? version : std::string("old")}, {"locale", "en"}};
}

void BM_LobbyAnswer(benchmark::State& state) {
  const std::string file = test_support::SourcePath("data/lobby/lobby_config.json");
  const bool text = state.range(0) == 1;
  const auto query = Query(state.range(1) == 1);
  backend::local::LobbyDocumentCache cache;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string body;
    if (text) {
      body = "{\"success\":true,\"data\":" + *cache.RouteText(file, "/all/server", query, kNowMs) + "}";
    } else {
      const auto data = backend::local::LobbyRoute(*cache.Get(file), "/all/server", query, kNowMs);
      body = nlohmann::ordered_json{{"success", true}, {"data", *data}}.dump();
    }
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["answer_kB"] = static_cast<double>(bytes) / 1000.0;
}
BENCHMARK(BM_LobbyAnswer)
    ->ArgNames({"text", "current"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ServerLobbyRoute(benchmark::State& state) {
  auto o = backend::local::ProgramOptions(test_support::TestBackendSettings(), test_support::SourcePath("data"));
  o.databasePath = test_support::TempFolder("lobby_answer_bench") + "/backend.sqlite";
  backend::local::LocalBackend backend(o);
  backend.SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  httplib::Client client("127.0.0.1", backend.port());
  backend::http::KeyGenerator signer;
  signer.SetKeys(o.serverKeys);
  const auto query = Query(state.range(0) == 1);
  const std::string path = "/api/lobby/all/server";
  const std::string target = path + "?version=" + query.find("version")->second + "&locale=en";
  for (auto _ : state) {
    const auto& h = signer.GenerateHTTPKeys(path, "", backend.NowMilliseconds());
    auto r = client.Get(target.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}});
    if (!r || r->status != 200 || r->body.find("\"success\":true") == std::string::npos) {
      state.SkipWithError("refused");
      break;
    }
  }
}
BENCHMARK(BM_ServerLobbyRoute)->ArgName("current")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
