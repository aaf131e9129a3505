#include "platform/ws/text_socket.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#ifdef MTD_WS_TLS
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

namespace platform::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

bool TlsAvailable() {
#ifdef MTD_WS_TLS
  return true;
#else
  return false;
#endif
}

std::optional<WsUrl> ParseWsUrl(const std::string& url) {
  WsUrl out;
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    out.secure = true;
    rest = url.substr(6);
  } else {
    return std::nullopt;
  }
  const size_t cut = rest.find_first_of("/?");
  std::string authority = rest.substr(0, cut);
  out.target = cut == std::string::npos ? "/" : rest.substr(cut);
  if (out.target[0] == '?') out.target = "/" + out.target;
  if (authority.find('@') != std::string::npos) return std::nullopt;
  out.port = out.secure ? 443 : 80;
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    const std::string digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const int port = std::stoi(digits);
    if (port < 1 || port > 65535) return std::nullopt;
    out.port = static_cast<uint16_t>(port);
    authority.resize(colon);
  }
  if (authority.empty() || authority.find_first_of(" \t\r\n[]") != std::string::npos) return std::nullopt;
  for (char c : out.target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  out.host = authority;
  return out;
}

namespace {

using PlainWs = websocket::stream<beast::tcp_stream>;
#ifdef MTD_WS_TLS
using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
#endif

// Everything the socket's thread touches. Handlers capture a raw pointer:
// the io_context, and with it every pending handler, lives inside.
class Impl : public std::enable_shared_from_this<Impl> {
 public:
  Impl(TextSocketEvents events, TextSocketOptions options)
      : events_(std::move(events)), options_(options), work_(asio::make_work_guard(io_)), resolver_(io_) {}

  void StartThread() {
    thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
  }

  // From the owner's destructor: no event after this returns.
  void Shutdown() {
    {
      std::lock_guard lock(mutex_);
      dead_ = true;
    }
    io_.stop();
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();  // inside one of our own events: the thread's copy frees us
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }

  void Connect(const std::string& url) {
    asio::post(io_, [this, url] { DoConnect(url); });
  }
  void Send(std::string text) {
    asio::post(io_, [this, text = std::move(text)]() mutable { DoSend(std::move(text)); });
  }
  void Close() {
    asio::post(io_, [this] { DoClose(); });
  }
  bool IsOpen() const { return open_; }

 private:
  enum class State { kIdle, kConnecting, kOpen, kClosing, kDone };

  template <class F>
  void Emit(F&& f) {
    std::lock_guard lock(mutex_);
    if (!dead_) f(events_);
  }
  void EmitSent(bool sent) {
    Emit([&](TextSocketEvents& e) {
      if (e.on_sent) e.on_sent(sent);
    });
  }
  void EmitError(const std::string& message) {
    Emit([&](TextSocketEvents& e) {
      if (e.on_error) e.on_error(message);
    });
  }

  template <class F>
  void WithStream(F&& f) {
    if (plain_) return f(*plain_);
#ifdef MTD_WS_TLS
    if (secure_) return f(*secure_);
#endif
  }

  void DoConnect(const std::string& url) {
    if (state_ != State::kIdle) return EmitError("connect: this socket was already used");
    state_ = State::kConnecting;
    auto parsed = ParseWsUrl(url);
    if (!parsed) return Fail("connect: malformed websocket address");
    url_ = *parsed;
    if (url_.secure) {
#ifdef MTD_WS_TLS
      tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      tls_->set_default_verify_paths();
      tls_->set_verify_mode(asio::ssl::verify_peer);
      if (!options_.extra_ca_pem.empty()) {
        beast::error_code ec;
        tls_->add_certificate_authority(asio::buffer(options_.extra_ca_pem), ec);
        if (ec) return Fail("connect: unreadable extra certificate authority (" + ec.message() + ")");
      }
      secure_ = std::make_unique<SecureWs>(io_, *tls_);
#else
      return Fail("connect: secure websockets are not built in");
#endif
    } else {
      plain_ = std::make_unique<PlainWs>(io_);
    }
    resolver_.async_resolve(url_.host, std::to_string(url_.port),
                            [this](const beast::error_code& ec, tcp::resolver::results_type results) {
                              if (state_ != State::kConnecting) return;
                              if (ec) return Fail("connect: cannot resolve the host (" + ec.message() + ")");
                              WithStream([&](auto& ws) { ConnectTcp(ws, results); });
                            });
  }

  template <class Ws>
  void ConnectTcp(Ws& ws, const tcp::resolver::results_type& results) {
    auto& tcpStream = beast::get_lowest_layer(ws);
    tcpStream.expires_after(options_.wait_time);
    tcpStream.async_connect(results, [this, &ws](const beast::error_code& ec, const tcp::endpoint&) {
      if (state_ != State::kConnecting) return;
      if (ec) return Fail("connect: " + ec.message());
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
      SecureHandshake(ws);
    });
  }

  void SecureHandshake(PlainWs& ws) { Handshake(ws); }
#ifdef MTD_WS_TLS
  void SecureHandshake(SecureWs& ws) {
    if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), url_.host.c_str()))
      return Fail("connect: cannot set the TLS host name");
    ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(url_.host));
    ws.next_layer().async_handshake(asio::ssl::stream_base::client, [this, &ws](const beast::error_code& ec) {
      if (state_ != State::kConnecting) return;
      if (ec) return Fail("connect: TLS handshake failed (" + ec.message() + ")");
      Handshake(ws);
    });
  }
#endif

  template <class Ws>
  void Handshake(Ws& ws) {
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = options_.wait_time;
    timeout.idle_timeout = options_.wait_time;
    timeout.keep_alive_pings = true;
    ws.set_option(timeout);
    ws.read_message_max(options_.max_message_bytes);
    ws.text(true);
    const bool defaultPort = url_.port == (url_.secure ? 443 : 80);
    const std::string host = defaultPort ? url_.host : url_.host + ":" + std::to_string(url_.port);
    ws.async_handshake(host, url_.target, [this, &ws](const beast::error_code& ec) {
      if (state_ != State::kConnecting) return;
      if (ec) return Fail("connect: websocket handshake refused (" + ec.message() + ")");
      state_ = State::kOpen;
      open_ = true;
      Emit([](TextSocketEvents& e) {
        if (e.on_open) e.on_open();
      });
      Read(ws);
    });
  }

  template <class Ws>
  void Read(Ws& ws) {
    ws.async_read(buffer_, [this, &ws](const beast::error_code& ec, size_t) {
      if (state_ == State::kDone) return;
      if (ec) {
        int code = 1006;
        std::string reason;
        if (ec == websocket::error::closed) {
          code = ws.reason().code;
          reason = std::string(ws.reason().reason.c_str());
        } else if (ec == websocket::error::message_too_big) {
          code = 1009;
        } else if (userClosed_) {
          code = 1000;
        }
        return Finish(code, reason);
      }
      if (ws.got_text()) {
        std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        Emit([&](TextSocketEvents& e) {
          if (e.on_message) e.on_message(std::move(text));
        });
      } else {
        buffer_.consume(buffer_.size());
        EmitError("a binary message was ignored");
      }
      if (state_ == State::kOpen || state_ == State::kClosing) Read(ws);
    });
  }

  void DoSend(std::string text) {
    if (state_ != State::kOpen) {
      EmitError("send: the socket is not open; message dropped");
      return EmitSent(false);
    }
    writes_.push_back(std::move(text));
    if (writes_.size() == 1) WithStream([&](auto& ws) { WriteNext(ws); });
  }

  template <class Ws>
  void WriteNext(Ws& ws) {
    ws.text(true);
    ws.async_write(asio::buffer(writes_.front()), [this, &ws](const beast::error_code& ec, size_t) {
      if (state_ == State::kDone) return;
      if (ec) {
        EmitError("send failed (" + ec.message() + ")");
        for (size_t i = 0; i < writes_.size(); ++i) EmitSent(false);
        writes_.clear();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);  // the read ends with 1006
        return;
      }
      writes_.pop_front();
      EmitSent(true);
      if (!writes_.empty()) return WriteNext(ws);
      if (state_ == State::kClosing) StartClose(ws);
    });
  }

  void DoClose() {
    switch (state_) {
      case State::kIdle:
      case State::kClosing:
      case State::kDone:
        return;
      case State::kConnecting:
        resolver_.cancel();
        Finish(1000, "");
        return;
      case State::kOpen:
        state_ = State::kClosing;
        userClosed_ = true;
        open_ = false;
        if (writes_.empty()) WithStream([&](auto& ws) { StartClose(ws); });
        return;
    }
  }

  template <class Ws>
  void StartClose(Ws& ws) {
    ws.async_close(websocket::close_code::normal, [](const beast::error_code&) {});
  }

  void Fail(const std::string& message) {
    EmitError(message);
    Finish(1006, "");
  }

  void Finish(int code, const std::string& reason) {
    state_ = State::kDone;
    open_ = false;
    for (size_t i = 0; i < writes_.size(); ++i) EmitSent(false);
    writes_.clear();
    WithStream([](auto& ws) {
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().close(ignored);
    });
    Emit([&](TextSocketEvents& e) {
      if (e.on_close) e.on_close(code, reason);
    });
  }

  std::recursive_mutex mutex_;  // recursive: an event may destroy its own socket
  bool dead_ = false;
  TextSocketEvents events_;
  const TextSocketOptions options_;
  std::atomic<bool> open_{false};

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  tcp::resolver resolver_;
  std::thread thread_;
  // Socket-thread state.
  State state_ = State::kIdle;
  bool userClosed_ = false;
  WsUrl url_;
  beast::flat_buffer buffer_;
  std::deque<std::string> writes_;
#ifdef MTD_WS_TLS
  std::unique_ptr<asio::ssl::context> tls_;
  std::unique_ptr<SecureWs> secure_;
#endif
  std::unique_ptr<PlainWs> plain_;
};

class BeastTextSocket final : public TextSocket {
 public:
  BeastTextSocket(TextSocketEvents events, TextSocketOptions options)
      : impl_(std::make_shared<Impl>(std::move(events), options)) {
    impl_->StartThread();
  }
  ~BeastTextSocket() override { impl_->Shutdown(); }
  void Connect(const std::string& url) override { impl_->Connect(url); }
  void Send(std::string text) override { impl_->Send(std::move(text)); }
  void Close() override { impl_->Close(); }
  bool IsOpen() const override { return impl_->IsOpen(); }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace

std::unique_ptr<TextSocket> MakeTextSocket(TextSocketEvents events, TextSocketOptions options) {
  return std::make_unique<BeastTextSocket>(std::move(events), options);
}

}  // namespace platform::ws
