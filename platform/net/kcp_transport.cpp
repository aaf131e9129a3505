#include "platform/net/kcp_transport.h"

#include <linux/filter.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <random>

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/net/io_loop.h"
#include "platform/net/udp_batch.h"

namespace platform::net {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

constexpr size_t kMaxDatagram = 1500;
constexpr size_t kHeader = 5;  // kind + conv
constexpr size_t kChallenge = kHeader + 4;  // + cookie
constexpr uint32_t kHandshakeRetryMs = 200;
// A stranger's receive window (segments), until it joins: what it can make
// the server hold out of order stays small.
constexpr uint16_t kStrangerWindow = 32;
// Short hellos of older clients, answered every second time (see
// AnswerShortHello).
constexpr size_t kShortHelloSlots = 1024;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

std::vector<uint8_t> Control(uint8_t kind, uint32_t conv) {
  std::vector<uint8_t> d{kind};
  Put32(d, conv);
  return d;
}

std::string Text(const udp::endpoint& e) { return e.address().to_string() + ":" + std::to_string(e.port()); }

}  // namespace

struct KcpTransport::Impl {
  struct Conn {
    int id = -1;
    uint32_t conv = 0;
    udp::endpoint peer;
    std::unique_ptr<kcp::Kcp> kcp;
    uint32_t lastRecv = 0, lastSend = 0;
    bool closed = false;
    bool flushQueued = false;
    // Closing: KCP keeps sending and resending what was queued before the
    // close until the peer has acknowledged all of it or `closeBy` passes;
    // what the peer sends is dropped, apart from its acknowledgements.
    bool closing = false;
    uint32_t closeBy = 0;
    // Not joined yet: a small receive window, short messages.
    bool stranger = false;
  };

  Impl(KcpTransport& owner, asio::io_context& io)
      : owner(owner), socket(io), timer(io), resolver(io), start(std::chrono::steady_clock::now()) {
    std::random_device rd;
    secret = (static_cast<uint64_t>(rd()) << 32) | rd();
    convSeed.seed(rd());
    if (auto& loop = owner.options().loop) {
      alarm = loop->AddAlarm([this] {
        if (!Open()) return;
        armed = false;
        Tick();
      });
    }
  }
  ~Impl() {
    CloseSocket();
    if (alarm > 0) owner.options().loop->RemoveAlarm(alarm);
  }

  // On a loop the socket leaves the socket library once it is open: the
  // loop's own set watches it from then until its close, and it is read
  // and written directly. Off a loop the library's wait wakes the reads.
  bool Open() const { return fd >= 0 || socket.is_open(); }
  int Fd() { return fd >= 0 ? fd : socket.native_handle(); }
  // False when the loop cannot watch the socket (it is then closed).
  bool Adopt() {
    auto& loop = owner.options().loop;
    if (!loop) {
      Receive();
      return true;
    }
    fd = socket.release();
    // Read at frame times when the loop's frames read so: what lands
    // between frames waits for the frame (no wake-up of its own), and KCP
    // times it by its arrival.
    UdpBatch::StampArrivals(fd);
    watch = loop->Watch(fd, [this] { ReadAll(Fd()); }, true);
    if (watch < 0) CloseSocket();
    return fd >= 0;
  }
  // A server whose loop reads at frames: a second socket on the port, in
  // the port's group (SO_REUSEPORT), to which the kernel steers every
  // datagram but a reliable one of acknowledgements alone (a handshake, a
  // peer's data, a goodbye), read as it comes. So a phone's command is
  // acknowledged at once (its round trips stay short), and what waits for
  // the frame is only what nothing waits on. None when the kernel will not
  // steer (all is then read at frames).
  void OpenPrompt(const udp::endpoint& local) {
    auto& loop = owner.options().loop;
    if (!loop || !loop->readsAtFrames()) return;
    const int on = 1;
    const int s = ::socket(local.protocol().family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    auto steer = SteeringProgram();
    sock_fprog prog{static_cast<unsigned short>(steer.size()), steer.data()};
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        ::bind(s, local.data(), static_cast<socklen_t>(local.size())) != 0 ||
        ::setsockopt(s, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &prog, sizeof prog) != 0) {
      ::close(s);
      return;
    }
    UdpBatch::StampArrivals(s);
    promptWatch = loop->Watch(s, [this, s] { ReadAll(s); });
    if (promptWatch < 0) return (void)::close(s);
    promptFd = s;
  }
  // The group's first socket (0) is the one read at frames, the second (1)
  // the prompt one. A load past the datagram's end ends the program with 0.
  static std::vector<sock_filter> SteeringProgram() {
    std::vector<sock_filter> p;
    constexpr uint32_t kMaxSegments = kMaxDatagram / kcp::OVERHEAD;
    // Each test that finds the datagram prompt jumps to the last
    // instruction; past the segments that room can hold, it is prompt too.
    const auto total = static_cast<uint32_t>(2 + 2 * kMaxSegments + 1);
    auto toPrompt = [&](uint32_t at) { return static_cast<uint8_t>(total - 1 - at - 1); };
    p.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 0));
    p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, RELIABLE, 0, toPrompt(1)));
    for (uint32_t i = 0; i < kMaxSegments; ++i) {
      // Segments other than data carry no bytes: the next starts 24 on.
      p.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 1 + i * static_cast<uint32_t>(kcp::OVERHEAD) + 4));
      const auto at = static_cast<uint32_t>(p.size());
      p.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kcp::CMD_PUSH, toPrompt(at), 0));
    }
    p.push_back(BPF_STMT(BPF_RET | BPF_K, 1));
    return p;
  }

  void CloseSocket() {
    if (promptFd >= 0) {
      owner.options().loop->Unwatch(promptWatch);
      ::close(promptFd);
      promptFd = -1;
      promptWatch = -1;
    }
    if (fd >= 0) {
      owner.options().loop->Unwatch(watch);
      ::close(fd);
      fd = -1;
      watch = -1;
      held.clear();
    }
    boost::system::error_code ignored;
    socket.close(ignored);
  }

  uint32_t Now() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }

  uint32_t Cookie(const udp::endpoint& e, uint32_t conv) const {
    // FNV-1a over the secret, the address, the port and the conversation.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
      }
    };
    mix(secret, 8);
    for (uint8_t b : e.address().to_string()) mix(b, 1);
    mix(e.port(), 2);
    mix(conv, 4);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  using Parts = std::span<const std::span<const uint8_t>>;

  // A datagram leaves at once when the socket takes it (almost always); only
  // a full send buffer makes it wait, in a copy, for the socket to drain.
  void SendParts(const udp::endpoint& to, Parts parts) {
    if (!Open()) return;
    if (rounds > 0 && Batched(to, parts)) return;
    if (!SendNow(to, parts)) Hold(to, parts);
  }

  void SendTo(const udp::endpoint& to, const std::vector<uint8_t>& bytes) {
    const std::span<const uint8_t> one(bytes);
    SendParts(to, Parts(&one, 1));
  }

  // False when the socket cannot take it now; a datagram it refuses for
  // good is lost, as on the wire.
  bool SendNow(const udp::endpoint& to, Parts parts) {
    std::array<iovec, 2> iov{};
    size_t n = 0;
    for (auto p : parts)
      if (n < iov.size()) iov[n++] = {const_cast<uint8_t*>(p.data()), p.size()};
    msghdr h{};
    h.msg_name = const_cast<sockaddr*>(to.data());
    h.msg_namelen = static_cast<socklen_t>(to.size());
    h.msg_iov = iov.data();
    h.msg_iovlen = n;
    ssize_t r;
    do {
      r = ::sendmsg(Fd(), &h, MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    return r >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // Waits, in a copy, until the socket takes writes again: on a loop in
  // `held`, sent in order once the loop finds the socket writable.
  void Hold(const udp::endpoint& to, Parts parts) {
    auto copy = std::make_shared<std::vector<uint8_t>>();
    for (auto p : parts) copy->insert(copy->end(), p.begin(), p.end());
    if (fd < 0) {
      socket.async_send_to(asio::buffer(*copy), to, [copy](const boost::system::error_code&, size_t) {});
      return;
    }
    held.emplace_back(to, std::move(*copy));
    owner.options().loop->WatchWrites(watch, [this] { SendHeld(); });
  }
  void SendHeld() {
    while (!held.empty()) {
      const std::span<const uint8_t> one(held.front().second);
      if (!SendNow(held.front().first, Parts(&one, 1))) return;
      held.pop_front();
    }
    owner.options().loop->WatchWrites(watch, nullptr);
  }

  // Inside a round of the socket thread's work (a receive, a tick, a flush)
  // the datagrams wait in `batch` and leave together at the round's end.
  bool Batched(const udp::endpoint& to, Parts parts) {
    if (batch.Queue(to, parts)) return true;
    SendBatch();
    return batch.Queue(to, parts);
  }
  void SendBatch() {
    if (batch.empty() || !Open()) return;
    batch.Flush(Fd(), [this](const udp::endpoint& to, std::span<const uint8_t> d) { Hold(to, Parts(&d, 1)); });
  }
  struct Round {
    explicit Round(Impl& impl) : impl(impl) { ++impl.rounds; }
    ~Round() {
      if (--impl.rounds == 0) impl.SendBatch();
    }
    Impl& impl;
  };

  std::shared_ptr<Conn> MakeConn(int id, uint32_t conv, const udp::endpoint& peer, bool stranger) {
    gone.erase(peer);
    auto c = std::make_shared<Conn>();
    c->id = id;
    c->conv = conv;
    c->peer = peer;
    c->lastRecv = c->lastSend = Now();
    Conn* raw = c.get();
    kcp::Config config = owner.kcpOptions_.kcp;
    // The kind byte goes in front of what KCP sends: its datagrams are one
    // byte shorter than ours.
    config.mtu -= 1;
    c->kcp = std::make_unique<kcp::Kcp>(conv, config, [this, raw](std::span<const uint8_t> d) {
      static constexpr uint8_t kind = RELIABLE;
      raw->lastSend = Now();
      const std::array<std::span<const uint8_t>, 2> parts{std::span<const uint8_t>(&kind, 1), d};
      SendParts(raw->peer, parts);
    });
    c->stranger = stranger;
    if (stranger) c->kcp->SetReceiveWindow(std::min(kStrangerWindow, config.rcvWnd));
    c->kcp->Update(c->lastRecv);
    byId[id] = c;
    Arm();
    return c;
  }

  void Close(std::shared_ptr<Conn> c, bool tellPeer) {
    if (c->closed) return;
    if (tellPeer && c->flushQueued && Open()) {
      // Messages handed over before the close leave ahead of it.
      c->kcp->Update(Now());
      c->kcp->Flush();
    }
    c->closed = true;
    if (tellPeer) {
      // Sent at once, after what the round queued: the socket may close
      // right after.
      SendBatch();
      auto bye = Control(DISCONNECT, c->conv);
      const std::span<const uint8_t> one(bye);
      if (Open()) SendNow(c->peer, Parts(&one, 1));
    }
    if (server) Remember(*c);
    byId.erase(c->id);
    byPeer.erase(c->peer);
    if (client == c) client.reset();
    owner.QueueClosed(c->id);
  }

  void Malformed(std::shared_ptr<Conn> c, const char* what) {
    owner.QueueError(c->id, what);
    Close(c, true);
  }

  // A datagram that breaks the forms, or is not of the connection's own
  // conversation, changes nothing: its source address may be forged.
  void Drop() { owner.dropped_.fetch_add(1, std::memory_order_relaxed); }

  // Off a loop: the library's wait, one at a time.
  void Receive() {
    socket.async_wait(udp::socket::wait_read, [this](const boost::system::error_code& ec) {
      if (ec == asio::error::operation_aborted || !socket.is_open()) return;
      ReadAll(Fd());
      if (socket.is_open()) Receive();
    });
  }

  // Everything the socket holds is read in few calls when it wakes, in the
  // order it came; what the round sends leaves together at its end.
  void ReadAll(int socketFd) {
    Round round(*this);
    for (size_t n = UdpBatch::kCount; n == UdpBatch::kCount && Open();) {
      n = batch.Receive(socketFd);
      for (size_t i = 0; i < n && Open(); ++i) {
        from = batch.From(i);
        arrived = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(batch.Arrived(i) - start).count());
        if (!batch.Data(i).empty()) Handle(batch.Data(i));
      }
    }
    // What the datagrams left owed (on a loop), in the round's batch.
    FlushQueued();
  }

  void Handle(std::span<const uint8_t> d) {
    auto parsed = ParseDatagram(d);
    if (!parsed) return Drop();
    if (server) return HandleServer(*parsed, d);
    HandleClient(*parsed);
  }

  void HandleServer(const Datagram& g, std::span<const uint8_t> d) {
    auto it = byPeer.find(from);
    if (it == byPeer.end()) {
      if (g.kind != HELLO && g.kind != HELLO_COOKIE) return AnswerGone(g);
      // Strangers only get a challenge, never larger than the hello that
      // asked for it; nothing is kept for them.
      if (g.kind == HELLO && (d.size() >= kChallenge || AnswerShortHello(g.conv))) {
        std::vector<uint8_t> reply = Control(CHALLENGE, g.conv);
        Put32(reply, Cookie(from, g.conv));
        SendTo(from, std::move(reply));
      } else if (g.kind == HELLO_COOKIE) {
        if (g.cookie != Cookie(from, g.conv)) return Drop();
        const int id = owner.OpenConnection(Text(from));
        if (id < 0) return SendTo(from, Control(DISCONNECT, g.conv));
        byPeer[from] = MakeConn(id, g.conv, from, owner.StrangerLimits());
        SendTo(from, Control(WELCOME, g.conv));
      }
      return;
    }
    auto c = it->second;
    // Only the connection's own conversation counts, as alive or otherwise.
    if (g.conv != c->conv) return Drop();
    HandleConnected(c, g);
  }

  // A connection closed within an idle time-out: its conversation.
  struct Gone {
    uint32_t conv = 0;
    uint32_t until = 0;
  };
  static constexpr size_t kGoneLimit = 4096;
  // The goodbye is one datagram, and a full receive buffer can drop it.
  // A peer that missed it keeps speaking (acknowledgements, pings) in the
  // closed conversation; for an idle time-out after the close it is told
  // again, once a datagram, in a datagram no larger than what it sent.
  // Only the address and conversation of a connection that was ours get
  // the answer, so a forged source address gains nothing.
  void Remember(const Conn& c) {
    const uint32_t now = Now();
    if (gone.size() >= kGoneLimit) std::erase_if(gone, [&](const auto& e) { return Expired(e.second, now); });
    if (gone.size() >= kGoneLimit) return;
    gone[c.peer] = Gone{c.conv, now + IdleMs()};
  }
  static bool Expired(const Gone& g, uint32_t now) { return static_cast<int32_t>(now - g.until) >= 0; }
  void AnswerGone(const Datagram& g) {
    auto it = gone.find(from);
    if (it == gone.end()) return;
    if (Expired(it->second, Now())) {
      gone.erase(it);
      return;
    }
    if (g.kind == DISCONNECT || g.conv != it->second.conv) return;
    SendTo(from, Control(DISCONNECT, g.conv));
  }
  uint32_t IdleMs() const { return static_cast<uint32_t>(owner.kcpOptions_.idleTimeoutSeconds * 1000); }

  // A hello of the older form (kind and conversation, shorter than the
  // challenge) is answered only when the same address has sent it for the
  // same conversation once before, so what a forged source address gets
  // back is never more than what was sent in its name. The slots forget
  // freely; an older client's retry (every 200 ms) comes back to them.
  bool AnswerShortHello(uint32_t conv) {
    const uint64_t tag = (static_cast<uint64_t>(Cookie(from, conv)) << 32) | conv;
    uint64_t& slot = shortHellos[tag % kShortHelloSlots];
    if (slot == tag) {
      slot = 0;
      return true;
    }
    slot = tag;
    return false;
  }

  void HandleConnected(std::shared_ptr<Conn> c, const Datagram& g) {
    switch (g.kind) {
      case HELLO_COOKIE:  // our welcome was lost
        if (!server || g.cookie != Cookie(c->peer, c->conv)) return Drop();
        c->lastRecv = Now();
        SendTo(c->peer, Control(WELCOME, c->conv));
        return;
      case HELLO:
      case CHALLENGE:
      case WELCOME:
        return;
      case RELIABLE: {
        // Off a loop the clock first: the input's round trips are read
        // against it. On a loop the socket may be read only at frame times
        // (IoLoop::readsAtFrames), so a datagram may have waited up to a
        // frame: its round trips are timed to when it came, and the clock
        // moves (flushing what is due by then) only once the read's
        // datagrams are all in (FlushQueued), or it would resend what they
        // acknowledge.
        if (alarm == 0) c->kcp->Update(Now());
        if (!(alarm == 0 ? c->kcp->Input(g.payload) : c->kcp->Input(g.payload, arrived))) return Drop();
        c->lastRecv = Now();
        if (c->closing) {
          // Only the acknowledgements count now; the peer's messages go
          // unread, and its window stays open so its own sends finish.
          while (c->kcp->Receive()) {
          }
          if (c->kcp->WaitSnd() == 0) return Close(c, true);
          return alarm > 0 ? FlushSoon(c) : Arm();
        }
        while (auto m = c->kcp->Receive()) {
          if (m->size() > IncomingLimit(*c)) return Malformed(c, "message too long");
          owner.QueueData(c->id, Channel::Reliable, std::move(*m));
          if (c->closed) return;
        }
        // Off a loop, acknowledgements (and what the peer's news released)
        // wait for the next flush. On a loop they leave at the end of the
        // read that brought their data, rather than 10 ms later in a wake-up
        // of their own: sooner, and one wake-up fewer.
        if (alarm > 0) return FlushSoon(c);
        return Arm();
      }
      case UNRELIABLE:
        c->lastRecv = Now();
        if (c->closing) return;
        owner.QueueData(c->id, Channel::Unreliable, std::vector<uint8_t>(g.payload.begin(), g.payload.end()));
        return;
      case DISCONNECT:
        Close(c, false);
        return;
      case PING:
        c->lastRecv = Now();
        return;
      default:
        return Drop();
    }
  }

  size_t IncomingLimit(const Conn& c) const {
    return c.stranger ? owner.IncomingLimit(c.id) : owner.options().maxMessageSize;
  }

  void HandleClient(const Datagram& g) {
    if (from != serverPeer || g.conv != conv) return Drop();
    if (client) return HandleConnected(client, g);
    if (!connecting) return;
    if (g.kind == CHALLENGE) {
      cookie = g.cookie;
      haveCookie = true;
      SendHello();
    } else if (g.kind == WELCOME && haveCookie) {
      connecting = false;
      const int id = owner.OpenConnection(Text(serverPeer));
      if (id < 0) return;
      client = MakeConn(id, conv, serverPeer, false);
    } else if (g.kind == DISCONNECT) {
      connecting = false;
      owner.QueueConnectFailed("the server refused the connection");
    }
  }

  // The hello is padded to the challenge's size, so the server's answer is
  // no larger than the question; an older server takes only the short form,
  // sent beside it until a challenge has come.
  void SendHello() {
    lastHello = Now();
    if (haveCookie) {
      std::vector<uint8_t> answer = Control(HELLO_COOKIE, conv);
      Put32(answer, cookie);
      return SendTo(serverPeer, answer);
    }
    std::vector<uint8_t> hello = Control(HELLO, conv);
    hello.resize(kChallenge, 0);
    SendTo(serverPeer, hello);
    hello.resize(kHeader);
    SendTo(serverPeer, hello);
  }

  // The socket thread sleeps until the earliest of: a KCP connection's next
  // flush or resend (Kcp::Check), a ping or idle time-out, the handshake's
  // next hello or its time-out. A datagram or a send wakes it sooner, and
  // after each the timer is set again for what is then the earliest.
  uint32_t Due(const Conn& c, uint32_t now) const {
    const uint32_t idleMs = IdleMs();
    const auto pingMs = static_cast<uint32_t>(owner.kcpOptions_.pingIntervalSeconds * 1000);
    uint32_t due = Earlier(c.lastRecv + idleMs + 1, c.lastSend + pingMs, now);
    if (auto k = c.kcp->Check(now)) due = Earlier(due, *k, now);
    if (c.closing) due = Earlier(due, c.closeBy, now);
    return due;
  }

  // The earlier of two times that may lie a little behind `now`.
  static uint32_t Earlier(uint32_t a, uint32_t b, uint32_t now) {
    return static_cast<int32_t>(a - now) <= static_cast<int32_t>(b - now) ? a : b;
  }

  // Sets the timer for the earliest deadline, earlier or later than the one
  // it was set for: a deadline that moved away (a resend acknowledged in
  // time) costs no wake-up.
  void Arm() {
    if (!Open()) return;
    const uint32_t now = Now();
    std::optional<uint32_t> due;
    auto take = [&](uint32_t t) { due = due ? Earlier(*due, t, now) : t; };
    for (const auto& [id, c] : byId)
      if (!c->closed) take(Due(*c, now));
    if (connecting) {
      take(connectStart + static_cast<uint32_t>(owner.kcpOptions_.connectTimeoutSeconds * 1000) + 1);
      take(lastHello + kHandshakeRetryMs);
    }
    if (!due) {
      // Nothing open: a datagram or a connect brings the next work.
      Disarm();
      return;
    }
    const int32_t wait = std::max<int32_t>(0, static_cast<int32_t>(*due - now));
    if (armed && armedDue == *due) return;
    armed = true;
    armedDue = *due;
    if (alarm > 0) {
      // On a loop: its alarm, which the loop's wait times out at.
      owner.options().loop->SetAlarm(alarm, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait));
      return;
    }
    timer.expires_after(std::chrono::milliseconds(wait));
    timer.async_wait([this, generation = ++armings](const boost::system::error_code& ec) {
      if (ec || generation != armings || !Open()) return;
      armed = false;
      Tick();
    });
  }

  void Disarm() {
    if (armed && alarm > 0) owner.options().loop->CancelAlarm(alarm);
    else if (armed) timer.cancel();
    armed = false;
  }

  void Tick() {
    Round round(*this);
    const uint32_t now = Now();
    const uint32_t idleMs = IdleMs();
    const auto pingMs = static_cast<uint32_t>(owner.kcpOptions_.pingIntervalSeconds * 1000);
    // A snapshot: closing a connection takes it out of `byId`.
    ticking.clear();
    for (const auto& [id, c] : byId) ticking.push_back(c);
    for (auto& c : ticking) {
      if (c->closed) continue;
      if (now - c->lastRecv > idleMs) {
        owner.QueueError(c->id, "idle time-out");
        Close(c, true);
        continue;
      }
      if (c->closing && static_cast<int32_t>(now - c->closeBy) >= 0) {
        // The peer took too long to acknowledge; what it lacks is lost.
        Close(c, true);
        continue;
      }
      if (auto k = c->kcp->Check(now); k && static_cast<int32_t>(now - *k) >= 0) c->kcp->Update(now);
      if (now - c->lastSend >= pingMs) {
        c->lastSend = now;
        SendTo(c->peer, Control(PING, c->conv));
      }
    }
    if (connecting) {
      if (now - connectStart > static_cast<uint32_t>(owner.kcpOptions_.connectTimeoutSeconds * 1000)) {
        connecting = false;
        owner.QueueConnectFailed("connect timed out");
      } else if (now - lastHello >= kHandshakeRetryMs) {
        SendHello();
      }
    }
    ticking.clear();
    Arm();
  }

  // New reliable data goes out once the messages handed over with it are
  // queued too (SocketSendsDone): one flush per connection, then one timer.
  void FlushSoon(std::shared_ptr<Conn> c) {
    if (c->flushQueued) return;
    c->flushQueued = true;
    flushing.push_back(std::move(c));
  }

  void FlushQueued() {
    if (flushing.empty()) return;
    Round round(*this);
    const uint32_t now = Now();
    for (auto& c : flushing) {
      c->flushQueued = false;
      if (c->closed || !Open()) continue;
      c->kcp->Update(now);
      c->kcp->Flush();
    }
    flushing.clear();
    Arm();
  }

  // The main thread's close: the connection stays until the peer has
  // acknowledged every reliable message handed over before it (they are
  // flushed with the rest of the hand-over), or until `closeSeconds`.
  void CloseAfterWrites(std::shared_ptr<Conn> c) {
    if (c->closed || c->closing) return;
    if (c->kcp->WaitSnd() == 0) return Close(c, true);
    c->closing = true;
    c->closeBy = Now() + static_cast<uint32_t>(owner.options().closeSeconds * 1000);
    if (!c->flushQueued) Arm();
  }

  KcpTransport& owner;
  udp::socket socket;
  // On a loop: the socket's descriptor once open, its watch, and what waits
  // for the socket to take writes again.
  int fd = -1;
  int watch = -1;
  // The server's prompt socket (see OpenPrompt) and its watch.
  int promptFd = -1;
  int promptWatch = -1;
  std::deque<std::pair<udp::endpoint, std::vector<uint8_t>>> held;
  asio::steady_timer timer;
  // The loop's alarm that stands for `timer` on an IoLoop (0: none).
  int alarm = 0;
  bool armed = false;
  uint32_t armedDue = 0;
  uint64_t armings = 0;
  udp::resolver resolver;
  std::chrono::steady_clock::time_point start;
  uint64_t secret = 0;
  std::mt19937 convSeed;
  udp::endpoint from;
  // When the datagram at hand came (Now's clock).
  uint32_t arrived = 0;
  // The datagrams of one receive, and the sends of one round.
  UdpBatch batch;
  int rounds = 0;
  static_assert(UdpBatch::kMaxDatagram == kMaxDatagram);
  bool server = false;
  std::map<udp::endpoint, std::shared_ptr<Conn>> byPeer;
  // Connections closed within an idle time-out, by where they were.
  std::map<udp::endpoint, Gone> gone;
  std::map<int, std::shared_ptr<Conn>> byId;
  std::vector<std::shared_ptr<Conn>> ticking;
  std::array<uint64_t, kShortHelloSlots> shortHellos{};
  std::vector<std::shared_ptr<Conn>> flushing;
  // Client.
  udp::endpoint serverPeer;
  std::shared_ptr<Conn> client;
  bool connecting = false, haveCookie = false;
  uint32_t conv = 0, cookie = 0, lastHello = 0, connectStart = 0;
};

std::optional<KcpTransport::Datagram> KcpTransport::ParseDatagram(std::span<const uint8_t> b) {
  if (b.empty()) return std::nullopt;
  Datagram d;
  d.kind = b[0];
  switch (d.kind) {
    case HELLO:
      // The padded form carries zeros after the conversation.
      if (b.size() != kHeader && b.size() != kChallenge) return std::nullopt;
      d.conv = Get32(&b[1]);
      return d;
    case WELCOME:
    case DISCONNECT:
    case PING:
      if (b.size() != kHeader) return std::nullopt;
      d.conv = Get32(&b[1]);
      return d;
    case CHALLENGE:
    case HELLO_COOKIE:
      if (b.size() != kHeader + 4) return std::nullopt;
      d.conv = Get32(&b[1]);
      d.cookie = Get32(&b[5]);
      return d;
    case RELIABLE:
      if (b.size() < 1 + kcp::OVERHEAD) return std::nullopt;
      d.conv = Get32(&b[1]);
      d.payload = b.subspan(1);
      return d;
    case UNRELIABLE:
      if (b.size() <= kHeader) return std::nullopt;
      d.conv = Get32(&b[1]);
      d.payload = b.subspan(kHeader);
      return d;
    default:
      return std::nullopt;
  }
}

KcpTransport::KcpTransport(KcpTransportOptions options)
    : SocketTransportBase(options.socket), kcpOptions_(options), impl_(std::make_unique<Impl>(*this, io())) {
  kcpOptions_.kcp.maxMessageSize = options.socket.maxMessageSize;
}

KcpTransport::~KcpTransport() { Shutdown(); }

size_t KcpTransport::MaxMessageSize(Channel channel) const {
  if (channel == Channel::Unreliable) return kcpOptions_.kcp.mtu - kHeader;
  return options().maxMessageSize;
}

platform::Result<void> KcpTransport::Listen(std::string_view address) {
  if (auto bad = options().Validate(); !bad.empty()) return platform::Fail("kcp_options", "bad option " + bad);
  auto local = ListenEndpoint(address, port(), "kcp");
  if (!local.ok()) return local.error();
  udp::endpoint endpoint(local.value().first, local.value().second);
  boost::system::error_code ec;
  impl_->socket.open(endpoint.protocol(), ec);
  if (!ec) impl_->socket.bind(endpoint, ec);
  // On a loop that reads at frames the port takes a second socket. The
  // first binds without SO_REUSEPORT, so the port is its own (a port in
  // use is refused, and a free port is never one another server's group
  // shares), and takes the option only then, for the second to join it.
  if (!ec && options().loop && options().loop->readsAtFrames()) {
    const int on = 1;
    ::setsockopt(impl_->socket.native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  }
  // Sends from the socket thread never wait on the socket (SendBuffers).
  if (!ec) impl_->socket.non_blocking(true, ec);
  if (ec) {
    impl_->socket.close();
    return platform::Fail("kcp_listen", "cannot listen on " + std::string(address) + ": " + ec.message());
  }
  boundPort_ = impl_->socket.local_endpoint().port();
  SetRole(true);
  impl_->server = true;
  if (!impl_->Adopt()) return platform::Fail("kcp_listen", "cannot watch the socket on " + std::string(address));
  impl_->OpenPrompt(udp::endpoint(endpoint.address(), boundPort_));
  impl_->Tick();
  StartThread();
  return {};
}

platform::Result<void> KcpTransport::Connect(std::string_view address) {
  auto parsed = ParseSocketAddress(address, port());
  if (!parsed) return platform::Fail("kcp_address", "bad address " + std::string(address));
  SetRole(false);
  PostConnect([this, host = parsed->host, port = parsed->port] {
    impl_->resolver.async_resolve(udp::v4(), host, std::to_string(port),
                                  [this](const boost::system::error_code& ec, udp::resolver::results_type results) {
                                    if (ec || results.empty()) return QueueConnectFailed("cannot resolve");
                                    boost::system::error_code oc;
                                    impl_->serverPeer = *results.begin();
                                    impl_->socket.open(udp::v4(), oc);
                                    if (!oc) impl_->socket.non_blocking(true, oc);
                                    if (oc) return QueueConnectFailed("cannot open a socket: " + oc.message());
                                    impl_->server = false;
                                    impl_->conv = impl_->convSeed() | 1u;
                                    impl_->haveCookie = false;
                                    impl_->connecting = true;
                                    impl_->connectStart = impl_->Now();
                                    if (!impl_->Adopt()) return QueueConnectFailed("cannot watch the socket");
                                    impl_->SendHello();
                                    impl_->Tick();
                                  });
  });
  StartThread();
  return {};
}

void KcpTransport::SocketSend(int connectionId, std::vector<uint8_t> message, Channel channel) {
  auto it = impl_->byId.find(connectionId);
  if (it == impl_->byId.end() || it->second->closed || it->second->closing) return;
  auto c = it->second;
  WriteDone(connectionId, message.size());
  if (channel == Channel::Unreliable) {
    std::vector<uint8_t> d = Control(UNRELIABLE, c->conv);
    d.insert(d.end(), message.begin(), message.end());
    c->lastSend = impl_->Now();
    impl_->SendTo(c->peer, std::move(d));
    return;
  }
  // A peer that does not take its data loses the connection.
  if (c->kcp->WaitSnd() * c->kcp->mss() > options().maxQueuedBytes || !c->kcp->Send(message)) {
    QueueError(connectionId, "too many bytes waiting to be sent");
    impl_->Close(c, true);
    return;
  }
  impl_->FlushSoon(c);
}

void KcpTransport::SocketSendsDone() { impl_->FlushQueued(); }

void KcpTransport::SocketAdmitted(int connectionId) {
  auto it = impl_->byId.find(connectionId);
  if (it == impl_->byId.end() || !it->second->stranger) return;
  it->second->stranger = false;
  it->second->kcp->SetReceiveWindow(kcpOptions_.kcp.rcvWnd);
  // The peer learns of the wider window with the next flush.
  impl_->FlushSoon(it->second);
  impl_->FlushQueued();
}

void KcpTransport::SocketClose(int connectionId) {
  auto it = impl_->byId.find(connectionId);
  if (it != impl_->byId.end()) impl_->Close(it->second, true);
}

void KcpTransport::SocketCloseAfterWrites(int connectionId) {
  auto it = impl_->byId.find(connectionId);
  if (it != impl_->byId.end()) impl_->CloseAfterWrites(it->second);
}

void KcpTransport::SocketCloseAll() {
  auto conns = impl_->byId;
  for (auto& [id, c] : conns) {
    c->kcp->Update(impl_->Now());
    c->kcp->Flush();
    impl_->Close(c, true);
  }
  impl_->connecting = false;
  impl_->flushing.clear();
  impl_->Disarm();
  impl_->timer.cancel();
  ++impl_->armings;
  impl_->resolver.cancel();
  impl_->CloseSocket();
}

}  // namespace platform::net
