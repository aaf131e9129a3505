// KCP, our own implementation of the protocol (segment layout, commands,
// windows and retransmission as the protocol's authors describe them), so a
// peer built on the protocol's reference implementation can talk to us.
//
// The core knows no sockets and no clock: the caller hands it datagrams
// (Input), the time in milliseconds (Update) and a pipe for the datagrams it
// sends (Output), so it runs as well over UDP as in memory on a stepped clock.
//
// Segment, little-endian, 24 bytes then `len` bytes of data:
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32
// cmd: PUSH 81 (data), ACK 82, WASK 83 (window probe), WINS 84 (window tell).
// frg counts down to 0 over the fragments of one message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::net::kcp {

inline constexpr uint8_t CMD_PUSH = 81;
inline constexpr uint8_t CMD_ACK = 82;
inline constexpr uint8_t CMD_WASK = 83;
inline constexpr uint8_t CMD_WINS = 84;
inline constexpr size_t OVERHEAD = 24;

struct Segment {
  uint32_t conv = 0;
  uint8_t cmd = 0;
  uint8_t frg = 0;
  uint16_t wnd = 0;
  uint32_t ts = 0;
  uint32_t sn = 0;
  uint32_t una = 0;
  std::vector<uint8_t> data;
  bool operator==(const Segment&) const = default;
};

// Appends the segment's bytes.
void EncodeSegment(const Segment& s, std::vector<uint8_t>& out);
// Reads the segment at the front of `bytes`: the bytes it took, or 0 when
// they are no whole segment, its command is unknown or its data is longer
// than `maxData` (checked before anything is allocated).
size_t DecodeSegment(std::span<const uint8_t> bytes, Segment& out, size_t maxData);

struct Config {
  // Largest datagram, header included.
  uint32_t mtu = 1200;
  // Windows, in segments: room for what goes on while a lost segment at the
  // head of the window waits for its next copy, so that a lossy link is not
  // held to the window a round trip.
  uint16_t sndWnd = 512;
  uint16_t rcvWnd = 512;
  // No-delay mode: a lower minimum time-out, no wait before the first
  // time-out and a gentler back-off (the second copy waits as long as the
  // first, the third half as long, later ones half as long again as the one
  // before); without it each wait doubles.
  bool noDelay = true;
  // Milliseconds between flushes.
  uint32_t interval = 10;
  // Skipped acknowledgements that resend a segment at once (0: never); one
  // fewer (at least one) while the link is found lossy.
  uint32_t fastResend = 2;
  // A segment sent more often than this is left to its time-out (0: no
  // bound).
  uint32_t fastLimit = 5;
  // Congestion control off: only the windows limit what is in flight.
  bool noCongestionWindow = true;
  // Longest message; its fragments must also fit the receive window.
  size_t maxMessageSize = 256 * 1024;
};

class Kcp {
 public:
  using Output = std::function<void(std::span<const uint8_t> datagram)>;

  Kcp(uint32_t conv, Config config, Output output);

  uint32_t conv() const { return conv_; }
  uint32_t mss() const { return config_.mtu - static_cast<uint32_t>(OVERHEAD); }

  // Queues one message; false when it is empty, longer than the limit or the
  // send queue is full.
  bool Send(std::span<const uint8_t> message);
  // The next whole message, in order; none while it has not fully arrived.
  std::optional<std::vector<uint8_t>> Receive() {
    if (rcvNxt_ == rcvRead_) return std::nullopt;
    return TakeMessage();
  }
  // Takes in one datagram. False when it is malformed (another conversation,
  // a truncated segment, an unknown command, too many fragments); then none
  // of it has been taken.
  bool Input(std::span<const uint8_t> datagram) { return Input(datagram, current_); }
  // The same, for a datagram that came at `arrivedMs` (on Update's clock,
  // no later than its last time) and was read only now: its round trips
  // are timed to its arrival, not to now.
  bool Input(std::span<const uint8_t> datagram, uint32_t arrivedMs);
  // Advances the clock (milliseconds, any origin, wrapping) and flushes when
  // the interval has passed.
  void Update(uint32_t nowMs);
  // Sends acknowledgements, probes, new data and resends now.
  void Flush() {
    if (HasWork()) FlushWork();
  }
  // When Update next has something to send at `nowMs` or later: the next
  // flush while acknowledgements, window news, queued data or a closed
  // remote window wait; else the earliest resend time of what is in flight
  // (never before the next flush). None while nothing waits: only Input or
  // Send can bring work then. An owner may sleep until this time instead of
  // calling Update every interval; what is sent, and when, stays the same.
  std::optional<uint32_t> Check(uint32_t nowMs) const;

  // Changes the receive window (segments, at least 1) that the next
  // segments advertise. Messages to send keep the limit of the configured
  // window.
  void SetReceiveWindow(uint16_t segments);

  // Whether the peer is owed an answer (acknowledgements, a window tell)
  // that waits for the next flush.
  bool OwesPeer() const { return !acks_.empty() || askTell_; }

  // Segments waiting to be sent or acknowledged.
  size_t WaitSnd() const { return unacked_ + Queued(); }
  uint32_t rto() const { return rxRto_; }
  uint16_t remoteWindow() const { return rmtWnd_; }
  // Segments sent and not yet acknowledged.
  uint32_t inFlight() const { return sndNxt_ - sndUna_; }
  // Resends so far (time-outs and fast).
  uint64_t timeoutResends() const { return timeoutResends_; }
  uint64_t fastResends() const { return fastResends_; }
  // Whether the link is taken for a lossy one (see ParseAck).
  bool lossy() const { return lossy_; }

 private:
  // A segment of ours, from the moment Send queues it until the peer
  // acknowledges it. Its buffer stays with its slot, so the next segment
  // there reuses it.
  struct Outgoing {
    std::vector<uint8_t> data;
    uint32_t ts = 0;
    // When its first copy left: an acknowledgement that echoes another
    // time was for a later copy.
    uint32_t firstTs = 0;
    uint32_t resendTs = 0;
    uint32_t rto = 0;
    // Skips counted against it.
    uint32_t fastAck = 0;
    uint32_t xmit = 0;
    // When this copy counts as lost: a copy sent no earlier was
    // acknowledged, and this one's acknowledgement is later than that one's
    // round trip and the reordering allowance.
    uint32_t lostAt = 0;
    bool lostWait = false;
    uint8_t frg = 0;
    bool acked = false;
  };
  // A segment of the peer's, received and not yet read.
  struct Incoming {
    std::vector<uint8_t> data;
    uint8_t frg = 0;
    bool present = false;
  };
  // Slots are indexed by serial number modulo their power-of-two count.
  Outgoing& Out(uint32_t sn) { return snd_[sn & sndMask_]; }
  const Outgoing& Out(uint32_t sn) const { return snd_[sn & sndMask_]; }
  Incoming& In(uint32_t sn) { return rcv_[sn & rcvMask_]; }
  // Room for `slots` serial numbers from sndUna_ (sends) or rcvRead_.
  void GrowSend(uint32_t slots);
  void GrowReceive(uint32_t slots);
  uint32_t Queued() const { return sndEnd_ - sndNxt_; }
  uint32_t ReadyToRead() const { return rcvNxt_ - rcvRead_; }
  uint16_t UnusedWindow() const;
  std::optional<std::vector<uint8_t>> TakeMessage();
  // Whether a flush has anything to send; when not, it only forgets the
  // probe of a window that is open.
  bool HasWork() {
    if (!updated_) return false;
    if (acks_.empty() && !askSend_ && !askTell_ && Queued() == 0 && rmtWnd_ != 0 &&
        (unacked_ == 0 || (!fastDue_ && static_cast<int32_t>(current_ - dueBy_) < 0))) {
      tsProbe_ = 0;
      probeWait_ = 0;
      return false;
    }
    return true;
  }
  void FlushWork();
  bool FastAllowed(const Outgoing& p) const;
  // Skips that resend a segment at once.
  uint32_t FastThreshold() const;
  // The wait before the next copy of `p`, after one of its time-outs.
  uint32_t NextWait(const Outgoing& p) const;
  void UpdateRtt(int32_t rtt);
  // Moves sndUna_ past what is acknowledged.
  void ShrinkBuf();
  void ParseAck(uint32_t sn, uint32_t ts);
  void ParseUna(uint32_t una);
  void ParseFastAck(uint32_t sn, uint32_t ts);
  // Marks the copies that are overdue by the newest acknowledged one.
  void MarkOverdue();
  void ParseData(const uint8_t* segment, uint32_t sn, uint32_t len);
  // Moves in-order segments from the out-of-order part to the readable one,
  // while the window has room.
  void TakeInOrder();
  // Appends one segment to the datagram being filled; a full one goes first.
  void Emit(uint8_t cmd, uint8_t frg, uint16_t wnd, uint32_t ts, uint32_t sn, const uint8_t* data, uint32_t len);
  // Sends one of ours (first time or again) in the flush at hand.
  void EmitOutgoing(uint32_t sn, Outgoing& p, uint16_t wnd);

  uint32_t conv_;
  Config config_;
  // The configured receive window: a message's fragments must fit it.
  uint16_t fragmentLimit_ = 0;
  Output output_;
  // Ours: [sndUna_, sndNxt_) sent (some acknowledged out of order),
  // [sndNxt_, sndEnd_) queued; unacked_ counts the first part's open ones.
  uint32_t sndUna_ = 0, sndNxt_ = 0, sndEnd_ = 0, unacked_ = 0;
  // The peer's: [rcvRead_, rcvNxt_) whole and in order, waiting for Receive;
  // from rcvNxt_ on, what arrived out of order.
  uint32_t rcvRead_ = 0, rcvNxt_ = 0;
  uint32_t ssthresh_ = 2, cwnd_ = 1, incr_ = 0;
  int32_t rxSrtt_ = 0, rxRttval_ = 0;
  uint32_t rxRto_ = 200, rxMinRto_ = 100;
  // The protocol's default until the peer's first segment tells its own.
  uint16_t rmtWnd_ = 128;
  uint32_t current_ = 0, tsFlush_ = 0;
  bool updated_ = false;
  uint32_t tsProbe_ = 0, probeWait_ = 0;
  bool askSend_ = false, askTell_ = false;
  // One datagram's worth, kept between flushes, and how much of it is used.
  std::vector<uint8_t> flushBuffer_;
  size_t flushUsed_ = 0;
  // The earliest resend time of what is in flight (or later), and whether
  // an acknowledgement has made a fast resend due since the last flush.
  uint32_t dueBy_ = 0;
  bool fastDue_ = false;
  std::vector<Outgoing> snd_;
  std::vector<Incoming> rcv_;
  uint32_t sndMask_ = 0, rcvMask_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> acks_;  // sn, ts
  uint64_t timeoutResends_ = 0, fastResends_ = 0;
  // The share of first copies lost, as a moving average over acknowledged
  // segments (1 << 16 is all), and whether it says the link is lossy.
  uint32_t firstCopyLoss_ = 0;
  // The latest send time an acknowledgement echoed, and its round trip.
  uint32_t newestAckedTs_ = 0;
  int32_t newestAckedRtt_ = 0;
  bool ackedSeen_ = false;
  bool lossy_ = false;
};

}  // namespace platform::net::kcp
