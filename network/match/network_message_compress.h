// Up to eight flags packed into one byte for a synchronised list (the
// per-target critical outcomes of a multi-target hit, one byte per slot).
#pragma once

#include <cstdint>
#include <vector>

namespace network::match {

struct NetworkMessageCompress {
  // Bit i is set exactly when entry i is true, for i 0 to 7; later entries
  // do not reach the byte.
  static uint8_t BooleanListToByte(const std::vector<bool>& data);
  // Entry i is bit i, up to the highest set bit (one entry for 0), then
  // padded with false to digitCount entries.
  static std::vector<bool> ByteToBooleanList(uint8_t value, int digitCount);
};

}  // namespace network::match
