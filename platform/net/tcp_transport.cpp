/*
 * Carries framed messages over one TCP stream per connection, as a server or as a client. Listen
 * keeps an accept pending and Connect resolves and connects; both then take an id from
 * OpenConnection, enter the connection in the map and start its read loop. Reads alternate between
 * a header and a body and hand whole messages to QueueData, while outgoing frames wait in a queue
 * with one write in flight. Handlers hold a shared pointer to their connection, so it outlives its
 * map entry until they have run. A registered connection ends through Close, which acts once.
 */
#include "platform/net/tcp_transport.h"

#include <array>
#include <deque>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/net/stream_close.h"

namespace platform::net {

namespace asio = boost::asio;
using asio::ip::tcp;

// Pending operations point into the header, the body and the front of the write queue, so those
// live here and not in a handler's locals.
struct TcpTransport::Conn {
  explicit Conn(asio::io_context& io) : socket(io), closeDeadline(io) {}
  // Stays -1 until OpenConnection returns an id; a negative result there means the connection was
  // refused.
  int id = -1;
  tcp::socket socket;
  // Closing: the queued writes go, then the stream's end; the deadline
  // ends the wait for the peer's.
  bool closing = false;
  asio::steady_timer closeDeadline;
  std::array<uint8_t, HEADER_SIZE> header{};
  std::vector<uint8_t> body;
  // The front frame is the one being written and stays until its completion. Adding frames behind
  // it leaves it in place in a deque.
  std::deque<std::vector<uint8_t>> writes;
  bool closed = false;
  // The longest frame it may send now (smaller while a stranger).
  size_t maxIn = 0;
};

struct TcpTransport::Impl {
  explicit Impl(asio::io_context& io) : acceptor(io), resolver(io), acceptRetry(io) {}
  tcp::acceptor acceptor;
  tcp::resolver resolver;
  detail::AcceptBackOff acceptRetry;
  std::map<int, std::shared_ptr<Conn>> conns;  // io thread only
  std::shared_ptr<Conn> connecting;             // a client's socket until it connects
};

TcpTransport::TcpTransport(SocketTransportOptions options)
    : SocketTransportBase(options), impl_(std::make_unique<Impl>(io())) {}

TcpTransport::~TcpTransport() { Shutdown(); }

platform::Result<void> TcpTransport::Listen(std::string_view address) {
  if (auto bad = options().Validate(); !bad.empty()) return platform::Fail("tcp_options", "bad option " + bad);
  auto bound = OpenAcceptor(impl_->acceptor, address, port(), "tcp");
  if (!bound.ok()) return bound.error();
  boundPort_ = bound.value();
  SetRole(true);
  // From here on the accept handler starts the next accept itself.
  Accept();
  StartThread();
  return {};
}

platform::Result<void> TcpTransport::Connect(std::string_view address) {
  auto parsed = ParseSocketAddress(address, port());
  if (!parsed) return platform::Fail("tcp_address", "bad address " + std::string(address));
  SetRole(false);
  auto conn = std::make_shared<Conn>(io());
  // The lambda keeps its own host and port, because parsed ends with this call while the resolve
  // runs later.
  PostConnect([this, conn, host = parsed->host, port = parsed->port] {
    // Without an id the socket is not in conns yet; this pointer is how SocketCloseAll finds and
    // closes it.
    impl_->connecting = conn;
    impl_->resolver.async_resolve(
        host, std::to_string(port),
        [this, conn](const boost::system::error_code& ec, tcp::resolver::results_type results) {
          if (ec) {
            impl_->connecting.reset();
            return QueueConnectFailed("cannot resolve: " + ec.message());
          }
          // Tries the resolved endpoints in turn, so ec is set only when none of them connected;
          // ep is the one that did.
          asio::async_connect(conn->socket, results,
                              [this, conn](const boost::system::error_code& ec, const tcp::endpoint& ep) {
                                impl_->connecting.reset();
                                if (ec) return QueueConnectFailed("cannot connect: " + ec.message());
                                boost::system::error_code ignored;
                                conn->socket.set_option(tcp::no_delay(true), ignored);
                                conn->id = OpenConnection(ep.address().to_string() + ":" + std::to_string(ep.port()));
                                if (conn->id < 0) {
                                  conn->socket.close(ignored);
                                  return;
                                }
                                // A client takes full-size messages from the start, while an
                                // accepted connection begins with IncomingLimit until
                                // SocketAdmitted.
                                conn->maxIn = options().maxMessageSize;
                                impl_->conns[conn->id] = conn;
                                StartReading(conn);
                              });
        });
  });
  StartThread();
  return {};
}

void TcpTransport::Accept() {
  // Each round needs a fresh socket to accept into; the handler keeps it alive.
  auto conn = std::make_shared<Conn>(io());
  impl_->acceptor.async_accept(conn->socket, [this, conn](const boost::system::error_code& ec) {
    // A closed acceptor ends the chain here, with no further accept.
    if (ec == asio::error::operation_aborted || !impl_->acceptor.is_open()) return;
    // Other errors wait before the retry, so one that persists does not make this handler spin.
    if (ec) return impl_->acceptRetry.Wait([this] { Accept(); });
    impl_->acceptRetry.Reset();
    boost::system::error_code ignored;
    conn->socket.set_option(tcp::no_delay(true), ignored);
    // This call overwrites the result of set_option, so the test below tells only whether the
    // peer's address could be read. A peer that has already gone gets an empty address.
    auto ep = conn->socket.remote_endpoint(ignored);
    conn->id = OpenConnection(ignored ? std::string() : ep.address().to_string() + ":" + std::to_string(ep.port()));
    if (conn->id < 0) {
      conn->socket.close(ignored);
    } else {
      conn->maxIn = IncomingLimit(conn->id);
      impl_->conns[conn->id] = conn;
      StartReading(conn);
    }
    Accept();
  });
}

void TcpTransport::SocketAdmitted(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  // Counts from the next header parsed; a body already being read was checked against the old
  // limit. An id that has closed meanwhile is skipped.
  if (it != impl_->conns.end()) it->second->maxIn = options().maxMessageSize;
}

bool TcpTransport::ParseHeader(std::span<const uint8_t, HEADER_SIZE> h, size_t maxMessage, size_t& length,
                               Channel& channel) {
  // Little-endian: bytes 06 00 00 00 00 give framed 6, so a message of 5 bytes on the reliable
  // channel. The casts come before the shifts because a byte promoted to int could overflow in the
  // shift by 24.
  const uint32_t framed = static_cast<uint32_t>(h[0]) | static_cast<uint32_t>(h[1]) << 8 |
                          static_cast<uint32_t>(h[2]) << 16 | static_cast<uint32_t>(h[3]) << 24;
  // The length counts the channel byte.
  if (framed < 2 || framed - 1 > maxMessage || h[4] > 1) return false;
  length = framed - 1;
  channel = static_cast<Channel>(h[4]);
  return true;
}

void TcpTransport::StartReading(const std::shared_ptr<Conn>& conn) {
  asio::async_read(conn->socket, asio::buffer(conn->header), [this, conn](const boost::system::error_code& ec, size_t) {
    // The peer's end of stream arrives here as an error too, and so leads to Close.
    if (ec || conn->closed) return Close(conn);
    size_t length = 0;
    Channel channel{};
    if (!ParseHeader(conn->header, conn->maxIn, length, channel)) {
      QueueError(conn->id, "malformed frame");
      return Close(conn);
    }
    // Sized only after ParseHeader has held the announced length against maxIn, so a peer cannot
    // make this allocate more than its limit.
    conn->body.resize(length);
    asio::async_read(conn->socket, asio::buffer(conn->body), [this, conn, channel](const boost::system::error_code& ec, size_t) {
      if (ec || conn->closed) return Close(conn);
      QueueData(conn->id, channel, std::move(conn->body));
      conn->body = {};
      if (!conn->closed) StartReading(conn);
    });
  });
}

void TcpTransport::SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) {
  auto it = impl_->conns.find(connectionId);
  // Once closing is set, new messages are dropped; the frames queued before it are the last to go.
  if (it == impl_->conns.end() || it->second->closed || it->second->closing) return;
  auto conn = it->second;
  // A message of 300 bytes gives length 301, sent as 2D 01 00 00, then the channel byte; the whole
  // frame is 305 bytes.
  const uint32_t length = static_cast<uint32_t>(message.size() + 1);
  std::vector<uint8_t> frame(HEADER_SIZE + message.size());
  for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  frame[4] = static_cast<uint8_t>(channel);
  std::copy(message.begin(), message.end(), frame.begin() + HEADER_SIZE);
  conn->writes.push_back(std::move(frame));
  // A size of 1 means that no write was in flight. Otherwise the running write's completion
  // reaches this frame; two writes at once could mix their bytes in the stream.
  if (conn->writes.size() == 1) WriteNext(conn);
}

// One write at a time; each completion starts the next.
void TcpTransport::WriteNext(const std::shared_ptr<Conn>& conn) {
  asio::async_write(conn->socket, asio::buffer(conn->writes.front()),
                    [this, conn](const boost::system::error_code& ec, size_t) {
                      // Close empties the queue before the cancelled write's handler runs, so
                      // front() must not be touched then.
                      if (conn->closed || conn->writes.empty()) return;
                      // Counts the message without its header, and is reported for a failed write
                      // as well. It must come before the pop, which destroys the frame.
                      WriteDone(conn->id, conn->writes.front().size() - HEADER_SIZE);
                      conn->writes.pop_front();
                      if (ec) return Close(conn);
                      if (!conn->writes.empty()) WriteNext(conn);
                      else if (conn->closing) EndWrites(conn);
                    });
}

// The peer reads the end of the stream after the last message; its own
// close (the read loop sees it) or the deadline closes ours.
void TcpTransport::EndWrites(const std::shared_ptr<Conn>& conn) {
  boost::system::error_code ignored;
  // Only the sending side ends; the pending read goes on and still delivers what the peer sends
  // until its end of stream.
  conn->socket.shutdown(tcp::socket::shutdown_send, ignored);
}

void TcpTransport::SocketCloseAfterWrites(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  if (it == impl_->conns.end()) return;
  detail::BeginStreamClose(
      it->second, options().closeSeconds, [this](const std::shared_ptr<Conn>& c) { Close(c); },
      [this](const std::shared_ptr<Conn>& c) { EndWrites(c); });
}

// Takes the pointer by value: SocketClose passes the map's own one, which the erase below
// destroys, and this copy keeps the connection alive to the end.
void TcpTransport::Close(std::shared_ptr<Conn> conn) {
  if (conn->closed) return;
  // Set before the socket closes, because the handlers that the close cancels test it, and the
  // read handler calls Close again.
  conn->closed = true;
  conn->closeDeadline.cancel();
  boost::system::error_code ignored;
  conn->socket.shutdown(tcp::socket::shutdown_both, ignored);
  conn->socket.close(ignored);
  conn->writes.clear();
  impl_->conns.erase(conn->id);
  QueueClosed(conn->id);
}

void TcpTransport::SocketClose(int connectionId) {
  auto it = impl_->conns.find(connectionId);
  if (it != impl_->conns.end()) Close(it->second);
}

void TcpTransport::SocketCloseAll() {
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
  impl_->acceptRetry.Cancel();
  impl_->resolver.cancel();
  if (impl_->connecting) impl_->connecting->socket.close(ignored);
  impl_->connecting.reset();
  // Close erases from the map, which would break a loop over the original, so the loop runs over a
  // copy.
  auto conns = impl_->conns;
  for (auto& [id, conn] : conns) Close(conn);
}

}  // namespace platform::net
