// Lookups over a role's spawned objects by network id, shared by the server
// and the client. Internal to the network layer.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/net/network_identity.h"

namespace platform::net::detail {

using SpawnedObjects = std::map<uint32_t, engine::Ref<NetworkIdentity>>;

// The live object with that id; null when there is none or it was destroyed.
inline NetworkIdentity* FindLive(const SpawnedObjects& spawned, uint32_t netId) {
  auto it = spawned.find(netId);
  return it == spawned.end() ? nullptr : it->second.get();
}

// The live objects in id order.
inline std::vector<NetworkIdentity*> LiveObjects(const SpawnedObjects& spawned) {
  std::vector<NetworkIdentity*> out;
  for (const auto& [netId, ref] : spawned)
    if (NetworkIdentity* identity = ref.get()) out.push_back(identity);
  return out;
}

}  // namespace platform::net::detail
