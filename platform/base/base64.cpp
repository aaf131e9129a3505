/*
 * Converts between bytes and Base64 text by regrouping bits, 8 to 6 and back. Encoding indexes the
 * alphabet directly, while decoding uses a reverse table built from that alphabet at compile time,
 * so the two cannot disagree. Decoding settles the length, padding and size limit first, then
 * checks characters as it goes.
 */
#include "platform/base/base64.h"

#include <array>

namespace platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> MakeTable() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
  return t;
}
constexpr std::array<uint8_t, 256> kTable = MakeTable();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes count as zero: the single byte 0x4D gives 19, 16 and two pads, "TQ==".
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result<std::vector<uint8_t>> Base64Decode(std::string_view text, size_t maxDecodedSize) {
  if (text.size() % 4 != 0) return Fail("base64.length", "length is not a multiple of 4");
  size_t padding = 0;
  // A non-empty text has at least 4 characters here, so the index size - 2 is in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  size_t decodedSize = text.size() / 4 * 3 - padding;
  if (decodedSize > maxDecodedSize) return Fail("base64.too_large", "decoded size over the limit");

  std::vector<uint8_t> out;
  out.reserve(decodedSize);
  // The body excludes the final padding, so an '=' met in the loop is misplaced, as in "====".
  size_t body = text.size() - padding;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < body; ++i) {
    uint8_t v = kTable[static_cast<uint8_t>(text[i])];
    if (v == kInvalid) {
      if (text[i] == '=') return Fail("base64.padding", "padding before the end");
      return Fail("base64.char", "invalid character at " + std::to_string(i));
    }
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      // Keeps just the bits not yet output. For "TQ==" acc reaches 1232 with 12 bits: 1232 >> 4
      // gives 77, and the low 4 bits stay, here 0. "TR==" leaves 1 and is refused.
      acc &= (1u << bits) - 1;
    }
  }
  // Leftover bits must be zero, so every byte string has exactly one text.
  if (acc != 0) return Fail("base64.padding", "non-zero bits after the last byte");
  return out;
}

}  // namespace platform
