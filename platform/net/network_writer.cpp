/*
 * Turns integers, text and byte arrays into their wire form and back, and keeps a small per-thread
 * stash of buffers for short-lived writers. A scratch writer takes a buffer from the stash when
 * built and offers it back when destroyed. Length-prefixed reads share one path that bounds the
 * length before the bytes are copied out. A failed check yields zero or an empty result, which
 * valid input can give too, so callers must ask ok().
 */
#include "platform/net/network_writer.h"

namespace platform::net {

namespace {
// Buffers kept for the scratch writers of this thread: enough for the
// messages one send writes inside another; a buffer grown past the largest
// size kept is let go rather than held.
constexpr size_t kStashedBuffers = 4;
constexpr size_t kStashedCapacity = 4096;
thread_local std::vector<std::vector<uint8_t>> tStash;

std::vector<uint8_t> Borrow() {
  if (tStash.empty()) return {};
  std::vector<uint8_t> b = std::move(tStash.back());
  tStash.pop_back();
  return b;
}
}  // namespace

ScratchWriter::ScratchWriter() : NetworkWriter(Borrow()) {}

ScratchWriter::~ScratchWriter() {
  std::vector<uint8_t> b = Take();
  // Capacity is tested rather than size, since a short message in a grown buffer still holds all
  // of its memory.
  if (b.capacity() == 0 || b.capacity() > kStashedCapacity || tStash.size() >= kStashedBuffers) return;
  tStash.push_back(std::move(b));
}

void NetworkWriter::WriteLongVarUInt(uint64_t v) {
  while (v >= 0x80) {
    // 300 goes out as 0xAC 0x02: its low seven bits with the continue bit set, then 300 >> 7 = 2.
    w_.WriteByte(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  w_.WriteByte(static_cast<uint8_t>(v));
}

uint64_t NetworkReader::ReadVarUInt() {
  uint64_t value = 0;
  for (int group = 0; group < 10; ++group) {
    uint8_t b = ReadByte();
    if (!ok()) return 0;
    uint64_t bits = b & 0x7F;
    // The tenth group may carry only the top bit of a 64-bit value.
    if (group == 9 && bits > 1) {
      Fail("varuint above 64 bits");
      return 0;
    }
    value |= bits << (7 * group);
    if ((b & 0x80) == 0) return value;
  }
  // Reached when the tenth group still has its continue bit set.
  Fail("varuint too long");
  return 0;
}

uint64_t NetworkReader::ReadVarUIntAtMost(uint64_t maxValue) {
  uint64_t v = ReadVarUInt();
  if (ok() && v > maxValue) {
    Fail("value out of range");
    return 0;
  }
  return v;
}

bool NetworkReader::CheckCount(uint64_t count, size_t maxCount, size_t minElementBytes) {
  if (!ok()) return false;
  if (count > maxCount) {
    Fail("count too large");
    return false;
  }
  // Dividing avoids the overflow a product could have: with 10 bytes left and 4 per element, 10 /
  // 4 = 2, so a count of 3 fails.
  if (minElementBytes > 0 && count > remaining() / minElementBytes) {
    Fail("count past end");
    return false;
  }
  return true;
}

std::span<const uint8_t> NetworkReader::ReadCounted(size_t maxLength, const char* tooLong, const char* pastEnd) {
  const uint64_t n = ReadVarUInt();
  if (!ok()) return {};
  if (n > maxLength) {
    Fail(tooLong);
    return {};
  }
  // Both tests run on the full 64-bit length, before the cast to size_t below.
  if (n > remaining()) {
    Fail(pastEnd);
    return {};
  }
  return ReadSpan(static_cast<size_t>(n));
}

std::string NetworkReader::ReadString(size_t maxLength) {
  const std::span<const uint8_t> text = ReadCounted(maxLength, "string too long", "string past end");
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::vector<uint8_t> NetworkReader::ReadBytes(size_t maxLength) {
  const std::span<const uint8_t> bytes = ReadCounted(maxLength, "bytes too long", "bytes past end");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void NetSerializer<std::string>::Write(NetworkWriter& w, const std::string& v) { w.WriteString(v); }
std::string NetSerializer<std::string>::Read(NetworkReader& r) { return r.ReadString(); }

void NetSerializer<std::vector<uint8_t>>::Write(NetworkWriter& w, const std::vector<uint8_t>& v) {
  w.WriteBytes(v);
}
std::vector<uint8_t> NetSerializer<std::vector<uint8_t>>::Read(NetworkReader& r) { return r.ReadBytes(); }

}  // namespace platform::net
