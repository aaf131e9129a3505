// Record text: a record turned into one Base64 text and back, for records
// carried as text inside match remote calls and backend bodies (battle decks,
// end-game data, statistics, reconnection state, test variables).
//
// The bytes are our own bounded binary form, not an object graph: a header
// ("MTDR", format version 1), the record kind's name, then the record's
// fields in a fixed order written by its RecordCodec. Only kinds that have a
// RecordCodec can be read, and a text must name exactly the kind the caller
// asks for. Text from a peer is untrusted: anything malformed, larger than
// kMaxTextSize, nested deeper than kMaxDepth, of another kind or with bytes
// left over reads as nothing (logged) and the caller goes on.
//
// A record kind opts in by specialising RecordCodec:
//   template <> struct RecordCodec<MyRecord> {
//     static constexpr std::string_view kKind = "MyRecord";
//     static void Write(platform::BinaryWriter& w, const MyRecord& r);
//     static void Read(RecordReader& r, MyRecord& out);   // fail via r.Fail()
//   };
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/binary.h"

namespace core {

template <class T>
struct RecordCodec;

// A bounded reader with a nesting budget for record codecs.
class RecordReader {
 public:
  static constexpr int kMaxDepth = 8;

  explicit RecordReader(platform::BinaryReader& in) : in_(in) {}
  platform::BinaryReader& in() { return in_; }
  bool ok() const { return in_.ok(); }
  void Fail(std::string reason) { in_.Fail(std::move(reason)); }

  // Reads a nested record of a codec kind, refusing nesting beyond kMaxDepth.
  template <class U>
  void ReadNested(U& out) {
    if (++depth_ > kMaxDepth) {
      Fail("record nested too deeply");
    } else if (ok()) {
      RecordCodec<U>::Read(*this, out);
    }
    --depth_;
  }
  // Reads an optional nested record written with WriteOptionalNested.
  template <class U, class Holder>
  void ReadOptionalNested(Holder& out) {
    if (!in_.ReadBool()) { out.reset(); return; }
    U value{};
    ReadNested(value);
    if (ok()) out = std::make_unique<U>(std::move(value));
  }

 private:
  platform::BinaryReader& in_;
  int depth_ = 0;
};

namespace detail {
std::string EncodeRecordText(std::string_view kind, const std::vector<uint8_t>& payload);
// The payload bytes of a text naming `kind`, or nothing (logged).
std::optional<std::vector<uint8_t>> DecodeRecordText(std::string_view kind, std::string_view text);
void LogRecordReadFailure(std::string_view kind, std::string_view reason);
}  // namespace detail

struct SerializeExtension {
  static constexpr size_t kMaxTextSize = size_t{1} << 20;

  template <class T>
  static std::string SerializeData(const T& data) {
    platform::BinaryWriter w;
    RecordCodec<T>::Write(w, data);
    return detail::EncodeRecordText(RecordCodec<T>::kKind, w.data());
  }

  template <class T>
  static std::optional<T> DeserializeData(std::string_view base64) {
    auto payload = detail::DecodeRecordText(RecordCodec<T>::kKind, base64);
    if (!payload) return std::nullopt;
    platform::BinaryReader in(*payload);
    RecordReader reader(in);
    T out{};
    reader.ReadNested(out);
    if (reader.ok() && !in.AtEnd()) reader.Fail("bytes after the record");
    if (!reader.ok()) {
      detail::LogRecordReadFailure(RecordCodec<T>::kKind, in.error());
      return std::nullopt;
    }
    return out;
  }

  template <class U>
  static void WriteNested(platform::BinaryWriter& w, const U& value) { RecordCodec<U>::Write(w, value); }
  template <class U, class Holder>
  static void WriteOptionalNested(platform::BinaryWriter& w, const Holder& value) {
    w.WriteBool(value != nullptr);
    if (value) RecordCodec<U>::Write(w, *value);
  }
};

}  // namespace core
