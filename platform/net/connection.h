// One connection between the server and a client, as either end sees it. On
// the server there is one per client (the host's own client has the local
// connection, id LOCAL_CONNECTION_ID); on a client, the one to its server.
//
// States: connected -> authenticated (at once: no authenticator is set up, so
// every accepted connection counts as authenticated) -> ready (the client has
// asked for the world; it then receives every spawned object and their state)
// -> closed. Either end may close it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/message.h"
#include "platform/net/transport.h"

namespace platform::net {

class NetworkIdentity;

// The server-side id of the host's own client.
inline constexpr int LOCAL_CONNECTION_ID = 0;

namespace detail {
// Where a connection's bytes go: a transport, or the in-memory queue of the
// other half of a host.
class Link {
 public:
  virtual ~Link() = default;
  virtual bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) = 0;
  virtual void Close(int connectionId) = 0;
  virtual void Admit(int connectionId) { (void)connectionId; }
};
}  // namespace detail

class NetworkConnection {
 public:
  NetworkConnection(int connectionId, std::string address, detail::Link* link, bool isLocal);
  NetworkConnection(const NetworkConnection&) = delete;
  NetworkConnection& operator=(const NetworkConnection&) = delete;

  int connectionId() const { return id_; }
  // The remote address as the transport reports it; may be empty.
  const std::string& address() const { return address_; }
  bool isLocal() const { return isLocal_; }
  bool isAuthenticated() const { return isAuthenticated_ && isOpen_; }
  bool isReady() const { return isReady_ && isOpen_; }
  bool isOpen() const { return isOpen_; }
  // Server side: the connection's player object, null when it has none.
  NetworkIdentity* identity() const { return identity_; }

  template <NetworkMessage M>
  bool Send(const M& message, Channel channel = Channel::Reliable) {
    ScratchWriter w;
    WriteMessage(w, message);
    return SendBytes(w.span(), channel);
  }
  // Sends one whole message (id and fields). False when closed or too long.
  bool SendBytes(std::span<const uint8_t> message, Channel channel);
  // Closes the connection; the disconnect notice follows in the next receive.
  void Disconnect();
  // Server side: the peer has joined (proved who it is); the transport ends
  // the limits it keeps for strangers (Transport::Admit).
  void Admit();

  // Messages dropped as malformed so far.
  int malformedCount() const { return malformed_; }

 private:
  friend class NetworkServer;
  friend class NetworkClient;

  // Logs a dropped message; closes the connection when it has sent `limit`
  // malformed messages.
  void NoteMalformed(std::string_view message, std::string_view reason, int limit);

  int id_;
  std::string address_;
  detail::Link* link_;
  bool isLocal_;
  bool isOpen_ = true;
  bool isAuthenticated_ = false;
  bool isReady_ = false;
  NetworkIdentity* identity_ = nullptr;
  int malformed_ = 0;
};

}  // namespace platform::net
