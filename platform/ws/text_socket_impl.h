// The text socket's connection, shared by text_socket.cpp (the plain stream)
// and text_socket_tls.cpp (the TLS stream). The state machine is written
// once over the stream type; each source instantiates it for its own stream
// only, so the two heavy instantiations compile side by side. Not for use
// outside platform/ws.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/ws/text_socket.h"

namespace platform::ws::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using PlainWs = websocket::stream<beast::tcp_stream>;

// The TLS stream with its context (text_socket_tls.cpp).
struct SecureStream;
struct SecureStreamDeleter {
  void operator()(SecureStream* stream) const;
};

// Everything the socket's thread touches. Handlers capture a raw pointer:
// the io_context, and with it every pending handler, lives inside.
class SocketImpl : public std::enable_shared_from_this<SocketImpl> {
 public:
  SocketImpl(TextSocketEvents events, TextSocketOptions options)
      : events_(std::move(events)), options_(options), work_(asio::make_work_guard(io_)), resolver_(io_) {}

  void StartThread() {
    thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
  }

  // From the owner's destructor: no event after this returns.
  void Shutdown();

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
  void EmitSent(bool sent);
  void EmitError(const std::string& message);

  void DoConnect(const std::string& url);
  void DoSend(std::string text);
  void DoClose();
  void Fail(const std::string& message);
  void Finish(int code, const std::string& reason);

  // Per stream: the plain one here, the TLS one in text_socket_tls.cpp.
  void ConnectTcpAny(const tcp::resolver::results_type& results);
  void WriteNextAny();
  void StartCloseAny();
  void CloseSocketAny();
  // Makes secure_ for url_; false once it has failed the connect.
  bool MakeSecure();
  void SecureConnectTcp(const tcp::resolver::results_type& results);
  void SecureWriteNext();
  void SecureStartClose();
  void SecureCloseSocket();
  // The TLS handshake, then the websocket one; only for the TLS stream.
  template <class Ws>
  void TlsHandshake(Ws& ws);

  template <class Ws>
  void ConnectTcp(Ws& ws, const tcp::resolver::results_type& results) {
    auto& tcpStream = beast::get_lowest_layer(ws);
    tcpStream.expires_after(options_.wait_time);
    tcpStream.async_connect(results, [this, &ws](const beast::error_code& ec, const tcp::endpoint&) {
      if (state_ != State::kConnecting) return;
      if (ec) return Fail("connect: " + ec.message());
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
      if constexpr (std::is_same_v<Ws, PlainWs>)
        Handshake(ws);
      else
        TlsHandshake(ws);
    });
  }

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

  template <class Ws>
  void StartClose(Ws& ws) {
    ws.async_close(websocket::close_code::normal, [](const beast::error_code&) {});
  }

  template <class Ws>
  void CloseSocket(Ws& ws) {
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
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
  std::unique_ptr<SecureStream, SecureStreamDeleter> secure_;
  std::unique_ptr<PlainWs> plain_;
};

}  // namespace platform::ws::detail
