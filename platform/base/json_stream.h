// Parsing a JSON document from a stream as it is read, so a large file's text
// and its document are never held at once. Refuses what json::Parse refuses
// (platform/base/json.h): malformed text, invalid UTF-8, numbers out of the
// double range, nesting deeper than maxDepth and bytes after the document's
// end (a NUL byte included), all with kParse.
#pragma once

#include <cstddef>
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

}  // namespace platform::json
