#include "platform/net/network_server.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/links.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/protocol.h"
#include "platform/net/spawned_objects.h"

namespace platform::net {

NetworkServer::NetworkServer(Network& network) : network_(network) {
  // The host's client knows its one connection by CLIENT_CONNECTION_ID; the
  // server's own disconnect notice goes through its inbox like any other.
  localLink_ = std::make_unique<detail::LocalLink>(
      CLIENT_CONNECTION_ID,
      [this](TransportEvent e) {
        if (!localClient_) return false;
        localClient_->PushLocal(std::move(e));
        return true;
      },
      [this](TransportEvent e) {
        PushLocal(std::move(e));
        return true;
      });
  RegisterInternalHandlers();
}

NetworkServer::~NetworkServer() { Stop(); }

platform::Result<void> NetworkServer::Listen(Transport& transport, std::string_view address) {
  if (active_) return platform::Fail("net.server", "the server is already active");
  auto started = transport.Listen(address);
  if (!started.ok()) return started;
  transport_ = &transport;
  transportLink_ = std::make_unique<detail::TransportLink>(transport);
  active_ = true;
  network_.time().UseLocalClock();
  return platform::Ok();
}

platform::Result<void> NetworkServer::StartLocal() {
  if (active_) return platform::Fail("net.server", "the server is already active");
  active_ = true;
  network_.time().UseLocalClock();
  return platform::Ok();
}

void NetworkServer::Stop() {
  if (!active_) return;
  if (localClient_) localClient_->Disconnect();
  localClient_ = nullptr;
  for (auto& [id, c] : connections_) {
    c->isOpen_ = false;
    retired_.push_back(std::move(c));
  }
  connections_.clear();
  if (transport_) transport_->Shutdown();
  transport_ = nullptr;
  for (auto& [netId, ref] : spawned_)
    if (NetworkIdentity* identity = ref.get()) identity->ResetServerSide();
  spawned_.clear();
  kept_.clear();
  dirty_.clear();
  held_.clear();
  localInbox_.clear();
  stateBase_ = 0;
  statesAnew_ = true;
  active_ = false;
}

NetworkConnection* NetworkServer::FindConnection(int connectionId) const {
  auto it = connections_.find(connectionId);
  return it == connections_.end() ? nullptr : it->second.get();
}

std::vector<NetworkConnection*> NetworkServer::connections() const {
  std::vector<NetworkConnection*> out;
  for (const auto& [id, c] : connections_)
    if (c->isOpen()) out.push_back(c.get());
  return out;
}

NetworkConnection* NetworkServer::localConnection() const { return FindConnection(LOCAL_CONNECTION_ID); }

int NetworkServer::SendToReadyClients(std::span<const uint8_t> message, Channel channel) {
  int sent = 0;
  for (const auto& [id, c] : connections_)
    if (c->isReady() && c->SendBytes(message, channel)) ++sent;
  return sent;
}

void NetworkServer::AcceptLocal(NetworkClient& client) {
  localClient_ = &client;
  PushLocal(detail::LocalEvent(TransportEvent::Type::Connected, LOCAL_CONNECTION_ID));
}

void NetworkServer::Receive() {
  retired_.clear();
  if (!active_) return;
  std::vector<TransportEvent> events = detail::CollectEvents(transport_, localInbox_);
  for (auto& e : events) {
    if (!active_) break;
    Handle(e);
  }
}

void NetworkServer::Handle(TransportEvent& event) {
  bool local = event.connectionId == LOCAL_CONNECTION_ID;
  switch (event.type) {
    case TransportEvent::Type::Connected: {
      if (connections_.count(event.connectionId)) return;
      if (local && !localClient_) return;
      std::string address = local ? "local" : (transport_ ? transport_->Address(event.connectionId) : "");
      detail::Link* link = local ? static_cast<detail::Link*>(localLink_.get()) : transportLink_.get();
      auto c = std::make_unique<NetworkConnection>(event.connectionId, std::move(address), link, local);
      // No authenticator is configured: an accepted connection is authenticated.
      c->isAuthenticated_ = true;
      NetworkConnection& ref = *c;
      connections_[event.connectionId] = std::move(c);
      onConnected.Raise(ref);
      return;
    }
    case TransportEvent::Type::Data: {
      NetworkConnection* c = FindConnection(event.connectionId);
      if (c && c->isOpen()) HandleData(*c, event.data);
      return;
    }
    case TransportEvent::Type::Disconnected:
      Drop(event.connectionId);
      return;
    case TransportEvent::Type::Error:
      platform::log::Warn("server transport error on connection {}: {}", event.connectionId, event.error);
      return;
  }
}

void NetworkServer::HandleData(NetworkConnection& c, std::span<const uint8_t> message) {
  if (message.size() > MAX_MESSAGE_SIZE) {
    platform::log::Warn("connection {} ({}): frame of {} bytes is over the {} byte limit; closing", c.connectionId(),
                        c.address(), message.size(), MAX_MESSAGE_SIZE);
    c.Disconnect();
    return;
  }
  std::string name, reason;
  if (handlers_.Dispatch(c, message, name, reason) != MessageHandlers::Outcome::Handled)
    c.NoteMalformed(name, reason, network_.options().malformedLimit);
}

void NetworkServer::Drop(int connectionId) {
  auto it = connections_.find(connectionId);
  if (it == connections_.end()) return;
  std::unique_ptr<NetworkConnection> c = std::move(it->second);
  connections_.erase(it);
  c->isOpen_ = false;
  onDisconnected.Raise(*c);
  if (NetworkIdentity* player = c->identity_) {
    c->identity_ = nullptr;
    Despawn(*player, true);
  }
  for (auto& [netId, ref] : spawned_)
    if (NetworkIdentity* identity = ref.get(); identity && identity->owner_ == c.get()) identity->owner_ = nullptr;
  if (c->isLocal()) localClient_ = nullptr;
  retired_.push_back(std::move(c));
}

void NetworkServer::RegisterInternalHandlers() {
  handlers_.Register(protocol::READY, [this](NetworkConnection& c, NetworkReader& r) {
    if (!r.AtEnd()) return false;
    SetReady(c);
    return true;
  });
  handlers_.Register(protocol::ADD_PLAYER, [this](NetworkConnection& c, NetworkReader& r) {
    if (!r.AtEnd()) return false;
    if (!c.isReady()) {
      platform::log::Warn("connection {}: player requested before ready; ignored", c.connectionId());
    } else if (c.identity_) {
      platform::log::Warn("connection {}: already has a player object; ignored", c.connectionId());
    } else if (!playerFactory_) {
      platform::log::Warn("connection {}: player requested but the server has no player factory", c.connectionId());
    } else if (engine::GameObject* player = playerFactory_(c)) {
      SpawnPlayer(c, player);
    }
    return true;
  });
  handlers_.Register(protocol::COMMAND, [this](NetworkConnection& c, NetworkReader& r) {
    uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
    const uint64_t packed = r.ReadVarUInt();
    if (!r.ok()) return false;
    NetworkIdentity* identity = FindSpawned(netId);
    if (!identity) {
      platform::log::Debug("connection {}: command for unknown object {}; dropped", c.connectionId(), netId);
      return true;
    }
    const auto [callSlot, component] = protocol::UnpackRemoteCall(packed, identity->behaviours().size());
    if (component >= identity->behaviours().size()) {
      r.Fail("unknown component");
      return false;
    }
    NetworkBehaviour* behaviour = identity->behaviours()[component];
    const detail::RemoteCallSlot* slot = behaviour->RemoteCallAt(callSlot);
    if (!slot || slot->kind != detail::RemoteCallKind::Command) {
      r.Fail(slot ? "a remote call sent as a command" : "unknown command");
      return false;
    }
    if (slot->requiresAuthority && identity->owner_ != &c) {
      platform::log::Warn("{}: refused from connection {}, which does not own object {}", slot->name(),
                          c.connectionId(), netId);
      return true;
    }
    return behaviour->InvokeRemoteCall(*slot, r, c);
  });
  handlers_.Register(protocol::PING, [this](NetworkConnection& c, NetworkReader& r) {
    double clientTime = r.ReadDouble();
    if (!r.AtEnd()) return false;
    ScratchWriter w;
    WriteMessageId(w, MessageIdOf(protocol::PONG));
    w.WriteDouble(clientTime);
    w.WriteDouble(network_.runtime().time().unscaledTime());
    c.SendBytes(w.span(), Channel::Reliable);
    return true;
  });
}

void NetworkServer::SetReady(NetworkConnection& c) {
  if (c.isReady_) return;
  // Objects whose changes are still queued or held go out to the clients that
  // already show them first, so the newcomer's full state and later changes
  // line up.
  ReleaseHeld(true);
  auto dirty = std::move(dirty_);
  dirty_.clear();
  // The host's own client shows the server's objects themselves, so with no
  // other client ready nobody would read the states: they are not written.
  const bool heard = RemoteReaderReady();
  if (heard) BeginStates();
  for (const DirtyEntry& entry : dirty)
    if (NetworkIdentity* identity = StillQueued(entry)) {
      identity->ReleaseHeld();
      if (heard) AddState(*identity);
      identity->ClearDirty();
    }
  if (heard) SendStates();
  c.isReady_ = true;
  // Its first state message counts from 0: it has read none before.
  if (!c.isLocal()) statesAnew_ = true;
  // The spawned objects and the kept spawns, in the order they were shown.
  struct Shown {
    uint64_t seq;
    NetworkIdentity* identity;
    uint32_t keptId;
  };
  std::vector<Shown> shown;
  for (auto& [netId, ref] : spawned_)
    if (NetworkIdentity* identity = ref.get()) shown.push_back({identity->shownSeq_, identity, 0});
  if (!c.isLocal())
    for (const auto& [netId, kept] : kept_) shown.push_back({kept.shownSeq, nullptr, netId});
  std::sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.seq < b.seq; });
  for (const Shown& s : shown)
    if (s.identity) SendSpawn(*s.identity, c);
    else SendKeptSpawn(s.keptId, kept_.at(s.keptId), c);
  if (c.isLocal() && !kept_.empty())
    platform::log::Error("server: the host's client cannot be shown {} objects not made yet", kept_.size());
  onReady.Raise(c);
}

bool NetworkServer::Spawn(engine::GameObject* object, NetworkConnection* owner) {
  if (!active_) {
    platform::log::Warn("Spawn: the server is not active; ignored");
    return false;
  }
  NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  if (!CanSpawn(object, identity)) return false;
  identity->netId_ = nextNetId_++;
  identity->network_ = &network_;
  identity->server_ = this;
  identity->owner_ = owner;
  identity->ClearDirty();
  spawned_[identity->netId_] = engine::Ref<NetworkIdentity>(identity);
  if (!identity->awake_) mayHoldSilent_ = true;
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartServer();
  identity->shownSeq_ = nextShownSeq_++;
  // The full state below already holds what OnStartServer changed.
  for (const auto& [id, c] : connections_)
    if (c->isReady()) SendSpawn(*identity, *c);
  identity->ClearDirty();
  return true;
}

bool NetworkServer::CanSpawn(const engine::GameObject* object, NetworkIdentity* identity) {
  if (!identity) {
    platform::log::Warn("Spawn: '{}' has no NetworkIdentity; ignored", object ? object->name : "null");
    return false;
  }
  if (identity->server_ || identity->client_ || identity->netId_ != 0) {
    platform::log::Warn("Spawn: '{}' is already spawned (net id {}); ignored", object->name, identity->netId_);
    return false;
  }
  identity->CollectBehaviours();
  if (identity->behaviours().size() > protocol::MAX_BEHAVIOURS) {
    platform::log::Error("Spawn: '{}' has more than {} networked behaviours; not spawned", object->name,
                         protocol::MAX_BEHAVIOURS);
    return false;
  }
  return true;
}

std::vector<uint8_t> NetworkServer::FullStateOf(const NetworkIdentity& identity) {
  NetworkWriter w;
  identity.WriteFull(w);
  auto bytes = w.span();
  return {bytes.begin(), bytes.end()};
}

uint32_t NetworkServer::KeepSpawn(uint32_t assetId, std::shared_ptr<const std::vector<uint8_t>> fullState) {
  if (!active_ || localClient_ || !fullState) return 0;
  const uint32_t netId = nextNetId_++;
  const Kept& kept = kept_[netId] = Kept{nextShownSeq_++, assetId, std::move(fullState)};
  for (const auto& [id, c] : connections_)
    if (c->isReady() && !c->isLocal()) SendKeptSpawn(netId, kept, *c);
  return netId;
}

void NetworkServer::SendKeptSpawn(uint32_t netId, const Kept& kept, NetworkConnection& to) {
  NetworkWriter& w = writer_;
  w.Clear();
  WriteMessageId(w, MessageIdOf(protocol::SPAWN));
  w.WriteVarUInt(netId);
  w.WriteUInt32(kept.assetId);
  w.WriteByte(0);
  w.WriteRaw(*kept.fullState);
  to.SendBytes(w.span(), Channel::Reliable);
}

bool NetworkServer::SpawnKept(engine::GameObject* object, uint32_t netId) {
  auto it = kept_.find(netId);
  if (!active_ || it == kept_.end()) {
    platform::log::Error("Spawn: no spawn is kept under net id {}", netId);
    return false;
  }
  NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  if (!CanSpawn(object, identity)) return false;
  const Kept kept = std::move(it->second);
  kept_.erase(it);
  identity->netId_ = netId;
  identity->network_ = &network_;
  identity->server_ = this;
  identity->ClearDirty();
  spawned_[netId] = engine::Ref<NetworkIdentity>(identity);
  if (!identity->awake_) mayHoldSilent_ = true;
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartServer();
  identity->shownSeq_ = kept.shownSeq;
  if (identity->assetId_ != kept.assetId || FullStateOf(*identity) != *kept.fullState)
    platform::log::Error("Spawn: '{}' (net id {}) differs from the state its clients were shown", object->name,
                         netId);
  identity->ClearDirty();
  return true;
}

void NetworkServer::ForgetKept(uint32_t netId) {
  if (kept_.erase(netId) != 0) SendDespawn(netId);
}

bool NetworkServer::SpawnPlayer(NetworkConnection& c, engine::GameObject* player) {
  if (c.identity_) {
    platform::log::Warn("SpawnPlayer: connection {} already has a player object", c.connectionId());
    return false;
  }
  NetworkIdentity* identity = player ? player->GetComponent<NetworkIdentity>() : nullptr;
  if (!identity) {
    platform::log::Warn("SpawnPlayer: the player object has no NetworkIdentity");
    return false;
  }
  c.identity_ = identity;
  if (!Spawn(player, &c)) {
    c.identity_ = nullptr;
    return false;
  }
  return true;
}

void NetworkServer::SendSpawn(NetworkIdentity& identity, NetworkConnection& to) {
  uint8_t flags = 0;
  if (identity.owner_ == &to) flags |= protocol::SPAWN_OWNED;
  if (to.identity_ == &identity) flags |= protocol::SPAWN_LOCAL_PLAYER;
  NetworkWriter& w = writer_;
  w.Clear();
  WriteMessageId(w, MessageIdOf(protocol::SPAWN));
  w.WriteVarUInt(identity.netId_);
  w.WriteUInt32(identity.assetId_);
  w.WriteByte(flags);
  // The host's client shows the server's own object: it needs no state.
  if (!to.isLocal()) identity.WriteFull(w);
  to.SendBytes(w.span(), Channel::Reliable);
}

bool NetworkServer::RemoteReaderReady() const {
  for (const auto& [id, c] : connections_)
    if (c->isReady() && !c->isLocal()) return true;
  return false;
}

// A state message: its id, then for each object, in the order they changed,
// its entry's head, then its changes. The head is one varuint holding the
// distance of the object's id from the entry's before (zigzag, so a step
// back costs as little as one forward) above four bits of the changes'
// length; a length of STATE_LONG_ENTRY or more puts STATE_LONG_ENTRY there
// and the rest in a varuint after the head. The first entry's step is from
// the first object of the state message before (most frames' changes start
// with the same object), or from 0 in a first state message, which the
// first message since a client became ready is: every ready client has then
// read the message the step counts from. A state message (not a first
// one) whose first head is one byte leaves its id out (an inline state,
// message.h). The length lets a client that could not show an object pass
// over its changes and read the others'. The objects of a message all go to
// every ready remote client.
void NetworkServer::BeginStates() {
  stateWriter_.Clear();
  firstState_ = statesAnew_;
  lastStateId_ = firstState_ ? 0 : stateBase_;
  firstStateId_ = 0;
  statesWritten_ = 0;
}

namespace {
size_t VarSize(uint64_t v) { return v < 0x80 ? 1 : (static_cast<size_t>(std::bit_width(v)) + 6) / 7; }
}  // namespace

void NetworkServer::AddState(NetworkIdentity& identity) {
  entryWriter_.Clear();
  if (!identity.WriteDirty(entryWriter_)) return;
  const uint32_t netId = identity.netId_;
  const size_t length = entryWriter_.size();
  const uint64_t lengthBits = std::min<uint64_t>(length, protocol::STATE_LONG_ENTRY);
  auto head = [&](uint32_t from) {
    return ZigZagEncode(static_cast<int64_t>(netId) - static_cast<int64_t>(from)) << protocol::STATE_LENGTH_BITS |
           lengthBits;
  };
  uint64_t entryHead = head(lastStateId_);
  const size_t longLength = length >= protocol::STATE_LONG_ENTRY ? VarSize(length - protocol::STATE_LONG_ENTRY) : 0;
  // A message over the limit would not be sent: the changes so far go, and
  // this object starts the next message.
  if (statesWritten_ > 0 && stateWriter_.size() + VarSize(entryHead) + longLength + length > MAX_MESSAGE_SIZE) {
    SendStates();
    BeginStates();
    entryHead = head(lastStateId_);
  }
  if (statesWritten_ > 0) {
    stateWriter_.WriteVarUInt(entryHead);
  } else if (!firstState_ && entryHead < 0x80) {
    stateWriter_.WriteByte(static_cast<uint8_t>(entryHead + SHORT_MESSAGE_IDS));
  } else {
    WriteMessageId(stateWriter_, MessageIdOf(firstState_ ? protocol::FIRST_STATE : protocol::STATE));
    stateWriter_.WriteVarUInt(entryHead);
  }
  if (length >= protocol::STATE_LONG_ENTRY) stateWriter_.WriteVarUInt(length - protocol::STATE_LONG_ENTRY);
  stateWriter_.WriteRaw(entryWriter_.span());
  if (statesWritten_ == 0) firstStateId_ = netId;
  lastStateId_ = netId;
  ++statesWritten_;
}

void NetworkServer::SendStates() {
  if (statesWritten_ == 0) return;
  for (const auto& [id, c] : connections_)
    if (c->isReady() && !c->isLocal()) c->SendBytes(stateWriter_.span(), Channel::Reliable);
  statesWritten_ = 0;
  stateBase_ = firstStateId_;
  statesAnew_ = false;
}

void NetworkServer::SendDespawn(uint32_t netId) {
  ScratchWriter w;
  WriteMessageId(w, MessageIdOf(protocol::DESPAWN));
  w.WriteVarUInt(netId);
  SendToReadyClients(w.span(), Channel::Reliable);
}

void NetworkServer::QueueDirty(NetworkIdentity& identity) {
  dirty_.push_back({identity.netId_, engine::Ref<NetworkIdentity>(&identity)});
}

uint64_t NetworkServer::QueueHeld(NetworkIdentity& identity, double seconds) {
  const uint64_t seq = nextHeldSeq_++;
  held_.push_back({seq, engine::Ref<NetworkIdentity>(&identity), network_.runtime().time().unscaledTime() + seconds});
  return seq;
}

void NetworkServer::ReleaseHeld(bool all) {
  if (held_.empty()) return;
  const double now = network_.runtime().time().unscaledTime();
  std::erase_if(held_, [&](const HeldEntry& entry) {
    NetworkIdentity* identity = entry.identity.get();
    // Sent meanwhile with the object's other changes, or gone.
    if (!identity || identity->server_ != this || identity->heldSeq_ != entry.seq) return true;
    if (!all && entry.due > now) return false;
    identity->ReleaseHeld();
    return true;
  });
}

NetworkIdentity* NetworkServer::StillQueued(const DirtyEntry& entry) const {
  // Leaving the table (a despawn, a destroy with its OnDestroy) takes the
  // object's server away; a silent destroy leaves the entry dead. Spawned
  // again, it is queued anew under its new id.
  NetworkIdentity* identity = entry.identity.get();
  if (!identity || identity->server_ != this || identity->netId_ != entry.netId || !identity->dirtyQueued_)
    return nullptr;
  return identity;
}

void NetworkServer::Broadcast() {
  if (!active_) return;
  // Objects destroyed without their OnDestroy (never awoken) leave dead
  // entries; the others take themselves out.
  if (mayHoldSilent_) {
    mayHoldSilent_ = false;
    for (auto it = spawned_.begin(); it != spawned_.end();) {
      if (!it->second) {
        SendDespawn(it->first);
        it = spawned_.erase(it);
      } else {
        if (!it->second->awake_) mayHoldSilent_ = true;
        ++it;
      }
    }
  }
  ReleaseHeld(false);
  // The frame's state messages reach the transport's thread in one go.
  Transport* const held = transport_;
  if (held) held->HoldSends(true);
  // Swapped, not moved: both lists keep their room from frame to frame.
  broadcasting_.swap(dirty_);
  dirty_.clear();
  // Asked once: no client becomes ready while the states go out (a newcomer
  // is made ready in the receive, after the queue is sent to the others).
  const bool heard = RemoteReaderReady();
  if (heard) BeginStates();
  for (const DirtyEntry& entry : broadcasting_) {
    NetworkIdentity* identity = StillQueued(entry);
    if (!identity) continue;
    // What it holds back goes with it.
    identity->ReleaseHeld();
    if (heard) AddState(*identity);
    identity->ClearDirty();
  }
  if (heard) SendStates();
  broadcasting_.clear();
  if (held) held->HoldSends(false);
}

void NetworkServer::Despawn(NetworkIdentity& identity, bool destroy) {
  uint32_t netId = identity.netId_;
  spawned_.erase(netId);
  SendDespawn(netId);
  for (const auto& [id, c] : connections_)
    if (c->identity_ == &identity) c->identity_ = nullptr;
  bool hostShows = identity.client_ != nullptr;
  identity.ResetServerSide();
  if (hostShows) {
    // The host's client stops showing it when the despawn arrives, like any
    // other client, and destroys it then.
    identity.destroyWhenHidden_ = destroy;
  } else if (destroy) {
    engine::Object::Destroy(&identity.gameObject());
  }
}

void NetworkServer::Unspawn(engine::GameObject* object) {
  NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  if (!identity || identity->server_ != this) {
    platform::log::Warn("Unspawn: '{}' is not spawned on this server; ignored", object ? object->name : "null");
    return;
  }
  Despawn(*identity, false);
}

void NetworkServer::Destroy(engine::GameObject* object) {
  if (!object) return;
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  if (identity && identity->server_ == this) {
    Despawn(*identity, true);
  } else {
    engine::Object::Destroy(object);
  }
}

void NetworkServer::IdentityDestroyed(NetworkIdentity& identity) {
  auto it = spawned_.find(identity.netId_);
  if (it != spawned_.end() && it->second.get() == &identity) {
    spawned_.erase(it);
    SendDespawn(identity.netId_);
  }
  for (const auto& [id, c] : connections_)
    if (c->identity_ == &identity) c->identity_ = nullptr;
  identity.ResetServerSide();
}

NetworkIdentity* NetworkServer::FindSpawned(uint32_t netId) const { return detail::FindLive(spawned_, netId); }

std::vector<NetworkIdentity*> NetworkServer::spawned() const { return detail::LiveObjects(spawned_); }

}  // namespace platform::net
