// The multiplexer over real sockets: one server on a TCP, a websocket and a
// KCP sub-transport, a client through each, one connection-id space.
#include "platform/net/multiplex_transport.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/net/kcp_transport.h"
#include "platform/net/tcp_transport.h"
#include "platform/net/ws_transport.h"
#include "tests/platform/net/socket_test_support.h"

namespace platform::net {
namespace {

using net_test::CountOf;
using net_test::PollUntil;
using Type = TransportEvent::Type;

// Builds a multiplexer whose slots 0, 1 and 2 are KCP, TCP and websocket. The raw pointers are
// taken before the moves empty the unique_ptrs; the multiplexer then owns the objects, so use them
// only while it lives.
std::unique_ptr<MultiplexTransport> Make(std::array<detail::SocketTransportBase*, 3>& subs) {
  auto m = std::make_unique<MultiplexTransport>();
  auto kcp = std::make_unique<KcpTransport>();
  auto tcp = std::make_unique<TcpTransport>();
  auto ws = std::make_unique<WsTransport>();
  subs = {kcp.get(), tcp.get(), ws.get()};
  // Port 0 lets the system pick a free port, so runs cannot collide on a fixed one.
  for (auto* s : subs) s->SetPort(0);
  m->AddSubTransport(std::move(kcp));
  m->AddSubTransport(std::move(tcp));
  m->AddSubTransport(std::move(ws));
  return m;
}

TEST(MultiplexTransportTest, OneIdSpaceOverEverySubTransport) {
  std::array<detail::SocketTransportBase*, 3> serverSubs{};
  auto server = Make(serverSubs);
  ASSERT_TRUE(server->Listen("127.0.0.1").ok());
  // Read after Listen, once real ports are bound. The casts must follow the slot order in Make.
  const std::array<uint16_t, 3> ports{static_cast<KcpTransport*>(serverSubs[0])->boundPort(),
                                      static_cast<TcpTransport*>(serverSubs[1])->boundPort(),
                                      static_cast<WsTransport*>(serverSubs[2])->boundPort()};
  std::vector<std::unique_ptr<MultiplexTransport>> clients;
  std::vector<std::vector<TransportEvent>> ce(3);
  std::vector<TransportEvent> se;
  for (int i = 0; i < 3; ++i) {
    std::array<detail::SocketTransportBase*, 3> subs{};
    clients.push_back(Make(subs));
    // Client i dials through slot i, so client 1 uses TCP; its other two sub-transports keep port
    // 0.
    subs[static_cast<size_t>(i)]->SetPort(ports[static_cast<size_t>(i)]);
    clients.back()->SetActiveClientSlot(i);
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1").ok());
  }
  std::vector<Transport*> all{server.get(), clients[0].get(), clients[1].get(), clients[2].get()};
  // Runs parallel to the list of transports. It holds pointers into ce, which therefore must not
  // be resized from here on.
  std::vector<std::vector<TransportEvent>*> events{&se, &ce[0], &ce[1], &ce[2]};
  ASSERT_TRUE(PollUntil(all, events, [&] { return CountOf(se, Type::Connected) == 3; }));
  std::set<int> ids;
  for (const auto& e : se) ids.insert(e.connectionId);
  // An id given out by two sub-transports would collapse in the set and leave fewer than three.
  EXPECT_EQ(ids.size(), 3u);
  for (int id : ids) {
    EXPECT_NE(server->Address(id), "");
    // The payload is the id itself, so a client can show which id it was reached by. This works
    // while ids fit in a byte.
    EXPECT_TRUE(server->Send(id, std::vector<uint8_t>{static_cast<uint8_t>(id)}, Channel::Reliable));
  }
  ASSERT_TRUE(PollUntil(all, events, [&] {
    return CountOf(ce[0], Type::Data) == 1 && CountOf(ce[1], Type::Data) == 1 && CountOf(ce[2], Type::Data) == 1;
  }));
  // Each client got the message sent under its own id.
  se.clear();
  for (int i = 0; i < 3; ++i) {
    int got = 0;
    for (const auto& e : ce[static_cast<size_t>(i)])
      if (e.type == Type::Data) got = e.data.at(0);
    EXPECT_TRUE(ids.count(got)) << i;
    EXPECT_TRUE(clients[static_cast<size_t>(i)]->Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{9}, Channel::Unreliable));
  }
  ASSERT_TRUE(PollUntil(all, events, [&] { return CountOf(se, Type::Data) == 3; }));
  // Only the TCP client leaves, and the server should report one disconnect.
  clients[1]->Disconnect(CLIENT_CONNECTION_ID);
  ASSERT_TRUE(PollUntil(all, events, [&] { return CountOf(se, Type::Disconnected) == 1; }));
  // For unreliable messages the multiplexer reports the limit of its KCP sub-transport.
  EXPECT_EQ(server->MaxMessageSize(Channel::Unreliable), serverSubs[0]->MaxMessageSize(Channel::Unreliable));
}

TEST(MultiplexTransportTest, ClientWithoutAChosenSlotFails) {
  MultiplexTransport m;
  m.AddSubTransport(std::make_unique<TcpTransport>());
  // Adding a single sub-transport does not select it: without SetActiveClientSlot, both connecting
  // and sending fail.
  EXPECT_FALSE(m.Connect("127.0.0.1").ok());
  EXPECT_FALSE(m.Send(CLIENT_CONNECTION_ID, std::vector<uint8_t>{1}, Channel::Reliable));
}

}  // namespace
}  // namespace platform::net
