/*
 * Converts message ids to and from their wire form and routes a received message to its handler.
 * WriteMessageId and ReadMessageId must mirror each other, because the first byte alone tells the
 * reader which form it has. Dispatch reads the id, finds the handler and turns failed reads,
 * refusals and standard exceptions into an Outcome with a reason.
 */
#include "platform/net/message.h"

#include <array>
#include <exception>

#include "platform/base/log.h"
#include "platform/net/protocol.h"

namespace platform::net {

namespace {
// The one-byte ids, by their byte. Fixed: a phone and its server must agree.
constexpr std::array<MessageId, 8> kShortIds = {
    MessageIdOf(protocol::STATE),   MessageIdOf(protocol::RPC),     MessageIdOf(protocol::SPAWN),
    MessageIdOf(protocol::DESPAWN), MessageIdOf(protocol::PONG),    MessageIdOf(protocol::COMMAND),
    MessageIdOf(protocol::PING),    MessageIdOf(protocol::FIRST_STATE),
};
// Strictly less, so at least one byte below SHORT_MESSAGE_IDS belongs to no message; ReadMessageId
// refuses such a byte.
static_assert(kShortIds.size() < SHORT_MESSAGE_IDS);
}  // namespace

void WriteMessageId(NetworkWriter& w, MessageId id) {
  for (size_t i = 0; i < kShortIds.size(); ++i)
    if (kShortIds[i] == id) {
      w.WriteByte(static_cast<uint8_t>(i));
      return;
    }
  // A low byte up to 136 (LAST_INLINE_STATE) or equal to 255 would be taken for another form. Id
  // 0x1205 therefore goes out as FF 05 12, while 0x12C8 goes out as C8 12.
  const uint8_t low = static_cast<uint8_t>(id);
  if (low <= LAST_INLINE_STATE || low == LONG_MESSAGE_ID) w.WriteByte(LONG_MESSAGE_ID);
  w.WriteUInt16(id);
}

MessageId ReadMessageId(NetworkReader& r) {
  const uint8_t first = r.ReadByte();
  // Callers must test r.ok() and not the result, since 0 is not set apart from the ids a name can
  // hash to.
  if (!r.ok()) return 0;
  if (first < SHORT_MESSAGE_IDS) {
    if (first >= kShortIds.size()) {
      r.Fail("unknown short message id");
      return 0;
    }
    return kShortIds[first];
  }
  if (first <= LAST_INLINE_STATE) return MessageIdOf(protocol::INLINE_STATE);
  if (first == LONG_MESSAGE_ID) return r.ReadUInt16();
  const uint8_t high = r.ReadByte();
  return static_cast<MessageId>(first | high << 8);
}

bool MessageHandlers::Register(std::string_view name, Handler handler) {
  MessageId id = MessageIdOf(name);
  auto it = handlers_.find(id);
  // Two names can fold to the same 16 bits; the one registered first keeps the id.
  if (it != handlers_.end() && it->second.name != name) {
    platform::log::Error("network message '{}' has the same id {} as '{}'; not registered", name, id,
                         it->second.name);
    return false;
  }
  handlers_[id] = Entry{std::string(name), std::make_shared<Handler>(std::move(handler))};
  return true;
}

void MessageHandlers::Unregister(std::string_view name) {
  auto it = handlers_.find(MessageIdOf(name));
  // The name is compared too, so that a name sharing the id cannot remove another's handler.
  if (it != handlers_.end() && it->second.name == name) handlers_.erase(it);
}

MessageHandlers::Outcome MessageHandlers::Dispatch(NetworkConnection& from, std::span<const uint8_t> message,
                                                   std::string& name, std::string& reason) const {
  NetworkReader r(message);
  MessageId id = ReadMessageId(r);
  if (!r.ok()) {
    reason = r.error() == "unknown short message id" ? r.error() : "shorter than a message id";
    return Outcome::Malformed;
  }
  // An inline state's first byte is its first entry's head: its reader
  // starts there.
  if (id == MessageIdOf(protocol::INLINE_STATE)) r = NetworkReader(message);
  auto it = handlers_.find(id);
  if (it == handlers_.end()) {
    name = fmt::format("#{}", id);
    reason = "unknown message id";
    return Outcome::UnknownMessage;
  }
  name = it->second.name;
  // Held by a copy so a handler may unregister itself.
  std::shared_ptr<Handler> handler = it->second.handler;
  bool handled = false;
  try {
    handled = (*handler)(from, r);
  } catch (const std::exception& e) {
    // A handler that throws on odd input must not take the server down.
    reason = std::string("handler failed: ") + e.what();
    return Outcome::Malformed;
  }
  // A handler may return true although one of its reads failed, so the reader's state counts as
  // well.
  if (!handled || !r.ok()) {
    reason = r.ok() ? "malformed fields" : r.error();
    return Outcome::Malformed;
  }
  return Outcome::Handled;
}

}  // namespace platform::net
