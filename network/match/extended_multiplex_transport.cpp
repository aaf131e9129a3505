/*
 * Builds the set of sub-transports and steers the client to one of them. AddSubTransport fills two
 * lists, kinds_ and sockets_, in step with the base class's slots, so one index means the same
 * sub-transport in all three. SetPorts walks that order to number the ports, and Connect searches
 * it for the protocol that SetClientTransportProtocol stored. The protocol must therefore be
 * chosen before Connect; until then it is KCP.
 */
#include "network/match/extended_multiplex_transport.h"

#include "core/user.h"
#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/ws_transport.h"

namespace network::match {

using core::ClientMatchConnectionMode;
using core::ClientTransportProtocol;

std::unique_ptr<ExtendedMultiplexTransport> ExtendedMultiplexTransport::MakeDefault(
    platform::net::SocketTransportOptions options) {
  auto m = std::make_unique<ExtendedMultiplexTransport>();
  platform::net::KcpTransportOptions kcp;
  kcp.socket = options;
  m->AddSubTransport(ClientTransportProtocol::KCP, std::make_unique<platform::net::KcpTransport>(kcp));
  m->AddSubTransport(ClientTransportProtocol::TCP, std::make_unique<platform::net::TcpTransport>(options));
  m->AddSubTransport(ClientTransportProtocol::WEB_SOCKET, std::make_unique<platform::net::WsTransport>(options));
  return m;
}

platform::net::SocketTransportOptions ExtendedMultiplexTransport::ServerOptions() {
  platform::net::SocketTransportOptions o;
  o.maxConnections = 64;
  o.maxUnjoined = 16;
  o.maxUnjoinedPerAddress = 4;
  o.joinSeconds = 10;
  o.unjoinedQueuedBytes = 64 * 1024;
  return o;
}

void ExtendedMultiplexTransport::AddSubTransport(ClientTransportProtocol kind,
                                                 std::unique_ptr<platform::net::detail::SocketTransportBase> t) {
  kinds_.push_back(kind);
  // The bare pointer is taken before the move below hands ownership to the base class. A null is
  // stored too, which keeps the indexes aligned.
  sockets_.push_back(t.get());
  MultiplexTransport::AddSubTransport(std::move(t));
}

void ExtendedMultiplexTransport::SetClientTransportProtocol(ClientMatchConnectionMode mode,
                                                            ClientTransportProtocol userProtocol) {
  // Outside the A/B mode the mode's number is itself the protocol's number. The cast checks
  // nothing; Connect turns away numbers outside 0 to 2.
  _selectedClientTransport = mode == ClientMatchConnectionMode::AB_TEST_MODE
                                 ? userProtocol
                                 : static_cast<ClientTransportProtocol>(static_cast<int>(mode));
}

void ExtendedMultiplexTransport::SetClientTransportProtocol(ClientMatchConnectionMode mode) {
  auto* user = core::User::Instance();
  SetClientTransportProtocol(mode, user ? user->UserConnectionProtocol : ClientTransportProtocol::KCP);
}

void ExtendedMultiplexTransport::SetPorts(uint16_t basePort) {
  uint32_t port = basePort;
  for (auto* t : sockets_) {
    if (t) t->SetPort(static_cast<uint16_t>(port));
    // An empty slot also moves the port on. With base 65500 the slots get 65500, 64 (65600 -
    // 65536) and 164.
    port = (port + _portOffset) % 65536;
  }
}

uint16_t ExtendedMultiplexTransport::PortOf(size_t slot) const {
  return slot < sockets_.size() && sockets_[slot] ? sockets_[slot]->port() : 0;
}

platform::Result<void> ExtendedMultiplexTransport::Connect(std::string_view address) {
  const int wanted = static_cast<int>(_selectedClientTransport);
  int chosen = -1;
  if (wanted >= 0 && wanted <= 2) {
    // The first filled slot of the wanted kind wins; an empty slot is passed over even when its
    // kind matches.
    for (size_t i = 0; i < kinds_.size() && chosen < 0; ++i)
      if (sockets_[i] && static_cast<int>(kinds_[i]) == wanted) chosen = static_cast<int>(i);
  }
  if (chosen < 0) return platform::Fail("argument", NO_TRANSPORT);
  SetActiveClientSlot(chosen);
  return MultiplexTransport::Connect(address);
}

}  // namespace network::match
