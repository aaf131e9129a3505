// How each type travels: NetSerializer<T> has static Write(NetworkWriter&,
// const T&), Read(NetworkReader&) and MIN_WIRE_SIZE (the fewest bytes one
// value can take, which bounds hostile array counts).
//
// Provided: bool, the fixed-width integers, float, double, enums (as their
// underlying type, so `enum class X : uint8_t` travels as one byte),
// std::string (text), std::vector<uint8_t> (byte array), std::vector<T>
// (array), std::optional<T> (nullable), and records with members
//   void Serialize(NetworkWriter&) const;
//   void Deserialize(NetworkReader&);
// which write and read their fields in one fixed order. A type may instead
// have its own NetSerializer specialisation (a custom reader and writer).
// Records must write at least one byte.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/net/network_writer.h"

namespace platform::net {

template <class T>
concept NetRecord = requires(const T& c, T& m, NetworkWriter& w, NetworkReader& r) {
  { c.Serialize(w) };
  { m.Deserialize(r) };
};

#define MTD_NET_PRIMITIVE(Type, WriteFn, ReadFn)                              \
  template <>                                                                \
  struct NetSerializer<Type> {                                               \
    static constexpr size_t MIN_WIRE_SIZE = sizeof(Type);                    \
    static void Write(NetworkWriter& w, const Type& v) { w.WriteFn(v); }     \
    static Type Read(NetworkReader& r) { return r.ReadFn(); }                \
  };

MTD_NET_PRIMITIVE(bool, WriteBool, ReadBool)
MTD_NET_PRIMITIVE(uint8_t, WriteByte, ReadByte)
MTD_NET_PRIMITIVE(int8_t, WriteSByte, ReadSByte)
MTD_NET_PRIMITIVE(int16_t, WriteInt16, ReadInt16)
MTD_NET_PRIMITIVE(uint16_t, WriteUInt16, ReadUInt16)
MTD_NET_PRIMITIVE(int32_t, WriteInt32, ReadInt32)
MTD_NET_PRIMITIVE(uint32_t, WriteUInt32, ReadUInt32)
MTD_NET_PRIMITIVE(int64_t, WriteInt64, ReadInt64)
MTD_NET_PRIMITIVE(uint64_t, WriteUInt64, ReadUInt64)
MTD_NET_PRIMITIVE(float, WriteFloat, ReadFloat)
MTD_NET_PRIMITIVE(double, WriteDouble, ReadDouble)
#undef MTD_NET_PRIMITIVE

template <class T>
struct NetSerializer<T, std::enable_if_t<std::is_enum_v<T>>> {
  using U = std::underlying_type_t<T>;
  static constexpr size_t MIN_WIRE_SIZE = sizeof(U);
  static void Write(NetworkWriter& w, const T& v) { NetSerializer<U>::Write(w, static_cast<U>(v)); }
  static T Read(NetworkReader& r) { return static_cast<T>(NetSerializer<U>::Read(r)); }
};

template <>
struct NetSerializer<std::string> {
  static constexpr size_t MIN_WIRE_SIZE = 1;  // an empty one: its count
  static void Write(NetworkWriter& w, const std::string& v);
  static std::string Read(NetworkReader& r);
};

template <>
struct NetSerializer<std::vector<uint8_t>> {
  static constexpr size_t MIN_WIRE_SIZE = 1;  // an empty one: its count
  static void Write(NetworkWriter& w, const std::vector<uint8_t>& v);
  static std::vector<uint8_t> Read(NetworkReader& r);
};

template <class T>
struct NetSerializer<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static constexpr size_t MIN_WIRE_SIZE = 1;  // an empty one: its count
  static void Write(NetworkWriter& w, const std::vector<T>& v) { w.WriteArray(v); }
  static std::vector<T> Read(NetworkReader& r) { return r.template ReadArray<T>(); }
};

template <class T>
struct NetSerializer<std::optional<T>> {
  static constexpr size_t MIN_WIRE_SIZE = 1;
  static void Write(NetworkWriter& w, const std::optional<T>& v) { w.WriteNullable(v); }
  static std::optional<T> Read(NetworkReader& r) { return r.template ReadNullable<T>(); }
};

template <NetRecord T>
struct NetSerializer<T, std::enable_if_t<!std::is_enum_v<T>>> {
  static constexpr size_t MIN_WIRE_SIZE = 1;
  static void Write(NetworkWriter& w, const T& v) { v.Serialize(w); }
  static T Read(NetworkReader& r) {
    T v{};
    v.Deserialize(r);
    return v;
  }
};

}  // namespace platform::net
