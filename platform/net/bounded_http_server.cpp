#include "platform/net/bounded_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::net::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `sock` is ready for `events` or `deadline` passes.
bool WaitFor(int sock, short events, Clock::time_point deadline) {
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // Rounded up, so that a false answer means the deadline has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{sock, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// One accepted connection, plain or TLS, on a non-blocking socket: every
// read and write waits at most until its deadline.
class Connection {
 public:
  Connection(int sock, SSL_CTX* tls) : sock_(sock) {
    const int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    if (tls) {
      ssl_ = SSL_new(tls);
      if (ssl_) SSL_set_fd(ssl_, sock);
      failed_ = ssl_ == nullptr;
    }
  }
  ~Connection() {
    if (ssl_) {
      if (handshaken_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::shutdown(sock_, SHUT_RDWR);
    ::close(sock_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int socket() const { return sock_; }
  bool tls() const { return ssl_ != nullptr; }

  bool Handshake(Clock::time_point deadline) {
    if (failed_) return false;
    if (!ssl_) return true;
    for (;;) {
      const int r = SSL_accept(ssl_);
      if (r == 1) return handshaken_ = true;
      if (!WaitForTls(SSL_get_error(ssl_, r), deadline)) return false;
    }
  }

  // Bytes read (0: the peer has ended its side), or -1: an error or the deadline.
  ssize_t Read(char* out, size_t n, Clock::time_point deadline) {
    for (;;) {
      if (ssl_) {
        const int r = SSL_read(ssl_, out, static_cast<int>(std::min<size_t>(n, 1 << 30)));
        if (r > 0) return r;
        const int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_ZERO_RETURN) return 0;
        if (!WaitForTls(e, deadline)) return -1;
        continue;
      }
      const ssize_t r = ::recv(sock_, out, n, 0);
      if (r >= 0) return r;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(sock_, POLLIN, deadline)) return -1;
    }
  }

  ssize_t Write(const char* data, size_t n, Clock::time_point deadline) {
    for (;;) {
      if (ssl_) {
        const int r = SSL_write(ssl_, data, static_cast<int>(std::min<size_t>(n, 1 << 30)));
        if (r > 0) return r;
        if (!WaitForTls(SSL_get_error(ssl_, r), deadline)) return -1;
        continue;
      }
      const ssize_t r = ::send(sock_, data, n, MSG_NOSIGNAL);
      if (r >= 0) return r;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(sock_, POLLOUT, deadline)) return -1;
    }
  }

  bool WriteAll(std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
      const ssize_t r = Write(data.data(), data.size(), deadline);
      if (r <= 0) return false;
      data.remove_prefix(static_cast<size_t>(r));
    }
    return true;
  }

  // Decoded bytes already buffered inside the TLS layer.
  bool Pending() const { return ssl_ && SSL_pending(ssl_) > 0; }

 private:
  bool WaitForTls(int error, Clock::time_point deadline) {
    if (error == SSL_ERROR_WANT_READ) return WaitFor(sock_, POLLIN, deadline);
    if (error == SSL_ERROR_WANT_WRITE) return WaitFor(sock_, POLLOUT, deadline);
    ERR_clear_error();
    return false;
  }

  int sock_;
  SSL* ssl_ = nullptr;
  bool failed_ = false;
  bool handshaken_ = false;
};

// What the library reads: the head we have read first, then the rest of the
// connection, every read within the request's deadline.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(Connection& c, std::string head, Clock::time_point requestBy, std::chrono::milliseconds writeTimeout)
      : c_(c), head_(std::move(head)), requestBy_(requestBy), writeTimeout_(writeTimeout) {}

  bool is_readable() const override {
    return at_ < head_.size() || c_.Pending() || WaitFor(c_.socket(), POLLIN, requestBy_);
  }
  bool is_writable() const override { return WaitFor(c_.socket(), POLLOUT, Clock::now() + writeTimeout_); }
  ssize_t read(char* ptr, size_t size) override {
    if (at_ < head_.size()) {
      const size_t n = std::min(size, head_.size() - at_);
      std::memcpy(ptr, head_.data() + at_, n);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    return c_.Read(ptr, size, requestBy_);
  }
  ssize_t write(const char* ptr, size_t size) override { return c_.Write(ptr, size, Clock::now() + writeTimeout_); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return c_.socket(); }

 private:
  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof(a);
    const int r = remote ? ::getpeername(c_.socket(), reinterpret_cast<sockaddr*>(&a), &len)
                         : ::getsockname(c_.socket(), reinterpret_cast<sockaddr*>(&a), &len);
    if (r != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof(text));
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  Connection& c_;
  std::string head_;
  size_t at_ = 0;
  Clock::time_point requestBy_;
  std::chrono::milliseconds writeTimeout_;
};

// Answers a refused head and ends the connection. What the peer still sends
// is read and dropped for a moment (at most 256 KB), so that the close does
// not reset the connection before the peer has read the answer.
void Answer(Connection& c, const char* status, Clock::time_point deadline) {
  const std::string text = std::string("HTTP/1.1 ") + status +
                           "\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: " +
                           std::to_string(std::strlen(status)) + "\r\n\r\n" + status;
  if (!c.WriteAll(text, deadline) || c.tls()) return;
  ::shutdown(c.socket(), SHUT_WR);
  const auto drainBy = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
  char sink[4096];
  for (size_t drained = 0; drained < (256u << 10);) {
    const ssize_t n = c.Read(sink, sizeof(sink), drainBy);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
}

}  // namespace

bool ServeBoundedConnection(int sock, SSL_CTX* tls, const RequestBounds& bounds,
                            std::chrono::milliseconds writeTimeout,
                            const std::function<bool(httplib::Stream&)>& process) {
  const auto start = Clock::now();
  const auto headBy = start + bounds.headTime;
  const auto requestBy = start + std::max(bounds.headTime, bounds.requestTime);
  Connection c(sock, tls);
  if (!c.Handshake(headBy)) return false;
  // The head, read in pieces up to one byte over the bound.
  std::string head;
  size_t searched = 0;
  char chunk[4096];
  for (;;) {
    const size_t room = bounds.headBytes + 1 - head.size();
    const ssize_t n = c.Read(chunk, std::min(room, sizeof(chunk)), headBy);
    if (n == 0) return false;
    if (n < 0) {
      if (Clock::now() >= headBy && !head.empty()) Answer(c, "408 Request Timeout", Clock::now() + writeTimeout);
      return false;
    }
    head.append(chunk, static_cast<size_t>(n));
    if (head.find("\r\n\r\n", searched) != std::string::npos) break;
    searched = head.size() < 3 ? 0 : head.size() - 3;
    if (head.size() > bounds.headBytes) {
      const bool lineEnded = head.find("\r\n") != std::string::npos;
      Answer(c, lineEnded ? "431 Request Header Fields Too Large" : "414 URI Too Long", Clock::now() + writeTimeout);
      return false;
    }
  }
  BoundedStream stream(c, std::move(head), requestBy, writeTimeout);
  return process(stream);
}

}  // namespace platform::net::detail
