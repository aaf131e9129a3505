/*
 * Forwards transport calls to sub-transports and translates connection ids between the caller's
 * numbering and each sub-transport's own. Split translates inwards for calls on one connection,
 * and Poll translates outwards for events. Listen and Connect set server_, which decides how both
 * behave. The slot count is part of the numbering, so slots must be added before connections
 * exist.
 */
#include "platform/net/multiplex_transport.h"

#include <algorithm>

namespace platform::net {

void MultiplexTransport::AddSubTransport(std::unique_ptr<Transport> transport) {
  slots_.push_back(std::move(transport));
}

platform::Result<void> MultiplexTransport::Listen(std::string_view address) {
  server_ = true;
  for (auto& t : slots_) {
    if (!t) continue;
    auto r = t->Listen(address);
    if (!r.ok()) {
      // Shuts down the slots that already listen too, so a failed start does not stay half up.
      Shutdown();
      return r;
    }
  }
  return {};
}

platform::Result<void> MultiplexTransport::Connect(std::string_view address) {
  server_ = false;
  // With no active slot the index is one past the end, which slot() answers with null, just as for
  // an empty slot.
  Transport* t = slot(active_ < 0 ? slots_.size() : static_cast<size_t>(active_));
  if (!t) return platform::Fail("multiplex", "no client sub-transport chosen");
  return t->Connect(address);
}

bool MultiplexTransport::Split(int connectionId, size_t& slot, int& subId) const {
  if (!server_) {
    if (active_ < 0 || connectionId != CLIENT_CONNECTION_ID || !slots_[static_cast<size_t>(active_)]) return false;
    slot = static_cast<size_t>(active_);
    subId = CLIENT_CONNECTION_ID;
    return true;
  }
  if (connectionId < 1 || slots_.empty()) return false;
  // With three slots, id 6 gives slot 5 % 3 = 2 and sub id 5 / 3 + 1 = 2. Poll turns that back
  // into (2 - 1) * 3 + 2 + 1 = 6.
  const int n = static_cast<int>(slots_.size());
  slot = static_cast<size_t>((connectionId - 1) % n);
  subId = (connectionId - 1) / n + 1;
  return slots_[slot] != nullptr;
}

bool MultiplexTransport::Send(int connectionId, std::span<const uint8_t> message, Channel channel) {
  size_t s = 0;
  int sub = 0;
  return Split(connectionId, s, sub) && slots_[s]->Send(sub, message, channel);
}

void MultiplexTransport::Disconnect(int connectionId) {
  size_t s = 0;
  int sub = 0;
  if (Split(connectionId, s, sub)) slots_[s]->Disconnect(sub);
}

std::string MultiplexTransport::Address(int connectionId) const {
  size_t s = 0;
  int sub = 0;
  return Split(connectionId, s, sub) ? slots_[s]->Address(sub) : std::string();
}

void MultiplexTransport::Poll(std::vector<TransportEvent>& out) {
  const int n = static_cast<int>(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i] || (!server_ && static_cast<int>(i) != active_)) continue;
    // Sub-transports append to the shared vector, so only events from here on are slot i's;
    // renumbering earlier ones would change their ids twice.
    const size_t first = out.size();
    slots_[i]->Poll(out);
    if (!server_) continue;
    for (size_t e = first; e < out.size(); ++e)
      out[e].connectionId = (out[e].connectionId - 1) * n + static_cast<int>(i) + 1;
  }
}

size_t MultiplexTransport::MaxMessageSize(Channel channel) const {
  if (!server_ && active_ >= 0 && slots_[static_cast<size_t>(active_)])
    return slots_[static_cast<size_t>(active_)]->MaxMessageSize(channel);
  size_t most = SIZE_MAX;
  for (const auto& t : slots_)
    if (t) most = std::min(most, t->MaxMessageSize(channel));
  // SIZE_MAX still standing means no slot lowered it, as when all are empty.
  return most == SIZE_MAX ? 0 : most;
}

void MultiplexTransport::Shutdown() {
  for (auto& t : slots_)
    if (t) t->Shutdown();
}

void MultiplexTransport::Admit(int connectionId) {
  size_t s = 0;
  int sub = 0;
  if (Split(connectionId, s, sub)) slots_[s]->Admit(sub);
}

void MultiplexTransport::HoldSends(bool hold) {
  for (auto& t : slots_)
    if (t) t->HoldSends(hold);
}

}  // namespace platform::net
