// The front of every bounded HTTP server (bounded_http_server.h): one thread
// runs the accepted connections' handshakes and heads on an Asio context,
// none of them blocking, and a pool of workers serves the connections whose
// heads are in.
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/net/bounded_http_server.h"
#include "platform/net/http_connection.h"

namespace platform::net::detail {
namespace {

namespace asio = boost::asio;

// Reading: its handshake or head is being read. Queued: its head is in and
// it waits for a worker. Taken: a worker has it. Refusing: answered, the
// peer's last bytes being drained. Closed.
enum class Stage { Reading, Queued, Taken, Refusing, Closed };

// An accepted connection. Its socket and timer belong to the context's
// thread, except while Queued (socket only) or Taken, when a worker holds them.
struct Conn {
  Conn(asio::io_context& io, int sock, Clock::time_point at) : fd(io, sock), timer(io), accepted(at) {}
  ~Conn() {
    if (released >= 0) ::close(released);
    if (ssl) SSL_free(ssl);
  }

  asio::posix::stream_descriptor fd;
  asio::steady_timer timer;
  Clock::time_point accepted;
  SSL* ssl = nullptr;
  bool handshaken = false;
  std::string received;  // the head, then the body's first bytes if any came with it
  size_t searched = 0, headBytes = 0;
  Framing framing;
  std::atomic<Stage> stage{Stage::Reading};
  int released = -1;  // the socket out of `fd`, for a worker
  size_t drained = 0;
  std::list<std::shared_ptr<Conn>>::iterator listed;
  bool inList = false;
};

using ConnPtr = std::shared_ptr<Conn>;

constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr size_t kDrainBytes = 256u << 10;

}  // namespace

struct HttpFront::Impl {
  Impl(FrontSettings s, std::function<bool(httplib::Stream&)> p) : settings(s), process(std::move(p)) {}

  void Start(int sock, Clock::time_point at);
  void Step(const ConnPtr& c);
  bool Await(const ConnPtr& c, int tlsError);
  void HeadIn(const ConnPtr& c, size_t headEnd);
  void Expire(const ConnPtr& c);
  void Refuse(const ConnPtr& c, const char* status);
  void Drain(const ConnPtr& c);
  // By value: `c` may be the list's own entry, which this erases.
  void Close(ConnPtr c);
  void CloseAll();
  void Work();

  FrontSettings settings;
  std::function<bool(httplib::Stream&)> process;
  std::atomic<size_t> open{0};  // sockets not yet closed
  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  // The context thread's connections, oldest first.
  std::list<ConnPtr> live;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<ConnPtr> queue;
  bool stopping = false;
  std::thread reactor;
  std::vector<std::thread> workers;
};

void HttpFront::Impl::Start(int sock, Clock::time_point at) {
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL, 0) | O_NONBLOCK);
  ++open;
  auto c = std::make_shared<Conn>(io, sock, at);
  live.push_back(c);
  c->listed = std::prev(live.end());
  c->inList = true;
  if (open > settings.bounds.connections) {
    // The oldest connection still sending its head makes room; when every
    // other one is being served, this one is refused.
    auto oldest = std::find_if(live.begin(), live.end(), [](const ConnPtr& o) { return o->stage == Stage::Reading; });
    if (*oldest == c) return Refuse(c, "503 Service Unavailable");
    Close(*oldest);
  }
  c->timer.expires_at(at + settings.bounds.headTime);
  c->timer.async_wait([this, c](const boost::system::error_code& ec) {
    if (!ec) Expire(c);
  });
  if (settings.tls) {
    c->ssl = SSL_new(settings.tls);
    if (!c->ssl || SSL_set_fd(c->ssl, sock) != 1) return Close(c);
  }
  Step(c);
}

void HttpFront::Impl::Step(const ConnPtr& c) {
  const size_t bound = settings.bounds.headBytes;
  char chunk[4096];
  for (;;) {
    if (c->ssl && !c->handshaken) {
      const int r = SSL_accept(c->ssl);
      if (r == 1) {
        c->handshaken = true;
        continue;
      }
      if (!Await(c, SSL_get_error(c->ssl, r))) Close(c);
      return;
    }
    const size_t room = std::min(bound + 1 - c->received.size(), sizeof(chunk));
    ssize_t n = 0;
    if (c->ssl) {
      const int r = SSL_read(c->ssl, chunk, static_cast<int>(room));
      if (r <= 0) {
        if (!Await(c, SSL_get_error(c->ssl, r))) Close(c);
        return;
      }
      n = r;
    } else {
      n = ::recv(c->fd.native_handle(), chunk, room, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Await(c, SSL_ERROR_WANT_READ);
        return;
      }
      if (n <= 0) return Close(c);
    }
    c->received.append(chunk, static_cast<size_t>(n));
    const size_t end = c->received.find("\r\n\r\n", c->searched);
    if (end != std::string::npos) return HeadIn(c, end + 4);
    c->searched = c->received.size() < 3 ? 0 : c->received.size() - 3;
    if (c->received.size() > bound) {
      const bool lineEnded = c->received.find("\r\n") != std::string::npos;
      return Refuse(c, lineEnded ? "431 Request Header Fields Too Large" : "414 URI Too Long");
    }
  }
}

bool HttpFront::Impl::Await(const ConnPtr& c, int tlsError) {
  if (tlsError != SSL_ERROR_WANT_READ && tlsError != SSL_ERROR_WANT_WRITE) {
    ERR_clear_error();
    return false;
  }
  const auto wait = tlsError == SSL_ERROR_WANT_READ ? asio::posix::stream_descriptor::wait_read
                                                    : asio::posix::stream_descriptor::wait_write;
  c->fd.async_wait(wait, [this, c](const boost::system::error_code& ec) {
    if (!ec && c->stage == Stage::Reading) Step(c);
  });
  return true;
}

void HttpFront::Impl::HeadIn(const ConnPtr& c, size_t headEnd) {
  c->headBytes = headEnd;
  c->framing = CheckFraming(std::string_view(c->received).substr(0, headEnd));
  if (c->framing.refusal) return Refuse(c, c->framing.refusal);
  c->released = c->fd.release();
  {
    std::lock_guard lock(mutex);
    c->stage = Stage::Queued;
    queue.push_back(c);
  }
  ready.notify_one();
}

void HttpFront::Impl::Expire(const ConnPtr& c) {
  switch (c->stage) {
    case Stage::Reading:
      // A peer that has sent part of its head hears why it is closed.
      if (c->received.empty()) return Close(c);
      return Refuse(c, "408 Request Timeout");
    case Stage::Queued: {
      bool shed = false;
      {
        std::lock_guard lock(mutex);
        if (c->stage == Stage::Queued) {
          queue.erase(std::find(queue.begin(), queue.end(), c));
          c->stage = Stage::Refusing;
          shed = true;
        }
      }
      // No worker took it within the head's time: shed, not kept waiting.
      if (!shed) return Close(c);
      boost::system::error_code ec;
      c->fd.assign(c->released, ec);
      c->released = -1;
      return Refuse(c, "503 Service Unavailable");
    }
    case Stage::Taken:
    case Stage::Refusing:
    case Stage::Closed: return Close(c);
  }
}

void HttpFront::Impl::Refuse(const ConnPtr& c, const char* status) {
  c->stage = Stage::Refusing;
  const std::string text = Refusal(status);
  bool whole = false;
  if (c->ssl) {
    if (c->handshaken) SSL_write(c->ssl, text.data(), static_cast<int>(text.size()));
    ERR_clear_error();
  } else {
    whole = ::send(c->fd.native_handle(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
            static_cast<ssize_t>(text.size());
  }
  if (!whole) return Close(c);
  // What the peer still sends is read and dropped for a moment, so that the
  // close does not reset the connection before the peer has read the answer.
  ::shutdown(c->fd.native_handle(), SHUT_WR);
  c->timer.expires_after(kDrainTime);
  c->timer.async_wait([this, c](const boost::system::error_code& ec) {
    if (!ec) Close(c);
  });
  Drain(c);
}

void HttpFront::Impl::Drain(const ConnPtr& c) {
  c->fd.async_wait(asio::posix::stream_descriptor::wait_read, [this, c](const boost::system::error_code& ec) {
    if (ec || c->stage != Stage::Refusing) return;
    char sink[4096];
    for (;;) {
      const ssize_t n = ::recv(c->fd.native_handle(), sink, sizeof(sink), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Drain(c);
      if (n <= 0) return Close(c);
      c->drained += static_cast<size_t>(n);
      if (c->drained > kDrainBytes) return Close(c);
    }
  });
}

void HttpFront::Impl::Close(ConnPtr c) {
  c->timer.cancel();
  if (c->inList) {
    live.erase(c->listed);
    c->inList = false;
  }
  {
    // A worker's connection is its own to close.
    std::lock_guard lock(mutex);
    if (c->stage == Stage::Taken || c->stage == Stage::Closed) return;
    if (c->stage == Stage::Queued) queue.erase(std::find(queue.begin(), queue.end(), c));
    c->stage = Stage::Closed;
  }
  boost::system::error_code ec;
  if (c->fd.is_open()) {
    c->fd.close(ec);
    --open;
  } else if (c->released >= 0) {
    ::close(c->released);
    c->released = -1;
    --open;
  }
}

void HttpFront::Impl::CloseAll() {
  while (!live.empty()) Close(live.front());
}

void HttpFront::Impl::Work() {
  for (;;) {
    ConnPtr c;
    int sock = -1;
    SSL* ssl = nullptr;
    std::string received;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      c = std::move(queue.front());
      queue.pop_front();
      c->stage = Stage::Taken;
      std::swap(sock, c->released);
      std::swap(ssl, c->ssl);
      received = std::move(c->received);
    }
    const auto& b = settings.bounds;
    ServeTaken(sock, ssl, std::move(received), c->headBytes, c->framing,
               c->accepted + std::max(b.headTime, b.requestTime), settings, process);
    --open;
    // The context thread lets its timer go.
    asio::post(io, [this, c] { Close(c); });
  }
}

HttpFront::HttpFront(FrontSettings settings, std::function<bool(httplib::Stream&)> process)
    : impl_(std::make_unique<Impl>(settings, std::move(process))) {
  auto& im = *impl_;
  im.reactor = std::thread([&im] { im.io.run(); });
  const size_t workers = settings.bounds.workers > 0 ? settings.bounds.workers : CPPHTTPLIB_THREAD_POOL_COUNT;
  for (size_t i = 0; i < workers; ++i) im.workers.emplace_back([&im] { im.Work(); });
}

HttpFront::~HttpFront() { shutdown(); }

void HttpFront::Admit(int sock) {
  asio::post(impl_->io, [im = impl_.get(), sock, at = Clock::now()] { im->Start(sock, at); });
}

void HttpFront::shutdown() {
  auto& im = *impl_;
  if (!im.reactor.joinable()) return;
  // Every connection accepted so far is started, then closed; the context
  // ends once their waits are cancelled.
  asio::post(im.io, [&im] { im.CloseAll(); });
  im.work.reset();
  im.reactor.join();
  {
    std::lock_guard lock(im.mutex);
    im.stopping = true;
  }
  im.ready.notify_all();
  for (auto& w : im.workers) w.join();
  im.workers.clear();
}

}  // namespace platform::net::detail
