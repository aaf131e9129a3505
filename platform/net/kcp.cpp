#include "platform/net/kcp.h"

#include <algorithm>
#include <cstring>

namespace platform::net::kcp {

namespace {

constexpr uint32_t kRtoMax = 60000;
constexpr uint32_t kRtoNoDelayMin = 30;
constexpr uint32_t kProbeInit = 7000;
constexpr uint32_t kProbeLimit = 120000;

// Serial numbers and times wrap; compare them as distances.
int32_t Diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Little-endian stores and loads of whole fields.
void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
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
}

void Kcp::SetReceiveWindow(uint16_t segments) { config_.rcvWnd = std::max<uint16_t>(segments, 1); }

// Acknowledged segments' buffers serve the next segments, sent or received,
// instead of a new allocation each.
std::vector<uint8_t> Kcp::Spare() {
  if (spares_.empty()) return {};
  std::vector<uint8_t> v = std::move(spares_.back());
  spares_.pop_back();
  return v;
}

void Kcp::Recycle(std::vector<uint8_t>& data) {
  constexpr size_t kSpares = 64;
  if (spares_.size() >= kSpares || data.capacity() == 0) return;
  data.clear();
  spares_.push_back(std::move(data));
}

bool Kcp::FastAllowed(const Pending& p) const { return config_.fastLimit == 0 || p.xmit <= config_.fastLimit; }

uint16_t Kcp::UnusedWindow() const {
  return rcvQueue_.size() < config_.rcvWnd ? static_cast<uint16_t>(config_.rcvWnd - rcvQueue_.size()) : 0;
}

bool Kcp::Send(std::span<const uint8_t> message) {
  if (message.empty() || message.size() > config_.maxMessageSize) return false;
  const size_t count = (message.size() + mss() - 1) / mss();
  // Every fragment of a message must fit the peer's receive window at once.
  if (count > 256 || count >= fragmentLimit_) return false;
  if (sndQueue_.size() + count > static_cast<size_t>(config_.sndWnd) * 64) return false;
  for (size_t i = 0; i < count; ++i) {
    Segment s;
    const size_t from = i * mss();
    const size_t size = std::min<size_t>(mss(), message.size() - from);
    s.data = Spare();
    s.data.assign(message.begin() + static_cast<std::ptrdiff_t>(from),
                  message.begin() + static_cast<std::ptrdiff_t>(from + size));
    s.frg = static_cast<uint8_t>(count - i - 1);
    sndQueue_.push_back(std::move(s));
  }
  return true;
}

std::optional<std::vector<uint8_t>> Kcp::Receive() {
  if (rcvQueue_.empty()) return std::nullopt;
  // Whole only when the fragments down to 0 are all queued.
  const size_t need = static_cast<size_t>(rcvQueue_.front().frg) + 1;
  if (rcvQueue_.size() < need) return std::nullopt;
  const bool recover = rcvQueue_.size() >= config_.rcvWnd;
  std::vector<uint8_t> message;
  if (need == 1) {
    // A message of one segment is that segment's bytes.
    message = std::move(rcvQueue_.front().data);
    rcvQueue_.pop_front();
  } else {
    size_t total = 0;
    for (size_t i = 0; i < need; ++i) total += rcvQueue_[i].data.size();
    message.reserve(total);
    for (size_t i = 0; i < need; ++i) {
      const Segment& s = rcvQueue_.front();
      message.insert(message.end(), s.data.begin(), s.data.end());
      rcvQueue_.pop_front();
    }
  }
  while (!rcvBuf_.empty() && rcvBuf_.front().sn == rcvNxt_ && rcvQueue_.size() < config_.rcvWnd) {
    rcvQueue_.push_back(std::move(rcvBuf_.front()));
    rcvBuf_.pop_front();
    ++rcvNxt_;
  }
  // The window reopened: tell the peer without waiting for its probe.
  if (recover && rcvQueue_.size() < config_.rcvWnd) askTell_ = true;
  return message;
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

void Kcp::ShrinkBuf() { sndUna_ = sndBuf_.empty() ? sndNxt_ : sndBuf_.front().seg.sn; }

void Kcp::ParseAck(uint32_t sn) {
  if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
  for (auto it = sndBuf_.begin(); it != sndBuf_.end(); ++it) {
    if (it->seg.sn == sn) {
      Recycle(it->seg.data);
      sndBuf_.erase(it);
      return;
    }
    if (Diff(sn, it->seg.sn) < 0) return;
  }
}

void Kcp::ParseUna(uint32_t una) {
  while (!sndBuf_.empty() && Diff(una, sndBuf_.front().seg.sn) > 0) {
    Recycle(sndBuf_.front().seg.data);
    sndBuf_.pop_front();
  }
}

// A segment counts as skipped only when it left before the acknowledged one
// (by send time): one resent after it was not overtaken.
void Kcp::ParseFastAck(uint32_t sn, uint32_t ts) {
  if (Diff(sn, sndUna_) < 0 || Diff(sn, sndNxt_) >= 0) return;
  for (auto& p : sndBuf_) {
    if (Diff(sn, p.seg.sn) <= 0) break;
    if (Diff(ts, p.seg.ts) >= 0 && ++p.fastAck >= config_.fastResend && config_.fastResend > 0) fastDue_ = true;
  }
}

// A PUSH segment's header fields and data, taken in order; a repeat or one
// outside the window is dropped before anything is allocated for it.
void Kcp::ParseData(const uint8_t* p, uint32_t sn, uint32_t len) {
  if (Diff(sn, rcvNxt_ + config_.rcvWnd) >= 0 || Diff(sn, rcvNxt_) < 0) return;
  auto fill = [&](Segment& s) {
    s.conv = conv_;
    s.cmd = CMD_PUSH;
    s.frg = p[5];
    s.wnd = Get16(p + 6);
    s.ts = Get32(p + 8);
    s.sn = sn;
    s.una = Get32(p + 16);
    s.data = Spare();
    s.data.assign(p + OVERHEAD, p + OVERHEAD + len);
  };
  // The next one in order with nothing waiting before it goes straight to
  // the queue.
  if (sn == rcvNxt_ && rcvBuf_.empty() && rcvQueue_.size() < config_.rcvWnd) {
    fill(rcvQueue_.emplace_back());
    ++rcvNxt_;
    return;
  }
  auto it = rcvBuf_.end();
  while (it != rcvBuf_.begin()) {
    auto prev = std::prev(it);
    if (prev->sn == sn) return;  // a repeat
    if (Diff(sn, prev->sn) > 0) break;
    it = prev;
  }
  fill(*rcvBuf_.emplace(it));
  while (!rcvBuf_.empty() && rcvBuf_.front().sn == rcvNxt_ && rcvQueue_.size() < config_.rcvWnd) {
    rcvQueue_.push_back(std::move(rcvBuf_.front()));
    rcvBuf_.pop_front();
    ++rcvNxt_;
  }
}

bool Kcp::Input(std::span<const uint8_t> datagram) {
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
  bool gotAck = false;
  uint32_t maxAck = 0, latestTs = 0;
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
        if (Diff(current_, ts) >= 0) UpdateRtt(Diff(current_, ts));
        ParseAck(sn);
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
  if (gotAck) ParseFastAck(maxAck, latestTs);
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

void Kcp::Emit(const Segment& s) {
  if (flushUsed_ + OVERHEAD + s.data.size() > flushBuffer_.size() && flushUsed_ > 0) {
    output_(std::span<const uint8_t>(flushBuffer_.data(), flushUsed_));
    flushUsed_ = 0;
  }
  WriteSegment(flushBuffer_.data() + flushUsed_, s);
  flushUsed_ += OVERHEAD + s.data.size();
}

void Kcp::Flush() {
  if (!updated_) return;
  // Nothing to acknowledge, ask, tell, send or resend: nothing to do.
  if (acks_.empty() && !askSend_ && !askTell_ && sndQueue_.empty() && sndBuf_.empty() && rmtWnd_ != 0) {
    tsProbe_ = 0;
    probeWait_ = 0;
    return;
  }
  flushUsed_ = 0;
  Segment head;
  head.conv = conv_;
  head.wnd = UnusedWindow();
  head.una = rcvNxt_;

  head.cmd = CMD_ACK;
  for (const auto& [sn, ts] : acks_) {
    head.sn = sn;
    head.ts = ts;
    Emit(head);
  }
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
  head.sn = 0;
  head.ts = 0;
  if (askSend_) {
    head.cmd = CMD_WASK;
    Emit(head);
  }
  if (askTell_) {
    head.cmd = CMD_WINS;
    Emit(head);
  }
  askSend_ = askTell_ = false;

  uint32_t window = std::min<uint32_t>(config_.sndWnd, rmtWnd_);
  if (!config_.noCongestionWindow) window = std::min(cwnd_, window);
  bool fresh = false;
  while (Diff(sndNxt_, sndUna_ + window) < 0 && !sndQueue_.empty()) {
    fresh = true;
    Pending p;
    p.seg = std::move(sndQueue_.front());
    sndQueue_.pop_front();
    p.seg.conv = conv_;
    p.seg.cmd = CMD_PUSH;
    p.seg.sn = sndNxt_++;
    sndBuf_.push_back(std::move(p));
  }

  const uint32_t resendAfter = config_.fastResend > 0 ? config_.fastResend : UINT32_MAX;
  const uint32_t firstWait = config_.noDelay ? 0 : (rxRto_ >> 3);
  bool lost = false, fast = false;
  // What is in flight is looked at only when something of it can be due:
  // a new segment, a fast resend, or the earliest resend time reached.
  const bool due = fresh || fastDue_ || Diff(current_, dueBy_) >= 0;
  if (due) dueBy_ = current_ + kRtoMax;
  fastDue_ = false;
  for (auto it = due ? sndBuf_.begin() : sndBuf_.end(); it != sndBuf_.end(); ++it) {
    Pending& p = *it;
    bool send = false;
    if (p.xmit == 0) {
      send = true;
      p.rto = rxRto_;
      p.resendTs = current_ + p.rto + firstWait;
    } else if (Diff(current_, p.resendTs) >= 0) {
      send = true;
      ++timeoutResends_;
      // Back-off: doubling, or by half in no-delay mode.
      p.rto += config_.noDelay ? p.rto / 2 : p.rto;
      p.rto = std::min(p.rto, kRtoMax);
      p.resendTs = current_ + p.rto;
      lost = true;
    } else if (p.fastAck >= resendAfter && FastAllowed(p)) {
      send = true;
      ++fastResends_;
      p.fastAck = 0;
      p.resendTs = current_ + p.rto;
      fast = true;
    }
    if (Diff(p.resendTs, dueBy_) < 0) dueBy_ = p.resendTs;
    if (!send) continue;
    ++p.xmit;
    p.seg.ts = current_;
    p.seg.wnd = head.wnd;
    p.seg.una = rcvNxt_;
    Emit(p.seg);
  }
  if (flushUsed_ > 0) output_(std::span<const uint8_t>(flushBuffer_.data(), flushUsed_));

  if (!config_.noCongestionWindow) {
    const uint32_t inflight = sndNxt_ - sndUna_;
    if (fast) {
      ssthresh_ = std::max<uint32_t>(inflight / 2, 2);
      cwnd_ = ssthresh_ + resendAfter;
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
  if (!acks_.empty() || askSend_ || askTell_ || !sndQueue_.empty() || rmtWnd_ == 0) return flushAt;
  const uint32_t resendAfter = config_.fastResend > 0 ? config_.fastResend : UINT32_MAX;
  std::optional<uint32_t> due;
  for (const auto& p : sndBuf_) {
    if (p.fastAck >= resendAfter && FastAllowed(p)) return flushAt;
    const uint32_t at = Diff(p.resendTs, flushAt) > 0 ? p.resendTs : flushAt;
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
