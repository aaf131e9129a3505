/*
 * Turns number text into typed values and measures bracket nesting without building a document.
 * The parsers share one template that accepts a number only if it spans the whole text. Failures
 * come back as error results that carry the caller's name for the value.
 */
#include "platform/base/json.h"

#include <charconv>
#include <system_error>

namespace platform::json::detail {
namespace {

template <class N>
Result<N> ParseWhole(std::string_view text, std::string_view name) {
  N value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The end check separates a number too large from text that is no number: for int32,
  // "3000000000" is out of range but "3000000000x" is bad text.
  if (!text.empty() && ec == std::errc::result_out_of_range && ptr == end)
    return Make(kOutOfRange, name, "number text out of range");
  if (text.empty() || ec != std::errc() || ptr != end)
    return Make(kBadNumberText, name, "not a decimal number: \"" + std::string(text.substr(0, 32)) + "\"");
  if constexpr (std::is_floating_point_v<N>) {
    // from_chars accepts "inf" and "nan" for floating types, so they are refused here.
    if (!std::isfinite(value)) return Make(kBadNumberText, name, "not a finite number");
  }
  return value;
}

}  // namespace

Result<int32_t> ParseInt32(std::string_view text, std::string_view name) {
  return ParseWhole<int32_t>(text, name);
}

Result<int64_t> ParseInt64(std::string_view text, std::string_view name) {
  return ParseWhole<int64_t>(text, name);
}

Result<float> ParseFloat(std::string_view text, std::string_view name) {
  auto d = ParseWhole<double>(text, name);
  if (!d.ok()) return d.error();
  // Checked before narrowing, because converting a double beyond float's range is undefined;
  // "1e39" stops here.
  if (std::fabs(d.value()) > std::numeric_limits<float>::max())
    return Make(kOutOfRange, name, "number out of float range");
  return static_cast<float>(d.value());
}

Result<double> ParseDouble(std::string_view text, std::string_view name) {
  return ParseWhole<double>(text, name);
}

bool DepthWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Unmatched closers at depth 0 are ignored, which keeps the unsigned depth from wrapping.
      --depth;
    }
  }
  return true;
}

}  // namespace platform::json::detail
