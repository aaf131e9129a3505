// The text socket's TLS stream, in a source of its own: its instantiation of
// the websocket stream is the heaviest part of the socket to compile.
#include "platform/ws/text_socket_impl.h"

#ifdef MTD_WS_TLS
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

namespace platform::ws {

bool TlsAvailable() {
#ifdef MTD_WS_TLS
  return true;
#else
  return false;
#endif
}

namespace detail {

#ifdef MTD_WS_TLS

using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Member order matters: `ws` is built from `tls` and keeps using it, so the context has to be
// constructed first and destroyed last.
struct SecureStream {
  SecureStream(asio::io_context& io, asio::ssl::context context) : tls(std::move(context)), ws(io, tls) {}
  asio::ssl::context tls;
  SecureWs ws;
};

void SecureStreamDeleter::operator()(SecureStream* stream) const { delete stream; }

bool SocketImpl::MakeSecure() {
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.set_default_verify_paths();
  tls.set_verify_mode(asio::ssl::verify_peer);
  // The extra certificates add to the system's store loaded above and don't replace it. Unreadable
  // PEM ends the connect here, before any stream exists.
  if (!options_.extra_ca_pem.empty()) {
    beast::error_code ec;
    tls.add_certificate_authority(asio::buffer(options_.extra_ca_pem), ec);
    if (ec) {
      Fail("connect: unreadable extra certificate authority (" + ec.message() + ")");
      return false;
    }
  }
  secure_.reset(new SecureStream(io_, std::move(tls)));
  return true;
}

template <class Ws>
void SocketImpl::TlsHandshake(Ws& ws) {
  // The server name has to be set before the handshake starts, as it travels in the client's first
  // message.
  if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), url_.host.c_str()))
    return Fail("connect: cannot set the TLS host name");
  // `verify_peer` alone accepts any certificate with a trusted chain; this callback also requires
  // it to be issued for `url_.host`.
  ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(url_.host));
  // The deadline `ConnectTcp` set is still running, so TCP connect and TLS share one `wait_time`:
  // with 10 s, a connect that took 4 s leaves 6 s here. `Handshake` then lifts it and applies the
  // websocket's own timeouts.
  ws.next_layer().async_handshake(asio::ssl::stream_base::client, [this, &ws](const beast::error_code& ec) {
    if (state_ != State::kConnecting) return;
    if (ec) return Fail("connect: TLS handshake failed (" + ec.message() + ")");
    Handshake(ws);
  });
}

void SocketImpl::SecureConnectTcp(const tcp::resolver::results_type& results) { ConnectTcp(secure_->ws, results); }
void SocketImpl::SecureWriteNext() { WriteNext(secure_->ws); }
void SocketImpl::SecureStartClose() { StartClose(secure_->ws); }
void SocketImpl::SecureCloseSocket() { CloseSocket(secure_->ws); }

#else

// Without TLS no secure stream is ever made.
struct SecureStream {};

// `delete` needs the complete type, which the shared header only declares; hence the empty struct
// in this build.
void SecureStreamDeleter::operator()(SecureStream* stream) const { delete stream; }

bool SocketImpl::MakeSecure() {
  Fail("connect: secure websockets are not built in");
  return false;
}

void SocketImpl::SecureConnectTcp(const tcp::resolver::results_type&) {}
void SocketImpl::SecureWriteNext() {}
void SocketImpl::SecureStartClose() {}
void SocketImpl::SecureCloseSocket() {}

#endif

}  // namespace detail

}  // namespace platform::ws
