/*
 * Carries messages over websocket connections, as a server or as a client, with one channel byte
 * in front of each message. An accepted connection gets its id before the upgrade and is announced
 * after it; a client's gets its id in Start, once the handshake is done. From then on both share
 * the read loop, the write queue with one write in flight, and Close. Handlers hold a shared
 * pointer to their connection and test its closed flag, since Close may have run while they
 * waited.
 */
#include "platform/net/ws_transport.h"

#include <deque>
#include <map>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/net/stream_close.h"

namespace platform::net {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;

struct WsTransport::Conn {
  explicit Conn(asio::io_context& io) : ws(io), closeDeadline(io) {}
  int id = -1;
  std::string address;
  websocket::stream<tcp::socket> ws;
  // Holds the message being read; Read must consume it before the next read, which appends.
  boost::beast::flat_buffer buffer;
  std::deque<std::vector<uint8_t>> writes;
  bool open = false;  // the websocket handshake is done
  bool closed = false;
  // Closing: the queued writes go, then the websocket close; the deadline
  // ends the wait for the peer's answer.
  bool closing = false;
  // Serves twice: on a server it first limits the handshake, and later the wait for the peer's
  // answer to a close.
  asio::steady_timer closeDeadline;
};

struct WsTransport::Impl {
  explicit Impl(asio::io_context& io) : acceptor(io), resolver(io), acceptRetry(io) {}
  tcp::acceptor acceptor;
  tcp::resolver resolver;
  detail::AcceptBackOff acceptRetry;
  // Io thread only. A server's upgrades hold an id (and a place under the
  // cap) from their accept; a client's connection gets one once it is open.
  std::map<int, std::shared_ptr<Conn>> conns;
  // Lets SocketCloseAll reach connections that are not in conns yet.
  std::vector<std::shared_ptr<Conn>> handshaking;  // a client's, before it has an id
};

WsTransport::WsTransport(SocketTransportOptions options)
    : SocketTransportBase(options), impl_(std::make_unique<Impl>(io())) {}

WsTransport::~WsTransport() { Shutdown(); }

platform::Result<void> WsTransport::Listen(std::string_view address) {
  if (auto bad = options().Validate(); !bad.empty()) return platform::Fail("ws_options", "bad option " + bad);
  auto bound = OpenAcceptor(impl_->acceptor, address, port(), "ws");
  if (!bound.ok()) return bound.error();
  boundPort_ = bound.value();
  SetRole(true);
  Accept();
  StartThread();
  return {};
}

void WsTransport::Accept() {
  auto conn = std::make_shared<Conn>(io());
  // Accepts into the TCP socket beneath the websocket stream; the upgrade follows as a separate
  // step.
  impl_->acceptor.async_accept(conn->ws.next_layer(), [this, conn](const boost::system::error_code& ec) {
    if (ec == asio::error::operation_aborted || !impl_->acceptor.is_open()) return;
    if (ec) return impl_->acceptRetry.Wait([this] { Accept(); });
    impl_->acceptRetry.Reset();
    boost::system::error_code ignored;
    conn->ws.next_layer().set_option(tcp::no_delay(true), ignored);
    auto ep = conn->ws.next_layer().remote_endpoint(ignored);
    if (!ignored) conn->address = ep.address().to_string() + ":" + std::to_string(ep.port());
    // The upgrade holds its place under the cap (and the strangers' quota)
    // while it lasts, and lasts at most the handshake time.
    conn->id = OpenConnection(conn->address, false);
    if (conn->id < 0) {
      conn->ws.next_layer().close(ignored);
      // The refused connection has no map entry to undo, and the next accept must still be
      // started.
      return Accept();
    }
    impl_->conns[conn->id] = conn;
    // The limit applies to the whole websocket message, channel byte included: a message limit of
    // 1000 lets 1001 bytes in.
    conn->ws.read_message_max(IncomingLimit(conn->id) + 1);
    // Applies to what this end sends; ParseMessage at the other end turns text messages down.
    conn->ws.binary(true);
    // The cast is needed because fractional seconds do not convert to the timer's integer ticks by
    // themselves; 2.5 s is kept as 2500 ms.
    conn->closeDeadline.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
        std::chrono::duration<double>(options().handshakeSeconds)));
    conn->closeDeadline.async_wait([this, conn](const boost::system::error_code& ec) {
      // A cancelled wait comes with ec set. An expiry that was already queued when the handshake
      // finished comes without it, and open then keeps the connection.
      if (!ec && !conn->open) Close(conn);
    });
    conn->ws.async_accept([this, conn](const boost::system::error_code& ec) {
      // The deadline may have closed the connection already, and Close has then reported it.
      if (conn->closed) return;
      if (ec) return Close(conn);
      // Also leaves the timer free for the close deadline.
      conn->closeDeadline.cancel();
      conn->open = true;
      AnnounceConnection(conn->id);
      Read(conn);
    });
    // Does not wait for the upgrade above, so a slow handshake does not hold up other clients.
    Accept();
  });
}

void WsTransport::SocketAdmitted(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  if (it != impl_->conns.end()) it->second->ws.read_message_max(options().maxMessageSize + 1);
}

platform::Result<void> WsTransport::Connect(std::string_view address) {
  auto parsed = ParseSocketAddress(address, port());
  if (!parsed) return platform::Fail("ws_address", "bad address " + std::string(address));
  SetRole(false);
  auto conn = std::make_shared<Conn>(io());
  // Resolve, connect and handshake follow one another, each started by the handler before it.
  // Every failure on the way takes the connection out of handshaking and reports through
  // QueueConnectFailed.
  PostConnect([this, conn, host = parsed->host, port = parsed->port] {
    impl_->handshaking.push_back(conn);
    impl_->resolver.async_resolve(host, std::to_string(port), [this, conn, host](const boost::system::error_code& ec,
                                                                                 tcp::resolver::results_type results) {
      if (ec) {
        std::erase(impl_->handshaking, conn);
        return QueueConnectFailed("cannot resolve: " + ec.message());
      }
      asio::async_connect(conn->ws.next_layer(), results,
                          [this, conn, host](const boost::system::error_code& ec, const tcp::endpoint& ep) {
                            if (ec) {
                              std::erase(impl_->handshaking, conn);
                              return QueueConnectFailed("cannot connect: " + ec.message());
                            }
                            boost::system::error_code ignored;
                            conn->ws.next_layer().set_option(tcp::no_delay(true), ignored);
                            conn->address = ep.address().to_string() + ":" + std::to_string(ep.port());
                            conn->ws.read_message_max(options().maxMessageSize + 1);
                            conn->ws.binary(true);
                            // The host as given to Connect, not the resolved address, goes into
                            // the upgrade request's Host field, which is why it is carried through
                            // the handlers.
                            conn->ws.async_handshake(host + ":" + std::to_string(ep.port()), "/",
                                                     [this, conn](const boost::system::error_code& ec) {
                                                       std::erase(impl_->handshaking, conn);
                                                       // SocketCloseAll may have closed the connection
                                                       // during the handshake; it must then not be started
                                                       // even if ec is clear.
                                                       if (ec || conn->closed)
                                                         return QueueConnectFailed("websocket handshake failed");
                                                       Start(conn);
                                                     });
                          });
    });
  });
  StartThread();
  return {};
}

// Runs only after a client's handshake. When the id is refused, the connection was never in conns,
// so closing the socket is enough.
void WsTransport::Start(std::shared_ptr<Conn> conn) {
  conn->id = OpenConnection(conn->address);
  if (conn->id < 0) {
    boost::system::error_code ignored;
    conn->ws.next_layer().close(ignored);
    return;
  }
  conn->open = true;
  impl_->conns[conn->id] = conn;
  Read(conn);
}

bool WsTransport::ParseMessage(std::span<const uint8_t> message, bool binary, Channel& channel,
                               std::span<const uint8_t>& payload) {
  // The size test comes before the first byte is read, and also refuses a channel byte with no
  // message. Binary 01 41 42 gives the unreliable channel and the payload 41 42.
  if (!binary || message.size() < 2 || message[0] > 1) return false;
  channel = static_cast<Channel>(message[0]);
  // A view into message, not a copy, so it lasts only as long as the caller's bytes.
  payload = message.subspan(1);
  return true;
}

void WsTransport::Read(std::shared_ptr<Conn> conn) {
  conn->ws.async_read(conn->buffer, [this, conn](const boost::system::error_code& ec, size_t) {
    if (conn->closed) return;
    if (ec) {
      // The stream itself enforces read_message_max; this gives an oversized message the same
      // error text as one that ParseMessage refuses. Other read errors, such as the peer's close,
      // go to Close without one.
      if (ec == websocket::error::message_too_big) QueueError(conn->id, "malformed frame");
      return Close(conn);
    }
    // A flat_buffer keeps its bytes contiguous, so one pointer and size cover the whole message.
    auto data = conn->buffer.data();
    const auto* bytes = static_cast<const uint8_t*>(data.data());
    const size_t size = data.size();
    Channel channel{};
    std::span<const uint8_t> payload;
    if (!ParseMessage({bytes, size}, conn->ws.got_binary(), channel, payload)) {
      QueueError(conn->id, "malformed frame");
      return Close(conn);
    }
    // Copied before the consume below, because payload points into the buffer.
    QueueData(conn->id, channel, std::vector<uint8_t>(payload.begin(), payload.end()));
    conn->buffer.consume(size);
    if (!conn->closed) Read(conn);
  });
}

void WsTransport::SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) {
  auto it = impl_->conns.find(connectionId);
  // After a close has begun, further messages are dropped, so the close follows the last one
  // queued before it.
  if (it == impl_->conns.end() || it->second->closed || it->second->closing) return;
  auto conn = it->second;
  std::vector<uint8_t> frame;
  frame.reserve(message.size() + 1);
  // The websocket carries the message's length itself, so only the channel is added: 300 bytes
  // become 301.
  frame.push_back(static_cast<uint8_t>(channel));
  frame.insert(frame.end(), message.begin(), message.end());
  conn->writes.push_back(std::move(frame));
  // The stream allows one write at a time. With more than one frame queued, a write is in flight
  // and its completion starts the next.
  if (conn->writes.size() == 1) WriteNext(conn);
}

void WsTransport::WriteNext(std::shared_ptr<Conn> conn) {
  conn->ws.async_write(asio::buffer(conn->writes.front()), [this, conn](const boost::system::error_code& ec, size_t) {
    // Close clears the queue, so a write that ends after it has no front frame to report or pop.
    if (conn->closed || conn->writes.empty()) return;
    // Leaves out the channel byte, so the count matches the message that was given to SocketSend.
    WriteDone(conn->id, conn->writes.front().size() - 1);
    conn->writes.pop_front();
    if (ec) return Close(conn);
    if (!conn->writes.empty()) WriteNext(conn);
    else if (conn->closing) EndWrites(conn);
  });
}

// The peer answers the close after reading every message before it; the
// answer (the pending read sees it) or the deadline closes the socket.
void WsTransport::EndWrites(std::shared_ptr<Conn> conn) {
  // Whether the close succeeds or fails, the connection ends here. The pending read may finish
  // first and call Close itself; the second call then does nothing.
  conn->ws.async_close(websocket::close_code::normal, [this, conn](const boost::system::error_code&) { Close(conn); });
}

void WsTransport::SocketCloseAfterWrites(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  if (it == impl_->conns.end()) return;
  detail::BeginStreamClose(
      it->second, options().closeSeconds, [this](const std::shared_ptr<Conn>& c) { Close(c); },
      [this](const std::shared_ptr<Conn>& c) { EndWrites(c); });
}

// By value, because SocketClose passes the pointer held in conns and the erase below destroys it.
void WsTransport::Close(std::shared_ptr<Conn> conn) {
  if (conn->closed) return;
  conn->closed = true;
  conn->closeDeadline.cancel();
  boost::system::error_code ignored;
  // Ends the TCP stream directly, with no websocket close message; the orderly way goes through
  // EndWrites first.
  conn->ws.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  conn->ws.next_layer().close(ignored);
  conn->writes.clear();
  // A client still in its handshake has no id: it is not in conns, and no closed event is queued
  // for it.
  if (conn->id >= 0) {
    impl_->conns.erase(conn->id);
    QueueClosed(conn->id);
  }
}

void WsTransport::SocketClose(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  if (it != impl_->conns.end()) Close(it->second);
}

void WsTransport::SocketCloseAll() {
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
  impl_->acceptRetry.Cancel();
  impl_->resolver.cancel();
  auto handshaking = impl_->handshaking;
  for (auto& conn : handshaking) Close(conn);
  impl_->handshaking.clear();
  // Close erases from conns, so the loop needs a copy to keep its iterator valid.
  auto conns = impl_->conns;
  for (auto& [id, conn] : conns) Close(conn);
}

}  // namespace platform::net
