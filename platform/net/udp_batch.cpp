/*
 * Receives and sends UDP datagrams in batches of up to kCount, using slots allocated once in the
 * constructor. Receive fills the incoming slots and notes the time on two clocks; Data, From and
 * Arrived then read a slot by index, until the next Receive overwrites it. Queue copies datagrams
 * into the outgoing slots, and Flush sends them and empties the queue.
 */
#include "platform/net/udp_batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::net {

UdpBatch::UdpBatch()
    : inBytes_(new Bytes[kCount]),
      outBytes_(new Bytes[kCount]),
      in_(kCount),
      out_(kCount),
      inHeaders_(kCount),
      outHeaders_(kCount) {}

size_t UdpBatch::Receive(int fd) {
  for (size_t i = 0; i < kCount; ++i) {
    in_[i].iov = {inBytes_[i].data(), kMaxDatagram};
    // The kernel writes the actual address and control lengths back into a header, so each one is
    // set up anew; otherwise the last call's shorter lengths would limit this one.
    inHeaders_[i] = {};
    inHeaders_[i].msg_hdr.msg_name = &in_[i].peer;
    inHeaders_[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
    inHeaders_[i].msg_hdr.msg_iov = &in_[i].iov;
    inHeaders_[i].msg_hdr.msg_iovlen = 1;
    inHeaders_[i].msg_hdr.msg_control = in_[i].control.data();
    inHeaders_[i].msg_hdr.msg_controllen = in_[i].control.size();
  }
  int n;
  do {
    n = ::recvmmsg(fd, inHeaders_.data(), static_cast<unsigned>(kCount), MSG_DONTWAIT, nullptr);
  } while (n < 0 && errno == EINTR);
  received_ = n > 0 ? static_cast<size_t>(n) : 0;
  if (received_ > 0) {
    readSteady_ = std::chrono::steady_clock::now();
    ::clock_gettime(CLOCK_REALTIME, &readReal_);
  }
  return received_;
}

bool UdpBatch::StampArrivals(int fd) {
  const int on = 1;
  return ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

std::chrono::steady_clock::time_point UdpBatch::Arrived(size_t i) const {
  using namespace std::chrono;
  msghdr h = inHeaders_[i].msg_hdr;
  for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec at;
    std::memcpy(&at, CMSG_DATA(c), sizeof at);
    // The nanosecond part may be negative and the sum still comes out right: read at 100 s + 200
    // ns, stamped at 99 s + 999999700 ns, gives 1 s - 999999500 ns = 500 ns.
    const auto ago = seconds(readReal_.tv_sec - at.tv_sec) + nanoseconds(readReal_.tv_nsec - at.tv_nsec);
    // A real-time clock set back or far forward meanwhile tells nothing.
    if (ago < nanoseconds(0) || ago > seconds(10)) break;
    return readSteady_ - duration_cast<steady_clock::duration>(ago);
  }
  return readSteady_;
}

std::span<const uint8_t> UdpBatch::Data(size_t i) const {
  return {inBytes_[i].data(), std::min<size_t>(inHeaders_[i].msg_len, kMaxDatagram)};
}

UdpBatch::Endpoint UdpBatch::From(size_t i) const {
  Endpoint e;
  const size_t length = std::min<size_t>(inHeaders_[i].msg_hdr.msg_namelen, e.capacity());
  std::memcpy(e.data(), &in_[i].peer, length);
  e.resize(length);
  return e;
}

bool UdpBatch::Queue(const Endpoint& to, std::span<const std::span<const uint8_t>> parts) {
  size_t length = 0;
  for (auto p : parts) length += p.size();
  if (length > kMaxDatagram) return false;
  // A full queue also returns false. Both checks come before the first write, so a refusal leaves
  // the queue as it was.
  if (queued_ == kCount) return false;
  Slot& slot = out_[queued_];
  uint8_t* const bytes = outBytes_[queued_].data();
  uint8_t* at = bytes;
  for (auto p : parts) {
    if (!p.empty()) std::memcpy(at, p.data(), p.size());
    at += p.size();
  }
  // The header keeps pointers into this slot and its bytes; they hold until Flush because the
  // arrays are never resized.
  std::memcpy(&slot.peer, to.data(), to.size());
  slot.iov = {bytes, length};
  mmsghdr& h = outHeaders_[queued_];
  h = {};
  h.msg_hdr.msg_name = &slot.peer;
  h.msg_hdr.msg_namelen = static_cast<socklen_t>(to.size());
  h.msg_hdr.msg_iov = &slot.iov;
  h.msg_hdr.msg_iovlen = 1;
  ++queued_;
  return true;
}

void UdpBatch::Flush(int fd, const std::function<void(const Endpoint&, std::span<const uint8_t>)>& wouldBlock) {
  size_t sent = 0;
  while (sent < queued_) {
    // May take only some: with 10 queued and 6 sent, the next call starts at index 6. An error is
    // returned only when the first datagram of the call fails, so it concerns the one at sent.
    const int n = ::sendmmsg(fd, outHeaders_.data() + sent, static_cast<unsigned>(queued_ - sent), MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Hands over this datagram and all behind it, which keeps their order and ends the outer
      // loop. The spans point into slots that later Queue calls reuse.
      for (; sent < queued_; ++sent) {
        const Slot& slot = out_[sent];
        Endpoint e;
        std::memcpy(e.data(), &slot.peer, outHeaders_[sent].msg_hdr.msg_namelen);
        e.resize(outHeaders_[sent].msg_hdr.msg_namelen);
        wouldBlock(e, {static_cast<const uint8_t*>(slot.iov.iov_base), slot.iov.iov_len});
      }
    } else {
      ++sent;  // refused for good: lost, as a plain send would lose it
    }
  }
  queued_ = 0;
}

}  // namespace platform::net
