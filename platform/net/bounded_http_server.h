// An HTTP (or HTTPS) server of cpp-httplib whose connections are taken by
// our own front before the library sees them; every HTTP server of the
// programs is one (the local backend with its analytics stand-in, the
// supervisor's control port and sidecars, the phone's local content server).
//
// The library reads a request line or header line whole, however long,
// before it checks its length; it reads a chunked body whole whatever its
// payload limit; and its pool of workers takes connections in the order
// they were accepted, each worker waiting for its connection's head: a
// score of idle connections held every worker, and the connections queued
// behind them waited without bound. Here:
// - One thread reads every connection's head (the request line and the
//   headers, the TLS handshake first) without blocking: at most `headBytes`,
//   within `headTime` of the accept. Over a bound the connection is answered
//   414 (a request line too long), 431 (headers too large) or 408 (too slow)
//   when it can still be, and closed; one that sent nothing is closed.
// - A head that is in is checked for its body's framing: Content-Length
//   values that disagree, or Content-Length beside Transfer-Encoding, are
//   answered 400, a transfer coding other than chunked 501.
// - Only then is the connection queued for a worker (`workers` of them); one
//   not taken within `headTime` of its accept is answered 503. A worker reads
//   a chunked body itself (at most the server's payload limit, else 413) and
//   hands it to the library as a body of that length; the library parses the
//   head and reads a body (at most the payload limit, else 413); the whole
//   request must have arrived within `requestTime` of the accept.
// - At most `connections` are open at once: one accepted beyond it closes
//   the oldest still sending its head, or is answered 503.
// Each connection carries one request. The accept queue is deepened when
// asked (DeepenBacklog, platform/net/listen_backlog.h).
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/net/listen_backlog.h"
#include "platform/net/request_bounds.h"

namespace platform::net {

namespace detail {

struct FrontSettings {
  RequestBounds bounds;
  SSL_CTX* tls = nullptr;  // HTTPS when set
  std::chrono::milliseconds writeTimeout{5'000};
  size_t bodyBytes = 0;  // the server's payload limit, for a chunked body
};

// The connections of one listen: the head reader's thread and the workers.
// The library hands it each accepted socket (through the server's
// process_and_close_socket) and shuts it down when its listen ends.
class HttpFront : public httplib::TaskQueue {
 public:
  // `process` has the library serve a stream whose head is within bounds.
  HttpFront(FrontSettings settings, std::function<bool(httplib::Stream&)> process);
  ~HttpFront() override;
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Takes an accepted socket (and closes it in time); never blocks.
  void Admit(int sock);

  // The library's accept loop runs each accepted socket's task at once:
  // the task only hands the socket to Admit.
  void enqueue(std::function<void()> fn) override { fn(); }
  // Closes what waits and joins the threads once the running requests end.
  void shutdown() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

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
    this->new_task_queue = [this] {
      detail::FrontSettings s{bounds_, nullptr, WriteTimeout(), this->payload_max_length_};
      if constexpr (std::is_same_v<Base, httplib::SSLServer>) s.tls = this->ssl_context();
      front_ = new detail::HttpFront(s, [this](httplib::Stream& stream) {
        bool closed = false;
        return this->process_request(stream, true, closed, nullptr);
      });
      return front_;
    };
  }

 private:
  // On the library's accept thread, within the front's enqueue.
  bool process_and_close_socket(socket_t sock) override {
    front_->Admit(sock);
    return true;
  }

  std::chrono::milliseconds WriteTimeout() const {
    return std::chrono::seconds(this->write_timeout_sec_) +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(this->write_timeout_usec_));
  }

  RequestBounds bounds_;
  detail::HttpFront* front_ = nullptr;  // owned by the library's listen
};

}  // namespace platform::net
