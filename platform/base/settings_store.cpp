#include "platform/base/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace platform {
namespace {

using Json = nlohmann::json;
constexpr int kFormat = 1;

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp, min;
    if ((c >> 5) == 0x6) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c >> 4) == 0xE) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c >> 3) == 0x1E) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (s.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<uint8_t>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string Errno() { return std::strerror(errno); }

bool ReadWhole(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(text).str();
  return true;
}

// Writes all of `text` to `fd`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Moves a bad file to "<file>.corrupt-<n>" with the first n that is free; a
// hard link refuses to replace an existing file, so no earlier copy is lost.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo) {
  for (int n = 1; n < 100000; ++n) {
    std::filesystem::path dest = file;
    dest += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    if (std::filesystem::exists(dest, ec) || ec) continue;
    if (::link(file.c_str(), dest.c_str()) == 0) {
      ::unlink(file.c_str());
      movedTo = dest;
      return true;
    }
    if (errno == EEXIST) continue;
    // No hard links on this file system: a plain rename onto the free name.
    if (::rename(file.c_str(), dest.c_str()) == 0) {
      movedTo = dest;
      return true;
    }
    return false;
  }
  return false;
}

Json FloatToJson(float v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return static_cast<double>(v);
}

Result<float> FloatFromJson(const Json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<float>::infinity();
    if (s == "-inf") return -std::numeric_limits<float>::infinity();
  }
  return json::As<float>(v, "float");
}

using ValueMap = std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>>;

// The store's document: {"format": 1, "values": {key: {"int"|"float"|"string": value}}}.
Result<ValueMap> ParseStore(std::string_view text) {
  auto doc = json::Parse(text);
  if (!doc.ok()) return doc.error();
  if (json::Get<int32_t>(doc.value(), "format", 0) != kFormat) return Fail("settings.format", "unknown format");
  auto values = json::Require<json::Object>(doc.value(), "values");
  if (!values.ok()) return values.error();
  ValueMap out;
  for (const auto& [key, entry] : values.value()->items()) {
    if (!entry.is_object() || entry.size() != 1) return Fail("settings.value", key + ": not one typed value");
    if (auto i = json::Require<int32_t>(entry, "int"); i.ok()) {
      out[key] = i.value();
    } else if (auto f = json::Member(entry, "float"); f.ok() && FloatFromJson(*f.value()).ok()) {
      out[key] = FloatFromJson(*f.value()).value();
    } else if (auto s = json::Require<std::string>(entry, "string"); s.ok()) {
      out[key] = std::move(s).value();
    } else {
      return Fail("settings.value", key + ": bad value");
    }
  }
  return out;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void SettingsStore::Load() {
  std::error_code ec;
  bool present = std::filesystem::exists(file_, ec);
  if (!present && !ec) return;  // first run

  std::string problem;
  std::string text;
  if (ec || !ReadWhole(file_, text)) {
    problem = "cannot be read";
  } else if (auto parsed = ParseStore(text); !parsed.ok()) {
    problem = parsed.error().message;
  } else {
    values_ = std::move(parsed).value();
  }
  if (problem.empty()) return;

  values_.clear();
  std::filesystem::path movedTo;
  if (MoveAside(file_, movedTo)) {
    log::Error("settings file {} is corrupt ({}); kept as {}; starting empty", file_.string(), problem,
               movedTo.string());
  } else {
    writable_ = false;
    log::Error("settings file {} is corrupt ({}) and could not be moved aside ({}); changes stay in memory",
               file_.string(), problem, Errno());
  }
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) { Set(key, value); }

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  if (!ValidUtf8(value)) {
    log::Error("settings: text for key \"{}\" is not valid UTF-8; not stored",
               ValidUtf8(key) ? key : std::string_view("?"));
    return;
  }
  Set(key, std::string(value));
}

void SettingsStore::Set(std::string_view key, Value value) {
  if (!ValidUtf8(key)) {
    log::Error("settings: a key is not valid UTF-8; not stored");
    return;
  }
  auto it = values_.find(key);
  if (it == values_.end()) values_.emplace(std::string(key), std::move(value));
  else it->second = std::move(value);
  Save();
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Save();
}

void SettingsStore::DeleteAll() {
  values_.clear();
  Save();
}

bool SettingsStore::Save() {
  if (!writable_) return false;
  Json values = Json::object();
  for (const auto& [key, value] : values_) {
    Json& entry = values[key];
    if (const auto* i = std::get_if<int32_t>(&value)) entry["int"] = *i;
    else if (const auto* f = std::get_if<float>(&value)) entry["float"] = FloatToJson(*f);
    else entry["string"] = std::get<std::string>(value);
  }
  std::string text;
  try {
    text = Json{{"format", kFormat}, {"values", std::move(values)}}.dump(2) + "\n";
  } catch (const std::exception& e) {  // keys and texts are checked first; kept as a guard
    log::Error("settings: could not encode {}: {}", file_.string(), e.what());
    return false;
  }

  std::filesystem::path tmp = file_;
  tmp += ".tmp";
  std::filesystem::path folder = file_.parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  if (ok) ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), file_.c_str()) == 0;
  if (!ok) {
    log::Error("settings: could not write {}: {}", file_.string(), Errno());
    ::unlink(tmp.c_str());
    return false;
  }
  // Sync the folder so the rename itself survives a power loss.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace platform
