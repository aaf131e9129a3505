// The component that makes a game object networked. The server spawns it
// (NetworkServer::Spawn), which gives it a network id and shows it, with its
// full state, to every ready client; clients create their copy from the
// identity's asset id (NetworkClient::RegisterSpawnHandler). Despawning hides
// it again on the clients (their unspawn handler, or destruction).
//
// Its networked behaviours are the NetworkBehaviour components of the same
// game object, in the order they were added, collected when it is spawned;
// both ends must add them in the same order. At most 64.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/net/event.h"
#include "platform/net/network_writer.h"

namespace platform::net {

class Network;
class NetworkBehaviour;
class NetworkClient;
class NetworkConnection;
class NetworkServer;

class NetworkIdentity final : public engine::Behaviour {
 public:
  // The id given by the server at spawn; 0 while not spawned.
  uint32_t netId() const { return netId_; }
  // Names the kind of object (the prefab) so clients know what to create.
  uint32_t assetId() const { return assetId_; }
  void SetAssetId(uint32_t assetId) { assetId_ = assetId; }
  // A stable asset id for a prefab name.
  static uint32_t AssetIdFromName(std::string_view name);

  // Spawned by the server of this Runtime.
  bool isServer() const { return server_ != nullptr; }
  // Shown by the client of this Runtime (on a host both hold).
  bool isClient() const { return client_ != nullptr; }
  // The player object of this Runtime's client.
  bool isLocalPlayer() const { return isClient() && isLocalPlayer_; }
  // Owned by this Runtime's client.
  bool isOwned() const { return isClient() && isOwned_; }
  // Server side: the owning client's connection; null when unowned.
  NetworkConnection* connectionToClient() const { return owner_; }
  // The network layer of the Runtime that spawned or shows the object.
  Network* network() const { return network_; }

  const std::vector<NetworkBehaviour*>& behaviours() const { return behaviours_; }

  // Raised when the object is destroyed, on the server and on a client (a
  // despawn, a client's clean-up after a disconnect, a scene load), before
  // its memory goes: whatever keeps a pointer to the object or one of its
  // behaviours unbinds here.
  NetEvent<> onDestroyed;

 protected:
  void Awake() override { awake_ = true; }
  void OnDestroy() override;

 private:
  friend class NetworkServer;
  friend class NetworkClient;
  friend class NetworkBehaviour;

  void CollectBehaviours();
  // Full state of every behaviour (spawn).
  void WriteFull(NetworkWriter& w) const;
  // The dirty behaviours' changes; false when nothing is dirty.
  bool WriteDirty(NetworkWriter& w) const;
  void ClearDirty();
  bool StageFull(NetworkReader& r);
  bool StageDelta(NetworkReader& r);
  void ApplyStaged(bool initial);
  void DiscardStaged();
  void MarkDirty();
  // A behaviour holds changes back (DeferSync): the server sends them within
  // `seconds`. ReleaseHeld makes them dirty (queued when not yet).
  void Hold(double seconds);
  void ReleaseHeld();
  // Forgets every network role (server stopped, client gone).
  void ResetServerSide();
  void ResetClientSide();

  // When the server first showed it: objects spawned inside another's
  // OnStartServer are shown before it, and a late client sees that order too.
  uint64_t shownSeq_ = 0;
  Network* network_ = nullptr;
  NetworkServer* server_ = nullptr;
  NetworkClient* client_ = nullptr;
  NetworkConnection* owner_ = nullptr;
  // Held changes wait in the server's list under this number.
  uint64_t heldSeq_ = 0;
  uint32_t netId_ = 0;
  uint32_t assetId_ = 0;
  bool isOwned_ = false;
  bool isLocalPlayer_ = false;
  bool dirtyQueued_ = false;
  // Host: the server despawned it for good; the host's client destroys it once
  // it has stopped showing it.
  bool destroyWhenHidden_ = false;
  // Awake ran, so OnDestroy will tell the server when it goes.
  bool awake_ = false;
  std::vector<NetworkBehaviour*> behaviours_;
};

}  // namespace platform::net
