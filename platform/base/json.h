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

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

namespace detail {

template <class M>
struct IsOrderedMap : std::false_type {};
template <class... A>
struct IsOrderedMap<nlohmann::ordered_map<A...>> : std::true_type {};
template <class J>
inline constexpr bool kOrdered = IsOrderedMap<typename J::object_t>::value;

// Builds a document whose objects keep their members' order, each object's
// storage sized once. The library's own builder appends members one by one,
// and an ordered object is a vector whose elements (with their const keys)
// can only be copied when it grows: every growth copied the members'
// subtrees, about doubling the peak memory of a parse. A repeated key keeps
// its first place and takes the last value, as the library's builder does.
template <class J>
class OrderedBuilder {
 public:
  using number_integer_t = typename J::number_integer_t;
  using number_unsigned_t = typename J::number_unsigned_t;
  using number_float_t = typename J::number_float_t;
  using string_t = typename J::string_t;
  using binary_t = typename J::binary_t;

  // With sortKeys each object holds its keys as nlohmann::json's std::map
  // would: ascending bytes, the last of equal keys kept.
  OrderedBuilder(size_t maxDepth, bool sortKeys) : maxDepth_(maxDepth), sortKeys_(sortKeys) {}

  bool null() { return Put(J(nullptr)); }
  bool boolean(bool v) { return Put(J(v)); }
  bool number_integer(number_integer_t v) { return Put(J(v)); }
  bool number_unsigned(number_unsigned_t v) { return Put(J(v)); }
  bool number_float(number_float_t v, const string_t&) { return Put(J(v)); }
  bool string(string_t& v) { return Put(J(std::move(v))); }
  bool binary(binary_t& v) { return Put(J::binary(std::move(v))); }
  bool start_object(size_t) { return Open(true); }
  bool key(string_t& k) {
    if (take_ && frames_.size() == 1 && k == takenKey_) ++keyCount_;
    frames_.back().members.emplace_back(std::move(k), J());
    return true;
  }
  size_t keyCount() const { return keyCount_; }
  bool end_object() {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    J object(nlohmann::json::value_t::object);
    auto& members = object.template get_ref<typename J::object_t&>();
    members.reserve(f.members.size());
    if (sortKeys_) {
      std::stable_sort(f.members.begin(), f.members.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t i = 0; i < f.members.size(); ++i) {
        if (i + 1 < f.members.size() && f.members[i + 1].first == f.members[i].first) continue;
        members.emplace_back(std::move(f.members[i].first), std::move(f.members[i].second));
      }
    } else {
      for (auto& [k, v] : f.members) members[std::move(k)] = std::move(v);
    }
    return Put(std::move(object));
  }
  bool start_array(size_t) { return Open(false); }
  bool end_array() {
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    J array(nlohmann::json::value_t::array);
    array.template get_ref<typename J::array_t&>() = std::move(f.items);
    return Put(std::move(array));
  }
  template <class Exception>
  bool parse_error(size_t, const std::string&, const Exception&) {
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  J& result() { return root_; }
  // Each element of an array under the root object's member `key` goes to
  // `take` as it is read, in order, and is not kept: the array stays empty
  // in the document. keyCount() then tells how many such members the root
  // had, so a caller can tell a repeated key (the document keeps the last
  // one) from the one array it took.
  void TakeElements(std::string key, std::function<void(J&&)> take) {
    takenKey_ = std::move(key);
    take_ = std::move(take);
  }
  size_t takenArrays() const { return takenArrays_; }

 private:
  struct Frame {
    bool object = false;
    bool taken = false;
    std::vector<std::pair<std::string, J>> members;
    std::vector<J> items;
  };

  bool Open(bool object) {
    if (frames_.size() >= maxDepth_) {
      tooDeep_ = true;
      return false;
    }
    // An array that is the root object's member named takenKey_ hands its
    // elements over (see TakeElements).
    const bool taken = !object && take_ && frames_.size() == 1 && frames_[0].object &&
                       frames_[0].members.back().first == takenKey_;
    if (taken) ++takenArrays_;
    frames_.push_back(Frame{object, taken, {}, {}});
    return true;
  }
  bool Put(J&& v) {
    if (frames_.empty())
      root_ = std::move(v);
    else if (frames_.back().object)
      frames_.back().members.back().second = std::move(v);
    else if (frames_.back().taken)
      take_(std::move(v));
    else
      frames_.back().items.push_back(std::move(v));
    return true;
  }

  size_t maxDepth_;
  bool sortKeys_;
  bool tooDeep_ = false;
  std::vector<Frame> frames_;
  J root_;
  std::string takenKey_;
  std::function<void(J&&)> take_;
  size_t takenArrays_ = 0;
  size_t keyCount_ = 0;
};

// Parses `input` (text, or a first and last iterator) into an ordered
// document; the parse stops at the first container nested deeper than
// maxDepth.
template <class J, class... Input>
Result<J> ParseOrdered(size_t maxDepth, bool sortKeys, Input&&... input) {
  OrderedBuilder<J> builder(maxDepth, sortKeys);
  const bool ok = J::sax_parse(std::forward<Input>(input)..., &builder, nlohmann::json::input_format_t::json, true, false);
  if (builder.tooDeep()) return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
  if (!ok) return Error{kParse, "not valid JSON"};
  return std::move(builder.result());
}

// The library's parser takes a NUL byte for the end of its input and
// ignores whatever follows ("20\0garbage" read as 20). No document holds a
// NUL (a string holds it only escaped), so a text with one is refused whole.
inline bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace detail

// Parses a whole document. Malformed text, bytes after the document's end
// (a NUL byte included), invalid UTF-8, numbers out of the double range and
// nesting deeper than maxDepth fail with kParse.
template <class J = nlohmann::json>
Result<J> Parse(std::string_view text, size_t maxDepth = kDefaultMaxDepth) {
  if (detail::HoldsNul(text)) return Error{kParse, "not valid JSON"};
  if constexpr (detail::kOrdered<J>) {
    return detail::ParseOrdered<J>(maxDepth, false, text);
  } else {
    if (!detail::DepthWithin(text, maxDepth))
      return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
    J doc = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Error{kParse, "not valid JSON"};
    return doc;
  }
}

// Parses a whole document into an ordered one that reads as Parse of
// nlohmann::json converted to it (each object's keys in ascending bytes, the
// last of equal keys kept), without building the larger std::map tree.
template <class J = nlohmann::ordered_json>
Result<J> ParseSorted(std::string_view text, size_t maxDepth = kDefaultMaxDepth) {
  static_assert(detail::kOrdered<J>);
  if (detail::HoldsNul(text)) return Error{kParse, "not valid JSON"};
  return detail::ParseOrdered<J>(maxDepth, true, text);
}

}  // namespace platform::json
