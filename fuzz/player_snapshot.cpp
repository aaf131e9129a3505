// Any text as the player snapshot or the event standings: the first byte
// picks WriteUserData or EventWriteData, the rest is the JSON text. Nothing
// may throw out or crash; a refused snapshot only reports false.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "backend/http/http_manager.h"
#include "backend/user/snapshot_reader.h"
#include "backend/user/user_api_manager.h"
#include "core/user.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/json.h"
#include "platform/engine/runtime.h"

MTD_FUZZ_QUIET_LOG

namespace {
// The settings store goes to a folder of this run, not the working folder.
platform::engine::RuntimeOptions Options() {
  platform::engine::RuntimeOptions options;
  options.dataPath = std::filesystem::temp_directory_path() / ("mtd-fuzz-player-" + std::to_string(::getpid()));
  std::filesystem::create_directories(options.dataPath);
  return options;
}
backend::http::BackendSettings Settings() {
  backend::http::BackendSettings s;
  s.environments[3].endpoints = {"http://127.0.0.1:1"};
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::engine::Runtime runtime(Options());
  static platform::engine::Runtime::Scope scope(runtime);
  static core::User* user = runtime.CreateGameObject("user")->AddComponent<core::User>();
  static backend::http::HTTPManager http(runtime, Settings());
  static backend::user::UserAPIManager api(http);
  (void)user;
  if (size == 0) return 0;
  auto parsed = platform::json::Parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!parsed.ok()) return 0;
  if (data[0] & 1) {
    try {
      api.EventWriteData(parsed.value());
    } catch (const backend::user::SnapshotError&) {
      // a refused entry: the error names it
    }
  } else {
    auto write = api.WriteUserData(std::move(parsed.value()));
    (void)write.Result();
  }
  return 0;
}
