// Decoding is strict, so whatever decodes must encode back to the same text,
// and any bytes must survive an encode and decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/base/base64.h"
#include "fuzz/fuzz_support.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = platform::Base64Decode(text, 4096); bytes.ok()) {
    if (platform::Base64Encode(bytes.value()) != text) std::abort();
  }
  std::span<const uint8_t> raw(data, size);
  auto back = platform::Base64Decode(platform::Base64Encode(raw));
  if (!back.ok() || back.value().size() != size ||
      !std::equal(back.value().begin(), back.value().end(), data)) {
    std::abort();
  }
  return 0;
}
