// An HTTP (or HTTPS) server of cpp-httplib whose requests are bounded before
// the library reads them; every HTTP server of the programs is one (the
// local backend with its analytics stand-in, the supervisor's control port
// and sidecars, the phone's local content server). The library reads a
// request line or header line whole, however long, before it checks its
// length, and waits for each read with no bound on the whole: a 100 MB line
// was buffered whole, and a sender of a byte every few seconds held a worker
// for as long as it liked. Here a connection's request head (the request
// line and the headers) is read first, by our own code: at most `headBytes`,
// within `headTime` of the accept (the TLS handshake included); then the
// library parses it and reads the body (at most `bodyBytes`, else 413), and
// the whole request must have arrived within `requestTime`. Over a bound the
// connection is answered 414 (a request line too long), 431 (headers too
// large) or 408 (too slow) when it can still be, and closed.
// Each connection carries one request. The accept queue is deepened when
// asked (DeepenBacklog, platform/net/listen_backlog.h).
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/net/listen_backlog.h"
#include "platform/net/request_bounds.h"

namespace platform::net {

namespace detail {
// Serves one accepted socket within `bounds` (over TLS when `tls` is set),
// handing a head that is within them to `process`; closes the socket.
bool ServeBoundedConnection(int sock, SSL_CTX* tls, const RequestBounds& bounds,
                            std::chrono::milliseconds writeTimeout,
                            const std::function<bool(httplib::Stream&)>& process);
}  // namespace detail

// Base is httplib::Server or httplib::SSLServer.
template <class Base>
class BoundedServer : public DeepBacklog<Base> {
 public:
  // With the default bounds.
  BoundedServer() : BoundedServer(RequestBounds{}) {}
  template <class... Args>
  explicit BoundedServer(RequestBounds bounds, Args&&... args)
      : DeepBacklog<Base>(std::forward<Args>(args)...), bounds_(bounds) {
    this->set_payload_max_length(bounds.bodyBytes);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    SSL_CTX* tls = nullptr;
    if constexpr (std::is_same_v<Base, httplib::SSLServer>) tls = this->ssl_context();
    const auto writeTimeout = std::chrono::seconds(this->write_timeout_sec_) +
                              std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::microseconds(this->write_timeout_usec_));
    return detail::ServeBoundedConnection(sock, tls, bounds_, writeTimeout, [this](httplib::Stream& stream) {
      bool closed = false;
      return this->process_request(stream, true, closed, nullptr);
    });
  }

  RequestBounds bounds_;
};

}  // namespace platform::net
