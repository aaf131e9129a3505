// KeyGenerator: HMAC-SHA256 signatures with lower-case hex output: the three
// header values of a signed backend request, the analytics signature, and
// session ids. Texts are hashed as ASCII (each character outside 7-bit ASCII
// becomes "?"), while bodies travel as UTF-8.
//
// The keys are settings (backend_settings.h), never literals here; each HMAC
// is keyed once, on first use, and reused. Main thread only: the result of
// GenerateHTTPKeys is one shared array that the next call overwrites.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace backend::http {

struct SigningKeys {
  std::string apiKey;            // 16 lower-case hex characters, sent in "api-key"
  std::string hmacsha256Key;     // 20 letters and digits
  std::string orvanePrivateKey;  // 20 letters and digits
  std::string orvaneString;      // 7 lower-case letters
};

// The bytes a text is hashed as.
std::string ToAsciiBytes(std::string_view utf8);
// Lower-case hex HMAC-SHA256 of the ASCII bytes of `text` (a one-off key).
std::string HmacSha256Hex(std::string_view key, std::string_view text);

class KeyGenerator {
 public:
  KeyGenerator();
  ~KeyGenerator();
  void SetKeys(SigningKeys keys);
  const SigningKeys& keys() const { return keys_; }

  // [0] the signature over (body "_") apiKey "_" time "_" path, [1] the API
  // key, [2] the time stamp (epoch ms of `nowMilliseconds`) that was signed.
  const std::array<std::string, 3>& GenerateHTTPKeys(std::string_view path, std::string_view body,
                                                     int64_t nowMilliseconds);
  // The analytics signature over body "_" apiKey "_" timeStamp "_" path (the body always in).
  std::string GenerateOrvaneKey(std::string_view body, std::string_view apiKey, std::string_view timeStamp,
                                std::string_view path);
  std::string GenerateSessionID(std::string_view value);

  struct Mac;  // one keyed HMAC

 private:
  std::string Sign(std::unique_ptr<Mac>& mac, const std::string& key, std::string_view text);
  SigningKeys keys_;
  std::unique_ptr<Mac> httpHMACSHA256, orvanePrivateKeyHMACSHA256, sessionIDHMACSHA256;
  std::array<std::string, 3> httpKeys;
};

}  // namespace backend::http
