// File-backed key-value settings (the app's preferences): int, float and text
// values under byte-exact UTF-8 keys ("ılk" and "ilk" are two keys).
//
// Every change reaches the file before the call returns: the whole store is
// written to "<file>.tmp" in the same folder, synced, and renamed over the
// file, so a crash leaves either the old or the new store. A leftover
// temporary file is ignored on load. A file that cannot be read or parsed is
// reported once through the log, moved aside to "<file>.corrupt-<n>" (never
// overwriting an earlier one) and the store starts empty; if it cannot be
// moved aside, changes stay in memory so the bad file is never overwritten.
// The file is created readable by its owner only, as it may hold tokens.
//
// One store per file at a time; not thread-safe (the owner thread uses it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class SettingsStore {
 public:
  explicit SettingsStore(std::filesystem::path file);

  // A key holding a value of another type reads as the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // Replace the key's value, whatever its type was. A key or text that is not
  // valid UTF-8 is refused (logged, nothing stored).
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  const std::filesystem::path& file() const { return file_; }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  void Load();
  void Set(std::string_view key, Value value);
  // Writes the whole store through the temporary file; logs a failure.
  bool Save();

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool writable_ = true;
};

}  // namespace platform
