// Cost of taking the whole lobby configuration (data/lobby/lobby_config.json,
// every section) into the content tables, against a goal of 20 ms: the parse
// and the write of a downloaded document, and the cached path that first
// reads the file from disk. The tables are written again each run, as a
// second load with the same counts reuses them. The parse and write runs
// twice: with the library's own ordered parse (/0) and with
// platform::json::Parse (/1), which the game reads its documents with.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <fstream>
#include <sstream>

#include "backend/lobby/section_writers.h"
#include "platform/base/json.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

// The heap this process holds, counted by the global allocation functions,
// so a run can report the peak an application of the document adds.
namespace {
std::atomic<size_t> heapNow{0}, heapPeak{0};
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const size_t now = heapNow += malloc_usable_size(p);
  for (size_t peak = heapPeak.load(); now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
  }
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  if (!p) return;
  heapNow -= malloc_usable_size(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

// As the phone reads a downloaded document: members keep their order.
using json = nlohmann::ordered_json;

struct Client {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  backend::lobby::LobbyTables tables;
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
};

json ParseDocument(const std::string& text, bool library) {
  if (library) return json::parse(text);
  return platform::json::Parse<json>(text).value();
}

void Apply(benchmark::State& state, Client& client, const std::string& text, bool library = false) {
  const size_t before = heapNow.load();
  heapPeak = before;
  {
    json doc = ParseDocument(text, library);
    auto written = client.writers.WriteAllSections(doc);
    if (!written.ok()) state.SkipWithError(written.error().message.c_str());
    benchmark::DoNotOptimize(client.tables.Units.data());
  }
  // The most the parse and the write held above what was there before.
  const double peak = static_cast<double>(heapPeak.load() - before) / (1024.0 * 1024.0);
  if (peak > state.counters["peak_heap_MiB"]) state.counters["peak_heap_MiB"] = peak;
}

void BM_ParseAndWriteTheDocument(benchmark::State& state) {
  const std::string text = test_support::ReadSourceFile("data/lobby/lobby_config.json");
  Client client;
  for (auto _ : state) Apply(state, client, text, state.range(0) == 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndWriteTheDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
  for (auto _ : state) benchmark::DoNotOptimize(ParseDocument(text, state.range(0) == 0));
}
BENCHMARK(BM_ParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
