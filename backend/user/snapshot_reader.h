// Typed reads of the player snapshot's keys. A required key that is missing,
// null or of the wrong kind throws SnapshotError naming the key's path, so the
// parse stops with one log line; a defaulted key gives its default when
// missing or null and throws only when present with the wrong kind.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace backend::user {

struct SnapshotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SnapshotReader {
 public:
  // `node` must outlive the reader; `path` names it in errors ("" at the top).
  SnapshotReader(const nlohmann::ordered_json& node, std::string path = {});
  // The reader keeps a reference: no temporary, and no sorted document,
  // which would be converted into one.
  SnapshotReader(nlohmann::ordered_json&& node, std::string path = {}) = delete;
  SnapshotReader(const nlohmann::json& node, std::string path = {}) = delete;

  bool Has(const char* key) const;
  // The value under key, or null when missing.
  const nlohmann::ordered_json& Get(const char* key) const;
  // A nested object (required): missing, null or not an object throws.
  SnapshotReader Object(const char* key) const;

  int32_t Int(const char* key) const;
  int32_t Int(const char* key, int32_t fallback) const;
  int64_t Long(const char* key) const;
  int64_t Long(const char* key, int64_t fallback) const;
  bool Bool(const char* key) const;
  bool Bool(const char* key, bool fallback) const;
  // A string's characters, a number's digits, null as "".
  std::string Text(const char* key) const;
  std::string Text(const char* key, const std::string& fallback) const;

  std::string PathOf(const char* key) const;
  const nlohmann::ordered_json& node() const { return node_; }

  // `v` when it is an object, else a null that lives as long as the program
  // (a reader over a temporary would dangle).
  static const nlohmann::ordered_json& ObjectOrNull(const nlohmann::ordered_json& v);

  // The same conversions on a bare value, `what` naming it in errors.
  static int64_t ToLong(const nlohmann::ordered_json& v, const std::string& what);
  static int32_t ToInt(const nlohmann::ordered_json& v, const std::string& what);
  static bool ToBool(const nlohmann::ordered_json& v, const std::string& what);
  static std::string ToText(const nlohmann::ordered_json& v, const std::string& what);

 private:
  const nlohmann::ordered_json& Required(const char* key) const;
  const nlohmann::ordered_json& node_;
  std::string path_;
};

}  // namespace backend::user
