// Cost of taking the whole lobby configuration (data/lobby/lobby_config.json,
// every section) into the content tables, against a goal of 20 ms: the parse
// and the write of a downloaded document, and the cached path that first
// reads the file from disk. The tables are written again each run, as a
// second load with the same counts reuses them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backend/lobby/section_writers.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace {

// As the phone reads a downloaded document: members keep their order.
using json = nlohmann::ordered_json;

struct Client {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  backend::lobby::LobbyTables tables;
  battle::units::UnitModelBuilder builder;
  backend::lobby::LobbySectionWriters writers{tables, builder, backend::lobby::LobbyRole::Phone};
};

void Apply(benchmark::State& state, Client& client, const std::string& text) {
  json doc = json::parse(text);
  auto written = client.writers.WriteAllSections(doc);
  if (!written.ok()) state.SkipWithError(written.error().message.c_str());
  benchmark::DoNotOptimize(client.tables.Units.data());
}

void BM_ParseAndWriteTheDocument(benchmark::State& state) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  Client client;
  for (auto _ : state) Apply(state, client, text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndWriteTheDocument)->Unit(benchmark::kMillisecond);

void BM_CachedPathReadParseAndWrite(benchmark::State& state) {
  const std::string path = test_support::SourcePath("data/lobby/lobby_config.json");
  Client client;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Apply(state, client, text.str());
  }
}
BENCHMARK(BM_CachedPathReadParseAndWrite)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
