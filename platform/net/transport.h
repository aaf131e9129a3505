// The transport interface: moves framed byte messages between a server and
// its clients and reports connection events. The network layer polls it once
// per frame on the main thread; an implementation that uses its own threads
// queues its events until Poll. One instance serves one role: a server
// (Listen, many connections) or a client (Connect, one connection whose id is
// CLIENT_CONNECTION_ID). A server numbers its connections from 1; the network
// layer keeps 0 for a host's own local client.
//
// The loopback transport (loopback_transport.h) runs in process for tests;
// socket transports implement the same interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace platform::net {

// Reliable: delivered once, in order. Unreliable: may be lost, never
// duplicated; in order among themselves.
enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

// The id of a client transport's only connection.
inline constexpr int CLIENT_CONNECTION_ID = 0;

struct TransportEvent {
  enum class Type { Connected, Data, Disconnected, Error };
  Type type = Type::Data;
  int connectionId = CLIENT_CONNECTION_ID;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;  // Data: one whole message
  std::string error;          // Error: what went wrong
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Server role: accepts connections at the address (its form is the
  // transport's: a hub name, "host:port", ...).
  virtual platform::Result<void> Listen(std::string_view address) = 0;
  // Client role: starts connecting; Connected or Error then Disconnected
  // follow through Poll.
  virtual platform::Result<void> Connect(std::string_view address) = 0;
  // Queues one message; false when the connection is unknown or closed or the
  // message is longer than MaxMessageSize.
  virtual bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) = 0;
  // Closes a connection; both ends then see Disconnected.
  virtual void Disconnect(int connectionId) = 0;
  // Appends every event that is due to `out`. Called once per frame.
  virtual void Poll(std::vector<TransportEvent>& out) = 0;
  // The remote address of a connection; empty when unknown.
  virtual std::string Address(int connectionId) const = 0;
  virtual size_t MaxMessageSize(Channel channel) const = 0;
  // Closes every connection and stops listening; no events follow.
  virtual void Shutdown() = 0;
  // While held, sends and closes queue up without waking whatever carries
  // them; the release hands everything queued over in one go, in order. For
  // a burst of messages such as a frame's state.
  virtual void HoldSends(bool hold) { (void)hold; }
  // Server role: the connection has joined (its peer proved who it is); it
  // is no longer a stranger and the limits a transport keeps for strangers
  // (a join deadline, a quota, smaller buffers) end for it.
  virtual void Admit(int connectionId) { (void)connectionId; }
};

}  // namespace platform::net
