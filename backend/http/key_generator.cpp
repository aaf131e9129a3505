#include "backend/http/key_generator.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <stdexcept>

#include "platform/base/shared_library.h"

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

namespace {

// libcrypto is opened on the first signature rather than linked, so a
// process that never signs (the unhosted match server) does not map it.
struct Crypto {
  decltype(&EVP_MAC_fetch) mac_fetch;
  decltype(&EVP_MAC_free) mac_free;
  decltype(&EVP_MAC_CTX_new) ctx_new;
  decltype(&EVP_MAC_CTX_dup) ctx_dup;
  decltype(&EVP_MAC_CTX_free) ctx_free;
  decltype(&EVP_MAC_init) init;
  decltype(&EVP_MAC_update) update;
  decltype(&EVP_MAC_final) finish;
  decltype(&OSSL_PARAM_construct_utf8_string) utf8_param;
  bool ready = false;
};

Crypto OpenCrypto() {
  Crypto c{};
  platform::base::SharedLibrary lib("libcrypto.so.3");
  lib.Find(c.mac_fetch, "EVP_MAC_fetch");
  lib.Find(c.mac_free, "EVP_MAC_free");
  lib.Find(c.ctx_new, "EVP_MAC_CTX_new");
  lib.Find(c.ctx_dup, "EVP_MAC_CTX_dup");
  lib.Find(c.ctx_free, "EVP_MAC_CTX_free");
  lib.Find(c.init, "EVP_MAC_init");
  lib.Find(c.update, "EVP_MAC_update");
  lib.Find(c.finish, "EVP_MAC_final");
  lib.Find(c.utf8_param, "OSSL_PARAM_construct_utf8_string");
  c.ready = lib.ok();
  return c;
}

// Opened once, on the first call from any thread.
const Crypto& crypto() {
  static const Crypto loaded = OpenCrypto();
  return loaded;
}

}  // namespace

struct KeyGenerator::Mac {
  const Crypto& api = crypto();
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* keyed = nullptr;
  explicit Mac(const std::string& key) {
    if (!api.ready) throw std::runtime_error("HMAC-SHA256 is not available");
    mac = api.mac_fetch(nullptr, "HMAC", nullptr);
    keyed = mac ? api.ctx_new(mac) : nullptr;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {api.utf8_param(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    const std::string bytes = ToAsciiBytes(key);
    if (!keyed || !api.init(keyed, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), params)) {
      api.ctx_free(keyed);
      api.mac_free(mac);
      throw std::runtime_error("HMAC-SHA256 is not available");
    }
  }
  ~Mac() {
    api.ctx_free(keyed);
    api.mac_free(mac);
  }
  std::string Hex(std::string_view text) const {
    EVP_MAC_CTX* ctx = api.ctx_dup(keyed);
    const std::string bytes = ToAsciiBytes(text);
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t outLen = 0;
    api.update(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    api.finish(ctx, out, &outLen, sizeof out);
    api.ctx_free(ctx);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(outLen * 2);
    for (size_t i = 0; i < outLen; ++i) {
      hex += kDigits[out[i] >> 4];
      hex += kDigits[out[i] & 15];
    }
    return hex;
  }
};

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
  return KeyGenerator::Mac(std::string(key)).Hex(text);
}

KeyGenerator::KeyGenerator() = default;
KeyGenerator::~KeyGenerator() = default;

void KeyGenerator::SetKeys(SigningKeys keys) {
  keys_ = std::move(keys);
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
