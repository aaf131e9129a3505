// Hostile network messages into a real match in the loopback harness: from
// a client to the match server, and from a server to a client. Each input
// is a list of messages, [side byte][length byte][bytes]; an even side byte
// sends from client 0 to the server, an odd one from the server to client 1.
// The receiving side steps one frame per message, so every message goes
// through the real dispatch (decoding, commands, remote calls, state).
// The match is kept across inputs and started afresh when a side has
// dropped its connection, the match has ended, or it has run for a while.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_support.h"
#include "fuzz/live_match.h"
#include "platform/net/transport.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  flow_test::RealMatch& m = fuzz::LiveMatch();
  const float dt = m.h.options().frameSeconds;
  size_t at = 0;
  for (int sent = 0; at + 2 <= size && sent < 16; ++sent) {
    const bool toClient = (data[at] & 1) != 0;
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    std::span<const uint8_t> bytes(data + at + 2, length);
    at += 2 + length;
    if (toClient) {
      m.h.OnServer([&] {
        if (auto* c = m.h.ServerConnectionOf(1)) c->SendBytes(bytes, platform::net::Channel::Reliable);
      });
      m.h.client(1).Step(dt);
    } else {
      m.h.OnClient(0, [&] {
        if (auto* c = m.h.clientNet(0).client().connection()) c->SendBytes(bytes, platform::net::Channel::Reliable);
      });
      m.h.server().Step(dt);
    }
  }
  return 0;
}
