// KCP datagrams from a peer: the segment reader and the conversation's
// input never fail unsafely, a segment that reads writes back to the same
// bytes, a datagram the input refuses changes nothing (what it then sends
// and delivers is what it would have without it), and the next-update time
// after an update lies ahead.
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
  std::vector<uint8_t> sent, sentUntouched;
  Kcp k(conv, {}, [&](std::span<const uint8_t> d) { sent.insert(sent.end(), d.begin(), d.end()); });
  Kcp untouched(conv, {}, [&](std::span<const uint8_t> d) { sentUntouched.insert(sentUntouched.end(), d.begin(), d.end()); });
  const uint8_t hello[] = {1, 2, 3};
  for (Kcp* c : {&k, &untouched}) {
    c->Update(0);
    c->Send(hello);
  }
  const bool taken = k.Input(bytes);
  size_t delivered = 0;
  while (k.Receive()) ++delivered;
  k.Update(100);
  if (!taken) {
    untouched.Update(100);
    if (delivered != 0 || sent != sentUntouched || k.inFlight() != untouched.inFlight() ||
        k.remoteWindow() != untouched.remoteWindow())
      std::abort();
  }
  // Whatever the peer sent, right after an update nothing is due at once:
  // an owner sleeping until Check cannot spin.
  if (auto due = k.Check(100); due && static_cast<int32_t>(*due - 100u) <= 0) std::abort();
  return 0;
}
