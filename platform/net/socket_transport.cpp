/*
 * Shared core of the socket transports: it keeps the accounts of open connections and passes
 * messages between the threads that send and poll and the side that runs the sockets. Sends and
 * closes join one outgoing queue, which a drain hands to the subclass's Socket functions; what the
 * sockets report comes back through the Queue functions as events that Poll collects. The accounts
 * and both queues are guarded by mutex_, which is released before a Socket function is called. The
 * sockets run on a thread of their own or on a loop given in the options.
 */
#include "platform/net/socket_transport.h"

#include <algorithm>
#include <charconv>

#include <boost/asio/post.hpp>

#include "platform/net/io_loop.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::net {

// Returns the name of the first option out of range, or an empty string when all pass. The queue
// must hold at least one message of the largest size, or such a message could never be sent. For
// the unjoined limits and joinSeconds, 0 is valid and means no limit.
std::string SocketTransportOptions::Validate() const {
  if (maxMessageSize == 0 || maxMessageSize > 16 * 1024 * 1024) return "maxMessageSize";
  if (maxConnections < 1) return "maxConnections";
  if (maxQueuedBytes < maxMessageSize) return "maxQueuedBytes";
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(closeSeconds > 0 && closeSeconds <= 60)) return "closeSeconds";
  if (!(handshakeSeconds > 0 && handshakeSeconds <= 60)) return "handshakeSeconds";
  if (maxUnjoined < 0 || maxUnjoined > maxConnections) return "maxUnjoined";
  if (maxUnjoinedPerAddress < 0) return "maxUnjoinedPerAddress";
  if (!(joinSeconds >= 0 && joinSeconds <= 3600)) return "joinSeconds";
  if (unjoinedQueuedBytes != 0 && unjoinedQueuedBytes < 1024) return "unjoinedQueuedBytes";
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
    // The end test refuses trailing characters, as in "80x"; a number too large for `value` is
    // reported through ec.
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
  // make_address takes numeric addresses only; a host name is not looked up and ends as an error.
  auto ip = boost::asio::ip::make_address(parsed->host, ec);
  if (ec) return platform::Fail(code + "_address", "bad host " + parsed->host);
  return std::pair{ip, parsed->port};
}

// Opens, binds and listens, each step running only if the ones before it succeeded, so ec holds
// the first failure.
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
    // Closed again so that a later attempt can open the same acceptor.
    acceptor.close();
    return platform::Fail(std::string(kind) + "_listen", "cannot listen on " + std::string(address) + ": " + ec.message());
  }
  // Asked back from the socket because a requested port of 0 lets the system choose one.
  return acceptor.local_endpoint().port();
}

namespace detail {

namespace {

// Strangers that make a flood: once this many have gone and none is left,
// the heap they grew is given back.
constexpr int kTrimAfterStrangers = 16;

// The IP address of "address:port" (a stranger's quota is per address).
std::string_view HostOf(std::string_view address) {
  // The result is a view into `address` and is valid only as long as that text is.
  const size_t colon = address.rfind(':');
  return colon == std::string_view::npos ? address : address.substr(0, colon);
}

}  // namespace

// Without a loop the transport makes its own io_context, which StartThread later runs on a thread.
// With one it shares the loop's context and registers an alarm for draining; drainAlarm_ above 0
// is what PostDrain later tests to choose between the two.
SocketTransportBase::SocketTransportBase(SocketTransportOptions options)
    : options_(std::move(options)),
      ownIo_(options_.loop ? nullptr : std::make_unique<boost::asio::io_context>()),
      io_(options_.loop ? options_.loop->context() : *ownIo_),
      joinTimer_(io_) {
  if (options_.loop)
    drainAlarm_ = options_.loop->AddAlarm([this] {
      DrainOutgoing();
      // What the sends started on the library completes in its next round.
      if (SocketsOnLibrary()) options_.loop->NoteAsioWork();
    });
}

SocketTransportBase::~SocketTransportBase() {
  EndConnectWatch();
  // The alarm's callback holds `this`, so it must be gone before the object is.
  if (drainAlarm_ > 0) options_.loop->RemoveAlarm(drainAlarm_);
  // Subclasses call Shutdown in their own destructor, while their sockets
  // still exist; this only makes sure the thread is gone.
  if (thread_.joinable()) {
    work_.reset();
    io_.stop();
    thread_.join();
  }
}

void SocketTransportBase::StartThread() {
  // On a loop: what the listen or connect started on the socket library
  // (an accept that completed at once) runs in the loop's next round.
  if (options_.loop) return options_.loop->NoteAsioWork();
  // A second listen or connect finds the thread already running.
  if (thread_.joinable()) return;
  // The work guard keeps run() from returning while no handler is pending.
  work_.emplace(io_.get_executor());
  thread_ = std::thread([this] { io_.run(); });
}

// Appends the waiting events to `out` in the order they were queued and gives back the incoming
// room their data took, so the connection may queue more.
void SocketTransportBase::Poll(std::vector<TransportEvent>& out) {
  std::unique_lock lock(mutex_);
  // A flood of strangers has gone and the frame since has freed what the
  // network layer held for them: the heap goes back to the system.
  const bool trim = trimNext_;
  // The request to trim moves on one step per call: QueueClosed sets trimDue_, the next Poll turns
  // it into trimNext_, and the Poll after that trims. The caller thus has time between the two to
  // free the events it was given.
  trimNext_ = trimDue_;
  trimDue_ = false;
  for (auto& e : events_) {
    if (e.type == TransportEvent::Type::Data) {
      auto it = open_.find(e.connectionId);
      // The account may be gone already, since QueueClosed erases it while its data still waits
      // here; that data is delivered all the same.
      if (it != open_.end()) it->second.queuedIn -= std::min(it->second.queuedIn, e.data.size());
    }
    out.push_back(std::move(e));
  }
  events_.clear();
  if (trim) {
    // The queue grew to hold a flood's events at once; its storage goes too.
    events_.shrink_to_fit();
    // Trimming the heap can take a while, so other threads are not made to wait for the mutex
    // meanwhile.
    lock.unlock();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }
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

size_t SocketTransportBase::unjoinedCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(open_.begin(), open_.end(), [](const auto& a) { return !a.second.joined; }));
}

// True when any limit on unjoined connections is set. When none is, OpenConnection marks each
// connection as joined from the start.
bool SocketTransportBase::StrangerLimits() const {
  return options_.maxUnjoined > 0 || options_.maxUnjoinedPerAddress > 0 || options_.joinSeconds > 0 ||
         options_.unjoinedQueuedBytes > 0;
}

// The limit on bytes waiting to be polled; Send applies maxQueuedBytes to both kinds of
// connection. Takes no lock, so the caller must hold mutex_ for the account.
size_t SocketTransportBase::QueueLimit(const Account& a) const {
  return !a.joined && options_.unjoinedQueuedBytes > 0 ? options_.unjoinedQueuedBytes : options_.maxQueuedBytes;
}

size_t SocketTransportBase::IncomingLimit(int connectionId) const {
  std::lock_guard lock(mutex_);
  auto it = open_.find(connectionId);
  if (it == open_.end()) return options_.maxMessageSize;
  // A message larger than the connection's whole queue could not be queued, so the smaller limit
  // applies.
  return std::min(options_.maxMessageSize, QueueLimit(it->second));
}

// Lifts the stranger limits from a connection at once; the subclass hears of it later, on the
// socket side. A repeated call or an unknown id does nothing.
void SocketTransportBase::Admit(int connectionId) {
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.joined || shutDown_) return;
    it->second.joined = true;
  }
  PostIo([this, connectionId] { SocketAdmitted(connectionId); });
}

void SocketTransportBase::PostIo(std::function<void()> fn) {
  if (options_.loop) options_.loop->Post(std::move(fn));
  else boost::asio::post(io_, std::move(fn));
}

void SocketTransportBase::PostConnect(std::function<void()> start) {
  // The flag keeps holds and releases paired: several connects in a row take one hold, which
  // EndConnectWatch gives back once.
  if (options_.loop && !connectWatch_) {
    connectWatch_ = true;
    options_.loop->HoldForeignWork();
  }
  PostIo(std::move(start));
}

void SocketTransportBase::EndConnectWatch() {
  if (!connectWatch_) return;
  connectWatch_ = false;
  options_.loop->ReleaseForeignWork();
}

// True means the message was queued, not that it arrived. Its size is reserved in queuedOut here
// and given back by WriteDone.
bool SocketTransportBase::Send(int connectionId, std::span<const uint8_t> message, Channel channel) {
  if (message.empty() || message.size() > MaxMessageSize(channel)) return false;
  bool overflow = false;
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.closing || shutDown_) return false;
    // With a limit of 1000 and 900 bytes queued, a message of 200 overflows and one of 100 still
    // fits.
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
      // The mutex was released in between, so another thread may have closed or removed the
      // connection; it is looked up again.
      std::lock_guard lock(mutex_);
      auto it = open_.find(connectionId);
      if (it == open_.end() || it->second.closing || shutDown_) return false;
      it->second.closing = true;
    }
    Hand(Outgoing{connectionId, {}, Channel::Reliable, true, true});
    return false;
  }
  // The bytes are copied because they are written after this call has returned, when the caller's
  // span may be gone.
  Hand(Outgoing{connectionId, std::vector<uint8_t>(message.begin(), message.end()), channel, false});
  return true;
}

// Closes after the messages already sent: the close takes its place behind them in the same queue.
// Marking the account as closing makes further sends fail and a second call do nothing.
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
    // One drain takes the whole queue, so three sends before it runs post it once. During a hold
    // items only collect.
    wake = !drainPosted_ && !holding_;
    drainPosted_ |= wake;
  }
  if (wake) PostDrain();
}

// Ending a hold posts one drain for all that collected. A drain already posted when the hold
// begins still runs and takes what is queued by then.
void SocketTransportBase::HoldSends(bool hold) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    holding_ = hold;
    wake = !hold && !drainPosted_ && !outgoing_.empty();
    drainPosted_ |= wake;
  }
  if (wake) PostDrain();
}

void SocketTransportBase::PostDrain() {
  // On a loop the hand-over is an alarm due at once: it runs before the
  // loop next waits, with no wait of its own for a queued handler.
  if (drainAlarm_ > 0) options_.loop->SetAlarm(drainAlarm_, std::chrono::steady_clock::time_point::min());
  else boost::asio::post(io_, [this] { DrainOutgoing(); });
}

void SocketTransportBase::DrainOutgoing() {
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out keeps the lock short and leaves mutex_ free for socket functions that
    // report back through methods locking it.
    draining_.swap(outgoing_);
    // Cleared under the same lock as the swap, so an item added afterwards posts a new drain
    // instead of being left behind.
    drainPosted_ = false;
  }
  for (auto& item : draining_) {
    if (item.close && item.hard) SocketClose(item.connectionId);
    else if (item.close) SocketCloseAfterWrites(item.connectionId);
    else SocketSend(item.connectionId, std::move(item.bytes), item.channel);
  }
  // Clearing keeps the storage, which the next swap gives back to outgoing_.
  draining_.clear();
  SocketSendsDone();
}

// Refuses new work, closes the sockets, waits for their handlers, then resets the state so that
// the transport can start again.
void SocketTransportBase::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
  }
  auto closeAll = [this] {
    joinTimer_.cancel();
    SocketCloseAll();
  };
  if (thread_.joinable()) {
    // The closes run on the socket thread. Dropping the work guard then lets run() return once the
    // cancelled operations have completed, which a stop() would cut short.
    boost::asio::post(io_, closeAll);
    work_.reset();
    thread_.join();
  } else {
    closeAll();
    // On a loop, what the closes cancelled completes now, while the
    // sockets it refers to still exist; the loop may outlive them.
    if (options_.loop) io_.poll();
  }
  EndConnectWatch();
  std::lock_guard lock(mutex_);
  // Events the closes have just queued are dropped too, so a later Poll does not report them.
  events_.clear();
  open_.clear();
  outgoing_.clear();
  drainPosted_ = false;
  if (drainAlarm_ > 0) options_.loop->CancelAlarm(drainAlarm_);
  holding_ = false;
  strangersClosed_ = 0;
  trimDue_ = trimNext_ = false;
  // The transport may listen or connect again.
  if (!options_.loop) io_.restart();
  shutDown_ = false;
}

// Registers a connection and returns its id, or -1 when it is refused. A client has one fixed id
// and skips the limits. With `announce` false no Connected event is queued until
// AnnounceConnection is called.
int SocketTransportBase::OpenConnection(std::string address, bool announce) {
  if (!server_) EndConnectWatch();
  std::vector<int> evicted;
  int id = CLIENT_CONNECTION_ID;
  bool stranger = false;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return -1;
    if (server_) {
      stranger = StrangerLimits();
      size_t held = open_.size();
      if (stranger) {
        // Room for a newcomer is made among the strangers (joined
        // connections are never touched): the oldest of its own address
        // (ids grow with time) when that address holds its share, else,
        // when all strangers' places are taken, the oldest of the address
        // that holds the most. A player's one connection is thus never
        // what a flood from a few addresses pushes out.
        const std::string_view host = HostOf(address);
        std::map<std::string_view, std::pair<int, int>> byHost;  // count, oldest id
        int strangers = 0;
        for (const auto& [k, a] : open_) {
          if (a.joined) continue;
          auto& [count, first] = byHost[HostOf(a.address)];
          // The first id met for a host is kept as its oldest, which relies on open_ being walked
          // in rising id order.
          if (count++ == 0) first = k;
          ++strangers;
        }
        auto own = byHost.find(host);
        if (options_.maxUnjoinedPerAddress > 0 && own != byHost.end() &&
            own->second.first >= options_.maxUnjoinedPerAddress) {
          // With a share of 2 and strangers 5 and 9 from the newcomer's address, 5 has to go.
          evicted.push_back(own->second.second);
        } else if (options_.maxUnjoined > 0 && strangers >= options_.maxUnjoined) {
          // On equal counts the host with the older stranger loses. byHost cannot be empty here,
          // since there is at least one stranger.
          auto most = byHost.begin();
          for (auto it = byHost.begin(); it != byHost.end(); ++it)
            if (it->second.first > most->second.first ||
                (it->second.first == most->second.first && it->second.second < most->second.second))
              most = it;
          evicted.push_back(most->second.second);
        }
        // Victims are still in open_ but count as gone: with 10 of 10 places taken and one victim,
        // the newcomer fits. If it is refused all the same, nobody is closed.
        held -= evicted.size();
      }
      if (static_cast<int>(held) >= options_.maxConnections) return -1;
      id = nextId_++;
    }
    Account account;
    account.address = std::move(address);
    account.announced = announce;
    account.joined = !stranger;
    if (stranger && options_.joinSeconds > 0)
      account.joinBy = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(options_.joinSeconds));
    open_[id] = std::move(account);
    if (announce) {
      TransportEvent e;
      e.type = TransportEvent::Type::Connected;
      e.connectionId = id;
      events_.push_back(std::move(e));
    }
  }
  // Done after the lock is released because QueueError takes it itself. The error goes first so
  // that Poll reports the reason ahead of the Disconnected event.
  for (int victim : evicted) {
    QueueError(victim, "a newer stranger took its place");
    SocketClose(victim);
  }
  if (stranger && options_.joinSeconds > 0) ArmJoinTimer();
  return id;
}

// Reports a connection opened with `announce` false, once. From here on its errors and its end are
// reported as well.
void SocketTransportBase::AnnounceConnection(int connectionId) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(connectionId);
  if (it == open_.end() || it->second.announced) return;
  it->second.announced = true;
  TransportEvent e;
  e.type = TransportEvent::Type::Connected;
  e.connectionId = connectionId;
  events_.push_back(std::move(e));
}

void SocketTransportBase::ExpireStrangers() {
  std::vector<int> expired;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Ids are collected first, since closing can lead to QueueClosed, which locks mutex_ and
    // erases from open_.
    for (const auto& [id, a] : open_)
      if (!a.joined && a.joinBy <= now) expired.push_back(id);
  }
  for (int id : expired) {
    QueueError(id, "no join in time");
    SocketClose(id);
  }
  ArmJoinTimer();
}

// Sets the one shared timer to the earliest deadline among the strangers, or cancels it when none
// is left.
void SocketTransportBase::ArmJoinTimer() {
  std::optional<std::chrono::steady_clock::time_point> next;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    for (const auto& [id, a] : open_)
      if (!a.joined && (!next || a.joinBy < *next)) next = a.joinBy;
  }
  if (!next) {
    joinTimer_.cancel();
    return;
  }
  // The timer already stands at this deadline; setting it again would cancel the wait in progress.
  if (joinTimer_.expiry() == *next) return;
  joinTimer_.expires_at(*next);
  joinTimer_.async_wait([this](const boost::system::error_code& ec) {
    // A wait that was cancelled or moved completes with an error and must not expire anyone.
    if (!ec) ExpireStrangers();
  });
}

// Queues a received message for Poll, or closes the connection when its unread bytes would pass
// its limit. Data for a connection that is closing is dropped.
void SocketTransportBase::QueueData(int connectionId, Channel channel, std::vector<uint8_t> data) {
  bool overflow = false;
  {
    std::lock_guard lock(mutex_);
    auto it = open_.find(connectionId);
    if (it == open_.end() || it->second.closing) return;
    if (it->second.queuedIn + data.size() > QueueLimit(it->second)) {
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

// Only reports; closing is left to the caller. An id no longer in open_ is still reported.
void SocketTransportBase::QueueError(int connectionId, std::string error) {
  std::lock_guard lock(mutex_);
  // Nothing is reported of a connection that was never reported.
  if (auto it = open_.find(connectionId); it != open_.end() && !it->second.announced) return;
  TransportEvent e;
  e.type = TransportEvent::Type::Error;
  e.connectionId = connectionId;
  e.error = std::move(error);
  events_.push_back(std::move(e));
}

// Ends a connection's account. A second call finds no account and returns, so Disconnected is not
// queued twice.
void SocketTransportBase::QueueClosed(int connectionId) {
  std::lock_guard lock(mutex_);
  auto it = open_.find(connectionId);
  if (it == open_.end()) return;
  // Read before the erase, which invalidates the iterator.
  const bool announced = it->second.announced;
  if (!it->second.joined) ++strangersClosed_;
  open_.erase(it);
  // The count adds up across polls, and the trim waits until no stranger is left: 16 gone with one
  // still open does nothing yet.
  if (strangersClosed_ >= kTrimAfterStrangers &&
      std::none_of(open_.begin(), open_.end(), [](const auto& a) { return !a.second.joined; })) {
    strangersClosed_ = 0;
    trimDue_ = true;
  }
  // An upgrade that never finished was never reported.
  if (!announced) return;
  TransportEvent e;
  e.type = TransportEvent::Type::Disconnected;
  e.connectionId = connectionId;
  events_.push_back(std::move(e));
}

// Reports a failed connect as an Error followed by a Disconnected event, with no Connected needed
// before them.
void SocketTransportBase::QueueConnectFailed(std::string error) {
  EndConnectWatch();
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
  // Writes may finish after the account is gone, which is ignored; the min keeps the unsigned
  // count from wrapping below zero.
  if (it != open_.end()) it->second.queuedOut -= std::min(it->second.queuedOut, bytes);
}

}  // namespace detail
}  // namespace platform::net
