// Frame headers of the TCP and websocket transports from a peer: the byte
// after a selector goes to one reader; none fails unsafely, and an accepted
// header never claims more than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_support.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/ws_transport.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::net;
  if (size < 1) return 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  constexpr size_t kLimit = 256 * 1024;
  switch (data[0] % 3) {
    case 0: {
      size_t length = 0;
      Channel channel{};
      if (rest.size() >= TcpTransport::HEADER_SIZE &&
          TcpTransport::ParseHeader(rest.first<TcpTransport::HEADER_SIZE>(), kLimit, length, channel) &&
          (length == 0 || length > kLimit))
        std::abort();
      break;
    }
    case 1: {
      Channel channel{};
      std::span<const uint8_t> payload;
      if (WsTransport::ParseMessage(rest, true, channel, payload) && (payload.empty() || payload.size() >= rest.size()))
        std::abort();
      break;
    }
    case 2: {
      auto d = KcpTransport::ParseDatagram(rest);
      if (d && d->payload.size() > rest.size()) std::abort();
      // Only a hello as long as the 9-byte challenge is answered at once;
      // the short form is the older clients'.
      if (d && d->kind == KcpTransport::HELLO && rest.size() != 5 && rest.size() != 9) std::abort();
      break;
    }
  }
  return 0;
}
