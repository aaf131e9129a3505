// The network layer's own messages (internal to platform/net).
//
//   Ready      client -> server   (no fields)
//   AddPlayer  client -> server   (no fields)
//   Spawn      server -> client   varuint netId, uint32 assetId, byte flags, full state
//   Despawn    server -> client   varuint netId
//   State      server -> client   per changed object: varuint head (the zigzag step
//                                 from the previous object's netId, the first from the
//                                 first of the state message before, above
//                                 STATE_LENGTH_BITS of the changes' length), the rest
//                                 of a long length (varuint), its changes
//   FirstState server -> client   as State, its first step from 0: the first state
//                                 message since a client became ready
//   InlineState server -> client  as State with no id: its first entry's head is
//                                 one byte, sent as that plus SHORT_MESSAGE_IDS
//   Command    client -> server   varuint netId, varuint call (PackRemoteCall), arguments
//   Rpc        server -> client   as Command
//   Ping       client -> server   double client clock
//   Pong       server -> client   double client clock (echoed), double server clock
//
// Full state: varuint behaviour count, then each behaviour's members in order.
// Changes: for each dirty behaviour its changed members (NetworkBehaviour::
// WriteDelta) and each changed member's changes; the mask of dirty behaviours
// is left out when the object has one behaviour, sits in the low bits (one a
// behaviour) of the first dirty behaviour's first value when it has up to
// FOLDED_BEHAVIOURS, and goes first as a varuint when it has more.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/net/message.h"

namespace platform::net::protocol {

inline constexpr std::string_view READY = "net.Ready";
inline constexpr std::string_view ADD_PLAYER = "net.AddPlayer";
inline constexpr std::string_view SPAWN = "net.Spawn";
inline constexpr std::string_view DESPAWN = "net.Despawn";
inline constexpr std::string_view STATE = "net.State";
inline constexpr std::string_view FIRST_STATE = "net.FirstState";
inline constexpr std::string_view INLINE_STATE = "net.InlineState";
inline constexpr std::string_view COMMAND = "net.Command";
inline constexpr std::string_view RPC = "net.Rpc";
inline constexpr std::string_view PING = "net.Ping";
inline constexpr std::string_view PONG = "net.Pong";

inline constexpr uint8_t SPAWN_OWNED = 1;
inline constexpr uint8_t SPAWN_LOCAL_PLAYER = 2;
inline constexpr uint8_t SPAWN_FLAGS_MASK = SPAWN_OWNED | SPAWN_LOCAL_PLAYER;

// A state entry's head keeps its changes' length in its low bits; the
// largest value there says the length goes on in a varuint after the head.
inline constexpr int STATE_LENGTH_BITS = 4;
inline constexpr uint64_t STATE_LONG_ENTRY = (uint64_t{1} << STATE_LENGTH_BITS) - 1;

// Most networked behaviours on one object (one mask bit each).
inline constexpr size_t MAX_BEHAVIOURS = 64;
// Most behaviours whose mask folds into the first behaviour's first value.
inline constexpr size_t FOLDED_BEHAVIOURS = 8;

// A remote call's head names its behaviour and call in one varuint: the
// call's slot (the order its behaviour registered its calls in, the same on
// every side) above the behaviour's position, which takes as few bits as the
// object's count of behaviours needs (none for one). Under 128 it is a byte.
constexpr int RemoteCallComponentBits(size_t behaviours) {
  return behaviours <= 1 ? 0 : static_cast<int>(std::bit_width(behaviours - 1));
}
constexpr uint64_t PackRemoteCall(size_t slot, size_t component, size_t behaviours) {
  return static_cast<uint64_t>(slot) << RemoteCallComponentBits(behaviours) | component;
}
struct RemoteCallHead {
  size_t slot = 0;
  size_t component = 0;
};
constexpr RemoteCallHead UnpackRemoteCall(uint64_t packed, size_t behaviours) {
  const int bits = RemoteCallComponentBits(behaviours);
  return {static_cast<size_t>(packed >> bits), static_cast<size_t>(packed & ((uint64_t{1} << bits) - 1))};
}

}  // namespace platform::net::protocol
