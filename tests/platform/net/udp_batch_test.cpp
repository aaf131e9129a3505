/*
 * Sends real datagrams between loopback sockets to check that UdpBatch keeps each sender's order,
 * message boundaries and contents. Socket supplies a bound descriptor and its address, and Drain
 * polls a socket and empties it through a batch of its own. The first test sends through Queue and
 * Flush, while the second sends with plain sendto so that only Receive is under test.
 */
#include "platform/net/udp_batch.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace platform::net {
namespace {

using Endpoint = UdpBatch::Endpoint;

// A UDP socket bound to a free loopback port.
struct Socket {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  Endpoint at;
  Socket() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The port was left at zero for bind, so the one the kernel picked has to be read back into a.
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    at = Endpoint(boost::asio::ip::address_v4::loopback(), ntohs(a.sin_port));
  }
  // Each descriptor needs a single owner, since a copied Socket would close it twice; the senders
  // vector is therefore built at full size.
  ~Socket() { ::close(fd); }
  // A timeout or a poll error gives false, so a lost datagram ends Drain with a short result
  // instead of a hang.
  bool Readable() const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
  }
};

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Every datagram waiting on `to`, as text by sender port, in arrival order.
std::map<uint16_t, std::vector<std::string>> Drain(Socket& to, size_t expected, std::vector<size_t>* calls = nullptr) {
  UdpBatch batch;
  std::map<uint16_t, std::vector<std::string>> got;
  size_t total = 0;
  while (total < expected && to.Readable()) {
    const size_t n = batch.Receive(to.fd);
    if (calls) calls->push_back(n);
    for (size_t i = 0; i < n; ++i) {
      auto d = batch.Data(i);
      got[batch.From(i).port()].emplace_back(d.begin(), d.end());
    }
    total += n;
  }
  return got;
}

TEST(UdpBatchTest, QueuedDatagramsLeaveInOrderPerPeerAndArriveWhole) {
  Socket sender, one, two;
  UdpBatch batch;
  std::vector<std::string> toOne, toTwo;
  auto blocked = [](const Endpoint&, std::span<const uint8_t>) { ADD_FAILURE() << "loopback refused a send"; };
  // More than one call takes: the queue fills, is sent, and fills again.
  for (int i = 0; i < 50; ++i) {
    const std::string head = "k", body = "message " + std::to_string(i);
    const std::array<std::span<const uint8_t>, 2> parts{Bytes(head), Bytes(body)};
    Socket& peer = i % 3 == 0 ? two : one;
    // A false return here means the queue is full, so it is flushed and the same message is queued
    // again; without the retry that message would be missing.
    if (!batch.Queue(peer.at, parts)) {
      batch.Flush(sender.fd, blocked);
      ASSERT_TRUE(batch.Queue(peer.at, parts)) << i;
    }
    (i % 3 == 0 ? toTwo : toOne).push_back(head + body);
  }
  batch.Flush(sender.fd, blocked);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(Drain(one, toOne.size())[sender.at.port()], toOne);
  EXPECT_EQ(Drain(two, toTwo.size())[sender.at.port()], toTwo);
  // Longer than a datagram may be: refused, nothing queued.
  const std::string longer(UdpBatch::kMaxDatagram + 1, 'x');
  const std::array<std::span<const uint8_t>, 1> tooLong{Bytes(longer)};
  EXPECT_FALSE(batch.Queue(one.at, tooLong));
  EXPECT_TRUE(batch.empty());
}

TEST(UdpBatchTest, OneReceiveTakesManyDatagramsFromManySenders) {
  Socket receiver;
  std::vector<Socket> senders(3);
  std::map<uint16_t, std::vector<std::string>> sent;
  for (int i = 0; i < 40; ++i) {
    Socket& s = senders[static_cast<size_t>(i) % senders.size()];
    // Lengths differ from one datagram to the next ("3yyy", but a bare "7"), so a wrong length
    // shows up.
    const std::string text = std::to_string(i) + (i == 7 ? std::string() : std::string(static_cast<size_t>(i), 'y'));
    ASSERT_EQ(::sendto(s.fd, text.data(), text.size(), 0, receiver.at.data(), receiver.at.size()),
              static_cast<ssize_t>(text.size()));
    sent[s.at.port()].push_back(text);
  }
  std::vector<size_t> calls;
  const auto got = Drain(receiver, 40, &calls);
  EXPECT_EQ(got, sent);
  ASSERT_FALSE(calls.empty());
  // This holds only while kCount is at most the 40 datagrams sent.
  EXPECT_EQ(calls.front(), UdpBatch::kCount);  // all were waiting: a full batch at once
  UdpBatch batch;
  EXPECT_EQ(batch.Receive(receiver.fd), 0u);  // nothing left, and no wait
}

}  // namespace
}  // namespace platform::net
