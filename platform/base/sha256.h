// SHA-256 and HMAC-SHA256 (FIPS 180-4, RFC 2104), in a few hundred bytes of
// code, so a process that signs its requests need not map a crypto library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::base {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;
  static constexpr size_t kBlockBytes = 64;

  Sha256();
  void Update(std::string_view bytes);
  // The digest of everything added; the object is then spent.
  Digest Finish();
  static Digest Of(std::string_view bytes);

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, kBlockBytes> pending_{};
  size_t pendingBytes_ = 0;
  uint64_t totalBytes_ = 0;
};

// HMAC-SHA256 keyed once; each Sign starts from the keyed state.
class HmacSha256 {
 public:
  explicit HmacSha256(std::string_view key);
  Sha256::Digest Sign(std::string_view message) const;
  std::string SignHex(std::string_view message) const;

 private:
  Sha256 inner_, outer_;  // after the padded key
};

// Lower-case hex of `bytes`.
std::string ToHex(const uint8_t* bytes, size_t size);

}  // namespace platform::base
