/*
 * Runs a websocket server on one thread that drives an io_context. Accept makes a PeerImpl for a
 * connection, which reads the HTTP request, upgrades or refuses it, and then keeps one read
 * pending while texts are written from a queue. Calls from other threads do not touch a stream
 * directly: they go through Core::Post and run on the server thread, so most state needs no lock.
 * Stop posts the teardown, bars further posts and joins the thread.
 */
#include "platform/ws/text_server.h"

#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace platform::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {
class PeerImpl;
}

// Core and its peers hold each other through shared pointers. Forget and Stop empty the peer set,
// which breaks the cycle.
struct TextServer::Core {
  Core() : work(asio::make_work_guard(io)), acceptor(io) {}
  asio::io_context io;
  // Keeps io.run() from returning while no operation is pending.
  asio::executor_work_guard<asio::io_context::executor_type> work;
  tcp::acceptor acceptor;
  std::thread thread;
  std::string path;
  Handlers handlers;
  uint16_t port = 0;
  std::mutex mutex;
  bool stopped = false;  // under mutex: no post after it is set
  // Server-thread state.
  bool stopping = false;
  std::set<std::shared_ptr<PeerImpl>> peers;

  template <class F>
  bool Post(F&& f) {
    // The lock spans both the check and the post, so nothing can be queued after Stop has set the
    // flag.
    std::lock_guard lock(mutex);
    if (stopped) return false;
    asio::post(io, std::forward<F>(f));
    return true;
  }
};

namespace {

constexpr size_t kMaxMessageBytes = 1 << 20;

// Compares the part before the query: "/play?id=1" matches "/play", and "/play/" does not. Without
// a '?' the whole target is compared.
bool PathMatches(std::string_view target, const std::string& path) {
  return target.substr(0, target.find('?')) == path;
}

class PeerImpl final : public TextServer::Peer, public std::enable_shared_from_this<PeerImpl> {
 public:
  PeerImpl(std::shared_ptr<TextServer::Core> core, tcp::socket socket)
      : core_(std::move(core)), ws_(beast::tcp_stream(std::move(socket))) {}

  void Send(std::string text) override {
    core_->Post([self = shared_from_this(), text = std::move(text)]() mutable {
      // Texts sent after a close was requested are dropped, while those queued before it still go
      // out.
      if (!self->open_ || self->closeCode_) return;
      self->writes_.push_back(std::move(text));
      // A size of 1 means the queue was empty and no write is running. Otherwise the running write
      // picks this text up when it completes, as a stream allows one write at a time.
      if (self->writes_.size() == 1) self->WriteNext();
    });
  }
  void Close(int code) override {
    core_->Post([self = shared_from_this(), code] {
      if (!self->open_ || self->closeCode_) return;
      // A nonzero code also marks the close as requested, so a second Close changes nothing. With
      // texts queued, the last write starts the handshake.
      self->closeCode_ = code;
      if (self->writes_.empty()) self->StartClose();
    });
  }
  void Drop() override {
    core_->Post([self = shared_from_this()] { self->CloseSocket(); });
  }
  std::string Target() const override {
    std::lock_guard lock(targetMutex_);
    return target_;
  }

  void Begin() {
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    // The request is read as plain HTTP below the websocket layer, so its path can be checked
    // before the upgrade.
    http::async_read(ws_.next_layer(), buffer_, request_, [self = shared_from_this()](const beast::error_code& ec, size_t) {
      if (self->core_->stopping) return;
      if (ec) return self->Forget();
      self->Upgrade();
    });
  }

  void CloseSocket() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void Upgrade() {
    const std::string target(request_.target());
    if (!websocket::is_upgrade(request_) || !PathMatches(target, core_->path)) return Refuse();
    {
      // The target is written on the server thread, but Target() may be called from another one.
      std::lock_guard lock(targetMutex_);
      target_ = target;
    }
    // The websocket stream brings its own time-outs, and the 10 second limit of the TCP stream
    // would otherwise cut the connection.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kMaxMessageBytes);
    ws_.text(true);
    ws_.async_accept(request_, [self = shared_from_this()](const beast::error_code& ec) {
      if (self->core_->stopping) return;
      if (ec) return self->Forget();
      self->open_ = true;
      // Runs before the first Read, so a peer's on_message cannot come ahead of its on_open.
      if (self->core_->handlers.on_open) self->core_->handlers.on_open(self);
      self->Read();
    });
  }

  void Refuse() {
    // The write refers to the response until it completes, so the handler holds it by shared
    // pointer.
    auto response = std::make_shared<http::response<http::string_body>>(http::status::not_found, request_.version());
    response->set(http::field::content_type, "text/plain");
    response->body() = "not found\n";
    response->keep_alive(false);
    response->prepare_payload();
    http::async_write(ws_.next_layer(), *response,
                      [self = shared_from_this(), response](const beast::error_code&, size_t) {
                        self->CloseSocket();
                        self->Forget();
                      });
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](const beast::error_code& ec, size_t) {
      if (self->core_->stopping) return;
      if (ec) return self->Closed();
      if (self->ws_.got_text()) {
        std::string text = beast::buffers_to_string(self->buffer_.data());
        // Reads append to the buffer, so it is emptied before the next message; binary messages
        // are discarded.
        self->buffer_.consume(self->buffer_.size());
        if (self->core_->handlers.on_message) self->core_->handlers.on_message(self, std::move(text));
      } else {
        self->buffer_.consume(self->buffer_.size());
      }
      self->Read();
    });
  }

  void WriteNext() {
    ws_.text(true);
    // The buffer only refers to the front string, so it stays in the queue until the write is
    // done.
    ws_.async_write(asio::buffer(writes_.front()), [self = shared_from_this()](const beast::error_code& ec, size_t) {
      if (self->core_->stopping || !self->open_) return;
      if (ec) {
        self->writes_.clear();
        // Closing the socket makes the pending read fail, and that leads to Closed and on_close.
        return self->CloseSocket();
      }
      self->writes_.pop_front();
      if (!self->writes_.empty()) return self->WriteNext();
      if (self->closeCode_) self->StartClose();
    });
  }

  void StartClose() {
    // The result is ignored because the pending read also ends and does the cleanup in Closed.
    ws_.async_close(websocket::close_reason(static_cast<uint16_t>(closeCode_)),
                    [self = shared_from_this()](const beast::error_code&) {});
  }

  void Closed() {
    // Together with clearing open_, this limits on_close to one call per peer.
    if (!open_) return;
    open_ = false;
    writes_.clear();
    CloseSocket();
    // Forget may drop the last other reference, so this one keeps the peer alive through on_close.
    auto self = shared_from_this();
    Forget();
    if (core_->handlers.on_close) core_->handlers.on_close(self);
  }

  void Forget() { core_->peers.erase(shared_from_this()); }

  std::shared_ptr<TextServer::Core> core_;  // first: the stream needs its io_context
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<std::string> writes_;
  bool open_ = false;
  int closeCode_ = 0;
  mutable std::mutex targetMutex_;
  std::string target_;
};

// Handles one connection and then calls itself for the next. A failed accept is skipped, and the
// chain ends once the server is stopping.
void Accept(const std::shared_ptr<TextServer::Core>& core) {
  core->acceptor.async_accept([core](const beast::error_code& ec, tcp::socket socket) {
    if (core->stopping || !core->acceptor.is_open()) return;
    if (!ec) {
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto peer = std::make_shared<PeerImpl>(core, std::move(socket));
      core->peers.insert(peer);
      peer->Begin();
    }
    Accept(core);
  });
}

}  // namespace

TextServer::TextServer() = default;
TextServer::~TextServer() { Stop(); }

platform::Result<uint16_t> TextServer::Start(const std::string& path, uint16_t port, Handlers handlers) {
  if (core_) return platform::Fail("ws_server", "the server was already started");
  if (path.empty() || path[0] != '/') return platform::Fail("ws_server", "the path must start with '/'");
  auto core = std::make_shared<Core>();
  core->path = path;
  core->handlers = std::move(handlers);
  beast::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  core->acceptor.open(endpoint.protocol(), ec);
  if (!ec) core->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) core->acceptor.bind(endpoint, ec);
  if (!ec) core->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return platform::Fail("ws_server", "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
  // With port 0 the system picks the port, so the real one is read back.
  core->port = core->acceptor.local_endpoint().port();
  // Queued before the thread starts, so the acceptor is not used by two threads at once.
  Accept(core);
  core->thread = std::thread([core] { core->io.run(); });
  // Set last, so a failed Start leaves the server unstarted and it can be tried again.
  core_ = core;
  return core->port;
}

void TextServer::Stop() {
  if (!core_) return;
  auto core = std::move(core_);
  // Sockets and peers belong to the server thread, so the teardown runs there. It sets stopping
  // first, so completions that follow return without calling handlers.
  core->Post([core] {
    core->stopping = true;
    beast::error_code ignored;
    core->acceptor.close(ignored);
    for (const auto& peer : core->peers) peer->CloseSocket();
    core->peers.clear();
    // A stream whose connection ended keeps its idle timer armed while its
    // peer is held (up to half the idle time-out), so the loop would not run
    // dry for minutes: stop it here.
    core->io.stop();
  });
  {
    std::lock_guard lock(core->mutex);
    core->stopped = true;
  }
  core->work.reset();
  // Waits for the server thread, so calling Stop from a handler would make the thread wait for
  // itself.
  if (core->thread.joinable()) core->thread.join();
  // The completions the closed sockets queued (each returns at once, as
  // `stopping` is set) let go of their peers, which hold this core.
  core->io.restart();
  core->io.poll();
}

uint16_t TextServer::port() const { return core_ ? core_->port : 0; }

}  // namespace platform::ws
