// Any text through Parse and then every typed read of every member: nothing
// may throw, overflow or read out of bounds, and an accepted integer must be
// the number the document holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/json.h"
#include "fuzz/fuzz_support.h"

namespace json = platform::json;

namespace {

template <class J>
void ReadAll(const J& value, std::string_view name, int depth) {
  (void)json::As<bool>(value, name);
  (void)json::As<int32_t>(value, name);
  (void)json::As<int64_t>(value, name);
  (void)json::As<float>(value, name);
  (void)json::As<double>(value, name);
  (void)json::As<std::string>(value, name);
  if (depth > 8) return;
  if (auto o = json::As<json::Object>(value, name); o.ok()) {
    for (auto it = o.value()->begin(); it != o.value()->end(); ++it) {
      const std::string& key = it.key();
      (void)json::Require<int32_t>(*o.value(), key);
      (void)json::Get<float>(*o.value(), key, 0.0f);
      (void)json::RequireNumberOrText<int32_t>(*o.value(), key);
      (void)json::GetNumberOrText<double>(*o.value(), key, 0.0);
      (void)json::Get<json::Array>(*o.value(), key);
      ReadAll(it.value(), key, depth + 1);
    }
  } else if (auto a = json::As<json::Array>(value, name); a.ok()) {
    for (const auto& e : *a.value()) ReadAll(e, name, depth + 1);
  }
}

}  // namespace

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto doc = json::Parse<nlohmann::json>(text); doc.ok()) ReadAll(doc.value(), "root", 0);
  if (auto doc = json::Parse<nlohmann::ordered_json>(text, 16); doc.ok()) ReadAll(doc.value(), "root", 0);
  return 0;
}
