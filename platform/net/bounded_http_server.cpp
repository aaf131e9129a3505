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
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_connection.h"

namespace platform::net::detail {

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

std::string Refusal(std::string_view status) {
  return "HTTP/1.1 " + std::string(status) + "\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(status.size()) + "\r\n\r\n" + std::string(status);
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Calls `each` with every item of a comma-separated header value, trimmed.
template <class F>
void Items(std::string_view value, F&& each) {
  for (size_t at = 0; at <= value.size();) {
    const size_t comma = std::min(value.find(',', at), value.size());
    each(Trim(value.substr(at, comma - at)));
    at = comma + 1;
  }
}

// The head's header lines, split as the library splits them (at each line
// feed, a carriage return before it dropped), the request line left out.
std::vector<std::string_view> HeaderLines(std::string_view head) {
  std::vector<std::string_view> lines;
  bool first = true;
  for (size_t at = 0; at < head.size();) {
    const size_t end = std::min(head.find('\n', at), head.size());
    std::string_view line = head.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (first) {
      first = false;
      continue;
    }
    if (line.empty()) break;
    lines.push_back(line);
  }
  return lines;
}

// One accepted connection, plain or TLS, on a non-blocking socket: every
// read and write waits at most until its deadline.
class Connection {
 public:
  // Takes `sock` and `ssl` (its handshake done, or null).
  Connection(int sock, SSL* ssl) : sock_(sock), ssl_(ssl) {
    const int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  }
  ~Connection() {
    if (ssl_) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::shutdown(sock_, SHUT_RDWR);
    ::close(sock_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int socket() const { return sock_; }
  bool tls() const { return ssl_ != nullptr; }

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
  if (!c.WriteAll(Refusal(status), deadline) || c.tls()) return;
  ::shutdown(c.socket(), SHUT_WR);
  const auto drainBy = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
  char sink[4096];
  for (size_t drained = 0; drained < (256u << 10);) {
    const ssize_t n = c.Read(sink, sizeof(sink), drainBy);
    if (n <= 0) break;
    drained += static_cast<size_t>(n);
  }
}


// The bytes after the head: first those read with it, then the connection's,
// every read within the request's deadline.
class BodySource {
 public:
  BodySource(Connection& c, std::string early, Clock::time_point by) : c_(c), buf_(std::move(early)), by_(by) {}

  // The line up to its CRLF (without it), at most `max` bytes.
  bool Line(std::string& out, size_t max) {
    out.clear();
    for (;;) {
      const int b = Byte();
      if (b < 0) return false;
      if (b == '\n') {
        if (out.empty() || out.back() != '\r') return Malformed();
        out.pop_back();
        return true;
      }
      if (out.size() >= max) return Malformed();
      out.push_back(static_cast<char>(b));
    }
  }
  bool Take(size_t n, std::string& out) {
    while (n > 0) {
      if (at_ == buf_.size() && !Fill()) return false;
      const size_t k = std::min(n, buf_.size() - at_);
      out.append(buf_, at_, k);
      at_ += k;
      n -= k;
    }
    return true;
  }
  bool Malformed() {
    malformed_ = true;
    return false;
  }
  // Why the last read failed: a status to answer, or "" when the peer went.
  const char* Why() const {
    if (malformed_) return "400 Bad Request";
    return timedOut_ ? "408 Request Timeout" : "";
  }

 private:
  int Byte() {
    if (at_ == buf_.size() && !Fill()) return -1;
    return static_cast<unsigned char>(buf_[at_++]);
  }
  bool Fill() {
    buf_.resize(4096);
    at_ = 0;
    const ssize_t n = c_.Read(buf_.data(), buf_.size(), by_);
    buf_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (n < 0 && Clock::now() >= by_) timedOut_ = true;
    return n > 0;
  }

  Connection& c_;
  std::string buf_;
  size_t at_ = 0;
  Clock::time_point by_;
  bool malformed_ = false, timedOut_ = false;
};

constexpr size_t kChunkLineBytes = 4096;

// A chunk's size line: hexadecimal digits, then extensions, which are skipped.
bool ChunkSize(std::string_view line, size_t& size) {
  size = 0;
  size_t digits = 0;
  for (; digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits])); ++digits) {
    if (digits == 15) return false;  // beyond any body we take
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits])));
    size = size * 16 + static_cast<size_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  if (digits == 0) return false;
  const std::string_view rest = Trim(line.substr(digits));
  return rest.empty() || rest.front() == ';';
}

// Decodes a chunked body of at most `limit` bytes into `body`: null, or the
// status to answer ("" when the peer went).
const char* ReadChunked(BodySource& in, size_t limit, size_t trailerBytes, std::string& body) {
  std::string line;
  for (;;) {
    size_t size = 0;
    if (!in.Line(line, kChunkLineBytes)) return in.Why();
    if (!ChunkSize(line, size)) return "400 Bad Request";
    if (size == 0) break;
    if (size > limit - body.size()) return "413 Payload Too Large";
    if (!in.Take(size, body)) return in.Why();
    if (!in.Line(line, 1)) return in.Why();  // the CRLF after the data
  }
  // Trailer fields, dropped, up to the blank line.
  for (size_t taken = 0;;) {
    if (!in.Line(line, kChunkLineBytes)) return in.Why();
    if (line.empty()) return nullptr;
    taken += line.size() + 2;
    if (taken > trailerBytes) return "431 Request Header Fields Too Large";
  }
}

// The head with the decoded body as one of that length.
std::string Unchunked(std::string_view head, const std::string& body) {
  std::string out;
  out.reserve(head.size() + body.size() + 32);
  const size_t lineEnd = head.find('\n');
  out.append(head.substr(0, lineEnd + 1));
  for (const auto line : HeaderLines(head)) {
    const std::string_view name = Trim(line.substr(0, line.find(':')));
    if (SameText(name, "Transfer-Encoding") || SameText(name, "Expect")) continue;
    out.append(line).append("\r\n");
  }
  out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n").append(body);
  return out;
}

}  // namespace

Framing CheckFraming(std::string_view head) {
  Framing f;
  std::string lengths, codings;
  bool lengthSeen = false, codingSeen = false;
  for (const auto line : HeaderLines(head)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view raw = line.substr(0, colon), name = Trim(raw);
    const std::string_view value = Trim(line.substr(colon + 1));
    const bool length = SameText(name, "Content-Length"), coding = SameText(name, "Transfer-Encoding");
    // "Content-Length : 5" may be read as the field or not: refused either way.
    if ((length || coding) && raw.size() != name.size()) return {"400 Bad Request"};
    if (length) {
      if (lengthSeen) lengths += ',';
      lengths.append(value);
      lengthSeen = true;
    }
    if (coding) {
      if (codingSeen) codings += ',';
      codings.append(value);
      codingSeen = true;
    }
    if (SameText(name, "Expect") && SameText(value, "100-continue")) f.expectContinue = true;
  }
  if (lengthSeen) {
    if (codingSeen) return {"400 Bad Request"};
    std::string_view first;
    bool agree = true;
    Items(lengths, [&](std::string_view v) {
      const bool digits = !v.empty() && v.size() <= 18 &&
                          std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits || (!first.empty() && v != first)) agree = false;
      if (first.empty()) first = v;
    });
    if (!agree) return {"400 Bad Request"};
  }
  if (codingSeen) {
    size_t items = 0;
    bool chunked = true;
    Items(codings, [&](std::string_view v) {
      ++items;
      chunked = chunked && SameText(v, "chunked");
    });
    if (items != 1 || !chunked) return {"501 Not Implemented"};
    f.chunked = true;
  }
  return f;
}

void ServeTaken(int sock, SSL* ssl, std::string received, size_t headBytes, const Framing& framing,
                Clock::time_point requestBy, const FrontSettings& settings,
                const std::function<bool(httplib::Stream&)>& process) {
  Connection c(sock, ssl);
  if (framing.chunked) {
    // A client that waits for "100 Continue" before its chunks hears it here:
    // the library sees a body of known length, already read.
    if (framing.expectContinue &&
        !c.WriteAll("HTTP/1.1 100 Continue\r\n\r\n", Clock::now() + settings.writeTimeout))
      return;
    BodySource in(c, received.substr(headBytes), requestBy);
    std::string body;
    if (const char* refused = ReadChunked(in, settings.bodyBytes, settings.bounds.headBytes, body)) {
      if (*refused) Answer(c, refused, Clock::now() + settings.writeTimeout);
      return;
    }
    received = Unchunked(std::string_view(received).substr(0, headBytes), body);
  }
  BoundedStream stream(c, std::move(received), requestBy, settings.writeTimeout);
  process(stream);
}

}  // namespace platform::net::detail
