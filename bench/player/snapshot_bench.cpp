// The player snapshot parse: the full player fixture (data/backend/player.json)
// read into User and the per-Runtime lists, as the login does after every
// match. Reports microseconds per parse.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "backend/http/http_manager.h"
#include "backend/user/user_api_manager.h"
#include "core/user.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace {

void BM_FullSnapshotParse(benchmark::State& state) {
  // The settings store goes to a folder of this run, not the working folder.
  platform::engine::RuntimeOptions options;
  options.dataPath = std::filesystem::temp_directory_path() / ("mtd-bench-player-" + std::to_string(::getpid()));
  std::filesystem::create_directories(options.dataPath);
  platform::engine::Runtime runtime(options);
  platform::engine::Runtime::Scope scope(runtime);
  runtime.CreateGameObject("user")->AddComponent<core::User>();
  backend::http::BackendSettings settings;
  settings.environments[3].endpoints = {"http://127.0.0.1:1"};
  backend::http::HTTPManager http(runtime, settings);
  backend::user::UserAPIManager api(http);
  const auto snapshot = nlohmann::json::parse(test_support::ReadSourceFile("data/backend/player.json"));
  for (auto _ : state) {
    auto write = api.WriteUserData(snapshot);
    if (!write.Result()) throw std::runtime_error("the fixture did not parse");
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(options.dataPath);
}
BENCHMARK(BM_FullSnapshotParse)->Unit(benchmark::kMicrosecond);

}  // namespace
