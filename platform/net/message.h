// Network messages: each kind has a stable 16-bit id derived from its name,
// and travels as one transport message: the id (WriteMessageId), then its
// fields.
// A message kind is a record with a name:
//
//   struct JoinRequest {
//     static constexpr std::string_view MESSAGE_NAME = "match.JoinRequest";
//     std::string playerId;
//     void Serialize(NetworkWriter& w) const { w.WriteString(playerId); }
//     void Deserialize(NetworkReader& r) { playerId = r.ReadString(); }
//   };
//
// MessageHandlers routes incoming messages to handlers by id. A message whose
// id is unknown, whose read fails or leaves bytes over, or whose handler
// throws, is not handled, and the caller (the server or client) drops and
// logs it.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/network_writer.h"

namespace platform::net {

class NetworkConnection;

using MessageId = uint16_t;

// FNV-1a over the name, folded to 16 bits. Stable across builds and platforms.
constexpr MessageId MessageIdOf(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<MessageId>((h >> 16) ^ (h & 0xFFFFu));
}

template <class M>
concept NetworkMessage = NetRecord<M> && requires {
  { M::MESSAGE_NAME } -> std::convertible_to<std::string_view>;
};

template <NetworkMessage M>
constexpr MessageId MessageIdFor() {
  return MessageIdOf(M::MESSAGE_NAME);
}

// A message's id on the wire. The network layer's frequent messages (states,
// remote calls, spawns, despawns, pings and their answers) take one byte,
// 0 to SHORT_MESSAGE_IDS - 1. A state message whose first entry's head is
// one byte (most frames') leaves its id out: its first byte is that head
// plus SHORT_MESSAGE_IDS, up to LAST_INLINE_STATE (protocol::INLINE_STATE;
// its reader reads the message from that byte on). Any other id takes its
// two bytes, low first, unless its low byte is one of those or
// LONG_MESSAGE_ID, when that byte goes first and the id's two bytes follow.
inline constexpr uint8_t SHORT_MESSAGE_IDS = 9;
inline constexpr uint8_t LAST_INLINE_STATE = SHORT_MESSAGE_IDS + 0x7F;
inline constexpr uint8_t LONG_MESSAGE_ID = 0xFF;
void WriteMessageId(NetworkWriter& w, MessageId id);
// Fails the reader on a short id no message has, or bytes that end too soon.
MessageId ReadMessageId(NetworkReader& r);

// Writes the whole message (id and fields) into `w`.
template <NetworkMessage M>
void WriteMessage(NetworkWriter& w, const M& message) {
  WriteMessageId(w, MessageIdFor<M>());
  message.Serialize(w);
}

class MessageHandlers {
 public:
  // Reads the payload and acts on it; returns false, without acting, when the
  // payload is malformed.
  using Handler = std::function<bool(NetworkConnection& from, NetworkReader& payload)>;

  enum class Outcome { Handled, UnknownMessage, Malformed };

  // False (logged) when the name's id is already taken by another name;
  // registering a name again replaces its handler.
  bool Register(std::string_view name, Handler handler);
  void Unregister(std::string_view name);
  bool Has(MessageId id) const { return handlers_.count(id) != 0; }

  template <NetworkMessage M, class F>
  bool Register(F&& handler) {
    return Register(M::MESSAGE_NAME, [fn = std::forward<F>(handler)](NetworkConnection& from, NetworkReader& r) {
      M message{};
      message.Deserialize(r);
      if (!r.ok() || !r.AtEnd()) return false;
      fn(from, message);
      return true;
    });
  }

  // Routes one message. `name` receives the message name when known and
  // `reason` why it was not handled.
  Outcome Dispatch(NetworkConnection& from, std::span<const uint8_t> message, std::string& name,
                   std::string& reason) const;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Handler> handler;
  };
  std::map<MessageId, Entry> handlers_;
};

}  // namespace platform::net
