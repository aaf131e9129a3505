// Parsing a JSON document from a stream as it is read, so a large file's text
// and its document are never held at once. Refuses what json::Parse refuses
// (platform/base/json.h): malformed text, invalid UTF-8, numbers out of the
// double range, nesting deeper than maxDepth and bytes after the document's
// end (a NUL byte included), all with kParse.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"

namespace platform::json {

namespace detail {

// A stream's bytes as the parser reads them, each NUL byte read as 0x01: the
// library's parser takes a NUL for the end of its input and would ignore
// what follows, and 0x01 is as foreign to a document (a control byte, never
// valid outside a string nor unescaped inside one), so the document is
// refused at that byte as a text holding the NUL is.
class NulRefusingBytes {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  NulRefusingBytes() = default;
  explicit NulRefusingBytes(std::istream& in) : at_(in) {}
  char operator*() const {
    const char c = *at_;
    return c == '\0' ? '\x01' : c;
  }
  NulRefusingBytes& operator++() {
    ++at_;
    return *this;
  }
  NulRefusingBytes operator++(int) {
    NulRefusingBytes before = *this;
    ++at_;
    return before;
  }
  bool operator==(const NulRefusingBytes& other) const { return at_ == other.at_; }
  bool operator!=(const NulRefusingBytes& other) const { return !(at_ == other.at_); }

 private:
  std::istreambuf_iterator<char> at_;
};

}  // namespace detail

// Reads the stream to its end: bytes after the document (a NUL included) are refused.
template <class J = nlohmann::json>
Result<J> Parse(std::istream& in, size_t maxDepth = kDefaultMaxDepth) {
  const detail::NulRefusingBytes first(in), last;
  if constexpr (detail::kOrdered<J>) return detail::ParseOrdered<J>(maxDepth, false, first, last);
  bool tooDeep = false;
  // The depth passed is the number of containers around the one opening.
  auto within = [&](int depth, typename J::parse_event_t event, J&) {
    if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
        static_cast<size_t>(depth) >= maxDepth)
      tooDeep = true;
    return !tooDeep;
  };
  J doc = J::parse(first, last, within, /*allow_exceptions=*/false);
  if (tooDeep) return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
  if (doc.is_discarded()) return Error{kParse, "not valid JSON"};
  return doc;
}

// A document read by ParseTaking, with how many members of the root bore
// the taken key and how many of those were arrays whose elements went out.
template <class J>
struct TakenParse {
  J document;
  size_t keys = 0;
  size_t arrays = 0;
};

// Parse of an ordered document from a stream, except that each element of
// the array under the root's member `key` goes to `take` as it is read, in
// order, and is not kept (the array stays empty in the document), so a
// section far larger than the rest is read into records without its whole
// tree held. The same refusals as Parse. With one such member that is an
// array, the document with the elements taken reads as the whole one would;
// a repeated key (the document keeps the last) is the caller's to handle.
template <class J = nlohmann::ordered_json>
Result<TakenParse<J>> ParseTaking(std::istream& in, std::string key, std::function<void(J&&)> take,
                                  size_t maxDepth = kDefaultMaxDepth) {
  static_assert(detail::kOrdered<J>);
  const detail::NulRefusingBytes first(in), last;
  detail::OrderedBuilder<J> builder(maxDepth, false);
  builder.TakeElements(std::move(key), std::move(take));
  const bool ok = J::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, false);
  if (builder.tooDeep()) return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
  if (!ok) return Error{kParse, "not valid JSON"};
  return TakenParse<J>{std::move(builder.result()), builder.keyCount(), builder.takenArrays()};
}

}  // namespace platform::json
