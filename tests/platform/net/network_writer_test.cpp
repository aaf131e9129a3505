/*
 * Checks that values encoded by NetworkWriter come back unchanged through NetworkReader, and that
 * malformed bytes leave the reader failed. A round trip fills a writer, opens a reader over its
 * bytes, reads in the same order, then tests AtEnd to prove that both sides agree on the size. Two
 * record types cover nesting: each encodes its own fields, and the outer one passes its inner
 * record back through the generic Write and Read. Other checks compare the writer's bytes with
 * fixed ones or feed hand-built bytes to the reader.
 */
#include "platform/net/network_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace platform::net {
namespace {

// The fixed underlying types decide the size on the wire, one byte here and four for State, so
// changing one changes the format.
enum class Action : uint8_t { None = 0, Summon = 1, Merge = 2 };
enum class State : int32_t { Idle = 0, Playing = 3 };

struct Inner {
  float speed = 100;
  int16_t counter = 0;
  bool operator==(const Inner&) const = default;
  void Serialize(NetworkWriter& w) const {
    w.WriteFloat(speed);
    w.WriteInt16(counter);
  }
  void Deserialize(NetworkReader& r) {
    speed = r.ReadFloat();
    counter = r.ReadInt16();
  }
};

struct Outer {
  uint8_t x = 0;
  int16_t kind = -1;
  Action action = Action::None;
  Inner inner;
  std::vector<int32_t> values;
  std::optional<std::string> label;
  bool operator==(const Outer&) const = default;
  // Fields go out without names or tags, so Deserialize has to read them in this same order and
  // with the same widths. Swapping x and kind on one side alone would put bytes in the wrong
  // fields.
  void Serialize(NetworkWriter& w) const {
    w.WriteByte(x);
    w.WriteInt16(kind);
    w.Write(action);
    w.Write(inner);
    w.WriteArray(values);
    w.WriteNullable(label);
  }
  void Deserialize(NetworkReader& r) {
    x = r.ReadByte();
    kind = r.ReadInt16();
    action = r.Read<Action>();
    inner = r.Read<Inner>();
    values = r.ReadArray<int32_t>();
    label = r.ReadNullable<std::string>();
  }
};

TEST(NetworkWriterTest, PrimitivesRoundTripLittleEndian) {
  NetworkWriter w;
  w.WriteByte(0xAB);
  w.WriteInt16(-2);
  w.WriteInt32(0x01020304);
  w.WriteInt64(std::numeric_limits<int64_t>::min());
  w.WriteFloat(1.5f);
  w.WriteDouble(-0.25);
  w.WriteBool(true);
  w.WriteString("héllo");
  w.Write(State::Playing);
  w.Write(Action::Merge);
  // The byte at index 0 and the int16 at 1 and 2 come first, so the int32 fills indexes 3 to 6.
  ASSERT_EQ(w.data()[3], 0x04);  // low byte of the int32 first
  ASSERT_EQ(w.data()[6], 0x01);

  NetworkReader r(w.span());
  EXPECT_EQ(r.ReadByte(), 0xAB);
  EXPECT_EQ(r.ReadInt16(), -2);
  EXPECT_EQ(r.ReadInt32(), 0x01020304);
  EXPECT_EQ(r.ReadInt64(), std::numeric_limits<int64_t>::min());
  // 1.5 and -0.25 are exact in binary, so plain equality is enough here.
  EXPECT_EQ(r.ReadFloat(), 1.5f);
  EXPECT_EQ(r.ReadDouble(), -0.25);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadString(), "héllo");
  EXPECT_EQ(r.Read<State>(), State::Playing);
  EXPECT_EQ(r.Read<Action>(), Action::Merge);
  EXPECT_TRUE(r.AtEnd());
}

// Scratch writers lend buffers from a per-thread stash: one written inside
// another keeps its own bytes, and a lent buffer starts empty with its room
// kept, so a later message carries nothing of an earlier one.
TEST(NetworkWriterTest, ScratchWritersNestAndStartEmpty) {
  std::vector<uint8_t> outer, inner;
  const uint8_t* lent = nullptr;
  {
    ScratchWriter a;
    a.WriteUInt16(0x0102);
    {
      ScratchWriter b;
      EXPECT_EQ(b.size(), 0u);
      b.WriteUInt32(0xAABBCCDD);
      // Writing to a while b is still open shows that they do not share a buffer: 7 must follow
      // 0x02, 0x01 in a and not land in b.
      a.WriteByte(7);
      inner = b.data();
    }
    a.WriteByte(8);
    outer = a.data();
    // Taken after the last write, since growth could move the bytes. The address is only compared
    // later, not read through.
    lent = a.data().data();
  }
  EXPECT_EQ(outer, (std::vector<uint8_t>{0x02, 0x01, 7, 8}));
  EXPECT_EQ(inner, (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0xAA}));
  // b is destroyed before a, so a's buffer is the last one returned and the next one lent.
  ScratchWriter again;
  EXPECT_EQ(again.size(), 0u);
  again.WriteByte(9);
  EXPECT_EQ(again.data(), std::vector<uint8_t>{9});
  EXPECT_EQ(again.data().data(), lent);  // the last buffer given back, reused
}

TEST(NetworkWriterTest, EnumsTravelAsTheirUnderlyingWidth) {
  NetworkWriter w;
  w.Write(Action::Summon);
  EXPECT_EQ(w.size(), 1u);
  w.Write(State::Idle);
  // Idle is zero but still takes its full four bytes: 1 + 4 = 5.
  EXPECT_EQ(w.size(), 5u);
}

TEST(NetworkWriterTest, RecordsArraysAndNullablesRoundTrip) {
  // Every field differs from its default, so one left out of Serialize or Deserialize would break
  // the equality below.
  Outer a{3, 17, Action::Merge, {95.5f, -3}, {1, -2, 3}, std::string("x")};
  Outer b;  // empty array, absent label
  NetworkWriter w;
  w.Write(a);
  w.Write(b);
  w.Write(std::vector<std::string>{"a", "", "ccc"});
  w.Write(std::vector<uint8_t>{9, 8, 7});
  // std::vector<bool> packs its elements and hands out proxies, so it cannot be copied as a block
  // of bytes like the vector above.
  w.Write(std::vector<bool>{true, false, true});
  NetworkReader r(w.span());
  EXPECT_EQ(r.Read<Outer>(), a);
  EXPECT_EQ(r.Read<Outer>(), b);
  EXPECT_EQ(r.Read<std::vector<std::string>>(), (std::vector<std::string>{"a", "", "ccc"}));
  EXPECT_EQ(r.Read<std::vector<uint8_t>>(), (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(r.Read<std::vector<bool>>(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(r.AtEnd());
}

TEST(NetworkWriterTest, AbsentNullableIsOneFalseByte) {
  NetworkWriter w;
  w.WriteNullable(std::optional<Inner>{});
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w.data()[0], 0);
  NetworkReader r(w.span());
  EXPECT_FALSE(r.ReadNullable<Inner>().has_value());
  EXPECT_TRUE(r.AtEnd());
}

TEST(NetworkWriterTest, VarUIntRoundTripsAndRejectsOverlongForms) {
  // The groups on the wire, low first, each but the last with its top bit.
  const std::pair<uint64_t, std::vector<uint8_t>> forms[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {std::numeric_limits<uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  // Comparing exact bytes catches an encoding that both sides share but get wrong. For example,
  // 300 is 2 * 128 + 44, so the low group 0x2C goes first with its top bit set, as 0xAC, and then
  // 0x02.
  for (const auto& [v, bytes] : forms) {
    NetworkWriter w;
    w.WriteVarUInt(v);
    EXPECT_EQ(w.data(), bytes) << v;
  }
  for (uint64_t v : {uint64_t{0}, uint64_t{127}, uint64_t{128}, uint64_t{300}, uint64_t{UINT32_MAX},
                     std::numeric_limits<uint64_t>::max()}) {
    NetworkWriter w;
    w.WriteVarUInt(v);
    NetworkReader r(w.span());
    EXPECT_EQ(r.ReadVarUInt(), v);
    EXPECT_TRUE(r.AtEnd()) << v;
  }
  // No byte here ends the number, as each has its top bit set. A 64-bit value needs at most ten
  // groups: nine of seven bits cover 63, and the tenth holds the last one.
  std::vector<uint8_t> eleven(11, 0x80);
  NetworkReader tooLong(eleven);
  tooLong.ReadVarUInt();
  EXPECT_FALSE(tooLong.ok());
  std::vector<uint8_t> above64(9, 0xFF);
  above64.push_back(0x02);  // tenth group may only hold one bit
  NetworkReader over(above64);
  over.ReadVarUInt();
  EXPECT_FALSE(over.ok());
  NetworkWriter w;
  // 70000 is well formed, so only the bound of 65535 can fail this read.
  w.WriteVarUInt(70000);
  NetworkReader bounded(w.span());
  bounded.ReadVarUIntAtMost(65535);
  EXPECT_FALSE(bounded.ok());
}

// Hostile and truncated inputs: each must fail the reader without reading
// past the end or allocating what the input could not hold.
TEST(NetworkWriterTest, HostileInputsFailTheReader) {
  auto bytes = [](std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); };
  struct Case {
    const char* name;
    std::vector<uint8_t> input;
    std::function<void(NetworkReader&)> read;
  };
  // The counts are varuints: 0xFF, 0xFF, 0xFF, 0x7F claims 268,435,455 and 0xC8, 0x01 claims 200,
  // each with far too few bytes behind it. The nullable case has a whole int32 after its flag, so
  // only the flag value 7 can fail it.
  std::vector<Case> cases = {
      {"empty int32", bytes({}), [](NetworkReader& r) { r.ReadInt32(); }},
      {"truncated int16", bytes({1}), [](NetworkReader& r) { r.ReadInt16(); }},
      {"bool out of range", bytes({2}), [](NetworkReader& r) { r.ReadBool(); }},
      {"huge string length", bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), [](NetworkReader& r) { r.ReadString(); }},
      {"string past end", bytes({5, 'a', 'b'}), [](NetworkReader& r) { r.ReadString(); }},
      {"string length with no end", bytes({0x85}), [](NetworkReader& r) { r.ReadString(); }},
      {"string length above 64 bits", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       [](NetworkReader& r) { r.ReadString(); }},
      {"huge byte array", bytes({0xFF, 0xFF, 0xFF, 0x7F}), [](NetworkReader& r) { r.ReadBytes(); }},
      {"byte array past end", bytes({3, 1, 2}), [](NetworkReader& r) { r.ReadBytes(); }},
      {"huge array count", bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}),
       [](NetworkReader& r) { r.ReadArray<int32_t>(); }},
      {"array count past end", bytes({3, 1, 0, 0, 0}), [](NetworkReader& r) { r.ReadArray<int32_t>(); }},
      {"record array count past end", bytes({0xC8, 0x01, 1}), [](NetworkReader& r) { r.ReadArray<Outer>(); }},
      {"truncated record", bytes({3, 17}), [](NetworkReader& r) { r.Read<Outer>(); }},
      {"nullable flag out of range", bytes({7, 0, 0, 0, 0}), [](NetworkReader& r) { r.ReadNullable<int32_t>(); }},
  };
  for (auto& c : cases) {
    NetworkReader r(c.input);
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.name;
    // Later reads return zero values and keep it failed.
    EXPECT_EQ(r.ReadInt32(), 0) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
  }
}

// Text, byte arrays and arrays travel after a varuint count: one byte up
// to 127, two up to 16,383, three past that.
TEST(NetworkWriterTest, CountsTakeTheirVaruintSize) {
  for (const auto& [count, prefix] : std::vector<std::pair<size_t, size_t>>{
           {0, 1}, {1, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {200000, 3}}) {
    SCOPED_TRACE(count);
    const std::string text(count, 't');
    const std::vector<uint8_t> raw(count, 0xB7);
    const std::vector<int8_t> items(count, -3);
    NetworkWriter w;
    w.WriteString(text);
    EXPECT_EQ(w.size(), prefix + count);
    w.WriteBytes(raw);
    w.WriteArray(items);
    // An int8_t element takes one byte, so all three encodings have the same size: for 128 items,
    // 3 * (2 + 128) = 390.
    EXPECT_EQ(w.size(), 3 * (prefix + count));
    NetworkReader r(w.span());
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_EQ(r.ReadBytes(), raw);
    EXPECT_EQ(r.ReadArray<int8_t>(MAX_MESSAGE_SIZE), items);
    EXPECT_TRUE(r.ok() && r.AtEnd()) << r.error();
  }
  // A length at its reader's limit reads; one past it does not.
  NetworkWriter w;
  w.WriteString("abcd");
  NetworkReader atLimit(w.span());
  EXPECT_EQ(atLimit.ReadString(4), "abcd");
  NetworkReader pastLimit(w.span());
  pastLimit.ReadString(3);
  EXPECT_FALSE(pastLimit.ok());
}

TEST(NetworkWriterTest, FailedArrayReadsBackEmpty) {
  NetworkWriter w;
  w.WriteArray(std::vector<std::string>{"one", "two"});
  auto data = w.Take();
  // Cuts the last byte of "two" while "one" stays whole, so the array must come back empty and not
  // with the one element that could be read.
  data.pop_back();
  NetworkReader r(data);
  EXPECT_TRUE(r.ReadArray<std::string>().empty());
  EXPECT_FALSE(r.ok());
}

}  // namespace
}  // namespace platform::net
