/*
 * Pins the bit order and list lengths of the flag packing, first with fixed cases and then with a
 * round trip of all 256 byte values at eight digits.
 */
#include "network/match/network_message_compress.h"

#include <gtest/gtest.h>

namespace network::match {
namespace {

TEST(NetworkMessageCompressTest, PacksAndUnpacksFlags) {
  std::vector<bool> thirty(30, false);
  thirty[0] = thirty[2] = true;
  EXPECT_EQ(NetworkMessageCompress::BooleanListToByte(thirty), 5);
  // Index 8 lies past the byte's eight bits, so it adds nothing.
  std::vector<bool> ninth(30, false);
  ninth[8] = true;
  EXPECT_EQ(NetworkMessageCompress::BooleanListToByte(ninth), 0);

  struct Case {
    uint8_t value;
    // A minimum length: 255 with 4 still gives eight entries, and 0 with 0 gives one.
    int digits;
    std::vector<bool> expected;
  };
  std::vector<bool> five(30, false);
  five[0] = five[2] = true;
  for (const Case& c : {Case{5, 30, five}, Case{0, 30, std::vector<bool>(30, false)}, Case{0, 0, {false}},
                        Case{255, 4, std::vector<bool>(8, true)}, Case{6, 1, {false, true, true}}})
    EXPECT_EQ(NetworkMessageCompress::ByteToBooleanList(c.value, c.digits), c.expected) << int(c.value);
  for (int v = 0; v < 256; ++v)
    EXPECT_EQ(NetworkMessageCompress::BooleanListToByte(NetworkMessageCompress::ByteToBooleanList(uint8_t(v), 8)), v);
}

}  // namespace
}  // namespace network::match
