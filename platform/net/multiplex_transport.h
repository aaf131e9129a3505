// A transport over an ordered array of sub-transports. As a server it
// listens on every one of them and numbers the connections of all of them in
// one space (sub-transport i's connection k is (k - 1) * n + i + 1 for n
// slots); as a client it connects through one chosen sub-transport. A slot
// may be empty. Client and server must use the same order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/transport.h"

namespace platform::net {

class MultiplexTransport : public Transport {
 public:
  // Appends a slot (null: an empty slot).
  void AddSubTransport(std::unique_ptr<Transport> transport);
  size_t slotCount() const { return slots_.size(); }
  Transport* slot(size_t i) const { return i < slots_.size() ? slots_[i].get() : nullptr; }
  // The client's sub-transport; -1 while none is chosen.
  int activeClientSlot() const { return active_; }
  void SetActiveClientSlot(int slot) { active_ = slot; }

  // Listens on every sub-transport at the address (each with its own port
  // when the address names none); fails when one of them fails.
  platform::Result<void> Listen(std::string_view address) override;
  // Connects the active client slot; fails when none is chosen.
  platform::Result<void> Connect(std::string_view address) override;
  bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) override;
  void Disconnect(int connectionId) override;
  void Poll(std::vector<TransportEvent>& out) override;
  std::string Address(int connectionId) const override;
  // The smallest limit among the sub-transports (a client: its own).
  size_t MaxMessageSize(Channel channel) const override;
  void Shutdown() override;
  void HoldSends(bool hold) override;
  void Admit(int connectionId) override;

 private:
  // Sub-transport and its own id of a connection id; false when unknown.
  bool Split(int connectionId, size_t& slot, int& subId) const;

  std::vector<std::unique_ptr<Transport>> slots_;
  bool server_ = false;
  int active_ = -1;
};

}  // namespace platform::net
