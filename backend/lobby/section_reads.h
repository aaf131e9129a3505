// Reads of section values for the writers: each throws SectionError naming
// the key path where the value cannot be read.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/lobby/section_writers.h"
#include "platform/base/json.h"

namespace backend::lobby::section_reads {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;


[[noreturn]] inline void Fail(const std::string& path, const std::string& what) { throw SectionError(path + ": " + what); }

inline std::string At(const std::string& path, std::string_view key) { return path + "." + std::string(key); }
inline std::string At(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

inline const Json& Object(const Json& v, const std::string& path) {
  if (!v.is_object()) Fail(path, std::string("expected object, got ") + v.type_name());
  return v;
}

inline const Json& Array(const Json& v, const std::string& path) {
  if (!v.is_array()) Fail(path, std::string("expected array, got ") + v.type_name());
  return v;
}

// The read error's text without the key it starts with.
inline std::string What(const platform::Error& e, std::string_view key) {
  const std::string prefix = std::string(key) + ": ";
  return e.message.starts_with(prefix) ? e.message.substr(prefix.size()) : e.message;
}

// A required key of kind T.
template <class T>
auto Required(const Json& obj, std::string_view key, const std::string& path) {
  auto r = pj::Require<T>(Object(obj, path), key);
  if (!r.ok()) Fail(At(path, key), What(r.error(), key));
  return std::move(r).value();
}

// An optional key of kind T: `fallback` when absent or null, an error for
// any other kind.
template <class T>
T Optional(const Json& obj, std::string_view key, T fallback, const std::string& path) {
  auto it = Object(obj, path).find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  auto r = pj::As<T>(*it, key);
  if (!r.ok()) Fail(At(path, key), What(r.error(), key));
  return std::move(r).value();
}

// The text of a key whatever its JSON kind ("" when absent or null).
inline std::string Text(const Json& obj, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace backend::lobby::section_reads
