// Typed reads from JSON documents (nlohmann::json or nlohmann::ordered_json)
// that never throw, whatever the input. Each read tells a missing key, a null
// value and a value of the wrong kind apart, and comes in two forms:
//
//   Result<int32_t> r = json::Require<int32_t>(obj, "trophy");  // fails the block
//   int32_t t = json::Get<int32_t>(obj, "trophy", 0);           // default form
//
// Kinds: bool, int32_t, int64_t, float, double, std::string, json::Object and
// json::Array. Conversions are strict:
// - integers accept integral numbers (12 and 12.0) within the type's range;
//   12.5 is the wrong kind, 3e9 into int32_t is out of range;
// - float and double accept any number (float fails when out of its range);
// - bool accepts only true/false, strings only strings;
// - text is never read as a number, except through the NumberOrText reads,
//   which also take decimal text ("12", "12.5") parsed in the C locale.
// Object and Array reads hand out pointers into the document (Require) or a
// reference to the value or to a shared empty value (Get); they live as long as
// the document does.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace platform::json {

// Error codes of every read; the message names the key.
inline constexpr const char* kMissing = "json.missing";
inline constexpr const char* kNull = "json.null";
inline constexpr const char* kWrongKind = "json.wrong_kind";
inline constexpr const char* kOutOfRange = "json.out_of_range";
inline constexpr const char* kBadNumberText = "json.bad_number_text";
inline constexpr const char* kParse = "json.parse";

// Kind tags for object and array reads.
struct Object {};
struct Array {};

// Deepest nesting Parse accepts by default; deeper text is refused before
// parsing so hostile input cannot exhaust the stack of later recursive users.
inline constexpr size_t kDefaultMaxDepth = 256;

namespace detail {

template <class T>
inline constexpr bool kScalar =
    std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>;
template <class T>
inline constexpr bool kContainer = std::is_same_v<T, Object> || std::is_same_v<T, Array>;
template <class T>
inline constexpr bool kNumber = std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                                std::is_same_v<T, float> || std::is_same_v<T, double>;

// What a read of kind T gives back.
template <class T, class J>
using ReadType = std::conditional_t<kContainer<T>, const J*, T>;

template <class T>
constexpr const char* KindName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, int32_t>) return "int32";
  else if constexpr (std::is_same_v<T, int64_t>) return "int64";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, std::string>) return "string";
  else if constexpr (std::is_same_v<T, Object>) return "object";
  else return "array";
}

template <class J>
const char* TypeName(const J& v) {
  return v.is_number() ? "number" : v.type_name();
}

inline Error Make(const char* code, std::string_view name, std::string_view what) {
  return Error{code, std::string(name) + ": " + std::string(what)};
}

template <class T, class J>
Error WrongKind(const J& v, std::string_view name) {
  return Make(kWrongKind, name, std::string("expected ") + KindName<T>() + ", got " + TypeName(v));
}

// Decimal text to number, whole text only, C locale, finite values only.
Result<int32_t> ParseInt32(std::string_view text, std::string_view name);
Result<int64_t> ParseInt64(std::string_view text, std::string_view name);
Result<float> ParseFloat(std::string_view text, std::string_view name);
Result<double> ParseDouble(std::string_view text, std::string_view name);

// Refuses text nested deeper than maxDepth (brackets inside strings ignored).
bool DepthWithin(std::string_view text, size_t maxDepth);

template <class I, class J>
Result<I> ToInteger(const J& v, std::string_view name) {
  constexpr auto lo = std::numeric_limits<I>::min();
  constexpr auto hi = std::numeric_limits<I>::max();
  if (v.is_number_unsigned()) {
    auto u = v.template get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return Make(kOutOfRange, name, "integer out of range");
    return static_cast<I>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.template get<int64_t>();
    if (i < lo || i > hi) return Make(kOutOfRange, name, "integer out of range");
    return static_cast<I>(i);
  }
  if (v.is_number_float()) {
    double d = v.template get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) return WrongKind<I>(v, name);
    // hi + 1 is a power of two, exact in a double.
    if (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0)
      return Make(kOutOfRange, name, "integer out of range");
    return static_cast<I>(d);
  }
  return WrongKind<I>(v, name);
}

}  // namespace detail

// Reads a value itself (an array element, a document root) as kind T; `name`
// goes into the error message.
template <class T, class J>
Result<detail::ReadType<T, J>> As(const J& v, std::string_view name = "value") {
  static_assert(detail::kScalar<T> || detail::kContainer<T>, "unsupported JSON read kind");
  if (v.is_null()) return detail::Make(kNull, name, "is null");
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return detail::WrongKind<T>(v, name);
    return v.template get<bool>();
  } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
    return detail::ToInteger<T>(v, name);
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!v.is_number()) return detail::WrongKind<T>(v, name);
    double d = v.template get<double>();
    if constexpr (std::is_same_v<T, float>) {
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
        return detail::Make(kOutOfRange, name, "number out of float range");
    }
    return static_cast<T>(d);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return detail::WrongKind<T>(v, name);
    return v.template get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, Object>) {
    if (!v.is_object()) return detail::WrongKind<T>(v, name);
    return &v;
  } else {
    if (!v.is_array()) return detail::WrongKind<T>(v, name);
    return &v;
  }
}

// The member `key` of `obj`: kMissing when absent, kWrongKind when `obj` is not
// an object.
template <class J>
Result<const J*> Member(const J& obj, std::string_view key) {
  if (!obj.is_object()) return detail::Make(kWrongKind, key, "parent is not an object");
  auto it = obj.find(key);
  if (it == obj.end()) return detail::Make(kMissing, key, "missing");
  return &*it;
}

template <class T, class J>
Result<detail::ReadType<T, J>> Require(const J& obj, std::string_view key) {
  auto member = Member(obj, key);
  if (!member.ok()) return member.error();
  return As<T>(*member.value(), key);
}

// Default form for scalar kinds: the fallback when the key is missing, null,
// of the wrong kind or out of range.
template <class T, class J>
  requires detail::kScalar<T>
T Get(const J& obj, std::string_view key, T fallback) {
  auto r = Require<T>(obj, key);
  return r.ok() ? std::move(r).value() : std::move(fallback);
}

// Default form for Object and Array: the member, or a shared empty value of
// that kind.
template <class T, class J>
  requires detail::kContainer<T>
const J& Get(const J& obj, std::string_view key) {
  static const J kEmpty = std::is_same_v<T, Object> ? J::object() : J::array();
  auto r = Require<T>(obj, key);
  return r.ok() ? *r.value() : kEmpty;
}

// A number, or its decimal text ("12", "-3", "12.5", "1e3"). Integer kinds take
// integer text only; non-finite and partial text ("12abc", " 12") fail with
// kBadNumberText.
template <class T, class J>
  requires detail::kNumber<T>
Result<T> RequireNumberOrText(const J& obj, std::string_view key) {
  auto member = Member(obj, key);
  if (!member.ok()) return member.error();
  const J& v = *member.value();
  if (!v.is_string()) return As<T>(v, key);
  const auto& text = v.template get_ref<const std::string&>();
  if constexpr (std::is_same_v<T, int32_t>) return detail::ParseInt32(text, key);
  else if constexpr (std::is_same_v<T, int64_t>) return detail::ParseInt64(text, key);
  else if constexpr (std::is_same_v<T, float>) return detail::ParseFloat(text, key);
  else return detail::ParseDouble(text, key);
}

template <class T, class J>
  requires detail::kNumber<T>
T GetNumberOrText(const J& obj, std::string_view key, T fallback) {
  auto r = RequireNumberOrText<T>(obj, key);
  return r.ok() ? r.value() : fallback;
}

// Parses a whole document. Malformed text, invalid UTF-8, numbers out of the
// double range and nesting deeper than maxDepth fail with kParse.
template <class J = nlohmann::json>
Result<J> Parse(std::string_view text, size_t maxDepth = kDefaultMaxDepth) {
  if (!detail::DepthWithin(text, maxDepth))
    return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
  J doc = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Error{kParse, "not valid JSON"};
  return doc;
}

}  // namespace platform::json
