#include "platform/net/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <cstdio>
#include <utility>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/protocol.h"
#include "platform/net/sync_list.h"
#include "platform/net/sync_var.h"
#include "tests/support/harness/match_harness.h"

namespace platform::net {
namespace {

using engine::GameObject;
using harness::MatchHarness;
using harness::MatchHarnessOptions;

struct Unit {
  int16_t kind = -1;
  uint8_t level = 0;
  bool operator==(const Unit&) const = default;
  void Serialize(NetworkWriter& w) const {
    w.WriteInt16(kind);
    w.WriteByte(level);
  }
  void Deserialize(NetworkReader& r) {
    kind = r.ReadInt16();
    level = r.ReadByte();
  }
};

// A networked object with one of everything the layer offers.
class Board : public NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0xB0A4D;

  std::vector<std::string> events;
  int lastSender = -1;
  int startedServer = 0, startedClient = 0, stoppedClient = 0;
  int32_t manaAtStart = -1;
  size_t unitsAtStart = 0;

  SyncVar<int32_t> mana{this, 0, [this](int32_t was, int32_t now) {
                          events.push_back("mana " + std::to_string(was) + ">" + std::to_string(now));
                        }};
  SyncList<Unit> units{this, [this](SyncListOp op, size_t i, const Unit& was, const Unit& now) {
                         events.push_back("units " + std::to_string(static_cast<int>(op)) + "@" + std::to_string(i) +
                                          " " + std::to_string(was.kind) + ">" + std::to_string(now.kind));
                       }};
  SyncVar<NetworkObjectRef> partner{this};

  Command<int32_t> CmdAddMana{this, "CmdAddMana", [this](NetworkConnection& sender, int32_t amount) {
                                lastSender = sender.connectionId();
                                mana = mana.Get() + amount;
                              }};
  Command<std::string> CmdAnyone{this, "CmdAnyone",
                                 [this](NetworkConnection& sender, const std::string& text) {
                                   if (text == "throw") throw std::runtime_error("handler bug");
                                   lastSender = sender.connectionId();
                                   events.push_back("cmd " + text);
                                 },
                                 CommandOptions{.requiresAuthority = false}};
  Rpc<std::string> RpcSay{this, "RpcSay", [this](const std::string& text) { events.push_back("say " + text); }};
  Rpc<int32_t> RpcBlink{this, "RpcBlink", [this](int32_t n) { events.push_back("blink " + std::to_string(n)); },
                              RpcOptions{.channel = Channel::Unreliable}};
  TargetRpc<int32_t> RpcSecret{this, "RpcSecret",
                               [this](int32_t n) { events.push_back("secret " + std::to_string(n)); }};
  // A call whose handler is the class's, told the object and its slot's tag.
  bool Shout(int32_t n) { return SendRpcSlot(shoutSlot_, n); }

  // A command and a call to one client held by their slots the same way:
  // the command answers its sender alone.
  bool Ask(int32_t n) { return SendCommandSlot(askSlot_, n); }

  Board() {
    shoutSlot_ = AddRpcSlot<Board, int32_t>("RpcShout", 7, [](Board& self, intptr_t tag, int32_t n) {
      self.events.push_back("shout " + std::to_string(tag) + " " + std::to_string(n));
    });
    askSlot_ = AddCommandSlot<Board, int32_t>(
        "CmdAsk", 3, [](Board& self, NetworkConnection& sender, intptr_t tag, int32_t n) {
          self.lastSender = sender.connectionId();
          self.events.push_back("ask " + std::to_string(tag) + " " + std::to_string(n));
          self.SendTargetRpcSlot(self.answerSlot_, sender, n * 10, std::string("to ") + std::to_string(n));
        });
    answerSlot_ = AddTargetRpcSlot<Board, int32_t, std::string>(
        "RpcAnswer", 5, [](Board& self, intptr_t tag, int32_t n, const std::string& text) {
          self.events.push_back("answer " + std::to_string(tag) + " " + std::to_string(n) + " " + text);
        });
  }

 protected:
  void OnStartServer() override { ++startedServer; }
  void OnStartClient() override {
    ++startedClient;
    manaAtStart = mana.Get();
    unitsAtStart = units.size();
  }
  void OnStopClient() override { ++stoppedClient; }

 private:
  int shoutSlot_ = -1;
  int askSlot_ = -1;
  int answerSlot_ = -1;
};

GameObject* MakeBoard(engine::Runtime& runtime) {
  GameObject* go = runtime.CreateGameObject("board");
  go->AddComponent<NetworkIdentity>()->SetAssetId(Board::ASSET);
  go->AddComponent<Board>();
  return go;
}

Board* BoardOf(NetworkIdentity* identity) { return identity ? identity->gameObject().GetComponent<Board>() : nullptr; }

// The client's copy of a server object.
Board* ClientBoard(MatchHarness& h, int i, uint32_t netId) {
  return h.OnClient(i, [&] { return BoardOf(h.clientNet(i).client().FindSpawned(netId)); });
}

// Collects warnings and errors while it lives.
class LogCapture {
 public:
  LogCapture() {
    id_ = platform::log::AddListener([this](platform::log::Level level, std::string_view text) {
      if (level < platform::log::Level::Warn) return;
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~LogCapture() { platform::log::RemoveListener(id_); }
  bool Contains(std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int id_ = 0;
};

MatchHarnessOptions QuietOptions() {
  MatchHarnessOptions o;
  o.network.pingInterval = 1000;  // keep pings out of message counts
  return o;
}

class NetworkTest : public ::testing::Test {
 protected:
  explicit NetworkTest(MatchHarnessOptions options = QuietOptions()) : h(options) {
    h.OnEveryClient([](int, Network& net) {
      net.client().RegisterSpawnHandler(Board::ASSET, [&net](const SpawnInfo&) { return MakeBoard(net.runtime()); });
    });
  }

  // Spawns a board on the server (owned by client `owner` when >= 0).
  Board* SpawnBoard(int owner = -1) {
    return h.OnServer([&] {
      GameObject* go = MakeBoard(h.server());
      NetworkConnection* conn = owner >= 0 ? h.ServerConnectionOf(owner) : nullptr;
      EXPECT_TRUE(h.serverNet().server().Spawn(go, conn));
      return go->GetComponent<Board>();
    });
  }

  MatchHarness h;
};

TEST_F(NetworkTest, SyncVarAndListMirrorToBothClientsWithHooksInOrder) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  uint32_t id = board->netId();
  ASSERT_NE(id, 0u);
  EXPECT_EQ(board->startedServer, 1);
  h.Step();
  for (int i = 0; i < 2; ++i) ASSERT_NE(ClientBoard(h, i, id), nullptr) << i;

  h.OnServer([&] {
    board->mana = 3;
    board->units.Add(Unit{4, 1});
    board->units.Add(Unit{5, 1});
    board->units.Set(0, Unit{6, 2});
    board->units.RemoveAt(1);
  });
  h.Step();
  h.OnServer([&] { board->mana = 9; });
  h.Step();
  for (int i = 0; i < 2; ++i) {
    Board* copy = ClientBoard(h, i, id);
    EXPECT_EQ(copy->mana.Get(), 9);
    EXPECT_EQ(copy->units.ToVector(), board->units.ToVector());
    EXPECT_EQ(copy->events, (std::vector<std::string>{"mana 0>3", "units 0@0 -1>4", "units 0@1 -1>5",
                                                      "units 2@0 4>6", "units 3@1 5>-1", "mana 3>9"}))
        << i;
    EXPECT_TRUE(copy->isClient());
    EXPECT_FALSE(copy->isServer());
  }
  EXPECT_TRUE(board->events.empty());  // a plain server runs no hooks
}

TEST_F(NetworkTest, EqualWriteSendsNothing) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.OnServer([&] {
    board->mana = 5;
    board->units.Add(Unit{1, 1});
  });
  h.StepFor(0.2);
  auto before = h.serverTransport().stats();
  h.OnServer([&] {
    board->mana = 5;
    board->units.Set(0, Unit{1, 1});
  });
  h.StepFor(0.2);
  EXPECT_EQ(h.serverTransport().stats().totalMessages(), before.totalMessages());
  h.OnServer([&] { board->units.Set(0, Unit{1, 2}); });
  h.Step();
  // One state update to each of the two clients.
  EXPECT_EQ(h.serverTransport().stats().totalMessages(), before.totalMessages() + 2);
}

// The first state message since the clients became ready carries its id;
// a later one whose first head is a byte leaves it out (that byte says it
// is a state message).
template <class Case, size_t N>
int64_t IdBytes(const Case& c, const Case (&cases)[N]) {
  return &c == &cases[0] ? 1 : 0;
}

// A state message carries the header (message id, the object's id step,
// the length of its changes, the changed members: an object of one
// behaviour has no behaviour mask)
// and then only the members changed since the last one, in member order; a
// list's changes go once.
TEST_F(NetworkTest, StateMessagesCarryExactlyTheChangedMembers) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.StepFor(0.2);
  constexpr int64_t kHeader = 1 + 1;  // the entry's head (id step and length), mask
  struct Case {
    const char* what;
    std::function<void()> change;
    int64_t bytes;  // of one message
  };
  const Case cases[] = {
      {"a variable", [&] { board->mana = 7; }, kHeader + 1},
      {"two adds and a reference",
       [&] {
         board->units.Add(Unit{1, 1});
         board->units.Add(Unit{3, 1});
         board->partner = NetworkObjectRef(board->netIdentity());
       },
       kHeader + (1 + 2 * (1 + 3)) + 1},
      {"a set after the adds went", [&] { EXPECT_TRUE(board->units.Set(0, Unit{2, 1})); }, kHeader + 1 + (1 + 3)},
      {"the first and second members",
       [&] {
         board->mana = 8;
         EXPECT_TRUE(board->units.RemoveAt(1));
       },
       kHeader + 1 + 1 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = h.serverTransport().stats();
    h.OnServer(c.change);
    h.Step();
    const auto after = h.serverTransport().stats();
    EXPECT_EQ(after.totalMessages() - before.totalMessages(), 2);  // one to each client
    EXPECT_EQ(after.totalBytes() - before.totalBytes(), 2 * (c.bytes + IdBytes(c, cases)));
  }
  Board* copy = ClientBoard(h, 1, board->netId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(h.OnClient(1, [&] { return copy->mana.Get(); }), 8);
  EXPECT_EQ(h.OnClient(1, [&] { return copy->units.size(); }), 1u);
}

// Many members: a late one's change names its position rather than a long mask.
class Wide : public NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x31DE;
  // Members lie inside their behaviour: forty, each made in its place.
  std::array<SyncVar<int32_t>, 40> values = Make(this, std::make_index_sequence<40>{});

 private:
  template <size_t... I>
  static std::array<SyncVar<int32_t>, 40> Make(Wide* self, std::index_sequence<I...>) {
    return {{((void)I, SyncVar<int32_t>(self, 0))...}};
  }
};

// The Wide behaviours (of kind B) of an object, in order.
template <class B>
std::vector<Wide*> WidesOf(GameObject& object) {
  std::vector<Wide*> out;
  for (B* b : object.GetComponents<B>()) out.push_back(b);
  return out;
}

// An object of `count` behaviours of kind B spawned on the server with
// every client connected and showing it; the server's behaviours.
template <class B>
std::vector<Wide*> SpawnWides(MatchHarness& h, uint32_t asset, size_t count = 1) {
  auto make = [asset, count](engine::Runtime& runtime) {
    GameObject* go = runtime.CreateGameObject("wide");
    go->AddComponent<NetworkIdentity>()->SetAssetId(asset);
    for (size_t i = 0; i < count; ++i) go->AddComponent<B>();
    return go;
  };
  h.OnEveryClient([&](int, Network& net) {
    net.client().RegisterSpawnHandler(asset, [&net, make](const SpawnInfo&) { return make(net.runtime()); });
  });
  EXPECT_TRUE(h.ConnectAll());
  GameObject* object = h.OnServer([&] {
    GameObject* go = make(h.server());
    EXPECT_TRUE(h.serverNet().server().Spawn(go, nullptr));
    return go;
  });
  h.StepFor(0.2);
  return WidesOf<B>(*object);
}

// Client 1's copies of the behaviours, checked member by member against
// the server's.
template <class B>
void ExpectClientWidesMatch(MatchHarness& h, const std::vector<Wide*>& wides) {
  const std::vector<Wide*> copies = h.OnClient(1, [&] {
    NetworkIdentity* identity = h.clientNet(1).client().FindSpawned(wides[0]->netId());
    return identity ? WidesOf<B>(identity->gameObject()) : std::vector<Wide*>{};
  });
  ASSERT_EQ(copies.size(), wides.size());
  for (size_t b = 0; b < wides.size(); ++b)
    for (size_t m = 0; m < 40; ++m) EXPECT_EQ(copies[b]->values[m].Get(), wides[b]->values[m].Get()) << b << " " << m;
}

struct MemberChange {
  const char* what;
  std::vector<int> members;
  int64_t bytes;  // of one state message
};

// Each case writes new values into its members of the object's one
// behaviour (each member its own, so one that lands on another shows): the
// state message to each client takes the case's bytes (the first, a first
// state message, its id as well), and client 1's copy matches.
template <class B, size_t N>
void ExpectMemberChanges(MatchHarness& h, const std::vector<Wide*>& wides, const MemberChange (&cases)[N]) {
  int32_t value = 0;
  for (const MemberChange& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = h.serverTransport().stats();
    ++value;
    h.OnServer([&] {
      for (int m : c.members) wides[0]->values[static_cast<size_t>(m)] = value + m;
    });
    h.Step();
    const auto after = h.serverTransport().stats();
    EXPECT_EQ(after.totalBytes() - before.totalBytes(), 2 * (c.bytes + IdBytes(c, cases)));
    ExpectClientWidesMatch<B>(h, wides);
  }
}

TEST_F(NetworkTest, ChangedMembersTravelInTheShortestForm) {
  const std::vector<Wide*> wides = SpawnWides<Wide>(h, Wide::ASSET);
  ASSERT_EQ(wides.size(), 1u);
  constexpr int64_t kHeader = 1;  // the entry's head (id step and length)
  const MemberChange cases[] = {
      {"one late member", {30}, kHeader + 1 + 1},
      {"a late member and the next", {30, 31}, kHeader + 1 + 2},
      {"the last two", {38, 39}, kHeader + 2 + 2},
      {"the first and the last", {0, 39}, kHeader + 3 + 2},
      {"the first five", {0, 1, 2, 3, 4}, kHeader + 1 + 5},
      {"the first six", {0, 1, 2, 3, 4, 5}, kHeader + 2 + 6},
      {"three apart", {10, 20, 30}, kHeader + 4 + 3},
  };
  ExpectMemberChanges<Wide>(h, wides, cases);
}

// An object of a few behaviours sends its behaviour mask in the low bits of
// the first changed behaviour's first value: a change in one costs no more
// than in an object of one behaviour, and each lands in its own behaviour.
TEST_F(NetworkTest, AFewBehavioursFoldTheirMaskIntoTheFirstForm) {
  const std::vector<Wide*> wides = SpawnWides<Wide>(h, 0x31E0, 2);
  ASSERT_EQ(wides.size(), 2u);
  constexpr int64_t kHeader = 1;
  struct Change {
    size_t behaviour;
    size_t member;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    int64_t bytes;
  };
  const Case cases[] = {
      {"the second alone", {{1, 5}}, kHeader + 1 + 1},
      {"the first alone", {{0, 5}}, kHeader + 1 + 1},
      {"both, the second's late member in two bytes", {{0, 3}, {1, 39}}, kHeader + 1 + 1 + 2 + 1},
      {"two of the second", {{1, 0}, {1, 1}}, kHeader + 1 + 2},
  };
  int32_t value = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = h.serverTransport().stats();
    ++value;
    h.OnServer([&] {
      for (const Change& ch : c.changes) wides[ch.behaviour]->values[ch.member] = value;
    });
    h.Step();
    const auto after = h.serverTransport().stats();
    EXPECT_EQ(after.totalBytes() - before.totalBytes(), 2 * (c.bytes + IdBytes(c, cases)));
    ExpectClientWidesMatch<Wide>(h, wides);
  }
}

// The same members, the last two and the middle one first in the masks.
class WideOrdered : public Wide {
 public:
  static constexpr uint32_t ASSET = 0x31DF;

 private:
  const SyncMaskOrder* syncMaskOrder() const override {
    static const SyncMaskOrder order({39, 38, 20}, syncMemberCount());
    return &order;
  }
};

// Members named first in a behaviour's mask order take the low places of
// its masks: their changes take the short forms, and every value still
// lands on its own member.
TEST_F(NetworkTest, AMaskOrderPutsTheUsualMembersFirst) {
  const std::vector<Wide*> wides = SpawnWides<WideOrdered>(h, WideOrdered::ASSET);
  ASSERT_EQ(wides.size(), 1u);
  constexpr int64_t kHeader = 1;
  const MemberChange cases[] = {
      {"the first named", {39}, kHeader + 1 + 1},
      {"the first two named, out of member order", {38, 39}, kHeader + 1 + 2},
      {"all three named", {20, 38, 39}, kHeader + 1 + 3},
      {"a named one and the first unnamed", {0, 20}, kHeader + 1 + 2},
      {"the last unnamed", {37}, kHeader + 2 + 1},
      {"a named one and the last unnamed", {37, 39}, kHeader + 3 + 2},
  };
  ExpectMemberChanges<WideOrdered>(h, wides, cases);
  EXPECT_THROW(SyncMaskOrder({3, 3}, 4), std::invalid_argument);
  EXPECT_THROW(SyncMaskOrder({4}, 4), std::invalid_argument);
  EXPECT_THROW(SyncMaskOrder({-1}, 4), std::invalid_argument);
}

// An object whose copies log each value they take, one log per runtime, so
// the order across objects shows.
class Logged : public NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x10C6;
  static inline std::map<const engine::Runtime*, std::vector<std::string>> logs;
  SyncVar<int32_t> value{this, 0, [this](int32_t, int32_t now) {
                           logs[&runtime()].push_back(std::to_string(netId()) + "=" + std::to_string(now));
                         }};
  SyncVar<std::string> text{this, std::string()};
};

class StateBatchTest : public NetworkTest {
 protected:
  StateBatchTest() {
    Logged::logs.clear();
    h.OnEveryClient([&](int, Network& net) {
      net.client().RegisterSpawnHandler(Logged::ASSET, [&net](const SpawnInfo&) { return Make(net.runtime()); });
    });
  }
  ~StateBatchTest() override { Logged::logs.clear(); }
  static GameObject* Make(engine::Runtime& runtime) {
    GameObject* go = runtime.CreateGameObject("logged");
    go->AddComponent<NetworkIdentity>()->SetAssetId(Logged::ASSET);
    go->AddComponent<Logged>();
    return go;
  }
  std::vector<Logged*> SpawnLogged(int count) {
    return h.OnServer([&] {
      std::vector<Logged*> out;
      for (int i = 0; i < count; ++i) {
        GameObject* go = Make(h.server());
        EXPECT_TRUE(h.serverNet().server().Spawn(go, nullptr));
        out.push_back(go->GetComponent<Logged>());
      }
      return out;
    });
  }
  // What each client logged, after the changes of `changed` in that order.
  void ExpectEachClientLogged(const std::vector<Logged*>& changed) {
    std::vector<std::string> expected;
    for (Logged* l : changed) expected.push_back(std::to_string(l->netId()) + "=" + std::to_string(l->value.Get()));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Logged::logs[&h.client(i)], expected) << "client " << i;
  }
};

// A frame's changes of many objects, made in an order that steps back and
// forth over their ids, go as one message to each client, and each copy
// takes them in the order they were made.
TEST_F(StateBatchTest, AFramesChangesGoAsOneMessageTakenInTheOrderMade) {
  ASSERT_TRUE(h.ConnectAll());
  const std::vector<Logged*> objects = SpawnLogged(300);
  h.StepFor(0.2);
  std::vector<Logged*> order;
  for (size_t i = 0; i < objects.size(); ++i) order.push_back(objects[(i * 7919) % objects.size()]);
  const auto before = h.serverTransport().stats();
  h.OnServer([&] {
    int32_t v = 0;
    for (Logged* l : order) l->value = ++v * 1000;
  });
  h.Step();
  EXPECT_EQ(h.serverTransport().stats().totalMessages() - before.totalMessages(), 2);
  ExpectEachClientLogged(order);
}

// Changes larger than one message's limit go as several, none lost or
// reordered.
TEST_F(StateBatchTest, ChangesOverTheMessageLimitSplitAndArriveWholeInOrder) {
  ASSERT_TRUE(h.ConnectAll());
  std::vector<Logged*> objects = SpawnLogged(5);
  h.StepFor(0.2);
  std::reverse(objects.begin(), objects.end());
  const auto before = h.serverTransport().stats();
  h.OnServer([&] {
    for (size_t i = 0; i < objects.size(); ++i) {
      objects[i]->text = std::string(100'000, static_cast<char>('a' + i));
      objects[i]->value = static_cast<int32_t>(i + 1);
    }
  });
  h.Step();
  // 256 KB holds two of the 100 KB texts: three messages to each client.
  EXPECT_EQ(h.serverTransport().stats().totalMessages() - before.totalMessages(), 6);
  ExpectEachClientLogged(objects);
  for (Logged* l : objects) {
    NetworkIdentity* copy = h.OnClient(1, [&] { return h.clientNet(1).client().FindSpawned(l->netId()); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gameObject().GetComponent<Logged>()->text.Get(), l->text.Get());
  }
}

// Objects changed and then taken away in the same frame (unspawned, destroyed,
// unspawned and spawned again under a new id) send no changes under their old
// ids, so the other objects' changes of that frame all arrive.
TEST_F(NetworkTest, ObjectsDespawnedAfterTheyChangedInAFrameCostTheOthersNothing) {
  ASSERT_TRUE(h.ConnectAll());
  Board* unspawned = SpawnBoard();
  Board* kept = SpawnBoard();
  Board* destroyed = SpawnBoard();
  Board* again = SpawnBoard();
  Board* last = SpawnBoard();
  h.StepFor(0.2);
  const uint32_t unspawnedId = unspawned->netId(), destroyedId = destroyed->netId(), againId = again->netId();
  LogCapture logs;
  h.OnServer([&] {
    unspawned->mana = 1;
    kept->mana = 2;
    destroyed->mana = 3;
    again->mana = 4;
    h.serverNet().server().Unspawn(&unspawned->gameObject());
    h.serverNet().server().Destroy(&destroyed->gameObject());
    h.serverNet().server().Unspawn(&again->gameObject());
    EXPECT_TRUE(h.serverNet().server().Spawn(&again->gameObject()));
    again->mana = 5;
    last->mana = 6;
  });
  h.StepFor(0.2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ClientBoard(h, i, unspawnedId), nullptr);
    EXPECT_EQ(ClientBoard(h, i, destroyedId), nullptr);
    EXPECT_EQ(ClientBoard(h, i, againId), nullptr);
    EXPECT_EQ(ClientBoard(h, i, kept->netId())->mana.Get(), 2);
    EXPECT_EQ(ClientBoard(h, i, last->netId())->mana.Get(), 6);
    Board* respawned = ClientBoard(h, i, again->netId());
    ASSERT_NE(respawned, nullptr);
    EXPECT_EQ(respawned->manaAtStart, 4);
    EXPECT_EQ(respawned->mana.Get(), 5);
  }
  EXPECT_EQ(logs.size(), 0u);
}

// Changes made while no client is ready reach nobody, yet they are cleared
// all the same: the first change after a client joins carries that member
// alone, and the newcomer's copy holds every earlier change from its full
// state.
TEST_F(NetworkTest, ChangesWithNoClientReadyAreClearedUnsent) {
  Board* board = SpawnBoard();
  h.OnServer([&] {
    board->mana = 3;
    board->units.Add(Unit{4, 1});
  });
  h.StepFor(0.1);
  h.OnServer([&] { board->mana = 5; });
  h.Step();
  h.ConnectClient(0);
  ASSERT_TRUE(h.WaitUntilReady(0));
  h.StepFor(0.2);
  Board* copy = ClientBoard(h, 0, board->netId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->manaAtStart, 5);
  EXPECT_EQ(copy->unitsAtStart, 1u);

  const auto before = h.serverTransport().stats();
  h.OnServer([&] { EXPECT_TRUE(board->units.Set(0, Unit{2, 1})); });
  h.Step();
  const auto after = h.serverTransport().stats();
  EXPECT_EQ(after.totalMessages() - before.totalMessages(), 1);
  EXPECT_EQ(after.totalBytes() - before.totalBytes(), (1 + 1 + 1) + 1 + (1 + 3));
  EXPECT_EQ(copy->events, std::vector<std::string>{"units 2@0 4>2"});
}

TEST_F(NetworkTest, LateJoinerGetsTheFullState) {
  h.ConnectClient(0);
  ASSERT_TRUE(h.WaitUntilReady(0));
  Board* board = SpawnBoard();
  h.OnServer([&] {
    board->mana = 12;
    board->units.Add(Unit{2, 3});
  });
  h.StepFor(0.3);
  // A change queued in the same frame the newcomer becomes ready.
  h.ConnectClient(1);
  h.Step();
  h.OnServer([&] { board->units.Add(Unit{7, 1}); });
  ASSERT_TRUE(h.WaitUntilReady(1));
  h.Step();
  Board* late = ClientBoard(h, 1, board->netId());
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->startedClient, 1);
  EXPECT_EQ(late->manaAtStart, 12);
  EXPECT_EQ(late->units.ToVector(), board->units.ToVector());
  EXPECT_TRUE(late->events.empty());  // the full state runs no hooks

  h.OnServer([&] { board->mana = 13; });
  h.Step();
  EXPECT_EQ(late->events, std::vector<std::string>{"mana 12>13"});
  EXPECT_EQ(ClientBoard(h, 0, board->netId())->mana.Get(), 13);
}

// A spawn kept for an object made later (a pool's instance made when first
// taken): the ready clients are shown it at once and a late joiner with the
// others; the object made later takes it over without being shown again,
// and a kept spawn given up is hidden.
TEST_F(NetworkTest, AKeptSpawnIsShownAtOnceAndTakenOverByTheObjectMadeLater) {
  h.ConnectClient(0);
  ASSERT_TRUE(h.WaitUntilReady(0));
  Board* first = SpawnBoard();
  NetworkServer& server = h.serverNet().server();
  const auto keptIds = h.OnServer([&] {
    auto state = std::make_shared<const std::vector<uint8_t>>(
        NetworkServer::FullStateOf(*first->gameObject().GetComponent<NetworkIdentity>()));
    return std::pair{server.KeepSpawn(Board::ASSET, state), server.KeepSpawn(Board::ASSET, state)};
  });
  const uint32_t kept = keptIds.first, givenUp = keptIds.second;
  Board* after = SpawnBoard();
  // The ids spawning them then would have given.
  EXPECT_EQ(kept, first->netId() + 1);
  EXPECT_EQ(givenUp, kept + 1);
  EXPECT_EQ(after->netId(), givenUp + 1);
  h.ConnectClient(1);
  ASSERT_TRUE(h.WaitUntilReady(1));
  h.Step();
  Board* copies[2] = {ClientBoard(h, 0, kept), ClientBoard(h, 1, kept)};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(copies[i], nullptr) << i;
    EXPECT_NE(ClientBoard(h, i, givenUp), nullptr) << i;
    EXPECT_NE(ClientBoard(h, i, after->netId()), nullptr) << i;
  }

  LogCapture logs;
  Board* made = h.OnServer([&] {
    GameObject* go = MakeBoard(h.server());
    EXPECT_TRUE(server.SpawnKept(go, kept));
    return go->GetComponent<Board>();
  });
  EXPECT_EQ(made->netId(), kept);
  EXPECT_EQ(made->startedServer, 1);
  EXPECT_FALSE(logs.Contains("differs")) << "it shows the state the clients were shown";
  h.OnServer([&] { made->mana = 5; });
  h.Step();
  for (int i = 0; i < 2; ++i) {
    // The same copy, not one shown again.
    EXPECT_EQ(ClientBoard(h, i, kept), copies[i]) << i;
    EXPECT_EQ(copies[i]->mana.Get(), 5) << i;
    EXPECT_EQ(copies[i]->events, std::vector<std::string>{"mana 0>5"}) << i;
  }
  // A kept spawn is taken over once; one given up is hidden.
  h.OnServer([&] {
    EXPECT_FALSE(server.SpawnKept(MakeBoard(h.server()), kept));
    server.ForgetKept(givenUp);
  });
  h.Step();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ClientBoard(h, i, givenUp), nullptr) << i;
}

// A behaviour whose timers the clients need only soon: their changes wait.
class Clock : public NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0xC10C;
  std::vector<std::string> events;
  SyncVar<int32_t> mana{this, 0};
  SyncList<float> timers{this, [this](SyncListOp op, size_t i, const float&, const float& now) {
                           events.push_back(std::to_string(static_cast<int>(op)) + "@" + std::to_string(i) + " " +
                                            std::to_string(now));
                         }};
  Clock() { DeferSync(timers, 1.0); }
};

GameObject* MakeClock(engine::Runtime& runtime) {
  GameObject* go = runtime.CreateGameObject("clock");
  go->AddComponent<NetworkIdentity>()->SetAssetId(Clock::ASSET);
  go->AddComponent<Clock>();
  return go;
}

TEST_F(NetworkTest, DeferredChangesWaitTravelWithOthersAndReachAJoinerAtOnce) {
  h.OnEveryClient([](int, Network& net) {
    net.client().RegisterSpawnHandler(Clock::ASSET, [&net](const SpawnInfo&) { return MakeClock(net.runtime()); });
  });
  h.ConnectClient(0);
  ASSERT_TRUE(h.WaitUntilReady(0));
  Clock* clock = h.OnServer([&] {
    GameObject* go = MakeClock(h.server());
    Clock* c = go->GetComponent<Clock>();
    c->timers.Add(0);
    c->timers.Add(0);
    EXPECT_TRUE(h.serverNet().server().Spawn(go, nullptr));
    return c;
  });
  h.Step();
  const uint32_t id = clock->netId();
  auto copy = [&](int i) {
    return h.OnClient(i, [&] {
      NetworkIdentity* identity = h.clientNet(i).client().FindSpawned(id);
      return identity ? identity->gameObject().GetComponent<Clock>() : nullptr;
    });
  };
  ASSERT_NE(copy(0), nullptr);
  // Written every frame: nothing goes before the second is up, then the
  // latest value once.
  for (float v : {0.1f, 0.2f, 0.3f}) {
    h.OnServer([&] { clock->timers.Set(0, v); });
    h.Step();
  }
  EXPECT_EQ(copy(0)->timers[0], 0.0f);
  h.StepFor(1.0);
  EXPECT_EQ(copy(0)->timers[0], 0.3f);
  EXPECT_EQ(copy(0)->events, std::vector<std::string>{"2@0 " + std::to_string(0.3f)});
  // Another member's change takes the held ones along.
  h.OnServer([&] {
    clock->timers.Set(1, 0.5f);
    clock->mana = 4;
  });
  h.Step();
  EXPECT_EQ(copy(0)->timers[1], 0.5f);
  EXPECT_EQ(copy(0)->mana.Get(), 4);
  // A joiner's full state holds the waiting value, and the others have it first.
  h.OnServer([&] { clock->timers.Set(0, 0.7f); });
  h.Step();
  h.ConnectClient(1);
  ASSERT_TRUE(h.WaitUntilReady(1));
  h.Step();
  ASSERT_NE(copy(1), nullptr);
  EXPECT_EQ(copy(1)->timers[0], 0.7f);
  EXPECT_TRUE(copy(1)->events.empty());
  EXPECT_EQ(copy(0)->timers[0], 0.7f);
  h.StepFor(1.2);
  EXPECT_TRUE(copy(1)->events.empty());  // nothing sent twice
}

TEST_F(NetworkTest, CommandsCarryTheSenderAndOwnershipIsChecked) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard(/*owner=*/0);
  h.Step();
  int owner = h.ServerConnectionOf(0)->connectionId();
  int other = h.ServerConnectionOf(1)->connectionId();
  Board* mine = ClientBoard(h, 0, board->netId());
  Board* theirs = ClientBoard(h, 1, board->netId());
  EXPECT_TRUE(h.OnClient(0, [&] { return mine->isOwned(); }));
  EXPECT_FALSE(h.OnClient(1, [&] { return theirs->isOwned(); }));

  EXPECT_TRUE(h.OnClient(0, [&] { return mine->CmdAddMana(4); }));
  h.StepFor(0.1);
  EXPECT_EQ(board->mana.Get(), 4);
  EXPECT_EQ(board->lastSender, owner);
  EXPECT_EQ(theirs->mana.Get(), 4);

  LogCapture logs;
  h.OnClient(1, [&] { theirs->CmdAddMana(100); });
  h.StepFor(0.1);
  EXPECT_EQ(board->mana.Get(), 4);
  EXPECT_TRUE(logs.Contains("CmdAddMana: refused from connection"));
  EXPECT_EQ(h.ServerConnectionOf(1)->malformedCount(), 0);

  h.OnClient(1, [&] { theirs->CmdAnyone("hi"); });
  h.StepFor(0.1);
  EXPECT_EQ(board->lastSender, other);
  EXPECT_EQ(board->events, std::vector<std::string>{"cmd hi"});
}

TEST_F(NetworkTest, OutOfRoleCallsAreRefusedWithAWarning) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard(0);
  h.Step();
  Board* copy = ClientBoard(h, 0, board->netId());
  LogCapture logs;
  EXPECT_FALSE(h.OnClient(0, [&] { return copy->RpcSay("x"); }));
  EXPECT_TRUE(logs.Contains("RpcSay: server-only"));
  EXPECT_FALSE(h.OnServer([&] { return board->CmdAddMana(1); }));
  EXPECT_TRUE(logs.Contains("CmdAddMana: client-only"));
  EXPECT_FALSE(h.OnClient(0, [&] { return copy->ServerOnly("SetWave"); }));
  EXPECT_TRUE(logs.Contains("SetWave: server-only"));
  EXPECT_FALSE(h.OnServer([&] { return board->ClientOnly("ShowPanel"); }));
  EXPECT_TRUE(logs.Contains("ShowPanel: client-only"));
  EXPECT_TRUE(h.OnServer([&] { return board->ServerOnly("SetWave"); }));
  h.StepFor(0.1);
  EXPECT_TRUE(copy->events.empty());
  EXPECT_EQ(board->mana.Get(), 0);
}

TEST_F(NetworkTest, RemoteCallsReachAllOrOneClient) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.Step();
  h.OnServer([&] {
    EXPECT_TRUE(board->RpcSay("go"));
    EXPECT_TRUE(board->RpcSecret(*h.ServerConnectionOf(1), 42));
  });
  h.Step();
  EXPECT_EQ(ClientBoard(h, 0, board->netId())->events, std::vector<std::string>{"say go"});
  EXPECT_EQ(ClientBoard(h, 1, board->netId())->events, (std::vector<std::string>{"say go", "secret 42"}));
}

// Boards share their call slots: each call, typed or the class's, runs for
// the board it was made on, on each side.
TEST_F(NetworkTest, ObjectsOfOneClassShareCallsAndEachCallReachesItsOwnObject) {
  ASSERT_TRUE(h.ConnectAll());
  Board* a = SpawnBoard(0);
  Board* b = SpawnBoard(0);
  h.Step();
  h.OnServer([&] {
    EXPECT_TRUE(a->RpcSay("a"));
    EXPECT_TRUE(b->Shout(2));
    EXPECT_TRUE(b->RpcSay("b"));
    EXPECT_TRUE(a->Shout(1));
  });
  h.Step();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ClientBoard(h, i, a->netId())->events, (std::vector<std::string>{"say a", "shout 7 1"})) << i;
    EXPECT_EQ(ClientBoard(h, i, b->netId())->events, (std::vector<std::string>{"shout 7 2", "say b"})) << i;
  }
  Board* mineB = ClientBoard(h, 0, b->netId());
  EXPECT_TRUE(h.OnClient(0, [&] { return mineB->CmdAddMana(5); }));
  h.StepFor(0.1);
  EXPECT_EQ(b->mana.Get(), 5);
  EXPECT_EQ(a->mana.Get(), 0);
  EXPECT_TRUE(a->events.empty());
  EXPECT_TRUE(b->events.empty());
}

// A command held by its slot keeps its authority rule and tells the handler
// its own object and the sender; the answer held by its slot reaches that
// client's copy of that object alone.
TEST_F(NetworkTest, CommandsAndCallsToOneClientHeldBySlotsReachTheirOwnObjectAndSender) {
  ASSERT_TRUE(h.ConnectAll());
  Board* a = SpawnBoard(0);
  Board* b = SpawnBoard(0);
  h.Step();
  Board* mineB = ClientBoard(h, 0, b->netId());
  Board* theirsB = ClientBoard(h, 1, b->netId());
  EXPECT_TRUE(h.OnClient(0, [&] { return mineB->Ask(4); }));
  h.StepFor(0.1);
  EXPECT_EQ(b->events, std::vector<std::string>{"ask 3 4"});
  EXPECT_EQ(b->lastSender, h.ServerConnectionOf(0)->connectionId());
  EXPECT_TRUE(a->events.empty());
  EXPECT_EQ(mineB->events, std::vector<std::string>{"answer 5 40 to 4"});
  EXPECT_TRUE(ClientBoard(h, 0, a->netId())->events.empty());
  EXPECT_TRUE(theirsB->events.empty());

  LogCapture logs;
  h.OnClient(1, [&] { theirsB->Ask(9); });
  h.StepFor(0.1);
  EXPECT_EQ(b->events, std::vector<std::string>{"ask 3 4"});
  EXPECT_TRUE(logs.Contains("CmdAsk: refused from connection"));
  EXPECT_TRUE(theirsB->events.empty());
  EXPECT_FALSE(h.OnServer([&] { return b->Ask(1); }));
}

// A behaviour with a hook of its class (held once for all its objects), a
// hook of its own and a member without one.
class Gauge : public NetworkBehaviour {
 public:
  static constexpr uint32_t ASSET = 0x6A06E;
  std::vector<std::string> events;
  SyncVar<int16_t> level{this, 0, ClassHook<Gauge>([](Gauge& self, int16_t was, int16_t now) {
                            self.events.push_back("level " + std::to_string(was) + ">" + std::to_string(now));
                          })};
  SyncVar<float> fill{this, 0.0f, [this](float was, float now) {
                        events.push_back("fill " + std::to_string(was) + ">" + std::to_string(now));
                      }};
  SyncVar<bool> lit{this};
  SyncVar<int32_t> count{this};
  Gauge() {
    // Hooks set after the members were made.
    lit.SetClassHook<Gauge>([](Gauge& self, bool, bool now) { self.events.push_back(now ? "lit" : "unlit"); });
    count.SetHook([this](int32_t, int32_t now) { events.push_back("count " + std::to_string(now)); });
  }
};

// Gauges share their members' slots and hooks: each hook runs for the
// object whose value changed, with that object's values, and each value
// lands on its own member.
TEST_F(NetworkTest, ObjectsOfOneClassShareHooksAndEachHookRunsOnItsOwnObject) {
  const auto make = [](engine::Runtime& runtime) {
    GameObject* go = runtime.CreateGameObject("gauge");
    go->AddComponent<NetworkIdentity>()->SetAssetId(Gauge::ASSET);
    return go->AddComponent<Gauge>();
  };
  h.OnEveryClient([&](int, Network& net) {
    net.client().RegisterSpawnHandler(Gauge::ASSET,
                                      [&net, make](const SpawnInfo&) { return &make(net.runtime())->gameObject(); });
  });
  ASSERT_TRUE(h.ConnectAll());
  const std::vector<Gauge*> gauges = h.OnServer([&] {
    std::vector<Gauge*> made;
    for (int i = 0; i < 3; ++i) {
      made.push_back(make(h.server()));
      EXPECT_TRUE(h.serverNet().server().Spawn(&made.back()->gameObject(), nullptr));
    }
    return made;
  });
  h.StepFor(0.2);
  h.OnServer([&] {
    gauges[0]->level = 3;
    gauges[1]->level = -5;
    gauges[1]->fill = 0.5f;
    gauges[0]->lit = true;
    gauges[2]->fill = 2.0f;
    gauges[2]->count = 9;
  });
  h.Step();
  const std::vector<std::string> expected[] = {
      {"level 0>3", "lit"}, {"level 0>-5", "fill 0.000000>0.500000"}, {"fill 0.000000>2.000000", "count 9"}};
  for (int c = 0; c < 2; ++c) {
    for (size_t g = 0; g < gauges.size(); ++g) {
      Gauge* copy = h.OnClient(c, [&] {
        NetworkIdentity* identity = h.clientNet(c).client().FindSpawned(gauges[g]->netId());
        return identity ? identity->gameObject().GetComponent<Gauge>() : nullptr;
      });
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->events, expected[g]) << c << " " << g;
      EXPECT_EQ(copy->level.Get(), gauges[g]->level.Get());
      EXPECT_EQ(copy->fill.Get(), gauges[g]->fill.Get());
      EXPECT_EQ(copy->lit.Get(), gauges[g]->lit.Get());
      EXPECT_EQ(copy->count.Get(), gauges[g]->count.Get());
      EXPECT_EQ(copy->syncMemberCount(), 4u);
    }
  }
  for (Gauge* g : gauges) EXPECT_TRUE(g->events.empty());
}

TEST_F(NetworkTest, ObjectReferencesResolveToEachSidesCopy) {
  ASSERT_TRUE(h.ConnectAll());
  Board* a = SpawnBoard();
  Board* b = SpawnBoard();
  h.OnServer([&] { a->partner = NetworkObjectRef(b->netIdentity()); });
  h.Step();
  Board* copyA = ClientBoard(h, 0, a->netId());
  Board* copyB = ClientBoard(h, 0, b->netId());
  EXPECT_EQ(h.OnClient(0, [&] { return copyA->Resolve<Board>(copyA->partner.Get()); }), copyB);
  EXPECT_EQ(h.OnServer([&] { return a->Resolve<Board>(a->partner.Get()); }), b);
  EXPECT_EQ(h.OnClient(0, [&] { return copyA->Resolve(NetworkObjectRef(999)); }), nullptr);
}

TEST_F(NetworkTest, DisconnectRaisesEventsAndRemovesThePlayerObject) {
  // The handlers stay registered until the harness goes, after this body
  // (its teardown disconnects the rejoined client once more), so the counts
  // they touch are shared with them rather than left on this stack frame.
  auto drops = std::make_shared<std::array<int, 2>>();
  h.serverNet().server().onDisconnected.Add([drops](NetworkConnection&) { ++(*drops)[0]; });
  h.OnClient(1, [&] { h.clientNet(1).client().onDisconnected.Add([drops] { ++(*drops)[1]; }); });
  ASSERT_TRUE(h.ConnectAll());
  NetworkConnection* conn = h.ServerConnectionOf(1);
  EXPECT_TRUE(conn->isAuthenticated());
  engine::Ref<Board> player = h.OnServer([&] {
    GameObject* go = MakeBoard(h.server());
    EXPECT_TRUE(h.serverNet().server().SpawnPlayer(*conn, go));
    return engine::Ref<Board>(go->GetComponent<Board>());
  });
  h.Step();
  Board* copy = ClientBoard(h, 1, player->netId());
  EXPECT_TRUE(h.OnClient(1, [&] { return copy->isLocalPlayer(); }));
  EXPECT_FALSE(ClientBoard(h, 0, player->netId())->isLocalPlayer());

  h.OnServer([&] { conn->Disconnect(); });
  h.StepFor(0.2);
  EXPECT_EQ((*drops)[0], 1);
  EXPECT_EQ((*drops)[1], 1);
  EXPECT_FALSE(player);  // destroyed on the server
  EXPECT_FALSE(h.clientNet(1).client().active());
  EXPECT_TRUE(h.clientNet(1).client().spawned().empty());
  EXPECT_TRUE(h.clientNet(0).client().spawned().empty());  // despawned for the others too
  // It can join again.
  ASSERT_TRUE(h.ConnectAll());
}

TEST_F(NetworkTest, PooledObjectsUseTheSpawnAndUnspawnHandlers) {
  std::vector<engine::Ref<GameObject>> pool;
  int taken = 0, returned = 0;
  h.OnClient(0, [&] {
    for (int i = 0; i < 2; ++i) {
      GameObject* go = MakeBoard(h.client(0));
      go->SetActive(false);
      pool.emplace_back(go);
    }
    h.clientNet(0).client().RegisterSpawnHandler(
        Board::ASSET,
        [&](const SpawnInfo&) -> GameObject* {
          for (auto& ref : pool)
            if (ref && !ref->activeSelf()) {
              ++taken;
              ref->SetActive(true);
              return ref.get();
            }
          return nullptr;
        },
        [&](GameObject* go) {
          ++returned;
          go->SetActive(false);
        });
  });
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.OnServer([&] { board->mana = 2; });
  h.Step();
  Board* copy = ClientBoard(h, 0, board->netId());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(&copy->gameObject(), pool[0].get());
  EXPECT_EQ(copy->mana.Get(), 2);

  h.OnServer([&] { h.serverNet().server().Unspawn(&board->gameObject()); });
  h.Step();
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(copy->stoppedClient, 1);
  EXPECT_TRUE(pool[0]) << "returned to the pool, not destroyed";
  EXPECT_FALSE(pool[0]->activeSelf());
  EXPECT_EQ(board->netId(), 0u);

  // Spawning again reuses the pooled object with the new state.
  h.OnServer([&] {
    board->mana = 7;
    EXPECT_TRUE(h.serverNet().server().Spawn(&board->gameObject()));
  });
  h.Step();
  EXPECT_EQ(taken, 2);
  Board* again = ClientBoard(h, 0, board->netId());
  EXPECT_EQ(again, copy);
  EXPECT_EQ(again->manaAtStart, 7);
  EXPECT_EQ(again->startedClient, 2);

  // Leaving the match hands shown objects back to the pool as well.
  h.DisconnectClient(0);
  EXPECT_EQ(returned, 2);
  EXPECT_TRUE(pool[0]);
}

// A spawned object that never woke gets no OnDestroy; its despawn still goes
// out, as do those of objects that woke before or after they were spawned.
TEST_F(NetworkTest, DestroyedObjectsLeaveTheClientsWhetherOrNotTheyWoke) {
  ASSERT_TRUE(h.ConnectAll());
  auto spawnAsleep = [&] {
    return h.OnServer([&] {
      GameObject* go = h.server().CreateGameObject("board");
      go->SetActive(false);
      go->AddComponent<NetworkIdentity>()->SetAssetId(Board::ASSET);
      go->AddComponent<Board>();
      EXPECT_TRUE(h.serverNet().server().Spawn(go));
      return go->GetComponent<NetworkIdentity>()->netId();
    });
  };
  const uint32_t asleep = spawnAsleep();
  const uint32_t wokeLater = spawnAsleep();
  const uint32_t awake = SpawnBoard()->netId();
  h.Step();
  for (uint32_t id : {asleep, wokeLater, awake}) ASSERT_NE(ClientBoard(h, 0, id), nullptr) << id;

  auto objectOf = [&](uint32_t id) { return &h.serverNet().server().FindSpawned(id)->gameObject(); };
  h.OnServer([&] { objectOf(wokeLater)->SetActive(true); });
  h.Step();
  h.OnServer([&] { engine::Object::Destroy(objectOf(awake)); });
  h.Step();
  EXPECT_EQ(ClientBoard(h, 0, awake), nullptr);
  EXPECT_NE(ClientBoard(h, 0, asleep), nullptr);
  h.OnServer([&] {
    engine::Object::Destroy(objectOf(asleep));
    engine::Object::Destroy(objectOf(wokeLater));
  });
  h.Step();
  h.Step();
  for (uint32_t id : {asleep, wokeLater}) EXPECT_EQ(ClientBoard(h, 0, id), nullptr) << id;
  EXPECT_TRUE(h.OnServer([&] { return h.serverNet().server().spawned().empty(); }));
}

// A call made after a frame's state arrives after it, and a change made
// after a call in the same frame arrives after the call (the frame's state
// goes at its end).
TEST_F(NetworkTest, CallsAndStateArriveInTheOrderTheServerMadeThem) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.Step();
  h.OnServer([&] { board->mana = 7; });
  h.Step();
  h.OnServer([&] {
    board->RpcSay("after");
    board->mana = 8;
  });
  h.Step();
  for (int i = 0; i < 2; ++i) {
    Board* copy = ClientBoard(h, i, board->netId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->events, (std::vector<std::string>{"mana 0>7", "say after", "mana 7>8"})) << "client " << i;
  }
}

TEST_F(NetworkTest, UnreliableRemoteCallsMayBeLostReliableOnesNot) {
  ASSERT_TRUE(h.ConnectAll());
  Board* board = SpawnBoard();
  h.Step();
  h.hub().SetUnreliableLoss(1.0);
  h.OnServer([&] {
    board->RpcBlink(1);
    board->RpcSay("kept");
  });
  h.Step();
  EXPECT_EQ(ClientBoard(h, 0, board->netId())->events, std::vector<std::string>{"say kept"});
}

// Host mode: the server Runtime also runs a client, joined through the local
// connection, next to the two remote clients.
TEST_F(NetworkTest, HostModeRemoteCallReachesTheHostsOwnClientOnce) {
  Network& host = h.serverNet();
  ASSERT_TRUE(h.OnServer([&] { return host.client().ConnectLocal(); }).ok());
  ASSERT_TRUE(h.ConnectAll());
  ASSERT_TRUE(h.StepUntil([&] { return host.client().isReady(); }, 1.0));
  EXPECT_TRUE(host.server().localConnection()->isReady());

  Board* board = h.OnServer([&] {
    GameObject* go = MakeBoard(h.server());
    EXPECT_TRUE(host.server().Spawn(go, host.server().localConnection()));
    return go->GetComponent<Board>();
  });
  h.Step();
  EXPECT_TRUE(board->isServer());
  EXPECT_TRUE(board->isClient());
  EXPECT_TRUE(board->isOwned());
  EXPECT_EQ(board->startedClient, 1);
  EXPECT_EQ(host.client().FindSpawned(board->netId()), board->netIdentity());

  h.OnServer([&] { board->RpcSay("hello"); });
  h.StepFor(0.2);
  EXPECT_EQ(board->events, std::vector<std::string>{"say hello"});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ClientBoard(h, i, board->netId())->events, std::vector<std::string>{"say hello"});

  // On the host the hook runs once, at the write.
  board->events.clear();
  h.OnServer([&] { board->mana = 3; });
  EXPECT_EQ(board->events, std::vector<std::string>{"mana 0>3"});
  h.StepFor(0.2);
  EXPECT_EQ(board->events, std::vector<std::string>{"mana 0>3"});
  EXPECT_EQ(ClientBoard(h, 0, board->netId())->mana.Get(), 3);

  // The host's own client sends commands through the local connection.
  EXPECT_TRUE(h.OnServer([&] { return board->CmdAddMana(2); }));
  h.StepFor(0.2);
  EXPECT_EQ(board->mana.Get(), 5);
  EXPECT_EQ(board->lastSender, LOCAL_CONNECTION_ID);

  // Destroying it stops the host's client showing it once, then destroys it.
  engine::Ref<Board> ref(board);
  h.OnServer([&] { host.server().Destroy(&board->gameObject()); });
  h.StepFor(0.2);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(host.client().spawned().empty());
  EXPECT_TRUE(h.clientNet(0).client().spawned().empty());
}

// Raw frames straight from a hostile peer.
class HostileInputTest : public NetworkTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.ConnectAll());
    board = SpawnBoard(0);
    h.Step();
    raw = h.hub().CreateEndpoint("raw");
    ASSERT_TRUE(raw->Connect("match").ok());
    h.Step();
    std::vector<TransportEvent> ignored;
    raw->Poll(ignored);
  }
  void SendRaw(const std::vector<uint8_t>& frame) {
    raw->Send(CLIENT_CONNECTION_ID, frame, Channel::Reliable);
    h.Step();
  }
  NetworkConnection* RawConnection() {
    for (auto* c : h.serverNet().server().connections())
      if (c->address() == "loopback:raw") return c;
    return nullptr;
  }
  static std::vector<uint8_t> Frame(std::string_view name, std::initializer_list<uint8_t> body) {
    NetworkWriter w;
    WriteMessageId(w, MessageIdOf(name));
    std::vector<uint8_t> f(w.span().begin(), w.span().end());
    f.insert(f.end(), body.begin(), body.end());
    return f;
  }
  Board* board = nullptr;
  std::unique_ptr<LoopbackTransport> raw;
};

TEST_F(HostileInputTest, MalformedMessagesAreDroppedWithoutHarm) {
  LogCapture logs;
  uint8_t net = static_cast<uint8_t>(board->netId());
  // A call's head names its slot (a board has one behaviour, so no
  // behaviour bits).
  const uint8_t anyone = static_cast<uint8_t>(board->RemoteCallSlotOf("CmdAnyone"));
  const uint8_t say = static_cast<uint8_t>(board->RemoteCallSlotOf("RpcSay"));
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
  };
  std::vector<Case> cases = {
      {"empty frame", {}},
      {"half an id", {0x41}},
      {"a long id cut short", {LONG_MESSAGE_ID, 0x01}},
      {"a short id no message has", {SHORT_MESSAGE_IDS - 1, 0}},
      {"unknown message id", Frame("no.such.message", {1, 2, 3})},
      {"ready with trailing bytes", Frame(protocol::READY, {0})},
      {"truncated command header", Frame(protocol::COMMAND, {net})},
      {"a call head with no end", Frame(protocol::COMMAND, {net, 0x80})},
      {"a call slot past the behaviour's calls", Frame(protocol::COMMAND, {net, 9})},
      {"a call slot far past them", Frame(protocol::COMMAND, {net, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"remote call sent as command", Frame(protocol::COMMAND, {net, say})},
      {"huge string length", Frame(protocol::COMMAND, {net, anyone, 0xFF, 0xFF, 0xFF, 0x7F, 'a'})},
      {"truncated argument", Frame(protocol::COMMAND, {net, anyone, 2, 0})},
      {"overlong net id", Frame(protocol::COMMAND, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0})},
      {"ping too short", Frame(protocol::PING, {1, 2, 3})},
      {"handler throws", Frame(protocol::COMMAND, {net, anyone, 5, 't', 'h', 'r', 'o', 'w'})},
  };
  // Sent from a client that behaves otherwise: each is dropped and counted.
  NetworkConnection* c = RawConnection();
  ASSERT_NE(c, nullptr);
  int limit = h.serverNet().options().malformedLimit;
  int sent = 0;
  for (const auto& cs : cases) {
    if (sent == limit - 1) break;
    SendRaw(cs.frame);
    ++sent;
    EXPECT_EQ(c->malformedCount(), sent) << cs.name;
  }
  EXPECT_EQ(board->mana.Get(), 0);
  EXPECT_TRUE(board->events.empty());
  EXPECT_TRUE(logs.Contains("dropped message"));
  // One more malformed message and the server closes the connection.
  SendRaw(cases.back().frame);
  h.Step();
  EXPECT_EQ(RawConnection(), nullptr);

  // Every case once more, one fresh connection each: none harms the server.
  for (const auto& cs : cases) {
    raw = h.hub().CreateEndpoint("raw");
    ASSERT_TRUE(raw->Connect("match").ok());
    h.Step();
    SendRaw(cs.frame);
    ASSERT_NE(RawConnection(), nullptr) << cs.name;
    EXPECT_EQ(RawConnection()->malformedCount(), 1) << cs.name;
    raw.reset();
    h.Step();
  }
  // The honest clients still work.
  h.OnClient(0, [&] { ClientBoard(h, 0, board->netId())->CmdAddMana(2); });
  h.StepFor(0.1);
  EXPECT_EQ(ClientBoard(h, 1, board->netId())->mana.Get(), 2);
}

TEST_F(HostileInputTest, OversizedFrameClosesTheConnectionAtOnce) {
  SendRaw(std::vector<uint8_t>(MAX_MESSAGE_SIZE + 1, 0));
  h.Step();
  EXPECT_EQ(RawConnection(), nullptr);
  EXPECT_EQ(h.serverNet().server().connections().size(), 2u);
}

// A hostile server: a raw endpoint that a real client connects to.
TEST(HostileServerTest, MalformedSpawnAndStateChangeNothingOnTheClient) {
  LoopbackHub hub;
  auto server = hub.CreateEndpoint("fake-server");
  ASSERT_TRUE(server->Listen("fake").ok());
  engine::Runtime runtime;
  auto transport = hub.CreateEndpoint("phone");
  Network net(runtime, NetworkOptions{.malformedLimit = 100});
  net.client().RegisterSpawnHandler(Board::ASSET, [&](const SpawnInfo&) { return MakeBoard(runtime); });
  ASSERT_TRUE(net.client().Connect(*transport, "fake").ok());
  std::vector<TransportEvent> events;
  server->Poll(events);
  ASSERT_FALSE(events.empty());
  int id = events[0].connectionId;
  auto send = [&](const NetworkWriter& w) {
    server->Send(id, w.span(), Channel::Reliable);
    runtime.Step(0.1f);
  };
  auto header = [](NetworkWriter& w, std::string_view name, uint32_t netId) {
    WriteMessageId(w, MessageIdOf(name));
    w.WriteVarUInt(netId);
  };
  runtime.Step(0.1f);
  ASSERT_TRUE(net.client().isConnected());

  // A spawn whose full state is cut short shows nothing.
  NetworkWriter bad;
  header(bad, protocol::SPAWN, 5);
  bad.WriteUInt32(Board::ASSET);
  bad.WriteByte(0);
  bad.WriteVarUInt(1);   // one behaviour
  bad.WriteVarUInt(20);  // mana 10 (zigzag); the rest is missing
  send(bad);
  EXPECT_EQ(net.client().FindSpawned(5), nullptr);
  EXPECT_EQ(net.client().connection()->malformedCount(), 1);

  // A board's whole spawn: one behaviour, its mana, units and no partner.
  auto spawn = [&](uint32_t netId, int32_t mana, const std::vector<Unit>& units) {
    NetworkWriter w;
    header(w, protocol::SPAWN, netId);
    w.WriteUInt32(Board::ASSET);
    w.WriteByte(0);
    w.WriteVarUInt(1);
    w.WriteVarUInt(static_cast<uint64_t>(mana) << 1);
    w.WriteVarUInt(units.size());
    for (const Unit& u : units) u.Serialize(w);
    w.WriteVarUInt(0);
    send(w);
  };
  spawn(5, 10, {Unit{1, 1}});
  Board* copy = BoardOf(net.client().FindSpawned(5));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->manaAtStart, 10);
  spawn(7, 20, {});
  Board* other = BoardOf(net.client().FindSpawned(7));
  ASSERT_NE(other, nullptr);

  // A state message's objects are taken in turn, each after its head (the id
  // step above four bits of the changes' length; fifteen there, and the rest
  // of the length follows): one the client does not show is passed over, one
  // that does not read refuses the message there, and those before it stay
  // taken, nothing of it or after it is.
  auto entry = [](NetworkWriter& w, int64_t by, const std::function<void(NetworkWriter&)>& changes) {
    const uint64_t step = by >= 0 ? static_cast<uint64_t>(by) << 1 : (static_cast<uint64_t>(-by) << 1) - 1;
    NetworkWriter body;
    changes(body);
    w.WriteVarUInt(step << 4 | std::min<uint64_t>(body.size(), 15));
    if (body.size() >= 15) w.WriteVarUInt(body.size() - 15);
    w.WriteRaw(body.span());
  };
  auto mana = [](int32_t value) {
    return [value](NetworkWriter& w) {
      w.WriteVarUInt(0 << 2 | 2);  // one member: mana
      w.WriteVarUInt(static_cast<uint64_t>(value) << 1);
    };
  };
  // An object this client does not show (its spawn failed, say) costs only
  // its own changes: the entries after it are taken.
  // Its changes are passed over whether their length fits the head or goes
  // on after it (the client cannot read them: they are any bytes).
  for (size_t junk : {0, 1, 13, 14, 15, 16, 200}) {
    SCOPED_TRACE(junk);
    NetworkWriter state;
    WriteMessageId(state, MessageIdOf(protocol::FIRST_STATE));
    entry(state, 6, [&](NetworkWriter& b) {  // object 6 is not shown
      for (size_t i = 0; i < junk; ++i) b.WriteByte(0x80);
    });
    entry(state, 1, mana(21 + static_cast<int32_t>(junk)));
    send(state);
    EXPECT_EQ(other->mana.Get(), 21 + static_cast<int32_t>(junk));
    EXPECT_EQ(net.client().connection()->malformedCount(), 1);
  }
  // Each case but the last starts with a good change of object 7's mana.
  struct Case {
    const char* what;
    std::function<void(NetworkWriter&)> after;
  };
  const Case cases[] = {
      {"the second object's second list change is out of range",
       [&](NetworkWriter& w) {
         entry(w, -2, [](NetworkWriter& b) {
           b.WriteVarUInt(0 << 2 | 3);  // mana and units
           b.WriteVarUInt(198);
           b.WriteVarUInt(2);
           b.WriteVarUInt(static_cast<uint8_t>(SyncListOp::Add));
           Unit{3, 3}.Serialize(b);
           b.WriteVarUInt(5 << 3 | static_cast<uint8_t>(SyncListOp::RemoveAt));
         });
         entry(w, 2, mana(77));
       }},
      {"an id step below the first id", [&](NetworkWriter& w) { entry(w, -7, mana(99)); }},
      {"an id step past the largest id", [&](NetworkWriter& w) { entry(w, int64_t{UINT32_MAX}, mana(99)); }},
      {"a member the object lacks",
       [&](NetworkWriter& w) {
         entry(w, -2, [](NetworkWriter& b) {
           b.WriteVarUInt(2 << 2 | 3);  // members 2 and 3 of three
           b.WriteVarUInt(0);
         });
       }},
      {"changes cut short within their length",
       [&](NetworkWriter& w) {
         entry(w, -2, [](NetworkWriter& b) {
           b.WriteVarUInt(0 << 2 | 2);
           b.WriteByte(0x80);  // a varint with no end
         });
       }},
      {"bytes after the changes within their length",
       [&](NetworkWriter& w) {
         entry(w, -2, [&](NetworkWriter& b) {
           mana(98)(b);
           b.WriteByte(0);
         });
       }},
      {"a length past the message's end",
       [&](NetworkWriter& w) {
         w.WriteVarUInt((2 << 1 | 1) << 4 | 15);  // a step of -2, a long length
         w.WriteVarUInt(40 - 15);
         mana(97)(w);
       }},
      {"a short length past the message's end",
       [&](NetworkWriter& w) {
         w.WriteVarUInt((2 << 1 | 1) << 4 | 9);
         mana(97)(w);
       }},
      {"a long length cut short",
       [&](NetworkWriter& w) {
         w.WriteVarUInt((2 << 1 | 1) << 4 | 15);
         w.WriteByte(0x80);
       }},
      {"no objects", nullptr},
  };
  int malformed = net.client().connection()->malformedCount();
  int32_t otherMana = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkWriter state;
    WriteMessageId(state, MessageIdOf(protocol::FIRST_STATE));
    if (c.after) {
      entry(state, 7, mana(++otherMana));
      c.after(state);
    }
    send(state);
    EXPECT_EQ(net.client().connection()->malformedCount(), ++malformed);
    EXPECT_EQ(other->mana.Get(), otherMana);
    EXPECT_EQ(copy->mana.Get(), 10);
    EXPECT_EQ(copy->units.size(), 1u);
    EXPECT_TRUE(copy->events.empty());
  }

  // A state message's first step is from the first object of the message
  // before it (a first state message's from 0); one with no first state
  // before it, or after one whose first entry did not read, is refused.
  auto states = [&](std::string_view kind, const std::vector<std::pair<int64_t, int32_t>>& entries) {
    NetworkWriter w;
    WriteMessageId(w, MessageIdOf(kind));
    for (const auto& [by, value] : entries) entry(w, by, mana(value));
    send(w);
  };
  states(protocol::FIRST_STATE, {{7, 50}});
  states(protocol::STATE, {{0, 51}, {-2, 11}});  // objects 7 and 5
  EXPECT_EQ(other->mana.Get(), 51);
  EXPECT_EQ(copy->mana.Get(), 11);
  states(protocol::STATE, {{-2, 12}});  // from 7: object 5
  states(protocol::STATE, {{2, 52}});   // from 5: object 7
  EXPECT_EQ(other->mana.Get(), 52);
  EXPECT_EQ(copy->mana.Get(), 12);
  EXPECT_EQ(net.client().connection()->malformedCount(), malformed);
  NetworkWriter headless;
  WriteMessageId(headless, MessageIdOf(protocol::FIRST_STATE));
  headless.WriteByte(0x80);  // a head with no end
  send(headless);
  states(protocol::STATE, {{0, 53}});
  EXPECT_EQ(net.client().connection()->malformedCount(), malformed + 2);
  EXPECT_EQ(other->mana.Get(), 52);
  states(protocol::FIRST_STATE, {{7, 54}});
  EXPECT_EQ(other->mana.Get(), 54);
  // An inline state: no id, its first byte its first head above the short
  // ids; the entries after it as in any state message.
  NetworkWriter firstEntry;
  entry(firstEntry, 0, mana(55));  // from 7: object 7
  std::vector<uint8_t> inlined(firstEntry.span().begin(), firstEntry.span().end());
  ASSERT_LT(inlined[0], 0x80);
  inlined[0] = static_cast<uint8_t>(inlined[0] + SHORT_MESSAGE_IDS);
  NetworkWriter inlineState;
  inlineState.WriteRaw(inlined);
  entry(inlineState, -2, mana(13));  // object 5
  send(inlineState);
  EXPECT_EQ(other->mana.Get(), 55);
  EXPECT_EQ(copy->mana.Get(), 13);
  EXPECT_EQ(net.client().connection()->malformedCount(), malformed + 2);
  EXPECT_EQ(copy->events, (std::vector<std::string>{"mana 10>11", "mana 11>12", "mana 12>13"}));
  copy->events.clear();
  malformed += 2;

  // A remote call's head names a slot of the object's one behaviour: one
  // the behaviour lacks, a command's, or a head cut short are refused and
  // run nothing; the honest call after them runs.
  const int say = copy->RemoteCallSlotOf("RpcSay");
  auto call = [&](std::initializer_list<uint8_t> head, std::string_view text) {
    NetworkWriter w;
    header(w, protocol::RPC, 5);
    for (uint8_t b : head) w.WriteByte(b);
    if (!text.empty()) w.WriteString(text);
    send(w);
  };
  call({static_cast<uint8_t>(copy->RemoteCallSlotOf("CmdAddMana"))}, "");
  call({40}, "far");
  call({0x80}, "");
  EXPECT_TRUE(copy->events.empty());
  EXPECT_EQ(net.client().connection()->malformedCount(), malformed + 3);
  call({static_cast<uint8_t>(say)}, "kept");
  EXPECT_EQ(copy->events, std::vector<std::string>{"say kept"});
  EXPECT_EQ(net.client().connection()->malformedCount(), malformed + 3);
  net.Stop();
}

TEST(NetworkTimeTest, ClientEstimatesTheServerClockAndRoundTrip) {
  MatchHarnessOptions o;
  o.clientCount = 1;
  o.loopback.delayFrames = 2;
  o.network.pingInterval = 0.5;
  MatchHarness h(o);
  for (int i = 0; i < 30; ++i) h.server().Step(1.0f / 30.0f);  // the server's clock runs 1 s ahead
  h.ConnectClient(0);
  h.StepFor(5.0);
  const NetworkTime& server = h.serverNet().time();
  const NetworkTime& client = h.clientNet(0).time();
  EXPECT_GE(client.pingAnswers(), 5);
  // A ping waits three of the server's frames and the answer three of the
  // client's; both sides step 1/30 s per frame.
  EXPECT_NEAR(client.rtt(), 6.0 / 30.0, 1.0 / 30.0 + 1e-6);
  EXPECT_NEAR(client.offset(), 1.0, 2.0 / 30.0);
  EXPECT_NEAR(client.time(), server.time(), 2.0 / 30.0);
  EXPECT_DOUBLE_EQ(server.rtt(), 0.0);
}

// A behaviour whose calls are named by the given texts.
class NamedCalls : public NetworkBehaviour {
 public:
  explicit NamedCalls(const std::vector<std::string>& names) {
    for (const std::string& name : names) calls_.push_back(std::make_unique<Rpc<int32_t>>(this, name, [](int32_t) {}));
  }

 private:
  std::vector<std::unique_ptr<Rpc<int32_t>>> calls_;
};

// The network layer's frequent messages take one byte of id; any other id
// its two, or three when its low byte would read as a one-byte id.
TEST(MessageIdTest, EachIdTravelsInItsFormAndReadsBack) {
  struct Case {
    MessageId id;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {MessageIdOf(protocol::STATE), {0}},
      {MessageIdOf(protocol::RPC), {1}},
      {MessageIdOf(protocol::SPAWN), {2}},
      {MessageIdOf(protocol::DESPAWN), {3}},
      {MessageIdOf(protocol::PONG), {4}},
      {MessageIdOf(protocol::COMMAND), {5}},
      {MessageIdOf(protocol::PING), {6}},
      {MessageIdOf(protocol::FIRST_STATE), {7}},
      {0x1289, {0x89, 0x12}},
      {0x00FE, {0xFE, 0x00}},
      {0x1234, {LONG_MESSAGE_ID, 0x34, 0x12}},
      {0x0088, {LONG_MESSAGE_ID, 0x88, 0x00}},
      {0x0009, {LONG_MESSAGE_ID, 0x09, 0x00}},
      {0x0008, {LONG_MESSAGE_ID, 0x08, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0x1200, {LONG_MESSAGE_ID, 0x00, 0x12}},
      {0x0007, {LONG_MESSAGE_ID, 0x07, 0x00}},
      {0x00FF, {LONG_MESSAGE_ID, 0xFF, 0x00}},
      {0xFFFF, {LONG_MESSAGE_ID, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    NetworkWriter w;
    WriteMessageId(w, c.id);
    EXPECT_EQ(std::vector<uint8_t>(w.span().begin(), w.span().end()), c.bytes);
    NetworkReader r(w.span());
    EXPECT_EQ(ReadMessageId(r), c.id);
    EXPECT_TRUE(r.ok() && r.AtEnd());
  }
  // A first byte from SHORT_MESSAGE_IDS to LAST_INLINE_STATE starts an
  // inline state (it is that state's first head): the id reads from it alone.
  for (uint8_t first : {SHORT_MESSAGE_IDS, uint8_t{0x34}, LAST_INLINE_STATE}) {
    const std::vector<uint8_t> bytes{first, 0x12};
    NetworkReader r(bytes);
    EXPECT_EQ(ReadMessageId(r), MessageIdOf(protocol::INLINE_STATE)) << int{first};
    EXPECT_EQ(r.remaining(), 1u);
  }
  for (const std::vector<uint8_t>& bad : std::vector<std::vector<uint8_t>>{
           {}, {SHORT_MESSAGE_IDS - 1}, {0x89}, {LONG_MESSAGE_ID}, {LONG_MESSAGE_ID, 0x12}}) {
    NetworkReader r(bad);
    ReadMessageId(r);
    EXPECT_FALSE(r.ok()) << bad.size();
  }
}

// A call's head: its slot above as few bits as the object's behaviours need.
TEST(RemoteCallHeadTest, SlotAndBehaviourShareOneVaruint) {
  struct Case {
    size_t behaviours, slot, component;
    uint64_t packed;
  };
  const Case cases[] = {
      {1, 0, 0, 0},      {1, 127, 0, 127},  {2, 0, 1, 1},       {2, 63, 1, 127},    {3, 5, 2, 5 << 2 | 2},
      {4, 31, 3, 127},   {5, 1, 4, 1 << 3 | 4}, {64, 1, 63, 1 << 6 | 63}, {64, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.behaviours << " " << c.slot << " " << c.component);
    EXPECT_EQ(protocol::PackRemoteCall(c.slot, c.component, c.behaviours), c.packed);
    const protocol::RemoteCallHead head = protocol::UnpackRemoteCall(c.packed, c.behaviours);
    EXPECT_EQ(head.slot, c.slot);
    EXPECT_EQ(head.component, c.component);
  }
  // The bits of three behaviours can name a fourth: the reader refuses it.
  EXPECT_EQ(protocol::UnpackRemoteCall(3, 3).component, 3u);
  // A slot past any behaviour's calls stays past them, never wraps.
  EXPECT_EQ(protocol::UnpackRemoteCall(UINT64_MAX, 2).slot, size_t{UINT64_MAX >> 1});
}

// A call's arguments: whole numbers as varints, floats by their reversed
// mantissa, lists element by element. Each value arrives as it left, bit
// for bit, in the bytes given; one that does not read runs nothing.
TEST(RemoteCallArgumentTest, CompactFormsCarryEveryValueExactly) {
  auto bytesOf = [](auto value) {
    NetworkWriter w;
    detail::WriteCallArgument(w, value);
    NetworkReader r(w.span());
    const auto back = detail::ReadCallArgument<decltype(value)>(r);
    EXPECT_TRUE(r.ok() && r.AtEnd());
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0);
    return w.size();
  };
  auto bits = [](uint32_t b) { return std::bit_cast<float>(b); };
  const std::pair<float, size_t> floats[] = {
      {0.0f, 1},  {1.0f, 1},  {0.5f, 1},  {-0.0f, 2},  {2.0f, 2},  {0.75f, 2},   {25.0f, 2}, {120.0f, 2},
      {-1.0f, 2}, {0.45f, 5}, {bits(1), 5}, {bits(0x7FFFFFu), 5}, {std::numeric_limits<float>::max(), 5},
      {std::numeric_limits<float>::infinity(), 2}, {-std::numeric_limits<float>::infinity(), 2},
      {bits(0x7FC00001u), 5}, {bits(0xFFFFFFFFu), 5},
  };
  for (const auto& [value, size] : floats) {
    SCOPED_TRACE(std::bit_cast<uint32_t>(value));
    EXPECT_EQ(bytesOf(value), size);
  }
  EXPECT_EQ(bytesOf(int32_t{0}), 1u);
  EXPECT_EQ(bytesOf(int32_t{-64}), 1u);
  EXPECT_EQ(bytesOf(int32_t{80}), 2u);
  EXPECT_EQ(bytesOf(std::numeric_limits<int32_t>::min()), 5u);
  EXPECT_EQ(bytesOf(std::numeric_limits<int32_t>::max()), 5u);
  EXPECT_EQ(bytesOf(std::numeric_limits<int16_t>::min()), 3u);
  EXPECT_EQ(bytesOf(std::numeric_limits<uint64_t>::max()), 10u);
  EXPECT_EQ(bytesOf(uint8_t{0xFF}), 1u);
  EXPECT_EQ(bytesOf(true), 1u);

  // Through a call's reader: the handler sees the values; a value past its
  // type, a float of more than 32 bits, a list longer than its bytes, a cut
  // or a byte left over is refused before the handler runs.
  std::vector<std::string> ran;
  auto handler = [&ran](NetworkConnection&, int16_t n, float f, const std::vector<float>& list) {
    std::string line = std::to_string(n) + " " + std::to_string(f);
    for (float x : list) line += " " + std::to_string(x);
    ran.push_back(line);
  };
  using Handler = decltype(handler);
  detail::RemoteCallClosure closure;
  new (closure.bytes) Handler(handler);
  NamedCalls owner({});
  NetworkConnection sender(1, "test", nullptr, false);
  auto call = [&](const std::vector<uint8_t>& bytes) {
    NetworkReader r(bytes);
    return detail::InvokeOwn<Handler, int16_t, float, std::vector<float>>(&closure, owner, 0, r, sender);
  };
  NetworkWriter good;
  detail::WriteCallArgument(good, int16_t{-300});
  detail::WriteCallArgument(good, 0.75f);
  detail::WriteCallArgument(good, std::vector<float>{0.0f, 1.0f, 0.45f});
  std::vector<uint8_t> bytes(good.span().begin(), good.span().end());
  EXPECT_EQ(bytes.size(), 2u + 2 + (1 + 1 + 1 + 5));
  EXPECT_TRUE(call(bytes));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "-300 0.750000 0.000000 1.000000 0.450000");
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Bad bad[] = {
      {"a whole number past its type", {0x80, 0x80, 0x04, 0x00, 0x00}},
      {"a float of more than 32 bits", {0x00, 0x80, 0x80, 0x80, 0x80, 0x10, 0x00}},
      {"a list longer than its bytes", {0x00, 0x00, 0x05, 0x00, 0x00}},
      {"a list count with no end", {0x00, 0x00, 0x80}},
      {"cut short", {0x00}},
      {"a byte left over", {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_FALSE(call(b.bytes));
  }
  EXPECT_EQ(ran.size(), 1u);
}


TEST(RemoteCallNamesTest, CallsOfOneBehaviourClashOnlyByTheirWireIds) {
  struct Case {
    std::vector<std::string> names;
    bool clashes;
  };
  // RpcCall138 and RpcCall264 have one wire id; RpcFirst and RpcSecond29
  // only the id's lowest six bits.
  const Case cases[] = {{{"RpcA", "RpcB", "RpcC"}, false},
                        {{"RpcFirst", "RpcSecond29"}, false},
                        {{"RpcCall138", "RpcCall264"}, true},
                        {{"RpcA", "RpcFirst", "RpcA"}, true}};
  static_assert(MessageIdOf("RpcCall138") == MessageIdOf("RpcCall264"));
  static_assert(MessageIdOf("RpcFirst") % 64 == MessageIdOf("RpcSecond29") % 64 &&
                MessageIdOf("RpcFirst") != MessageIdOf("RpcSecond29"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    if (c.clashes) {
      EXPECT_THROW(NamedCalls{c.names}, std::logic_error);
    } else {
      EXPECT_NO_THROW(NamedCalls{c.names});
    }
  }
  // Each behaviour holds its own calls: two of one class do not clash.
  NamedCalls first({"RpcA"}), second({"RpcA"});
  // Behaviours whose first calls are alike share those; each knows only its
  // own calls, whichever was made first.
  NamedCalls longer({"RpcA", "RpcB", "RpcC"}), shorter({"RpcA", "RpcB"}), other({"RpcA", "RpcD"});
  EXPECT_EQ(longer.RemoteCallSlotOf("RpcC"), 2);
  EXPECT_EQ(shorter.RemoteCallSlotOf("RpcB"), 1);
  EXPECT_EQ(shorter.RemoteCallSlotOf("RpcC"), -1);
  EXPECT_EQ(other.RemoteCallSlotOf("RpcB"), -1);
  EXPECT_EQ(other.RemoteCallSlotOf("RpcD"), 1);
}

TEST(RemoteCallNamesTest, ANameIsKnownByItsTextWhereverItLies) {
  // One buffer written again with other texts, as names made at run time
  // may reuse memory: each text keeps its own entry and wire id.
  char buffer[32];
  for (const char* text : {"RpcReusedOne", "RpcReusedTwo", "RpcReusedOne", "RpcReusedMuchLonger", "Rpc"}) {
    SCOPED_TRACE(text);
    std::snprintf(buffer, sizeof buffer, "%s", text);
    const detail::RemoteCallName& entry = detail::SharedRemoteCallName(buffer);
    EXPECT_EQ(entry.text, text);
    EXPECT_EQ(entry.id, MessageIdOf(text));
    EXPECT_EQ(&entry, &detail::SharedRemoteCallName(std::string(text)));
  }
}

}  // namespace
}  // namespace platform::net
