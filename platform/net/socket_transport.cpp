#include "platform/net/socket_transport.h"

#include <charconv>

#include <boost/asio/post.hpp>

namespace platform::net {

std::string SocketTransportOptions::Validate() const {
  if (maxMessageSize == 0 || maxMessageSize > 16 * 1024 * 1024) return "maxMessageSize";
  if (maxConnections < 1) return "maxConnections";
  if (maxQueuedBytes < maxMessageSize) return "maxQueuedBytes";
  if (!(closeSeconds > 0 && closeSeconds <= 60)) return "closeSeconds";
  return {};
}

std::optional<SocketAddress> ParseSocketAddress(std::string_view address, uint16_t defaultPort) {
  SocketAddress a;
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    a.host = std::string(address);
    a.port = defaultPort;
  } else {
    a.host = std::string(address.substr(0, colon));
    const std::string_view digits = address.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > 65535) return std::nullopt;
    a.port = static_cast<uint16_t>(value);
  }
  if (a.host.empty()) a.host = "0.0.0.0";
  return a;
}

platform::Result<std::pair<boost::asio::ip::address, uint16_t>> ListenEndpoint(std::string_view address,
                                                                               uint16_t defaultPort,
                                                                               std::string_view kind) {
  const std::string code(kind);
  auto parsed = ParseSocketAddress(address, defaultPort);
  if (!parsed) return platform::Fail(code + "_address", "bad address " + std::string(address));
  boost::system::error_code ec;
  auto ip = boost::asio::ip::make_address(parsed->host, ec);
  if (ec) return platform::Fail(code + "_address", "bad host " + parsed->host);
  return std::pair{ip, parsed->port};
}

platform::Result<uint16_t> OpenAcceptor(boost::asio::ip::tcp::acceptor& acceptor, std::string_view address,
                                        uint16_t defaultPort, std::string_view kind) {
  using boost::asio::ip::tcp;
  auto local = ListenEndpoint(address, defaultPort, kind);
  if (!local.ok()) return local.error();
  tcp::endpoint endpoint(local.value().first, local.value().second);
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec) {
    acceptor.close();
    return platform::Fail(std::string(kind) + "_listen", "cannot listen on " + std::string(address) + ": " + ec.message());
  }
  return acceptor.local_endpoint().port();
}

namespace detail {

SocketTransportBase::SocketTransportBase(SocketTransportOptions options) : options_(options) {}

SocketTransportBase::~SocketTransportBase() {
  // Subclasses call Shutdown in their own destructor, while their sockets
  // still exist; this only makes sure the thread is gone.
  if (thread_.joinable()) {
    work_.reset();
    io_.stop();
    thread_.join();
  }
}

void SocketTransportBase::StartThread() {
  if (thread_.joinable()) return;
  work_.emplace(io_.get_executor());
  thread_ = std::thread([this] { io_.run(); });
}

void SocketTransportBase::Poll(std::vector<TransportEvent>& out) {
  std::lock_guard lock(mutex_);
  for (auto& e : events_) {
    if (e.type == TransportEvent::Type::Data) {
      auto it = open_.find(e.connectionId);
      if (it != open_.end()) it->second.queuedIn -= std::min(it->second.queuedIn, e.data.size());
    }
    out.push_back(std::move(e));
  }
  events_.clear();
}

std::string SocketTransportBase::Address(int connectionId) const {
  std::lock_guard lock(mutex_);
  auto it = open_.find(connectionId);
  return it == open_.end() ? std::string() : it->second.address;
}

size_t SocketTransportBase::connectionCount() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

bool SocketTransportBase::Send(int connectionId, std::span<const uint8_t> message, Channel channel) {
  if (message.empty() || message.size() > MaxMessageSize(channel)) return false;
  bool overflow = false;
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.closing || shutDown_) return false;
    if (it->second.queuedOut + message.size() > options_.maxQueuedBytes) {
      overflow = true;
    } else {
      it->second.queuedOut += message.size();
    }
  }
  if (overflow) {
    // A peer that does not read its messages loses its connection, not ours;
    // what waits for it is dropped.
    {
      std::lock_guard lock(mutex_);
      auto it = open_.find(connectionId);
      if (it == open_.end() || it->second.closing || shutDown_) return false;
      it->second.closing = true;
    }
    Hand(Outgoing{connectionId, {}, Channel::Reliable, true, true});
    return false;
  }
  Hand(Outgoing{connectionId, std::vector<uint8_t>(message.begin(), message.end()), channel, false});
  return true;
}

void SocketTransportBase::Disconnect(int connectionId) {
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.closing || shutDown_) return;
    it->second.closing = true;
  }
  Hand(Outgoing{connectionId, {}, Channel::Reliable, true, false});
}

void SocketTransportBase::Hand(Outgoing item) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(item));
    wake = !drainPosted_ && !holding_;
    drainPosted_ |= wake;
  }
  if (wake) boost::asio::post(io_, [this] { DrainOutgoing(); });
}

void SocketTransportBase::HoldSends(bool hold) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    holding_ = hold;
    wake = !hold && !drainPosted_ && !outgoing_.empty();
    drainPosted_ |= wake;
  }
  if (wake) boost::asio::post(io_, [this] { DrainOutgoing(); });
}

void SocketTransportBase::DrainOutgoing() {
  {
    std::lock_guard lock(mutex_);
    draining_.swap(outgoing_);
    drainPosted_ = false;
  }
  for (auto& item : draining_) {
    if (item.close && item.hard) SocketClose(item.connectionId);
    else if (item.close) SocketCloseAfterWrites(item.connectionId);
    else SocketSend(item.connectionId, std::move(item.bytes), item.channel);
  }
  draining_.clear();
  SocketSendsDone();
}

void SocketTransportBase::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
  }
  if (thread_.joinable()) {
    boost::asio::post(io_, [this] { SocketCloseAll(); });
    work_.reset();
    thread_.join();
  } else {
    SocketCloseAll();
  }
  std::lock_guard lock(mutex_);
  events_.clear();
  open_.clear();
  outgoing_.clear();
  drainPosted_ = false;
  holding_ = false;
  // The transport may listen or connect again.
  io_.restart();
  shutDown_ = false;
}

int SocketTransportBase::OpenConnection(std::string address) {
  std::lock_guard lock(mutex_);
  if (shutDown_) return -1;
  int id = CLIENT_CONNECTION_ID;
  if (server_) {
    if (static_cast<int>(open_.size()) >= options_.maxConnections) return -1;
    id = nextId_++;
  }
  open_[id] = Account{std::move(address), 0, 0};
  TransportEvent e;
  e.type = TransportEvent::Type::Connected;
  e.connectionId = id;
  events_.push_back(std::move(e));
  return id;
}

void SocketTransportBase::QueueData(int connectionId, Channel channel, std::vector<uint8_t> data) {
  bool overflow = false;
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.closing) return;
    if (it->second.queuedIn + data.size() > options_.maxQueuedBytes) {
      overflow = true;
    } else {
      it->second.queuedIn += data.size();
      TransportEvent e;
      e.type = TransportEvent::Type::Data;
      e.connectionId = connectionId;
      e.channel = channel;
      e.data = std::move(data);
      events_.push_back(std::move(e));
    }
  }
  if (overflow) {
    QueueError(connectionId, "too many bytes waiting to be read");
    SocketClose(connectionId);
  }
}

void SocketTransportBase::QueueError(int connectionId, std::string error) {
  std::lock_guard lock(mutex_);
  TransportEvent e;
  e.type = TransportEvent::Type::Error;
  e.connectionId = connectionId;
  e.error = std::move(error);
  events_.push_back(std::move(e));
}

void SocketTransportBase::QueueClosed(int connectionId) {
  std::lock_guard lock(mutex_);
  if (!open_.erase(connectionId)) return;
  TransportEvent e;
  e.type = TransportEvent::Type::Disconnected;
  e.connectionId = connectionId;
  events_.push_back(std::move(e));
}

void SocketTransportBase::QueueConnectFailed(std::string error) {
  std::lock_guard lock(mutex_);
  open_.erase(CLIENT_CONNECTION_ID);
  TransportEvent e;
  e.type = TransportEvent::Type::Error;
  e.connectionId = CLIENT_CONNECTION_ID;
  e.error = std::move(error);
  events_.push_back(e);
  e.type = TransportEvent::Type::Disconnected;
  e.error.clear();
  events_.push_back(std::move(e));
}

void SocketTransportBase::WriteDone(int connectionId, size_t bytes) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(connectionId);
  if (it != open_.end()) it->second.queuedOut -= std::min(it->second.queuedOut, bytes);
}

}  // namespace detail
}  // namespace platform::net
