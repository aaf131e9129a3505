// The network layer's own messages (internal to platform/net).
//
//   Ready      client -> server   (no fields)
//   AddPlayer  client -> server   (no fields)
//   Spawn      server -> client   varuint netId, uint32 assetId, byte flags, full state
//   Despawn    server -> client   varuint netId
//   State      server -> client   per changed object: varuint zigzag step from the
//                                 previous object's netId (the first from 0), its changes
//   Command    client -> server   varuint netId, byte component, uint16 call id, arguments
//   Rpc        server -> client   as Command
//   Ping       client -> server   double client clock
//   Pong       server -> client   double client clock (echoed), double server clock
//
// Full state: varuint behaviour count, then each behaviour's members in order.
// Changes: varuint mask of dirty behaviours (left out when the object has one
// behaviour), then for each its changed members (NetworkBehaviour::WriteDelta)
// and each changed member's changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/net/message.h"

namespace platform::net::protocol {

inline constexpr std::string_view READY = "net.Ready";
inline constexpr std::string_view ADD_PLAYER = "net.AddPlayer";
inline constexpr std::string_view SPAWN = "net.Spawn";
inline constexpr std::string_view DESPAWN = "net.Despawn";
inline constexpr std::string_view STATE = "net.State";
inline constexpr std::string_view COMMAND = "net.Command";
inline constexpr std::string_view RPC = "net.Rpc";
inline constexpr std::string_view PING = "net.Ping";
inline constexpr std::string_view PONG = "net.Pong";

inline constexpr uint8_t SPAWN_OWNED = 1;
inline constexpr uint8_t SPAWN_LOCAL_PLAYER = 2;
inline constexpr uint8_t SPAWN_FLAGS_MASK = SPAWN_OWNED | SPAWN_LOCAL_PLAYER;

// Most networked behaviours on one object (one mask bit each).
inline constexpr size_t MAX_BEHAVIOURS = 64;

}  // namespace platform::net::protocol
