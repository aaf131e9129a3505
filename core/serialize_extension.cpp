/*
 * Puts a codec's payload into the Base64 envelope and takes it out again. Decoding checks size,
 * Base64, magic, version and kind in that order before a codec reads any field, and a refusal is
 * logged and returned as nothing.
 */
#include "core/serialize_extension.h"

#include "platform/base/base64.h"
#include "platform/base/log.h"

namespace core::detail {
namespace {
constexpr uint8_t kMagic[4] = {'M', 'T', 'D', 'R'};
// Decoding accepts this exact value only, so raising it makes texts written earlier unreadable.
constexpr uint8_t kVersion = 1;
}  // namespace

std::string EncodeRecordText(std::string_view kind, const std::vector<uint8_t>& payload) {
  platform::BinaryWriter w;
  w.WriteRaw(kMagic);
  w.WriteByte(kVersion);
  w.WriteString(kind);
  w.WriteRaw(payload);
  return platform::Base64Encode(w.data());
}

std::optional<std::vector<uint8_t>> DecodeRecordText(std::string_view kind, std::string_view text) {
  // Checked before decoding, so an oversized text costs no decode work; the limit counts Base64
  // characters, not payload bytes.
  if (text.size() > SerializeExtension::kMaxTextSize) {
    LogRecordReadFailure(kind, "text too large");
    return std::nullopt;
  }
  auto bytes = platform::Base64Decode(text, SerializeExtension::kMaxTextSize);
  if (!bytes.ok()) {
    LogRecordReadFailure(kind, bytes.error().code);
    return std::nullopt;
  }
  platform::BinaryReader in(bytes.value());
  for (uint8_t m : kMagic)
    if (in.ReadByte() != m) in.Fail("not a record text");
  // The ok() guards keep this check and the kind check from reporting on top of an earlier
  // failure.
  if (in.ok() && in.ReadByte() != kVersion) in.Fail("unknown record format version");
  std::string named = in.ReadString(64);
  if (in.ok() && named != kind) in.Fail("record of kind '" + named + "', not the expected one");
  if (!in.ok()) {
    LogRecordReadFailure(kind, in.error());
    return std::nullopt;
  }
  const size_t start = in.position();
  return std::vector<uint8_t>(bytes.value().begin() + static_cast<std::ptrdiff_t>(start), bytes.value().end());
}

void LogRecordReadFailure(std::string_view kind, std::string_view reason) {
  platform::log::Warn("record text of kind {} refused: {}", kind, reason);
}

}  // namespace core::detail
