// The links that carry a connection's bytes, shared by the server and the
// client: over a transport, or in memory between the two halves of a host.
// Internal to the network layer.
#pragma once

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/net/connection.h"
#include "platform/net/transport.h"

namespace platform::net::detail {

// An event made in process, as a transport would have reported it.
inline TransportEvent LocalEvent(TransportEvent::Type type, int connectionId, Channel channel = Channel::Reliable,
                                 std::span<const uint8_t> data = {}) {
  TransportEvent e;
  e.type = type;
  e.connectionId = connectionId;
  e.channel = channel;
  e.data.assign(data.begin(), data.end());
  return e;
}

// Sends over a transport under the connection's own id (a client's one
// connection has CLIENT_CONNECTION_ID).
class TransportLink final : public Link {
 public:
  explicit TransportLink(Transport& transport) : transport_(transport) {}
  bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) override {
    return transport_.Send(connectionId, message, channel);
  }
  void Close(int connectionId) override { transport_.Disconnect(connectionId); }
  void Admit(int connectionId) override { transport_.Admit(connectionId); }

 private:
  Transport& transport_;
};

// One half of a host's local connection: what it sends goes straight into the
// other half's inbox, under the id that half knows the connection by.
class LocalLink final : public Link {
 public:
  // Hands an event to a half's inbox; false when that half is gone.
  using Deliver = std::function<bool(TransportEvent)>;

  // `toSelf`, when set, also gets this half's own disconnect notice on Close.
  LocalLink(int peerConnectionId, Deliver toPeer, Deliver toSelf = {})
      : peerConnectionId_(peerConnectionId), toPeer_(std::move(toPeer)), toSelf_(std::move(toSelf)) {}

  bool Send(int, std::span<const uint8_t> message, Channel channel) override {
    return toPeer_(LocalEvent(TransportEvent::Type::Data, peerConnectionId_, channel, message));
  }
  void Close(int connectionId) override {
    if (toSelf_) toSelf_(LocalEvent(TransportEvent::Type::Disconnected, connectionId));
    toPeer_(LocalEvent(TransportEvent::Type::Disconnected, peerConnectionId_));
  }

 private:
  int peerConnectionId_;
  Deliver toPeer_;
  Deliver toSelf_;
};

// This frame's events: the transport's (when there is one), then the local
// inbox's, which is emptied.
inline std::vector<TransportEvent> CollectEvents(Transport* transport, std::vector<TransportEvent>& localInbox) {
  std::vector<TransportEvent> events;
  if (transport) transport->Poll(events);
  for (auto& e : localInbox) events.push_back(std::move(e));
  localInbox.clear();
  return events;
}

}  // namespace platform::net::detail
