/*
 * Measures how long a host takes to accept a TCP connection, on a detached thread per ping. The
 * thread resolves the name, tries the addresses in turn under one deadline and publishes the time
 * through a shared PingState. The caller polls that state, and a failure leaves it not done.
 */
#include "platform/ws/host_ping.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace platform::ws {
namespace {

struct PingState {
  std::atomic<bool> done{false};
  std::atomic<int64_t> ms{0};
};

// One non-blocking connect to one resolved address, bounded by `limit`.
bool TryConnect(const addrinfo* ai, std::chrono::steady_clock::time_point deadline) {
  const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  bool ok = false;
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
    ok = true;
  } else if (errno == EINPROGRESS) {
    // The deadline is shared, so an address that used up time leaves less for the next one.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLOUT, 0};
    if (left.count() > 0 && ::poll(&p, 1, static_cast<int>(left.count())) == 1) {
      int error = 0;
      socklen_t len = sizeof error;
      // Poll only tells that the attempt ended; SO_ERROR tells whether it connected.
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  ::close(fd);
  return ok;
}

class TcpPing final : public HostPing {
 public:
  TcpPing(const std::string& address, std::chrono::milliseconds limit) : state_(std::make_shared<PingState>()) {
    std::string hostName = address, service = "443";
    // "example:8080" splits into host and service; without a colon the service stays 443.
    if (const size_t colon = address.rfind(':'); colon != std::string::npos) {
      hostName = address.substr(0, colon);
      service = address.substr(colon + 1);
    }
    // The thread holds its own reference to the state, so the ping object may be destroyed first.
    std::thread([state = state_, hostName, service, limit] {
      // The clock starts before the name lookup, so the result includes it and any failed
      // addresses.
      const auto start = std::chrono::steady_clock::now();
      const auto deadline = start + limit;
      addrinfo hints{};
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* found = nullptr;
      if (::getaddrinfo(hostName.c_str(), service.c_str(), &hints, &found) != 0) return;
      bool ok = false;
      for (const addrinfo* ai = found; ai && !ok; ai = ai->ai_next) ok = TryConnect(ai, deadline);
      ::freeaddrinfo(found);
      if (!ok) return;
      // Stored before done, so a reader that sees done also sees the time.
      state->ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      state->done = true;
    }).detach();
  }
  bool isDone() const override { return state_->done; }
  int64_t time() const override { return state_->ms; }

 private:
  std::shared_ptr<PingState> state_;
};

}  // namespace

std::unique_ptr<HostPing> StartTcpPing(const std::string& address, std::chrono::milliseconds limit) {
  return std::make_unique<TcpPing>(address, limit);
}

}  // namespace platform::ws
