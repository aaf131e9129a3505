/*
 * Checks Base64Encode and Base64Decode against each other and against fixed text. Short known
 * strings pin both directions, and runs of up to 256 byte values then go through a round trip.
 * Refusals are compared by error code, which tells a wrong length, a foreign character, bad
 * padding and an oversized result apart.
 */
#include "platform/base/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, KnownVectorsRoundTrip) {
  struct Case { const char* plain; const char* text; };
  for (Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                 Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.text);
    auto decoded = Base64Decode(c.text);
    ASSERT_TRUE(decoded.ok()) << c.text;
    EXPECT_EQ(decoded.value(), Bytes(c.plain));
  }

  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // These lengths leave 2, 0 and 1 bytes over after groups of three, so endings with one, no and
  // two padding signs are all met.
  for (size_t n : {size_t{254}, size_t{255}, size_t{256}}) {
    std::vector<uint8_t> part(all.begin(), all.begin() + n);
    EXPECT_EQ(Base64Decode(Base64Encode(part)).value(), part);
  }
}

TEST(Base64, RejectsMalformedText) {
  struct Case { std::string text; const char* code; };
  // Length is judged first: Zm9v plus a newline has five characters and fails as a length, not as
  // a character.
  const Case cases[] = {
      {"Zg=", "base64.length"},
      {"Zm9vY", "base64.length"},
      {"Zm9v\n", "base64.length"},
      {"Zm 9", "base64.char"},
      {"Zm-v", "base64.char"},     // URL-safe alphabet is not accepted
      {"Zm9\xC3", "base64.char"},
      {std::string("Zm\0v", 4), "base64.char"},
      {"====", "base64.padding"},
      {"A===", "base64.padding"},
      {"Zm=v", "base64.padding"},
      {"Zg==Zg==", "base64.padding"},
      {"Zh==", "base64.padding"},   // stray bits after the last byte
      {"Zm9=", "base64.padding"},
  };
  for (const Case& c : cases) {
    auto r = Base64Decode(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().code, c.code) << c.text;
  }
}

TEST(Base64, MaximumDecodedSize) {
  // The text holds the five bytes of fooba, so a limit of exactly 5 passes and 4 refuses.
  EXPECT_TRUE(Base64Decode("Zm9vYmE=", 5).ok());
  auto r = Base64Decode("Zm9vYmE=", 4);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "base64.too_large");
  // The bound is checked from the length alone, before any byte is decoded.
  EXPECT_EQ(Base64Decode(std::string(4000, '!'), 100).error().code, "base64.too_large");
}

}  // namespace
}  // namespace platform
