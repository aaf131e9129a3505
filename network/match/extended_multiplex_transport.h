// The match's multiplexer: KCP, TCP and websocket sub-transports in that
// order on both ends, sub-transport i on port (base + 100 x i) mod 65536,
// and the client's one sub-transport chosen by the build's connection mode
// or, in the A/B mode, by the player's own protocol.
#pragma once

#include <memory>
#include <vector>

#include "core/enums.h"
#include "platform/net/multiplex_transport.h"
#include "platform/net/socket_transport.h"

namespace network::match {

class ExtendedMultiplexTransport : public platform::net::MultiplexTransport {
 public:
  // The message of a client start without a suitable sub-transport.
  static constexpr const char* NO_TRANSPORT = "[Multiplexer] No transport suitable for this platform";

  // KCP, TCP, websocket.
  static std::unique_ptr<ExtendedMultiplexTransport> MakeDefault(platform::net::SocketTransportOptions options = {});
  // A match server's: strangers (connections whose player has not joined)
  // get 10 s to join, 16 places of the 64 (4 per address) and 64 KB of
  // buffer each, so they cannot keep the match's players out.
  static platform::net::SocketTransportOptions ServerOptions();

  // Appends a slot; null leaves it empty (it still takes a port step).
  void AddSubTransport(core::ClientTransportProtocol kind, std::unique_ptr<platform::net::detail::SocketTransportBase> t);

  void SetClientTransportProtocol(core::ClientMatchConnectionMode mode, core::ClientTransportProtocol userProtocol);
  // The player's protocol from the current Runtime's User (KCP without one).
  void SetClientTransportProtocol(core::ClientMatchConnectionMode mode);
  void SetPorts(uint16_t basePort);
  // The port of slot i; 0 for an empty slot.
  uint16_t PortOf(size_t slot) const;
  core::ClientTransportProtocol selectedClientTransport() const { return _selectedClientTransport; }

  // Chooses the sub-transport by the selected protocol and connects it to the
  // host (on its own port); fails with NO_TRANSPORT when there is none.
  platform::Result<void> Connect(std::string_view address) override;

 private:
  core::ClientTransportProtocol _selectedClientTransport = core::ClientTransportProtocol::KCP;
  uint16_t _portOffset = 100;
  std::vector<core::ClientTransportProtocol> kinds_;
  std::vector<platform::net::detail::SocketTransportBase*> sockets_;
};

}  // namespace network::match
