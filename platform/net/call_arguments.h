// How a command's or remote call's arguments travel. Most are small: a
// damage, a count, an index, a speed of 1 or a place of 0. So:
//
// - whole numbers of two bytes or more (and enums over them) as varints,
//   zigzag when signed, as synchronised values travel (sync_member.h): the
//   value keeps its type and range, and one out of it is refused;
// - a float as one varuint of its bits: the mantissa's bits reversed above
//   the sign and exponent, so a round value, whose low mantissa bits are
//   clear, ends early (0 and 1 take a byte, 0.75, 25 or 120 two; a value
//   using the whole mantissa five). Every bit pattern, NaNs, infinities,
//   -0 and subnormals included, arrives as it left;
// - a list (other than bytes) as its count, then each element so;
// - anything else (bool, a byte, text, bytes, records) through
//   NetSerializer, as before.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/net/sync_member.h"

namespace platform::net::detail {

// The 32 bits of `v` in reverse order.
constexpr uint32_t ReverseBits(uint32_t v) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  return (v >> 16) | (v << 16);
}

// A float's bits as the value its varuint carries, and back (a bijection of
// the 32-bit patterns): the 23 mantissa bits reversed, above the sign and
// the exponent.
constexpr uint32_t ShortFloatBits(uint32_t bits) { return ReverseBits(bits & 0x7FFFFFu) | bits >> 23; }
constexpr uint32_t FloatBitsOfShort(uint32_t wire) {
  return (wire & 0x1FFu) << 23 | ReverseBits(wire & ~0x1FFu);
}

template <class T>
struct CallArgument {
  static constexpr size_t MIN_WIRE_SIZE = NetSerializer<T>::MIN_WIRE_SIZE;
  static void Write(NetworkWriter& w, const T& v) { w.Write<T>(v); }
  static T Read(NetworkReader& r) { return r.Read<T>(); }
};

template <class T>
  requires kCompactInteger<T>
struct CallArgument<T> {
  static constexpr size_t MIN_WIRE_SIZE = 1;
  static void Write(NetworkWriter& w, const T& v) { WriteSyncValue(w, v); }
  static T Read(NetworkReader& r) { return ReadSyncValue<T>(r); }
};

template <class T>
  requires(std::is_enum_v<T> && kCompactInteger<std::underlying_type_t<T>>)
struct CallArgument<T> {
  using U = std::underlying_type_t<T>;
  static constexpr size_t MIN_WIRE_SIZE = 1;
  static void Write(NetworkWriter& w, const T& v) { WriteSyncValue(w, static_cast<U>(v)); }
  static T Read(NetworkReader& r) { return static_cast<T>(ReadSyncValue<U>(r)); }
};

template <>
struct CallArgument<float> {
  static constexpr size_t MIN_WIRE_SIZE = 1;
  static void Write(NetworkWriter& w, const float& v) { w.WriteVarUInt(ShortFloatBits(std::bit_cast<uint32_t>(v))); }
  static float Read(NetworkReader& r) {
    const auto wire = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX));
    return std::bit_cast<float>(FloatBitsOfShort(wire));
  }
};

template <class T>
  requires(!std::is_same_v<T, uint8_t>)
struct CallArgument<std::vector<T>> {
  static constexpr size_t MIN_WIRE_SIZE = 1;  // an empty one: its count
  static void Write(NetworkWriter& w, const std::vector<T>& items) {
    w.WriteVarUInt(items.size());
    for (const T& item : items) CallArgument<T>::Write(w, item);
  }
  static std::vector<T> Read(NetworkReader& r) {
    const uint64_t n = r.ReadVarUInt();
    std::vector<T> out;
    if (!r.CheckCount(n, MAX_ARRAY_COUNT, CallArgument<T>::MIN_WIRE_SIZE)) return out;
    out.reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n && r.ok(); ++i) out.push_back(CallArgument<T>::Read(r));
    if (!r.ok()) out.clear();
    return out;
  }
};

template <class T>
void WriteCallArgument(NetworkWriter& w, const T& v) {
  CallArgument<T>::Write(w, v);
}
template <class T>
T ReadCallArgument(NetworkReader& r) {
  return CallArgument<T>::Read(r);
}

}  // namespace platform::net::detail
