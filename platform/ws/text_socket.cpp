/*
 * Parses websocket addresses and holds the connection logic shared by plain and TLS client
 * sockets. BeastTextSocket forwards calls to a SocketImpl, whose state moves from idle through
 * connecting to open, closing and done. The functions ending in Any pick whichever stream exists.
 * Finish is where a connection ends here: it fails the queued messages, closes the socket and
 * reports the close.
 */
#include "platform/ws/text_socket.h"

#include "platform/ws/text_socket_impl.h"

namespace platform::ws {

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
  // User information in front of the host is not supported.
  if (authority.find('@') != std::string::npos) return std::nullopt;
  out.port = out.secure ? 443 : 80;
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) {
    const std::string digits = authority.substr(colon + 1);
    // At most five digits keeps std::stoi within range; the check below then rejects 0 and values
    // such as 70000.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const int port = std::stoi(digits);
    if (port < 1 || port > 65535) return std::nullopt;
    out.port = static_cast<uint16_t>(port);
    authority.resize(colon);
  }
  // Rejecting brackets also rules out IPv6 literals.
  if (authority.empty() || authority.find_first_of(" \t\r\n[]") != std::string::npos) return std::nullopt;
  // The target goes into the HTTP request line, where a space or control character would break the
  // format.
  for (char c : out.target)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  out.host = authority;
  return out;
}

namespace detail {

void SocketImpl::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock before the loop is stopped and the thread joined.
    dead_ = true;
  }
  io_.stop();
  // A thread cannot join itself, so a socket destroyed from its own event detaches the thread
  // instead.
  if (std::this_thread::get_id() == thread_.get_id()) {
    thread_.detach();  // inside one of our own events: the thread's copy frees us
  } else if (thread_.joinable()) {
    thread_.join();
  }
}

void SocketImpl::EmitSent(bool sent) {
  Emit([&](TextSocketEvents& e) {
    if (e.on_sent) e.on_sent(sent);
  });
}

void SocketImpl::EmitError(const std::string& message) {
  Emit([&](TextSocketEvents& e) {
    if (e.on_error) e.on_error(message);
  });
}

void SocketImpl::DoConnect(const std::string& url) {
  // A socket connects once; a later attempt reports an error and leaves the present connection
  // alone.
  if (state_ != State::kIdle) return EmitError("connect: this socket was already used");
  state_ = State::kConnecting;
  auto parsed = ParseWsUrl(url);
  if (!parsed) return Fail("connect: malformed websocket address");
  url_ = *parsed;
  if (url_.secure) {
    if (!MakeSecure()) return;
  } else {
    plain_ = std::make_unique<PlainWs>(io_);
  }
  resolver_.async_resolve(url_.host, std::to_string(url_.port),
                          [this](const beast::error_code& ec, tcp::resolver::results_type results) {
                            // DoClose may have finished the socket during the lookup, so a late
                            // result is ignored.
                            if (state_ != State::kConnecting) return;
                            if (ec) return Fail("connect: cannot resolve the host (" + ec.message() + ")");
                            ConnectTcpAny(results);
                          });
}

void SocketImpl::DoSend(std::string text) {
  if (state_ != State::kOpen) {
    EmitError("send: the socket is not open; message dropped");
    // A refused message still gets its on_sent, with false.
    return EmitSent(false);
  }
  writes_.push_back(std::move(text));
  // Only the first queued text starts a write, since a stream takes one at a time.
  if (writes_.size() == 1) WriteNextAny();
}

void SocketImpl::DoClose() {
  switch (state_) {
    case State::kIdle:
    case State::kClosing:
    case State::kDone:
      return;
    case State::kConnecting:
      resolver_.cancel();
      // There is no handshake to make yet, so the close is reported at once with the normal code.
      Finish(1000, "");
      return;
    case State::kOpen:
      state_ = State::kClosing;
      userClosed_ = true;
      open_ = false;
      // Queued messages hold back the close handshake, so they can go out first.
      if (writes_.empty()) StartCloseAny();
      return;
  }
}

void SocketImpl::Fail(const std::string& message) {
  // The error is reported before the close, so on_close is the last event of a failed connection.
  EmitError(message);
  Finish(1006, "");
}

void SocketImpl::Finish(int code, const std::string& reason) {
  state_ = State::kDone;
  open_ = false;
  // Reports every message still queued as unsent, one on_sent(false) each, before on_close.
  for (size_t i = 0; i < writes_.size(); ++i) EmitSent(false);
  writes_.clear();
  CloseSocketAny();
  Emit([&](TextSocketEvents& e) {
    if (e.on_close) e.on_close(code, reason);
  });
}

void SocketImpl::ConnectTcpAny(const tcp::resolver::results_type& results) {
  if (plain_) return ConnectTcp(*plain_, results);
  if (secure_) SecureConnectTcp(results);
}

void SocketImpl::WriteNextAny() {
  if (plain_) return WriteNext(*plain_);
  if (secure_) SecureWriteNext();
}

void SocketImpl::StartCloseAny() {
  if (plain_) return StartClose(*plain_);
  if (secure_) SecureStartClose();
}

// Does nothing if no stream was made, as after a malformed address.
void SocketImpl::CloseSocketAny() {
  if (plain_) return CloseSocket(*plain_);
  if (secure_) SecureCloseSocket();
}

}  // namespace detail

namespace {

class BeastTextSocket final : public TextSocket {
 public:
  BeastTextSocket(TextSocketEvents events, TextSocketOptions options)
      : impl_(std::make_shared<detail::SocketImpl>(std::move(events), options)) {
    // Started after the shared pointer exists, because the thread holds a copy of it.
    impl_->StartThread();
  }
  ~BeastTextSocket() override { impl_->Shutdown(); }
  void Connect(const std::string& url) override { impl_->Connect(url); }
  void Send(std::string text) override { impl_->Send(std::move(text)); }
  void Close() override { impl_->Close(); }
  bool IsOpen() const override { return impl_->IsOpen(); }

 private:
  std::shared_ptr<detail::SocketImpl> impl_;
};

}  // namespace

std::unique_ptr<TextSocket> MakeTextSocket(TextSocketEvents events, TextSocketOptions options) {
  return std::make_unique<BeastTextSocket>(std::move(events), options);
}

}  // namespace platform::ws
