// A raw TCP connection to a loopback server, for requests no HTTP client
// would send (a head without its end, a byte at a time); it closes with the
// object.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Whether the server took the connection (something listens on the port).
  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    return connected_ && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // What has arrived when the server next writes or closes, within `ms`:
  // nullopt when nothing came in that time.
  std::optional<std::string> Answer(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return std::nullopt;
    std::string answer;
    char buf[4096];
    ssize_t n = 0;
    while ((n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT)) > 0) answer.append(buf, static_cast<size_t>(n));
    return answer;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Connections that hold a port without finishing a request: `head` is what
// each sends ("" for idle ones, part of a head for slow senders).
inline std::vector<std::unique_ptr<RawConnection>> Flood(int port, size_t count, const std::string& head) {
  std::vector<std::unique_ptr<RawConnection>> held;
  for (size_t i = 0; i < count; ++i) {
    held.push_back(std::make_unique<RawConnection>(port));
    if (!head.empty()) held.back()->Send(head);
  }
  return held;
}

// The two floods of a port: idle connections and heads that never end.
struct FloodKind {
  const char* name;
  std::string head;
};
inline const FloodKind kFloods[] = {
    {"300 idle connections", ""},
    {"300 slow heads", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "},
};
inline constexpr size_t kFloodConnections = 300;

}  // namespace test_support
