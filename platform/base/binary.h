// Bounded little-endian binary writer and reader for records that travel on
// the wire or as text. The writer appends fixed-order fields; the reader never
// reads past its input and never allocates more than the bytes it was given:
// the first malformed field puts it in a failed state, every later read
// returns a zero value, and the caller checks ok() once at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BinaryWriter {
 public:
  BinaryWriter() = default;
  explicit BinaryWriter(std::vector<uint8_t> reuse) : buf_(std::move(reuse)) { buf_.clear(); }

  void WriteByte(uint8_t v) { buf_.push_back(v); }
  void WriteBool(bool v) { buf_.push_back(v ? 1 : 0); }
  void WriteInt16(int16_t v) { WriteLE(static_cast<uint16_t>(v)); }
  void WriteUInt16(uint16_t v) { WriteLE(v); }
  void WriteInt32(int32_t v) { WriteLE(static_cast<uint32_t>(v)); }
  void WriteUInt32(uint32_t v) { WriteLE(v); }
  void WriteInt64(int64_t v) { WriteLE(static_cast<uint64_t>(v)); }
  void WriteUInt64(uint64_t v) { WriteLE(v); }
  void WriteFloat(float v) { uint32_t u; std::memcpy(&u, &v, 4); WriteLE(u); }
  void WriteDouble(double v) { uint64_t u; std::memcpy(&u, &v, 8); WriteLE(u); }
  // Length-prefixed (uint32) UTF-8 bytes.
  void WriteString(std::string_view s) {
    WriteUInt32(static_cast<uint32_t>(s.size()));
    buf_.insert(buf_.end(), s.begin(), s.end());
  }
  // Length-prefixed (uint32) raw bytes.
  void WriteBytes(std::span<const uint8_t> b) {
    WriteUInt32(static_cast<uint32_t>(b.size()));
    buf_.insert(buf_.end(), b.begin(), b.end());
  }
  // Raw bytes with no prefix.
  void WriteRaw(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
  template <class T, class F>
  void WriteOptional(const std::optional<T>& v, F&& writeValue) {
    WriteBool(v.has_value());
    if (v) writeValue(*this, *v);
  }
  template <class T, class F>
  void WriteArray(const std::vector<T>& items, F&& writeItem) {
    WriteUInt32(static_cast<uint32_t>(items.size()));
    for (const auto& item : items) writeItem(*this, item);
  }

  const std::vector<uint8_t>& data() const { return buf_; }
  std::vector<uint8_t> Take() { return std::move(buf_); }
  size_t size() const { return buf_.size(); }
  void Clear() { buf_.clear(); }

 private:
  template <class U>
  void WriteLE(U v) {
    for (size_t i = 0; i < sizeof(U); ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> buf_;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> in) : in_(in) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  size_t remaining() const { return ok() ? in_.size() - pos_ : 0; }
  size_t position() const { return pos_; }
  bool AtEnd() const { return ok() && pos_ == in_.size(); }
  // Marks the reader failed with a reason (the first reason is kept).
  void Fail(std::string reason) {
    if (error_.empty()) error_ = reason.empty() ? "malformed" : std::move(reason);
  }

  uint8_t ReadByte() { return ReadLE<uint8_t>(); }
  bool ReadBool() {
    uint8_t b = ReadByte();
    if (b > 1) { Fail("bool out of range"); return false; }
    return b == 1;
  }
  int16_t ReadInt16() { return static_cast<int16_t>(ReadLE<uint16_t>()); }
  uint16_t ReadUInt16() { return ReadLE<uint16_t>(); }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLE<uint32_t>()); }
  uint32_t ReadUInt32() { return ReadLE<uint32_t>(); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLE<uint64_t>()); }
  uint64_t ReadUInt64() { return ReadLE<uint64_t>(); }
  float ReadFloat() { uint32_t u = ReadLE<uint32_t>(); float f; std::memcpy(&f, &u, 4); return f; }
  double ReadDouble() { uint64_t u = ReadLE<uint64_t>(); double d; std::memcpy(&d, &u, 8); return d; }
  // Reads an int32 and fails unless lo <= v <= hi.
  int32_t ReadInt32In(int32_t lo, int32_t hi) {
    int32_t v = ReadInt32();
    if (ok() && (v < lo || v > hi)) { Fail("int out of range"); return lo; }
    return ok() ? v : 0;
  }
  std::string ReadString(size_t maxLen = 1 << 20) {
    uint32_t n = ReadUInt32();
    if (!ok()) return {};
    if (n > maxLen) { Fail("string too long"); return {}; }
    if (n > in_.size() - pos_) { Fail("string past end"); return {}; }
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> ReadBytes(size_t maxLen = 1 << 24) {
    uint32_t n = ReadUInt32();
    if (!ok()) return {};
    if (n > maxLen) { Fail("bytes too long"); return {}; }
    if (n > in_.size() - pos_) { Fail("bytes past end"); return {}; }
    std::vector<uint8_t> b(in_.begin() + pos_, in_.begin() + pos_ + n);
    pos_ += n;
    return b;
  }
  // The next n bytes, in place; fails when fewer are left.
  std::span<const uint8_t> ReadSpan(size_t n) {
    if (!ok()) return {};
    if (n > in_.size() - pos_) { Fail("bytes past end"); return {}; }
    std::span<const uint8_t> b = in_.subspan(pos_, n);
    pos_ += n;
    return b;
  }
  template <class T, class F>
  std::optional<T> ReadOptional(F&& readValue) {
    if (!ReadBool()) return std::nullopt;
    T v = readValue(*this);
    if (!ok()) return std::nullopt;
    return v;
  }
  // Reads a count-prefixed array. Each item must take at least minItemBytes,
  // so a hostile count can never allocate more than the input could hold.
  template <class T, class F>
  std::vector<T> ReadArray(F&& readItem, size_t maxCount = 1 << 16, size_t minItemBytes = 1) {
    uint32_t n = ReadUInt32();
    std::vector<T> out;
    if (!ok()) return out;
    if (n > maxCount) { Fail("array too long"); return out; }
    if (minItemBytes > 0 && n > (in_.size() - pos_) / minItemBytes) { Fail("array past end"); return out; }
    out.reserve(n);
    for (uint32_t i = 0; i < n && ok(); ++i) out.push_back(readItem(*this));
    if (!ok()) out.clear();
    return out;
  }

 private:
  template <class U>
  U ReadLE() {
    if (!ok()) return U{};
    if (in_.size() - pos_ < sizeof(U)) { Fail("read past end"); return U{}; }
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(in_[pos_ + i]) << (8 * i));
    pos_ += sizeof(U);
    return v;
  }
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace platform
