/*
 * Checks how three sub-transports get their ports from one base and which of them a client start
 * picks. The port test fills the slots itself, since only their order and the arithmetic count
 * there. The choice test takes the default set and sets protocol and ports before it connects,
 * then reads the active slot or the error.
 */
#include "network/match/extended_multiplex_transport.h"

#include <gtest/gtest.h>

#include "platform/net/tcp_transport.h"

namespace network::match {
namespace {

using core::ClientMatchConnectionMode;
using core::ClientTransportProtocol;

TEST(ExtendedMultiplexTransportTest, PortsFollowTheBase) {
  struct Case {
    uint16_t base;
    bool emptyFirst;
    std::array<uint16_t, 3> ports;
  };
  // Slots lie 100 apart in 16 bits: 65500 + 100 = 65600 wraps to 64, and 65500 + 200 to 164. An
  // empty first slot reports 0 but keeps its place, so the next is still 7877.
  for (Case c : {Case{7777, false, {7777, 7877, 7977}}, Case{7777, true, {0, 7877, 7977}},
                 Case{65500, false, {65500, 64, 164}}}) {
    ExtendedMultiplexTransport m;
    m.AddSubTransport(ClientTransportProtocol::KCP,
                      c.emptyFirst ? nullptr : std::make_unique<platform::net::TcpTransport>());
    m.AddSubTransport(c.emptyFirst ? ClientTransportProtocol::KCP : ClientTransportProtocol::TCP,
                      std::make_unique<platform::net::TcpTransport>());
    m.AddSubTransport(ClientTransportProtocol::WEB_SOCKET, std::make_unique<platform::net::TcpTransport>());
    m.SetPorts(c.base);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(m.PortOf(i), c.ports[i]) << c.base << " slot " << i;
  }
}

TEST(ExtendedMultiplexTransportTest, ConnectionModeChoosesTheSubTransport) {
  struct Case {
    ClientMatchConnectionMode mode;
    ClientTransportProtocol user;  // the player's "connection_type"; KCP when absent
    int slot;                      // -1: the client start fails
  };
  const ClientTransportProtocol absent = ClientTransportProtocol::KCP;
  // In A/B mode the player's value decides: 2 takes slot 2, while 5 fits no slot and the start
  // fails. The fixed TCP mode overrides the player's 2 and takes slot 1.
  for (Case c : {Case{ClientMatchConnectionMode::AB_TEST_MODE, absent, 0},
                 Case{ClientMatchConnectionMode::AB_TEST_MODE, static_cast<ClientTransportProtocol>(2), 2},
                 Case{ClientMatchConnectionMode::AB_TEST_MODE, static_cast<ClientTransportProtocol>(5), -1},
                 Case{ClientMatchConnectionMode::TCP, static_cast<ClientTransportProtocol>(2), 1}}) {
    auto m = ExtendedMultiplexTransport::MakeDefault();
    m->SetClientTransportProtocol(c.mode, c.user);
    m->SetPorts(1);  // nothing listens: only the choice matters
    auto r = m->Connect("127.0.0.1");
    if (c.slot < 0) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, "[Multiplexer] No transport suitable for this platform");
    } else {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(m->activeClientSlot(), c.slot);
    }
    m->Shutdown();
  }
}

}  // namespace
}  // namespace network::match
