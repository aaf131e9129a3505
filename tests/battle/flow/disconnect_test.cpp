#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/net/transport.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;

// However a client's connection ends mid-match, its copy of the match is
// destroyed and its scene must not call into it: the client keeps stepping,
// and the server plays on with the other player.
TEST(RealMatchDisconnect, ClientStepsPastEveryKindOfDisconnect) {
  enum class How { PlayerLeaves, ServerCloses, KickedForMalformedMessages };
  for (How how : {How::PlayerLeaves, How::ServerCloses, How::KickedForMalformedMessages}) {
    SCOPED_TRACE(static_cast<int>(how));
    RealMatch m;
    m.Start(77, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
    for (int second = 0; second < 5; ++second) {
      m.h.StepFor(1.0);
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
    }
    switch (how) {
      case How::PlayerLeaves: m.h.DisconnectClient(0); break;
      case How::ServerCloses:
        m.h.OnServer([&] { m.h.ServerConnectionOf(0)->Disconnect(); });
        break;
      case How::KickedForMalformedMessages:
        m.h.OnClient(0, [&] {
          const std::vector<uint8_t> junk{0xFF, 0xFF, 0x01};
          for (int k = 0; k < 8; ++k) m.h.clientNet(0).client().connection()->SendBytes(junk, platform::net::Channel::Reliable);
        });
        break;
    }
    m.h.StepFor(1.0);
    EXPECT_EQ(m.ClientManager(0), nullptr);
    m.h.StepFor(2.0);
    m.ScriptedMove(1, 0);
    m.h.StepFor(1.0);
    EXPECT_NE(m.ServerManager(), nullptr);
    EXPECT_NE(m.ClientManager(1), nullptr);
  }
}

}  // namespace
}  // namespace battle::flow
