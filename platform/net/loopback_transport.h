// In-process transport for tests and host-less simulations: a LoopbackHub
// joins endpoints; a server endpoint listens under a name, client endpoints
// connect to that name. Messages can be held back a number of the receiver's
// polls (frames), and unreliable ones dropped with a seeded chance, so tests
// see lag and loss on the stepped clock. Each endpoint counts what it sent.
//
// Single-threaded: the hub and its endpoints are used from one thread (the
// test's), which steps every Runtime in turn. The hub must outlive nothing:
// endpoints keep its state alive.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/net/network_writer.h"
#include "platform/net/transport.h"

namespace platform::net {

struct LoopbackOptions {
  // Extra polls of the receiver before a message or event arrives; 0 means
  // the receiver's next poll.
  int delayFrames = 0;
  // Chance in [0, 1] that an unreliable message is lost.
  double unreliableLoss = 0.0;
  uint32_t seed = 1;
  // Longest message an endpoint accepts for sending. Larger than the network
  // layer's own limit so tests can hand it oversized frames.
  size_t maxMessageSize = 4 * MAX_MESSAGE_SIZE;
};

// What one endpoint has sent (lost messages included).
struct LoopbackStats {
  int64_t messages[2] = {0, 0};  // by Channel
  int64_t bytes[2] = {0, 0};
  int64_t lost = 0;
  int64_t totalMessages() const { return messages[0] + messages[1]; }
  int64_t totalBytes() const { return bytes[0] + bytes[1]; }
};

class LoopbackTransport;

class LoopbackHub {
 public:
  explicit LoopbackHub(LoopbackOptions options = {});
  ~LoopbackHub();

  // A new endpoint; use it as a server (Listen) or a client (Connect). Its
  // addresses read "loopback:<name>" (a generated name when empty).
  std::unique_ptr<LoopbackTransport> CreateEndpoint(std::string name = "");

  // Changes delay and loss for messages sent from now on.
  void SetDelayFrames(int frames);
  void SetUnreliableLoss(double chance);
  // Sum over every endpoint created by this hub.
  LoopbackStats TotalStats() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class LoopbackTransport : public Transport {
 public:
  ~LoopbackTransport() override;

  platform::Result<void> Listen(std::string_view address) override;
  platform::Result<void> Connect(std::string_view address) override;
  bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) override;
  void Disconnect(int connectionId) override;
  void Poll(std::vector<TransportEvent>& out) override;
  std::string Address(int connectionId) const override;
  size_t MaxMessageSize(Channel channel) const override;
  void Shutdown() override;

  const std::string& name() const { return name_; }
  const LoopbackStats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }
  // Open connections (server: accepted clients; client: 0 or 1).
  size_t connectionCount() const { return peers_.size(); }

 private:
  friend class LoopbackHub;
  struct Peer {
    LoopbackTransport* endpoint = nullptr;
    int remoteId = 0;  // our id as the peer knows it
  };
  struct Pending {
    int64_t dueAtPoll = 0;
    TransportEvent event;
  };

  LoopbackTransport(std::shared_ptr<LoopbackHub::State> hub, std::string name);
  void Deliver(TransportEvent event, bool delayed);
  int Accept(LoopbackTransport* client, int clientSideId);
  void PeerClosed(int localId);
  void CloseAll(bool notifySelf);

  std::shared_ptr<LoopbackHub::State> hub_;
  std::string name_;
  std::string listening_;  // address when listening
  std::map<int, Peer> peers_;
  int nextId_ = 1;
  int64_t polls_ = 0;
  int64_t lastDelayedDue_ = 0;
  std::deque<Pending> inbox_;
  LoopbackStats stats_;
};

}  // namespace platform::net
