/*
 * Runs the client role as an event loop over one connection, either remote through a Transport or
 * local to the server of the same Runtime. Receive collects waiting events and passes them to
 * Handle, which creates connection_, dispatches data to the handlers registered at construction,
 * and ends in Cleanup. Those handlers share spawned_, the map from net id to shown object: OnSpawn
 * fills it, OnState and OnRpc look objects up in it, StopShowing removes them. While host_ is set
 * the objects belong to the server, so no copy is created and no state is applied here.
 */
#include "platform/net/network_client.h"

#include <utility>

#include "platform/base/log.h"
#include "platform/net/network.h"
#include "platform/net/links.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/protocol.h"
#include "platform/net/spawned_objects.h"

namespace platform::net {

// The message handlers are registered once for the client's lifetime; Cleanup leaves them and the
// spawn handlers in place, so a later connection uses the same ones.
NetworkClient::NetworkClient(Network& network) : network_(network) { RegisterInternalHandlers(); }

// Defined here because the header only forward-declares TransportLink and LocalLink, and
// unique_ptr needs the complete types to delete them.
NetworkClient::~NetworkClient() = default;

platform::Result<void> NetworkClient::Connect(Transport& transport, std::string_view address) {
  if (active_) return platform::Fail("net.client", "the client is already active");
  auto started = transport.Connect(address);
  // Nothing has been changed yet on a failed start, so the client stays inactive and Connect can
  // be called again. On success only a pointer to the transport is kept, so the transport must
  // outlive the connection.
  if (!started.ok()) return started;
  transport_ = &transport;
  transportLink_ = std::make_unique<detail::TransportLink>(transport);
  active_ = true;
  network_.time().UseEstimate();
  return platform::Ok();
}

platform::Result<void> NetworkClient::ConnectLocal() {
  if (active_) return platform::Fail("net.client", "the client is already active");
  NetworkServer& server = network_.server();
  if (!server.active()) return platform::Fail("net.client", "host mode needs an active server in this Runtime");
  host_ = &server;
  // The server knows the host's own client by LOCAL_CONNECTION_ID.
  localLink_ = std::make_unique<detail::LocalLink>(LOCAL_CONNECTION_ID, [this](TransportEvent e) {
    // Once Cleanup has cleared host_, the link reports failure instead of reaching a server this
    // client has left.
    if (!host_) return false;
    host_->PushLocal(std::move(e));
    return true;
  });
  active_ = true;
  network_.time().UseLocalClock();
  server.AcceptLocal(*this);
  // The connection is not made here: the Connected event waits in localInbox_ until Receive
  // handles it, so host and remote clients go through the same path and onConnected is not raised
  // from inside this call.
  PushLocal(detail::LocalEvent(TransportEvent::Type::Connected, CLIENT_CONNECTION_ID));
  return platform::Ok();
}

void NetworkClient::Disconnect() {
  if (!active_) return;
  Cleanup();
}

void NetworkClient::Cleanup() {
  // StopShowing erases from spawned_, so the loop runs over a separate list rather than the map
  // itself.
  auto shown = spawned();
  for (NetworkIdentity* identity : shown) StopShowing(*identity, true);
  spawned_.clear();
  // Done while host_ is set and the transport still runs, so that the link can still reach the
  // other end.
  if (connection_) connection_->Disconnect();
  // A client transport serves one connection: shutting it down drops any
  // notice still queued for it, so a later Connect starts clean.
  if (transport_) transport_->Shutdown();
  transport_ = nullptr;
  host_ = nullptr;
  connection_.reset();
  localInbox_.clear();
  stateBase_ = -1;
  active_ = false;
  // Raised last, when the client is already inactive and its connection gone, so a handler may
  // start a new connection from here.
  onDisconnected.Raise();
}

bool NetworkClient::Ready() {
  if (!isConnected() || connection_->isReady_) return false;
  ScratchWriter w;
  WriteMessageId(w, MessageIdOf(protocol::READY));
  // The flag is set only after the send succeeds; a failed send leaves the client not ready and
  // Ready can be tried again.
  if (!connection_->SendBytes(w.span(), Channel::Reliable)) return false;
  connection_->isReady_ = true;
  return true;
}

// No record of the request is kept on this side, so each successful call sends another one.
bool NetworkClient::AddPlayer() {
  if (!isConnected()) return false;
  ScratchWriter w;
  WriteMessageId(w, MessageIdOf(protocol::ADD_PLAYER));
  return connection_->SendBytes(w.span(), Channel::Reliable);
}

void NetworkClient::RegisterSpawnHandler(uint32_t assetId, SpawnHandler spawn, UnspawnHandler unspawn) {
  // Registering an id again replaces both of its handlers.
  spawnHandlers_[assetId] = Handlers{std::move(spawn), std::move(unspawn)};
}

// Objects already shown stay shown. StopShowing looks the handler up when an object is hidden, so
// those of this asset are then destroyed instead of going back through the removed unspawn
// handler.
void NetworkClient::UnregisterSpawnHandler(uint32_t assetId) { spawnHandlers_.erase(assetId); }

NetworkIdentity* NetworkClient::FindSpawned(uint32_t netId) const { return detail::FindLive(spawned_, netId); }

std::vector<NetworkIdentity*> NetworkClient::spawned() const { return detail::LiveObjects(spawned_); }

NetworkIdentity* NetworkClient::localPlayer() const {
  for (const auto& [netId, ref] : spawned_)
    if (NetworkIdentity* identity = ref.get(); identity && identity->isLocalPlayer_) return identity;
  return nullptr;
}

void NetworkClient::Receive() {
  if (!active_) return;
  std::vector<TransportEvent> events = detail::CollectEvents(transport_, localInbox_);
  // The batch is a local vector, so Cleanup can clear localInbox_ during the loop without
  // disturbing it. An event may end the client, hence the check of active_ before each one.
  for (auto& e : events) {
    if (!active_) break;
    Handle(e);
  }
}

void NetworkClient::Handle(TransportEvent& event) {
  switch (event.type) {
    case TransportEvent::Type::Connected: {
      // A repeated Connected event must not replace the connection in use.
      if (connection_) return;
      bool local = host_ != nullptr;
      std::string address = local ? "local" : transport_->Address(CLIENT_CONNECTION_ID);
      detail::Link* link = local ? static_cast<detail::Link*>(localLink_.get()) : transportLink_.get();
      connection_ = std::make_unique<NetworkConnection>(local ? LOCAL_CONNECTION_ID : CLIENT_CONNECTION_ID,
                                                        std::move(address), link, local);
      connection_->isAuthenticated_ = true;
      // Zero makes the first ping due at once instead of one interval later.
      nextPingAt_ = 0;
      onConnected.Raise();
      // A handler of onConnected may have disconnected, so the connection is checked again. If the
      // handler already called Ready, this call returns false but isReady() still holds, and the
      // player request below is still sent.
      if (network_.options().autoReady && isConnected()) Ready();
      if (network_.options().autoAddPlayer && isReady()) AddPlayer();
      return;
    }
    case TransportEvent::Type::Data: {
      if (!isConnected()) return;
      if (event.data.size() > MAX_MESSAGE_SIZE) {
        platform::log::Warn("client: frame of {} bytes from the server is over the {} byte limit; disconnecting",
                            event.data.size(), MAX_MESSAGE_SIZE);
        Cleanup();
        return;
      }
      std::string name, reason;
      if (handlers_.Dispatch(*connection_, event.data, name, reason) != MessageHandlers::Outcome::Handled) {
        // A bad message does not by itself end the client. The connection is given the limit, and
        // the client is torn down only if it is no longer open afterwards.
        connection_->NoteMalformed(name, reason, network_.options().malformedLimit);
        if (!connection_->isOpen()) Cleanup();
      }
      return;
    }
    case TransportEvent::Type::Disconnected:
      Cleanup();
      return;
    case TransportEvent::Type::Error:
      // An error is only logged; the connection stays until a Disconnected event arrives.
      platform::log::Warn("client transport error: {}", event.error);
      return;
  }
}

void NetworkClient::SendPings() {
  if (!isConnected() || host_) return;
  double now = network_.runtime().time().unscaledTime();
  if (now < nextPingAt_) return;
  // Counted from now, not from the previous due time, so a long stall is followed by one ping and
  // not a burst. With an interval of 2, a ping sent at 10.3 makes the next one due at 12.3.
  nextPingAt_ = now + network_.options().pingInterval;
  ScratchWriter w;
  WriteMessageId(w, MessageIdOf(protocol::PING));
  w.WriteDouble(now);
  connection_->SendBytes(w.span(), Channel::Reliable);
}

void NetworkClient::RegisterInternalHandlers() {
  handlers_.Register(protocol::SPAWN, [this](NetworkConnection&, NetworkReader& r) { return OnSpawn(r); });
  handlers_.Register(protocol::DESPAWN, [this](NetworkConnection&, NetworkReader& r) { return OnDespawn(r); });
  handlers_.Register(protocol::STATE,
                     [this](NetworkConnection&, NetworkReader& r) { return OnState(r, StateKind::Following); });
  handlers_.Register(protocol::FIRST_STATE,
                     [this](NetworkConnection&, NetworkReader& r) { return OnState(r, StateKind::First); });
  handlers_.Register(protocol::INLINE_STATE,
                     [this](NetworkConnection&, NetworkReader& r) { return OnState(r, StateKind::Inline); });
  handlers_.Register(protocol::RPC, [this](NetworkConnection&, NetworkReader& r) { return OnRpc(r); });
  handlers_.Register(protocol::PONG, [this](NetworkConnection&, NetworkReader& r) {
    double sentAt = r.ReadDouble();
    double serverTime = r.ReadDouble();
    if (!r.AtEnd()) return false;
    // The answer carries back the local time of the ping, so no table of pending pings is needed.
    // A ping sent at 10.0 and answered at 10.1 took 0.1 seconds for the round trip. Both are
    // unscaled times, which a change of time scale does not distort.
    network_.time().AddAnswer(sentAt, serverTime, network_.runtime().time().unscaledTime());
    return true;
  });
}

// Reads net id, asset id and flags, then the full state. False means the message itself was bad; a
// local problem, such as a missing spawn handler, is logged and returns true so that it does not
// count against the server's connection.
bool NetworkClient::OnSpawn(NetworkReader& r) {
  uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
  uint32_t assetId = r.ReadUInt32();
  uint8_t flags = r.ReadByte();
  if (!r.ok()) return false;
  // Net id 0 marks an identity that is not spawned, so it can never name an object.
  if (netId == 0 || (flags & ~protocol::SPAWN_FLAGS_MASK) != 0) {
    r.Fail(netId == 0 ? "net id 0" : "unknown spawn flags");
    return false;
  }
  if (FindSpawned(netId)) {
    r.Fail("object already shown");
    return false;
  }
  SpawnInfo info{netId, assetId, (flags & protocol::SPAWN_OWNED) != 0, (flags & protocol::SPAWN_LOCAL_PLAYER) != 0};

  NetworkIdentity* identity = nullptr;
  if (host_) {
    // The host's client shows the server's own object.
    identity = host_->FindSpawned(netId);
    if (!identity) return true;  // despawned since
  } else {
    auto handler = spawnHandlers_.find(assetId);
    if (handler == spawnHandlers_.end() || !handler->second.spawn) {
      platform::log::Warn("client: no spawn handler for asset {} (net id {}); not shown", assetId, netId);
      return true;
    }
    engine::GameObject* object = handler->second.spawn(info);
    identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
    if (!identity) {
      platform::log::Error("client: spawn handler for asset {} gave no object with a NetworkIdentity", assetId);
      if (object) engine::Object::Destroy(object);
      return true;
    }
    // Such an object is still in use elsewhere, so unlike the other refusals it is neither
    // destroyed nor handed back.
    if (identity->client_ || identity->server_) {
      platform::log::Error("client: spawn handler for asset {} gave an object that is already shown", assetId);
      return true;
    }
    // Must come before StageFull, which checks the sent behaviour count against this list and
    // reads through it.
    identity->CollectBehaviours();
    // The whole message is staged and checked for leftover bytes before anything is applied, so a
    // bad one never leaves an object half filled.
    if (!identity->StageFull(r) || !r.AtEnd()) {
      if (r.ok()) r.Fail("bytes after the full state");
      identity->DiscardStaged();
      // The object was never entered in spawned_ and had no OnStartClient, so it goes straight
      // back without StopShowing and its OnStopClient calls.
      if (handler->second.unspawn) handler->second.unspawn(object);
      else engine::Object::Destroy(object);
      return false;
    }
    identity->ApplyStaged(true);
    identity->netId_ = netId;
    identity->assetId_ = assetId;
    identity->network_ = &network_;
  }
  // Role, ownership and the map entry are all set before OnStartClient, so a behaviour can rely on
  // isOwned, isLocalPlayer and FindSpawned there, with the initial state already in place.
  identity->client_ = this;
  identity->isOwned_ = info.isOwned;
  identity->isLocalPlayer_ = info.isLocalPlayer;
  spawned_[netId] = engine::Ref<NetworkIdentity>(identity);
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartClient();
  return true;
}

bool NetworkClient::OnDespawn(NetworkReader& r) {
  uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
  if (!r.AtEnd()) return false;
  // An unknown id is not an error: the object may have been passed over at spawn for lack of a
  // handler.
  if (NetworkIdentity* identity = FindSpawned(netId)) StopShowing(*identity, true);
  return true;
}

// A frame's state message (NetworkServer::BeginStates): each object's
// entry is applied in turn, as its own message was. The first entry's id
// steps from the first of the message before, or from 0 in a first state
// message; an inline state's first byte is its first head (above the short
// message ids). An entry for an object this client does not show is passed over
// by the length in its head; one that does not read fails the message
// there: what came before it stays applied, nothing of it or after it is.
bool NetworkClient::OnState(NetworkReader& r, StateKind kind) {
  const bool first = kind == StateKind::First;
  if (host_) return true;  // the host's client shows the server's objects themselves
  if (r.AtEnd()) {
    r.Fail("no objects");
    return false;
  }
  if (!first && stateBase_ < 0) {
    r.Fail("a state message with no first state before it");
    return false;
  }
  int64_t netId = first ? 0 : stateBase_;
  // The next message's base is known once this one's first id is.
  stateBase_ = -1;
  bool firstEntry = true;
  bool inlineHead = kind == StateKind::Inline;
  while (!r.AtEnd()) {
    // The message handlers send an inline state here only from its first
    // byte, SHORT_MESSAGE_IDS to LAST_INLINE_STATE.
    const uint64_t head =
        std::exchange(inlineHead, false) ? uint64_t{r.ReadByte()} - SHORT_MESSAGE_IDS : r.ReadVarUInt();
    if (!r.ok()) return false;
    const uint64_t step = head >> protocol::STATE_LENGTH_BITS;
    // Bounds the decoded step to about 2^32 either way, so adding it to an id cannot overflow the
    // signed 64-bit sum.
    if ((step >> 1) > UINT32_MAX) {
      r.Fail("object id out of range");
      return false;
    }
    netId += ZigZagDecode(step);
    if (netId <= 0 || netId > int64_t{UINT32_MAX}) {
      r.Fail("object id out of range");
      return false;
    }
    // With a base of 40, steps of +2 and +3 name objects 42 and 45, and the next message starts
    // from 42, not 45.
    if (std::exchange(firstEntry, false)) stateBase_ = netId;
    uint64_t length = head & protocol::STATE_LONG_ENTRY;
    // The low bits hold the length unless they are all ones; then a second number is added to that
    // value, so an extra 0 means a length of exactly STATE_LONG_ENTRY. Capping it by the bytes
    // left keeps the sum from overflowing.
    if (length == protocol::STATE_LONG_ENTRY) length += r.ReadVarUIntAtMost(r.remaining());
    const std::span<const uint8_t> changes = r.ReadSpan(static_cast<size_t>(length));
    if (!r.ok()) return false;
    NetworkIdentity* identity = FindSpawned(static_cast<uint32_t>(netId));
    if (!identity) {
      platform::log::Debug("client: state for unknown object {}; dropped", netId);
      continue;
    }
    // A reader of its own confines the entry to its stated length, so a bad one cannot run into
    // the next object's bytes.
    NetworkReader entry(changes);
    if (!identity->StageDelta(entry) || !entry.AtEnd()) {
      r.Fail(entry.ok() ? "bytes after the changes" : entry.error());
      identity->DiscardStaged();
      return false;
    }
    identity->ApplyStaged(false);
  }
  return true;
}

bool NetworkClient::OnRpc(NetworkReader& r) {
  uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
  const uint64_t packed = r.ReadVarUInt();
  if (!r.ok()) return false;
  NetworkIdentity* identity = FindSpawned(netId);
  if (!identity) {
    platform::log::Debug("client: remote call for unknown object {}; dropped", netId);
    return true;
  }
  // Unpacking depends on the object's number of behaviours, so the object has to be found first,
  // and both ends must have the same count.
  const auto [callSlot, component] = protocol::UnpackRemoteCall(packed, identity->behaviours().size());
  if (component >= identity->behaviours().size()) {
    r.Fail("unknown component");
    return false;
  }
  const detail::RemoteCallSlot* slot = identity->behaviours()[component]->RemoteCallAt(callSlot);
  // A slot can exist and still be wrong for this direction: commands are not accepted from the
  // server.
  if (!slot || slot->kind == detail::RemoteCallKind::Command) {
    platform::log::Error("client: {} arrived as a remote call; refused", slot ? slot->name() : std::string_view("unknown call"));
    r.Fail(slot ? "a command sent as a remote call" : "unknown remote call");
    return false;
  }
  return identity->behaviours()[component]->InvokeRemoteCall(*slot, r, *connection_);
}

// Ends the showing of one object. It leaves the map first, so FindSpawned no longer returns it
// during OnStopClient, and because ResetClientSide may zero the net id used as key. With giveBack
// false a client's copy is left for the caller to deal with.
void NetworkClient::StopShowing(NetworkIdentity& identity, bool giveBack) {
  spawned_.erase(identity.netId_);
  for (NetworkBehaviour* b : identity.behaviours())
    if (b->alive()) b->OnStopClient();
  engine::GameObject& object = identity.gameObject();
  uint32_t assetId = identity.assetId_;
  bool hosted = host_ != nullptr;
  // Before the object is handed back, so that a pooled one no longer counts as shown and OnSpawn
  // accepts it next time.
  identity.ResetClientSide();
  if (hosted) {
    // The server's object outlives being hidden here unless the server marked it for destruction;
    // giveBack plays no part on a host.
    if (identity.destroyWhenHidden_) {
      identity.destroyWhenHidden_ = false;
      engine::Object::Destroy(&object);
    }
    return;
  }
  if (!giveBack) return;
  auto handler = spawnHandlers_.find(assetId);
  if (handler != spawnHandlers_.end() && handler->second.unspawn) handler->second.unspawn(&object);
  else engine::Object::Destroy(&object);
}

void NetworkClient::IdentityDestroyed(NetworkIdentity& identity) {
  auto it = spawned_.find(identity.netId_);
  // The entry goes only if it still refers to this very object, so another one under the same id
  // is not dropped.
  if (it != spawned_.end() && it->second.get() == &identity) spawned_.erase(it);
  identity.ResetClientSide();
}

}  // namespace platform::net
