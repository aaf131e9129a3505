// Writer and reader for everything the network layer carries: primitives,
// text, byte arrays, arrays, nullable values and records in a fixed field
// order. Little-endian, over platform::BinaryWriter/BinaryReader.
//
// Types travel through NetSerializer<T> (serializer.h); Write<T>/Read<T> below
// pick it up, so a record only needs Serialize/Deserialize members or its own
// NetSerializer specialisation.
//
// Reads are bounded: no read goes past the input, no length or count can
// allocate more than the input could hold, and the first bad field marks the
// reader failed (every later read returns a zero value). Callers check ok()
// once at the end and drop the message when it failed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/binary.h"

namespace platform::net {

template <class T, class Enable = void>
struct NetSerializer;

// Largest message the layer sends or accepts, in bytes. Longer frames close
// the connection that sent them.
inline constexpr size_t MAX_MESSAGE_SIZE = 256 * 1024;
// Most elements an array or list on the wire may declare.
inline constexpr size_t MAX_ARRAY_COUNT = 1 << 16;

// A signed number as an unsigned one whose size follows its magnitude
// (0, -1, 1, -2 ... as 0, 1, 2, 3 ...), for a varint, and back.
constexpr uint64_t ZigZagEncode(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
constexpr int64_t ZigZagDecode(uint64_t z) { return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1); }

class NetworkWriter {
 public:
  NetworkWriter() = default;
  // Writes into `reuse`'s memory (its bytes are dropped, its room kept).
  explicit NetworkWriter(std::vector<uint8_t> reuse) : w_(std::move(reuse)) {}

  void WriteByte(uint8_t v) { w_.WriteByte(v); }
  void WriteSByte(int8_t v) { w_.WriteByte(static_cast<uint8_t>(v)); }
  void WriteBool(bool v) { w_.WriteBool(v); }
  void WriteInt16(int16_t v) { w_.WriteInt16(v); }
  void WriteUInt16(uint16_t v) { w_.WriteUInt16(v); }
  void WriteInt32(int32_t v) { w_.WriteInt32(v); }
  void WriteUInt32(uint32_t v) { w_.WriteUInt32(v); }
  void WriteInt64(int64_t v) { w_.WriteInt64(v); }
  void WriteUInt64(uint64_t v) { w_.WriteUInt64(v); }
  void WriteFloat(float v) { w_.WriteFloat(v); }
  void WriteDouble(double v) { w_.WriteDouble(v); }
  // Unsigned integer in 7-bit groups, low group first (1 to 10 bytes): used
  // for network ids, masks, counts and indexes, which are mostly small.
  void WriteVarUInt(uint64_t v) {
    if (v < 0x80) [[likely]]
      w_.WriteByte(static_cast<uint8_t>(v));
    else
      WriteLongVarUInt(v);
  }
  // UTF-8 text after its length in bytes (a varuint).
  void WriteString(std::string_view s) {
    WriteVarUInt(s.size());
    w_.WriteRaw({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
  }
  // Raw bytes after their count (a varuint).
  void WriteBytes(std::span<const uint8_t> b) {
    WriteVarUInt(b.size());
    w_.WriteRaw(b);
  }
  // Raw bytes with no prefix (already framed content).
  void WriteRaw(std::span<const uint8_t> b) { w_.WriteRaw(b); }

  template <class T>
  void Write(const T& value) { NetSerializer<T>::Write(*this, value); }
  // The count (a varuint), then each element.
  template <class T>
  void WriteArray(const std::vector<T>& items) {
    WriteVarUInt(items.size());
    for (const auto& item : items) Write<T>(item);
  }
  // A presence flag, then the value when present.
  template <class T>
  void WriteNullable(const std::optional<T>& value) {
    WriteBool(value.has_value());
    if (value) Write<T>(*value);
  }

  const std::vector<uint8_t>& data() const { return w_.data(); }
  std::span<const uint8_t> span() const { return {w_.data().data(), w_.size()}; }
  size_t size() const { return w_.size(); }
  void Clear() { w_.Clear(); }
  std::vector<uint8_t> Take() { return w_.Take(); }

 private:
  // The groups of a value of 0x80 or more.
  void WriteLongVarUInt(uint64_t v);

  BinaryWriter w_;
};

// A writer for one message that is written and handed on at once (a remote
// call, a command, a despawn): it borrows its buffer from a small per-thread
// stash and gives it back, room and all, when it goes, so such a message
// allocates nothing once the stash holds a buffer. Each writer has a buffer
// of its own, so a send that writes another message meanwhile is safe.
class ScratchWriter : public NetworkWriter {
 public:
  ScratchWriter();
  ~ScratchWriter();
  ScratchWriter(const ScratchWriter&) = delete;
  ScratchWriter& operator=(const ScratchWriter&) = delete;
};

class NetworkReader {
 public:
  explicit NetworkReader(std::span<const uint8_t> in) : r_(in) {}

  bool ok() const { return r_.ok(); }
  const std::string& error() const { return r_.error(); }
  size_t remaining() const { return r_.remaining(); }
  size_t position() const { return r_.position(); }
  bool AtEnd() const { return r_.AtEnd(); }
  // Marks the reader failed; the first reason is kept.
  void Fail(std::string reason) { r_.Fail(std::move(reason)); }

  uint8_t ReadByte() { return r_.ReadByte(); }
  int8_t ReadSByte() { return static_cast<int8_t>(r_.ReadByte()); }
  // Only 0 and 1 are valid.
  bool ReadBool() { return r_.ReadBool(); }
  int16_t ReadInt16() { return r_.ReadInt16(); }
  uint16_t ReadUInt16() { return r_.ReadUInt16(); }
  int32_t ReadInt32() { return r_.ReadInt32(); }
  uint32_t ReadUInt32() { return r_.ReadUInt32(); }
  int64_t ReadInt64() { return r_.ReadInt64(); }
  uint64_t ReadUInt64() { return r_.ReadUInt64(); }
  float ReadFloat() { return r_.ReadFloat(); }
  double ReadDouble() { return r_.ReadDouble(); }
  // Fails on more than 10 groups or a value above 64 bits.
  uint64_t ReadVarUInt();
  // Like ReadVarUInt, failing when the value is above maxValue.
  uint64_t ReadVarUIntAtMost(uint64_t maxValue);
  // Fail on a length above maxLength or past the end.
  std::string ReadString(size_t maxLength = MAX_MESSAGE_SIZE);
  std::vector<uint8_t> ReadBytes(size_t maxLength = MAX_MESSAGE_SIZE);
  std::span<const uint8_t> ReadSpan(size_t n) { return r_.ReadSpan(n); }

  template <class T>
  T Read() { return NetSerializer<T>::Read(*this); }
  // Reads a count (a varuint) and that many elements. A count above maxCount, or
  // one that the remaining bytes could not hold, fails before anything is
  // allocated; on failure the result is empty.
  template <class T>
  std::vector<T> ReadArray(size_t maxCount = MAX_ARRAY_COUNT);
  template <class T>
  std::optional<T> ReadNullable() {
    if (!ReadBool()) return std::nullopt;
    T v = Read<T>();
    if (!ok()) return std::nullopt;
    return v;
  }

  // Validates a count read from the wire against maxCount and the bytes left
  // (each element takes at least minElementBytes); fails and returns false
  // when it cannot be right.
  bool CheckCount(uint64_t count, size_t maxCount, size_t minElementBytes);

 private:
  // A varuint count's bytes, in place; empty (the reader failed) when the
  // count is above maxLength or past the end.
  std::span<const uint8_t> ReadCounted(size_t maxLength, const char* tooLong, const char* pastEnd);

  BinaryReader r_;
};

}  // namespace platform::net

#include "platform/net/serializer.h"

namespace platform::net {

template <class T>
std::vector<T> NetworkReader::ReadArray(size_t maxCount) {
  const uint64_t n = ReadVarUInt();
  std::vector<T> out;
  if (!ok() || !CheckCount(n, maxCount, NetSerializer<T>::MIN_WIRE_SIZE)) return out;
  out.reserve(std::min<size_t>(n, 1024));  // a record may be far larger than its wire form
  for (uint64_t i = 0; i < n && ok(); ++i) out.push_back(Read<T>());
  if (!ok()) out.clear();
  return out;
}

}  // namespace platform::net
