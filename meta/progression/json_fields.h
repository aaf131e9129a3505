// Tolerant readers of one key of a backend or lobby object: a missing key or
// a value of the wrong type gives the empty value, so one bad field does not
// drop the record.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace meta::progression::fields {

template <class J>
std::string Text(const J& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->template get<std::string>() : std::string();
}

template <class J>
int64_t Long(const J& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number_integer()) return it->template get<int64_t>();
  if (it->is_number_float()) return static_cast<int64_t>(it->template get<double>());
  return 0;
}

template <class J>
int32_t Int(const J& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return 0;
  const int64_t v = it->template get<int64_t>();
  return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

template <class J>
bool Bool(const J& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_boolean() && it->template get<bool>();
}

// A text that must be a catalogue key (IsCatalogueKey); anything else is
// logged under `what` and read as empty (the default picture).
std::string Key(const nlohmann::json& o, const char* key, const std::string& what);
std::string Key(const nlohmann::ordered_json& o, const char* key, const std::string& what);

}  // namespace meta::progression::fields
