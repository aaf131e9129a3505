// The server role of a Runtime: accepts connections from a transport (and
// the host's own client through the local connection), routes their messages
// and commands, spawns networked objects and keeps every ready client's copy
// of them up to date. Main thread only; reached through Network::server().
//
// A closed connection's object stays valid until the next frame's receive;
// keep connection ids rather than pointers across frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/net/connection.h"
#include "platform/net/event.h"
#include "platform/net/message.h"
#include "platform/net/network_identity.h"
#include "platform/net/transport.h"

namespace platform::net {

class Network;
class NetworkClient;
namespace detail {
class TransportLink;
class LocalLink;
}  // namespace detail

class NetworkServer {
 public:
  NetworkServer(Network& network);
  ~NetworkServer();
  NetworkServer(const NetworkServer&) = delete;
  NetworkServer& operator=(const NetworkServer&) = delete;

  bool active() const { return active_; }
  // Starts the server role, listening on the transport at the address.
  platform::Result<void> Listen(Transport& transport, std::string_view address);
  // Starts the server role with no transport: only the host's own client can join.
  platform::Result<void> StartLocal();
  // Closes every connection, despawns every object (the objects stay, their
  // network state is reset) and ends the server role. No disconnect notices
  // are raised for connections closed here.
  void Stop();

  // Raised when a connection is accepted, when it closes (from either side),
  // and when it becomes ready (after it has been sent the spawned objects).
  NetEvent<NetworkConnection&> onConnected;
  NetEvent<NetworkConnection&> onDisconnected;
  NetEvent<NetworkConnection&> onReady;

  NetworkConnection* FindConnection(int connectionId) const;
  // Open connections in id order (the local connection first).
  std::vector<NetworkConnection*> connections() const;
  NetworkConnection* localConnection() const;

  // Handlers for game messages from clients.
  template <NetworkMessage M, class F>
  bool RegisterHandler(F&& handler) {
    return handlers_.Register<M>(std::forward<F>(handler));
  }
  // Sends to every ready connection; returns how many were sent.
  template <NetworkMessage M>
  int SendToReadyClients(const M& message, Channel channel = Channel::Reliable) {
    ScratchWriter w;
    WriteMessage(w, message);
    return SendToReadyClients(w.span(), channel);
  }
  int SendToReadyClients(std::span<const uint8_t> message, Channel channel);

  // Spawns an object with a NetworkIdentity: gives it a network id, runs
  // OnStartServer on its behaviours and shows it with its full state to every
  // ready client. `owner` (may be null) may then call its commands that
  // require authority. False (logged) when the server is not active, the
  // object has no identity or is already spawned.
  bool Spawn(engine::GameObject* object, NetworkConnection* owner = nullptr);
  // Spawns `player` as the connection's player object (owned by it, the local
  // player of that client). False when the connection already has one.
  bool SpawnPlayer(NetworkConnection& connection, engine::GameObject* player);
  // Creates the player object when a client asks for one (NetworkClient::AddPlayer).
  void SetPlayerFactory(std::function<engine::GameObject*(NetworkConnection&)> factory) {
    playerFactory_ = std::move(factory);
  }
  // Hides the object on every client and resets its network state; the object
  // itself stays (for pools).
  void Unspawn(engine::GameObject* object);
  // Hides the object on every client and destroys it.
  void Destroy(engine::GameObject* object);

  // A spawn kept for an object made later (a pool's instance, made when it
  // is first taken): it takes the network id and the place among the shown
  // objects that spawning it now would give, and every ready client (and
  // each that becomes ready later) is shown it now with `fullState`, the
  // full state the object will have when it is made (FullStateOf a made
  // one of the same kind). Returns its network id; 0 when the server is not
  // active or the host's own client is connected (it shows the server's
  // objects themselves, so an object not made yet cannot be shown to it).
  uint32_t KeepSpawn(uint32_t assetId, std::shared_ptr<const std::vector<uint8_t>> fullState);
  // Spawns the object in the spawn kept under `netId`: as Spawn, but under
  // that id and place, and shown to no client again. False (logged) when
  // no such spawn is kept or the object cannot be spawned; an object whose
  // full state differs from the one shown is spawned and reported.
  bool SpawnKept(engine::GameObject* object, uint32_t netId);
  // Gives up a kept spawn whose object is not made: the clients hide it.
  void ForgetKept(uint32_t netId);
  // The full state the object shows a client when spawned (Spawn).
  static std::vector<uint8_t> FullStateOf(const NetworkIdentity& identity);

  NetworkIdentity* FindSpawned(uint32_t netId) const;
  // Spawned objects in network id order.
  std::vector<NetworkIdentity*> spawned() const;

 private:
  friend class Network;
  friend class NetworkClient;
  friend class NetworkIdentity;
  friend class NetworkBehaviour;

  void Receive();
  void Broadcast();
  void Handle(TransportEvent& event);
  void HandleData(NetworkConnection& connection, std::span<const uint8_t> message);
  void Drop(int connectionId);
  void RegisterInternalHandlers();
  void SetReady(NetworkConnection& connection);
  void SendSpawn(NetworkIdentity& identity, NetworkConnection& to);
  // A kept spawn: shown to a connection as its object will be when made.
  struct Kept {
    uint64_t shownSeq;
    uint32_t assetId;
    std::shared_ptr<const std::vector<uint8_t>> fullState;
  };
  void SendKeptSpawn(uint32_t netId, const Kept& kept, NetworkConnection& to);
  // Checks the identity may be spawned; logs why not.
  bool CanSpawn(const engine::GameObject* object, NetworkIdentity* identity);
  // A run of state changes goes out as few messages as the size limit
  // allows (one while a frame's changes fit): BeginStates, AddState for each
  // object in the order it changed, SendStates.
  void BeginStates();
  void AddState(NetworkIdentity& identity);
  void SendStates();
  // Whether a ready client other than the host's own would read a state.
  bool RemoteReaderReady() const;
  void SendDespawn(uint32_t netId);
  void Despawn(NetworkIdentity& identity, bool destroy);
  void IdentityDestroyed(NetworkIdentity& identity);
  void QueueDirty(NetworkIdentity& identity);
  // An object holds changes back for `seconds` at most: its entry's number.
  uint64_t QueueHeld(NetworkIdentity& identity, double seconds);
  // Held changes whose time came (all of them when `all`) become dirty.
  void ReleaseHeld(bool all);
  // Host mode.
  void AcceptLocal(NetworkClient& client);
  void PushLocal(TransportEvent event) { localInbox_.push_back(std::move(event)); }

  Network& network_;
  bool active_ = false;
  Transport* transport_ = nullptr;
  std::unique_ptr<detail::TransportLink> transportLink_;
  std::unique_ptr<detail::LocalLink> localLink_;
  NetworkClient* localClient_ = nullptr;
  std::vector<TransportEvent> localInbox_;
  std::map<int, std::unique_ptr<NetworkConnection>> connections_;
  MessageHandlers handlers_;
  std::map<uint32_t, engine::Ref<NetworkIdentity>> spawned_;
  std::map<uint32_t, Kept> kept_;
  // Objects whose state changed, in the order they first changed since the
  // last send, each with the id it was queued under: an entry counts only
  // while its object is alive and still spawned here under that id (as the
  // table would say), found without a lookup in the table.
  struct DirtyEntry {
    uint32_t netId;
    engine::Ref<NetworkIdentity> identity;
  };
  // The queued object when the entry still counts, else null.
  NetworkIdentity* StillQueued(const DirtyEntry& entry) const;
  std::vector<DirtyEntry> dirty_;
  std::vector<DirtyEntry> broadcasting_;
  // Objects holding changes back, with when they go; an entry counts while
  // its object still holds them under the entry's number.
  struct HeldEntry {
    uint64_t seq;
    engine::Ref<NetworkIdentity> identity;
    double due;
  };
  std::vector<HeldEntry> held_;
  uint64_t nextHeldSeq_ = 1;
  uint32_t nextNetId_ = 1;
  uint64_t nextShownSeq_ = 1;
  // Some spawned object has not awoken: it could go without its OnDestroy,
  // so Broadcast looks for dead entries.
  bool mayHoldSilent_ = false;
  std::function<engine::GameObject*(NetworkConnection&)> playerFactory_;
  std::vector<std::unique_ptr<NetworkConnection>> retired_;
  NetworkWriter writer_;
  // The state message being filled, one object's changes before they join
  // it, the last object's id in it, its first's and how many objects it holds.
  NetworkWriter stateWriter_;
  NetworkWriter entryWriter_;
  uint32_t lastStateId_ = 0;
  uint32_t firstStateId_ = 0;
  size_t statesWritten_ = 0;
  // The message being filled is a first state message.
  bool firstState_ = true;
  // The first object's id in the state message sent last, where the next
  // message's first step starts; none (the next is a first state) until a
  // state message went out, and again once a client became ready that did
  // not read that one.
  uint32_t stateBase_ = 0;
  bool statesAnew_ = true;
};

}  // namespace platform::net
