// The analytics client's work on the main thread, in microseconds: LogEvent
// (build, type the properties, queue) per event, and a 101-event batch
// serialised, signed and written to the backlog file. Nothing is sent: no
// frame runs, and the backlog is emptied before it would flush.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "services/orvane_core.h"
#include "tests/support/http/test_server.h"

namespace {

struct Core {
  Core() {
    platform::engine::RuntimeOptions o;
    o.dataPath = test_support::TempFolder("orvane-bench");
    runtime = std::make_unique<platform::engine::Runtime>(o);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    services::OrvaneCore::Options options;
    options.gatewayBaseURL = "http://127.0.0.1:9";
    options.apiKey = "BenchApiKey012345678";
    options.keys.orvanePrivateKey = "bench-private-key";
    options.keys.orvaneString = "benchss";
    options.appId = "com.bench.app";
    options.version = "1.0.0";
    core = std::make_unique<services::OrvaneCore>(*runtime, options);
  }
  ~Core() {
    core->eventBacklog.clear();
    core.reset();
    scope.reset();
    runtime.reset();
  }
  void Log() {
    core->LogEvent("gold_gained", std::string("Pvp"),
                   nlohmann::json{{"amount", 25}, {"sub_source", "PvP Gold Direct"}, {"ratio", 1.5f},
                                  {"deck_1", nlohmann::json::array({"ARCHER", 120, 3.5f})}},
                   std::nullopt, std::nullopt);
  }
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  std::unique_ptr<services::OrvaneCore> core;
};

void BM_LogEvent(benchmark::State& state) {
  Core c;
  for (auto _ : state) {
    c.Log();
    if (c.core->eventBacklog.size() == services::OrvaneCore::kFlushAbove) c.core->eventBacklog.clear();
  }
}
BENCHMARK(BM_LogEvent)->Unit(benchmark::kMicrosecond);

void BM_BatchSerialisedSignedKept(benchmark::State& state) {
  Core c;
  // 100 logged (the 101st would send them), the 101st queued by hand.
  for (int i = 0; i < 100; ++i) c.Log();
  c.core->eventBacklog.push_back(c.core->eventBacklog.back());
  for (auto _ : state) {
    nlohmann::ordered_json logs = nlohmann::ordered_json::array();
    for (const auto& e : c.core->eventBacklog) logs.push_back(e.ToJson());
    const std::string body =
        nlohmann::ordered_json{{"event_logs", std::move(logs)}, {"request_index", 1}, {"request_id", "x"}}.dump();
    auto request = platform::http::WebRequest::Put("http://127.0.0.1:9/log/android", body);
    c.core->SetHeadersAndMethodWithoutToken(*request, "/log/android", body);
    benchmark::DoNotOptimize(c.core->Persist());
  }
}
BENCHMARK(BM_BatchSerialisedSignedKept)->Unit(benchmark::kMicrosecond);

}  // namespace
