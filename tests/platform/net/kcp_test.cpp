// The KCP core in memory on a stepped clock: two endpoints joined by a link
// that delays and drops datagrams.
#include "platform/net/kcp.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace platform::net::kcp {
namespace {

// Datagrams in flight between the two ends, each due at a time.
class Link {
 public:
  Link(uint32_t delayMs, double loss, uint32_t seed) : delay_(delayMs), loss_(loss), random_(seed) {}

  Kcp::Output To(int end) {
    return [this, end](std::span<const uint8_t> d) {
      if (probing) {
        ++probed;
        return;
      }
      ++sent_;
      if (drop && drop(end, d)) return;
      if (std::uniform_real_distribution<double>(0, 1)(random_) < loss_) return;
      queue_.push_back({now + delay_, end, std::vector<uint8_t>(d.begin(), d.end())});
    };
  }
  // Hands every due datagram to its end.
  void Deliver(Kcp& a, Kcp& b) {
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (static_cast<int32_t>(now - it->due) >= 0) {
        EXPECT_TRUE((it->end == 0 ? a : b).Input(it->bytes));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }

  uint32_t now = 0;
  // Optional: drops a datagram to `end` when it returns true.
  std::function<bool(int end, std::span<const uint8_t>)> drop;
  int sent_ = 0;
  // While set, what the ends send is only counted.
  bool probing = false;
  int probed = 0;

 private:
  struct Datagram {
    uint32_t due;
    int end;
    std::vector<uint8_t> bytes;
  };
  uint32_t delay_;
  double loss_;
  std::mt19937 random_;
  std::deque<Datagram> queue_;
};

std::vector<uint8_t> Message(int i, size_t size) {
  std::vector<uint8_t> m(size);
  for (size_t k = 0; k < size; ++k) m[k] = static_cast<uint8_t>(i * 31 + k);
  m[0] = static_cast<uint8_t>(i);
  return m;
}

TEST(KcpTest, EveryMessageArrivesOnceInOrderUnderLossAndDelay) {
  Link link(100, 0.10, 7);
  Kcp a(0x1234, {}, link.To(1)), b(0x1234, {}, link.To(0));
  std::vector<std::vector<uint8_t>> sent, got;
  for (int i = 0; i < 120; ++i) {
    // Small messages and some that need many fragments.
    sent.push_back(Message(i, i % 10 == 0 ? 9000 : 40 + i));
    ASSERT_TRUE(a.Send(sent.back()));
  }
  for (int step = 0; step < 3000 && got.size() < sent.size(); ++step) {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    while (auto m = b.Receive()) got.push_back(*m);
  }
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_EQ(got, sent);
  EXPECT_EQ(b.Receive(), std::nullopt);
  EXPECT_GT(a.timeoutResends() + a.fastResends(), 0u);
}

TEST(KcpTest, FastResendAfterTwoSkippedAcks) {
  Link link(20, 0, 1);
  Config c;
  c.interval = 10;
  Kcp a(1, c, link.To(1)), b(1, c, link.To(0));
  // The first PUSH to b is lost once.
  bool dropped = false;
  link.drop = [&](int end, std::span<const uint8_t> d) {
    if (end != 1 || dropped || d[4] != CMD_PUSH) return false;
    return dropped = true;
  };
  a.Update(0);
  b.Update(0);
  std::vector<std::vector<uint8_t>> got;
  // One message each 10 ms, so each is acknowledged in its own datagram;
  // all of it well inside the first time-out (200 ms).
  for (int step = 0; step < 12 && got.size() < 3; ++step) {
    if (step < 3) {
      ASSERT_TRUE(a.Send(Message(step, 10)));
      a.Flush();
    }
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    while (auto m = b.Receive()) got.push_back(*m);
  }
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(a.fastResends(), 1u);
  EXPECT_EQ(a.timeoutResends(), 0u);
}

// The first segment is always lost on a link with 100 ms each way, one new
// message every 10 ms: the times sn 0 left the sender, and its resends.
struct LostFirst {
  std::vector<uint32_t> sends;
  uint64_t fastResends = 0, timeoutResends = 0;
};
LostFirst SendsOfAnAlwaysLostFirstSegment(const Config& c) {
  Link link(100, 0, 1);
  Kcp a(1, c, link.To(1)), b(1, c, link.To(0));
  std::vector<uint32_t> sendsOfFirst;
  link.drop = [&](int end, std::span<const uint8_t> d) {
    if (end != 1 || d[4] != CMD_PUSH) return false;
    for (size_t at = 0; at + OVERHEAD <= d.size();) {
      const uint32_t sn = d[at + 12] | d[at + 13] << 8 | d[at + 14] << 16 | static_cast<uint32_t>(d[at + 15]) << 24;
      const uint32_t len = d[at + 20] | d[at + 21] << 8;
      if (d[at + 4] == CMD_PUSH && sn == 0) {
        sendsOfFirst.push_back(link.now);
        return true;
      }
      at += OVERHEAD + len;
    }
    return false;
  };
  a.Update(0);
  b.Update(0);
  for (int step = 0; step < 300; ++step) {
    a.Send(Message(step, 10));
    a.Flush();
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    while (b.Receive()) {
    }
  }
  link.drop = nullptr;
  return {sendsOfFirst, a.fastResends(), a.timeoutResends()};
}

// An acknowledgement skips a segment only when its segment left after it
// (by send time): the acknowledgements still in flight for segments sent
// before its fast resend do not resend it again; and fast resends of one
// segment stop at `fastLimit` (its time-outs go on).
TEST(KcpTest, FastResendsCountOnlyLaterSegmentsAndStopAtTheLimit) {
  Config c;
  const auto [sends, fast, timeouts] = SendsOfAnAlwaysLostFirstSegment(c);
  // Sent at 0; fast-resent when the second later acknowledgement is in (a
  // round trip later); then not before acknowledgements of segments sent
  // after that resend have come back, a round trip after it.
  ASSERT_GE(sends.size(), 3u);
  EXPECT_EQ(sends[0], 0u);
  EXPECT_GE(sends[2] - sends[1], 200u);
  EXPECT_LE(fast, c.fastLimit);
  EXPECT_GT(timeouts, 0u);
}

// With the send window full and nothing new going out, a resent copy is
// not sent again before its own acknowledgement could have come back (a
// round trip of 200 ms): later serial numbers, sent before it, tell nothing
// of it.
TEST(KcpTest, AResentCopyWaitsForItsOwnRoundTripInAFullWindow) {
  Config c;
  c.sndWnd = 16;
  c.rcvWnd = 16;
  const auto [sends, fast, timeouts] = SendsOfAnAlwaysLostFirstSegment(c);
  ASSERT_GE(sends.size(), 3u);
  EXPECT_GE(sends[2] - sends[1], 200u);
  EXPECT_LE(fast, c.fastLimit);
}

// Copies that left in one flush: when the first is lost and the others are
// acknowledged, it is resent once its acknowledgement is later than theirs
// by half a round trip, long before its time-out; none of the others is
// sent again.
TEST(KcpTest, ALostCopyOfAFlushIsResentOnceItsSiblingsAreAcknowledged) {
  Link link(20, 0, 1);
  Kcp a(1, {}, link.To(1)), b(1, {}, link.To(0));
  std::vector<uint32_t> sendsOfFirst;
  link.drop = [&](int end, std::span<const uint8_t> d) {
    if (end != 1 || d[4] != CMD_PUSH || d[12] != 0) return false;
    sendsOfFirst.push_back(link.now);
    return sendsOfFirst.size() == 1;
  };
  a.Update(0);
  b.Update(0);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(a.Send(Message(i, 1000)));
  a.Flush();
  int got = 0;
  while (got < 8 && link.now < 1000) {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    while (b.Receive()) ++got;
  }
  EXPECT_EQ(got, 8);
  ASSERT_EQ(sendsOfFirst.size(), 2u);
  EXPECT_LT(sendsOfFirst[1], 100u);
  EXPECT_EQ(a.fastResends(), 1u);
  EXPECT_EQ(a.timeoutResends(), 0u);
}

// The sender tells a lossy link from a light one by which copy each
// acknowledgement echoes: a full window kept queued for 5 s, at each loss
// rate; only heavy loss turns the quicker counting of skips on.
TEST(KcpTest, TheLinkIsFoundLossyOnlyUnderHeavyLoss) {
  struct Case {
    double loss;
    bool lossy;
  };
  for (const Case k : {Case{0.0, false}, Case{0.02, false}, Case{0.05, false}, Case{0.3, true}}) {
    SCOPED_TRACE(k.loss);
    Link link(25, k.loss, 3);
    Config c;
    c.sndWnd = c.rcvWnd = 64;
    Kcp a(1, c, link.To(1)), b(1, c, link.To(0));
    bool everLossy = false;
    size_t got = 0;
    for (int step = 0; step < 500; ++step) {
      while (a.WaitSnd() < 2u * c.sndWnd) ASSERT_TRUE(a.Send(Message(step, 1000)));
      link.now += 10;
      a.Update(link.now);
      b.Update(link.now);
      link.Deliver(a, b);
      while (b.Receive()) ++got;
      everLossy = everLossy || a.lossy();
    }
    EXPECT_GT(got, 500u);
    EXPECT_EQ(a.lossy(), k.lossy);
    if (!k.lossy) {
      EXPECT_FALSE(everLossy);
    }
  }
}

// On a link of 50 ms each way with one message every 30 ms (a match's
// pace), every datagram that carries one segment is lost until its ninth
// copy. Its second copy waits
// one time-out, as the first did (a lost datagram is no reason to wait
// longer); its third half a time-out; from then on each wait grows by half,
// so a dead link is not flooded. Everything still arrives in order.
TEST(KcpTest, ALostSegmentIsResentWithoutBackOffUntilItsThirdCopy) {
  Link link(50, 0, 1);
  Kcp a(2, {}, link.To(1)), b(2, {}, link.To(0));
  constexpr uint32_t kLost = 40;  // the serial number that is lost
  std::vector<uint32_t> sends;    // when its copies left a
  link.drop = [&](int end, std::span<const uint8_t> d) {
    for (size_t at = 0; end == 1 && at + OVERHEAD <= d.size();) {
      const uint32_t sn = d[at + 12] | d[at + 13] << 8 | d[at + 14] << 16 | static_cast<uint32_t>(d[at + 15]) << 24;
      const uint32_t len = d[at + 20] | d[at + 21] << 8;
      if (d[at + 4] == CMD_PUSH && sn == kLost) {
        sends.push_back(link.now);
        return sends.size() <= 8;
      }
      at += OVERHEAD + len;
    }
    return false;
  };
  a.Update(0);
  b.Update(0);
  uint32_t rtoAtLoss = 0;
  int sent = 0, got = 0;
  for (int step = 0; step < 3000 && got < 200; ++step) {
    if (step % 3 == 0 && sent < 200) {
      ASSERT_TRUE(a.Send(Message(sent++, 100)));
      if (sends.empty()) rtoAtLoss = a.rto();
    }
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    while (auto m = b.Receive()) {
      ASSERT_EQ(*m, Message(got++, 100));
    }
  }
  EXPECT_EQ(got, 200);
  ASSERT_EQ(sends.size(), 9u);
  // The round trip (110 ms with the wait for the next flush) sets the
  // time-out: 120 ms.
  ASSERT_EQ(rtoAtLoss, 120u);
  std::vector<uint32_t> gaps;
  for (size_t i = 1; i < sends.size(); ++i) gaps.push_back(sends[i] - sends[i - 1]);
  // Flushes fall on 10 ms steps: each wait is met at the step it ends in.
  const std::vector<uint32_t> waits{120, 120, 60, 90, 135, 202, 303, 454};
  for (size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], waits[i]) << "copy " << i + 2;
    EXPECT_LT(gaps[i], waits[i] + 10) << "copy " << i + 2;
  }
}

// Before the peer has said anything, a fresh conversation assumes the
// protocol's default window of 128, not its own larger one.
TEST(KcpTest, AFreshConversationAssumesThePeersDefaultWindow) {
  Link link(10, 0, 1);
  Config c;
  c.sndWnd = 512;
  c.rcvWnd = 512;
  Kcp a(3, c, link.To(1)), b(3, c, link.To(0));
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(a.Send(Message(i, 8)));
  a.Update(0);
  EXPECT_EQ(a.remoteWindow(), 128);
  EXPECT_EQ(a.inFlight(), 128u);
  b.Update(0);
  for (int step = 0; step < 5; ++step) {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
  }
  EXPECT_GT(a.remoteWindow(), 128);
}

TEST(KcpTest, ReceiveWindowHoldsWhileTheReaderIsSlow) {
  Link link(10, 0, 1);
  Config small;
  small.rcvWnd = 8;
  small.sndWnd = 8;
  Kcp a(9, small, link.To(1)), b(9, small, link.To(0));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(a.Send(Message(i, 20)));
  uint32_t most = 0;
  for (int step = 0; step < 100; ++step) {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    most = std::max(most, a.inFlight());
  }
  EXPECT_LE(most, 8u);
  EXPECT_EQ(a.remoteWindow(), 0);  // b's queue is full: nothing read
  // Reading reopens the window; the rest follows in order.
  std::vector<std::vector<uint8_t>> got;
  for (int step = 0; step < 2000 && got.size() < 40; ++step) {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
    if (auto m = b.Receive()) got.push_back(*m);
  }
  ASSERT_EQ(got.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], Message(i, 20));
}

// A closed window is probed 5 s after the sender first sees it closed, then
// at waits growing by half (7.5 s, 11.25 s, ...), as the protocol's peers
// do; when the reader's news of the reopened window is lost, the next probe
// brings the sending back.
TEST(KcpTest, AClosedWindowIsProbedOnTheProtocolsScheduleAndALostReopeningIsFoundByTheNextProbe) {
  Link link(10, 0, 1);
  Config small;
  small.rcvWnd = 8;
  small.sndWnd = 8;
  uint32_t closedAt = 0;
  std::vector<uint32_t> probes;
  Kcp b(9, small, link.To(0));
  auto out = link.To(1);
  Kcp a(9, small, [&](std::span<const uint8_t> d) {
    for (size_t at = 0; at + OVERHEAD <= d.size(); at += OVERHEAD + (d[at + 20] | d[at + 21] << 8))
      if (d[at + 4] == CMD_WASK) probes.push_back(link.now - closedAt);
    out(d);
  });
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(a.Send(Message(i, 20)));
  auto step = [&] {
    link.now += 10;
    a.Update(link.now);
    b.Update(link.now);
    link.Deliver(a, b);
  };
  while (a.remoteWindow() != 0) step();
  closedAt = link.now;
  while (link.now < closedAt + 40000) step();
  ASSERT_GE(probes.size(), 3u);
  // Probes leave on the flush at or just after each due time.
  const uint32_t due[] = {5000, 12500, 23750};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(probes[i], due[i]) << "probe " << i;
    EXPECT_LE(probes[i], due[i] + 20) << "probe " << i;
  }
  // Reading reopens the window; the datagram that says so is lost.
  bool lost = false;
  link.drop = [&](int end, std::span<const uint8_t>) { return end == 0 && !lost && (lost = true); };
  const uint32_t readAt = link.now;
  while (b.Receive()) {
  }
  while (a.remoteWindow() == 0 && link.now < readAt + 60000) step();
  EXPECT_TRUE(lost);
  // The fourth probe is due 16.875 s after the third.
  EXPECT_LE(link.now - closedAt, 23750u + 16875u + 60u);
}

TEST(KcpTest, SegmentGoldenBytesAndMalformedInput) {
  Segment s;
  s.conv = 0x11223344;
  s.cmd = CMD_PUSH;
  s.frg = 2;
  s.wnd = 0x0180;
  s.ts = 0xA0B0C0D0;
  s.sn = 5;
  s.una = 4;
  s.data = {0xDE, 0xAD};
  std::vector<uint8_t> bytes;
  EncodeSegment(s, bytes);
  const std::vector<uint8_t> golden{0x44, 0x33, 0x22, 0x11, 81,   2,    0x80, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 5,
                                    0,    0,    0,    4,    0,    0,    0,    2,    0,    0,    0,    0xDE, 0xAD};
  EXPECT_EQ(bytes, golden);
  Segment back;
  EXPECT_EQ(DecodeSegment(bytes, back, 1176), bytes.size());
  EXPECT_EQ(back, s);

  auto bad = [&](std::vector<uint8_t> b, size_t maxData = 1176) { return DecodeSegment(b, back, maxData) == 0; };
  EXPECT_TRUE(bad({bytes.begin(), bytes.end() - 1}));  // data cut short
  EXPECT_TRUE(bad({bytes.begin(), bytes.begin() + 23}));
  EXPECT_TRUE(bad(bytes, 1));  // longer than allowed
  auto unknown = bytes;
  unknown[4] = 99;
  EXPECT_TRUE(bad(unknown));

  Config narrow;
  narrow.rcvWnd = 16;
  Kcp k(0x11223344, narrow, [](std::span<const uint8_t>) {});
  EXPECT_TRUE(k.Input(bytes));
  auto other = bytes;
  other[0] ^= 1;  // another conversation
  EXPECT_FALSE(k.Input(other));
  EXPECT_FALSE(k.Input(std::vector<uint8_t>(10, 0)));
  auto tooManyFragments = bytes;
  tooManyFragments[5] = 16;  // more fragments than the window holds
  EXPECT_FALSE(k.Input(tooManyFragments));
  // A datagram broken after a valid segment is not taken at all.
  s.sn = 0;
  s.frg = 0;
  std::vector<uint8_t> valid;
  EncodeSegment(s, valid);
  std::vector<uint8_t> validThenBroken = valid;
  validThenBroken.push_back(0);
  EXPECT_FALSE(k.Input(validThenBroken));
  EXPECT_FALSE(k.Receive().has_value());
  EXPECT_TRUE(k.Input(valid));
  EXPECT_EQ(k.Receive(), std::optional<std::vector<uint8_t>>(s.data));
}

// An owner that calls Update only when Check says so: at every millisecond
// where Check says nothing is due, an Update (tried on a copy) would have
// sent nothing, and right after an Update nothing is due yet; everything
// still arrives in order under loss and a slow reader, and once all is
// acknowledged nothing is due at all.
TEST(KcpTest, UpdatingOnlyWhenCheckSaysMissesNothing) {
  struct Case {
    double loss;
    uint16_t window;  // b's receive window; b reads slowly when small
  };
  for (const Case& c : {Case{0.0, 256}, Case{0.2, 256}, Case{0.1, 8}}) {
    SCOPED_TRACE(testing::Message() << "loss " << c.loss << " window " << c.window);
    Link link(30, c.loss, 11);
    Config small;
    small.rcvWnd = c.window;
    small.sndWnd = c.window;
    Kcp a(3, small, link.To(1)), b(3, small, link.To(0));
    std::vector<std::vector<uint8_t>> sent, got;
    int updates = 0;
    a.Update(0);
    b.Update(0);
    for (uint32_t now = 1; now < 60000 && (got.size() < 40 || a.Check(now) || b.Check(now)); ++now) {
      link.now = now;
      for (Kcp* k : {&a, &b}) {
        const auto due = k->Check(now);
        if (due && static_cast<int32_t>(now - *due) >= 0) {
          k->Update(now);
          ++updates;
          // Never due again at once: an owner sleeping until Check cannot spin.
          if (auto next = k->Check(now)) { ASSERT_GT(static_cast<int32_t>(*next - now), 0) << "at " << now; }
          continue;
        }
        Kcp copy = *k;
        link.probing = true;
        copy.Update(now);
        link.probing = false;
      }
      ASSERT_EQ(link.probed, 0) << "at " << now;
      link.Deliver(a, b);
      if (now % 50 == 0 && sent.size() < 40) {
        sent.push_back(Message(static_cast<int>(sent.size()), sent.size() % 8 == 0 ? 3000 : 30));
        ASSERT_TRUE(a.Send(sent.back()));
        a.Update(now);
        a.Flush();
      }
      // A small window fills: b reads one message a second.
      if (c.window > 8 || now % 1000 == 0)
        while (auto m = b.Receive()) {
          got.push_back(*m);
          if (c.window <= 8) break;
        }
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(a.Check(link.now), std::nullopt);
    EXPECT_EQ(b.Check(link.now), std::nullopt);
    // Far fewer than one Update each interval per end.
    EXPECT_LT(updates, static_cast<int>(link.now) / 10);
  }
}

TEST(KcpTest, RefusesMessagesItCannotCarry) {
  Kcp k(1, {}, [](std::span<const uint8_t>) {});
  EXPECT_FALSE(k.Send({}));
  EXPECT_FALSE(k.Send(std::vector<uint8_t>(300 * 1024)));
  EXPECT_TRUE(k.Send(std::vector<uint8_t>(64 * 1024)));
}

}  // namespace
}  // namespace platform::net::kcp

namespace platform::net::kcp {
namespace {

// The acknowledgements of one flush share their delay: a datagram full of
// them is one round-trip sample, or the variation (and with it the time-out)
// would shrink to nothing on every full datagram.
TEST(KcpTest, ADatagramOfAcknowledgementsIsOneRoundTripSample) {
  auto acks = [](uint32_t ts, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      Segment ack;
      ack.conv = 5;
      ack.cmd = CMD_ACK;
      ack.ts = ts;
      ack.sn = static_cast<uint32_t>(i);
      EncodeSegment(ack, bytes);
    }
    return bytes;
  };
  Kcp one(5, {}, [](std::span<const uint8_t>) {}), full(5, {}, [](std::span<const uint8_t>) {});
  uint32_t now = 1000;
  for (int i = 0; i < 8; ++i, now += 100) {
    for (Kcp* k : {&one, &full}) {
      k->Update(now);
      ASSERT_TRUE(k->Input(acks(now - (i % 2 ? 40 : 100), 1)));
    }
  }
  const uint32_t before = one.rto();
  one.Update(now);
  full.Update(now);
  ASSERT_TRUE(one.Input(acks(now - 70, 1)));
  ASSERT_TRUE(full.Input(acks(now - 70, 40)));
  EXPECT_EQ(full.rto(), one.rto());
  EXPECT_GT(full.rto(), 100u) << "after " << before;
}

// A datagram read a while after it came (the frame loop reads at frame
// times) is timed to its arrival: its round-trip samples, and so the
// time-out, are those of a read at once, whatever the hold.
TEST(KcpTest, AnAcknowledgementReadLateIsTimedToItsArrival) {
  Kcp atOnce(5, {}, [](std::span<const uint8_t>) {}), late(5, {}, [](std::span<const uint8_t>) {});
  uint32_t now = 1000;
  for (int i = 0; i < 10; ++i, now += 100) {
    Segment ack;
    ack.conv = 5;
    ack.cmd = CMD_ACK;
    ack.ts = now - 20 - static_cast<uint32_t>(i % 3) * 15;
    std::vector<uint8_t> bytes;
    EncodeSegment(ack, bytes);
    atOnce.Update(now);
    ASSERT_TRUE(atOnce.Input(bytes));
    late.Update(now + 3 + static_cast<uint32_t>(i * 7 % 31));
    ASSERT_TRUE(late.Input(bytes, now));
    EXPECT_EQ(late.rto(), atOnce.rto()) << "sample " << i;
  }
}

// Found by fuzzing: acknowledgements with timestamps far in the past once
// overflowed the round-trip estimate.
TEST(KcpTest, HostileTimestampsKeepTheTimeOutInRange) {
  Kcp k(5, {}, [](std::span<const uint8_t>) {});
  k.Update(2000000000u);
  for (uint32_t ts : {0u, 1u, 7u}) {
    Segment ack;
    ack.conv = 5;
    ack.cmd = CMD_ACK;
    ack.ts = ts;
    std::vector<uint8_t> bytes;
    EncodeSegment(ack, bytes);
    EXPECT_TRUE(k.Input(bytes));
  }
  EXPECT_LE(k.rto(), 60000u);
}

}  // namespace
}  // namespace platform::net::kcp
