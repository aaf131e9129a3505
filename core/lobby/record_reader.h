// One record of a lobby section read key by key: absent keys keep their
// defaults, a key of the wrong kind or out of range fails the record.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace core::lobby {

// Reads one record of a lobby section key by key and collects its problems
// under the record's path; the caller keeps the record only when none.
struct RecordReader {
  const nlohmann::ordered_json& obj;
  std::string path;
  std::vector<platform::Error>& errors;
  const char* code;  // the error code of the section
  bool failed = false;

  void Report(const std::string& key, const std::string& what) {
    errors.push_back(platform::Error{code, path + (key.empty() ? "" : "." + key) + ": " + what});
    failed = true;
  }

  // Absent or null keeps `out`; the wrong kind or a value out of range fails
  // the record.
  template <class T>
  void Optional(const char* key, T& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    auto r = platform::json::As<T>(*it, key);
    if (!r.ok()) {
      Report(key, r.error().message);
      return;
    }
    out = r.value();
  }

  template <class T>
  void Required(const char* key, T& out) {
    if (auto it = obj.find(key); it == obj.end() || it->is_null()) {
      Report(key, "missing");
      return;
    }
    Optional(key, out);
  }

  // A list of numbers, one per arena; absent leaves it empty.
  template <class T>
  void List(const char* key, std::vector<T>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_array()) {
      Report(key, "not an array");
      return;
    }
    out.clear();
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      const std::string name = std::string(key) + "[" + std::to_string(i) + "]";
      auto r = platform::json::As<T>((*it)[i], name);
      if (!r.ok()) {
        Report("", r.error().message);
        return;
      }
      out.push_back(r.value());
    }
  }
};

}  // namespace core::lobby
