/*
 * Checks SHA-256 and HMAC-SHA-256 first against fixed known answers, then against OpenSSL for
 * lengths around the 64-byte block. The second test feeds the same bytes whole and in pieces, and
 * signs twice with one keyed object.
 */
#include "platform/base/sha256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::base {
namespace {

std::string Hex(const Sha256::Digest& d) { return ToHex(d.data(), d.size()); }

// Published vectors: FIPS 180-4's examples and RFC 4231's HMAC cases 1, 2, 6.
TEST(Sha256Test, PublishedVectors) {
  EXPECT_EQ(Hex(Sha256::Of("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256::Of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256::Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(HmacSha256(std::string(20, '\x0b')).SignHex("Hi There"),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(HmacSha256("Jefe").SignHex("what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(HmacSha256(std::string(131, '\xaa')).SignHex("Test Using Larger Than Block-Size Key - Hash Key First"),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// Every length around the block and padding edges, fed whole and in uneven
// parts, against OpenSSL; keys of block size and one byte either side.
TEST(Sha256Test, MatchesOpenSslAcrossBlockEdges) {
  // Padding adds one marker byte and an 8-byte length, so 55 bytes just fill a block (55 + 1 + 8 =
  // 64) and 56 spill into a second; 119 and 120 repeat this one block later.
  for (size_t length : {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(i * 7 + 3);
    unsigned char expected[32];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), expected, &n, EVP_sha256(), nullptr);
    EXPECT_EQ(Hex(Sha256::Of(text)), ToHex(expected, n)) << length;
    Sha256 parts;
    // Steps grow 1, 3, 7, 15, 31, 63, so pieces start at 0, 1, 4, 11, 26, 57 and 120 and straddle
    // block edges; substr shortens the last piece.
    for (size_t at = 0, step = 1; at < length; at += step, step = step * 2 + 1) parts.Update(std::string_view(text).substr(at, step));
    EXPECT_EQ(Hex(parts.Finish()), ToHex(expected, n)) << length << " in parts";
    for (size_t keyLength : {63, 64, 65}) {
      // Texts shorter than the key are filled up with 'k': length 1 and key size 63 give one text
      // byte and 62 fillers.
      const std::string key = text.substr(0, std::min(keyLength, length)) + std::string(keyLength - std::min(keyLength, length), 'k');
      // This overwrites the plain digest in expected, so the hash comparisons have to come first.
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
           text.size(), expected, &n);
      const HmacSha256 mac(key);
      EXPECT_EQ(mac.SignHex(text), ToHex(expected, n)) << length << " key " << keyLength;
      EXPECT_EQ(mac.SignHex(text), ToHex(expected, n)) << "a keyed MAC signs again from its keyed state";
    }
  }
}

}  // namespace
}  // namespace platform::base
