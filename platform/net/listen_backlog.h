// A deeper accept queue for the cpp-httplib servers of the local programs.
// The library listens with a backlog of five, and a match server opens a
// connection for each of its calls (at a session start a score of log
// records at once beside its players' data and the configuration check):
// the queue overflows, the kernel drops the connects that do not fit, and
// each of them comes back only with the SYN retransmission a whole second
// later. Listening again on the bound socket keeps it and its port and
// only changes the queue's length.
#pragma once

#include <sys/socket.h>

namespace platform::net {

// The accept queue the local HTTP servers ask for (the kernel caps it at
// net.core.somaxconn).
inline constexpr int kHttpListenBacklog = 1024;

// Base is httplib::Server or a server derived from it.
template <class Base>
class DeepBacklog : public Base {
 public:
  using Base::Base;
  // After bind_to_port or bind_to_any_port, before listen_after_bind: false
  // when the socket is not bound or the kernel refused.
  bool DeepenBacklog(int connections = kHttpListenBacklog) {
    return this->svr_sock_ >= 0 && ::listen(this->svr_sock_, connections) == 0;
  }
};

}  // namespace platform::net
