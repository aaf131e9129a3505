#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/sync_list.h"
#include "platform/net/sync_var.h"

namespace platform::net {
namespace {

// Stands in for a NetworkBehaviour: the server side records dirty bits, the
// client side receives what the server side writes.
struct FakeOwner : SyncOwner {
  // A member reached through its kind's operations, as a behaviour does.
  struct Member {
    SyncMember* member;
    const SyncMemberOps* ops;
    void WriteFull(NetworkWriter& w) const { ops->writeFull(*member, w); }
    void WriteDelta(NetworkWriter& w) const { ops->writeDelta(*member, w); }
    void ClearChanges() const { ops->clearChanges(*member); }
    bool StageFull(NetworkReader& r) const { return ops->stageFull(*member, r); }
    bool StageDelta(NetworkReader& r) const { return ops->stageDelta(*member, r); }
    void ApplyStaged(bool initial) const { ops->applyStaged(*member, initial); }
    void DiscardStaged() const { ops->discardStaged(*member); }
  };
  std::vector<Member> members;
  uint64_t dirty = 0;
  bool travels = false;
  bool hooksAtWrite = false;
  int AddSyncMember(SyncMember* m, const SyncMemberOps& ops, SyncHookInvoke invoke, const void* closure) override {
    members.push_back({m, &ops});
    SetSyncHook(static_cast<int>(members.size() - 1), invoke, closure);
    return static_cast<int>(members.size() - 1);
  }
  void SetSyncDirty(int i) override { dirty |= uint64_t{1} << i; }
  bool SyncWritesTravel() const override { return travels; }
  bool SyncHooksAtWrite() const override { return hooksAtWrite; }
  struct Hook {
    SyncHookInvoke invoke = nullptr;
    alignas(void*) unsigned char bytes[sizeof(void*)] = {};
    bool own = false;
  };
  std::vector<Hook> hooks = std::vector<Hook>(64);
  void SetSyncHook(int i, SyncHookInvoke invoke, const void* closure) override {
    Hook& h = hooks[static_cast<size_t>(i)];
    h.invoke = invoke;
    h.own = closure != nullptr;
    if (closure) std::memcpy(h.bytes, closure, sizeof(h.bytes));
  }
  void RunSyncHook(int i, const void* was, const void* now) override {
    const Hook& h = hooks[static_cast<size_t>(i)];
    if (h.invoke) h.invoke(h.own ? h.bytes : nullptr, *this, was, now);
  }
};

struct Slot {
  int16_t unit = -1;
  uint8_t level = 0;
  bool golden = false;
  bool operator==(const Slot&) const = default;
  void Serialize(NetworkWriter& w) const {
    w.WriteInt16(unit);
    w.WriteByte(level);
    w.WriteBool(golden);
  }
  void Deserialize(NetworkReader& r) {
    unit = r.ReadInt16();
    level = r.ReadByte();
    golden = r.ReadBool();
  }
};

// Copies the dirty members' changes from one owner's members to another's.
bool Mirror(FakeOwner& from, FakeOwner& to) {
  NetworkWriter w;
  for (size_t i = 0; i < from.members.size(); ++i)
    if (from.dirty & (uint64_t{1} << i)) from.members[i].WriteDelta(w);
  NetworkReader r(w.span());
  for (size_t i = 0; i < to.members.size(); ++i)
    if (from.dirty & (uint64_t{1} << i)) to.members[i].StageDelta(r);
  for (const auto& m : from.members) m.ClearChanges();
  from.dirty = 0;
  if (!r.ok() || !r.AtEnd()) {
    for (const auto& m : to.members) m.DiscardStaged();
    return false;
  }
  for (const auto& m : to.members) m.ApplyStaged(false);
  return true;
}

// A member keeps its owner as a short distance: one too far is refused
// when made, not left to reach the wrong object.
TEST(SyncMembersTest, AMemberTooFarFromItsOwnerIsRefused) {
  struct Near {
    FakeOwner owner;
    SyncVar<int32_t> value{&owner, 7};
  };
  struct Far {
    FakeOwner owner;
    char room[40000] = {};
    SyncVar<int32_t> value{&owner, 7};
  };
  auto near = std::make_unique<Near>();
  near->owner.travels = true;
  near->value = 8;
  EXPECT_EQ(near->owner.dirty, 1u);
  EXPECT_THROW(std::make_unique<Far>(), std::length_error);
}

struct Side {
  FakeOwner owner;
  std::vector<std::string> log;
  SyncVar<int32_t> mana{&owner, 5, [this](int32_t was, int32_t now) {
                          log.push_back("mana " + std::to_string(was) + "->" + std::to_string(now));
                        }};
  SyncList<Slot> board{&owner, [this](SyncListOp op, size_t i, const Slot& was, const Slot& now) {
                         log.push_back("board op" + std::to_string(static_cast<int>(op)) + " @" + std::to_string(i) +
                                       " " + std::to_string(was.unit) + "->" + std::to_string(now.unit));
                       }};
  SyncList<float> timers{&owner};
  SyncList<bool> flags{&owner};
  SyncList<uint8_t> crits{&owner};
};

TEST(SyncMembersTest, MembersTakeTheirOrderAndBits) {
  Side s;
  EXPECT_EQ(s.mana.syncIndex(), 0);
  EXPECT_EQ(s.board.syncIndex(), 1);
  EXPECT_EQ(s.timers.syncIndex(), 2);
}

TEST(SyncMembersTest, OnlyRealChangesMarkDirty) {
  Side server;
  server.owner.travels = true;
  server.mana = 5;  // equal to the initial value
  EXPECT_EQ(server.owner.dirty, 0u);
  server.mana = 6;
  EXPECT_EQ(server.owner.dirty, 1u);
  server.owner.dirty = 0;
  server.board.Add(Slot{});
  server.owner.dirty = 0;
  EXPECT_TRUE(server.board.Set(0, Slot{}));  // equal set
  EXPECT_EQ(server.owner.dirty, 0u);
  NetworkWriter w;
  server.board.WriteDelta(w);
  server.board.ClearChanges();
  EXPECT_TRUE(server.board.Set(0, Slot{-1, 0, true}));
  EXPECT_EQ(server.owner.dirty, 2u);
}

TEST(SyncMembersTest, ChangesApplyOnTheOtherSideInOrderWithHooks) {
  Side server, client;
  server.owner.travels = true;
  for (int i = 0; i < 3; ++i) server.board.Add(Slot{static_cast<int16_t>(i), 1, false});
  server.board.Set(1, Slot{7, 2, false});
  server.board.Insert(0, Slot{9, 1, false});
  server.board.RemoveAt(3);
  server.mana = 8;
  server.mana = 9;  // only the last value travels
  ASSERT_TRUE(Mirror(server.owner, client.owner));
  EXPECT_EQ(client.board.ToVector(), server.board.ToVector());
  EXPECT_EQ(client.mana.Get(), 9);
  EXPECT_EQ(client.log, (std::vector<std::string>{"mana 5->9", "board op0 @0 -1->0", "board op0 @1 -1->1",
                                                  "board op0 @2 -1->2", "board op2 @1 1->7", "board op1 @0 -1->9",
                                                  "board op3 @3 2->-1"}));
  EXPECT_TRUE(server.log.empty());  // no hooks on a plain server

  client.log.clear();
  server.board.Clear();
  ASSERT_TRUE(Mirror(server.owner, client.owner));
  EXPECT_EQ(client.board.size(), 0u);
  EXPECT_EQ(client.log, (std::vector<std::string>{"board op4 @0 -1->-1"}));
}

TEST(SyncMembersTest, HostRunsHooksAtTheWrite) {
  Side host;
  host.owner.travels = true;
  host.owner.hooksAtWrite = true;
  host.mana = 7;
  host.mana = 7;
  host.board.Add(Slot{3, 1, false});
  EXPECT_EQ(host.log, (std::vector<std::string>{"mana 5->7", "board op0 @0 -1->3"}));
}

TEST(SyncMembersTest, FullStateReplacesWithoutHooks) {
  Side server, client;
  server.owner.travels = true;
  server.mana = 40;
  server.board.Add(Slot{1, 2, true});
  server.timers.Add(0.5f);
  server.flags.Add(true);
  server.flags.Add(false);
  server.crits.Add(5);
  NetworkWriter w;
  for (const auto& m : server.owner.members) m.WriteFull(w);
  client.board.Add(Slot{});  // stale local content
  NetworkReader r(w.span());
  for (const auto& m : client.owner.members) ASSERT_TRUE(m.StageFull(r));
  ASSERT_TRUE(r.AtEnd());
  for (const auto& m : client.owner.members) m.ApplyStaged(true);
  EXPECT_EQ(client.mana.Get(), 40);
  EXPECT_EQ(client.board.ToVector(), server.board.ToVector());
  EXPECT_EQ(client.timers.ToVector(), std::vector<float>{0.5f});
  EXPECT_EQ(client.flags.ToVector(), (std::vector<bool>{true, false}));
  EXPECT_EQ(client.crits.ToVector(), std::vector<uint8_t>{5});
  EXPECT_TRUE(client.log.empty());
}

// A staged value waits outside its member (in the thread's list of its type)
// until applied or discarded: members of one type staged together keep their
// own, in whatever order they are applied or discarded; a second step of one
// member starts from its first; and a member gone while staged leaves
// nothing to one made later in its place.
TEST(SyncMembersTest, StagedValuesStayTheirMembersUntilAppliedOrDiscarded) {
  FakeOwner from, to;
  from.travels = true;
  SyncVar<float> sentA{&from}, sentB{&from}, sentC{&from};
  SyncVar<float> a{&to, 1}, b{&to, 2}, c{&to, 3};
  sentA = 10;
  sentB = 20;
  sentC = 30;
  NetworkWriter w;
  for (const SyncVar<float>* m : {&sentA, &sentB, &sentC}) m->WriteDelta(w);
  NetworkReader r(w.span());
  for (SyncVar<float>* m : {&a, &b, &c}) ASSERT_TRUE(m->StageDelta(r));
  EXPECT_EQ(a.Get(), 1);  // nothing shows before the apply
  b.ApplyStaged(false);
  a.DiscardStaged();
  c.ApplyStaged(false);
  a.ApplyStaged(false);  // its value was discarded: nothing to apply
  EXPECT_EQ(a.Get(), 1);
  EXPECT_EQ(b.Get(), 20);
  EXPECT_EQ(c.Get(), 30);

  SyncVar<int32_t> sentSteps{&from, 100}, steps{&to, 100};
  sentSteps.TravelAsSteps();
  steps.TravelAsSteps();
  NetworkWriter full, twice;
  sentSteps.WriteFull(full);  // the clients hold 100
  sentSteps = 130;
  sentSteps.WriteDelta(twice);
  sentSteps.ClearChanges();
  sentSteps = 150;
  sentSteps.WriteDelta(twice);
  NetworkReader rs(twice.span());
  ASSERT_TRUE(steps.StageDelta(rs));
  ASSERT_TRUE(steps.StageDelta(rs));
  steps.ApplyStaged(false);
  EXPECT_EQ(steps.Get(), 150);

  alignas(SyncVar<float>) unsigned char room[sizeof(SyncVar<float>)];
  auto* gone = new (room) SyncVar<float>(&to, 5);
  NetworkWriter one;
  sentA.WriteDelta(one);
  NetworkReader ro(one.span());
  ASSERT_TRUE(gone->StageDelta(ro));
  gone->~SyncVar<float>();
  auto* later = new (room) SyncVar<float>(&to, 6);
  later->ApplyStaged(false);
  EXPECT_EQ(later->Get(), 6);
  NetworkWriter other;
  sentB.WriteDelta(other);
  NetworkReader rb(other.span());
  ASSERT_TRUE(later->StageDelta(rb));
  later->ApplyStaged(false);
  EXPECT_EQ(later->Get(), 20);
  later->~SyncVar<float>();
}

// Whole numbers travel as variable-length integers, alone or in lists: each
// type's ends come back whole, small values take one byte, and a value past
// the type's range is refused.
template <class T>
void ExpectIntegerForm(T value, size_t bytes) {
  SCOPED_TRACE(std::to_string(value));
  FakeOwner from, to;
  from.travels = true;
  SyncVar<T> sent{&from}, got{&to};
  sent = value;
  NetworkWriter w;
  sent.WriteDelta(w);
  EXPECT_EQ(w.size(), bytes);
  NetworkReader r(w.span());
  ASSERT_TRUE(got.StageDelta(r));
  EXPECT_TRUE(r.AtEnd());
  got.ApplyStaged(false);
  EXPECT_EQ(got.Get(), value);
}

TEST(SyncMembersTest, WholeNumbersTravelInTheirShortForm) {
  ExpectIntegerForm<int32_t>(0, 1);
  ExpectIntegerForm<int32_t>(-1, 1);
  ExpectIntegerForm<int32_t>(63, 1);
  ExpectIntegerForm<int32_t>(-64, 1);
  ExpectIntegerForm<int32_t>(64, 2);
  ExpectIntegerForm<int32_t>(5000, 2);
  ExpectIntegerForm<int32_t>(INT32_MAX, 5);
  ExpectIntegerForm<int32_t>(INT32_MIN, 5);
  ExpectIntegerForm<int16_t>(INT16_MAX, 3);
  ExpectIntegerForm<int16_t>(INT16_MIN, 3);
  ExpectIntegerForm<uint16_t>(UINT16_MAX, 3);
  ExpectIntegerForm<int64_t>(INT64_MIN, 10);
  ExpectIntegerForm<int64_t>(INT64_MAX, 10);
  ExpectIntegerForm<uint64_t>(UINT64_MAX, 10);

  // A list of whole numbers: its full state, then a Set far down it.
  FakeOwner listFrom, listTo;
  listFrom.travels = true;
  SyncList<int32_t> sentList{&listFrom}, gotList{&listTo};
  for (int32_t v : {INT32_MIN, -1, 0, 1, INT32_MAX}) sentList.Add(v);
  for (int i = 0; i < 20; ++i) sentList.Add(i * 100);
  NetworkWriter full;
  sentList.WriteFull(full);
  EXPECT_EQ(full.size(), 1 + 5 + 1 + 1 + 1 + 5 + (1 + 19 * 2u));
  NetworkReader fullReader(full.span());
  ASSERT_TRUE(gotList.StageFull(fullReader));
  gotList.ApplyStaged(true);
  sentList.ClearChanges();
  ASSERT_TRUE(sentList.Set(24, -7));
  NetworkWriter set;
  sentList.WriteDelta(set);
  EXPECT_EQ(set.size(), 1 + 2 + 1u);  // count, index and operation, item
  NetworkReader setReader(set.span());
  ASSERT_TRUE(gotList.StageDelta(setReader));
  gotList.ApplyStaged(false);
  EXPECT_EQ(gotList.ToVector(), sentList.ToVector());

  // One past the 16 bits of int16's zigzag form and of uint16.
  NetworkWriter w;
  w.WriteVarUInt(0x10000);
  FakeOwner to;
  SyncVar<int16_t> signedVar{&to, 7};
  SyncVar<uint16_t> unsignedVar{&to, 7};
  NetworkReader r1(w.span()), r2(w.span());
  EXPECT_FALSE(signedVar.StageDelta(r1));
  EXPECT_FALSE(unsignedVar.StageDelta(r2));
  signedVar.ApplyStaged(false);
  unsignedVar.ApplyStaged(false);
  EXPECT_EQ(signedVar.Get(), 7);
  EXPECT_EQ(unsignedVar.Get(), 7);
}

// A member that travels as steps: each change carries its distance from
// what the client holds, a spawn's full state the value, a change that went
// to nobody moves the base all the same; a step past the type is refused
// with nothing applied.
TEST(SyncMembersTest, AWholeNumberTravelsAsItsStepFromTheClientsValue) {
  FakeOwner from, to;
  from.travels = true;
  SyncVar<int32_t> sent{&from, 80}, got{&to};
  sent.TravelAsSteps();
  got.TravelAsSteps();
  NetworkWriter full;
  sent.WriteFull(full);
  NetworkReader fullReader(full.span());
  ASSERT_TRUE(got.StageFull(fullReader));
  got.ApplyStaged(true);
  struct Case {
    int32_t value;
    size_t bytes;
  };
  const Case cases[] = {
      {50, 1}, {0, 1}, {5000, 2}, {4999, 1}, {INT32_MAX, 5}, {INT32_MIN, 5}, {INT32_MAX, 5}, {-1, 5}, {80, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    sent = c.value;
    NetworkWriter w;
    sent.WriteDelta(w);
    EXPECT_EQ(w.size(), c.bytes);
    ASSERT_TRUE(Mirror(from, to));
    EXPECT_EQ(got.Get(), c.value);
  }
  // Changed while the changes went to nobody (no client ready): the next
  // step is from the value a newcomer's full state carries.
  sent = 1000;
  from.dirty = 0;
  sent.ClearChanges();
  FakeOwner later;
  SyncVar<int32_t> newcomer{&later};
  newcomer.TravelAsSteps();
  NetworkWriter again;
  sent.WriteFull(again);
  NetworkReader againReader(again.span());
  ASSERT_TRUE(newcomer.StageFull(againReader));
  newcomer.ApplyStaged(true);
  sent = 990;
  NetworkWriter step;
  sent.WriteDelta(step);
  EXPECT_EQ(step.data(), std::vector<uint8_t>{19});  // -10
  NetworkReader stepReader(step.span());
  ASSERT_TRUE(newcomer.StageDelta(stepReader));
  newcomer.ApplyStaged(false);
  EXPECT_EQ(newcomer.Get(), 990);

  // From INT32_MAX, a step of one up is past the type; so is an unsigned
  // value's step below 0 or past its top, and a step longer than 34 bits.
  FakeOwner small;
  SyncVar<uint32_t> unsignedVar{&small, 0};
  unsignedVar.TravelAsSteps();
  SyncVar<int32_t> top{&small, INT32_MAX};
  top.TravelAsSteps();
  const FakeOwner::Member& unsignedMember = small.members[0];
  const FakeOwner::Member& topMember = small.members[1];
  const std::pair<const FakeOwner::Member*, uint64_t> bad[] = {{&topMember, ZigZagEncode(1)},
                                                               {&unsignedMember, ZigZagEncode(-1)},
                                                               {&unsignedMember, ZigZagEncode(int64_t{1} << 32)},
                                                               {&topMember, uint64_t{1} << 34}};
  for (const auto& [member, wire] : bad) {
    NetworkWriter w;
    w.WriteVarUInt(wire);
    NetworkReader r(w.span());
    EXPECT_FALSE(member->StageDelta(r)) << wire;
    member->ApplyStaged(false);
  }
  EXPECT_EQ(top.Get(), INT32_MAX);
  EXPECT_EQ(unsignedVar.Get(), 0u);
  // A step to the other end of its range is not past it.
  NetworkWriter w;
  w.WriteVarUInt(ZigZagEncode(UINT32_MAX));
  NetworkReader r(w.span());
  ASSERT_TRUE(unsignedVar.StageDelta(r));
  unsignedVar.ApplyStaged(false);
  EXPECT_EQ(unsignedVar.Get(), UINT32_MAX);
}

TEST(SyncMembersTest, ClientSideWritesStayLocal) {
  Side client;
  client.mana = 1;
  client.board.Add(Slot{});
  EXPECT_EQ(client.owner.dirty, 0u);
  NetworkWriter w;
  client.board.WriteDelta(w);
  EXPECT_EQ(w.data(), std::vector<uint8_t>{0});  // no queued change
}

TEST(SyncMembersTest, BadIndexesOnTheServerAreRefused) {
  Side server;
  server.owner.travels = true;
  EXPECT_FALSE(server.board.Set(0, Slot{}));
  EXPECT_FALSE(server.board.RemoveAt(0));
  EXPECT_FALSE(server.board.Insert(1, Slot{}));
  EXPECT_EQ(server.owner.dirty, 0u);
}

// Hostile list changes: nothing of the message may apply.
// GCC 12 takes the discarded staged list for one that may be read uninitialized (a false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// A slot record as wide as a board's: a change of a few fields travels as
// the runs of bytes that changed.
struct WideSlot {
  int16_t unit = -1;
  uint8_t level = 0;
  bool flags[12] = {};
  float speed = 100, damage = 100;
  int16_t count = 0;
  bool operator==(const WideSlot&) const = default;
  void Serialize(NetworkWriter& w) const {
    w.WriteInt16(unit);
    w.WriteByte(level);
    for (bool f : flags) w.WriteBool(f);
    w.WriteFloat(speed);
    w.WriteFloat(damage);
    w.WriteInt16(count);
  }
  void Deserialize(NetworkReader& r) {
    unit = r.ReadInt16();
    level = r.ReadByte();
    for (bool& f : flags) f = r.ReadBool();
    speed = r.ReadFloat();
    damage = r.ReadFloat();
    count = r.ReadInt16();
  }
};

TEST(SyncMembersTest, RecordSetsTravelAsPatchesWhereTheClientKnowsTheEntry) {
  struct WideSide {
    FakeOwner owner;
    std::vector<std::string> log;
    SyncList<WideSlot> slots{&owner, [this](SyncListOp op, size_t i, const WideSlot& was, const WideSlot& now) {
                               log.push_back(std::to_string(static_cast<int>(op)) + "@" + std::to_string(i) + " " +
                                             std::to_string(was.unit) + ">" + std::to_string(now.unit));
                             }};
  } server, client;
  server.owner.travels = true;
  for (int i = 0; i < 3; ++i) server.slots.Add(WideSlot{});
  ASSERT_TRUE(Mirror(server.owner, client.owner));
  client.log.clear();
  auto wireSize = [&] {
    NetworkWriter w;
    server.slots.WriteDelta(w);
    return w.size();
  };
  WideSlot frozen;
  frozen.flags[4] = true;
  WideSlot summoned{7, 2, {}, 150, 90, 3};
  struct Case {
    const char* name;
    std::function<void()> writes;
    size_t mostBytes;
    std::vector<std::string> log;
  };
  // A full entry is 25 bytes; a change's op and index take 2.
  const std::vector<Case> cases = {
      {"one flag", [&] { server.slots.Set(1, frozen); }, 1 + 2 + 4, {"2@1 -1>-1"}},
      {"the same entry twice", [&] { server.slots.Set(1, WideSlot{}), server.slots.Set(1, summoned); },
       1 + 2 * 2 + 4 + 16, {"2@1 -1>-1", "2@1 -1>7"}},
      {"a new unit", [&] { server.slots.Set(0, summoned); }, 1 + 2 + 15, {"2@0 -1>7"}},
      {"after an insert: whole", [&] { server.slots.Insert(0, WideSlot{}), server.slots.Set(2, frozen); },
       1 + 27 + 27, {"1@0 -1>-1", "2@2 7>-1"}},
  };
  for (const Case& c : cases) {
    c.writes();
    EXPECT_LE(wireSize(), c.mostBytes) << c.name;
    ASSERT_TRUE(Mirror(server.owner, client.owner)) << c.name;
    EXPECT_EQ(client.slots.ToVector(), server.slots.ToVector()) << c.name;
    EXPECT_EQ(client.log, c.log) << c.name;
    client.log.clear();
  }
}

// A float Set travels as the step of its bits from the entry the client
// holds when that is shorter than the float, and arrives bit for bit.
TEST(SyncMembersTest, FloatSetsTravelAsStepsOfTheirBitsAndArriveExactly) {
  struct FloatSide {
    FakeOwner owner;
    std::vector<std::string> log;
    SyncList<float> timers{&owner, [this](SyncListOp op, size_t i, const float& was, const float& now) {
                             log.push_back(std::to_string(static_cast<int>(op)) + "@" + std::to_string(i) + " " +
                                           std::to_string(std::bit_cast<uint32_t>(was)) + ">" +
                                           std::to_string(std::bit_cast<uint32_t>(now)));
                           }};
  } server, client;
  server.owner.travels = true;
  for (float v : {255.5f, 0.0f, -2.5f}) server.timers.Add(v);
  ASSERT_TRUE(Mirror(server.owner, client.owner));
  client.log.clear();
  auto wireSize = [&] {
    NetworkWriter w;
    server.timers.WriteDelta(w);
    return w.size();
  };
  const float nan = std::bit_cast<float>(uint32_t{0x7FC00123});
  struct Case {
    const char* name;
    std::function<void()> writes;
    size_t bytes;  // the change count, then each change's op and index and its value or step
  };
  const std::vector<Case> cases = {
      {"a shot a second later, past a power of two", [&] { server.timers.Set(0, 256.5f); }, 1 + 1 + 3},
      {"the next float up", [&] { server.timers.Set(0, std::nextafter(256.5f, 1000.0f)); }, 1 + 1 + 1},
      {"45 s back: whole", [&] { server.timers.Set(0, 211.5f); }, 1 + 1 + 4},
      {"from zero to a time: whole", [&] { server.timers.Set(1, 300.0f); }, 1 + 1 + 4},
      {"a time to zero: whole", [&] { server.timers.Set(1, 0.0f); }, 1 + 1 + 4},
      {"a negative step", [&] { server.timers.Set(2, -2.25f); }, 1 + 1 + 3},
      {"across zero: whole", [&] { server.timers.Set(2, 2.25f); }, 1 + 1 + 4},
      {"one entry twice, the second from the first",
       [&] { server.timers.Set(0, 212.5f), server.timers.Set(0, 213.5f); }, 1 + 2 * (1 + 3)},
      {"a NaN's bits: whole", [&] { server.timers.Set(1, nan); }, 1 + 1 + 4},
      {"after an add: whole", [&] { server.timers.Add(1.0f), server.timers.Set(0, 214.5f); }, 1 + 1 + 4 + 1 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.writes();
    EXPECT_EQ(wireSize(), c.bytes);
    ASSERT_TRUE(Mirror(server.owner, client.owner));
    ASSERT_EQ(client.timers.size(), server.timers.size());
    for (size_t i = 0; i < server.timers.size(); ++i)
      EXPECT_EQ(std::bit_cast<uint32_t>(client.timers[i]), std::bit_cast<uint32_t>(server.timers[i])) << i;
    EXPECT_FALSE(client.log.empty());
    client.log.clear();
  }
  // The hooks see each Set's old and new bits in order.
  server.timers.Set(0, 215.5f);
  server.timers.Set(0, 216.5f);
  ASSERT_TRUE(Mirror(server.owner, client.owner));
  EXPECT_EQ(client.log, (std::vector<std::string>{
                            "2@0 " + std::to_string(std::bit_cast<uint32_t>(214.5f)) + ">" +
                                std::to_string(std::bit_cast<uint32_t>(215.5f)),
                            "2@0 " + std::to_string(std::bit_cast<uint32_t>(215.5f)) + ">" +
                                std::to_string(std::bit_cast<uint32_t>(216.5f))}));

  // A step that leaves 32 bits, one after a change of the list's shape, and
  // one cut short are refused, and nothing of the update is applied.
  const std::vector<std::vector<uint8_t>> bad = {
      {1, 0 << 3 | 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // below bit pattern 0
      {2, 0, 0, 0, 0x80, 0x3F, 0 << 3 | 5, 2},           // after an add
      {1, 0 << 3 | 5, 0x80},
      {2, 0 << 3 | 5, 2, 9 << 3 | 5, 2},  // the second change's index is past the end
  };
  auto bits = [](const SyncList<float>& list) {
    std::vector<uint32_t> out;
    for (float v : list) out.push_back(std::bit_cast<uint32_t>(v));
    return out;
  };
  for (const auto& bytes : bad) {
    const std::vector<uint32_t> before = bits(client.timers);
    NetworkReader r(bytes);
    const bool staged = client.timers.StageDelta(r);
    EXPECT_FALSE(staged && r.AtEnd()) << bytes.size();
    client.timers.DiscardStaged();
    client.timers.ApplyStaged(false);
    EXPECT_EQ(bits(client.timers), before);
  }
  // The largest step up from the top bit pattern leaves 32 bits too.
  {
    FloatSide top;
    top.timers.Add(std::bit_cast<float>(UINT32_MAX));
    const std::vector<uint8_t> up = {1, 0 << 3 | 5, 2};  // +1
    NetworkReader r(up);
    EXPECT_FALSE(top.timers.StageDelta(r));
    EXPECT_EQ(r.error(), "list step out of range");
  }
}

TEST(SyncMembersTest, MalformedListChangesApplyNothing) {
  auto change = [](std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The client list holds two entries; an entry is int16, byte, bool.
  std::vector<Case> cases = {
      {"unknown operation", change({1, 6})},
      {"set past the end", change({1, 2 << 3 | 2, 1, 0, 1, 0})},
      {"remove past the end", change({1, 5 << 3 | 3})},
      {"insert past the end", change({1, 3 << 3 | 1, 1, 0, 1, 0})},
      {"remove after clear", change({2, 4, 3})},
      {"an index on an add", change({1, 1 << 3 | 0, 1, 0, 1, 0})},
      {"an index on a clear", change({1, 1 << 3 | 4})},
      {"huge change count", change({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"truncated item", change({1, 0, 1})},
      {"bad bool in item", change({1, 0, 1, 0, 1, 7})},
      {"second change bad", change({2, 0, 5, 0, 1, 0, 9 << 3 | 3})},
      {"patch past the entry", change({1, 5, 1, 3, 2, 7, 7})},
      {"patch run of no bytes", change({1, 5, 1, 0, 0})},
      {"patch making a bad bool", change({1, 5, 1, 3, 1, 7})},
      {"patch after an add", change({2, 0, 1, 0, 1, 0, 5, 1, 0, 1, 9})},
      {"patch of a missing entry", change({1, 2 << 3 | 5, 1, 0, 1, 9})},
  };
  for (const auto& c : cases) {
    Side client;
    client.board.Add(Slot{1, 1, false});
    client.board.Add(Slot{2, 1, false});
    NetworkReader r(c.bytes);
    bool staged = client.board.StageDelta(r);
    EXPECT_FALSE(staged && r.AtEnd()) << c.name;
    client.board.DiscardStaged();
    client.board.ApplyStaged(false);
    EXPECT_EQ(client.board.size(), 2u) << c.name;
    EXPECT_EQ(client.board[1].unit, 2) << c.name;
    EXPECT_TRUE(client.log.empty()) << c.name;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
}  // namespace platform::net
