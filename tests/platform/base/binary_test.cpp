/*
 * Checks BinaryWriter and BinaryReader with one sample record and with hand-made byte lists.
 * Encode and Decode walk the same fields in the same order, so the sample serves for the round
 * trip and, cut at each shorter length, for the truncation test. The reader reports trouble
 * through its own state: after a failure, reads hand back zero or empty values, and the tests ask
 * ok() and error() afterwards.
 */
#include "platform/base/binary.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// The defaulted comparison takes in new members by itself, so one that is forgotten in Encode or
// Decode shows up as soon as kSample gives it a value other than its default.
struct Record {
  bool flag = false;
  int16_t small = 0;
  int32_t slot = 0;
  int64_t epoch = 0;
  float damage = 0;
  double ratio = 0;
  std::string name;
  std::vector<uint8_t> blob;
  std::optional<int32_t> hero;
  std::vector<std::string> units;
  bool operator==(const Record&) const = default;
};

// The writes have to keep the order of the reads in Decode, because the reader finds each value by
// its position.
std::vector<uint8_t> Encode(const Record& r) {
  BinaryWriter w;
  w.WriteBool(r.flag);
  w.WriteInt16(r.small);
  w.WriteInt32(r.slot);
  w.WriteInt64(r.epoch);
  w.WriteFloat(r.damage);
  w.WriteDouble(r.ratio);
  w.WriteString(r.name);
  w.WriteBytes(r.blob);
  w.WriteOptional(r.hero, [](BinaryWriter& w, int32_t v) { w.WriteInt32(v); });
  w.WriteArray(r.units, [](BinaryWriter& w, const std::string& s) { w.WriteString(s); });
  return w.Take();
}

Record Decode(BinaryReader& in) {
  Record r;
  r.flag = in.ReadBool();
  r.small = in.ReadInt16();
  r.slot = in.ReadInt32In(0, 15);
  r.epoch = in.ReadInt64();
  r.damage = in.ReadFloat();
  r.ratio = in.ReadDouble();
  r.name = in.ReadString(64);
  r.blob = in.ReadBytes(64);
  r.hero = in.ReadOptional<int32_t>([](BinaryReader& in) { return in.ReadInt32(); });
  // The 8 caps the item count, and the 4 is the least number of bytes an item takes, here the
  // length in front of each string. A count that cannot fit in the rest of the input is refused
  // before items are read.
  r.units = in.ReadArray<std::string>([](BinaryReader& in) { return in.ReadString(64); }, 8, 4);
  return r;
}

// Each value differs from its default in Record, so a skipped field cannot compare equal, and each
// stays inside the limits that Decode sets.
const Record kSample{true, -2, 7, 1'700'000'000'123LL, 12.5f, -0.25, "Knight ı", {1, 2, 3}, 42, {"ARCHER", "NURSE"}};

TEST(Binary, RoundTripsLittleEndian) {
  auto bytes = Encode(kSample);
  BinaryReader in(bytes);
  EXPECT_EQ(Decode(in), kSample);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.AtEnd());

  BinaryWriter w;
  w.WriteInt32(0x01020304);
  EXPECT_EQ(w.data(), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(Binary, EveryTruncationFailsCleanly) {
  auto bytes = Encode(kSample);
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    BinaryReader in(cut);
    // Decode runs to its end even on a failed reader, so the cut shows in the reader's state and
    // not in the record.
    Record r = Decode(in);
    EXPECT_FALSE(in.ok()) << "prefix " << n;
    EXPECT_EQ(in.remaining(), 0u);
  }
}

// A reader over `prefix` followed by `pad` zero bytes.
std::vector<uint8_t> Bytes(std::vector<uint8_t> prefix, size_t pad = 0) {
  prefix.resize(prefix.size() + pad, 0);
  return prefix;
}

TEST(Binary, HostileLengthsAndValuesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> input;
    std::function<void(BinaryReader&)> read;
    const char* error;
  };
  const std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF};
  // Where a cap is tested, the bytes are really there: 65 bytes follow the length 65, so nothing
  // but the cap of 64 can refuse it. E8 03 is 1000 in little-endian order with 8 bytes behind it.
  // Five array items of 4 bytes need 20 bytes and 16 follow. The huge string length breaks both
  // the cap and the end of input, and the cap is what gets reported.
  const Case cases[] = {
      {"string length past end", Bytes({0xE8, 0x03, 0, 0}, 8), [](BinaryReader& in) { (void)in.ReadString(); }, "string past end"},
      {"string over its cap", Bytes({65, 0, 0, 0}, 65), [](BinaryReader& in) { (void)in.ReadString(64); },
       "string too long"},
      {"bytes length past end", Bytes({100, 0, 0, 0}), [](BinaryReader& in) { (void)in.ReadBytes(); }, "bytes past end"},
      {"huge string length", Bytes(huge, 8), [](BinaryReader& in) { (void)in.ReadString(); }, "string too long"},
      {"bytes over its cap", Bytes({2, 0, 0, 0}, 2), [](BinaryReader& in) { (void)in.ReadBytes(1); },
       "bytes too long"},
      {"array count over its cap", Bytes({9, 0, 0, 0}, 64),
       [](BinaryReader& in) { (void)in.ReadArray<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }, 8, 4); },
       "array too long"},
      {"array count past the input", Bytes({5, 0, 0, 0}, 16),
       [](BinaryReader& in) { (void)in.ReadArray<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }, 8, 4); },
       "array past end"},
      {"array of huge count", Bytes(huge, 4),
       [](BinaryReader& in) {
         (void)in.ReadArray<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }, SIZE_MAX, 4);
       },
       "array past end"},
      {"bool other than 0 or 1", Bytes({2}), [](BinaryReader& in) { (void)in.ReadBool(); }, "bool out of range"},
      {"int out of its range", Bytes({16, 0, 0, 0}), [](BinaryReader& in) { (void)in.ReadInt32In(0, 15); },
       "int out of range"},
      {"fixed field past end", Bytes({1, 2, 3}), [](BinaryReader& in) { (void)in.ReadInt32(); }, "read past end"},
      {"optional flag invalid", Bytes({7, 1, 0, 0, 0}),
       [](BinaryReader& in) { (void)in.ReadOptional<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }); },
       "bool out of range"},
  };
  for (const Case& c : cases) {
    BinaryReader in(c.input);
    c.read(in);
    EXPECT_FALSE(in.ok()) << c.what;
    EXPECT_EQ(in.error(), c.error) << c.what;
  }
}

TEST(Binary, FailureIsStickyAndKeepsTheFirstReason) {
  BinaryWriter w;
  w.WriteByte(5);  // not a bool
  w.WriteInt32(77);
  w.WriteString("abc");
  auto bytes = w.Take();
  BinaryReader in(bytes);
  EXPECT_FALSE(in.ReadBool());
  // The 77 and the text are intact in the bytes, yet nothing after the failed bool is delivered.
  EXPECT_EQ(in.ReadInt32(), 0);
  EXPECT_EQ(in.ReadString(), "");
  EXPECT_TRUE(in.ReadBytes().empty());
  EXPECT_FALSE(in.ReadOptional<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }).has_value());
  in.Fail("later reason");
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.error(), "bool out of range");
  EXPECT_EQ(in.remaining(), 0u);
  // Nothing remains, but AtEnd() stays false after a failure, so an emptied reader is not mistaken
  // for one that was read to its end.
  EXPECT_FALSE(in.AtEnd());

  // An item that fails inside an array empties the whole array.
  BinaryWriter a;
  a.WriteUInt32(2);
  a.WriteInt32(1);
  a.WriteByte(9);
  auto arr = a.Take();
  BinaryReader ar(arr);
  // With a least item size of 1, the count of 2 passes the check against the 5 bytes left; the
  // first item takes 4 of them and the second fails on the single byte.
  EXPECT_TRUE(ar.ReadArray<int32_t>([](BinaryReader& r) { return r.ReadInt32(); }, 8, 1).empty());
  EXPECT_FALSE(ar.ok());
}

}  // namespace
}  // namespace platform
