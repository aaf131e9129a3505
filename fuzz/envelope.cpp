// Any reply through the backend's reply envelope: the first byte picks the
// transfer's result kind, the path and the flags, the rest is the reply text
// (for a protocol error its first line is the status line). Nothing may
// throw or crash; an answer is only ever "data", "message" or "versioning".
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "backend/http/http_manager.h"
#include "fuzz/fuzz_support.h"
#include "platform/engine/runtime.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::engine::Runtime runtime;
  static platform::engine::Runtime::Scope scope(runtime);
  static backend::http::HTTPManager manager(runtime, backend::http::BackendSettings{});
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::http::Outcome outcome;
  outcome.result = static_cast<platform::http::Result>(pick % 5);
  if (outcome.result == platform::http::Result::ProtocolError) {
    const auto line = text.find('\n');
    outcome.error = text.substr(0, line);
    text = line == std::string::npos ? std::string() : text.substr(line + 1);
  }
  outcome.text = std::move(text);
  const std::string path = (pick & 8) ? "/api/auth/token/refresh" : (pick & 16) ? "/api/log" : "/api/user/x";
  const auto answer = manager.WebRequestResult(outcome, size, path, "{}", pick & 32, pick & 64, pick & 128);
  if (answer && answer->name != "data" && answer->name != "message" && answer->name != "versioning") {
    throw std::logic_error("unexpected answer property " + answer->name);
  }
  return 0;
}
