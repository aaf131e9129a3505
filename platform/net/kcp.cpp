#include "platform/net/kcp.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::net::kcp {

namespace {

constexpr uint32_t kRtoMax = 60000;
constexpr uint32_t kRtoNoDelayMin = 30;
// A closed remote window is first probed this long after it is seen closed;
// each later wait is half as long again as the one before, up to the limit.
constexpr uint32_t kProbeInit = 5000;
constexpr uint32_t kProbeLimit = 120000;
// Slots each ring starts with.
constexpr size_t kFirstSlots = 16;
// The share of first copies lost is averaged over about this many
// acknowledged segments; the link counts as lossy from one in five lost
// until it falls under one in sixteen (1 << 16 is all of them).
constexpr uint32_t kLossAverage = 64;
constexpr uint32_t kLossyFrom = (1u << 16) / 5;
constexpr uint32_t kLossyUntil = (1u << 16) / 16;

// Serial numbers and times wrap; compare them as distances.
int32_t Diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Little-endian stores and loads of whole fields.
void Store16(uint8_t* p, uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 2);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}
void Store32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Writes a segment's header and data at `p` (OVERHEAD + data bytes).
void WriteSegment(uint8_t* p, const Segment& s) {
  Store32(p, s.conv);
  p[4] = s.cmd;
  p[5] = s.frg;
  Store16(p + 6, s.wnd);
  Store32(p + 8, s.ts);
  Store32(p + 12, s.sn);
  Store32(p + 16, s.una);
  Store32(p + 20, static_cast<uint32_t>(s.data.size()));
  if (!s.data.empty()) std::memcpy(p + OVERHEAD, s.data.data(), s.data.size());
}

}  // namespace

void EncodeSegment(const Segment& s, std::vector<uint8_t>& out) {
  const size_t at = out.size();
  out.resize(at + OVERHEAD + s.data.size());
  WriteSegment(out.data() + at, s);
}

size_t DecodeSegment(std::span<const uint8_t> bytes, Segment& out, size_t maxData) {
  if (bytes.size() < OVERHEAD) return 0;
  const uint8_t* p = bytes.data();
  const uint32_t len = Get32(p + 20);
  if (len > maxData || len > bytes.size() - OVERHEAD) return 0;
  const uint8_t cmd = p[4];
  if (cmd < CMD_PUSH || cmd > CMD_WINS) return 0;
  if (cmd != CMD_PUSH && len != 0) return 0;
  out.conv = Get32(p);
  out.cmd = cmd;
  out.frg = p[5];
  out.wnd = Get16(p + 6);
  out.ts = Get32(p + 8);
  out.sn = Get32(p + 12);
  out.una = Get32(p + 16);
  out.data.assign(p + OVERHEAD, p + OVERHEAD + len);
  return OVERHEAD + len;
}

Kcp::Kcp(uint32_t conv, Config config, Output output) : conv_(conv), config_(config), output_(std::move(output)) {
  config_.mtu = std::max<uint32_t>(config_.mtu, static_cast<uint32_t>(OVERHEAD) + 8);
  config_.sndWnd = std::max<uint16_t>(config_.sndWnd, 1);
  config_.rcvWnd = std::max<uint16_t>(config_.rcvWnd, 1);
  config_.interval = std::clamp<uint32_t>(config_.interval, 1, 5000);
  if (config_.noDelay) rxMinRto_ = kRtoNoDelayMin;
  fragmentLimit_ = config_.rcvWnd;
  flushBuffer_.resize(config_.mtu);
  snd_.resize(kFirstSlots);
  rcv_.resize(kFirstSlots);
  sndMask_ = rcvMask_ = kFirstSlots - 1;
}

void Kcp::SetReceiveWindow(uint16_t segments) { config_.rcvWnd = std::max<uint16_t>(segments, 1); }

// Both rings grow by doubling, as far as what they hold needs; each slot
// keeps its serial number's place modulo the new size.
void Kcp::GrowSend(uint32_t slots) {
  size_t size = snd_.size();
  while (size < slots) size *= 2;
  if (size == snd_.size()) return;
  std::vector<Outgoing> bigger(size);
  for (uint32_t sn = sndUna_; sn != sndEnd_; ++sn) bigger[sn & (size - 1)] = std::move(Out(sn));
  snd_ = std::move(bigger);
  sndMask_ = static_cast<uint32_t>(size - 1);
}

void Kcp::GrowReceive(uint32_t slots) {
  size_t size = rcv_.size();
  while (size < slots) size *= 2;
  if (size == rcv_.size()) return;
  std::vector<Incoming> bigger(size);
  for (uint32_t i = 0; i <= rcvMask_; ++i) {
    const uint32_t sn = rcvRead_ + i;
    if (In(sn).present) bigger[sn & (size - 1)] = std::move(In(sn));
  }
  rcv_ = std::move(bigger);
  rcvMask_ = static_cast<uint32_t>(size - 1);
}

// The wait after a time-out. In no-delay mode a loss is taken for a lossy
// link, not a jammed one: the copy sent at the first time-out waits one
// time-out, as the first copy did. A segment lost twice holds up everything
// behind it, so its next copy follows after half a time-out, without waiting
// to learn the last one's fate; from then on each wait grows by half, so a
// dead link is not flooded. Without no-delay each wait doubles.
uint32_t Kcp::NextWait(const Outgoing& p) const {
  uint32_t wait = p.rto;
  if (!config_.noDelay) {
    wait *= 2;
  } else if (p.xmit == 2) {
    wait = std::max(wait / 2, config_.interval);
  } else if (p.xmit > 2) {
    wait += wait / 2;
  }
  return std::min(wait, kRtoMax);
}

uint32_t Kcp::FastThreshold() const {
  if (config_.fastResend == 0) return UINT32_MAX;
  return lossy_ ? std::max<uint32_t>(config_.fastResend - 1, 1) : config_.fastResend;
}

bool Kcp::FastAllowed(const Outgoing& p) const { return config_.fastLimit == 0 || p.xmit <= config_.fastLimit; }

uint16_t Kcp::UnusedWindow() const {
  return ReadyToRead() < config_.rcvWnd ? static_cast<uint16_t>(config_.rcvWnd - ReadyToRead()) : 0;
}

bool Kcp::Send(std::span<const uint8_t> message) {
  if (message.empty() || message.size() > config_.maxMessageSize) return false;
  const size_t count = (message.size() + mss() - 1) / mss();
  // Every fragment of a message must fit the peer's receive window at once.
  if (count > 256 || count >= fragmentLimit_) return false;
  if (Queued() + count > static_cast<size_t>(config_.sndWnd) * 64) return false;
  GrowSend(sndEnd_ - sndUna_ + static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const size_t from = i * mss();
    const size_t size = std::min<size_t>(mss(), message.size() - from);
    Outgoing& p = Out(sndEnd_++);
    p.data.assign(message.begin() + static_cast<std::ptrdiff_t>(from),
                  message.begin() + static_cast<std::ptrdiff_t>(from + size));
    p.frg = static_cast<uint8_t>(count - i - 1);
    p.ts = p.firstTs = p.resendTs = p.rto = p.fastAck = p.xmit = p.lostAt = 0;
    p.lostWait = false;
    p.acked = false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> Kcp::TakeMessage() {
  // Whole only when the fragments down to 0 are all in order.
  const uint32_t need = static_cast<uint32_t>(In(rcvRead_).frg) + 1;
  if (ReadyToRead() < need) return std::nullopt;
  const bool recover = ReadyToRead() >= config_.rcvWnd;
  std::vector<uint8_t> message;
  if (need == 1) {
    // A message of one segment is that segment's bytes.
    Incoming& s = In(rcvRead_++);
    message = std::move(s.data);
    s.data.clear();
    s.present = false;
  } else {
    size_t total = 0;
    for (uint32_t i = 0; i < need; ++i) total += In(rcvRead_ + i).data.size();
    message.reserve(total);
    for (uint32_t i = 0; i < need; ++i) {
      Incoming& s = In(rcvRead_++);
      message.insert(message.end(), s.data.begin(), s.data.end());
      s.data.clear();
      s.present = false;
    }
  }
  TakeInOrder();
  // The window reopened: tell the peer without waiting for its probe.
  if (recover && ReadyToRead() < config_.rcvWnd) askTell_ = true;
  return message;
}

void Kcp::TakeInOrder() {
  // Nothing past the ring's size from rcvRead_ can have arrived.
  while (ReadyToRead() < config_.rcvWnd && ReadyToRead() <= rcvMask_ && In(rcvNxt_).present) ++rcvNxt_;
}

void Kcp::UpdateRtt(int32_t rtt) {
  // A peer's timestamp may be anything: keep the estimate in range.
  rtt = std::clamp<int32_t>(rtt, 0, static_cast<int32_t>(kRtoMax));
  if (rxSrtt_ == 0) {
    rxSrtt_ = rtt;
    rxRttval_ = rtt / 2;
  } else {
    const int32_t delta = std::abs(rtt - rxSrtt_);
    rxRttval_ = (3 * rxRttval_ + delta) / 4;
    rxSrtt_ = std::max(1, (7 * rxSrtt_ + rtt) / 8);
  }
  const uint32_t rto = static_cast<uint32_t>(rxSrtt_) + std::max<uint32_t>(config_.interval, 4u * static_cast<uint32_t>(rxRttval_));
  rxRto_ = std::clamp(rto, rxMinRto_, kRtoMax);
}

void Kcp::ShrinkBuf() {
  while (sndUna_ != sndNxt_ && Out(sndUna_).acked) ++sndUna_;
}

// The first acknowledgement of a segment tells which copy arrived (by the
// time it echoes): when not the first copy, the first was lost (or its
// acknowledgement was). Those samples give the share of first copies lost.
void Kcp::ParseAck(uint32_t sn, uint32_t ts) {
  if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
  Outgoing& p = Out(sn);
  if (p.acked) return;
  const int64_t lost = p.xmit > 1 && ts != p.firstTs ? int64_t{1} << 16 : 0;
  firstCopyLoss_ = static_cast<uint32_t>(firstCopyLoss_ + (lost - firstCopyLoss_) / int64_t{kLossAverage});
  if (firstCopyLoss_ >= kLossyFrom) lossy_ = true;
  if (firstCopyLoss_ < kLossyUntil) lossy_ = false;
  p.acked = true;
  --unacked_;
}

void Kcp::ParseUna(uint32_t una) {
  while (sndUna_ != sndNxt_ && Diff(una, sndUna_) > 0) {
    if (!Out(sndUna_).acked) --unacked_;
    ++sndUna_;
  }
}

// A segment counts as skipped when its copy left before the acknowledged
// one, in an earlier flush: copies of one flush are often reordered on the
// way (jitter), and one of them arriving first says nothing of the others.
void Kcp::ParseFastAck(uint32_t sn, uint32_t ts) {
  if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
  const uint32_t threshold = FastThreshold();
  for (uint32_t at = sndUna_; at != sn; ++at) {
    Outgoing& p = Out(at);
    if (p.acked || Diff(ts, p.ts) <= 0) continue;
    if (++p.fastAck >= threshold) fastDue_ = true;
  }
}

// A copy is overdue once a copy sent with it or after it was acknowledged
// and its own acknowledgement is later than that one's round trip and
// half the smoothed one (what reordering takes): then it is resent
// as a fast resend, at once or when that time comes. This finds the loss
// of a copy of the same flush (all of a window's first copies may leave
// in one) and of a copy already resent, with one copy in flight at a time,
// where skips by serial number would resend every open segment below the
// acknowledged one on every acknowledgement.
void Kcp::MarkOverdue() {
  const int32_t allowance = rxSrtt_ / 2;
  for (uint32_t at = sndUna_; at != sndNxt_; ++at) {
    Outgoing& p = Out(at);
    if (p.acked || p.xmit == 0 || Diff(newestAckedTs_, p.ts) < 0) continue;
    const uint32_t lostAt = p.ts + static_cast<uint32_t>(newestAckedRtt_ + allowance);
    if (p.lostWait && Diff(p.lostAt, lostAt) <= 0) continue;
    p.lostAt = lostAt;
    p.lostWait = true;
    if (Diff(current_, lostAt) >= 0) {
      fastDue_ = true;
    } else if (Diff(lostAt, dueBy_) < 0) {
      dueBy_ = lostAt;
    }
  }
}

// A PUSH segment's fragment count and data; a repeat or one outside the
// window is dropped before anything is copied.
void Kcp::ParseData(const uint8_t* p, uint32_t sn, uint32_t len) {
  if (Diff(sn, rcvNxt_ + config_.rcvWnd) >= 0 || Diff(sn, rcvNxt_) < 0) return;
  GrowReceive(sn - rcvRead_ + 1);
  Incoming& s = In(sn);
  if (s.present) return;  // a repeat
  s.data.assign(p + OVERHEAD, p + OVERHEAD + len);
  s.frg = p[5];
  s.present = true;
  TakeInOrder();
}

bool Kcp::Input(std::span<const uint8_t> datagram, uint32_t arrivedMs) {
  // The whole datagram is checked before any of it is taken: a malformed or
  // foreign one changes nothing.
  if (datagram.size() < OVERHEAD) return false;
  const uint8_t* const begin = datagram.data();
  const size_t size = datagram.size();
  for (size_t offset = 0; offset < size;) {
    if (size - offset < OVERHEAD) return false;
    const uint8_t* p = begin + offset;
    const uint8_t cmd = p[4];
    const uint32_t len = Get32(p + 20);
    if (Get32(p) != conv_ || cmd < CMD_PUSH || cmd > CMD_WINS) return false;
    if (len > size - offset - OVERHEAD || (cmd != CMD_PUSH && len != 0)) return false;
    if (cmd == CMD_PUSH && p[5] >= config_.rcvWnd) return false;
    offset += OVERHEAD + len;
  }
  const uint32_t prevUna = sndUna_;
  bool gotAck = false, gotRtt = false, newestAck = false;
  uint32_t maxAck = 0, latestTs = 0, rttTs = 0;
  for (size_t offset = 0; offset < size;) {
    const uint8_t* p = begin + offset;
    const uint8_t cmd = p[4];
    const uint32_t ts = Get32(p + 8);
    const uint32_t sn = Get32(p + 12);
    const uint32_t len = Get32(p + 20);
    offset += OVERHEAD + len;
    rmtWnd_ = Get16(p + 6);
    ParseUna(Get32(p + 16));
    ShrinkBuf();
    switch (cmd) {
      case CMD_ACK:
        // One round-trip sample a datagram, from its freshest echo: the
        // acknowledgements of one flush of the peer's share a delay, and
        // taking each of them as a sample would shrink the variation (and
        // with it the time-out) to nothing on every full datagram.
        if (Diff(arrivedMs, ts) >= 0 && (!gotRtt || Diff(ts, rttTs) > 0)) {
          rttTs = ts;
          gotRtt = true;
        }
        if (Diff(arrivedMs, ts) >= 0 && Diff(arrivedMs, ts) <= static_cast<int32_t>(kRtoMax) &&
            (!ackedSeen_ || Diff(ts, newestAckedTs_) > 0 ||
             Diff(arrivedMs, newestAckedTs_) > static_cast<int32_t>(kRtoMax))) {
          newestAckedTs_ = ts;
          newestAckedRtt_ = Diff(arrivedMs, ts);
          ackedSeen_ = true;
          newestAck = true;
        }
        ParseAck(sn, ts);
        ShrinkBuf();
        if (!gotAck || Diff(sn, maxAck) > 0) {
          maxAck = sn;
          latestTs = ts;
        }
        gotAck = true;
        break;
      case CMD_PUSH:
        if (Diff(sn, rcvNxt_ + config_.rcvWnd) < 0) {
          acks_.emplace_back(sn, ts);
          if (Diff(sn, rcvNxt_) >= 0) ParseData(p, sn, len);
        }
        break;
      case CMD_WASK:
        askTell_ = true;
        break;
      case CMD_WINS:
        break;
    }
  }
  if (gotRtt) UpdateRtt(Diff(arrivedMs, rttTs));
  if (gotAck) ParseFastAck(maxAck, latestTs);
  if (newestAck) MarkOverdue();
  // Congestion window: slow start, then additive growth.
  if (Diff(sndUna_, prevUna) > 0 && cwnd_ < rmtWnd_) {
    const uint32_t mss = this->mss();
    if (cwnd_ < ssthresh_) {
      ++cwnd_;
      incr_ += mss;
    } else {
      if (incr_ < mss) incr_ = mss;
      incr_ += (mss * mss) / incr_ + (mss / 16);
      if ((cwnd_ + 1) * mss <= incr_) cwnd_ = (incr_ + mss - 1) / std::max<uint32_t>(mss, 1);
    }
    if (cwnd_ > rmtWnd_) {
      cwnd_ = rmtWnd_;
      incr_ = rmtWnd_ * mss;
    }
  }
  return true;
}

void Kcp::Emit(uint8_t cmd, uint8_t frg, uint16_t wnd, uint32_t ts, uint32_t sn, const uint8_t* data, uint32_t len) {
  if (flushUsed_ + OVERHEAD + len > flushBuffer_.size() && flushUsed_ > 0) {
    output_(std::span<const uint8_t>(flushBuffer_.data(), flushUsed_));
    flushUsed_ = 0;
  }
  uint8_t* p = flushBuffer_.data() + flushUsed_;
  Store32(p, conv_);
  p[4] = cmd;
  p[5] = frg;
  Store16(p + 6, wnd);
  Store32(p + 8, ts);
  Store32(p + 12, sn);
  Store32(p + 16, rcvNxt_);
  Store32(p + 20, len);
  if (len > 0) std::memcpy(p + OVERHEAD, data, len);
  flushUsed_ += OVERHEAD + len;
}

void Kcp::EmitOutgoing(uint32_t sn, Outgoing& p, uint16_t wnd) {
  if (p.xmit == 0) p.firstTs = current_;
  ++p.xmit;
  p.lostWait = false;
  p.ts = current_;
  Emit(CMD_PUSH, p.frg, wnd, current_, sn, p.data.data(), static_cast<uint32_t>(p.data.size()));
}

void Kcp::FlushWork() {
  flushUsed_ = 0;
  const uint16_t wnd = UnusedWindow();
  for (const auto& [sn, ts] : acks_) Emit(CMD_ACK, 0, wnd, ts, sn, nullptr, 0);
  acks_.clear();

  // A closed remote window is probed, at growing intervals.
  if (rmtWnd_ == 0) {
    if (probeWait_ == 0) {
      probeWait_ = kProbeInit;
      tsProbe_ = current_ + probeWait_;
    } else if (Diff(current_, tsProbe_) >= 0) {
      probeWait_ = std::min(kProbeLimit, std::max(kProbeInit, probeWait_ + probeWait_ / 2));
      tsProbe_ = current_ + probeWait_;
      askSend_ = true;
    }
  } else {
    tsProbe_ = 0;
    probeWait_ = 0;
  }
  if (askSend_) Emit(CMD_WASK, 0, wnd, 0, 0, nullptr, 0);
  if (askTell_) Emit(CMD_WINS, 0, wnd, 0, 0, nullptr, 0);
  askSend_ = askTell_ = false;

  uint32_t window = std::min<uint32_t>(config_.sndWnd, rmtWnd_);
  if (!config_.noCongestionWindow) window = std::min(cwnd_, window);
  const uint32_t firstNew = sndNxt_;
  while (Diff(sndNxt_, sndUna_ + window) < 0 && Queued() > 0) {
    ++sndNxt_;
    ++unacked_;
  }

  const uint32_t resendAfter = FastThreshold();
  const uint32_t firstWait = config_.noDelay ? 0 : (rxRto_ >> 3);
  bool lost = false, fast = false;
  // What was sent before is looked at only when something of it can be due:
  // a fast resend, or the earliest resend time reached. New segments come
  // after it, in order.
  if (fastDue_ || Diff(current_, dueBy_) >= 0) {
    dueBy_ = current_ + kRtoMax;
    for (uint32_t sn = sndUna_; sn != firstNew; ++sn) {
      Outgoing& p = Out(sn);
      if (p.acked) continue;
      bool send = false;
      if (Diff(current_, p.resendTs) >= 0) {
        send = true;
        ++timeoutResends_;
        p.rto = NextWait(p);
        p.resendTs = current_ + p.rto;
        // Skips counted against the copy that was lost count no more.
        p.fastAck = 0;
        lost = true;
      } else if ((p.fastAck >= resendAfter || (p.lostWait && Diff(current_, p.lostAt) >= 0)) && FastAllowed(p)) {
        send = true;
        ++fastResends_;
        p.fastAck = 0;
        p.resendTs = current_ + p.rto;
        fast = true;
      }
      if (send) EmitOutgoing(sn, p, wnd);
      if (Diff(p.resendTs, dueBy_) < 0) dueBy_ = p.resendTs;
      if (p.lostWait && FastAllowed(p) && Diff(p.lostAt, dueBy_) < 0) dueBy_ = p.lostAt;
    }
  }
  fastDue_ = false;
  for (uint32_t sn = firstNew; sn != sndNxt_; ++sn) {
    Outgoing& p = Out(sn);
    p.rto = rxRto_;
    p.resendTs = current_ + p.rto + firstWait;
    if (Diff(p.resendTs, dueBy_) < 0) dueBy_ = p.resendTs;
    EmitOutgoing(sn, p, wnd);
  }
  if (flushUsed_ > 0) output_(std::span<const uint8_t>(flushBuffer_.data(), flushUsed_));

  if (!config_.noCongestionWindow) {
    const uint32_t inflight = sndNxt_ - sndUna_;
    if (fast) {
      ssthresh_ = std::max<uint32_t>(inflight / 2, 2);
      cwnd_ = ssthresh_ + config_.fastResend;
      incr_ = cwnd_ * mss();
    }
    if (lost) {
      ssthresh_ = std::max<uint32_t>(window / 2, 2);
      cwnd_ = 1;
      incr_ = mss();
    }
    if (cwnd_ < 1) {
      cwnd_ = 1;
      incr_ = mss();
    }
  }
}

std::optional<uint32_t> Kcp::Check(uint32_t nowMs) const {
  if (!updated_) return nowMs;
  // Update flushes once the clock reaches tsFlush_ (or jumps far from it).
  const int32_t slap = Diff(nowMs, tsFlush_);
  const uint32_t flushAt = slap >= 0 || slap < -10000 ? nowMs : tsFlush_;
  if (!acks_.empty() || askSend_ || askTell_ || Queued() > 0 || rmtWnd_ == 0) return flushAt;
  const uint32_t resendAfter = FastThreshold();
  std::optional<uint32_t> due;
  for (uint32_t sn = sndUna_; sn != sndNxt_; ++sn) {
    const Outgoing& p = Out(sn);
    if (p.acked) continue;
    if (p.fastAck >= resendAfter && FastAllowed(p)) return flushAt;
    uint32_t next = p.resendTs;
    if (p.lostWait && FastAllowed(p) && Diff(p.lostAt, next) < 0) next = p.lostAt;
    const uint32_t at = Diff(next, flushAt) > 0 ? next : flushAt;
    if (!due || Diff(at, *due) < 0) due = at;
  }
  return due;
}

void Kcp::Update(uint32_t nowMs) {
  current_ = nowMs;
  if (!updated_) {
    updated_ = true;
    tsFlush_ = current_;
  }
  int32_t slap = Diff(current_, tsFlush_);
  if (slap >= 10000 || slap < -10000) {
    tsFlush_ = current_;
    slap = 0;
  }
  if (slap >= 0) {
    tsFlush_ += config_.interval;
    if (Diff(current_, tsFlush_) >= 0) tsFlush_ = current_ + config_.interval;
    Flush();
  }
}

}  // namespace platform::net::kcp
