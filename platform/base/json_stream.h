// Parsing a JSON document from a stream as it is read, so a large file's text
// and its document are never held at once. Refuses what json::Parse refuses
// (platform/base/json.h): malformed text, invalid UTF-8, numbers out of the
// double range and nesting deeper than maxDepth, all with kParse.
#pragma once

#include <istream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"

namespace platform::json {

template <class J = nlohmann::json>
Result<J> Parse(std::istream& in, size_t maxDepth = kDefaultMaxDepth) {
  if constexpr (detail::kOrdered<J>) return detail::ParseOrdered<J>(in, maxDepth);
  bool tooDeep = false;
  // The depth passed is the number of containers around the one opening.
  auto within = [&](int depth, typename J::parse_event_t event, J&) {
    if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
        static_cast<size_t>(depth) >= maxDepth)
      tooDeep = true;
    return !tooDeep;
  };
  J doc = J::parse(in, within, /*allow_exceptions=*/false);
  if (tooDeep) return Error{kParse, "nested deeper than " + std::to_string(maxDepth)};
  if (doc.is_discarded()) return Error{kParse, "not valid JSON"};
  return doc;
}

}  // namespace platform::json
