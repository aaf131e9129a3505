// The client role of a Runtime: one connection to a server (over a transport,
// or the local connection of a host), the copies of the objects the server
// shows it, and the pings that keep its estimate of the server's clock. Main
// thread only; reached through Network::client().
//
// Objects arrive by asset id: a spawn handler registered for the id returns
// the object to use (a new one, or one from a pool); when the server hides it
// again the unspawn handler takes it back, or, with none, it is destroyed. On
// a host the client shows the server's own objects and creates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
class NetworkServer;
namespace detail {
class TransportLink;
class LocalLink;
}  // namespace detail

struct SpawnInfo {
  uint32_t netId = 0;
  uint32_t assetId = 0;
  bool isOwned = false;
  bool isLocalPlayer = false;
};

// Returns the object (with a NetworkIdentity) to show for a spawn; null refuses it.
using SpawnHandler = std::function<engine::GameObject*(const SpawnInfo&)>;
// Takes back an object the server hid (return it to its pool).
using UnspawnHandler = std::function<void(engine::GameObject*)>;

class NetworkClient {
 public:
  NetworkClient(Network& network);
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  // Connecting or connected.
  bool active() const { return active_; }
  bool isConnected() const { return connection_ != nullptr && connection_->isOpen(); }
  // Connected and authenticated by the server.
  bool isAuthenticated() const { return isConnected() && connection_->isAuthenticated(); }
  bool isReady() const { return isConnected() && connection_->isReady(); }
  // Joined to the server of its own Runtime (host mode).
  bool isHost() const { return host_ != nullptr; }
  // The connection to the server; null while not connected.
  NetworkConnection* connection() const { return connection_.get(); }

  platform::Result<void> Connect(Transport& transport, std::string_view address);
  // Host mode: joins the server of this Runtime, which must be active.
  platform::Result<void> ConnectLocal();
  // Ends the client role at once: every shown object gets OnStopClient and is
  // taken back or destroyed, onDisconnected is raised, the connection closes.
  void Disconnect();

  // Raised when the connection is made and when it ends (from either side).
  NetEvent<> onConnected;
  NetEvent<> onDisconnected;

  // Asks the server for the world: every spawned object then arrives with its
  // full state and stays up to date. False when not connected or already ready.
  bool Ready();
  // Asks the server for this client's player object.
  bool AddPlayer();

  template <NetworkMessage M, class F>
  bool RegisterHandler(F&& handler) {
    return handlers_.Register<M>(std::forward<F>(handler));
  }
  template <NetworkMessage M>
  bool Send(const M& message, Channel channel = Channel::Reliable) {
    return connection_ && connection_->Send(message, channel);
  }

  void RegisterSpawnHandler(uint32_t assetId, SpawnHandler spawn, UnspawnHandler unspawn = nullptr);
  void UnregisterSpawnHandler(uint32_t assetId);

  NetworkIdentity* FindSpawned(uint32_t netId) const;
  // Shown objects in network id order.
  std::vector<NetworkIdentity*> spawned() const;
  // This client's player object; null when it has none.
  NetworkIdentity* localPlayer() const;

 private:
  friend class Network;
  friend class NetworkServer;
  friend class NetworkIdentity;
  friend class NetworkBehaviour;

  void Receive();
  void SendPings();
  void Handle(TransportEvent& event);
  void RegisterInternalHandlers();
  bool OnSpawn(NetworkReader& r);
  bool OnDespawn(NetworkReader& r);
  enum class StateKind { First, Following, Inline };
  bool OnState(NetworkReader& r, StateKind kind);
  bool OnRpc(NetworkReader& r);
  void StopShowing(NetworkIdentity& identity, bool giveBack);
  void Cleanup();
  void IdentityDestroyed(NetworkIdentity& identity);
  void PushLocal(TransportEvent event) { localInbox_.push_back(std::move(event)); }

  struct Handlers {
    SpawnHandler spawn;
    UnspawnHandler unspawn;
  };

  Network& network_;
  bool active_ = false;
  Transport* transport_ = nullptr;
  NetworkServer* host_ = nullptr;
  std::unique_ptr<detail::TransportLink> transportLink_;
  std::unique_ptr<detail::LocalLink> localLink_;
  std::unique_ptr<NetworkConnection> connection_;
  std::vector<TransportEvent> localInbox_;
  MessageHandlers handlers_;
  std::map<uint32_t, Handlers> spawnHandlers_;
  std::map<uint32_t, engine::Ref<NetworkIdentity>> spawned_;
  double nextPingAt_ = 0;
  // The first object's id in the last state message read, where the next
  // one's first step starts; -1 before a first state message, or after one
  // whose first entry did not read.
  int64_t stateBase_ = -1;
};

}  // namespace platform::net
