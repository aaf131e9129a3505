/*
 * Packs a list of flags into one byte and unpacks it again, entry i travelling as bit i.
 */
#include "network/match/network_message_compress.h"

#include <cstddef>

namespace network::match {

uint8_t NetworkMessageCompress::BooleanListToByte(const std::vector<bool>& data) {
  uint8_t b = 0;
  for (std::size_t i = 0; i < data.size() && i < 8; ++i)
    if (data[i]) b = static_cast<uint8_t>(b | (1u << i));
  return b;
}

std::vector<bool> NetworkMessageCompress::ByteToBooleanList(uint8_t value, int digitCount) {
  std::vector<bool> out;
  // The body runs once even for 0; value 5 with digitCount 4 gives true, false, true, false.
  do {
    out.push_back((value & 1) != 0);
    value = static_cast<uint8_t>(value >> 1);
  } while (value != 0);
  while (static_cast<int>(out.size()) < digitCount) out.push_back(false);
  return out;
}

}  // namespace network::match
