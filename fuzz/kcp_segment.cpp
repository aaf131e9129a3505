// KCP datagrams from a peer: the segment reader and the conversation's
// input never fail unsafely, a segment that reads writes back to the same
// bytes, and the next-update time after an update lies ahead.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_support.h"
#include "platform/net/kcp.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::net::kcp;
  std::span<const uint8_t> bytes(data, size);
  Segment s;
  if (const size_t used = DecodeSegment(bytes, s, 1176); used > 0) {
    std::vector<uint8_t> again;
    EncodeSegment(s, again);
    if (again.size() != used || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  // The conversation of the first segment, so the input goes past the check.
  const uint32_t conv = size >= 4 ? (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) : 0;
  Kcp k(conv, {}, [](std::span<const uint8_t>) {});
  k.Update(0);
  (void)k.Input(bytes);
  while (k.Receive()) {
  }
  k.Update(100);
  // Whatever the peer sent, right after an update nothing is due at once:
  // an owner sleeping until Check cannot spin.
  if (auto due = k.Check(100); due && static_cast<int32_t>(*due - 100u) <= 0) std::abort();
  return 0;
}
