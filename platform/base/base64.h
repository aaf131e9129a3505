// Base64 text (standard alphabet, '=' padding, no line breaks) for binary
// records that travel inside text messages. Decoding is strict: any character
// outside the alphabet (whitespace included), a length that is not a multiple
// of four, misplaced padding or non-zero bits after the last byte is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace platform {

// Default bound on a decoded record (16 MiB).
inline constexpr size_t kBase64DefaultMaxDecoded = size_t{1} << 24;

std::string Base64Encode(std::span<const uint8_t> bytes);

// Error codes: "base64.length", "base64.char", "base64.padding",
// "base64.too_large" (the decoded size would exceed maxDecodedSize; checked
// before anything is allocated).
Result<std::vector<uint8_t>> Base64Decode(std::string_view text,
                                          size_t maxDecodedSize = kBase64DefaultMaxDecoded);

}  // namespace platform
