/*
 * Turns texts into HMAC-SHA256 hex signatures. A text is first reduced to 7-bit bytes, then hashed
 * by a Mac that is built on first use and kept until SetKeys drops it. The three signing methods
 * differ in the text they assemble and the key they use; HmacSha256Hex keeps nothing between
 * calls.
 */
#include "backend/http/key_generator.h"

#include "platform/base/sha256.h"

namespace backend::http {

std::string ToAsciiBytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // One "?" per UTF-16 unit of the character, as a UTF-16 text would be encoded.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the text counts as one stray byte, so the loop below
    // cannot read past the end.
    if (i + len > s.size()) len = 1;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    out += (len == 4) ? "??" : "?";
    i += len;
  }
  return out;
}

struct KeyGenerator::Mac {
  explicit Mac(const std::string& key) : hmac(ToAsciiBytes(key)) {}
  std::string Hex(std::string_view text) const { return hmac.SignHex(ToAsciiBytes(text)); }
  platform::base::HmacSha256 hmac;
};

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
  return KeyGenerator::Mac(std::string(key)).Hex(text);
}

KeyGenerator::KeyGenerator() = default;
KeyGenerator::~KeyGenerator() = default;

void KeyGenerator::SetKeys(SigningKeys keys) {
  keys_ = std::move(keys);
  // Sign builds a Mac only when its pointer is empty, so without these resets the old keys would
  // go on signing.
  httpHMACSHA256.reset();
  orvanePrivateKeyHMACSHA256.reset();
  sessionIDHMACSHA256.reset();
}

std::string KeyGenerator::Sign(std::unique_ptr<Mac>& mac, const std::string& key, std::string_view text) {
  if (!mac) mac = std::make_unique<Mac>(key);
  return mac->Hex(text);
}

const std::array<std::string, 3>& KeyGenerator::GenerateHTTPKeys(std::string_view path, std::string_view body,
                                                                  int64_t nowMilliseconds) {
  const std::string time = std::to_string(nowMilliseconds);
  std::string text = keys_.apiKey + "_" + time + "_" + std::string(path);
  // An empty body drops its separator too: key k, time 5 and path /p sign "k_5_/p", while body {}
  // signs "{}_k_5_/p".
  if (!body.empty()) text = std::string(body) + "_" + text;
  httpKeys[0] = Sign(httpHMACSHA256, keys_.hmacsha256Key, text);
  httpKeys[1] = keys_.apiKey;
  httpKeys[2] = time;
  return httpKeys;
}

std::string KeyGenerator::GenerateOrvaneKey(std::string_view body, std::string_view apiKey, std::string_view timeStamp,
                                            std::string_view path) {
  const std::string text = std::string(body) + "_" + std::string(apiKey) + "_" + std::string(timeStamp) + "_" +
                           std::string(path);
  return Sign(orvanePrivateKeyHMACSHA256, keys_.orvanePrivateKey, text);
}

std::string KeyGenerator::GenerateSessionID(std::string_view value) {
  return Sign(sessionIDHMACSHA256, keys_.orvaneString, value);
}

}  // namespace backend::http
