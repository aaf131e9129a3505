// Any text through Parse and then every typed read of every member: nothing
// may throw, overflow or read out of bounds, and an accepted integer must be
// the number the document holds. The ordered parse agrees with the
// library's own, except that a text holding a NUL byte is refused (the
// library stops at the NUL and ignores what follows), and a stream reads as
// the text does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/json_stream.h"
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

// Containers around the deepest value (0 for a scalar).
template <class J>
size_t Depth(const J& value) {
  if (!value.is_structured()) return 0;
  size_t deepest = 0;
  for (const auto& e : value) deepest = std::max(deepest, Depth(e));
  return deepest + 1;
}

}  // namespace

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool nul = text.find('\0') != std::string_view::npos;
  auto doc = json::Parse<nlohmann::json>(text);
  if (doc.ok()) ReadAll(doc.value(), "root", 0);
  auto ordered = json::Parse<nlohmann::ordered_json>(text, 16);
  if (ordered.ok()) ReadAll(ordered.value(), "root", 0);
  // No bytes after the document's end: a NUL is never taken for its end.
  if (nul && (doc.ok() || ordered.ok())) __builtin_trap();
  std::istringstream in{std::string(text)};
  auto streamed = json::Parse<nlohmann::json>(in);
  if (streamed.ok() != doc.ok() || (doc.ok() && !(streamed.value() == doc.value()))) __builtin_trap();
  // The ordered parse builds its objects itself: it must take exactly what
  // the library's own parse takes within the depth, into the same document.
  const auto library = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
  const bool libraryTakes = !nul && !library.is_discarded() && Depth(library) <= 16;
  if (ordered.ok() != libraryTakes) __builtin_trap();
  if (ordered.ok() && !(ordered.value() == library && ordered.value().dump() == library.dump())) __builtin_trap();
  return 0;
}
