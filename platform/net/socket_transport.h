// What the socket transports (TCP, websocket, KCP over UDP) share: the
// settings, the Boost.Asio thread that runs every socket of one transport
// (or the owner's IoLoop, run on the owner's thread between its frames),
// and the hand-over of its events to the main thread's Poll.
//
// Every socket transport checks the bytes it reads before it allocates for
// them, caps how many connections it holds and how many bytes wait in each
// direction for one connection, and closes only the connection that broke a
// limit or sent a malformed frame.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/net/network_writer.h"
#include "platform/net/transport.h"

namespace platform::net {

class IoLoop;

struct SocketTransportOptions {
  // Port used when an address names none ("host" rather than "host:port").
  uint16_t port = 7777;
  // Longest message on either channel.
  size_t maxMessageSize = MAX_MESSAGE_SIZE;
  // A server refuses connections beyond this many.
  int maxConnections = 64;
  // Bytes one connection may have waiting to be sent, and waiting for the
  // main thread's Poll; a connection over either is closed.
  size_t maxQueuedBytes = 4 * 1024 * 1024;
  // A close first sends what was queued before it and waits for the peer
  // to end its side; after this many seconds it closes regardless (a peer
  // that does not read cannot hold the connection open).
  double closeSeconds = 2.0;
  // A websocket upgrade that has not finished after this many seconds is
  // closed.
  double handshakeSeconds = 5.0;

  // A server's connections that have not joined yet (see Admit) are
  // strangers: at most `maxUnjoined` of them at once and at most
  // `maxUnjoinedPerAddress` from one IP address; a newcomer over either
  // limit takes the place of the oldest stranger of its own address, or of
  // the address that holds the most, so strangers from a few addresses can
  // neither hold the cap nor push out a player who is joining. Each must join within `joinSeconds` of its accept, and may have
  // at most `unjoinedQueuedBytes` waiting to be read (also the longest
  // message it may send). 0 turns a limit off.
  int maxUnjoined = 0;
  int maxUnjoinedPerAddress = 0;
  double joinSeconds = 0;
  size_t unjoinedQueuedBytes = 0;

  // Null: the transport runs its sockets on a thread of its own. Else they
  // run on this loop, on the thread that runs it (its frame loop), which is
  // also the only thread that may call the transport.
  std::shared_ptr<IoLoop> loop;

  // Names the first bad field; empty when every field is usable.
  std::string Validate() const;
};

// "host:port" or "host" (then `defaultPort`). Empty when the form is bad.
struct SocketAddress {
  std::string host;
  uint16_t port = 0;
};
std::optional<SocketAddress> ParseSocketAddress(std::string_view address, uint16_t defaultPort);

// The local endpoint to listen on (an IP address, no name look-up); `kind`
// names the transport in the error.
platform::Result<std::pair<boost::asio::ip::address, uint16_t>> ListenEndpoint(std::string_view address,
                                                                               uint16_t defaultPort,
                                                                               std::string_view kind);
// Opens, binds and starts a TCP acceptor there; the bound port.
platform::Result<uint16_t> OpenAcceptor(boost::asio::ip::tcp::acceptor& acceptor, std::string_view address,
                                        uint16_t defaultPort, std::string_view kind);

namespace detail {

// The io thread, the event queue and each connection's byte accounts.
// Subclasses run their sockets on `io()` and report through the Queue...
// calls, which may be made from the io thread. "Io thread" below is the
// owner's thread for a transport on an IoLoop.
class SocketTransportBase : public Transport {
 public:
  explicit SocketTransportBase(SocketTransportOptions options);
  ~SocketTransportBase() override;

  void SetPort(uint16_t port) { options_.port = port; }
  uint16_t port() const { return options_.port; }
  const SocketTransportOptions& options() const { return options_; }

  void Poll(std::vector<TransportEvent>& out) override;
  std::string Address(int connectionId) const override;
  size_t MaxMessageSize(Channel channel) const override { return options_.maxMessageSize; }
  bool Send(int connectionId, std::span<const uint8_t> message, Channel channel) override;
  void Disconnect(int connectionId) override;
  void Shutdown() override;
  void HoldSends(bool hold) override;
  void Admit(int connectionId) override;

  // Open connections (server: accepted clients, websocket upgrades
  // included; client: 0 or 1).
  size_t connectionCount() const;
  // Of those, the ones that have not joined (a server's strangers).
  size_t unjoinedCount() const;

 protected:
  boost::asio::io_context& io() { return io_; }
  // Starts the io thread once (none on an IoLoop, whose next round runs
  // what the listen or connect started).
  void StartThread();
  bool isServer() const { return server_; }
  // A client's connect: runs `start` on the io thread. On a loop, until the
  // connection opens or fails, the loop also looks for work completed on
  // the socket library's own threads (its name look-ups).
  void PostConnect(std::function<void()> start);
  void SetRole(bool server) { server_ = server; }

  // Io thread: a new connection (the server numbers from 1; a client's is
  // CLIENT_CONNECTION_ID). Returns its id, or -1 when the cap is reached; a
  // stranger over its quota closes the oldest stranger first (SocketClose).
  // Unannounced, it holds its place but reports Connected only once
  // AnnounceConnection is called (a websocket upgrade in progress).
  int OpenConnection(std::string address, bool announce = true);
  void AnnounceConnection(int connectionId);
  // The longest message a connection may send now (smaller for strangers).
  size_t IncomingLimit(int connectionId) const;
  // A server keeps limits for strangers (see the options).
  bool StrangerLimits() const;
  void QueueData(int connectionId, Channel channel, std::vector<uint8_t> data);
  void QueueError(int connectionId, std::string error);
  // Marks the connection closed and reports it once; later calls do nothing.
  void QueueClosed(int connectionId);
  // A client's connect failed: Error, then Disconnected.
  void QueueConnectFailed(std::string error);
  // A write of `bytes` for the connection has left the queue.
  void WriteDone(int connectionId, size_t bytes);

  // Io thread: sends bytes of a whole message, or closes a connection at
  // once (what is still queued for it is dropped).
  virtual void SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) = 0;
  virtual void SocketClose(int connectionId) = 0;
  // Io thread: the main thread's close. What was sent before it still
  // leaves first, within `closeSeconds`; Disconnected comes once the
  // connection has closed.
  virtual void SocketCloseAfterWrites(int connectionId) { SocketClose(connectionId); }
  // Io thread: the sends and closes handed over together have all been
  // made (a transport may flush what they queued in one go).
  virtual void SocketSendsDone() {}
  // Io thread: closes every socket, the acceptor or client socket included.
  virtual void SocketCloseAll() = 0;
  // Io thread: the connection has joined; its stranger's limits end.
  virtual void SocketAdmitted(int connectionId) { (void)connectionId; }
  // The sends and closes run on the socket library (false: the transport
  // writes its sockets itself, on a loop outside the library).
  virtual bool SocketsOnLibrary() const { return true; }

 private:
  // Sends and closes wait here for the io thread, which takes all that
  // queued in one go: a frame's messages cost one hand-over, not one each.
  struct Outgoing {
    int connectionId = 0;
    std::vector<uint8_t> bytes;
    Channel channel = Channel::Reliable;
    bool close = false;
    // A close that drops what is still queued (a peer over its limit).
    bool hard = false;
  };
  void Hand(Outgoing item);
  void PostDrain();
  // Runs `fn` on the io thread, later.
  void PostIo(std::function<void()> fn);
  void EndConnectWatch();
  void DrainOutgoing();

  struct Account {
    std::string address;
    size_t queuedOut = 0;
    size_t queuedIn = 0;
    // Disconnect was called: no more sends, and what it reads is dropped.
    bool closing = false;
    // Connected has been reported.
    bool announced = true;
    // A client's own connection, or a server's that has joined.
    bool joined = true;
    std::chrono::steady_clock::time_point joinBy;
  };
  size_t QueueLimit(const Account& a) const;
  // Io thread: closes the strangers whose join time is over; sets the timer
  // for the next.
  void ExpireStrangers();
  void ArmJoinTimer();

  SocketTransportOptions options_;
  bool server_ = false;
  // The owner's loop, or the transport's own context for its io thread.
  std::unique_ptr<boost::asio::io_context> ownIo_;
  boost::asio::io_context& io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<TransportEvent> events_;
  std::map<int, Account> open_;
  int nextId_ = 1;
  bool shutDown_ = false;
  std::vector<Outgoing> outgoing_;
  bool drainPosted_ = false;
  bool holding_ = false;
  // Strangers closed since the memory was last given back; the heap is
  // trimmed in the Poll after the one that saw the last of a flood go.
  int strangersClosed_ = 0;
  bool trimDue_ = false;
  bool trimNext_ = false;
  // Io thread only.
  std::vector<Outgoing> draining_;
  boost::asio::steady_timer joinTimer_;
  // On a loop: the alarm that runs DrainOutgoing (0: none).
  int drainAlarm_ = 0;
  // On a loop: a client's connect holds the loop's watch for foreign work.
  bool connectWatch_ = false;
};

}  // namespace detail
}  // namespace platform::net
