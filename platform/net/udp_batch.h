// Many datagrams a system call for one UDP socket: a receive takes what the
// socket holds, up to `kCount` datagrams, with one recvmmsg; sends queued
// during one round of the socket thread's work leave with one sendmmsg (or
// a few, when more are queued than one call takes). Order is kept: the
// datagrams are received and sent in the order the socket and the queue
// hold them, so each peer's stay in order.
#pragma once

#include <sys/socket.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <boost/asio/ip/udp.hpp>

namespace platform::net {

class UdpBatch {
 public:
  using Endpoint = boost::asio::ip::udp::endpoint;
  static constexpr size_t kCount = 32;
  // Longer datagrams are cut to this (as a plain receive into a buffer of
  // this size would); longer sends are refused.
  static constexpr size_t kMaxDatagram = 1500;

  UdpBatch();

  // Has the kernel stamp each datagram `fd` receives with its arrival
  // time, for Arrived; false when it will not.
  static bool StampArrivals(int fd);

  // Reads what waits on `fd` without blocking: the number of datagrams (0
  // when none waits or on an error).
  size_t Receive(int fd);
  std::span<const uint8_t> Data(size_t i) const;
  Endpoint From(size_t i) const;
  // When datagram `i` came: the kernel's stamp (StampArrivals), else the
  // time of the receive.
  std::chrono::steady_clock::time_point Arrived(size_t i) const;

  // Queues one datagram made of `parts`; false (nothing queued) when it is
  // longer than kMaxDatagram.
  bool Queue(const Endpoint& to, std::span<const std::span<const uint8_t>> parts);
  bool empty() const { return queued_ == 0; }
  // Sends the queue. A datagram the socket refuses for good is dropped, as
  // a plain send would lose it; those it cannot take now (a full send
  // buffer) go to `wouldBlock`, in order.
  void Flush(int fd, const std::function<void(const Endpoint&, std::span<const uint8_t>)>& wouldBlock);

 private:
  struct Slot {
    sockaddr_storage peer;
    iovec iov;
    // Room for the arrival stamp's control message.
    alignas(cmsghdr) std::array<uint8_t, CMSG_SPACE(sizeof(timespec))> control;
  };
  // The datagrams' bytes apart from their addresses, and left unwritten when
  // made: a page of them becomes resident only once a datagram lands in it,
  // and a server's batches seldom hold more than a few (so most of the
  // 2 x 47 kB is never touched).
  using Bytes = std::array<uint8_t, kMaxDatagram>;
  std::unique_ptr<Bytes[]> inBytes_, outBytes_;
  std::vector<Slot> in_, out_;
  std::vector<mmsghdr> inHeaders_, outHeaders_;
  size_t received_ = 0, queued_ = 0;
  // The receive's time on both clocks, to carry the kernel's stamps (on
  // the real-time clock) over to the steady one.
  std::chrono::steady_clock::time_point readSteady_;
  timespec readReal_{};
};

}  // namespace platform::net
