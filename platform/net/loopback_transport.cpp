/*
 * Moves messages between endpoints of one process by putting events straight into the receiver's
 * inbox. Connect links two endpoints with a Peer entry on each side, which holds a pointer to the
 * partner and the id the partner uses for the link; sending and closing go through that entry.
 * Deliver stamps an event with the receiver's poll count at which it falls due, and Poll hands out
 * what is due. The endpoints of a hub share one State with its options, listeners and random
 * generator.
 */
#include "platform/net/loopback_transport.h"

#include <algorithm>
#include <random>
#include <vector>

namespace platform::net {

struct LoopbackHub::State {
  LoopbackOptions options;
  std::mt19937 random;
  // Neither this map nor the vector below owns its endpoints; an endpoint's destructor takes
  // itself out of both, so no dead pointer stays behind.
  std::map<std::string, LoopbackTransport*> listeners;
  std::vector<LoopbackTransport*> endpoints;
  LoopbackStats retired;  // stats of destroyed endpoints
  int nextName = 1;
};

LoopbackHub::LoopbackHub(LoopbackOptions options) : state_(std::make_shared<State>()) {
  state_->options = options;
  state_->random.seed(options.seed);
}

LoopbackHub::~LoopbackHub() = default;

std::unique_ptr<LoopbackTransport> LoopbackHub::CreateEndpoint(std::string name) {
  if (name.empty()) name = "endpoint-" + std::to_string(state_->nextName++);
  // The constructor is private, so make_unique cannot call it; the hub can because it is a friend.
  auto endpoint = std::unique_ptr<LoopbackTransport>(new LoopbackTransport(state_, std::move(name)));
  state_->endpoints.push_back(endpoint.get());
  return endpoint;
}

void LoopbackHub::SetDelayFrames(int frames) { state_->options.delayFrames = std::max(0, frames); }
void LoopbackHub::SetUnreliableLoss(double chance) {
  state_->options.unreliableLoss = std::clamp(chance, 0.0, 1.0);
}

LoopbackStats LoopbackHub::TotalStats() const {
  // Starting from the retired counts keeps the sum from dropping when an endpoint is destroyed.
  LoopbackStats total = state_->retired;
  for (const LoopbackTransport* e : state_->endpoints) {
    for (int c = 0; c < 2; ++c) {
      total.messages[c] += e->stats().messages[c];
      total.bytes[c] += e->stats().bytes[c];
    }
    total.lost += e->stats().lost;
  }
  return total;
}

LoopbackTransport::LoopbackTransport(std::shared_ptr<LoopbackHub::State> hub, std::string name)
    : hub_(std::move(hub)), name_(std::move(name)) {}

LoopbackTransport::~LoopbackTransport() {
  // Makes the partners erase their entries for this endpoint, which would otherwise point to a
  // destroyed object.
  CloseAll(false);
  if (!listening_.empty()) hub_->listeners.erase(listening_);
  auto& list = hub_->endpoints;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  for (int c = 0; c < 2; ++c) {
    hub_->retired.messages[c] += stats_.messages[c];
    hub_->retired.bytes[c] += stats_.bytes[c];
  }
  hub_->retired.lost += stats_.lost;
}

platform::Result<void> LoopbackTransport::Listen(std::string_view address) {
  if (!listening_.empty()) return platform::Fail("transport.state", "already listening");
  std::string key(address);
  if (hub_->listeners.count(key)) return platform::Fail("transport.address", "address in use: " + key);
  hub_->listeners[key] = this;
  listening_ = key;
  return platform::Ok();
}

platform::Result<void> LoopbackTransport::Connect(std::string_view address) {
  if (!listening_.empty() || !peers_.empty()) return platform::Fail("transport.state", "already in use");
  auto it = hub_->listeners.find(std::string(address));
  if (it == hub_->listeners.end()) {
    // A missing server is reported through events, not through the Result: the caller gets Ok,
    // then Error and Disconnected at its next poll.
    TransportEvent error;
    error.type = TransportEvent::Type::Error;
    error.error = "no server at " + std::string(address);
    Deliver(std::move(error), false);
    TransportEvent closed;
    closed.type = TransportEvent::Type::Disconnected;
    Deliver(std::move(closed), false);
    return platform::Ok();
  }
  LoopbackTransport* server = it->second;
  // The server side goes first because the id it picks is the remoteId this side has to store.
  int serverSideId = server->Accept(this, CLIENT_CONNECTION_ID);
  peers_[CLIENT_CONNECTION_ID] = Peer{server, serverSideId};
  TransportEvent connected;
  connected.type = TransportEvent::Type::Connected;
  Deliver(std::move(connected), true);
  return platform::Ok();
}

int LoopbackTransport::Accept(LoopbackTransport* client, int clientSideId) {
  // Ids count up from 1 and are not reused after a disconnect or a Shutdown.
  int id = nextId_++;
  peers_[id] = Peer{client, clientSideId};
  TransportEvent connected;
  connected.type = TransportEvent::Type::Connected;
  connected.connectionId = id;
  Deliver(std::move(connected), true);
  return id;
}

bool LoopbackTransport::Send(int connectionId, std::span<const uint8_t> message, Channel channel) {
  auto it = peers_.find(connectionId);
  if (it == peers_.end() || message.size() > hub_->options.maxMessageSize) return false;
  int c = static_cast<int>(channel);
  stats_.messages[c] += 1;
  stats_.bytes[c] += static_cast<int64_t>(message.size());
  // The generator is drawn from only for unreliable messages with loss switched on, so reliable
  // traffic does not shift the seeded sequence.
  if (channel == Channel::Unreliable && hub_->options.unreliableLoss > 0.0) {
    std::uniform_real_distribution<double> roll(0.0, 1.0);
    if (roll(hub_->random) < hub_->options.unreliableLoss) {
      // The sender is still told true, because a loss on the way is not something it could notice.
      stats_.lost += 1;
      return true;
    }
  }
  TransportEvent data;
  data.type = TransportEvent::Type::Data;
  // The receiver knows the link by its own id, so the event carries remoteId and not the sender's
  // connectionId.
  data.connectionId = it->second.remoteId;
  data.channel = channel;
  data.data.assign(message.begin(), message.end());
  it->second.endpoint->Deliver(std::move(data), true);
  return true;
}

void LoopbackTransport::Disconnect(int connectionId) {
  auto it = peers_.find(connectionId);
  if (it == peers_.end()) return;
  // Copied because the erase destroys the entry that the next call needs.
  Peer peer = it->second;
  peers_.erase(it);
  peer.endpoint->PeerClosed(peer.remoteId);
  TransportEvent closed;
  closed.type = TransportEvent::Type::Disconnected;
  closed.connectionId = connectionId;
  // The closing side hears of it at its next poll, while the partner's notice takes the hub's
  // delay and stays behind data sent earlier.
  Deliver(std::move(closed), false);
}

void LoopbackTransport::PeerClosed(int localId) {
  if (!peers_.erase(localId)) return;
  TransportEvent closed;
  closed.type = TransportEvent::Type::Disconnected;
  closed.connectionId = localId;
  Deliver(std::move(closed), true);
}

void LoopbackTransport::CloseAll(bool notifySelf) {
  // The loop walks a local map, so peers_ is already empty while the partners are told.
  auto peers = std::move(peers_);
  peers_.clear();
  for (auto& [id, peer] : peers) {
    peer.endpoint->PeerClosed(peer.remoteId);
    if (notifySelf) {
      TransportEvent closed;
      closed.type = TransportEvent::Type::Disconnected;
      closed.connectionId = id;
      Deliver(std::move(closed), false);
    }
  }
}

void LoopbackTransport::Deliver(TransportEvent event, bool delayed) {
  // With polls_ at 10 and a delay of 3, an event is due at poll 14. If the delay drops to 0 at
  // poll 11, the next delayed event would be due at 12 but is raised to 14.
  int64_t due = polls_ + 1;
  if (delayed) {
    // Never overtake earlier traffic, even when the delay has been lowered.
    due = std::max(due + hub_->options.delayFrames, lastDelayedDue_);
    lastDelayedDue_ = due;
  }
  inbox_.push_back(Pending{due, std::move(event)});
}

void LoopbackTransport::Poll(std::vector<TransportEvent>& out) {
  // Counted before the loop, so an event stamped polls_ + 1 comes out in this call.
  ++polls_;
  // Events keep their order; one that is not due holds back none of the
  // others (a self-notice is due earlier than delayed traffic).
  for (auto it = inbox_.begin(); it != inbox_.end();) {
    if (it->dueAtPoll <= polls_) {
      out.push_back(std::move(it->event));
      it = inbox_.erase(it);
    } else {
      ++it;
    }
  }
}

std::string LoopbackTransport::Address(int connectionId) const {
  auto it = peers_.find(connectionId);
  if (it == peers_.end()) return {};
  return "loopback:" + it->second.endpoint->name();
}

size_t LoopbackTransport::MaxMessageSize(Channel) const { return hub_->options.maxMessageSize; }

void LoopbackTransport::Shutdown() {
  // No self-notice is asked for, since the inbox is emptied right after. The endpoint may listen
  // or connect again later; its poll count and ids carry on.
  CloseAll(false);
  inbox_.clear();
  if (!listening_.empty()) {
    hub_->listeners.erase(listening_);
    listening_.clear();
  }
}

}  // namespace platform::net
